/*
 * Keeps the cursor's payload and the events about it in step. Functions here change the payload
 * first and queue the update afterwards, since the update derives the grid events from the payload
 * it finds. Destroying an item is recorded as a request in the model, while picking up part of a
 * stack changes only the cursor. The install step registers the core functions and then runs the
 * neighbouring installers, which rely on the same helpers.
 */
#include "quarnel_ui/script/cursor/core.hpp"

#include <lua.hpp>

#include <algorithm>
#include <utility>
#include <vector>

#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/cursor/bag_verbs.hpp"
#include "quarnel_ui/script/cursor/bar.hpp"
#include "quarnel_ui/script/cursor/doll.hpp"
#include "quarnel_ui/script/cursor/money.hpp"
#include "quarnel_ui/script/cursor/pet.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::cursor {

namespace core_detail {

void queue_cursor_event(model::Model& model, const char* name, std::vector<types::ScriptValue> args = {}) {
    model.queued_events.emplace_back(name, std::move(args));
}

int bind_enchant(lua_State* L) {
    // The queued flag tells the two confirmations apart: false for binding, true for replacing.
    model::borrow_mut(L)->cursor->enchant_confirms.push_back(false);
    return 0;
}

int replace_enchant(lua_State* L) {
    model::borrow_mut(L)->cursor->enchant_confirms.push_back(true);
    return 0;
}

int cursor_has_item(lua_State* L) {
    const bool has = held_item(*model::borrow(L)) != nullptr;
    lua_pushboolean(L, has);
    return 1;
}

int cursor_has_spell(lua_State* L) {
    bool has = false;
    {
        // The inner block ends the borrow before the result is pushed to Lua.
        const model::ModelRef model = model::borrow(L);
        has = model->cursor->payload && std::holds_alternative<payload::Spell>(*model->cursor->payload);
    }
    lua_pushboolean(L, has);
    return 1;
}

int clear_cursor_fn(lua_State* L) {
    clear_cursor(*model::borrow_mut(L));
    return 0;
}

int split_container_item_fn(lua_State* L) {
    // All arguments are read before the model is borrowed, so a bad one raises its error with no
    // borrow held and nothing changed.
    const int64_t bag = args::i64(L, 1);
    const uint32_t slot = args::u32(L, 2);
    const int64_t count = args::i64(L, 3);
    const bool done = split_container_item(*model::borrow_mut(L), bag, slot, count);
    lua_pushboolean(L, done);
    return 1;
}

int delete_cursor_item_fn(lua_State* L) {
    delete_cursor_item(*model::borrow_mut(L));
    return 0;
}

}  // namespace core_detail

// The pointer leads into the payload itself and dangles once the payload is reset or replaced.
// Callers that empty the cursor copy the item first.
const CursorItem* held_item(const model::Model& model) {
    if (!model.cursor->payload) return nullptr;
    const auto* item = std::get_if<payload::Item>(&*model.cursor->payload);
    return item ? &item->item : nullptr;
}

// The two grid flags remember what was last announced, so a show or hide event is queued only on a
// change, while CURSOR_UPDATE is queued on every call. Picking up a spell from an empty cursor
// queues ACTIONBAR_SHOWGRID; swapping it for a pet action then queues ACTIONBAR_HIDEGRID and
// PET_BAR_SHOWGRID.
void queue_cursor_update(model::Model& model) {
    CursorState& state = model.cursor;
    core_detail::queue_cursor_event(model, "CURSOR_UPDATE");
    const bool pet_action = state.payload && std::holds_alternative<payload::PetAction>(*state.payload);
    if (!state.payload || pet_action) {
        if (state.action_grid) {
            state.action_grid = false;
            core_detail::queue_cursor_event(model, "ACTIONBAR_HIDEGRID");
        }
    } else {
        // A merchant offer cannot be placed on an action slot, so it hides the action grid; the
        // other payloads that reach this branch show it.
        const bool want = !std::holds_alternative<payload::MerchantOffer>(*state.payload);
        if (want != state.action_grid) {
            state.action_grid = want;
            core_detail::queue_cursor_event(model, want ? "ACTIONBAR_SHOWGRID" : "ACTIONBAR_HIDEGRID");
        }
    }
    if (pet_action != state.pet_grid) {
        state.pet_grid = pet_action;
        core_detail::queue_cursor_event(model, pet_action ? "PET_BAR_SHOWGRID" : "PET_BAR_HIDEGRID");
    }
}

void queue_lock_changed(model::Model& model, int64_t bag, uint32_t slot) {
    core_detail::queue_cursor_event(model, "ITEM_LOCK_CHANGED", {types::ScriptValue(bag), types::ScriptValue(slot)});
}

