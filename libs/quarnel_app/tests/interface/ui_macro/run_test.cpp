// Macro lines, the spell a macro is bound to, running a macro as chat lines, and the rebinding
// pass that fills the bindings the action bars read.
#include "quarnel_app/interface/ui_macro/run.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_macro {
namespace {

using quarnel_ui::script::macros::MacroBinding;
using quarnel_ui::script::macros::MacroState;
using quarnel_ui::script::macros::MacroView;
using quarnel_ui::script::spellbook::SpellBookState;
using quarnel_ui::script::spellbook::SpellSlotView;
using run::BoundSpell;
using Kind = BoundSpell::Kind;
using HostCommand = ui_chat::commands::HostCommand;

// Command words are stored without their slash, and two words may lead to the same command. Words
// such as "say" and "dance" are left out, so lines starting with them name no spell.
ui_chat::commands::SlashCommands slash_table() {
    ui_chat::commands::SlashCommands table;
    table.insert("cast", HostCommand::Cast);
    table.insert("spell", HostCommand::Cast);
    table.insert("script", HostCommand::Script);
    table.insert("run", HostCommand::Script);
    return table;
}

// Fireball comes in two ranks so that a bare name (143, the later slot) can be told from one with
// its rank written out (133). The passive spell checks that a name present in the book can still
// be refused.
SpellBookState book() {
    SpellBookState b;
    b.slots = {SpellSlotView{.name = "Fireball", .spell_id = 133, .rank = "Rank 1"},
               SpellSlotView{.name = "Fireball", .spell_id = 143, .rank = "Rank 2"},
               SpellSlotView{.name = "Frost Armor", .spell_id = 168, .rank = "Rank 1"},
               SpellSlotView{.name = "Arcane Focus", .spell_id = 900, .passive = true}};
    return b;
}

// A carriage return and a line feed each cut, and the empty piece between a pair is dropped, so
// Windows line ends need no special case. Trimming also covers the UTF-8 no-break and ideographic
// spaces, which is why a line of only such a space vanishes.
TEST(MacroLines, CutAtEveryLineBreakTrimmedAndWithoutEmptyPieces) {
    struct Case {
        std::string_view body;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"/cast Fireball\r\n/say hi\r\n", {"/cast Fireball", "/say hi"}},
        {"a\rb\n\n\r\nc", {"a", "b", "c"}},
        {"  \t padded \xC2\xA0\n\xE3\x80\x80", {"padded"}},
        {"", {}},
        {" \n\t\r\n  ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(run::macro_lines(c.body), c.lines) << c.body;
}

// Lines are tried from the top, and the first one that names a spell settles the result even when
// the spell is not in the book. Lines that name nothing are passed over.
TEST(MacroBinding, TheFirstSpellNamingLineDecides) {
    const auto slash = slash_table();
    const SpellBookState spells = book();
    struct Case {
        std::string_view body;
        BoundSpell bound;
    };
    // The two ways of naming a spell differ when the book lacks it: "/cast Pyroblast" gives
    // UnknownSpell, while a quoted CastSpellByName gives NoSpell, and it still ends the search, so
    // the "/cast Fireball" below it is not reached. An empty "/cast", an unquoted argument, an
    // empty string and an unclosed quote name nothing, so the search goes on to the next line.
    // Case is ignored in both the command and the spell name.
    const Case cases[] = {
        {"/say here it comes\n/cast Fireball", {Kind::Spell, 143}},
        {"/CAST fireball(Rank 1)", {Kind::Spell, 133}},
        {"/spell   Frost Armor  ", {Kind::Spell, 168}},
        {"/cast Pyroblast", {Kind::UnknownSpell, 0}},
        {"/script CastSpellByName(\"Pyroblast\")", {Kind::NoSpell, 0}},
        {"/script CastSpellByName(\"Pyroblast\")\n/cast Fireball", {Kind::NoSpell, 0}},
        {"/cast\n/cast   \n/cast Frost Armor", {Kind::Spell, 168}},
        {"/cast\n/script CastSpellByName(\"Fireball\")", {Kind::Spell, 143}},
        {"/run CastSpellByName( \"Frost Armor\" )", {Kind::Spell, 168}},
        {"CastSpellByName(\"Fireball(Rank 1)\") CastSpellByName(\"Frost Armor\")", {Kind::Spell, 133}},
        {"/script CastSpellByName(Fireball)\n/cast Frost Armor", {Kind::Spell, 168}},
        {"/script CastSpellByName(\"\")\n/script CastSpellByName(\"Fireball\n/cast Frost Armor", {Kind::Spell, 168}},
        {"/cast Arcane Focus", {Kind::UnknownSpell, 0}},  // passive spells are never named
        {"/castFireball", {Kind::NoSpell, 0}},
        {"/say nothing to cast", {Kind::NoSpell, 0}},
        {"", {Kind::NoSpell, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(run::bound_spell(slash, c.body, spells), c.bound) << c.body;

    // The interface needs to tell "names no spell" from "names a spell the player lacks": the
    // former becomes 0, the latter the largest 32-bit value, and a known spell its own id.
    EXPECT_EQ(run::binding_of({Kind::NoSpell, 0}), (MacroBinding{0, 0}));
    EXPECT_EQ(run::binding_of({Kind::UnknownSpell, 0}), (MacroBinding{4294967295u, 0}));
    EXPECT_EQ(run::binding_of({Kind::Spell, 143}), (MacroBinding{143, 0}));
}

// A host that records the chat lines the interface is handed.
struct ChatLineHost {
    quarnel_ui::script::UiScript host = std::move(*quarnel_ui::script::UiScript::create());
    ChatLineHost() {
        EXPECT_TRUE(host.run("Lines = '' local f = CreateFrame('Frame') f:RegisterEvent('EXECUTE_CHAT_LINE')\n"
                             "f:SetScript('OnEvent', function() Lines = Lines .. '[' .. arg1 .. ']' end)"));
        MacroState state;
        // The first body mixes blank lines, padding and Windows line ends, yet holds just two
        // lines to run. The second holds only white space, so the macro exists but has nothing to
        // run.
        state.account = {MacroView{"Two", "/say one\r\n\r\n  /cast Fireball  \r\n", std::nullopt, false},
                         MacroView{"Blank", " \n\t\n", std::nullopt, false}};
        // Character macros are numbered after the 18 account positions whether or not those are
        // filled, so this one is number 19 and not 3.
        state.character = {MacroView{"Mine", "/dance", std::nullopt, false}};
        host.set_macros(state);
    }
    // Reading also empties the record, so each expectation sees only the lines handed over since
    // the previous read.
    std::string lines() { return host.eval_string("local l = Lines Lines = '' return l").value_or("<error>"); }
};

TEST(MacroRun, EachLineIsHandedOverOnceInOrder) {
    quarnel_fixtures::DebugLines debug;
    ChatLineHost h;
    EXPECT_TRUE(run_macro(h.host, 1));
    EXPECT_EQ(h.lines(), "[/say one][/cast Fireball]");
    // The count in the log is of lines left after trimming and dropping empty ones, here 2, and
    // not of the line breaks in the body.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_macro: running macro 1 (2 line(s))"), 1u);
    EXPECT_TRUE(run_macro(h.host, 19));
    EXPECT_EQ(h.lines(), "[/dance]");
    // Number 0 is below the first macro, 2 is the blank one, 3 and 18 are unfilled account
    // positions, and 20 and above lie past the only character macro. Each must return false and
    // hand nothing to the interface.
    for (const uint32_t index : {0u, 2u, 3u, 18u, 20u, 36u, 37u, 4294967295u}) {
        EXPECT_FALSE(run_macro(h.host, index)) << index;
        EXPECT_EQ(h.lines(), "") << index;
    }
}

// The rebinding system over a world with an interface, the slash-command table and an action bar.
struct Rebind {
    engine::World world;
    engine::SystemId pass;
    Rebind() {
        // The slash-command table is deliberately not inserted here, so that a test can first
        // watch the pass wait for it. Each test adds it when ready.
        world.init_resource<MacroBoundSpells>();
        world.init_resource<ui_action::PlayerActions>();
        // Registered once and then run by its id, so that successive runs are runs of the same
        // system and it can tell what changed since its last one.
        pass = world.register_system("rebind_macro_spells", &rebind_macro_spells);
        auto& host = world.insert_non_send_resource(std::move(*quarnel_ui::script::UiScript::create()));
        host.set_spellbook(book());
        MacroState state;
        state.account = {MacroView{"Fire", "/cast Fireball", std::nullopt, false},
                         MacroView{"Talk", "/say hi", std::nullopt, false}};
        // One macro of each outcome: number 1 names a known spell, 2 names none, and 19 names a
        // spell the book does not hold.
        state.character = {MacroView{"Pyro", "/cast Pyroblast", std::nullopt, false}};
        host.set_macros(state);
        world.increment_change_tick();  // a write of the first run must not share the insertion's tick
    }
    quarnel_ui::script::UiScript& host() { return *world.non_send_mut<quarnel_ui::script::UiScript>(); }
    // Runs the pass once and reports whether it wrote the bound-spell table, judged by that
    // resource's change tick. False does not prove the pass did no work: it may have rebound
    // everything and found the same result.
    bool run_and_changed() {
        const auto before = world.res_changed_tick<MacroBoundSpells>();
        world.run_system(pass);
        return world.res_changed_tick<MacroBoundSpells>() != before;
    }
    std::map<uint32_t, BoundSpell> bound() { return world.res<MacroBoundSpells>()->by_macro; }
    // These are the bindings as the interface's own model holds them, kept beside the world's
    // table. The pass has to fill both, so they are checked separately.
    std::map<uint32_t, MacroBinding> interface_bindings() { return host().model_mut()->macro_bindings; }
};

TEST(MacroRebind, WaitsForTheSlashTableThenBindsEveryMacro) {
    quarnel_fixtures::DebugLines debug;
    Rebind r;
    EXPECT_FALSE(r.run_and_changed()) << "no slash-command table yet";
    EXPECT_TRUE(r.bound().empty());
    // Inserting the table is the only step between the two runs, so the binding that follows shows
    // the earlier run did not use up the pending macros.
    r.world.insert_resource(slash_table());
    EXPECT_TRUE(r.run_and_changed());
    // Keys are macro numbers, so the character macro appears under 19. Macros without a spell are
    // listed too, with NoSpell, rather than left out.
    const std::map<uint32_t, BoundSpell> expected = {
        {1, {Kind::Spell, 143}}, {2, {Kind::NoSpell, 0}}, {19, {Kind::UnknownSpell, 0}}};
    EXPECT_EQ(r.bound(), expected);
    EXPECT_EQ(r.interface_bindings(),
              (std::map<uint32_t, MacroBinding>{{1, {143, 0}}, {2, {0, 0}}, {19, {4294967295u, 0}}}));
    // Only macro 1 counts as bound: the unknown spell of macro 19 is not included, although its
    // binding is not zero.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_macro: 3 macro(s), 1 bound to a spell"), 1u);
}

TEST(MacroRebind, RebindsOnlyWhenMacrosInterfaceOrActionBarChange) {
    quarnel_fixtures::DebugLines debug;
    Rebind r;
    r.world.insert_resource(slash_table());
    ASSERT_TRUE(r.run_and_changed());
    EXPECT_FALSE(r.run_and_changed()) << "nothing changed";
    EXPECT_FALSE(r.run_and_changed());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("bound to a spell"), 1u);

    // A spell learned later binds at the next action-bar change, not by itself.
    auto spells = book();
    spells.slots.push_back(SpellSlotView{.name = "Pyroblast", .spell_id = 11366, .rank = "Rank 1"});
    r.host().set_spellbook(spells);
    // This also shows that reaching the interpreter for writing is no trigger in itself: had the
    // pass rebound, macro 19 would now find Pyroblast and the table would have changed.
    EXPECT_FALSE(r.run_and_changed());
    r.world.res_mut<ui_action::PlayerActions>()->changed = true;
    EXPECT_TRUE(r.run_and_changed());
    // The macro's text is the same as before. Only the book grew, turning UnknownSpell into a real
    // id.
    EXPECT_EQ(r.bound().at(19), (BoundSpell{Kind::Spell, 11366}));

    // An edit that leaves every binding as it was rebinds but leaves the table untouched.
    ASSERT_TRUE(r.host().run("EditMacro(2, 'Chat', nil, '/say hello')"));
    // "/say hello" names no spell, just as "/say hi" did, so the new table equals the old one and
    // its change tick stays put. Systems that watch the table are not woken for nothing.
    EXPECT_FALSE(r.run_and_changed());
    ASSERT_TRUE(r.host().run("DeleteMacro(2)"));
    EXPECT_TRUE(r.run_and_changed());
    // The deleted macro's entry is gone and not merely set to NoSpell, which leaves 1 and 19.
    EXPECT_EQ(r.bound().size(), 2u);
    EXPECT_EQ(r.bound().at(1), (BoundSpell{Kind::Spell, 143}));

    // A new interface binds again.
    auto& fresh = r.world.insert_non_send_resource(std::move(*quarnel_ui::script::UiScript::create()));
    fresh.set_macros(MacroState{});
    EXPECT_TRUE(r.run_and_changed());
    EXPECT_TRUE(r.bound().empty());
}

}  // namespace
}  // namespace quarnel_app::ui_macro
