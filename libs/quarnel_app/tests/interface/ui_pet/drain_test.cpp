// Presses and orders of the pet bar, the requests the interface queued for it, and the pet called off
// when the selection moves: what each sends, what it changes on the bar, and what refuses it.
#include "quarnel_app/interface/ui_pet/drain.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/tests/interface/ui_pet/pet_world.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pet/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet {
namespace drain_test {
namespace {

using namespace testing;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using Texts = std::vector<std::string>;
using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Expected packets are built as real ClientCommand values and compared by their debug text, so a
// wrong field shows up readable in the failure output. All four helpers address the command to
// kPet.
std::string action(uint32_t word, uint64_t target) {
    return qnet::ClientCommand::make<CK::PetAction>(kPet, word, target).debug();
}
std::string set_action(Pairs pairs) { return qnet::ClientCommand::make<CK::PetSetAction>(kPet, std::move(pairs)).debug(); }
std::string stop_attack() { return qnet::ClientCommand::make<CK::PetStopAttack>(kPet).debug(); }
std::string cancel_aura(uint32_t spell) { return qnet::ClientCommand::make<CK::PetCancelAura>(kPet, spell).debug(); }

// Adds one-shot presses to the pet world. Slots count from 1 as on the bar, which leaves 0 free to
// mean an order given by its word.
struct Presses : PetWorld {
    void press(uint32_t slot, uint32_t word = 0) {
        // The press is a system parameter, so it has to run inside a registered system. The
        // registration lasts for this one call. A nonzero slot ignores the word and goes to
        // press_slot as it is, which lets a test pass 11.
        Registered once(w, [slot, word](drain::PetPress p) {
            if (slot == 0) p.order(word);
            else p.press_slot(slot);
        });
        once.run();
    }
    // Counts the pet's cooldown records. The count is 0 in a new world, so 1 after a press means
    // that press started the global cooldown.
    size_t pet_gcds() { return bar().pet_cooldowns.records.size(); }
};

// The low byte of the mode word is the reaction, the next byte the command, and a flag byte lies
// above them. Follow turns 0x00010002 into 0x00000102: reaction 2 stays, the command becomes 1,
// the flag goes. The defensive reaction turns 0x102 into 0x101 and leaves the command alone.
TEST(PetPress, OrdersAndSpellsChangeTheBarLocallyAndGoOutUnchanged) {
    struct Case {
        const char* what;
        uint32_t slot, word;  // slot 0: an order
        uint32_t mode_before, mode_after;
        // The bar starts at generation 1. A press that changes the mode moves it to 2, which the
        // feed takes as a reason to announce the bar again.
        bool new_generation;
        size_t gcds;
    };
    const Case cases[] = {
        {"follow keeps the reaction, clears the flags", 0, kOrderFollow, 0x00010002, 0x00000102, true, 0},
        {"wait", 0, kOrderWait, 0x00000101, 0x00000001, true, 0},
        {"the defensive reaction", 0, kOrderDefensive, 0x00000102, 0x00000101, true, 0},
        {"a reaction slot", 9, 0, 0x00000100, 0x00000101, true, 0},
        {"a spell slot starts the pet's global cooldown", 3, 0, 0x1, 0x1, false, 1},
        {"an auto-repeat spell starts none", 5, 0, 0x1, 0x1, false, 0},
        {"the dismiss command changes nothing", 0, kOrderDismiss, 0x101, 0x101, false, 0},
    };
    for (const Case& c : cases) {
        Presses t;
        // With the foe selected, its guid goes out as the target of all these presses, even of
        // follow and of the reactions.
        t.select(kFoe, t.foe);
        t.bar().mode = c.mode_before;
        DebugLines lines;
        t.press(c.slot, c.word);
        // kBar counts from 0 and slots from 1, so slot 3 sends kBar[2]. The word must reach the
        // packet unaltered.
        const uint32_t sent_word = c.slot == 0 ? c.word : kBar[c.slot - 1];
        EXPECT_EQ(t.sent_text(), Texts{action(sent_word, kFoe)}) << c.what;
        EXPECT_EQ(t.bar().mode, c.mode_after) << c.what;
        EXPECT_EQ(t.bar().generation, c.new_generation ? 2u : 1u) << c.what;
        EXPECT_EQ(t.pet_gcds(), c.gcds) << c.what;
        EXPECT_FALSE(t.bar().attack_active) << c.what;
    }
    // A new world has nothing selected. The spell still goes out, with target 0, and is not
    // refused.
    Presses t;
    DebugLines lines;
    t.press(3);
    EXPECT_EQ(t.sent_text(), Texts{action(kBiteWord, 0)}) << "nothing selected: no target";
    EXPECT_EQ(log_lines_with("ui_pet: press slot 3 (action 17253 kind 0x01) at 0x0"), 1u);
}

// A refused press must leave no trace: neither a packet nor a global cooldown, which would
// otherwise show on the bar for a spell that was never asked for.
TEST(PetPress, RefusalsSendNothing) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and so convert to plain function pointers. Each one spoils
        // the new world in its own way before the press.
        void (*edit)(Presses&);
        uint32_t slot, word;
        const char* line;
    };
    const Case cases[] = {
        {"the actions disabled", [](Presses& t) { t.bar().mode = 0x08000002; }, 0, kOrderFollow,
         "ui_pet: slot 0 refused, the pet's actions are not usable — no packet"},
        {"unusable before the toggle check",
         [](Presses& t) {
             // The toggle is already on the pet, so slot 4 would send a cancel if that check came
             // first. The refusal line shows that usability is tested before it.
             t.pet_flags(0x00400000);
             t.pet_aura(kProwl, 0x9);
         },
         4, 0, "ui_pet: slot 4 refused, the pet's actions are not usable — no packet"},
        {"a spell without a record", [](Presses& t) { t.bar().actions[6] = 0x01000000u | 999; }, 7, 0,
         "ui_pet: slot 7 (spell 999) has no record — no packet"},
        {"slot 11", [](Presses&) {}, 11, 0, nullptr},
    };
    for (const Case& c : cases) {
        Presses t;
        c.edit(t);
        DebugLines lines;
        t.press(c.slot, c.word);
        EXPECT_TRUE(t.sent_text().empty()) << c.what;
        EXPECT_EQ(t.pet_gcds(), 0u) << c.what;
        // Slot 11 lies past the ten slots and has no log line to expect. For it the test checks
        // just that nothing is sent and no cooldown starts.
        if (c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        }
    }
}