void clear_cursor(model::Model& model) {
    if (model.gift_wrap) {
        // The bag and slot are copied out because the reset on the next line destroys the pair
        // they come from.
        const auto [bag, slot] = *model.gift_wrap;
        model.gift_wrap.reset();
        queue_lock_changed(model, bag, slot);
        write_cursor_shape(model, std::nullopt);
    }
    // The payload is moved out rather than just reset, so the update sees an empty cursor while
    // the item's origin is still at hand for the lock event.
    std::optional<CursorPayload> taken = std::exchange(model.cursor->payload, std::nullopt);
    queue_cursor_update(model);
    if (taken) {
        if (const auto* item = std::get_if<payload::Item>(&*taken)) queue_lock_changed(model, item->item.bag, item->item.slot);
    }
}

void delete_cursor_item(model::Model& model) {
    const CursorItem* held = held_item(model);
    if (!held) return;
    const CursorItem item = *held;
    model.cursor->payload.reset();
    // A count of 0 stands for the whole stack, since `split` is set only when part of one is held.
    model.cursor->item_destroys.push_back(ItemDestroy{item.bag, item.slot, item.split.value_or(0)});
    queue_cursor_update(model);
    queue_lock_changed(model, item.bag, item.slot);
}

bool split_container_item(model::Model& model, int64_t bag, uint32_t slot, int64_t count) {
    // A positive count is required for the unsigned cast below to keep its value. The cursor must
    // be empty, as nothing is swapped here.
    if (count <= 0 || model.cursor->payload) return false;
    const ContainerSlot* found = container::slot_at(model, bag, slot);
    if (!found) return false;
    const ContainerSlot& from = *found;
    if (from.item_id == 0 || from.locked) return false;
    const uint64_t n = std::min<uint64_t>(from.count, uint64_t(count));
    CursorItem item;
    item.fits = from.equip_slots;
    item.icon = from.texture;
    item.link = from.link;
    item.quality = from.quality;
    item.usable = from.usable;
    item.bag = bag;
    item.slot = slot;
    item.item_id = from.item_id;
    // From a stack of 20, a count of 5 sets `split` to 5, while a count of 50 is capped at 20 and
    // leaves it unset, which marks a whole stack.
    if (n < from.count) item.split = uint32_t(n);
    model.cursor->payload = payload::Item{std::move(item)};
    queue_cursor_update(model);
    queue_lock_changed(model, bag, slot);
    return true;
}

// The caller gets the item by value and with it the origin slot. Unlike delete_cursor_item, this
// queues no lock event and no request.
std::optional<CursorItem> take_cursor_item_for_sale(model::Model& model) {
    const CursorItem* held = held_item(model);
    if (!held) return std::nullopt;
    CursorItem item = *held;
    model.cursor->payload.reset();
    queue_cursor_update(model);
    return item;
}

uint32_t held_count(const model::Model& model, const CursorItem& item) {
    if (item.split) return std::max<uint32_t>(*item.split, 1);
    const ContainerSlot* found = container::slot_at(model, item.bag, item.slot);
    // The slot may have changed since the pickup, so its count is used only while it still holds
    // the same item id.
    if (!found || found->item_id != item.item_id) return 1;
    return std::max<uint32_t>(found->count, 1);
}

std::string item_link_name(const std::optional<std::string>& link) {
    if (!link) return {};
    const size_t open = link->find('[');
    if (open == std::string::npos) return {};
    const size_t close = link->find(']', open + 1);
    if (close == std::string::npos) return {};
    // For "[Rough Blade]" the brackets are at 0 and 12, so 11 characters are taken from position
    // 1.
    return link->substr(open + 1, close - open - 1);
}

Step install(lua_State* L) {
    if (Step set = protect(L,
                           [](lua_State* state) {
                               lua_register(state, "BindEnchant", &core_detail::bind_enchant);
                               lua_register(state, "ReplaceEnchant", &core_detail::replace_enchant);
                               lua_register(state, "CursorHasItem", &core_detail::cursor_has_item);
                               lua_register(state, "CursorHasSpell", &core_detail::cursor_has_spell);
                               lua_register(state, "ClearCursor", &core_detail::clear_cursor_fn);
                               lua_register(state, "SplitContainerItem", &core_detail::split_container_item_fn);
                               lua_register(state, "DeleteCursorItem", &core_detail::delete_cursor_item_fn);
                           });
        !set)
        return set;
    // Stops at the first installer that fails and returns its error; functions registered before
    // that stay registered.
    for (Step (*installer)(lua_State*) : {&doll::install, &bag_verbs::install, &bar::install, &pet::install, &money::install}) {
        if (Step step = installer(L); !step) return step;
    }
    return {};
}

}  // namespace quarnel_ui::script::cursor
