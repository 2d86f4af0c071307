// The script calls the interface queued: served once per frame in queue order, with the calls they
// cause served at once up to the depth limit; and the action button presses, each doing what its
// slot's button holds, a press that cannot act sending nothing.
#include "quarnel_app/interface/script_calls/apply.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::script_calls {
namespace {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using ui_action::ActionButton;

// The GUID is shared by SelfGuid, the player's Guid component and the GuidIndex entry, so every
// way of looking up the player ends at the same entity.
constexpr uint64_t kMe = 0x1;
constexpr uint32_t kBolt = 133, kTonic = 2302, kPebble = 2305;

// The interface, the channel to the server, the bar and the player.
struct PressWorld {
    // The world comes before the channel and the player because both are used to fill it in the
    // constructor. The fixture keeps the receiving end, so a test can see what a press sent.
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;

    PressWorld() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        // The VM moves into the world, so from here on it is reached through installed_vm and not
        // through the local variable.
        ui_script::install_vm(w, std::move(*vm));
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<ui_action::PlayerActions>();
        w.init_resource<ui_action::UiErrorKeys>();
        w.init_resource<ui_action::CastErrors>();
        w.init_resource<items::Items>();
        w.init_resource<spell::targeting::SpellTargeting>();
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::cooldowns::Cooldowns>();
        // Field 22 is the player's health: 100 here, and set to 0 by the test that needs a dead
        // player.
        player = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kMe}, engine::Transform{},
                         qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {22, 100}, {28, 100}})});
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
    }
    void put(uint8_t button, uint32_t action, uint8_t type) {
        // Buttons are keyed from 0 while UseAction counts from 1, so put(2, ...) fills the button
        // that UseAction(3) presses.
        w.res_mut<ui_action::PlayerActions>()->buttons[button] = ActionButton{action, button, type};
    }
    // Runs the interface's Lua, then one frame of the presses.
    void press(const std::string& lua) {
        ASSERT_TRUE(ui_script::installed_vm(w)->run(lua).has_value()) << lua;
        apply_script_calls(w);
    }
    // Empties the channel, so a second call returns only what was sent since the first.
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    // Queues the calls as the interface's functions would, behind what is queued.
    void queue(std::vector<ScriptCall> calls) {
        auto* vm = ui_script::installed_vm(w);
        // The queue is taken whole, extended and put back, because the new calls have to stand
        // behind those a former frame carried over. The tests on carried calls depend on that
        // order.
        auto queued = vm->take_script_calls();
        for (auto& call : calls) queued.push_back(std::move(call));
        vm->requeue_script_calls(std::move(queued));
    }
};

// A bar of macros: the button of slot n (1-based) holds macro n, whose line is `lines[n]` (none: the
// macro is empty); every macro run and pet press is recorded in the order it was served.
struct MacroWorld : PressWorld {
    std::map<uint32_t, std::string> lines;
    std::vector<uint32_t> runs;
    std::vector<std::pair<uint32_t, uint32_t>> pet_presses;
    std::vector<uint32_t> pet_casts;

    MacroWorld() {
        // Fills buttons 0 to 39 with macros 1 to 40, so in these tests a slot number and its macro
        // number are the same.
        for (uint8_t button = 0; button < 40; ++button) put(button, button + 1u, ui_action::kActionMacro);
        ScriptCallPanels panels;
        // The callbacks hold a pointer to this fixture, so a MacroWorld must stay where it was
        // built; a moved or copied one would leave them recording into the old object.
        panels.run_macro = [this](engine::World&, UiScript&, uint32_t macro) {
            const auto line = lines.find(macro);
            // Returning false tells the caller that there was nothing to run, which it logs as an
            // empty macro.
            if (line == lines.end()) return false;
            // Recorded before the line runs, so a macro stands ahead of those it presses. Its Lua
            // only queues further calls; the dispatcher serves them after this callback returns.
            runs.push_back(macro);
            EXPECT_TRUE(ui_script::installed_vm(w)->run(line->second).has_value()) << line->second;
            return true;
        };
        panels.pet_press = [this](engine::World&, uint32_t slot, uint32_t entry) { pet_presses.emplace_back(slot, entry); };
        panels.cast_pet_spell = [this](engine::World&, uint32_t spell, bool) { pet_casts.push_back(spell); };
        w.insert_resource(std::move(panels));
    }
    std::vector<uint32_t> frame() {
        // Clearing first makes the result the macros of this frame alone.
        runs.clear();
        apply_script_calls(w);
        return runs;
    }
};

