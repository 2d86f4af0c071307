// The battleground queue functions: the readers answer from the stored list view and queue slots,
// JoinBattlefield and ShowBattlefieldList append requests for the game side, which talks to the
// server and fires the list's show and close events itself.
#include "quarnel_ui/script/battlefield_queue/battlefield_queue.hpp"

#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::battlefield_queue {

namespace battlefield_queue_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// The instance id at a Lua index of the offer; 0 for an index outside it.
uint32_t instance_at(const BattlefieldListView& list, int32_t index) {
    const std::optional<size_t> at = slot_index(index, list.instances.size());
    // The 0 for a bad index is also the value that means no selection, which
    // SetSelectedBattlefield relies on.
    return at ? list.instances[*at] : 0;
}

// The queue slot a Lua index names (1 to 3); null for any other index.
const BattlefieldQueueSlot* queue_slot(const model::Model& model, int32_t index) {
    // With three slots, index 3 gives slots[2], while 0 and 4 give null. The pointer refers into
    // the model, so callers keep their borrow for as long as they use it.
    const std::optional<size_t> at = slot_index(index, model.battlefield_queue->slots.size());
    return at ? &model.battlefield_queue->slots[*at] : nullptr;
}

int get_num_battlefields(lua_State* L) {
    push_integer(L, int64_t(model::borrow(L)->battlefield_queue->list.instances.size()));
    return 1;
}

// Returns no values at all, rather than nils, when no map is stored or the player does not exist.
// Otherwise there are nine values in a fixed order, which scripts read by position.
int get_battlefield_info(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const std::optional<BattlefieldMapInfo>& map = model->battlefield_queue->list.map;
    if (!map || !model->player_exists()) return 0;
    lua_pushlstring(L, map->name.data(), map->name.size());
    // An absent description is pushed as nil so that the seven numbers after it keep their places.
    push_optional_text(L, map->description);
    push_integer(L, map->min_level);
    push_integer(L, map->column_14);
    push_integer(L, map->column_16);
    lua_pushnumber(L, lua_Number(map->column_17));
    lua_pushnumber(L, lua_Number(map->column_18));
    push_integer(L, map->bracket_min_level);
    push_integer(L, map->bracket_max_level);
    return 9;
}

int get_battlefield_instance_info(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: GetBattlefieldInstanceInfo(index)");
    const model::ModelRef model = model::borrow(L);
    const std::vector<uint32_t>& instances = model->battlefield_queue->list.instances;
    const std::optional<size_t> at = slot_index(index, instances.size());
    // A bad index and a missing player both return no values, unlike GetBattlefieldStatus, which
    // fills its results in.
    if (!at || !model->player_exists()) return 0;
    push_integer(L, instances[*at]);
    return 1;
}

// The index is turned into an instance id at the time of the call, so a list that arrives later
// cannot change what was asked for. With instances {7, 12}, index 2 queues 12; index 5 still
// queues a request, with instance 0.
int join_battlefield(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: JoinBattlefield(index)");
    // Both arguments are read before the mutable borrow is taken. A missing second argument means
    // joining alone.
    const bool as_group = binding_abi::bool_or_default(L, 2, false);
    const model::ModelMut model = model::borrow_mut(L);
    BattlefieldQueueState& queue = model->battlefield_queue;
    queue.join_requests.push_back({instance_at(queue.list, index), as_group});
    return 0;
}

// Touches neither the model nor the stack: the list, the selection and the queued requests all
// stay as they were.
int close_battlefield(lua_State*) { return 0; }

// Stores the instance id rather than the position, so the selection follows its instance when a
// new list has another order. An index outside the list clears the selection.
int set_selected_battlefield(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: SetSelectedBattlefield(index)");
    const model::ModelMut model = model::borrow_mut(L);
    model->battlefield_queue->selected_instance = instance_at(model->battlefield_queue->list, index);
    return 0;
}

// Turns the stored id back into a position by searching the current list. With 12 selected, {7,
// 12} gives 2, a later list {12, 7} gives 1, and a list without 12 gives 0.
int get_selected_battlefield(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const BattlefieldQueueState& queue = model->battlefield_queue;
    int64_t position = 0;
    for (size_t i = 0; i < queue.list.instances.size(); ++i) {
        if (queue.list.instances[i] == queue.selected_instance) {
            position = int64_t(i) + 1;
            // Stops at the first match, so a repeated id reports its lowest position.
            break;
        }
    }
    push_integer(L, position);
    return 1;
}

// Returns five values on both paths. An index outside 1 to 3 has nil as its status, whereas an
// empty slot within range has the word "none".
int get_battlefield_status(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: GetBattlefieldStatus(index)");
    const model::ModelRef model = model::borrow(L);
    const BattlefieldQueueSlot* slot = queue_slot(*model, index);
    if (!slot) {
        lua_pushnil(L);
        lua_pushnil(L);
        push_integer(L, 0);
        push_integer(L, 0);
        push_integer(L, 0);
        return 5;
    }
    lua_pushstring(L, status_text(slot->status));
    push_optional_text(L, slot->map_name);
    push_integer(L, slot->instance_id);
    push_integer(L, slot->min_level);
    push_integer(L, slot->max_level);
    return 5;
}

