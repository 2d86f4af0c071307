/*
 * Tests the cursor's shared rules: what it holds, how many items that stands for, and which events
 * follow when it changes. Most tests write a payload or a backpack slot straight into the model,
 * run a Lua function or a cursor function, and then compare the queued events in exact order.
 * Reading the events empties the queue, so a list covers just the steps since the last read. The
 * last test uses a plain UiScript to show that queued events reach Lua handlers at the next tick
 * and not during the call.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <variant>

#include "cursor_fixture.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"
#include "quarnel_ui/script/pointer/world_drop.hpp"

namespace quarnel_ui::script::testing {
namespace {

using cursor::ContainerSlot;
using cursor::CursorItem;

// Both helpers change the model without queuing events, so the expected lists contain only what
// the tested call produced.
class CursorCore : public CursorHost {
protected:
    // Backpack slot 1 holds a stack of `stack` of item 2589.
    void stock_backpack(uint32_t stack, bool locked = false) {
        auto m = model();
        ContainerSlot slot;
        slot.equip_slots = {};
        slot.texture = "Interface\\Icons\\INV_Fabric_Linen_01";
        slot.link = "|cffffffff|Hitem:2589|h[Linen Cloth]|h|r";
        slot.quality = 1;
        slot.count = stack;
        slot.item_id = 2589;
        slot.locked = locked;
        // The slot is replaced whole, so a lock or a cleared item id from an earlier step does not
        // survive restocking.
        m->containers[0].slots[1] = slot;
    }
    // Replaces whatever was held without the usual pickup steps: no source slot is checked and no
    // grid is announced.
    void hold(cursor::CursorPayload payload) { model()->cursor->payload = std::move(payload); }
};

TEST_F(CursorCore, SplitTakesPartOrWholeStackAndQueuesLockAfterGrid) {
    stock_backpack(5);
    EXPECT_EQ(eval("SplitContainerItem(0, 1, 2)"), "true");
    {
        auto m = model();
        const CursorItem* item = cursor::held_item(*m);
        ASSERT_NE(item, nullptr);
        // A set split marks a partial stack. The held count is then 2, although the source slot
        // still has 5.
        EXPECT_EQ(item->split, 2u);
        EXPECT_EQ(item->item_id, 2589u);
        EXPECT_EQ(item->quality, 1u);
        EXPECT_EQ(cursor::held_count(*m, *item), 2u);
    }
    // The order is part of the contract: cursor first, then the grid, then the lock of the source
    // slot. Clearing below follows the same order with the hide event.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID", "ITEM_LOCK_CHANGED(0,1)"}));

    run("ClearCursor()");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID", "ITEM_LOCK_CHANGED(0,1)"}));

    // A count covering the stack is an ordinary pickup of the whole stack.
    stock_backpack(3);
    // Asking for 5 out of 3 leaves split unset, so the count is read from the source slot and
    // gives 3.
    EXPECT_EQ(eval("SplitContainerItem(0, 1, 5)"), "true");
    auto m = model();
    const CursorItem* item = cursor::held_item(*m);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(item->split.has_value());
    EXPECT_EQ(cursor::held_count(*m, *item), 3u);
}

TEST_F(CursorCore, SplitRefusals) {
    struct Case {
        const char* call;
        uint32_t stack;
        bool locked;
        bool occupied_cursor;
    };
    // Refused in turn: a count of zero, a negative count, an empty slot, an absent container, a
    // locked slot and a cursor that already holds something.
    const Case cases[] = {
        {"SplitContainerItem(0, 1, 0)", 5, false, false},  {"SplitContainerItem(0, 1, -3)", 5, false, false},
        {"SplitContainerItem(0, 2, 1)", 5, false, false},  {"SplitContainerItem(3, 1, 1)", 5, false, false},
        {"SplitContainerItem(0, 1, 1)", 5, true, false},   {"SplitContainerItem(0, 1, 1)", 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        stock_backpack(c.stack, c.locked);
        {
            auto m = model();
            // Clears the cursor for the row, so a payload from an earlier step can't cause the
            // refusal.
            m->cursor->payload.reset();
            if (c.occupied_cursor) m->cursor->payload = cursor::payload::Macro{std::nullopt, 3};
        }
        EXPECT_EQ(eval(c.call), "false");
        EXPECT_TRUE(take_events().empty());
    }
    // An empty slot (item id 0) refuses too.
    {
        auto m = model();
        m->cursor->payload.reset();
        m->containers[0].slots[1].item_id = 0;
    }
    EXPECT_EQ(eval("SplitContainerItem(0, 1, 1)"), "false");
    // Leaving out the count or giving a negative slot raises an error, while the negative count in
    // the table just answers false.
    EXPECT_NE(lua_error("SplitContainerItem(0, 1)").find("bad argument #3"), std::string::npos);
    EXPECT_NE(lua_error("SplitContainerItem(0, -1, 1)").find("bad argument #2"), std::string::npos);
}

TEST_F(CursorCore, GridEventsFollowThePayload) {
    hold(cursor::payload::Spell{"spell", std::nullopt, 1, 133, false});
    {
        auto m = model();
        cursor::queue_cursor_update(*m);
    }
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID"}));
    run("ClearCursor()");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_HIDEGRID"}));
    // A pet action concerns the pet bar, so its own grid is shown and hidden and the action bar's
    // grid events don't appear.
    hold(cursor::payload::PetAction{std::nullopt, 1, 0x01000001u, false});
    {
        auto m = model();
        cursor::queue_cursor_update(*m);
    }
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "PET_BAR_SHOWGRID"}));
    run("ClearCursor()");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "PET_BAR_HIDEGRID"}));
    // An empty cursor still announces the clear; a vendor's item shows no grid.
    run("ClearCursor()");
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE"}));
    hold(cursor::payload::MerchantOffer{std::nullopt, 159, 0});
    {
        auto m = model();
        cursor::queue_cursor_update(*m);
    }
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE"}));
    // Money and stabled pets do show it.
    hold(cursor::payload::StabledPet{"Wolf", 1});
    {
        auto m = model();
        cursor::queue_cursor_update(*m);
    }
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID"}));
}

// The payload's kind decides, not its contents: default payloads are enough. An action taken from
// a bar counts as neither item nor spell, whatever it stands for.
TEST_F(CursorCore, HasItemAndHasSpellByPayload) {
    struct Case {
        cursor::CursorPayload payload;
        const char* item;
        const char* spell;
    };
    const Case cases[] = {
        {cursor::payload::Item{}, "true", "false"},
        {cursor::payload::Spell{}, "false", "true"},
        {cursor::payload::Action{}, "false", "false"},
        {cursor::payload::Macro{}, "false", "false"},
        {cursor::payload::PetAction{}, "false", "false"},
    };
    EXPECT_EQ(eval("CursorHasItem()"), "false");
    for (const Case& c : cases) {
        hold(c.payload);
        EXPECT_EQ(eval("CursorHasItem()"), c.item);
        EXPECT_EQ(eval("CursorHasSpell()"), c.spell);
    }
}

TEST_F(CursorCore, DeleteQueuesTheDestructionOfAnItemOnly) {
    hold(cursor::payload::Spell{});
    // A spell can't be destroyed: the call does nothing and queues neither events nor a request.
    run("DeleteCursorItem()");
    EXPECT_TRUE(take_events().empty());
    EXPECT_TRUE(host().take_container_destroys().empty());

    CursorItem item;
    item.bag = 2;
    item.slot = 7;
    // The split count goes into the request as its third number, so 4 items are destroyed and not
    // the whole stack.
    item.split = 4;
    hold(cursor::payload::Item{item});
    run("DeleteCursorItem()");
    // The list has no hide event: the item was put on the cursor by hold(), and no grid had been
    // announced for it.
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE", "ITEM_LOCK_CHANGED(2,7)"}));
    EXPECT_EQ(host().take_container_destroys(), (std::vector<cursor::ItemDestroy>{{2, 7, 4}}));
    EXPECT_FALSE(host().cursor_payload().has_value());
}

TEST_F(CursorCore, WorldClickAsksToDestroyAnItemAndDropsSpells) {
    {
        auto m = model();
        // A false answer means that the click was not used for a drop.
        EXPECT_FALSE(cursor::world_drop_click(*m));  // empty cursor
    }
    CursorItem item;
    item.link = "|cff1eff00|Hitem:6948|h[Hearthstone]|h|r";
    item.quality = 2;
    hold(cursor::payload::Item{item});
    {
        auto m = model();
        // world_pick has to hold a value before an item can be dropped. Unset, the click is
        // declined; set to false, it goes through.
        m->cursor->world_pick.reset();
        EXPECT_FALSE(cursor::world_drop_click(*m));
        m->cursor->world_pick = false;
        EXPECT_TRUE(cursor::world_drop_click(*m));
    }
    // The name comes from the link's brackets and the 2 is the item's quality. The click just asks
    // for confirmation, so the item stays on the cursor.
    EXPECT_EQ(take_events(), (Events{"DELETE_ITEM_CONFIRM('Hearthstone',2)"}));
    EXPECT_TRUE(host().cursor_item().has_value());

    // An action is simply let go, with no question asked, unlike the item above.
    hold(cursor::payload::Action{std::nullopt, 3, 133, 0});
    {
        auto m = model();
        EXPECT_TRUE(cursor::world_drop_click(*m));
        EXPECT_FALSE(m->cursor->payload.has_value());
    }
    hold(cursor::payload::Money{50});
    auto m = model();
    // Money is not dropped by a world click: the click is declined and the payload stays.
    EXPECT_FALSE(cursor::world_drop_click(*m));
    EXPECT_TRUE(m->cursor->payload.has_value());
}

TEST_F(CursorCore, LinkNames) {
    // The name runs from the first opening bracket to the next closing one after it. In "close]
    // before [x]" the earlier closing bracket is passed over, which gives "x". Without a complete
    // pair the name is empty.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {std::nullopt, ""},
        {"|Hitem:1|h[Linen Cloth]|h", "Linen Cloth"},
        {"no brackets", ""},
        {"[open only", ""},
        {"close] before [x]", "x"},
        {"[]", ""},
    };
    for (const auto& [link, name] : cases) EXPECT_EQ(cursor::item_link_name(link), name);
}

TEST_F(CursorCore, HeldCountFollowsTheSourceSlot) {
    stock_backpack(0);
    CursorItem item;
    item.bag = 0;
    item.slot = 1;
    item.item_id = 2589;
    auto m = model();
    EXPECT_EQ(cursor::held_count(*m, item), 1u);  // a stack of 0 counts 1
    m->containers[0].slots[1].count = 20;
    EXPECT_EQ(cursor::held_count(*m, item), 20u);
    // The slot's count of 20 applies only while its item id matches the held item's. After a
    // mismatch the count falls back to 1.
    item.item_id = 1;  // the slot holds something else now
    EXPECT_EQ(cursor::held_count(*m, item), 1u);
    // A split of 0 does not bring the count down to 0 either.
    item.split = 0;
    EXPECT_EQ(cursor::held_count(*m, item), 1u);
}

TEST_F(CursorCore, FacadeSaleEnchantsPicksAndTargets) {
    CursorItem item;
    item.bag = 1;
    item.slot = 2;
    hold(cursor::payload::Item{item});
    // Selling hands the item over and empties the cursor in one step.
    EXPECT_EQ(host().take_cursor_item_for_sale(), item);
    EXPECT_EQ(take_events(), (Events{"CURSOR_UPDATE"}));  // no unlock for a sold item
    hold(cursor::payload::Macro{});
    // Anything other than an item gives no answer and stays on the cursor.
    EXPECT_FALSE(host().take_cursor_item_for_sale().has_value());
    EXPECT_TRUE(host().cursor_payload().has_value());

    run("BindEnchant() ReplaceEnchant() BindEnchant()");
    // BindEnchant queues false and ReplaceEnchant true. Calls are kept in order with repeats, and
    // taking them empties the queue.
    EXPECT_EQ(host().take_enchant_confirms(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(host().take_enchant_confirms().empty());

    // The guids are stored as a set, so the repeated 7 is kept once.
    const uint64_t guids[] = {7, 3, 7};
    host().set_spell_targetable_units(guids);
    EXPECT_EQ(model()->cursor->spell_targetable_units, (std::set<uint64_t>{3, 7}));
}

TEST_F(CursorCore, ClearDisarmsGiftWrap) {
    {
        auto m = model();
        // The armed wrap names container 1, slot 4, the slot whose lock event is expected below.
        m->gift_wrap = std::pair<int64_t, uint32_t>{1, 4};
        m->cursor_shape = cursor::CursorShape::Point;
    }
    host().clear_cursor_payload();
    // Here the lock event precedes the cursor update, the reverse of clearing a held item.
    EXPECT_EQ(take_events(), (Events{"ITEM_LOCK_CHANGED(1,4)", "CURSOR_UPDATE"}));
    auto m = model();
    EXPECT_FALSE(m->gift_wrap.has_value());
    // Clearing also drops the cursor shape and marks the cursor as written, even though no payload
    // was held.
    EXPECT_TRUE(m->cursor_written);
    EXPECT_FALSE(m->cursor_shape.has_value());
}

TEST(CursorEvents, FireAtTheNextTick) {
    // A host made directly, so that real frames receive the events instead of the fixture
    // collecting them.
    auto made = UiScript::create();
    ASSERT_TRUE(made.has_value()) << made.error().message;
    UiScript& host = *made;
    // Handlers find the event's name in the global event. The variable during records how many had
    // arrived by the time ClearCursor returned.
    ASSERT_TRUE(host.run(R"(
        seen = {}
        local f = CreateFrame("Frame")
        f:RegisterEvent("CURSOR_UPDATE")
        f:RegisterEvent("ACTIONBAR_HIDEGRID")
        f:SetScript("OnEvent", function() table.insert(seen, event) end)
        ClearCursor()
        during = table.getn(seen)
    )").has_value());
    // The fallback of -1 keeps a failed evaluation from passing as the expected 0.
    EXPECT_EQ(host.eval_integer("during").value_or(-1), 0);
    host.tick(0.01f);
    // The frame listens for the hide event too, but the cursor was empty with no grid shown, so
    // only the update arrives.
    EXPECT_EQ(host.eval_string("table.concat(seen, ',')").value_or(""), "CURSOR_UPDATE");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
