// The action-bar functions over a full host: slot contents and state, cooldowns on the script
// clock, the uses and placements they queue, the page event and the extra bars' toggles.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../eval_host_fixture.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"

namespace quarnel_ui::script::testing {
namespace {

using action::ActionSlot;
using action::ActionState;
using calls::ActionUse;
using Uses = std::vector<ActionUse>;

// Google Test builds a new fixture for each test, so slots, states, clock and queues start fresh
// and no test relies on another having run.
class Actions : public ::testing::Test {
protected:
    EvalHost h;
    UiScript& host() { return h.host; }
    // The results come back as one comma-joined string, with nil spelled out and "" when the
    // source returns nothing. A script error comes back as its message, which lets the strict-slot
    // test search the text for it.
    std::string eval(const std::string& source) { return h.shown(source); }
};

TEST_F(Actions, CooldownRunsOutOnlyWhenEnabled) {
    ActionState state;
    // Start and duration are in milliseconds, while set_now and the script's answers are in
    // seconds: 10'000 and 5'000 end at 15 s.
    state.cooldown = action::Cooldown{10'000, 5'000, true};
    host().set_action_state(1, state);
    // Slot 2 gets the same times with only the flag cleared, so a difference between the two slots
    // can come from nothing else.
    state.cooldown->enabled = false;
    host().set_action_state(2, state);
    state.cooldown = action::Cooldown{1'500, 2'500, true};
    host().set_action_state(3, state);

    struct Case {
        double now;
        const char* enabled;
        const char* disabled;
    };
    // The clock values sit before the start, just before the end, exactly on it and long after. At
    // 14.999 slot 1 still answers its times; at 15 it has already run out. Slot 2 keeps its times
    // throughout.
    const Case cases[] = {
        {0, "10,5,1", "10,5,0"}, {14.999, "10,5,1", "10,5,0"}, {15, "0,0,1", "10,5,0"}, {1e6, "0,0,1", "10,5,0"}};
    for (const Case& c : cases) {
        host().set_now(c.now);
        EXPECT_EQ(eval("return GetActionCooldown(1)"), c.enabled) << c.now;
        EXPECT_EQ(eval("return GetActionCooldown(2)"), c.disabled) << c.now;
    }
    // The clock has to go back first: slot 3 ends at 1.5 + 2.5 = 4 s, so at 1e6 it would read as
    // run out.
    host().set_now(0);
    EXPECT_EQ(eval("return GetActionCooldown(3)"), "1.5,2.5,1");
    EXPECT_EQ(eval("return GetActionCooldown(4)"), "0,0,1");  // never fed
    // At clock 0 slot 1 would still answer "10,5,1", so the change can only come from clearing the
    // state.
    host().set_action_state(1, std::nullopt);
    EXPECT_EQ(eval("return GetActionCooldown(1)"), "0,0,1");
}

TEST_F(Actions, SlotContentsAndFlags) {
    host().set_action(1, ActionSlot{"Interface\\Icons\\Spell_Fire", 133, 0, false, action::kSpell});
    host().set_action(2, ActionSlot{std::nullopt, 6948, 7, true, action::kItem});
    host().set_action(3, ActionSlot{std::nullopt, 20, 9, false, 0x4F});  // any 0x4_ type is a macro
    ActionState state;
    state.usable = true;
    state.in_range = false;
    state.current = true;
    state.equipped = true;
    host().set_action_state(1, state);
    // The reset keeps slot 1's flags out of slot 2, which the crossed checks at the end of the
    // flag queries depend on.
    state = {};
    state.no_mana = true;
    state.in_range = true;
    state.attack = true;
    state.auto_repeat = true;
    state.has_range = true;
    host().set_action_state(2, state);

    EXPECT_EQ(eval("return HasAction(1), HasAction(4)"), "1,nil");
    EXPECT_EQ(eval("return GetActionTexture(1), GetActionTexture(2), GetActionTexture(9)"),
              "Interface\\Icons\\Spell_Fire,nil,nil");
    // Slot 3 was given a count of 9 but is a macro, so it answers 0, the same as slot 9, which was
    // never set.
    EXPECT_EQ(eval("return GetActionCount(1), GetActionCount(2), GetActionCount(3), GetActionCount(9)"), "0,7,0,0");
    EXPECT_EQ(eval("return IsConsumableAction(2), IsConsumableAction(1)"), "1,nil");
    // Range has three answers: 0 for out of range, 1 for in range, and nil for slot 3, which has
    // contents but no state.
    EXPECT_EQ(eval("return IsActionInRange(1), IsActionInRange(2), IsActionInRange(3)"), "0,1,nil");
    EXPECT_EQ(eval("return IsUsableAction(1)"), "1,nil");
    EXPECT_EQ(eval("return IsUsableAction(2)"), "nil,1");
    EXPECT_EQ(eval("return IsUsableAction(5)"), "nil,nil");
    EXPECT_EQ(eval("return ActionHasRange(2), IsCurrentAction(1), IsAutoRepeatAction(2), IsAttackAction(2), "
                   "IsEquippedAction(1)"),
              "1,1,1,1,1");
    // The same five getters with the slots swapped, so a getter that reads the wrong flag fails
    // here. Slot 1 has an in_range value yet no has_range, so the two must stay separate.
    EXPECT_EQ(eval("return ActionHasRange(1), IsCurrentAction(2), IsAutoRepeatAction(1), IsAttackAction(1), "
                   "IsEquippedAction(2)"),
              "nil,nil,nil,nil,nil");
    host().set_action(1, std::nullopt);
    EXPECT_EQ(eval("return HasAction(1)"), "nil");
}

TEST_F(Actions, StrictSlotsRefuseWhatIsNoSlotNumber) {
    EXPECT_EQ(eval("return HasAction('2')"), "nil");  // a numeric string converts
    // These are a fraction, a negative, 2^32 (one more than 32 bits can hold), a missing argument,
    // a table and NaN. Each must raise an error, not be rounded or wrapped into some other slot.
    for (const char* bad : {"HasAction(1.5)", "HasAction(-1)", "HasAction(4294967296)", "HasAction()",
                            "GetActionCooldown({})", "UseAction(0/0)"}) {
        const std::string got = eval(std::string("return ") + bad);
        EXPECT_NE(got.find("bad argument #1"), std::string::npos) << bad << ": " << got;
    }
    EXPECT_NE(eval("return HasAction(2.5)").find("no integer representation"), std::string::npos);
    // UseAction(0/0) must fail before anything is queued.
    EXPECT_TRUE(host().take_action_uses().empty());
}

TEST_F(Actions, UseActionQueuesOrPlacesTheCursor) {
    // The third argument becomes the bool of the queued use: 'x' counts as true, while a missing
    // value or false gives false. The cursor is empty here, so these calls queue plain uses.
    EXPECT_EQ(eval("UseAction(5); UseAction(5, nil, 'x'); UseAction(6, 0, false)"), "");
    EXPECT_EQ(host().take_action_uses(), (Uses{{5, false}, {5, true}, {6, false}}));

    // Something on the cursor: checkCursor places it instead of using the slot; 0 counts as false.
    host().model_mut()->cursor->payload = cursor::payload::Spell{"spell", "Fireball", 1, 133, false};
    EXPECT_EQ(eval("UseAction(5, 0); UseAction(5, 1)"), "");
    EXPECT_EQ(host().take_action_uses(), (Uses{{5, false}}));
    // The placement is queued as slot and spell id, separate from the uses. The texture check that
    // follows shows that the slot is also filled at once from the payload, with no set_action from
    // the host.
    EXPECT_EQ(host().take_action_sets(), (std::vector<std::pair<uint32_t, uint32_t>>{{5, 133}}));
    EXPECT_EQ(eval("return GetActionTexture(5)"), "Fireball");
    EXPECT_FALSE(host().cursor_payload().has_value());

    // A passive spell is refused and stays; the slot is still not used.
    host().model_mut()->cursor->payload = cursor::payload::Spell{"spell", std::nullopt, 2, 20, true};
    EXPECT_EQ(eval("UseAction(7, true)"), "");
    EXPECT_TRUE(host().take_action_uses().empty());
    EXPECT_EQ(host().take_ui_errors(), (std::vector<std::string>{"ERR_PASSIVE_ABILITY"}));
    EXPECT_TRUE(host().cursor_payload().has_value());

    // The uses keep their place among the other script calls.
    host().model_mut()->cursor->payload.reset();
    // Three calls are made; the use is answered by take_action_uses, and the other two are left
    // for take_script_calls.
    EXPECT_EQ(eval("TargetNearestEnemy(); UseAction(1); AttackTarget()"), "");
    EXPECT_EQ(host().take_action_uses(), (Uses{{1, false}}));
    EXPECT_EQ(host().take_script_calls().size(), 2u);
}

TEST_F(Actions, MacroSlotsNameTheirMacro) {
    {
        // The scope ends the handle from model_mut() before any script runs.
        auto m = host().model_mut();
        m->macros->account = {{"First"}, {"Second"}};
        m->macros->character = {{"Mine"}, {"Pet attack"}};
        // Macro ids cover both lists: 1 is the first account macro, and 20 is the second character
        // macro, so character ids start at 19 (20 - 19 = index 1).
        m->macro_bindings[20] = macros::MacroBinding{17253, 1};
        m->macro_bindings[1] = macros::MacroBinding{133, 0};
        // The id is 65536 + 17253 = 82789, which equals the binding's 17253 only in its low 16
        // bits. The autocast pair {true, false} is what GetActionAutocast should answer as
        // "1,nil".
        spellbook::SpellSlotView bite{.name = "Bite", .spell_id = 0x10000u | 17253,
                                      .autocast = spellbook::SpellAutocast{true, false}};
        spellbook::SpellSlotView growl{.name = "Growl", .spell_id = 2649};
        // The bound spell goes second, so the search has to get past a slot that does not match.
        m->pet_book->slots = {growl, bite};
    }
    host().set_action(3, ActionSlot{std::nullopt, 20, 0, false, action::kMacro});
    host().set_action(4, ActionSlot{std::nullopt, 1, 0, false, action::kMacro});
    host().set_action(5, ActionSlot{std::nullopt, 3, 0, false, action::kMacro});  // past the account list
    host().set_action(6, ActionSlot{std::nullopt, 37, 0, false, action::kMacro});
    // The id equals that of the bound pet spell, but the type is a spell, so the autocast getter
    // must go by type and not by id alone.
    host().set_action(7, ActionSlot{std::nullopt, 17253, 0, false, action::kSpell});
    // Same macro as slot 3, so only the slot number can make the answers differ.
    host().set_action(121, ActionSlot{std::nullopt, 20, 0, false, action::kMacro});

    // Unlike HasAction, this getter accepts a fraction and cuts it down: 4.9 reads slot 4. Slots 5
    // and 6 hold ids with no macro behind them and answer nil.
    EXPECT_EQ(eval("return GetActionText('3'), GetActionText(4.9), GetActionText(5), GetActionText(6)"),
              "Pet attack,First,nil,nil");
    // Numbers that name no slot, even huge ones, give nil; only a value that is not a number
    // raises the usage error.
    EXPECT_EQ(eval("return GetActionText(7), GetActionText(-1), GetActionText(1e300)"), "nil,nil,nil");
    EXPECT_EQ(eval("local ok, e = pcall(GetActionText, {}); return e"), "runtime error: Usage: GetActionText(slot)");
    EXPECT_EQ(eval("local ok, e = pcall(GetActionAutocast); return e"), "runtime error: Usage: GetActionAutocast(slot)");

    // The macro bound to a pet spell answers that spell's flags (its id compared in 16 bits).
    EXPECT_EQ(eval("return GetActionAutocast(3)"), "1,nil");
    EXPECT_EQ(eval("return GetActionAutocast(4)"), "nil,nil");  // bound to no pet spell
    EXPECT_EQ(eval("return GetActionAutocast(7)"), "nil,nil");  // a spell slot
    // Beyond 1-120 the slot is not looked at: the search is for spell 0, which no pet spell is.
    EXPECT_EQ(eval("return GetActionAutocast(121)"), "nil,nil");
}

TEST_F(Actions, PageChangeFiresAtOnceAndTogglesAreSentNotStored) {
    EXPECT_EQ(eval("return GetBonusBarOffset(7)"), "0");
    host().set_bonus_bar_offset(3);
    EXPECT_EQ(eval("return GetBonusBarOffset()"), "3");

    ASSERT_TRUE(host().run(R"(
        seen = 0
        local f = CreateFrame("Frame")
        f:RegisterEvent("ACTIONBAR_PAGE_CHANGED")
        f:SetScript("OnEvent", function() seen = seen + 1; offset = GetBonusBarOffset() end)
    )"));
    // `seen` is read in the same chunk that changes the page, so a count of 1 proves the handler
    // ran inside the call and not on a later update.
    EXPECT_EQ(eval("ChangeActionBarPage(3); return seen, offset"), "1,3");

    EXPECT_EQ(eval("return GetActionBarToggles()"), "nil,nil,nil,nil");
    // Argument n sets bit n - 1, and any true value counts: (1, nil, 1, nil) sends 0b0101 and
    // ('on', 'yes') sends 0b0011. No arguments still send a 0.
    EXPECT_EQ(eval("SetActionBarToggles(1, nil, 1, nil); SetActionBarToggles('on', 'yes'); SetActionBarToggles()"),
              "");
    EXPECT_EQ(eval("return GetActionBarToggles()"), "nil,nil,nil,nil");
    EXPECT_EQ(host().take_action_bar_toggle_sends(), (std::vector<uint8_t>{0b0101, 0b0011, 0}));
    EXPECT_TRUE(host().take_action_bar_toggle_sends().empty());
    // Only the host's own value reaches the getter: 0b1010 has bits 1 and 3 set, so the second and
    // fourth answers are 1.
    host().set_action_bar_toggles(0b1010);
    EXPECT_EQ(host().action_bar_toggles(), (std::pair<bool, uint8_t>{true, 0b1010}));
    EXPECT_EQ(eval("return GetActionBarToggles()"), "nil,1,nil,1");
}

}  // namespace
}  // namespace quarnel_ui::script::testing
