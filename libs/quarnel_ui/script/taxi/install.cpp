// The flight map's functions: the readers answer from the stored map and give their defaults for
// a node that is not there; routes, prices and positions are all the game side's work.
#include "quarnel_ui/script/taxi/taxi.hpp"

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"
#include "quarnel_ui/script/model/read_found.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"

namespace quarnel_ui::script::taxi {

namespace taxi_detail {

using char_stats::args::push_integer;
using char_stats::args::slot_id;

constexpr std::array<std::string_view, 3> kNodeTypeWords{"CURRENT", "REACHABLE", "DISTANT"};
// What the taxi functions stop with when the model is missing or its borrow conflicts.
constexpr std::string_view kModelSlot = "model";

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// What `read` takes from the node at the index of argument 1; none when the index names no node.
template <class Read>
auto node_field(lua_State* L, Read read) {
    const int64_t index = slot_id(L, 1);
    return model::read_found(L, [index](const model::Model& m) { return node_at(m, index); }, read, kModelSlot);
}

int num_taxi_nodes(lua_State* L) {
    const model::ModelRef model = model::borrow(L, kModelSlot);
    const size_t count = model->taxi ? model->taxi->nodes.size() : 0;
    push_integer(L, int64_t(count));
    return 1;
}

int taxi_node_get_type(lua_State* L) {
    const auto type = node_field(L, [](const TaxiUiNode& node) { return node.node_type; });
    const size_t word = type ? size_t(*type) : kNodeTypeWords.size();
    push_text(L, word < kNodeTypeWords.size() ? kNodeTypeWords[word] : std::string_view("NONE"));
    return 1;
}

int taxi_node_position(lua_State* L) {
    const auto at = node_field(L, [](const TaxiUiNode& node) { return std::pair{node.x, node.y}; })
                        .value_or(std::pair{0.0f, 0.0f});
    lua_pushnumber(L, lua_Number(at.first));
    lua_pushnumber(L, lua_Number(at.second));
    return 2;
}

int taxi_node_name(lua_State* L) {
    push_text(L, node_field(L, [](const TaxiUiNode& node) { return node.name; }).value_or(std::string()));
    return 1;
}

int taxi_node_cost(lua_State* L) {
    push_integer(L, node_field(L, [](const TaxiUiNode& node) { return node.cost; }).value_or(0));
    return 1;
}

int taxi_node_set_current(lua_State* L) {
    (void)slot_id(L, 1);  // converted for its argument error alone; the current node is the game side's
    return 0;
}

int get_num_routes(lua_State* L) {
    push_integer(L, int64_t(node_field(L, [](const TaxiUiNode& node) { return node.hops.size(); }).value_or(0)));
    return 1;
}

// TaxiGetSrcX, TaxiGetSrcY, TaxiGetDestX and TaxiGetDestY: one component of a hop (1-based).
template <size_t Component>
int taxi_hop_component(lua_State* L) {
    const int64_t index = slot_id(L, 1);
    const int64_t hop = slot_id(L, 2);
    float value = 0;
    {
        const model::ModelRef model = model::borrow(L, kModelSlot);
        const TaxiUiNode* node = node_at(*model, index);
        if (node && hop >= 1 && uint64_t(hop) <= node->hops.size()) value = node->hops[size_t(hop - 1)][Component];
    }
    lua_pushnumber(L, lua_Number(value));
    return 1;
}

// Any index from 0 up is queued for the game side, which ignores the ones its list lacks.
int take_taxi_node(lua_State* L) {
    const int64_t index = slot_id(L, 1);
    if (index >= 0) model::borrow_mut(L, kModelSlot)->taxi_node_requests.push_back(uint64_t(index));
    return 0;
}

int close_taxi_map(lua_State* L) {
    model::borrow_mut(L, kModelSlot)->taxi_close = true;
    return 0;
}

// Puts the map's texture on the region; without a map the region keeps what it shows.
int set_taxi_map(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, object::table_expected(L, 1));
    const region::RegionHandle region = object::value_or_raise(L, region::region_handle_of(L, 1));
    bool live = false;
    {
        const model::ModelMut model = model::borrow_mut(L, kModelSlot);
        live = model->arena.is_live(region);
        if (live && model->taxi) {
            model->region_data[region].texture = model->taxi->map_texture;
            model->touch_layout_fill(region);
        }
    }
    if (!live) object::raise(L, "stale or invalid region handle");
    return 0;
}

// Only the token "player" itself (in any ASCII case) counts, not another token naming the player.
int unit_on_taxi(lua_State* L) {
    const std::string unit = object::value_or_raise(L, binding_abi::string_arg(L, 1, "Usage: UnitOnTaxi(\"unit\")"));
    const bool on = quarnel_bytes::ascii_iequals(unit, "player") && model::borrow(L, kModelSlot)->on_taxi;
    char_stats::args::push_flag(L, on);
    return 1;
}

}  // namespace taxi_detail

const TaxiUiNode* node_at(const model::Model& model, int64_t index) {
    if (!model.taxi || index < 1 || uint64_t(index) > model.taxi->nodes.size()) return nullptr;
    return &model.taxi->nodes[size_t(index - 1)];
}

Step install(lua_State* L) {
    using namespace taxi_detail;
    static constexpr std::array<GlobalFunction, 15> functions{{
        {"NumTaxiNodes", &num_taxi_nodes},
        {"TaxiNodeGetType", &taxi_node_get_type},
        {"TaxiNodePosition", &taxi_node_position},
        {"TaxiNodeName", &taxi_node_name},
        {"TaxiNodeCost", &taxi_node_cost},
        {"TaxiNodeSetCurrent", &taxi_node_set_current},
        {"GetNumRoutes", &get_num_routes},
        {"TaxiGetSrcX", &taxi_hop_component<0>},
        {"TaxiGetSrcY", &taxi_hop_component<1>},
        {"TaxiGetDestX", &taxi_hop_component<2>},
        {"TaxiGetDestY", &taxi_hop_component<3>},
        {"TakeTaxiNode", &take_taxi_node},
        {"CloseTaxiMap", &close_taxi_map},
        {"SetTaxiMap", &set_taxi_map},
        {"UnitOnTaxi", &unit_on_taxi},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::taxi
