// The inspect functions: CanInspect and CheckInteractDistance answer from the reach the game side
// measured for each unit the tokens name; NotifyInspect and ClearInspectPlayer only queue requests
// the game side takes. The inspected player's equipment is stored here by the game side.
#include "quarnel_ui/script/examine/examine.hpp"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/unit/bindings.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::inspect {

Reach reach(const model::Model& model, std::optional<std::string_view> unit) {
    if (!unit) return {};
    const unit::ParsedToken parsed = unit::parse_unit_token(*unit);
    const auto* ref = std::get_if<unit::UnitRef>(&parsed);
    if (ref == nullptr) return {};
    const std::optional<uint64_t> guid = model.unit_guids->resolve_unit(*ref);
    if (!guid) return {};
    const auto found = model.inspect->reach.find(*guid);
    if (found == model.inspect->reach.end()) return {};
    return Reach{found->second.friendly_player ? ReachKind::FriendlyPlayer : ReachKind::Other,
                 found->second.distance_sq};
}

const char_stats::InspectView* inspected_view(const model::Model& model) {
    return model.inspect->view ? &*model.inspect->view : nullptr;
}

namespace inspect_detail {

// Inspection reaches ten yards.
constexpr double inspect_range_sq = 100.0;

constexpr std::string_view interact_usage = "Usage: CheckInteractDistance(\"unit\", distIndex)";

// The squared distance below which each interaction index is in reach (10, about 11.11, 10 and
// 30 yards); none for any other index.
std::optional<double> interact_threshold_sq(int64_t index) {
    switch (index) {
        case 1: return 100.0;
        case 2: return 123.45678;
        case 3: return 100.0;
        case 4: return 900.0;
        default: return std::nullopt;
    }
}

Reach reach_of_arg(lua_State* L, int index) {
    const std::optional<std::string> unit = unit::bindings::optional_unit(L, index);
    const model::ModelRef model = model::borrow(L);
    return reach(*model, unit);
}

int can_inspect(lua_State* L) {
    const Reach found = reach_of_arg(L, 1);
    return unit::bindings::push_flag(L, found.kind == ReachKind::FriendlyPlayer && found.distance_sq <= inspect_range_sq);
}

// distIndex: missing or nil is the usage error; a number, or a string Lua reads as one, truncated
// toward zero with saturation; anything else the binding's conversion error.
int64_t interact_index_arg(lua_State* L, int index) {
    if (binding_abi::absent_or_nil(L, index)) object::raise(L, interact_usage);
    if (lua_isnumber(L, index) == 0)
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index, luaL_typename(L, index)));
    return binding_abi::saturating_i64(lua_tonumber(L, index));
}

int check_interact_distance(lua_State* L) {
    const std::optional<std::string> unit = unit::bindings::optional_unit(L, 1);
    const int64_t index = interact_index_arg(L, 2);
    const std::optional<double> threshold = interact_threshold_sq(index);
    Reach found;
    {
        const model::ModelRef model = model::borrow(L);
        found = reach(*model, unit);
    }
    return unit::bindings::push_flag(L, threshold && found.kind != ReachKind::Unknown && found.distance_sq < *threshold);
}

int notify_inspect(lua_State* L) {
    std::string token = unit::bindings::text_arg(L, 1);
    model::borrow_mut(L)->inspect->notifies.push_back(std::move(token));
    return 0;
}

int clear_inspect_player(lua_State* L) {
    model::borrow_mut(L)->inspect->clear_requested = true;
    return 0;
}

}  // namespace inspect_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"CanInspect", &inspect_detail::can_inspect},
        {"CheckInteractDistance", &inspect_detail::check_interact_distance},
        {"NotifyInspect", &inspect_detail::notify_inspect},
        {"ClearInspectPlayer", &inspect_detail::clear_inspect_player},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::inspect

namespace quarnel_ui::script {

// The keys of the token table's GUID map, in map order: the units the game side follows for the
// tokens, whose reach it measures.
std::vector<uint64_t> UiScript::held_unit_guids() {
    const model::ModelRef model = model::host_borrow(lua());
    std::vector<uint64_t> guids;
    guids.reserve(model->unit_guids->targets.size());
    for (const auto& entry : model->unit_guids->targets) guids.push_back(entry.first);
    return guids;
}

void UiScript::set_inspect(std::optional<char_stats::InspectView> view) { model_mut()->inspect->view = std::move(view); }

void UiScript::set_unit_reach(std::map<uint64_t, inspect::UnitReach> reach) { model_mut()->inspect->reach = std::move(reach); }

std::vector<std::string> UiScript::take_inspect_notifies() { return std::exchange(model_mut()->inspect->notifies, {}); }

bool UiScript::take_inspect_clear() { return std::exchange(model_mut()->inspect->clear_requested, false); }

}  // namespace quarnel_ui::script