// Pressing a toggle that is on the pet sends a cancel in place of the action and starts no global
// cooldown. Whether it counts as on depends on bit 0 of the aura's flags: 0x9 has it, 0x8 does
// not.
TEST(PetPress, ASecondPressOfAToggleOnThePetCancelsIt) {
    Presses t;
    t.pet_aura(kProwl, 0x9);
    DebugLines lines;
    t.press(4);
    EXPECT_EQ(t.sent_text(), Texts{cancel_aura(kProwl)});
    EXPECT_EQ(t.pet_gcds(), 0u);
    EXPECT_EQ(log_lines_with("ui_pet: slot 4 cancels its own aura (spell 24450) — no PetAction"), 1u);
    // Same aura, same slot, bit 0 now clear: the press falls through to an ordinary cast, with
    // target 0 because nothing is selected.
    t.pet_aura(kProwl, 0x8);
    t.press(4);
    EXPECT_EQ(t.sent_text(), Texts{action(0x01000000u | kProwl, 0)}) << "without its first flag bit: a cast";
}

TEST(PetPress, TheAttackOrderPicksItsTargetAndTracksOnlyAPossessedUnit) {
    {
        Presses t;
        t.w.despawn(t.foe);  // nothing hostile around
        // Despawning removes the entity but not its entry in the guid index. Both have to go, or a
        // lookup by guid would still lead to the dead foe.
        t.w.res_mut<qnet::GuidIndex>()->map.erase(kFoe);
        DebugLines lines;
        t.press(0, kOrderAttack);
        EXPECT_TRUE(t.sent_text().empty());
        EXPECT_EQ(t.errors(), Texts{"ERR_NO_ATTACK_TARGET"});
        EXPECT_EQ(log_lines_with("ui_pet: slot 0 refused by the attack validator — no packet"), 1u);
    }
    {
        Presses t;  // a hunter's pet, the foe selected
        DebugLines lines;
        t.select(kFoe, t.foe);
        t.press(1);
        EXPECT_EQ(t.sent_text(), Texts{action(kOrderAttack, kFoe)});
        // For an ordinary pet the order is sent but not tracked: the attack flag stays off and the
        // generation stays at 1, so there is nothing for a later stop to act on.
        EXPECT_FALSE(t.bar().attack_active);
        EXPECT_EQ(t.bar().generation, 1u);
    }
    {
        Presses t;  // a possessed unit, the attack chosen from nothing selected
        t.possess();
        // The two top bits are set on purpose. The word must still be recognised as the attack
        // order, and the packet must carry it with those bits in place.
        t.press(0, kOrderAttack | 0xC0000000u);
        // The picker selects the nearest foe, as the player's own attack does; the word goes out whole.
        EXPECT_EQ(t.sent_text(), (Texts{qnet::ClientCommand::make<CK::SetSelection>(kFoe).debug(),
                                        action(kOrderAttack | 0xC0000000u, kFoe)}));
        EXPECT_TRUE(t.bar().attack_active);
        EXPECT_EQ(t.bar().generation, 2u);
        // Two stops are queued for one drain. The first sends the packet and clears attack_active,
        // so the second has nothing to stop and sends nothing.
        t.host().model_mut()->pet_requests->stop_attacks = 2;
        Registered(t.w, &drain::drain_pet_actions).run();
        EXPECT_EQ(t.sent_text(), Texts{stop_attack()}) << "the second call finds nothing to stop";
        EXPECT_FALSE(t.bar().attack_active);
    }
}

