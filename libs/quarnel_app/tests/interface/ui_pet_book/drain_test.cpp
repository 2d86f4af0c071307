// What the pet book sends: the autocast switches the interface queued from the book, refused or
// dropped when the pet cannot take them, and casts of pet-book spells reaching the pet through the
// script calls, at the selection or at the player, or cancelling the pet's own toggled aura.
#include "quarnel_app/interface/ui_pet_book/drain.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/tests/interface/ui_pet_book/pet_book_world.hpp"
#include "quarnel_app/interface/ui_pet_book/plugin.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pet_book {
namespace {

using namespace testing;
using quarnel_fixtures::DebugLines;
using quarnel_fixtures::log_lines_with;
using Texts = std::vector<std::string>;

// Commands are compared by their debug text, so the expected ones are built through the same make
// call and not written out by hand.
std::string autocast(uint32_t spell, bool on) {
    return qnet::ClientCommand::make<CK::PetSpellAutocast>(kPet, spell, on).debug();
}
std::string action(uint32_t word, uint64_t target) {
    return qnet::ClientCommand::make<CK::PetAction>(kPet, word, target).debug();
}
std::string cancel_aura(uint32_t spell) { return qnet::ClientCommand::make<CK::PetCancelAura>(kPet, spell).debug(); }

// The book fed once (Avoidance, Bite, Prowl, Spit), the drain registered, and the script calls
// served through the entry the plug-in fills.
struct BookUse : PetBookWorld {
    // A member initialiser runs after the base class is built, so the world is complete when the
    // system is registered in it.
    Registered drain{w, &drain_pet_book};
    BookUse() {
        engine::App app;
        // The plug-in is added to a temporary app just to fill its script call entry, which is
        // then copied into the test's world. Casts thus run through the function the plug-in
        // installs.
        app.add_plugin(UiPetBookPlugin{});
        w.insert_resource(*app.world().res<script_calls::ScriptCallPanels>());
        w.insert_non_send_resource(ui_script::InstalledHost(w));
        // This takes the first SPELLS_CHANGED, so a later frame that expects no events is not
        // upset by it.
        EXPECT_EQ(frame(), Texts{"SPELLS_CHANGED"});
    }
    void lua(std::string_view source) { EXPECT_TRUE(host().eval(source).has_value()) << source; }
    // CastSpell takes effect here, whereas ToggleSpellAutocast waits for the drain; a test has to
    // run the one its call needs.
    void serve_calls() { script_calls::apply_script_calls(w); }
};

TEST(PetBookDrain, ASwitchFlipsTheEntryAndTheSlotsHoldingItAndTellsTheServer) {
    BookUse t;
    DebugLines lines;
    // Script slots count from 1 in the book's sorted order, so 2 is Bite, although Bite is
    // spells[0] in the bar's own list and actions[2] on the bar.
    t.lua(R"(ToggleSpellAutocast(2, "pet"))");
    t.drain.run();
    // 0x81004365 gains the 0x40000000 bit and becomes 0xC1004365, in the entry and in the slot.
    EXPECT_EQ(t.bar().spells[0], 0xC1004365u);
    EXPECT_EQ(t.bar().actions[2], 0xC1004365u);
    EXPECT_EQ(t.bar().generation, 2u);
    EXPECT_EQ(t.sent_text(), Texts{autocast(kBite, true)});
    EXPECT_EQ(log_lines_with("ui_pet_book: autocast 17253 -> true"), 1u);
    EXPECT_EQ(t.frame(), Texts{}) << "the book shows the new state without announcing a change";
    EXPECT_EQ(t.listing(), "Avoidance,Bite+a+e,Prowl,Spit");

    // Back off, and a spell that does not allow autocast changes nothing.
    t.lua(R"(ToggleSpellAutocast(2, "pet"); ToggleSpellAutocast(3, "pet"))");
    // Two switches are queued for a single drain. Bite turns off, while Prowl's entry 0x01000000
    // does not allow autocast.
    t.drain.run();
    EXPECT_EQ(t.bar().spells[0], kBiteWord);
    EXPECT_EQ(t.bar().actions[2], kBiteWord);
    // One step up from 2, not two: the switch for Prowl must not touch the generation, nor send a
    // command.
    EXPECT_EQ(t.bar().generation, 3u);
    EXPECT_EQ(t.sent_text(), Texts{autocast(kBite, false)});
}

// The pet is judged when the queue is drained, not when the switch was made, so one that loses its
// orders in between gets nothing.
TEST(PetBookDrain, SwitchesOfAPetThatCannotTakeThemAreRefusedOrDropped) {
    struct Case {
        const char* what;
        std::function<void(BookUse&)> setup;
        const char* line;
    };
    const Case cases[] = {
        {"a pet under a flag that takes no orders", [](BookUse& t) { t.pet_flags(0x00040000); },
         "ui_pet_book: autocast 17253 refused, the pet's actions are not usable"},
        {"actions disabled by the mode word", [](BookUse& t) { t.bar().mode = ui_pet::kActionsDisabled; },
         "ui_pet_book: autocast 17253 refused, the pet's actions are not usable"},
        {"another's pet", [](BookUse& t) { t.summoned_by(kOther); },
         "ui_pet_book: autocast 17253 refused, the pet's actions are not usable"},
        {"no pet", [](BookUse& t) { t.bar().pet_guid = 0; },
         "ui_pet_book: dropping queued pet book intents — the bar is gone"},
    };
    for (const Case& c : cases) {
        BookUse t;
        // The switch is queued while the pet is still usable, and the setup spoils that
        // afterwards; this order is what the test depends on.
        t.lua(R"(ToggleSpellAutocast(2, "pet"))");
        c.setup(t);
        DebugLines lines;
        t.drain.run();
        EXPECT_EQ(t.sent_text(), Texts{}) << c.what;
        EXPECT_EQ(t.bar().spells[0], kBiteWord) << c.what;
        EXPECT_EQ(t.bar().generation, 1u) << c.what;
        EXPECT_EQ(log_lines_with(c.line), 1u) << c.what;
        // A refused switch is used up as well. Left in the queue, it would take effect later, once
        // the pet is usable again.
        EXPECT_TRUE(t.host().take_pet_spell_autocasts().empty()) << c.what << ": the queue is emptied";
    }
}

// The pet gets the word 0x01000000 with the spell id, whatever the entry's autocast bits: Bite
// stored as 0xC1004365 goes out as 0x01004365. A toggle whose aura is on the pet sends a cancel in
// place of the action.
TEST(PetBookCast, ReachesThePetThroughTheScriptCalls) {
    struct Case {
        const char* what;
        std::function<void(BookUse&)> setup;
        const char* call;
        Texts sent;
    };
    const Case cases[] = {
        {"the self flag with a hostile selected targets the player", [](BookUse& t) { t.select(kFoe, t.foe); },
         R"(CastSpell(2, "pet", true))", {action(0x01000000u | kBite, kMe)}},
        {"without the flag: the selection", [](BookUse& t) { t.select(kFoe, t.foe); }, R"(CastSpell(2, "pet"))",
         {action(0x01000000u | kBite, kFoe)}},
        {"nothing selected: no target", [](BookUse&) {}, R"(CastSpell(4, "pet"))", {action(0x01000000u | kSpit, 0)}},
        {"the autocast bits stay home", [](BookUse& t) { t.bar().spells[0] |= ui_pet::kAutocastOn; },
         R"(CastSpell(2, "pet"))", {action(0x01000000u | kBite, 0)}},
        {"no usability test on this path", [](BookUse& t) { t.pet_flags(0x00040000); }, R"(CastSpell(2, "pet"))",
         {action(0x01000000u | kBite, 0)}},
        {"the toggle whose aura is on the pet cancels it", [](BookUse& t) { t.pet_aura(kProwl, 0x9); },
         R"(CastSpell(3, "pet"))", {cancel_aura(kProwl)}},
        {"the same aura without its first flag casts", [](BookUse& t) { t.pet_aura(kProwl, 0x8); },
         R"(CastSpell(3, "pet"))", {action(0x01000000u | kProwl, 0)}},
    };
    for (const Case& c : cases) {
        BookUse t;
        c.setup(t);
        t.lua(c.call);
        // The drain is not run in this test, so every command found below comes from the script
        // call path.
        t.serve_calls();
        EXPECT_EQ(t.sent_text(), c.sent) << c.what;
        EXPECT_TRUE(t.bar().pet_cooldowns.records.empty()) << c.what << ": no cooldown starts";
    }
}

TEST(PetBookCast, WithoutAPetTheCastIsDropped) {
    BookUse t;
    // Calling the installed function directly leaves out the script layer, so the check for a
    // missing pet has to be made by the function itself.
    const auto cast = t.w.res<script_calls::ScriptCallPanels>()->cast_pet_spell;
    ASSERT_TRUE(cast);
    t.bar().pet_guid = 0;
    DebugLines lines;
    cast(t.w, kBite, false);
    EXPECT_EQ(t.sent_text(), Texts{});
    EXPECT_EQ(log_lines_with("ui_pet_book: dropping a queued pet book cast — the bar is gone"), 1u);
}

}  // namespace
}  // namespace quarnel_app::ui_pet_book
