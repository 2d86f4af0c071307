// The item cursor over bag slots: the click ladder, item use and the cursor shapes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bag_fixture.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"

namespace quarnel_ui::script::testing {
namespace {

using cursor::ContainerMove;
using cursor::CursorItem;
using cursor::CursorShape;
namespace payload = cursor::payload;
using Place = std::pair<int64_t, uint32_t>;

// Drives clicks on bag slots through script calls and judges them by what they leave: the cursor
// payload, the queued events and the requests the host hands out through its take functions. Each
// test gets a freshly stocked host with an empty event queue, often puts a payload or flag
// straight into the model, runs the call, then takes the results. Taking also empties, so a later
// check sees only what came after it. Together the tests pin the order in which a click is
// decided: an armed gift wrap ignores the payload, an item pick beats the repair cursor, a held
// item is put down before a repair is considered, and a repair goes ahead even with a spell held.
class BagClicks : public BagHost {
protected:
    BagClicks() { stock(); }
    const CursorItem* held() {
        const auto m = model();
        return cursor::held_item(*m);
    }
    // Copies the held item out, so a test can keep it across later script calls that change the
    // cursor; the result is empty when no item is held.
    std::optional<CursorItem> held_copy() {
        const CursorItem* item = held();
        return item ? std::optional<CursorItem>(*item) : std::nullopt;
    }
};

// A second click on the source slot cancels the pick-up: the lock event fires again for (0,1) and
// no move is requested.
TEST_F(BagClicks, PickUpAndPutBack) {
    run("PickupContainerItem(0, 1)");
    const std::optional<CursorItem> item = held_copy();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->bag, 0);
    EXPECT_EQ(item->slot, 1u);
    EXPECT_EQ(item->item_id, 2589u);
    // This is the texture the fixture's item() builds from the id, so the icon comes from the
    // slot's own entry.
    EXPECT_EQ(item->icon, "Interface\\Icons\\Item2589");
    EXPECT_FALSE(item->split);
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(0,1)"}));
    run("PickupContainerItem(0, 1)");
    EXPECT_FALSE(held_copy());
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(0,1)"}));
    EXPECT_TRUE(host().take_container_moves().empty());
}

// The four calls meet, in order, a locked stack, an entry whose item id is 0, a slot inside the
// 16-slot backpack that has no entry, and a bag that was never stocked.
TEST_F(BagClicks, PickUpRefusals) {
    model()->containers[0].slots[2].locked = true;
    model()->containers[0].slots[3].item_id = 0;
    for (const char* call : {"PickupContainerItem(0, 2)", "PickupContainerItem(0, 3)", "PickupContainerItem(0, 9)",
                             "PickupContainerItem(4, 1)"}) {
        run(call);
        EXPECT_FALSE(held_copy()) << call;
        EXPECT_TRUE(take_events().empty()) << call;
    }
}

// A move reads source bag, source slot, target bag, target slot and split count, where no count
// means the whole stack. The move is only a request: the stack stays in slot (0,1) of the model,
// which is why every case can pick it up again.
TEST_F(BagClicks, WholeStackMovesWhateverTheTarget) {
    // Onto an empty slot, onto the same item, onto another item, into a bag without snapshot.
    const std::pair<const char*, ContainerMove> cases[] = {
        {"PickupContainerItem(0, 1) PickupContainerItem(1, 4)", {0, 1, 1, 4, std::nullopt}},
        {"PickupContainerItem(0, 1) PickupContainerItem(0, 2)", {0, 1, 0, 2, std::nullopt}},
        {"PickupContainerItem(0, 1) PickupContainerItem(1, 3)", {0, 1, 1, 3, std::nullopt}},
        {"PickupContainerItem(0, 1) PickupContainerItem(3, 1)", {0, 1, 3, 1, std::nullopt}},
    };
    for (const auto& [calls, move] : cases) {
        take_events();
        run(calls);
        EXPECT_EQ(host().take_container_moves(), std::vector<ContainerMove>{move}) << calls;
        EXPECT_FALSE(held_copy()) << calls;
        const Events events = take_events();
        ASSERT_FALSE(events.empty());
        // The last event concerns the source slot even when the target lies in another bag.
        EXPECT_EQ(events.back(), "ITEM_LOCK_CHANGED(0,1)") << calls;
    }
}

TEST_F(BagClicks, SplitStackGoesOnlyOnEmptyOrSameItem) {
    struct Case {
        uint32_t target;
        bool moved;
    };
    // Slot 2 holds the same item, slot 3 another, slot 4 nothing.
    for (const Case c : {Case{2, true}, Case{3, false}, Case{4, true}}) {
        // Takes two of the five in slot 1. The call is read through results() so that its return
        // value is checked as well.
        ASSERT_EQ(results("SplitContainerItem(0, 1, 2)"), "true");
        take_events();
        run("PickupContainerItem(0, " + std::to_string(c.target) + ")");
        const std::vector<ContainerMove> moves = host().take_container_moves();
        if (c.moved) {
            EXPECT_EQ(moves, (std::vector<ContainerMove>{{0, 1, 0, c.target, 2u}})) << c.target;
            EXPECT_FALSE(held_copy());
        } else {
            EXPECT_TRUE(moves.empty());
            // A refused drop leaves the cursor exactly as it was: still the split of two, and
            // silent.
            ASSERT_TRUE(held_copy());
            EXPECT_EQ(held_copy()->split, 2u);
            EXPECT_TRUE(take_events().empty());
            // Empties the cursor before the next case splits again; the events this queues are
            // dropped by the take_events() at the start of that case.
            run("ClearCursor()");
        }
    }
}

TEST_F(BagClicks, ItemPickAndRepairCursor) {
    // A spell on the cursor and neither flag: nothing happens.
    model()->cursor->payload = payload::Spell{"spell", std::nullopt, 1, 133, false};
    run("PickupContainerItem(0, 1)");
    EXPECT_TRUE(std::holds_alternative<payload::Spell>(*model()->cursor->payload));
    EXPECT_TRUE(take_events().empty());

    // The repair cursor, with the spell still held: a repair for a full slot, nothing for an empty one.
    model()->cursor_world->repair_cursor = true;
    // Slot 1 holds an item and slot 4 has no entry, so two clicks give one repair, for (0,1).
    run("PickupContainerItem(0, 1) PickupContainerItem(0, 4)");
    EXPECT_EQ(host().take_container_repairs(), (std::vector<Place>{{0, 1}}));
    EXPECT_TRUE(std::holds_alternative<payload::Spell>(*model()->cursor->payload));

    // The item pick wins over the repair cursor.
    host().set_item_pick_armed(true);
    // The repair flag is still on here, so the click at (1,3) has both to choose from, and only
    // the pick is recorded.
    run("PickupContainerItem(1, 3)");
    EXPECT_EQ(host().take_item_picks(), (std::vector<Place>{{1, 3}}));
    EXPECT_TRUE(host().take_container_repairs().empty());
    host().set_item_pick_armed(false);

    // An item on the cursor is put down, not repaired.
    model()->cursor->payload.reset();
    model()->cursor_world->repair_cursor = false;
    // The flag is off for the pick-up and on again for the second click, so only the put-down at
    // slot 5 has to choose between moving and repairing.
    run("PickupContainerItem(0, 3)");
    model()->cursor_world->repair_cursor = true;
    run("PickupContainerItem(0, 5)");
    EXPECT_EQ(host().take_container_moves(), (std::vector<ContainerMove>{{0, 3, 0, 5, std::nullopt}}));
    EXPECT_TRUE(host().take_container_repairs().empty());
    EXPECT_TRUE(take_events().size() > 0);
}

// Money over an empty slot is neither dropped nor cleared, and the click queues nothing.
TEST_F(BagClicks, OtherPayloadsStay) {
    model()->cursor->payload = payload::Money{250};
    run("PickupContainerItem(0, 4)");
    EXPECT_EQ(model()->cursor->payload, std::optional<cursor::CursorPayload>(payload::Money{250}));
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(host().take_container_moves().empty());
}

// The offer names item 159, which items[1] holds at first. With 4540 in that row, or with no
// vendor at all, the click buys nothing.
TEST_F(BagClicks, VendorItemBuysOnlyWhileItsRowIsUnchanged) {
    merchant::MerchantState vendor;
    vendor.items.resize(2);
    vendor.items[1].item_id = 159;
    const auto offer = payload::MerchantOffer{std::nullopt, 159, 1};
    struct Case {
        const char* what;
        std::optional<merchant::MerchantState> vendor;
        uint32_t row_item;
        size_t buys;
    };
    const Case cases[] = {
        {"row unchanged", vendor, 159, 1},
        {"row changed", vendor, 4540, 0},
        {"vendor closed", std::nullopt, 159, 0},
    };
    for (const Case& c : cases) {
        {
            // The handle m ends with this block, so the script below does not run while the test
            // still holds it.
            auto m = model();
            m->cursor_world->merchant = c.vendor;
            if (m->cursor_world->merchant) m->cursor_world->merchant->items[1].item_id = c.row_item;
            m->cursor->payload = offer;
        }
        take_events();
        run("PickupContainerItem(0, 6)");
        const auto buys = host().take_merchant_slot_buys();
        EXPECT_EQ(buys.size(), c.buys) << c.what;
        if (c.buys) {
            // Bag 0 and slot 6 are where the click landed, and 159 is the offered item.
            EXPECT_EQ(buys[0], std::make_tuple(int64_t(0), uint32_t(6), uint32_t(159)));
        }
        // The offer leaves the cursor whether or not it bought anything, with a single
        // CURSOR_UPDATE and no lock or action bar event, unlike a held bag item.
        EXPECT_FALSE(model()->cursor->payload.has_value()) << c.what;
        EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE"})) << c.what;
    }
}

TEST_F(BagClicks, GiftWrap) {
    host().arm_gift_wrap(0, 3);
    EXPECT_EQ(host().gift_wrap_armed(), (std::optional<Place>{{0, 3}}));
    // The outer optional says whether a shape was written at all, the inner one which shape.
    EXPECT_EQ(host().take_cursor_write(), (std::optional<std::optional<CursorShape>>{CursorShape::Cast}));
    EXPECT_EQ(take_events(), (Events{"ITEM_LOCK_CHANGED(0,3)"}));
    // Onto an empty slot it stays armed.
    run("PickupContainerItem(0, 4)");
    EXPECT_TRUE(host().gift_wrap_armed());
    EXPECT_TRUE(host().take_container_wraps().empty());
    // Onto an item it wraps, disarms and writes the default shape; the cursor is not looked at.
    model()->cursor->payload = payload::Money{5};
    run("PickupContainerItem(1, 3)");
    EXPECT_FALSE(host().gift_wrap_armed());
    // The first two numbers are the bags, the wrapping item's first, and the two 3s are the slots.
    EXPECT_EQ(host().take_container_wraps(), (std::vector<container::ContainerWrap>{{0, 1, 3, 3}}));
    // std::in_place is needed here: a bare std::nullopt would empty the outer optional and mean
    // that nothing was written, not that the default shape was.
    EXPECT_EQ(host().take_cursor_write(), (std::optional<std::optional<CursorShape>>{std::in_place, std::nullopt}));
    EXPECT_EQ(take_events(), (Events{"ITEM_LOCK_CHANGED(0,3)"}));
    EXPECT_TRUE(model()->cursor->payload.has_value());
    // A wrapping item that has gone away: nothing happens.
    host().arm_gift_wrap(0, 9);
    // Slot (0,9) has no entry, so even a click on a real item, which would otherwise wrap it,
    // leaves the wrap armed.
    run("PickupContainerItem(0, 1)");
    EXPECT_TRUE(host().gift_wrap_armed());
    // Clearing the cursor disarms it.
    run("ClearCursor()");
    EXPECT_FALSE(host().gift_wrap_armed());
}

// Using an item first puts back what the cursor holds, so the lock event names (0,2), the held
// stack, and not the used slot. The recorded call carries bag and slot only; the 'player' argument
// does not appear in it.
TEST_F(BagClicks, UseContainerItem) {
    run("PickupContainerItem(0, 2)");
    take_events();
    run("UseContainerItem(0, 1, 'player')");
    EXPECT_FALSE(held_copy());
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(0,2)"}));
    EXPECT_EQ(host().take_script_calls(),
              (std::vector<calls::ScriptCall>{calls::ScriptCall{calls::ScriptCall::UseContainerItem{0, 1}}}));
    // The repair cursor: a full slot is repaired, an empty one only clears the cursor.
    model()->cursor_world->repair_cursor = true;
    run("UseContainerItem(0, 1) UseContainerItem(0, 4)");
    EXPECT_EQ(host().take_container_repairs(), (std::vector<Place>{{0, 1}}));
    EXPECT_TRUE(host().take_script_calls().empty());
    // One CURSOR_UPDATE per call, even though nothing was held.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "CURSOR_UPDATE"}));
}

// Shape names must match exactly: lower case, an unknown name or a table writes nothing, while nil
// or no argument writes the default shape. The sell cursor needs an existing slot entry, so (0,7)
// and the unstocked bag 2 write nothing.
TEST_F(BagClicks, CursorShapes) {
    using Write = std::optional<std::optional<CursorShape>>;
    EXPECT_EQ(host().take_cursor_write(), Write{});
    const std::pair<const char*, Write> cases[] = {
        {"SetCursor('BUY_CURSOR')", Write{CursorShape::Buy}},
        {"SetCursor('BUY_ERROR_CURSOR')", Write{CursorShape::BuyError}},
        {"SetCursor('POINT_CURSOR')", Write{CursorShape::Point}},
        {"SetCursor('CAST_CURSOR')", Write{CursorShape::Cast}},
        {"SetCursor('CAST_ERROR_CURSOR')", Write{CursorShape::CastError}},
        {"ShowInspectCursor()", Write{CursorShape::Inspect}},
        {"SetCursor()", Write{std::in_place, std::nullopt}},
        {"SetCursor(nil)", Write{std::in_place, std::nullopt}},
        {"ResetCursor()", Write{std::in_place, std::nullopt}},
        {"SetCursor('buy_cursor')", Write{}},
        {"SetCursor('INSPECT')", Write{}},
        {"SetCursor({})", Write{}},
        {"ShowContainerSellCursor(0, 1)", Write{CursorShape::Buy}},
        {"ShowContainerSellCursor(0, 4)", Write{CursorShape::Buy}},
        {"ShowContainerSellCursor(0, 7)", Write{}},
        {"ShowContainerSellCursor(2, 1)", Write{}},
    };
    // Slot 4 of the backpack has an entry without an item: it counts as existing.
    model()->containers[0].slots[4] = item(0);
    for (const auto& [call, write] : cases) {
        run(call);
        EXPECT_EQ(host().take_cursor_write(), write) << call;
        // The second take must find nothing, so no row can pass on a write left by the row before
        // it.
        EXPECT_EQ(host().take_cursor_write(), Write{}) << call;
    }
    // The sell cursor waits while a spell wants a target or the repair cursor is on.
    host().set_spell_targeting(true);
    run("ShowContainerSellCursor(0, 1)");
    EXPECT_EQ(host().take_cursor_write(), Write{});
    host().set_spell_targeting(false);
    model()->cursor_world->repair_cursor = true;
    run("ShowContainerSellCursor(0, 1)");
    EXPECT_EQ(host().take_cursor_write(), Write{});
    // Taking a write does not reset the current shape. The last write was Buy, from
    // ShowContainerSellCursor(0, 4); the two rows after it and both blocked calls wrote nothing,
    // so Buy is still showing.
    EXPECT_EQ(host().ui_cursor(), std::optional<CursorShape>{CursorShape::Buy});
}

}  // namespace
}  // namespace quarnel_ui::script::testing
