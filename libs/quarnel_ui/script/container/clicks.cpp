// The acting bag functions: the click ladder of the item cursor over bag slots, item use, and the
// cursor shapes the interface asks for.
#include <lua.hpp>

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/container/functions.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::container {

namespace clicks_detail {

using cursor::CursorItem;
using cursor::CursorPayload;
namespace payload = cursor::payload;

// Applies an armed gift wrap to the clicked item; false (still armed) when either item is missing.
void apply_gift_wrap(model::Model& model, int64_t container, uint32_t slot) {
    // The pair is copied out of the optional, so both values stay usable after the reset below.
    const auto [wrap_bag, wrap_slot] = *model.gift_wrap;
    // A click on an empty slot, or a wrapping item that has since gone, changes nothing, and the
    // wrap waits for another click.
    if (!holds_item(model, container, slot) || !holds_item(model, wrap_bag, wrap_slot)) return;
    model.gift_wrap.reset();
    // The field order is both bags, then both slots: wrapping paper in bag 0 slot 3 used on bag 1
    // slot 5 is stored as {0, 1, 3, 5}.
    model.container_wraps.push_back(ContainerWrap{wrap_bag, container, wrap_slot, slot});
    // While armed, the wrapping item is reported as locked, so disarming changes the lock that
    // slot shows.
    cursor::queue_lock_changed(model, wrap_bag, wrap_slot);
    cursor::write_cursor_shape(model, std::nullopt);
}

// Copies what the cursor needs, so the held item does not depend on the snapshot entry afterwards.
// The split field keeps its default here, as a plain click takes the whole stack.
CursorItem item_from_slot(const ContainerSlot& entry, int64_t container, uint32_t slot) {
    CursorItem item;
    item.fits = entry.equip_slots;
    item.icon = entry.texture;
    item.link = entry.link;
    item.quality = entry.quality;
    item.bag = container;
    item.slot = slot;
    item.item_id = entry.item_id;
    item.usable = entry.usable;
    return item;
}

// Expects an empty cursor, which pickup_container_item ensures by emptying it first. An absent
// slot, an entry without an item id and a locked entry all leave the cursor empty and queue
// nothing.
void pick_up(model::Model& model, int64_t container, uint32_t slot) {
    const ContainerSlot* entry = slot_at(model, container, slot);
    if (!entry || entry->item_id == 0 || entry->locked) return;
    model.cursor->payload = payload::Item{item_from_slot(*entry, container, slot)};
    cursor::queue_cursor_update(model);
    // An item on the cursor shows as locked in its slot although the stored entry is unchanged, so
    // the change has to be announced.
    cursor::queue_lock_changed(model, container, slot);
}

void put_item_down(model::Model& model, const CursorItem& item, int64_t container, uint32_t slot) {
    // Dropping an item on the slot it came from is a cancel: the caller has already emptied the
    // cursor, so no move is requested and only the cursor and lock changes are announced.
    if (item.bag == container && item.slot == slot) {
        cursor::queue_cursor_update(model);
        cursor::queue_lock_changed(model, container, slot);
        return;
    }
    // A split stack goes only onto an empty slot or onto the same item.
    const ContainerSlot* target = slot_at(model, container, slot);
    // A refused split goes back on the cursor, and nothing is queued because the held item has not
    // changed. For example, part of a stack of item 10 is refused by a slot with item 20 but
    // accepted by one with item 10. Whole stacks skip this test.
    if (target && target->item_id != 0 && item.split && target->item_id != item.item_id) {
        model.cursor->payload = payload::Item{item};
        return;
    }
    // This only records a request for the game side to take; the bag snapshot itself is not edited
    // here.
    model.container_moves.push_back(cursor::ContainerMove{item.bag, item.slot, container, slot, item.split});
    cursor::queue_cursor_update(model);
    cursor::queue_lock_changed(model, item.bag, item.slot);
}

void put_offer_down(model::Model& model, const payload::MerchantOffer& offer, int64_t container, uint32_t slot) {
    // Only while the vendor's row still offers the item that was picked up.
    const auto& merchant = model.cursor_world->merchant;
    // The index is 0-based and checked against the current list first, since the vendor may have
    // closed or its rows changed while the offer was held. Comparing item ids catches a row that
    // now sells something else.
    if (merchant && offer.index < merchant->items.size() && merchant->items[offer.index].item_id == offer.item_id)
        model.cursor_world->merchant_slot_buys.emplace_back(container, slot, offer.item_id);
    // Queued whether or not a buy was recorded, because the offer has left the cursor in both
    // cases.
    cursor::queue_cursor_update(model);
}

}  // namespace clicks_detail

// The steps are ordered by priority, and each one that applies ends the click. An armed gift wrap
// therefore takes the click even when it cannot be applied.
void pickup_container_item(model::Model& model, int64_t container, uint32_t slot) {
    using namespace clicks_detail;
    if (model.gift_wrap) {
        apply_gift_wrap(model, container, slot);
        return;
    }
    // A reference, so emptying or refilling it below acts on the model's cursor itself.
    std::optional<CursorPayload>& held = model.cursor->payload;
    const bool item_or_offer =
        held && (std::holds_alternative<payload::Item>(*held) || std::holds_alternative<payload::MerchantOffer>(*held));
    // A held item or merchant offer is put down before the pick and repair modes are considered.
    // Any other payload does not block those modes and stays on the cursor.
    if (!item_or_offer && (model.cursor->item_pick_armed || model.cursor_world->repair_cursor)) {
        if (!holds_item(model, container, slot)) return;
        // Item pick wins when both modes are on. Neither mode is switched off here, so the next
        // click is handled the same way.
        if (model.cursor->item_pick_armed)
            model.cursor->item_picks.emplace_back(container, slot);
        else
            model.container_repairs.emplace_back(container, slot);
        return;
    }
    // The cursor is emptied before the helpers run: they announce the new state, and put_item_down
    // refills it only when it refuses a split.
    std::optional<CursorPayload> taken = std::exchange(held, std::nullopt);
    if (!taken) {
        pick_up(model, container, slot);
        return;
    }
    if (const auto* item = std::get_if<payload::Item>(&*taken)) {
        put_item_down(model, item->item, container, slot);
    } else if (const auto* offer = std::get_if<payload::MerchantOffer>(&*taken)) {
        put_offer_down(model, *offer, container, slot);
    } else {
        // Payloads that cannot go into a bag are put back unchanged, with no update queued.
        held = std::move(taken);
    }
}

void use_container_item(model::Model& model, int64_t container, uint32_t slot) {
    cursor::clear_cursor(model);
    if (model.cursor_world->repair_cursor) {
        // With the repair cursor on, an empty slot is ignored and the item is never used.
        if (holds_item(model, container, slot)) model.container_repairs.emplace_back(container, slot);
        return;
    }
    model.script_calls.push(calls::ScriptCall{calls::ScriptCall::UseContainerItem{container, slot}});
}

void arm_gift_wrap(model::Model& model, int64_t container, uint32_t slot) {
    // Stored before the lock change is queued, since the armed wrap is what makes this slot show
    // as locked.
    model.gift_wrap = std::pair{container, slot};
    cursor::write_cursor_shape(model, cursor::CursorShape::Cast);
    cursor::queue_lock_changed(model, container, slot);
}

namespace functions {

namespace {

// Reads Lua arguments 1 and 2. The container is signed because the bank is -1 and the key ring -2;
// slots are unsigned.
std::pair<int64_t, uint32_t> place_args(lua_State* L) {
    const int64_t container = object::value_or_raise(L, binding_abi::whole_integer_arg<int64_t>(L, 1));
    const uint32_t slot = object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, 2));
    return {container, slot};
}

// The names SetCursor accepts, matched byte for byte.
constexpr std::array<std::pair<std::string_view, cursor::CursorShape>, 5> kNamedShapes{{
    {"BUY_CURSOR", cursor::CursorShape::Buy},
    {"BUY_ERROR_CURSOR", cursor::CursorShape::BuyError},
    {"POINT_CURSOR", cursor::CursorShape::Point},
    {"CAST_CURSOR", cursor::CursorShape::Cast},
    {"CAST_ERROR_CURSOR", cursor::CursorShape::CastError},
}};

}  // namespace

