// The player-buff functions and the filter they enumerate with.
#include "quarnel_ui/script/aura/player_buff.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"

namespace quarnel_ui::script::aura {

namespace filter_detail {

// The size test comes first because the loop indexes b with positions taken from a. Only A to Z
// are folded, so other bytes must match exactly and the result does not depend on the locale.
bool equal_ascii_folded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Compares whole words, so NOT_CANCELABLE is never taken for CANCELABLE. An unknown word gives 0,
// which the caller's OR leaves without effect.
uint32_t bit_of_word(std::string_view word) {
    if (equal_ascii_folded(word, "HELPFUL")) return PlayerBuffFilter::helpful;
    if (equal_ascii_folded(word, "HARMFUL")) return PlayerBuffFilter::harmful;
    if (equal_ascii_folded(word, "CANCELABLE")) return PlayerBuffFilter::cancelable;
    if (equal_ascii_folded(word, "NOT_CANCELABLE")) return PlayerBuffFilter::not_cancelable;
    return 0;
}

}  // namespace filter_detail

// A missing text keeps the default bits 0x03, both kinds. A given text starts from 0 instead, so
// "helpful|cancelable" gives 0x01 | 0x10 = 0x11, while a text without a known word stays 0.
PlayerBuffFilter PlayerBuffFilter::parse(std::optional<std::string_view> text) {
    if (!text) return PlayerBuffFilter{};
    PlayerBuffFilter filter{0};
    size_t at = 0;
    // The bound includes the size itself: after a trailing separator `at` equals the size, where
    // substr still gives an empty word and the search finds nothing, which ends the loop. Empty
    // words between adjacent separators are skipped the same way.
    while (at <= text->size()) {
        const size_t end = text->find_first_of("| ", at);
        const std::string_view word = text->substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        if (!word.empty()) filter.bits |= filter_detail::bit_of_word(word);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    return filter;
}

// The kind bit is required first, so a filter holding only a cancel condition, such as 0x10,
// matches nothing. With both cancel bits set no aura can pass, since the conditions exclude each
// other; with neither set, the kind alone decides.
bool PlayerBuffFilter::matches(const AuraState& aura) const {
    if ((bits & (aura.helpful ? helpful : harmful)) == 0) return false;
    if ((bits & cancelable) != 0) return aura.cancelable && (bits & not_cancelable) == 0;
    if ((bits & not_cancelable) != 0) return !aura.cancelable;
    return true;
}

}  // namespace quarnel_ui::script::aura

namespace quarnel_ui::script::aura::player_buff {

// The index is a position in the whole unfiltered list, the same number enumerate_player_buff
// gives as its first result. The record is copied, so it stays valid when the list changes later.
std::optional<AuraState> player_buff_record(const model::Model& model, int64_t index) {
    if (index < 0 || uint64_t(index) >= model.player_auras.size()) return std::nullopt;
    return model.player_auras[size_t(index)];
}

std::optional<std::pair<int64_t, AuraState>> enumerate_player_buff(const model::Model& model, int64_t index,
                                                                   PlayerBuffFilter filter) {
    if (index < 0) return std::nullopt;
    // Counts the matches still to pass over; auras the filter rejects do not use it up. For a list
    // of helpful, harmful, helpful with a HELPFUL filter, index 1 skips position 0, ignores
    // position 1 and returns position 2.
    int64_t skip = index;
    for (size_t at = 0; at < model.player_auras.size(); ++at) {
        const AuraState& aura = model.player_auras[at];
        if (!filter.matches(aura)) continue;
        if (skip == 0) return std::pair{int64_t(at), aura};
        --skip;
    }
    return std::nullopt;
}

int64_t buff_index_arg(lua_State* L, int index, std::string_view usage) {
    // Any number is an index, truncated toward zero and saturated (NaN is 0), so an index far out
    // of range answers as any other out of range; only a missing or non-number argument is refused.
    if (lua_type(L, index) == LUA_TNONE || !lua_isnumber(L, index)) object::raise(L, usage);
    // Truncation means 2.9 gives 2 and -0.5 gives 0, which names the first aura, while -1 stays
    // negative and finds none.
    return binding_abi::saturating_i64(lua_tonumber(L, index));
}

namespace player_buff_detail {

constexpr std::string_view kGetPlayerBuffUsage = "Usage: GetPlayerBuff(index [, \"filter\"])";
constexpr std::string_view kTextureUsage = "Usage: GetPlayerBuffTexture(buffIndex)";
constexpr std::string_view kDispelTypeUsage = "Usage: GetPlayerBuffDispelType(buffIndex)";
constexpr std::string_view kApplicationsUsage = "Usage: GetPlayerBuffApplications(buffIndex)";
constexpr std::string_view kTimeLeftUsage = "Usage: GetPlayerBuffTimeLeft(buffIndex)";
constexpr std::string_view kCancelUsage = "Usage: CancelPlayerBuff(buffIndex)";

// Turns a filtered index into the list position the other buff functions take. Without a match it
// returns -1 and 0; passing that -1 on is harmless, as they treat a negative index as no aura.
int get_player_buff(lua_State* L) {
    const int64_t index = buff_index_arg(L, 1, kGetPlayerBuffUsage);
    const std::optional<std::string> text = unit::bindings::optional_text_arg(L, 2);
    const PlayerBuffFilter filter = PlayerBuffFilter::parse(text ? std::optional<std::string_view>(*text) : std::nullopt);
    int64_t position = -1;
    bool until_cancelled = false;
    {
        // The borrow starts after the arguments are read and ends before the results are pushed,
        // so no Lua call that can raise runs while the model is held.
        const model::ModelRef model = model::borrow(L);
        if (auto found = enumerate_player_buff(*model, index, filter)) {
            position = found->first;
            until_cancelled = found->second.until_cancelled;
        }
    }
    lua_pushnumber(L, lua_Number(position));
    lua_pushnumber(L, until_cancelled ? 1 : 0);
    return 2;
}

// Pushes one optional text of the record at the buff index, or nil.
int push_record_text(lua_State* L, std::string_view usage, std::optional<std::string> AuraState::*field) {
    const int64_t index = buff_index_arg(L, 1, usage);
    std::optional<std::string> text;
    {
        const model::ModelRef model = model::borrow(L);
        // The text is copied out under the borrow because it is pushed only after the borrow has
        // ended.
        if (index >= 0 && uint64_t(index) < model->player_auras.size()) text = model->player_auras[size_t(index)].*field;
    }
    if (text)
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushnil(L);
    return 1;
}

int get_player_buff_texture(lua_State* L) { return push_record_text(L, kTextureUsage, &AuraState::texture); }
int get_player_buff_dispel_type(lua_State* L) {
    return push_record_text(L, kDispelTypeUsage, &AuraState::dispel_type);
}

int get_player_buff_applications(lua_State* L) {
    const int64_t index = buff_index_arg(L, 1, kApplicationsUsage);
    // An index without an aura answers 1, not 0; a record found replaces this with its own count,
    // even when that is 0.
    uint32_t applications = 1;
    {
        const model::ModelRef model = model::borrow(L);
        if (index >= 0 && uint64_t(index) < model->player_auras.size())
            applications = model->player_auras[size_t(index)].applications;
    }
    lua_pushnumber(L, applications);
    return 1;
}

int get_player_buff_time_left(lua_State* L) {
    const int64_t index = buff_index_arg(L, 1, kTimeLeftUsage);
    double left = 0;
    {
        const model::ModelRef model = model::borrow(L);
        if (index >= 0 && uint64_t(index) < model->player_auras.size()) {
            // An aura ending at 130 with the clock at 100 has 30 left. One already past its end,
            // or with an unknown end of 0 on a running clock, gives no positive difference and so
            // answers 0.
            const double remaining = model->player_auras[size_t(index)].expires_at - model->now;
            if (remaining > 0) left = remaining;
        }
    }
    lua_pushnumber(L, left);
    return 1;
}

// Only queues the spell id; the aura itself stays in the list. An index out of range does nothing,
// and repeated calls queue the same id again.
int cancel_player_buff(lua_State* L) {
    const int64_t index = buff_index_arg(L, 1, kCancelUsage);
    const model::ModelMut model = model::borrow_mut(L);
    if (index < 0 || uint64_t(index) >= model->player_auras.size()) return 0;
    const AuraState& aura = model->player_auras[size_t(index)];
    // A channelled aura is queued even when it is harmful or not marked cancelable; any other must
    // be both helpful and cancelable.
    if ((aura.helpful && aura.cancelable) || aura.channeled) model->cancel_aura_requests.push_back(aura.spell_id);
    return 0;
}

}  // namespace player_buff_detail

// Hands back the result of the registration, so a failure there reaches the caller.
Step install(lua_State* L) {
    using namespace player_buff_detail;
    const GlobalFunction globals[] = {
        {"GetPlayerBuff", &get_player_buff},
        {"GetPlayerBuffTexture", &get_player_buff_texture},
        {"GetPlayerBuffDispelType", &get_player_buff_dispel_type},
        {"GetPlayerBuffApplications", &get_player_buff_applications},
        {"GetPlayerBuffTimeLeft", &get_player_buff_time_left},
        {"CancelPlayerBuff", &cancel_player_buff},
    };
    return set_global_functions(L, globals);
}

}  // namespace quarnel_ui::script::aura::player_buff
