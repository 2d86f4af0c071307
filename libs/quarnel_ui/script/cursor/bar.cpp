/*
 * Exchanges the cursor's payload with the action slots. Placing converts the payload into a type,
 * id and icon, writes the slot, queues the packed value for the game side and lifts whatever the
 * slot held back onto the cursor. Picking up with a loaded cursor is the same operation as
 * placing; with an empty one it takes the action out of its slot. Both change the local slot map
 * at once and announce the cursor last, when the payload is final.
 */
#include "quarnel_ui/script/cursor/bar.hpp"

#include <lua.hpp>

#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/session/state.hpp"

namespace quarnel_ui::script::cursor::bar {

namespace bar_detail {

// What a payload puts onto an action slot.
struct BarPlacement {
    // 0 marks a spell, 64 a macro and 128 an item; an action lifted from a slot keeps the kind it
    // had.
    uint8_t type = 0;
    uint32_t id = 0;
    std::optional<std::string> icon;
};

int pickup_action_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool done = pickup_action(*model::borrow_mut(L), slot);
    lua_pushboolean(L, done);
    return 1;
}

int place_action_fn(lua_State* L) {
    const uint32_t slot = args::u32(L, 1);
    const bool done = place_action(*model::borrow_mut(L), slot);
    lua_pushboolean(L, done);
    return 1;
}

}  // namespace bar_detail

bool place_action(model::Model& model, uint32_t slot) {
    if (!model.cursor->payload) return false;
    // The placement holds its own copies of the id and icon, so it outlives the payload reset
    // below. An empty result means refusal and leaves the cursor as it was.
    std::optional<bar_detail::BarPlacement> placed = std::visit(
        [&](const auto& held) -> std::optional<bar_detail::BarPlacement> {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, payload::Spell>) {
                if (held.passive) {
                    // A passive spell is the one refusal that also queues an error for the player.
                    model.session_state->ui_errors.emplace_back("ERR_PASSIVE_ABILITY");
                    return std::nullopt;
                }
                return bar_detail::BarPlacement{0, held.spell_id, held.icon};
            } else if constexpr (std::is_same_v<Held, payload::Action>) {
                return bar_detail::BarPlacement{held.kind, held.id, held.icon};
            } else if constexpr (std::is_same_v<Held, payload::Macro>) {
                return bar_detail::BarPlacement{64, held.index, held.icon};
            } else if constexpr (std::is_same_v<Held, payload::Item>) {
                if (!held.item.usable) return std::nullopt;
                return bar_detail::BarPlacement{128, held.item.item_id, held.item.icon};
            } else {
                return std::nullopt;
            }
        },
        *model.cursor->payload);
    if (!placed) return false;
    model.cursor->payload.reset();
    std::optional<ActionSlot> previous;
    // The old action must be copied before the assignment below overwrites it. Placing macro 3 on
    // an occupied slot stores id 3 with type 64 and leaves the old action on the cursor.
    if (auto found = model.action_slots->find(slot); found != model.action_slots->end()) previous = found->second;
    model.action_slots[slot] = ActionSlot{placed->icon, placed->id, 0, false, placed->type};
    model.action_sets.emplace_back(slot, action::packed_action(placed->id, placed->type));
    if (previous) model.cursor->payload = payload::Action{previous->texture, slot, previous->id, previous->kind};
    queue_cursor_update(model);
    return true;
}

bool pickup_action(model::Model& model, uint32_t slot) {
    if (model.cursor->payload) return place_action(model, slot);
    const auto found = model.action_slots->find(slot);
    if (found == model.action_slots.end()) return false;
    // Copied because erasing the entry invalidates `found`.
    const ActionSlot taken = found->second;
    model.action_slots->erase(found);
    model.cursor->payload = payload::Action{taken.texture, slot, taken.id, taken.kind};
    // A packed value of 0 tells the game side that the slot is now empty.
    model.action_sets.emplace_back(slot, 0u);
    queue_cursor_update(model);
    return true;
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_register(state, "PickupAction", &bar_detail::pickup_action_fn);
        lua_register(state, "PlaceAction", &bar_detail::place_action_fn);
    });
}

}  // namespace quarnel_ui::script::cursor::bar
