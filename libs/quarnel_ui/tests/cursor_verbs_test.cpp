// The paper-doll and bag verbs over a small inventory: a sword in main hand (16), a bag in bag
// slot 20, bank and key ring slots where a case fills them, and the cursor loaded by each case.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "cursor_fixture.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cursor/bag_verbs.hpp"

namespace quarnel_ui::script::testing {
namespace {

using cursor::BagAutoStore;
using cursor::ContainerMove;
using cursor::CursorItem;
using cursor::InvSlotView;

// Fills the equipment once per test. Verbs do not move items in this model; they queue requests
// such as ContainerMove, and the tests take those queues to see what was asked for.
class CursorVerbs : public CursorHost {
protected:
    CursorVerbs() {
        auto m = model();
        InvSlotView sword;
        // The sword lists two slots, so while it is carried slot 17 accepts it and slot 18 does
        // not.
        sword.equip_slots = {16, 17};
        sword.texture = "Interface\\Icons\\INV_Sword_04";
        sword.item_id = 2488;
        m->char_stats->equipment[16] = sword;
        InvSlotView bag;
        bag.equip_slots = {20, 21, 22, 23};
        bag.item_id = 4496;
        m->char_stats->equipment[20] = bag;
        InvSlotView helm;
        helm.equip_slots = {1};
        helm.item_id = 3;
        m->char_stats->equipment[5] = helm;  // something to repair in slot 5
        // A helm in a bag slot: the slot is occupied, yet by something that is not a bag. The
        // repair and bag slot cases both lean on this.
        m->char_stats->equipment[21] = helm;
    }
    // The item comes from container 0, slot 3, and fits names the equipment slots it may go into.
    // A split count means only part of the stack is held; without one it is the whole stack.
    void hold_backpack_item(std::vector<uint8_t> fits, std::optional<uint32_t> split = std::nullopt) {
        CursorItem item;
        item.fits = std::move(fits);
        item.bag = 0;
        item.slot = 3;
        item.item_id = 99;
        item.split = split;
        model()->cursor->payload = cursor::payload::Item{item};
        take_events();
    }
    // Taking the queue leaves it empty, so each check covers only the verbs run since the last
    // one.
    std::vector<ContainerMove> moves() { return std::exchange(model()->container_moves, {}); }
    std::vector<BagAutoStore> stores() { return std::exchange(model()->bag_autostores, {}); }
};

TEST_F(CursorVerbs, PickUpAndDropBackIntoTheSameSlot) {
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "true");
    // The lock event names the container and the slot. Container -100 stands for the worn
    // equipment here, while bags count up from 0.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(-100,16)"}));
    const auto item = host().cursor_item();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->bag, -100);
    EXPECT_EQ(item->quality, 0u);
    EXPECT_EQ(eval("IsInventoryItemLocked(16)"), "1");
    EXPECT_EQ(eval("CursorCanGoInSlot(17)"), "true");
    EXPECT_EQ(eval("CursorCanGoInSlot(18)"), "false");

    // Dropping the sword on the slot it came from clears the cursor and unlocks the slot, but
    // queues no move.
    EXPECT_EQ(eval("EquipCursorItem(16)"), "true");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(-100,16)"}));
    EXPECT_TRUE(moves().empty());
    EXPECT_EQ(eval("IsInventoryItemLocked(16)"), "nil");
}

TEST_F(CursorVerbs, BagItemMovesOntoAFittingSlotOnly) {
    hold_backpack_item({16});
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "true");
    // Read as source container and slot, then target container and slot: from 0, 3 to -100, 16.
    EXPECT_EQ(moves(), (std::vector<ContainerMove>{{0, 3, -100, 16, std::nullopt}}));
    // No grid event here, since hold_backpack_item writes the payload without raising the action
    // grid.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ITEM_LOCK_CHANGED(0,3)"}));

    // An item that does not fit stays on the cursor, and the refusal queues no event.
    hold_backpack_item({17});
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "false");
    EXPECT_TRUE(host().cursor_item().has_value());
    EXPECT_TRUE(take_events().empty());
}

TEST_F(CursorVerbs, SplitStackGoesToBagsNotSlots) {
    // The item does fit slot 16; the split count of 2 alone makes both equip verbs refuse it.
    hold_backpack_item({16}, 2);
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "false");
    EXPECT_EQ(eval("AutoEquipCursorItem()"), "false");
    EXPECT_EQ(eval("PutItemInBag(20)"), "1");
    // Bag slot 20 becomes container 1, by 20 - 19, and the split count is passed along. The
    // backpack is container 0.
    EXPECT_EQ(stores(), (std::vector<BagAutoStore>{{0, 3, 1, 2u}}));
    hold_backpack_item({}, 2);
    EXPECT_EQ(eval("PutItemInBackpack()"), "1");
    EXPECT_EQ(stores(), (std::vector<BagAutoStore>{{0, 3, 0, 2u}}));
    EXPECT_EQ(eval("PutItemInBackpack()"), "nil");  // nothing held
}