TEST(PetDrain, AutocastTogglesFlipTheSlotAndItsSpellEntry) {
    PetWorld t;
    // Two entries name the same spell, one with autocast on and one with it off, so the test can
    // tell which of them a toggle rewrites.
    t.bar().spells = {kBiteWord, 0xC1000000u | kBite, 0x01000000u | kProwl};
    // slot 3 (allowed), slot 4 (not allowed), slot 11 (no slot), slot 3 again
    t.host().model_mut()->pet_requests->autocast_toggles = {3, 4, 11, 3};
    DebugLines lines;
    Registered(t.w, &drain::drain_pet_actions).run();
    // Queued slots count from 1 and packet positions from 0, so slot 3 goes out as position 2. The
    // first toggle sends the word with autocast on, the repeat sends kBiteWord again. Slots 4 and
    // 11 send nothing.
    EXPECT_EQ(t.sent_text(), (Texts{set_action({{2, 0xC1000000u | kBite}}), set_action({{2, kBiteWord}})}));
    EXPECT_EQ(t.bar().actions[2], kBiteWord) << "toggled twice";
    EXPECT_EQ(t.bar().actions[3], 0x01000000u | kProwl);
    // The first toggle replaced the last matching entry, the second the same entry back.
    EXPECT_EQ(t.bar().spells, (std::vector<uint32_t>{kBiteWord, kBiteWord, 0x01000000u | kProwl}));
    EXPECT_EQ(log_lines_with("ui_pet: autocast true for spell 17253 (slot 3)"), 1u);
    EXPECT_EQ(log_lines_with("ui_pet: autocast false for spell 17253 (slot 3)"), 1u);

    // Usability is judged when the queue is drained. The toggle is then dropped with a log line
    // and no packet.
    t.bar().mode = kActionsDisabled;
    t.host().model_mut()->pet_requests->autocast_toggles = {3};
    Registered(t.w, &drain::drain_pet_actions).run();
    EXPECT_TRUE(t.sent_text().empty());
    EXPECT_EQ(log_lines_with("ui_pet: autocast toggle on slot 3 refused, the pet's actions are not usable"), 1u);
}

