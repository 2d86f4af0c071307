// The battleground position functions: the readers return the markers exactly as the game side
// stored them (it projects them onto the displayed zone; nothing is clamped here), and the refresh
// request is counted for the game side.
#include "quarnel_ui/script/battlefield_positions/battlefield_positions.hpp"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/battlefield_queue/battlefield_queue.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::battlefield_positions {

namespace battlefield_positions_detail {

using battlefield_queue::index_argument;
using battlefield_queue::slot_index;
using char_stats::args::push_integer;

// Gives the two marker getters one exit: a null view becomes 0, 0, nil. A stored marker that could
// not be placed on the zone also has 0, 0, but may still carry its name, so a script can tell the
// two apart only by the name.
int three_of(lua_State* L, const BattlefieldPositionView* view) {
    if (!view) return three(L, 0.0f, 0.0f, std::nullopt);
    return three(L, view->x, view->y, view->name);
}

// The count bounds the indexes GetBattlefieldPosition answers: with 4 stored team-mates it returns
// 4, and indexes 1 to 4 find a marker.
int get_num_battlefield_positions(lua_State* L) {
    push_integer(L, int64_t(model::borrow(L)->battlefield_positions->team.size()));
    return 1;
}

int get_battlefield_position(lua_State* L) {
    // Read before the model is borrowed, so a usage error is raised while no borrow is held.
    const int32_t index = index_argument(L, 1, "Usage: GetBattlefieldPosition(index)");
    const model::ModelRef model = model::borrow(L);
    const std::vector<BattlefieldPositionView>& team = model->battlefield_positions->team;
    const std::optional<size_t> at = slot_index(index, team.size());
    // The pointer refers into the model's own vector, so `model` must stay in scope until the
    // values are pushed.
    return three_of(L, at ? &team[*at] : nullptr);
}

int get_num_battlefield_flag_positions(lua_State* L) {
    // An optional holds at most one flag, so the count is 0 or 1.
    push_integer(L, model::borrow(L)->battlefield_positions->flag ? 1 : 0);
    return 1;
}

int get_battlefield_flag_position(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: GetBattlefieldFlagPosition(index)");
    const model::ModelRef model = model::borrow(L);
    const std::optional<BattlefieldPositionView>& flag = model->battlefield_positions->flag;
    // Index 1 is the only one that can name the flag, and `flag` is tested before it is
    // dereferenced. Index 2, or index 1 with no flag stored, takes the null path.
    return three_of(L, index == 1 && flag ? &*flag : nullptr);
}

int get_battlefield_map_icon_scale(lua_State* L) {
    lua_pushnumber(L, lua_Number(model::borrow(L)->battlefield_map_icon_scale));
    return 1;
}

int request_battlefield_positions(lua_State* L) {
    // Calls made between two takes by the game side add up, and the take resets the count to 0.
    ++model::borrow_mut(L)->battlefield_positions->requests;  // unsigned: wraps at 2^32
    return 0;
}

}  // namespace battlefield_positions_detail

// The push order is the order in which Lua receives the results. The 3 returned must match the
// pushes, and an absent name still takes its place as nil.
int three(lua_State* L, float x, float y, const std::optional<std::string>& name) {
    lua_pushnumber(L, lua_Number(x));
    lua_pushnumber(L, lua_Number(y));
    char_stats::args::push_optional_text(L, name);
    return 3;
}

Step install(lua_State* L) {
    using namespace battlefield_positions_detail;
    static constexpr GlobalFunction functions[] = {
        {"GetNumBattlefieldPositions", &get_num_battlefield_positions},
        {"GetBattlefieldPosition", &get_battlefield_position},
        {"GetNumBattlefieldFlagPositions", &get_num_battlefield_flag_positions},
        {"GetBattlefieldFlagPosition", &get_battlefield_flag_position},
        {"GetBattlefieldMapIconScale", &get_battlefield_map_icon_scale},
        {"RequestBattlefieldPositions", &request_battlefield_positions},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::battlefield_positions