using Runs = std::vector<uint32_t>;

TEST(ScriptCallDispatch, CallsRunInQueueOrderAndWhatACallQueuesRunsNextBeforeTheRest) {
    MacroWorld m;
    m.lines = {{1, "UseAction(5) UseAction(6)"}, {2, ""}, {4, ""}, {5, "UseAction(7)"}, {6, ""}, {7, ""}};
    m.press("UseAction(1) UseAction(2) UseAction(4)");
    // Macro 1 queues 5 and 6. Macro 5 runs and queues 7, which goes before 6; only when all that
    // macro 1 caused is done do 2 and 4 get their turn.
    EXPECT_EQ(m.runs, (Runs{1, 5, 7, 6, 2, 4}));
    EXPECT_TRUE(ui_script::installed_vm(m.w)->take_script_calls().empty()) << "nothing is left for the next frame";
}

TEST(ScriptCallDispatch, AChainDeeperThanEightGoesOnNextFrameAheadOfLaterCalls) {
    MacroWorld m;
    // Macros 1 to 11 each press the next one and 12 ends the chain, twelve presses in all, which
    // is longer than one frame serves.
    for (uint32_t k = 1; k < 12; ++k) m.lines[k] = "UseAction(" + std::to_string(k + 1) + ")";
    m.lines[12] = "";
    m.lines[20] = "";
    m.queue({ScriptCall{ScriptCall::UseAction{{1, false}}}});
    // Macro 1 runs at depth 0 and macro 9 at depth 8. The press of 10 would be depth 9, so it is
    // carried over.
    EXPECT_EQ(m.frame(), (Runs{1, 2, 3, 4, 5, 6, 7, 8, 9})) << "depths 0 to 8 in the same frame";
    // Slot 20 is queued while the press of 10 is already waiting, so it must come after the whole
    // rest of the chain.
    m.queue({ScriptCall{ScriptCall::UseAction{{20, false}}}});
    EXPECT_EQ(m.frame(), (Runs{10, 11, 12, 20})) << "the carried call first, starting again at depth 0";
    EXPECT_TRUE(m.frame().empty());
}

TEST(ScriptCallDispatch, AMacroThatPressesItselfTwiceIsBoundedEachFrameInsteadOfMultiplying) {
    MacroWorld m;
    // Each run queues two more, so depth d holds 2^d presses: 1 + 2 + 4 up to 256 makes 511 for
    // depths 0 to 8. The last 256 ask for 512 more, of which the next frame gets at most
    // kCarriedCalls.
    m.lines = {{1, "UseAction(1) UseAction(1)"}};
    DebugLines lines;
    m.queue({ScriptCall{ScriptCall::UseAction{{1, false}}}});
    for (int frame = 0; frame < 3; ++frame) {
        // The first frame's tree ends at the depth limit (2^9 - 1 presses); later ones at the budget.
        EXPECT_EQ(m.frame().size(), frame == 0 ? 511u : kCallsPerFrame) << "frame " << frame;
        auto* vm = ui_script::installed_vm(m.w);
        // Taking the queue is the way to count it. It has to be put back, or the next frame would
        // start with nothing to run.
        auto carried = vm->take_script_calls();
        EXPECT_EQ(carried.size(), kCarriedCalls) << "frame " << frame;
        vm->requeue_script_calls(std::move(carried));
    }
    EXPECT_GE(log_lines_with("calls queued past what a frame carries — dropped"), 1u);
}