int use_container_item(lua_State* L) {
    // The arguments are converted before the model is borrowed, so a bad argument raises its error
    // with no borrow held.
    const auto [container, slot] = place_args(L);
    // The qualifier selects the model function rather than this Lua wrapper of the same name. The
    // local variable named container does not get in the way, because a name before :: is looked
    // up only among namespaces and types.
    container::use_container_item(*model::borrow_mut(L), container, slot);
    return 0;
}

int pickup_container_item(lua_State* L) {
    const auto [container, slot] = place_args(L);
    container::pickup_container_item(*model::borrow_mut(L), container, slot);
    return 0;
}

int show_container_sell_cursor(lua_State* L) {
    const auto [container, slot] = place_args(L);
    const model::ModelMut model = model::borrow_mut(L);
    // An entry is enough here, even with item id 0. Spell targeting and the repair cursor keep
    // their own shape.
    if (slot_at(*model, container, slot) && !model->spell_targeting && !model->cursor_world->repair_cursor)
        cursor::write_cursor_shape(*model, cursor::CursorShape::Buy);
    return 0;
}

int show_inspect_cursor(lua_State* L) {
    cursor::write_cursor_shape(*model::borrow_mut(L), cursor::CursorShape::Inspect);
    return 0;
}

int set_cursor(lua_State* L) {
    // Stays empty for an absent or nil argument, which then clears the shape just as ResetCursor
    // does.
    std::optional<cursor::CursorShape> shape;
    if (!binding_abi::absent_or_nil(L, 1)) {
        const std::optional<std::string> name = binding_abi::optional_string(L, 1);
        if (!name) return 0;
        bool known = false;
        for (const auto& [text, named] : kNamedShapes)
            if (*name == text) {
                shape = named;
                known = true;
            }
        // An unknown name, such as buy_cursor in lower case, leaves the current shape alone
        // instead of clearing it.
        if (!known) return 0;
    }
    cursor::write_cursor_shape(*model::borrow_mut(L), shape);
    return 0;
}

int reset_cursor(lua_State* L) {
    cursor::write_cursor_shape(*model::borrow_mut(L), std::nullopt);
    return 0;
}

}  // namespace functions

}  // namespace quarnel_ui::script::container
