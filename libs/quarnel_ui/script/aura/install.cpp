// The aura functions, their installer and the host operations that store auras and take the
// cancel requests.
#include <cmath>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/aura/aura.hpp"
#include "quarnel_ui/script/aura/player_buff.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::aura {

// The result points into the model rather than at a copy, so it is usable only while the caller's
// borrow lasts and the lists stay unchanged.
std::expected<const std::vector<AuraState>*, LuaError> auras_of(const model::Model& model, std::string_view token) {
    auto guid = model.unit_guids->guid_of(token);
    if (!guid) return std::unexpected(std::move(guid.error()));
    // Two layers are unwrapped in turn: the outer one carries the error for a bad token, the inner
    // one is empty when a valid token currently names no unit.
    if (!*guid) return nullptr;
    // This test comes before the map lookup, so a list stored in `unit_auras` under the player's
    // own GUID is not read here; `player_auras` answers instead, even when it is empty.
    if (**guid == model.unit_guids->player) return &model.player_auras;
    const auto found = model.unit_auras.find(**guid);
    return found == model.unit_auras.end() ? nullptr : &found->second;
}

// Works in two phases: the inner block finds the aura and copies it or the error out, then the
// stack is touched. Lua calls that can raise thus run after the model borrow has ended and need no
// pointer into the model.
int nth_aura(lua_State* L, std::optional<std::string_view> unit, int64_t index, bool helpful) {
    if (!unit) return 0;
    std::optional<AuraState> answer;
    std::optional<LuaError> failure;
    {
        const model::ModelRef model = model::borrow(L);
        auto list = auras_of(*model, *unit);
        if (!list) {
            failure = std::move(list.error());
        } else if (*list && index >= 1) {
            int64_t count = 0;
            for (const AuraState& aura : **list) {
                if (aura.helpful != helpful) continue;
                // Only auras of the wanted kind advance the count. With helpful, harmful, helpful
                // stored, index 2 for buffs gives the third entry, while index 2 for debuffs gives
                // none.
                if (++count == index) {
                    answer = aura;
                    break;
                }
            }
        }
    }
    if (failure) object::raise(L, failure->message);
    if (!answer) return 0;
    if (answer->texture)
        lua_pushlstring(L, answer->texture->data(), answer->texture->size());
    else
        lua_pushnil(L);
    lua_pushnumber(L, answer->applications);
    if (helpful) return 2;
    // A debuff without a dispel type still yields three values, the last being nil.
    if (answer->dispel_type)
        lua_pushlstring(L, answer->dispel_type->data(), answer->dispel_type->size());
    else
        lua_pushnil(L);
    return 3;
}

namespace aura_detail {

// The index by the binding's integer rule: a number or numeric string, truncated toward zero,
// within the signed 64-bit range. Anything else raises the binding's bad-argument error for it.
int64_t aura_index(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNONE || !lua_isnumber(L, index))
        object::raise_bad_argument(L, index,
                                   fmt::format("number expected, got {}", binding_abi::value_type_name(L, index)));
    const double number = lua_tonumber(L, index);
    // NaN is tested first to get its own message; the range test below would reject it too, as a
    // NaN comparison is false.
    if (std::isnan(number)) object::raise_bad_argument(L, index, "number has no integer representation");
    const double whole = std::trunc(number);
    // [-2^63, 2^63) holds exactly the signed 64-bit integers; an infinity lies outside it.
    constexpr double low = -9223372036854775808.0;
    // The upper bound is exclusive because 2^63 - 1 has no exact double. Truncation comes first,
    // so 2.9 gives 2 and 0.5 gives 0, which `nth_aura` answers with nothing.
    constexpr double high = 9223372036854775808.0;
    if (!(whole >= low && whole < high)) object::raise_bad_argument(L, index, "number out of range");
    return int64_t(whole);
}

