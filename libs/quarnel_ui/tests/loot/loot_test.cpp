// The loot window functions through a real interpreter: emptied slots against slots that do not
// exist, the money row, the unchecked requests, LootButton:SetSlot and the looted unit's portrait.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/loot/state.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using loot::LootRow;
using loot::LootState;

// Money, a sword, a ring whose template has not arrived, and a taken slot between them.
LootState window() {
    LootState state;
    // The position in rows is the slot number less one, so this money row is slot 1. It sets no
    // quantity or item id, and both are answered as 0.
    state.rows.push_back(LootRow{.name = "35 Copper", .texture = "Interface\\Icons\\INV_Misc_Coin_01", .quality = 0,
                                 .coin = true});
    state.rows.push_back(LootRow{.name = "Worn Sword",
                                 .texture = "Interface\\Icons\\INV_Sword_04",
                                 .link = "|cff9d9d9d|Hitem:2:0:0:0|h[Worn Sword]|h|r",
                                 .quality = 0,
                                 .quantity = 1,
                                 .item_id = 2});
    // Name, texture and link stay unset, as the template would supply them. Quantity and item id
    // are known already, so GetLootSlotInfo(3) can still answer 2 and 7000.
    state.rows.push_back(LootRow{.quantity = 2, .item_id = 7000});
    // A taken slot stays in the list as an empty entry. Erasing it would renumber the slots after
    // it and lower GetNumLootItems, which must stay at 4.
    state.rows.push_back(std::nullopt);
    // Candidates keep their gaps too: index 2 answers nil while "Bo" remains at index 3.
    state.candidates = {"Ann", std::nullopt, "Bo"};
    // SetLootPortrait depends on this: with a unit as the source it shows the unit's portrait and
    // answers 1.
    state.source_is_unit = true;
    return state;
}

TEST(LootApi, EmptiedSlotsAnswerApartFromMissingOnes) {
    struct Case {
        const char* call;
        const char* closed;  // no loot window
        const char* open;
    };
    // Results are joined by commas, so an empty name appears as nothing between two commas, unlike
    // nil. GetLootSlotInfo answers texture, name, quantity, quality and item id: the sword ends in
    // 1,0,2. The bad arguments expect the same error in both columns, since an open window makes
    // no difference to the argument check.
    const Case cases[] = {
        {"GetNumLootItems()", "0", "4"},
        {"GetLootSlotInfo(1)", "nil,,0,0,0", "Interface\\Icons\\INV_Misc_Coin_01,35 Copper,0,0,0"},
        {"GetLootSlotInfo(2)", "nil,,0,0,0", "Interface\\Icons\\INV_Sword_04,Worn Sword,1,0,2"},
        // Template not arrived: the question mark, no name, quality -1.
        {"GetLootSlotInfo(3)", "nil,,0,0,0", "Interface\\Icons\\INV_Misc_QuestionMark,,2,-1,7000"},
        // Taken: -1; beyond the rows or slot 0: 0.
        {"GetLootSlotInfo(4)", "nil,,0,0,0", "nil,,0,-1,0"},
        {"GetLootSlotInfo(5)", "nil,,0,0,0", "nil,,0,0,0"},
        {"GetLootSlotInfo(0)", "nil,,0,0,0", "nil,,0,0,0"},
        {"GetLootSlotLink(2)", "nil", "|cff9d9d9d|Hitem:2:0:0:0|h[Worn Sword]|h|r"},
        {"GetLootSlotLink(1)", "nil", "nil"},
        {"GetLootSlotLink(3)", "nil", "nil"},
        {"GetLootSlotLink(4)", "nil", "nil"},
        {"LootSlotIsCoin(1), LootSlotIsItem(1)", "false,false", "true,false"},
        {"LootSlotIsCoin(2), LootSlotIsItem(2)", "false,false", "false,true"},
        {"LootSlotIsCoin(4), LootSlotIsItem(4)", "false,false", "false,false"},
        {"LootSlotIsCoin(9), LootSlotIsItem(0)", "false,false", "false,false"},
        {"IsFishingLoot()", "nil", "nil"},
        {"GetMasterLootCandidate(1)", "nil", "Ann"},
        {"GetMasterLootCandidate(2)", "nil", "nil"},
        {"GetMasterLootCandidate(3)", "nil", "Bo"},
        {"GetMasterLootCandidate(0), GetMasterLootCandidate(4)", "nil,nil", "nil,nil"},
        {"GetLootSlotInfo(-1)", "error: runtime error: bad argument #1 (number out of range)",
         "error: runtime error: bad argument #1 (number out of range)"},
        {"GetMasterLootCandidate('x')", "error: runtime error: bad argument #1 (number expected, got string)",
         "error: runtime error: bad argument #1 (number expected, got string)"},
    };
    testing::SheetHost h;
    // The closed answers must be read first, while the host has not yet been given a loot window.
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.closed) << c.call;
    h.host.set_loot(window());
    for (const Case& c : cases) EXPECT_EQ(h.answer(c.call), c.open) << c.call;
    // Fishing gets its own state because the table expects IsFishingLoot to be nil for an open
    // window as well.
    LootState fishing = window();
    fishing.fishing = true;
    h.host.set_loot(fishing);
    EXPECT_EQ(h.answer("IsFishingLoot()"), "1");
}