// The three time getters: the slot's value, 0 for an index other than 1 to 3.
int slot_time(lua_State* L, const char* usage, uint32_t BattlefieldQueueSlot::*member) {
    // The caller passes its own usage text, so an error names the Lua function that was called and
    // not this shared helper.
    const int32_t index = index_argument(L, 1, usage);
    const model::ModelRef model = model::borrow(L);
    const BattlefieldQueueSlot* slot = queue_slot(*model, index);
    // The member pointer picks which time field is read, and it is applied only once the slot is
    // known to exist.
    push_integer(L, slot ? slot->*member : 0);
    return 1;
}

int get_battlefield_port_expiration(lua_State* L) {
    // Reads the stored figure, so repeated calls give the same number until the game side stores
    // new slots.
    return slot_time(L, "Usage: GetBattlefieldPortExpiration(index)", &BattlefieldQueueSlot::port_expiration_ms);
}

int get_battlefield_estimated_wait_time(lua_State* L) {
    return slot_time(L, "Usage: GetBattlefieldEstimatedWaitTime(index)", &BattlefieldQueueSlot::estimated_wait);
}

int get_battlefield_time_waited(lua_State* L) {
    return slot_time(L, "Usage: GetBattlefieldTimeWaited(index)", &BattlefieldQueueSlot::time_waited_ms);
}

int get_battlefield_instance_expiration(lua_State* L) {
    // Takes no index: one closing time is kept beside the slots, not one in each of them.
    push_integer(L, model::borrow(L)->battlefield_queue->instance_expiration_ms);
    return 1;
}

// A bad index or an unsuitable slot is ignored without an error. If slot 2 has map id 30 and
// status 1, index 2 appends 30; with status 2 nothing is appended. Repeated calls append the same
// id again.
int show_battlefield_list(lua_State* L) {
    const int32_t index = index_argument(L, 1, "Usage: ShowBattlefieldList(index)");
    const model::ModelMut model = model::borrow_mut(L);
    const BattlefieldQueueSlot* slot = queue_slot(*model, index);
    // Only a slot still waiting in its queue asks the battlemaster for its map's list again.
    if (slot && slot->map_id != 0 && slot->status == 1) model->battlefield_queue->list_requests.push_back(slot->map_id);
    return 0;
}

int can_join_battlefield_as_group(lua_State* L) {
    // The flag belongs to the list as a whole, so it changes only when a new list is stored.
    push_flag(L, model::borrow(L)->battlefield_queue->list.can_join_as_group);
    return 1;
}

}  // namespace battlefield_queue_detail

std::optional<size_t> slot_index(int32_t index, size_t count) {
    // The test for values below 1 must come first: it keeps negative indexes from turning into
    // huge unsigned values in the cast. With a count of 3, index 3 gives 2 and index 4 gives none;
    // with a count of 0 every index gives none.
    if (index < 1 || uint64_t(index) > count) return std::nullopt;
    return size_t(index - 1);
}

// Returns string literals, so callers never free the result. The default case keeps it from being
// null for codes above 3.
const char* status_text(uint32_t status) {
    switch (status) {
        case 0: return "none";
        case 1: return "queued";
        case 2: return "confirm";
        case 3: return "active";
        default: return "error";
    }
}

// Shared with the position and scoreboard functions. It does not return after a bad argument, so
// callers use the result without checking it, but they still have to check its range.
int32_t index_argument(lua_State* L, int position, std::string_view usage) {
    return object::value_or_raise(L, binding_abi::number_arg(L, position, usage));
}

Step install(lua_State* L) {
    using namespace battlefield_queue_detail;
    // A function can be called from Lua only once it has an entry here. The name should match the
    // one in the function's usage text, since that is what a script's author sees in the error.
    static constexpr GlobalFunction functions[] = {
        {"GetNumBattlefields", &get_num_battlefields},
        {"GetBattlefieldInfo", &get_battlefield_info},
        {"GetBattlefieldInstanceInfo", &get_battlefield_instance_info},
        {"JoinBattlefield", &join_battlefield},
        {"CloseBattlefield", &close_battlefield},
        {"SetSelectedBattlefield", &set_selected_battlefield},
        {"GetSelectedBattlefield", &get_selected_battlefield},
        {"GetBattlefieldStatus", &get_battlefield_status},
        {"GetBattlefieldPortExpiration", &get_battlefield_port_expiration},
        {"GetBattlefieldEstimatedWaitTime", &get_battlefield_estimated_wait_time},
        {"GetBattlefieldTimeWaited", &get_battlefield_time_waited},
        {"GetBattlefieldInstanceExpiration", &get_battlefield_instance_expiration},
        {"ShowBattlefieldList", &show_battlefield_list},
        {"CanJoinBattlefieldAsGroup", &can_join_battlefield_as_group},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::battlefield_queue