TEST(ScriptCallDispatch, ActionSlotsCountFromOneAndSlotZeroIsTheFirst) {
    struct Case {
        uint32_t slot;
        Runs runs;
    };
    // The slot is checked at full width before it becomes an 8-bit button. Cut to 8 bits, slot 257
    // would press button 0 and slot 4,000,000,000 button 255, and both of those hold a macro here.
    const Case cases[] = {{0, {1}}, {1, {1}}, {2, {2}}, {256, {256}}, {257, {}}, {4'000'000'000u, {}}};
    for (const Case& c : cases) {
        MacroWorld m;
        // The constructor stops at button 39; the last one, 255, is filled by hand so that slot
        // 256 has something to run.
        m.put(255, 256, ui_action::kActionMacro);
        m.lines = {{1, ""}, {2, ""}, {256, ""}};
        m.queue({ScriptCall{ScriptCall::UseAction{{c.slot, false}}}});
        EXPECT_EQ(m.frame(), c.runs) << "slot " << c.slot;
    }
}

TEST(ScriptCallDispatch, AnEmptyOrMissingMacroOnTheBarIsLoggedAndRunsNothing) {
    MacroWorld m;
    // Removes the button of slot 2, while slot 1 keeps its button but has no line in `lines`. The
    // two presses so reach different branches, each with its own log line.
    m.w.res_mut<ui_action::PlayerActions>()->buttons.erase(1);
    DebugLines lines;
    m.press("UseAction(1) UseAction(2)");
    EXPECT_TRUE(m.runs.empty());
    EXPECT_EQ(log_lines_with("ui_action: macro action 1 (macro 1) is empty"), 1u);
    EXPECT_EQ(log_lines_with("ui_action: UseAction(2) on an empty slot"), 1u);
    EXPECT_TRUE(m.sent().empty());
}

TEST(ScriptCallDispatch, PetBarPressesReachOnlySlotsOneToTenAndOrdersPressSlotZero) {
    struct Case {
        ScriptCall call;
        std::vector<std::pair<uint32_t, uint32_t>> presses;
    };
    // Slots 0 and 11 are dropped before the panel hears of them. Since a bar press can't reach
    // slot 0, that number is free for orders, which bring their own entry; bar presses pass entry
    // 0.
    const Case cases[] = {
        {ScriptCall{ScriptCall::CastPetAction{0}}, {}},
        {ScriptCall{ScriptCall::CastPetAction{1}}, {{1, 0}}},
        {ScriptCall{ScriptCall::CastPetAction{10}}, {{10, 0}}},
        {ScriptCall{ScriptCall::CastPetAction{11}}, {}},
        {ScriptCall{ScriptCall::PetOrder{0x07000001}}, {{0, 0x07000001}}},
    };
    for (const Case& c : cases) {
        MacroWorld m;
        m.queue({c.call});
        m.frame();
        EXPECT_EQ(m.pet_presses, c.presses);
    }
}

TEST(ScriptCallDispatch, ACallWithoutItsPanelIsDroppedAndTheRestStillRuns) {
    MacroWorld m;
    m.lines = {{1, ""}};
    // The panels made by the constructor serve pet calls too, so they are replaced by a set in
    // which only run_macro is filled.
    m.w.remove_resource<ScriptCallPanels>();
    ScriptCallPanels macros_only;
    macros_only.run_macro = [&m](engine::World&, UiScript&, uint32_t macro) {
        m.runs.push_back(macro);
        return true;
    };
    m.w.insert_resource(std::move(macros_only));
    DebugLines lines;
    // The two pet calls come first, so the macro running at all shows that a dropped call doesn't
    // hold up those behind it.
    m.queue({ScriptCall{ScriptCall::CastPetSpell{17, false}}, ScriptCall{ScriptCall::PetOrder{0x06000000}},
             ScriptCall{ScriptCall::UseAction{{1, false}}}});
    EXPECT_EQ(m.frame(), (Runs{1}));
    EXPECT_EQ(log_lines_with("has no panel to serve it — dropped"), 2u);
    EXPECT_TRUE(ui_script::installed_vm(m.w)->take_script_calls().empty()) << "a dropped call is not retried";
}

TEST(ScriptCallDispatch, SpellTargetUnitBindsOnlyWhileAPickWaitsAndAnUnknownTokenEndsThePickOutOfRange) {
    PressWorld p;
    // The world has no party, so "party3" can't be turned into a unit.
    const ScriptCall call{ScriptCall::SpellTargetUnit{"party3"}};
    p.queue({call});
    apply_script_calls(p.w);
    EXPECT_TRUE(p.w.res<ui_action::CastErrors>()->failures.empty()) << "no pick waits: nothing happens";

    // Setting the spell alone is enough to make a pick wait. The same call that did nothing a
    // moment ago now ends the pick and reports the failure for that spell.
    p.w.res_mut<spell::targeting::SpellTargeting>()->spell_id = kBolt;
    DebugLines lines;
    p.queue({call});
    apply_script_calls(p.w);
    EXPECT_FALSE(p.w.res<spell::targeting::SpellTargeting>()->waiting());
    ASSERT_EQ(p.w.res<ui_action::CastErrors>()->failures.size(), 1u);
    EXPECT_EQ(p.w.res<ui_action::CastErrors>()->failures[0].spell, kBolt);
    // 89 is the out-of-range reason, so an unknown unit is reported like one too far away.
    EXPECT_EQ(p.w.res<ui_action::CastErrors>()->failures[0].reason, 89);
    EXPECT_EQ(log_lines_with("ui_action: SpellTargetUnit(party3) names no unit — cast 133 ends"), 1u);
    EXPECT_TRUE(p.sent().empty());
}

TEST(ScriptCallDispatch, StopTargetingEndsTheWaitingPick) {
    PressWorld p;
    // The pick is set by hand, so the test covers the ending alone and not how a cast raises it.
    p.w.res_mut<spell::targeting::SpellTargeting>()->spell_id = kBolt;
    DebugLines lines;
    p.queue({ScriptCall{ScriptCall::SpellStopTargeting{}}});
    apply_script_calls(p.w);
    EXPECT_FALSE(p.w.res<spell::targeting::SpellTargeting>()->waiting());
    EXPECT_EQ(log_lines_with("ui_action: targeting cancelled (ESC chain)"), 1u);
}

TEST(ActionPresses, APressThatCannotActSendsNothing) {
    struct Case {
        const char* what;
        const char* lua;
        const char* line;  // the debug line it leaves, or empty
    };
    // PressWorld has no panels, so a macro button there takes the same path as a macro with no
    // text. The row with an empty line makes no claim about the log.
    const Case cases[] = {
        {"an empty slot", "UseAction(4)", "ui_action: UseAction(4) on an empty slot"},
        {"a slot past the bar", "UseAction(258)", ""},
        {"a macro without its panel", "UseAction(3)", "ui_action: macro action 3 (macro 7) is empty"},
        {"an unknown kind", "UseAction(6)", "ui_action: action 6 kind 0x20 has no use path"},
    };
    for (const Case& c : cases) {
        PressWorld p;
        // Button 2 is slot 3 and button 5 is slot 6, the slots named in the table.
        p.put(2, 7, ui_action::kActionMacro);
        p.put(5, 9, 0x20);
        DebugLines lines;
        p.press(c.lua);
        EXPECT_TRUE(p.sent().empty()) << c.what;
        if (*c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        }
        EXPECT_TRUE(ui_script::installed_vm(p.w)->take_script_calls().empty()) << c.what << ": the press is taken";
    }
}

TEST(ActionPresses, ASpellWaitingForItsTargetIsPickedNoMoreWhenItsSlotIsPressedAgain) {
    PressWorld p;
    p.put(0, kBolt, ui_action::kActionSpell);
    // The waiting spell is the one on the button. That match is what turns the press into a toggle
    // and not into a new cast.
    p.w.res_mut<spell::targeting::SpellTargeting>()->spell_id = kBolt;
    DebugLines lines;
    p.press("UseAction(1)");
    EXPECT_FALSE(p.w.res<spell::targeting::SpellTargeting>()->waiting());
    EXPECT_EQ(log_lines_with("ui_action: cast 133 re-pressed — targeting toggles off"), 1u);
    EXPECT_TRUE(p.sent().empty());
}

TEST(ActionPresses, AnItemWithoutItsTemplateAsksForItOnceAndEachPressOfAFrameIsServedInOrder) {
    PressWorld p;
    p.put(0, kTonic, ui_action::kActionItem);
    p.put(1, kPebble, ui_action::kActionItem);
    DebugLines lines;
    // Pebble, tonic, pebble: the first two presses each ask for a template, and the third finds
    // its question already asked.
    p.press("UseAction(2); UseAction(1); UseAction(2)");
    std::vector<uint32_t> asked;
    for (const auto& c : p.sent())
        if (const auto* args = c.get<CK::ItemQuery>()) asked.push_back(std::get<0>(*args));
    EXPECT_EQ(asked, (std::vector<uint32_t>{kPebble, kTonic})) << "in queue order, each entry asked once";
    // Both pebble presses are skipped and logged, although just one query went out for them.
    EXPECT_EQ(log_lines_with("ui_action: item action 2 (entry 2305) has no template yet — skipped"), 2u);
}

TEST(ActionPresses, TheMeleeAttackSpellOfADeadPlayerSwingsAtNothing) {
    PressWorld p;
    p.put(0, 6603, ui_action::kActionSpell);
    // Health goes to 0 on the stored fields, leaving the others as they were, so being dead is the
    // one thing that changes the outcome.
    p.w.get_mut<qnet::ObjectStore>(p.player)->fields.insert(22, 0);
    p.press("UseAction(1)");
    EXPECT_TRUE(p.sent().empty());
    EXPECT_EQ(p.w.res<ui_action::CastErrors>()->failures.size(), 1u) << "the dead caster's refusal";
}

}  // namespace
}  // namespace quarnel_app::script_calls
