// The inventory verbs and the bind confirmations through a real interpreter.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../container/bag_fixture.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/char_stats/state.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/shape.hpp"

namespace quarnel_ui::script::testing {
namespace {

using InventoryVerbs = BagHost;
using Write = std::optional<std::optional<cursor::CursorShape>>;

TEST_F(InventoryVerbs, KeyRingButtons) {
    // The slot is the button number cut to a whole number plus 81, in unsigned 32-bit arithmetic.
    // So 2.7 becomes 2 and gives 83, -81 gives 0, and 4294967295 wraps round to 80. There is no
    // range check on the button.
    const std::pair<const char*, const char*> cases[] = {
        {"KeyRingButtonIDToInvSlotID(1)", "82"},   {"KeyRingButtonIDToInvSlotID('32')", "113"},
        {"KeyRingButtonIDToInvSlotID(0)", "81"},   {"KeyRingButtonIDToInvSlotID(2.7)", "83"},
        {"KeyRingButtonIDToInvSlotID(-81)", "0"},  {"KeyRingButtonIDToInvSlotID(4294967295)", "80"},
    };
    for (const auto& [call, answer] : cases) EXPECT_EQ(results(call), answer) << call;
    // Numeric text is accepted above, but nil raises the usage error and is not read as button 0.
    EXPECT_NE(lua_error("KeyRingButtonIDToInvSlotID(nil)").find("Usage: KeyRingButtonIDToInvSlotID(buttonID)"),
              std::string::npos);
}

TEST_F(InventoryVerbs, SellCursorOverEquipment) {
    char_stats::EquipmentSlots worn{};
    char_stats::InvSlotView sword;
    sword.item_id = 25;
    // Slot 16 gets a copy before the lock is set, so it stays unlocked while slot 17 holds the
    // same item locked. Moving this line below the lock would leave no slot that can show the sell
    // cursor.
    worn[16] = sword;
    sword.locked = true;
    worn[17] = sword;
    char_stats::InvSlotView arrows;
    arrows.item_id = 2512;
    // Slot 0 is filled on purpose: its case below must give no cursor because of the slot itself
    // and not because it is empty.
    worn[0] = arrows;
    host().set_inventory_slots(worn);
    // An empty Write means the call did not touch the cursor at all, which differs from a write
    // that carries no shape. The text '16.9' is cut to slot 16.
    const std::pair<const char*, Write> cases[] = {
        {"ShowInventorySellCursor(16)", Write{cursor::CursorShape::Buy}},
        {"ShowInventorySellCursor('16.9')", Write{cursor::CursorShape::Buy}},
        {"ShowInventorySellCursor(17)", Write{}},  // locked
        {"ShowInventorySellCursor(1)", Write{}},   // empty
        {"ShowInventorySellCursor(0)", Write{}},   // the ammunition slot never
    };
    for (const auto& [call, write] : cases) {
        run(call);
        // Taking the write also clears it, so the locked case after the two Buy cases can expect
        // none.
        EXPECT_EQ(host().take_cursor_write(), write) << call;
    }
    for (const char* call : {"ShowInventorySellCursor(30)", "ShowInventorySellCursor('x')", "ShowInventorySellCursor(114)"})
        EXPECT_NE(lua_error(call).find("Invalid inventory slot in ShowInventorySellCursor"), std::string::npos) << call;
    // While a spell waits for its target, or the repair cursor is on, the argument is not looked at.
    host().set_spell_targeting(true);
    // Slot 30 raises in the loop above and slot 16 writes Buy, so here the first call shows that
    // the argument goes unchecked and the second that nothing is written.
    run("ShowInventorySellCursor(30) ShowInventorySellCursor(16)");
    // Targeting is switched off before the repair cursor goes on, so that each state is shown to
    // block the call by itself. The single take at the end covers both runs.
    host().set_spell_targeting(false);
    model()->cursor_world->repair_cursor = true;
    run("ShowInventorySellCursor({}) ShowInventorySellCursor(16)");
    EXPECT_EQ(host().take_cursor_write(), Write{});
}

TEST_F(InventoryVerbs, PortraitTextureIsCleared) {
    // The texture is a global because later chunks must reach it.
    run("InvTex = CreateFrame('Frame'):CreateTexture()");
    // A path is set first, so that nil afterwards proves the call cleared it. The four backslashes
    // become two in the Lua source and one in the path.
    run("InvTex:SetTexture('Interface\\\\Old') SetInventoryPortaitTexture(InvTex, 'player', 1)");
    EXPECT_EQ(results("InvTex:GetTexture()"), "nil");
    run("InvTex:SetTexture('Interface\\\\Old')");
    // The texture is cleared before the slot argument is checked: this call raises for its missing
    // slot, and yet the path set just above is gone afterwards. The message is matched with its
    // spelling as it stands.
    EXPECT_NE(lua_error("SetInventoryPortaitTexture(InvTex, 'player')").find("Usage: SetInventoryPortaitTexture(texure, unit, slot)"),
              std::string::npos);
    EXPECT_EQ(results("InvTex:GetTexture()"), "nil");
    EXPECT_NE(lua_error("SetInventoryPortaitTexture(InvTex, 'player', 24)").find("Invalid inventory slot in SetInventoryPortaitTexture"),
              std::string::npos);
    // Only the fact of an error is checked here, not its text.
    EXPECT_NE(lua_error("SetInventoryPortaitTexture(7, 'player', 1)"), "<no error>");
}

TEST_F(InventoryVerbs, AlertLevelsOnRequest) {
    struct Case {
        const char* what;
        uint32_t slot;
        // Without a value the view keeps has_durability unset, which differs from a durability of
        // 0.
        std::optional<std::pair<uint32_t, uint32_t>> durability;  // current, maximum
        uint32_t flags;
        uint32_t count;
        // Index into the alerts, which is not the slot number: slot 16 reports in entry 8, slot 0
        // in entry 11.
        size_t entry;
        int level;
    };
    // Of 75, the values 3 and 5 give level 3, 6 gives 0 and 0 gives 4. The broken flag gives 4
    // without any durability, and the exempt flag wins over a durability of 0. A maximum of 0 does
    // not count as broken. Ammunition goes by count, with 20 as the last value that alerts.
    const Case cases[] = {
        {"main hand at 3 of 75", 16, std::pair{3u, 75u}, 0, 1, 8, 3},
        {"main hand at 5 of 75", 16, std::pair{5u, 75u}, 0, 1, 8, 3},
        {"main hand at 6 of 75", 16, std::pair{6u, 75u}, 0, 1, 8, 0},
        {"main hand broken", 16, std::pair{0u, 75u}, 0, 1, 8, 4},
        {"head without durability", 1, std::nullopt, 0, 1, 0, 0},
        {"broken flag", 1, std::nullopt, 0x10, 1, 0, 4},
        {"exempt flag", 5, std::pair{0u, 75u}, 0x08, 1, 2, 0},
        {"no maximum", 18, std::pair{0u, 0u}, 0, 1, 10, 0},
        {"20 arrows", 0, std::nullopt, 0, 20, 11, 3},
        {"21 arrows", 0, std::nullopt, 0, 21, 11, 0},
    };
    for (const Case& c : cases) {
        {
            // The inner block ends the life of this handle before the script runs.
            auto m = model();
            m->char_stats->equipment = {};
            char_stats::InvSlotView view;
            view.item_id = 100;
            view.flags = c.flags;
            view.count = c.count;
            if (c.durability) {
                view.has_durability = true;
                view.durability = c.durability->first;
                view.max_durability = c.durability->second;
            }
            m->char_stats->equipment[c.slot] = view;
            // Cleared so that a level left by the case before cannot pass for this one's result.
            m->char_stats->alerts = {};
        }
        // Drops events from the setup. The update must then send exactly one, even when the
        // resulting level is 0.
        take_events();
        run("UpdateInventoryAlertStatus()");
        EXPECT_EQ(take_events(), (Events{"UPDATE_INVENTORY_ALERTS"})) << c.what;
        EXPECT_EQ(int(model()->char_stats->alerts[c.entry]), c.level) << c.what;
    }
}

TEST_F(InventoryVerbs, BindConfirmations) {
    // Each answer pairs the given number with true for equipping or false for cancelling, in call
    // order. Numeric text is converted and 0 is accepted, while a negative or missing number
    // raises below.
    run("EquipPendingItem(3) CancelPendingEquip(0) EquipPendingItem('7')");
    EXPECT_EQ(host().take_pending_equip_answers(),
              (std::vector<bind_confirm::PendingEquipAnswer>{{3, true}, {0, false}, {7, true}}));
    EXPECT_TRUE(host().take_pending_equip_answers().empty());
    EXPECT_NE(lua_error("EquipPendingItem(-1)").find("bad argument #1"), std::string::npos);
    EXPECT_NE(lua_error("CancelPendingEquip()").find("bad argument #1"), std::string::npos);

    // Confirmations carry no argument, so they are only counted; taking the count sets it back to
    // 0.
    run("ConfirmBindOnUse() ConfirmBindOnUse()");
    EXPECT_EQ(host().take_bind_on_use_confirms(), 2u);
    EXPECT_EQ(host().take_bind_on_use_confirms(), 0u);
    // At its maximum the count stays there rather than wrapping to none.
    model()->bind_on_use_confirms = UINT32_MAX;
    run("ConfirmBindOnUse()");
    EXPECT_EQ(host().take_bind_on_use_confirms(), UINT32_MAX);
}

TEST_F(InventoryVerbs, ItemUsable) {
    // Neither id has a template here, and an unknown item counts as usable.
    EXPECT_TRUE(host().item_usable(0));
    EXPECT_TRUE(host().item_usable(12345));  // no template stored
}

}  // namespace
}  // namespace quarnel_ui::script::testing