TEST_F(CursorVerbs, SlotRangeOfPickup) {
    // The cursor is empty and none of these slots is filled. Such numbers answer false without an
    // error, whereas a missing or non-numeric argument raises one.
    for (const char* slot : {"0", "24", "63", "70"}) EXPECT_EQ(eval(std::string("PickupInventoryItem(") + slot + ")"), "false") << slot;
    EXPECT_NE(lua_error("PickupInventoryItem('x')").find("bad argument #1"), std::string::npos);
    EXPECT_NE(lua_error("PickupInventoryItem()").find("bad argument #1"), std::string::npos);
}

TEST_F(CursorVerbs, RepairAndItemPickModes) {
    {
        auto m = model();
        m->cursor_world->repair_cursor = true;
    }
    // In repair mode the verb queues a repair and answers false, since nothing is picked up.
    EXPECT_EQ(eval("PickupInventoryItem(5)"), "false");
    EXPECT_EQ(eval("PickupInventoryItem(21)"), "false");  // bag slots are not repaired
    // Only slot 5 is listed, although slot 21 holds the same helm.
    EXPECT_EQ(std::exchange(model()->char_stats->inventory_repairs, {}), (std::vector<uint32_t>{5}));
    {
        auto m = model();
        m->cursor->item_pick_armed = true;  // both flags: the pick wins
    }
    EXPECT_EQ(eval("PickupInventoryItem(5)"), "false");
    {
        auto m = model();
        // Locking the helm makes the second pick come to nothing: the list below still holds the
        // one entry from before, and no repair is queued in its place.
        m->char_stats->equipment[5]->locked = true;
    }
    EXPECT_EQ(eval("PickupInventoryItem(5)"), "false");
    EXPECT_EQ(host().take_item_picks(), (std::vector<std::pair<int64_t, uint32_t>>{{-100, 5}}));
    EXPECT_TRUE(model()->char_stats->inventory_repairs.empty());
    EXPECT_FALSE(host().cursor_payload().has_value());
}

TEST_F(CursorVerbs, VendorItemDroppedOnASlotBuysIntoIt) {
    {
        auto m = model();
        m->cursor_world->merchant = cursor::MerchantState{.items = {{.item_id = 159}, {.item_id = 4540}}};
        // The last field is a zero-based place in the merchant's list. Place 1 holds item 4540, so
        // the offer is still valid; the later one points at place 0, which holds 159, and the
        // mismatch marks it as stale.
        m->cursor->payload = cursor::payload::MerchantOffer{std::nullopt, 4540, 1};
    }
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "true");
    EXPECT_FALSE(host().cursor_payload().has_value());
    using Buy = std::tuple<int64_t, uint32_t, uint32_t>;
    // The purchase names the target container and slot, then the item: 4540 into slot 16 of the
    // equipment.
    EXPECT_EQ(std::exchange(model()->cursor_world->merchant_slot_buys, {}), (std::vector<Buy>{{-100, 16, 4540}}));
    // A stale offer (the list changed) is dropped without a purchase.
    model()->cursor->payload = cursor::payload::MerchantOffer{std::nullopt, 4540, 0};
    EXPECT_EQ(eval("PickupInventoryItem(16)"), "true");
    EXPECT_TRUE(model()->cursor_world->merchant_slot_buys.empty());
}