TEST(PetDrain, APlacementWritesTheBarsSlotsButSendsEveryPair) {
    PetWorld t;
    // One placement with two pairs, which must go out as one packet. Position 0 is on the bar.
    // Position 12 is past its ten slots, so it is sent but must not be written into the local
    // array.
    t.host().model_mut()->pet_sets = {{{0, 0x01000000u | kProwl}, {12, kBiteWord}}};
    Registered(t.w, &drain::drain_pet_actions).run();
    EXPECT_EQ(t.sent_text(), Texts{set_action({{0, 0x01000000u | kProwl}, {12, kBiteWord}})});
    EXPECT_EQ(t.bar().actions[0], 0x01000000u | kProwl);
    EXPECT_EQ(t.bar().actions[1], kBar[1]);
}

TEST(PetDrain, WithoutAPetEverythingQueuedIsDropped) {
    PetWorld t;
    // The requests are queued after the bar is cleared, so the drain finds work but no pet. Both
    // queues have to be emptied, or a later pet would receive orders meant for this one. One log
    // line covers them both.
    t.bar().clear();
    t.host().model_mut()->pet_requests->autocast_toggles = {3};
    t.host().model_mut()->pet_sets = {{{0, kBiteWord}}};
    DebugLines lines;
    Registered(t.w, &drain::drain_pet_actions).run();
    EXPECT_TRUE(t.sent_text().empty());
    EXPECT_EQ(log_lines_with("ui_pet: dropping queued pet intents — the bar is gone"), 1u);
    EXPECT_TRUE(t.host().take_pet_set_actions().empty());
    EXPECT_EQ(t.bar().actions, (std::array<uint32_t, kBarSlots>{}));
}

TEST(PetDrain, ANewSelectionCallsOffAnAttackingPossessedUnitOnce) {
    PetWorld t;
    // One registration serves all the runs here, so what the system remembers of the last
    // selection carries over from run to run. A new registration per run would lose it.
    Registered clear(t.w, &drain::pet_stop_on_old_target_clear);
    t.select(kFoe, t.foe);
    // The first run sees the foe selected while no attack is on. The next run has the attack on
    // but the same selection, and must therefore stay silent.
    clear.run();
    t.bar().attack_active = true;
    clear.run();
    EXPECT_TRUE(t.sent_text().empty()) << "the same selection";
    const auto other = t.unit(kOther, -12.0f, 2);
    t.select(kOther, other);
    // Two runs after one change of selection: the first sends the stop and clears attack_active,
    // the second must not send it again.
    clear.run();
    clear.run();
    EXPECT_EQ(t.sent_text(), Texts{stop_attack()});
    EXPECT_FALSE(t.bar().attack_active);
    t.bar().attack_active = true;
    t.select_nothing();
    clear.run();
    EXPECT_EQ(t.sent_text(), Texts{stop_attack()}) << "clearing the selection calls it off too";
}

// The script calls reach the presses through the entry the plug-in fills.
TEST(PetPlugin, FillsTheScriptCallsPetPress) {
    engine::App app;
    app.add_plugin(UiPetPlugin{});
    const auto* panels = app.world().res<script_calls::ScriptCallPanels>();
    // The entry is called through a plain pointer below, so the test has to end here if the
    // plug-in left it empty.
    ASSERT_TRUE(panels && panels->pet_press);
    const auto press = panels->pet_press;
    PetWorld t;
    // The entry comes from the app's world but is called on another one: it works on the world it
    // is given. Slot 0 takes the word as an order, slot 3 ignores it.
    press(t.w, 0, kOrderFollow);
    press(t.w, 3, 0);
    EXPECT_EQ(t.sent_text(), (Texts{action(kOrderFollow, 0), action(kBiteWord, 0)}));
    EXPECT_EQ(t.bar().mode, 0x100u);
}

}  // namespace
}  // namespace drain_test
}  // namespace quarnel_app::ui_pet