TEST(LootApi, RequestsAreQueuedUncheckedAndHandedOverOnce) {
    testing::SheetHost h;
    // These calls run before there is a loot window, and slot 0 never exists, yet all of them must
    // be queued. CloseLoot ignores its arguments.
    ASSERT_TRUE(h.host.run("LootSlot(0) LootSlot(2) GiveMasterLoot(9, 9) CloseLoot('anything', 1)"));
    h.host.set_loot(window());
    ASSERT_TRUE(h.host.run("LootSlot(3) GiveMasterLoot(2, 1)"));
    // Closing the window must not drop requests that wait to be taken.
    h.host.set_loot(std::nullopt);
    // One queue spans all three window states and keeps the call order: 0 and 2 from before the
    // window opened, then 3.
    EXPECT_EQ(h.host.take_loot_confirms(), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(h.host.take_loot_master_gives(), (std::vector<std::pair<uint32_t, uint32_t>>{{9, 9}, {2, 1}}));
    // The close request is a flag and not a list, and taking it resets it, so the second take is
    // false.
    EXPECT_TRUE(h.host.take_loot_close());
    EXPECT_FALSE(h.host.take_loot_close());
    EXPECT_TRUE(h.host.take_loot_confirms().empty());
    EXPECT_TRUE(h.host.take_loot_master_gives().empty());
    EXPECT_EQ(h.answer("LootSlot(-1)"), "error: runtime error: bad argument #1 (number out of range)");
    EXPECT_EQ(h.answer("GiveMasterLoot(1)"), "error: runtime error: bad argument #2 (number expected, got nil)");
}

TEST(LootApi, SetSlotTiesALootButtonToItsSlot) {
    struct Case {
        const char* argument;
        std::optional<uint32_t> pick;  // what a plain click then queues
    };
    // Numbers lose their fraction, so 2.9 is slot 2. Too large ones stop at 4294967295, the
    // largest uint32_t. Zero, negative numbers and NaN leave the button without a slot: "0" comes
    // right after a case that set slot 10, so an earlier slot must be cleared, not kept.
    const Case cases[] = {
        {"3", 3},   {"'2'", 2},       {"2.9", 2},      {"'1e1'", 10},      {"0", std::nullopt},
        {"-1", std::nullopt},         {"0/0", std::nullopt}, {"1e300", 4294967295u}, {"'4294967296'", 4294967295u},
    };
    testing::SheetHost h;
    ASSERT_TRUE(h.host.run("CreateFrame('LootButton', 'LootSlotButton')"));
    lua_State* L = h.host.lua();
    // click_button needs the script id of the frame, which is looked up by its global name. The
    // lookup result is dereferenced unchecked and relies on the ASSERT above that CreateFrame ran.
    // The model handle ends with the lambda, before the next script runs.
    const ids::ScriptId id = [&h] {
        auto m = h.host.model_mut();
        return m->frame_id(*m->arena.lookup("LootSlotButton"));
    }();
    for (const Case& c : cases) {
        ASSERT_TRUE(h.host.run(std::string("LootSlotButton:SetSlot(") + c.argument + ")")) << c.argument;
        button::click_button(L, id, "LeftButton", false, false);
        // A click goes to the picks queue, which is separate from the confirms that LootSlot
        // fills. Taking it in each round empties it, so a case sees just its own click.
        EXPECT_EQ(h.host.take_loot_picks(), c.pick ? std::vector<uint32_t>{*c.pick} : std::vector<uint32_t>{})
            << c.argument;
    }
    // Strings must be plain decimal numbers without surrounding spaces, so ' 2' is refused
    // although '2' is accepted.
    for (const char* argument : {"nil", "'two'", "' 2'", "'2 '", "'0x10'", "{}", "true"})
        EXPECT_EQ(h.answer(std::string("LootSlotButton:SetSlot(") + argument + ")"), "error: runtime error: Usage: SetSlot(index)")
            << argument;
    EXPECT_EQ(h.answer("LootSlotButton.SetSlot(5, 1)"), "error: runtime error: bad argument #1 (table expected, got number)");
    // A real widget of the wrong type passes the table check and fails at the later type check,
    // hence the different message.
    ASSERT_TRUE(h.host.run("PlainButton = CreateFrame('Button')"));
    EXPECT_EQ(h.answer("LootSlotButton.SetSlot(PlainButton, 1)"), "error: runtime error: SetSlot: 'this' is not a LootButton widget");
}

TEST(LootApi, PortraitShowsTheLootedUnitOrClearsTheTexture) {
    testing::SheetHost h;
    // The backslashes are escaped twice, for C++ and then for Lua, so the texture path ends up
    // with single ones.
    ASSERT_TRUE(h.host.run("F = CreateFrame('Frame') T = F:CreateTexture() T:SetTexture('Interface\\\\Icons\\\\X')"));
    // Returns the file and the portrait unit of the first region found, so it relies on T being
    // the only region. A "-" means unset, and "?" means that there was no region.
    auto texture_state = [&h] {
        auto m = h.host.model_mut();
        for (const auto& [handle, data] : m->region_data)
            return std::make_pair(data.texture.value_or("-"), data.portrait_unit.value_or("-"));
        return std::make_pair(std::string("?"), std::string("?"));
    };
    // Even without a window the call has an effect: it clears the file set above.
    EXPECT_EQ(h.answer("SetLootPortrait(T)"), "nil");  // no loot window
    EXPECT_EQ(texture_state(), std::make_pair(std::string("-"), std::string("-")));
    h.host.set_loot(window());
    EXPECT_EQ(h.answer("SetLootPortrait(T)"), "1");
    EXPECT_EQ(texture_state(), std::make_pair(std::string("-"), std::string("LOOT")));
    LootState fishing = window();
    // Without a unit as the source, the "LOOT" portrait from the previous step must be removed,
    // not left in place.
    fishing.source_is_unit = false;
    fishing.fishing = true;
    h.host.set_loot(fishing);
    EXPECT_EQ(h.answer("SetLootPortrait(T)"), "nil");
    EXPECT_EQ(texture_state(), std::make_pair(std::string("-"), std::string("-")));
    // rfind with position 0 can match only at the start, so this checks for the prefix and leaves
    // the wording of the error open.
    EXPECT_NE(h.answer("SetLootPortrait(5)").rfind("error: ", 0), std::string::npos);
}

}  // namespace
}  // namespace quarnel_ui::script
