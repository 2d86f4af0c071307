// The confirmation dialogs' functions. Counters count every accepted call until the game side takes
// them; CancelAreaSpiritHeal queues its event for the next tick, since it holds the model while it
// records the aura to cancel.
#include "quarnel_ui/script/dialog_verbs/dialog_verbs.hpp"

#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::dialog_verbs {

namespace dialog_verbs_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;
using model::Model;

constexpr std::string_view kPortUsage = "Usage: AcceptBattlefieldPort(index, accept)";
// Battleground port offers come from the player's three battleground queues.
constexpr double kPortQueues = 3;

// GetInstanceBootTimeRemaining and GetAreaSpiritHealerTime.
template <uint32_t Model::*Field>
int seconds_getter(lua_State* L) {
    const uint32_t seconds = (*model::borrow(L)).*Field;
    push_integer(L, seconds);
    return 1;
}

// ConfirmPetUnlearn and CancelMeetingStoneRequest: each call counts, pending offer or not.
template <uint32_t Model::*Counter>
int count_call(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    counter::count_up((*model).*Counter);
    return 0;
}

int accept_area_spirit_heal(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    if (model->area_spirit_healer_in_range) counter::count_up(model->area_spirit_accepts);
    return 0;
}

// In range or not: the interface closes its dialog on the event and the server drops the wait.
int cancel_area_spirit_heal(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    model->queued_events.emplace_back("AREA_SPIRIT_HEALER_OUT_OF_RANGE", std::vector<types::ScriptValue>{});
    model->cancel_aura_requests.push_back(kSpiritHealerWaitAura);
    return 0;
}

// The queue index of AcceptBattlefieldPort: a number, or a text that reads as one once trimmed;
// anything else raises the usage.
double port_index(lua_State* L) {
    if (lua_gettop(L) >= 1 && lua_type(L, 1) == LUA_TNUMBER) return lua_tonumber(L, 1);
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TSTRING) object::raise(L, kPortUsage);
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 1, &length);
    const std::string_view trimmed = toc::trim(std::string_view(bytes, length));
    // Lua reads a number only up to an embedded zero byte; such a text is no number.
    if (trimmed.find('\0') != std::string_view::npos) object::raise(L, kPortUsage);
    lua_pushlstring(L, trimmed.data(), trimmed.size());
    const bool numeric = lua_isnumber(L, -1) != 0;
    const double value = numeric ? lua_tonumber(L, -1) : 0;
    lua_pop(L, 1);
    if (!numeric) object::raise(L, kPortUsage);
    return value;
}

int accept_battlefield_port(lua_State* L) {
    const double index = std::trunc(port_index(L));
    if (!(index >= 1 && index <= kPortQueues)) return 0;
    const bool accept = binding_abi::bool_or_default(L, 2, false);
    model::borrow_mut(L)->battlefield_port_requests.emplace_back(uint8_t(index), accept);
    return 0;
}

int is_in_meeting_stone_queue(lua_State* L) {
    const uint32_t status = model::borrow(L)->meeting_stone_status;
    push_flag(L, status != 0);
    return 1;
}

int get_meeting_stone_status_text(lua_State* L) {
    const std::optional<std::string> text = model::borrow(L)->meeting_stone_text;
    push_optional_text(L, text);
    return 1;
}

int check_pet_untrainer_dist(lua_State* L) {
    const bool pending = model::borrow(L)->pet_untrainer_pending;
    push_flag(L, pending);
    return 1;
}

}  // namespace dialog_verbs_detail

Step install(lua_State* L) {
    using namespace dialog_verbs_detail;
    static constexpr std::array<GlobalFunction, 10> functions{{
        {"GetInstanceBootTimeRemaining", &seconds_getter<&Model::instance_boot_secs>},
        {"AcceptAreaSpiritHeal", &accept_area_spirit_heal},
        {"CancelAreaSpiritHeal", &cancel_area_spirit_heal},
        {"GetAreaSpiritHealerTime", &seconds_getter<&Model::area_spirit_healer_secs>},
        {"AcceptBattlefieldPort", &accept_battlefield_port},
        {"CancelMeetingStoneRequest", &count_call<&Model::meeting_stone_cancels>},
        {"IsInMeetingStoneQueue", &is_in_meeting_stone_queue},
        {"GetMeetingStoneStatusText", &get_meeting_stone_status_text},
        {"CheckPetUntrainerDist", &check_pet_untrainer_dist},
        {"ConfirmPetUnlearn", &count_call<&Model::pet_unlearn_confirms>},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::dialog_verbs