int unit_aura_of_kind(lua_State* L, bool helpful) {
    const std::optional<std::string> unit = unit::bindings::optional_unit(L, 1);
    // Converted even when no unit was given, so a bad index raises instead of returning nothing.
    const int64_t index = aura_index(L, 2);
    return nth_aura(L, unit ? std::optional<std::string_view>(*unit) : std::nullopt, index, helpful);
}

int unit_buff(lua_State* L) { return unit_aura_of_kind(L, true); }
int unit_debuff(lua_State* L) { return unit_aura_of_kind(L, false); }

int get_tracking_texture(lua_State* L) {
    std::optional<std::string> texture;
    {
        // The texture is copied out under the borrow, since pushing a string can raise a Lua
        // memory error.
        const model::ModelRef model = model::borrow(L);
        if (model->tracking) texture = model->tracking->texture;
    }
    if (texture)
        lua_pushlstring(L, texture->data(), texture->size());
    else
        lua_pushnil(L);
    return 1;
}

int cancel_tracking_buff(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    // Only queues the spell id; `tracking` stays as it is until the host calls `set_tracking`.
    // Repeated calls queue the same id again.
    if (model->tracking && model->tracking->cancelable) model->cancel_aura_requests.push_back(model->tracking->spell_id);
    return 0;
}

// Setting a global can raise, so `install` calls this inside `protect`, which turns the failure
// into a `Step`.
void set_aura_global(lua_State* L, const char* name, lua_CFunction fn) {
    lua_pushcfunction(L, fn);
    lua_setglobal(L, name);
}

}  // namespace aura_detail

Step install(lua_State* L) {
    using namespace aura_detail;
    if (Step buffs = protect(L,
                             [](lua_State* state) {
                                 set_aura_global(state, "UnitBuff", &unit_buff);
                                 set_aura_global(state, "UnitDebuff", &unit_debuff);
                             });
        !buffs)
        return buffs;
    // A failure here returns with `UnitBuff` and `UnitDebuff` already set; nothing is rolled back.
    if (Step player = player_buff::install(L); !player) return player;
    return protect(L, [](lua_State* state) {
        set_aura_global(state, "GetTrackingTexture", &get_tracking_texture);
        set_aura_global(state, "CancelTrackingBuff", &cancel_tracking_buff);
    });
}

}  // namespace quarnel_ui::script::aura

namespace quarnel_ui::script {

// No value removes the unit's entry, whereas an empty vector stores an empty list; lookups by
// index find no aura either way.
void UiScript::set_unit_auras(uint64_t guid, std::optional<std::vector<aura::AuraState>> auras) {
    model::ModelMut model = model_mut();
    if (auras)
        model->unit_auras.insert_or_assign(guid, std::move(*auras));
    else
        model->unit_auras.erase(guid);
}

void UiScript::set_player_auras(std::vector<aura::AuraState> auras) { model_mut()->player_auras = std::move(auras); }

void UiScript::set_tracking(std::optional<aura::TrackingState> tracking) { model_mut()->tracking = std::move(tracking); }

// Tracking and the queued cancel requests are left untouched.
void UiScript::clear_auras() {
    model::ModelMut model = model_mut();
    model->player_auras.clear();
    model->unit_auras.clear();
}

std::vector<uint32_t> UiScript::take_cancel_aura_requests() {
    // The exchange leaves an empty queue behind, so each request is handed out once.
    return std::exchange(model_mut()->cancel_aura_requests, std::vector<uint32_t>{});
}

// Ids keep the stored order that `nth_aura` counts in, so element 0 belongs to index 1. An unknown
// token gives an empty result here, not an error.
std::vector<uint32_t> UiScript::aura_spell_ids(std::string_view unit, bool helpful) {
    std::vector<uint32_t> ids;
    const model::ModelRef model = model::host_borrow(lua());
    auto list = aura::auras_of(*model, unit);
    if (!list || !*list) return ids;
    for (const aura::AuraState& aura : **list)
        if (aura.helpful == helpful) ids.push_back(aura.spell_id);
    return ids;
}

}  // namespace quarnel_ui::script
