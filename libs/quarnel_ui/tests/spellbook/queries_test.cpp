// The spellbook's queries through a real interpreter: the slot argument rule, both books, tabs,
// cooldowns by the shared rule, pet spells and autocast, and SPELLS_CHANGED fired at once.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"

#include "spellbook_fixture.hpp"

namespace {

using quarnel_ui::script::testing::spell;
using quarnel_ui::script::testing::SpellbookHost;
namespace spellbook = quarnel_ui::script::spellbook;

TEST(SpellbookQueries, TheSlotRuleReadsNumbersAndDecimalTexts) {
    SpellbookHost h;
    // 40 slots, so that the upper edge of the rule is a slot beyond the book rather than an error.
    spellbook::SpellBookState big;
    // Each name repeats its slot number, so the answer shows which slot the argument was read as.
    for (uint32_t i = 1; i <= 40; ++i) big.slots.push_back(spell("Spell " + std::to_string(i), i));
    h.host.set_spellbook(std::move(big));
    // The results are as if one were subtracted and the fraction then dropped: 3.9 gives 2.9 and
    // index 2, which is Spell 3, and 0.5 gives -0.5 and index 0, which is Spell 1. The text after
    // the comma is empty for a slot without a rank, while a missing slot answers two nils. That
    // keeps 41 and 1024 apart from real slots.
    const std::pair<const char*, const char*> cases[] = {
        {"GetSpellName(1, 'spell')", "Spell 1,"},
        {"GetSpellName(3.9, 'spell')", "Spell 3,"},
        {"GetSpellName(0.5, 'spell')", "Spell 1,"},
        {"GetSpellName(' 2 ', 'spell')", "Spell 2,"},
        {"GetSpellName('\\t\\194\\160 7\\r\\n', 'spell')", "Spell 7,"},  // a no-break space is white space too
        {"GetSpellName('+4e0', 'spell')", "Spell 4,"},
        {"GetSpellName('.5', 'spell')", "Spell 1,"},
        {"GetSpellName(1, 7)", "Spell 1,"},  // a number as the book type reads the spell book
        {"GetSpellName(1024, 'spell')", "nil,nil"},
        {"GetSpellName(1024.9, 'spell')", "nil,nil"},
        {"GetSpellName(41, 'spell')", "nil,nil"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(h.all(expression), expected) << expression;
    // Texts must be plain decimal numbers, so hexadecimal, "nan" and trailing letters are refused,
    // and so is 1e999, which is too large for a double. 0 and 1025 lie just outside the range on
    // either side. Strings that are not valid UTF-8 are refused for the slot as well as for the
    // book type.
    const char* refused[] = {
        "GetSpellName(1)",  // the book type is required
        "GetSpellName(0, 'spell')",
        "GetSpellName(1025, 'spell')",
        "GetSpellName(-3, 'spell')",
        "GetSpellName('2x', 'spell')",
        "GetSpellName('0x2', 'spell')",
        "GetSpellName('nan', 'spell')",
        "GetSpellName('', 'spell')",
        "GetSpellName('1e999', 'spell')",
        "GetSpellName(0/0, 'spell')",
        "GetSpellName(true, 'spell')",
        "GetSpellName(1, {})",
        "GetSpellName(1, '\\255')",
        "GetSpellName('\\255', 'spell')",
    };
    for (const char* expression : refused) {
        const std::string got = h.all(expression);
        EXPECT_NE(got.find("Invalid spell slot in GetSpellName"), std::string::npos) << expression << ": " << got;
    }
    // The message names the function that was called, so each function has to pass its own name to
    // the shared rule.
    EXPECT_NE(h.all("GetSpellTexture(0, 'pet')").find("Invalid spell slot in GetSpellTexture"), std::string::npos);
}

TEST(SpellbookQueries, TheBookTypeChoosesTheBook) {
    SpellbookHost h;
    // The book type is compared whole apart from letter case. Blanks are not trimmed here, unlike
    // in a slot number, so ' pet' reads the player's book.
    const std::pair<const char*, const char*> cases[] = {
        {"GetSpellName(1, 'PET')", "Bite,Rank 1"},
        {"GetSpellName(1, 'pEt')", "Bite,Rank 1"},
        {"GetSpellName(1, 'pets')", "Attack,"},  // anything else is the spell book
        {"GetSpellName(1, ' pet')", "Attack,"},
        {"GetSpellName(2, BOOKTYPE_PET)", "Growl,"},
        {"GetSpellName(3, BOOKTYPE_PET)", "nil,nil"},
        {"BOOKTYPE_SPELL, BOOKTYPE_PET", "spell,pet"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(h.all(expression), expected) << expression;
}

TEST(SpellbookQueries, SlotsAnswerTheirFieldsAndMissingSlotsTheirDefaults) {
    SpellbookHost h;
    // Slots 1 to 4 are the fixture's, and 9 stands for a valid number without a spell. A tab
    // answers its name, its icon, the slots before it and its slot count: "Fire,nil,2,2" has no
    // icon and covers slots 3 and 4. A missing tab answers two nils and two zeros, not four nils.
    const std::pair<const char*, const char*> cases[] = {
        {"GetSpellTexture(1, 'spell'), GetSpellTexture(2, 'spell'), GetSpellTexture(9, 'spell')",
         "Interface\\Icons\\Attack,nil,nil"},
        {"IsCurrentCast(3, 'spell'), IsCurrentCast(4, 'spell'), IsCurrentCast(9, 'spell')", "1,nil,nil"},
        {"IsSpellPassive(2, 'spell'), IsSpellPassive(1, 'spell'), IsSpellPassive(9, 'spell')", "1,nil,nil"},
        {"PlayerHasSpells()", "1"},
        {"GetNumSpellTabs()", "2"},
        {"GetSpellTabInfo(1)", "General,Interface\\Icons\\General,0,2"},
        {"GetSpellTabInfo('2')", "Fire,nil,2,2"},
        {"GetSpellTabInfo(2.7)", "Fire,nil,2,2"},
        {"GetSpellTabInfo(0)", "nil,nil,0,0"},
        {"GetSpellTabInfo(3)", "nil,nil,0,0"},
        // the low 32 bits of the truncated number: 2^32 + 1 is tab 1
        {"GetSpellTabInfo(4294967297)", "General,Interface\\Icons\\General,0,2"},
        {"GetSpellTabInfo(0/0)", "nil,nil,0,0"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(h.all(expression), expected) << expression;
    // A missing index, a table and a text that is no number raise an error, while '2' above counts
    // as the number 2.
    for (const char* expression : {"GetSpellTabInfo()", "GetSpellTabInfo({})", "GetSpellTabInfo('two')"}) {
        EXPECT_NE(h.all(expression).find("Usage: GetSpellTabInfo(index)"), std::string::npos) << expression;
    }
    // Storing an empty book replaces the old one entirely: the tabs go with the slots, and a
    // former slot now answers its defaults.
    h.host.set_spellbook({});
    EXPECT_EQ(h.all("GetNumSpellTabs(), GetSpellName(1, 'spell')"), "0,nil,nil");
    EXPECT_EQ(h.all("GetSpellCooldown(1, 'spell')"), "0,0,1");
}

TEST(SpellbookQueries, CooldownsFollowTheClock) {
    SpellbookHost h;
    spellbook::SpellBookState book;
    spellbook::SpellSlotView running = spell("Blink", 1953);
    // The stored times are milliseconds and the scripts get seconds: a start of 10'000 and a
    // duration of 15'000 read as 10 and 15. The flag at the end becomes the third result, 1 or 0.
    running.cooldown = quarnel_ui::script::action::Cooldown{10'000, 15'000, true};
    spellbook::SpellSlotView paused = spell("Evocation", 12051);
    paused.cooldown = quarnel_ui::script::action::Cooldown{10'000, 1'500, false};
    book.slots = {running, paused, spell("Frostbolt", 116)};
    h.host.set_spellbook(std::move(book));
    // The clock is in seconds. At 20 the first cooldown still runs, since it ends at 10 + 15 = 25.
    h.host.set_now(20.0);
    EXPECT_EQ(h.all("GetSpellCooldown(1, 'spell')"), "10,15,1");
    // This one would have ended at 11.5, but with its flag false it is reported whatever the clock
    // says.
    EXPECT_EQ(h.all("GetSpellCooldown(2, 'spell')"), "10,1.5,0");
    // A slot without a cooldown and a slot beyond the book give the same answer, a cooldown of
    // zero with the flag set.
    EXPECT_EQ(h.all("GetSpellCooldown(3, 'spell')"), "0,0,1");
    EXPECT_EQ(h.all("GetSpellCooldown(4, 'spell')"), "0,0,1");
    h.host.set_now(25.0);  // start + duration equal to the clock: run out
    EXPECT_EQ(h.all("GetSpellCooldown(1, 'spell')"), "0,0,1");
    // The unflagged cooldown outlasts this clock too, so running out applies just to the flagged
    // one.
    EXPECT_EQ(h.all("GetSpellCooldown(2, 'spell')"), "10,1.5,0");
}

TEST(SpellbookQueries, PetSpellsAndAutocast) {
    SpellbookHost h;
    // The fixture sets no token for the pet book, so "PET" is the default the state starts with.
    EXPECT_EQ(h.all("HasPetSpells()"), "2,PET");
    // The first result tells whether autocast is allowed and the second whether it is on. Growl in
    // slot 2 exists but allows none, so it answers the same as the missing slot 3.
    EXPECT_EQ(h.all("GetSpellAutocast(1, 'pet')"), "1,nil");
    EXPECT_EQ(h.all("GetSpellAutocast(2, 'pet')"), "nil,nil");
    EXPECT_EQ(h.all("GetSpellAutocast(3, 'pet')"), "nil,nil");
    spellbook::PetBookState pet;
    pet.slots = {spell("Claw", 1082)};
    pet.token = "Felhunter";
    h.host.set_pet_book(pet);
    EXPECT_EQ(h.all("HasPetSpells()"), "1,Felhunter");
    // Without pet spells the count is nil and not 0. That matters because 0 counts as true in the
    // scripts.
    h.host.set_pet_book({});
    EXPECT_EQ(h.all("HasPetSpells()"), "nil,nil");
    // a spell-book slot never reports autocast, whatever its view carries
    spellbook::SpellBookState book;
    spellbook::SpellSlotView odd = spell("Fireball", 133);
    // Both flags are set on purpose, so the two nils below can come only from the book being the
    // player's.
    odd.autocast = spellbook::SpellAutocast{true, true};
    book.slots = {odd};
    h.host.set_spellbook(book);
    EXPECT_EQ(h.all("GetSpellAutocast(1, 'spell')"), "nil,nil");
}

TEST(SpellbookQueries, UpdateSpellsRunsItsHandlersAtOnceWithTheModelFree) {
    SpellbookHost h;
    // The handler reads the spell book while UpdateSpells is still running. UpdateSpells must
    // therefore have let go of the model before it fires the event.
    ASSERT_TRUE(h.host.run("seen = {} local f = CreateFrame('Frame') f:RegisterEvent('SPELLS_CHANGED') "
                           "f:SetScript('OnEvent', function() table.insert(seen, event .. ':' .. "
                           "(GetSpellName(1, 'spell'))) end)"));
    // The table is read in the same chunk straight after the call, so the handler must have run by
    // then and not at a later tick.
    EXPECT_EQ(h.eval("UpdateSpells() return table.concat(seen, ',')"), "SPELLS_CHANGED:Attack");
    // The event must not be queued as well, or the handlers would run a second time.
    EXPECT_TRUE(h.take_event_names().empty());
}

TEST(SpellbookQueries, TheGameSideReadsThePlayersBookOnly) {
    SpellbookHost h;
    const auto [tabs, slots] = h.host.spellbook();
    // The sizes are asserted first because slots[3] below is read without a bounds check.
    ASSERT_EQ(tabs.size(), 2u);
    ASSERT_EQ(slots.size(), 4u);
    // The game side counts from zero, so slots[3] is the scripts' slot 4. The pet book's two
    // spells are not among the four.
    EXPECT_EQ(slots[3].spell_id, 143u);
}

}  // namespace