TEST_F(CursorVerbs, BagSlotVerbs) {
    // Counting with select shows that the verb returns no value at all, which differs from
    // returning nil.
    EXPECT_EQ(eval("select('#', PickupBagFromSlot(20))"), "0");
    ASSERT_TRUE(host().cursor_item().has_value());
    EXPECT_EQ(host().cursor_item()->slot, 20u);
    take_events();
    // Slot 21 holds no bag: the cursor is only cleared.
    run("PickupBagFromSlot(21)");
    EXPECT_FALSE(host().cursor_payload().has_value());
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(-100,20)"}));

    // Paper-doll items and bags move into the slot itself; anything else is stored in its bag.
    run("PickupInventoryItem(16)");
    // The sword does not list slot 20, yet a move is queued: coming from the equipment is enough
    // to be sent to the slot itself.
    EXPECT_EQ(eval("PutItemInBag(20)"), "1");
    EXPECT_EQ(moves(), (std::vector<ContainerMove>{{-100, 16, -100, 20, std::nullopt}}));
    // The list names slot 20 alone, and the item still goes into slot 21, so an item that fits one
    // bag slot is treated as a bag for the others.
    hold_backpack_item({20});
    EXPECT_EQ(eval("PutItemInBag(21)"), "1");
    EXPECT_EQ(moves(), (std::vector<ContainerMove>{{0, 3, -100, 21, std::nullopt}}));
    hold_backpack_item({});
    EXPECT_EQ(eval("PutItemInBag(21)"), "1");
    // An item that is no bag is stored inside instead, in container 21 - 19 = 2.
    EXPECT_EQ(stores(), (std::vector<BagAutoStore>{{0, 3, 2, std::nullopt}}));
    // A slot without a view hands over to the pickup and answers nil.
    hold_backpack_item({22});
    EXPECT_EQ(eval("PutItemInBag(22)"), "nil");
    EXPECT_EQ(moves(), (std::vector<ContainerMove>{{0, 3, -100, 22, std::nullopt}}));
    // Slot 19 lies just below the bag slots.
    EXPECT_EQ(eval("PutItemInBag(19)"), "nil");
}

// Bank slots (40-63) and key ring slots (82-113) are read from their containers like any other
// slot of the player's.
TEST_F(CursorVerbs, BankAndKeyRingSlotsAreTheirContainersSlots) {
    struct Case {
        uint32_t slot;
        int64_t container;
        uint32_t slot_number;
    };
    // Slot numbers start again at 1 within each container: 45 - 39 = 6 in the bank and 82 - 81 = 1
    // on the key ring.
    for (const Case c : {Case{45, char_stats::bank_container, 6}, Case{82, char_stats::key_ring_container, 1}}) {
        {
            auto m = model();
            container::ContainerSlot stored;
            stored.item_id = 4496;
            m->containers[c.container].slots[c.slot_number] = stored;
        }
        const std::string slot = std::to_string(c.slot);
        // The sword can be picked up again in the second round because the first only queued a
        // move and left the equipment as it was.
        run("PickupInventoryItem(16)");
        EXPECT_EQ(eval("PutItemInBag(" + slot + ")"), "1") << slot;
        // The request keeps the equipment numbering, -100 with slot 45 or 82, and not the
        // container and slot the item was read from.
        EXPECT_EQ(moves(), (std::vector<ContainerMove>{{-100, 16, -100, c.slot, std::nullopt}})) << slot;
        // The lock is set on the container's slot, and the inventory query has to find it there.
        model()->containers[c.container].slots[c.slot_number].locked = true;
        EXPECT_EQ(eval("IsInventoryItemLocked(" + slot + ")"), "1") << slot;
        take_events();
    }
}

TEST_F(CursorVerbs, AutoEquipAndUse) {
    hold_backpack_item({16});
    EXPECT_EQ(eval("AutoEquipCursorItem()"), "true");
    // The request carries only the source, container 0 and slot 3; no target slot is queued with
    // it.
    EXPECT_EQ(std::exchange(model()->container_autoequips, {}),
              (std::vector<std::pair<int64_t, uint32_t>>{{0, 3}}));
    run("PickupInventoryItem(16)");
    EXPECT_EQ(eval("AutoEquipCursorItem()"), "false");  // already worn
    // Replacing the payload directly leaves the grid raised by the sword pickup, so clearing the
    // spell below also queues the hide event.
    model()->cursor->payload = cursor::payload::Spell{};
    take_events();
    // Slot 13 is empty in this fixture, yet the use is queued for the host and the cursor is
    // cleared.
    run("UseInventoryItem(13)");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID"}));
    EXPECT_EQ(host().take_inventory_uses(), (std::vector<uint32_t>{13}));
}

// An item that lists bag slots also fits slots 64 and 69, while the ring does not. Slot 256 + 11
// would become 11 if cut to eight bits, the width of the list's entries, so the comparison must
// keep the full number.
TEST(CursorFits, SlotRule) {
    CursorItem bag;
    bag.fits = {20, 21};
    CursorItem ring;
    ring.fits = {11, 12, 90};
    const std::tuple<const CursorItem*, uint32_t, bool> cases[] = {
        {&bag, 20, true}, {&bag, 64, true}, {&bag, 69, true}, {&ring, 64, false}, {&ring, 11, true},
        {&ring, 90, true}, {&ring, 13, false}, {&ring, 256 + 11, false},
    };
    for (const auto& [item, slot, fits] : cases) EXPECT_EQ(cursor::bag_verbs::fits_slot(*item, slot), fits) << slot;
}

}  // namespace
}  // namespace quarnel_ui::script::testing
