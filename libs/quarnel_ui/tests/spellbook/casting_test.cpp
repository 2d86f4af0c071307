// Casting, targeting and spell pick-up through a real interpreter: what goes onto the shared call
// queue, the name-and-rank resolution, the cursor payloads, and the flags the game side feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/cursor/neighbours.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/spellbook/spellbook.hpp"
#include "quarnel_ui/script/unit/state.hpp"

#include "spellbook_fixture.hpp"

namespace {

using quarnel_ui::script::calls::ScriptCall;
using quarnel_ui::script::testing::spell;
using quarnel_ui::script::testing::SpellbookHost;
namespace spellbook = quarnel_ui::script::spellbook;
namespace payload = quarnel_ui::script::cursor::payload;

// The calls taken off the queue as "Cast(id,self)", "PetCast(id,self)", "Stop", "StopTargeting".
std::vector<std::string> take_calls(SpellbookHost& h) {
    // Takes the whole shared queue, so each use sees just the calls made since the last one. A
    // table of cases can therefore share one host. Any other kind of call becomes "other", so that
    // an unexpected one breaks the comparison instead of vanishing.
    std::vector<std::string> out;
    for (const ScriptCall& call : h.host.take_script_calls()) {
        // get_if answers null when the variant holds another kind, so the chain falls through to
        // the branch that fits.
        if (const auto* cast = std::get_if<ScriptCall::CastSpell>(&call.call))
            out.push_back("Cast(" + std::to_string(cast->spell) + "," + (cast->on_self ? "self" : "-") + ")");
        else if (const auto* pet = std::get_if<ScriptCall::CastPetSpell>(&call.call))
            out.push_back("PetCast(" + std::to_string(pet->spell) + "," + (pet->on_self ? "self" : "-") + ")");
        else if (std::holds_alternative<ScriptCall::SpellStopCasting>(call.call))
            out.push_back("Stop");
        else if (std::holds_alternative<ScriptCall::SpellStopTargeting>(call.call))
            out.push_back("StopTargeting");
        else
            out.push_back("other");
    }
    return out;
}

using Calls = std::vector<std::string>;

TEST(SpellbookCasting, CastSpellQueuesTheSlotsSpellWithItsSelfFlag) {
    SpellbookHost h;
    // The slots are the fixture's: 1 is Attack (6603), 2 the passive Frost Armor, 4 the second
    // Fireball (143), and the pet's are Bite and Growl. The third argument is read by meaning and
    // not by mere presence: 1, true, 'Yes' and 'y' set the self flag, while nil, 0 and false leave
    // it clear.
    const std::pair<const char*, Calls> cases[] = {
        {"CastSpell(1, 'spell')", {"Cast(6603,-)"}},
        {"CastSpell(2, 'spell')", {}},  // passive
        {"CastSpell(9, 'spell')", {}},  // no such slot
        {"CastSpell(4, 'spell', 1)", {"Cast(143,self)"}},
        {"CastSpell(4, 'spell', true)", {"Cast(143,self)"}},
        {"CastSpell(4, 'spell', 'Yes')", {"Cast(143,self)"}},
        {"CastSpell(4, 'spell', 'y')", {"Cast(143,self)"}},
        {"CastSpell(4, 'spell', nil)", {"Cast(143,-)"}},
        {"CastSpell(4, 'spell', 0)", {"Cast(143,-)"}},
        {"CastSpell(4, 'spell', false)", {"Cast(143,-)"}},
        {"CastSpell(1, 'pet')", {"PetCast(17253,-)"}},
        {"CastSpell(2, 'PET', 1)", {"PetCast(2649,self)"}},
    };
    for (const auto& [source, expected] : cases) {
        // The run must succeed even where nothing is expected on the queue: casting a passive or a
        // missing slot is silent, not an error.
        ASSERT_TRUE(h.host.run(source)) << source;
        EXPECT_EQ(take_calls(h), expected) << source;
    }
    // Slot 0 lies outside the accepted range and raises, unlike slot 9 above, which is a valid
    // number that no spell fills.
    EXPECT_NE(h.all("CastSpell(0, 'spell')").find("Invalid spell slot in CastSpell"), std::string::npos);
}

// Twelve ranks of one spell, stored out of order, with a passive and a look-alike around them.
spellbook::SpellBookState ranked_book() {
    // The id carries the rank, so an expected "Cast(112,-)" reads as rank 12 and "Cast(103,-)" as
    // rank 3.
    spellbook::SpellBookState book;
    std::vector<uint32_t> ranks(12);
    for (uint32_t i = 0; i < 12; ++i) ranks[i] = i + 1;
    // The seed is fixed, so a failure comes back with the same order of slots on the next run.
    std::mt19937 shuffle(7);
    std::shuffle(ranks.begin(), ranks.end(), shuffle);
    for (uint32_t rank : ranks) book.slots.push_back(spell("Frostbolt", 100 + rank, "Rank " + std::to_string(rank)));
    // A passive spell with a name of its own: asking for it must find nothing, although the name
    // matches exactly.
    spellbook::SpellSlotView passive = spell("Frost Ward", 900);
    passive.passive = true;
    book.slots.push_back(passive);
    // A match by the start of the name would pick this slot for "Frostbolt", since its rank 99
    // beats the real ranks.
    book.slots.push_back(spell("Frostbolts", 999, "Rank 99"));
    book.slots.push_back(spell("Attack", 6603));
    return book;
}

TEST(SpellbookCasting, CastSpellByNameFindsTheHighestOrTheNamedRank) {
    SpellbookHost h;
    // Replaces the book the fixture stored, so the slots and ids in this test are those of
    // ranked_book.
    h.host.set_spellbook(ranked_book());
    // Without a rank the highest number wins, which is 12 here; comparing the rank texts would put
    // "Rank 9" above "Rank 12". Letter case and the blanks around the name and the rank don't
    // matter, and text after the closing bracket is ignored. A given rank that no slot has casts
    // nothing rather than falling back to another rank.
    const std::pair<const char*, Calls> cases[] = {
        {"CastSpellByName('Frostbolt')", {"Cast(112,-)"}},
        {"CastSpellByName('fROSTBOLT')", {"Cast(112,-)"}},
        {"CastSpellByName('  Frostbolt \\t')", {"Cast(112,-)"}},
        {"CastSpellByName('Frostbolt(Rank 3)')", {"Cast(103,-)"}},
        {"CastSpellByName(' frostbolt  ( rank 3 ) ')", {"Cast(103,-)"}},
        {"CastSpellByName('Frostbolt(Rank 3), and more words')", {"Cast(103,-)"}},
        {"CastSpellByName('Frostbolt(Rank 3)', 1)", {"Cast(103,self)"}},
        {"CastSpellByName('Frostbolt(Rank 13)')", {}},
        {"CastSpellByName('Frostbolt()')", {}},  // an empty rank: no slot has one
        {"CastSpellByName('Frostbolt(Rank 3')", {}},  // the "(" has no ")" after it: taken whole
        {"CastSpellByName('Frostbolt)Rank 3(')", {}},
        {"CastSpellByName('Attack')", {"Cast(6603,-)"}},
        {"CastSpellByName('Attack()')", {}},  // a slot without a rank never matches a given rank
        {"CastSpellByName('Frost Ward')", {}},  // passive spells are never named
        {"CastSpellByName('Frost')", {}},
        {"CastSpellByName('')", {}},
        {"CastSpellByName(' \\t ')", {}},
        {"CastSpellByName('(Rank 3)')", {}},
        {"CastSpellByName(12)", {}},
    };
    for (const auto& [source, expected] : cases) {
        ASSERT_TRUE(h.host.run(source)) << source;
        EXPECT_EQ(take_calls(h), expected) << source;
    }
    // A missing argument, nil and a table raise an error. The number 12 in the table above is
    // accepted as a name instead, and simply finds no spell.
    for (const char* source : {"CastSpellByName()", "CastSpellByName({})", "CastSpellByName(nil)"}) {
        EXPECT_NE(h.all(source).find("bad argument #1"), std::string::npos) << source;
        EXPECT_TRUE(take_calls(h).empty());
    }
}

TEST(SpellbookCasting, RankTiesGoToTheLaterSlot) {
    spellbook::SpellBookState book;
    // Ids count up with the slots, so the expected id tells which of several equal candidates won.
    // The two Heal slots have the same name and rank, and id 2 must win as the later one.
    book.slots = {spell("Heal", 1, "Rank 2"), spell("Heal", 2, "Rank 2"), spell("Shield", 3, "Apprentice"),
                  spell("Shield", 4, "Journeyman"), spell("Shield", 5), spell("Nova", 6, "Rank 99999999999")};
    // This passive slot has the name and rank of the Heal pair and stands behind both. It would
    // win the tie if passive spells were not skipped first.
    spellbook::SpellSlotView passive_last = spell("Heal", 7, "Rank 2");
    passive_last.passive = true;
    book.slots.push_back(passive_last);
    // This rank still fits in 32 bits and stands in a later slot, yet must lose to id 6. If
    // 99999999999 wrapped round it would become 1215752191, and this slot would win.
    book.slots.push_back(spell("Nova", 8, "Rank 4000000000"));
    const std::pair<const char*, std::optional<uint32_t>> cases[] = {
        {"Heal", 2},
        {"Shield", 5},  // no digits anywhere: all rank 0, the last wins
        {"Shield(journeyman)", 4},
        {"Nova", 6},  // a rank too long for 32 bits counts as the largest
        {"Heal(Rank 2)", 2},
        {"heal (Rank 2)x", 2},
    };
    for (const auto& [text, expected] : cases) {
        // Asks the resolver directly, without the interpreter, so a failure here lies in the name
        // matching and not in the argument reading.
        const std::optional<spellbook::SpellSlotView> found = spellbook::resolve_spell_by_name(book, text);
        // Reduces the found slot to its id, so that finding nothing compares as an empty optional.
        EXPECT_EQ(found ? std::optional(found->spell_id) : std::nullopt, expected) << text;
    }
}

TEST(SpellbookCasting, PickupSpellPutsTheSlotOnAnEmptyCursor) {
    SpellbookHost h;
    // Drops whatever was queued while the host was set up, so the list below holds just the
    // pick-up's own events.
    h.take_event_names();
    EXPECT_EQ(h.all("PickupSpell(1, 'spell')"), "true");
    // The cursor's own event comes first, then the one for the action bar's grid. The pet book's
    // pick-up in the next test uses a different second event.
    EXPECT_EQ(h.take_event_names(), (std::vector<std::string>{"CURSOR_UPDATE", "ACTIONBAR_SHOWGRID"}));
    EXPECT_EQ(h.host.cursor_payload(), (quarnel_ui::script::cursor::CursorPayload{
                                           payload::Spell{"spell", "Interface\\Icons\\Attack", 1, 6603, false}}));
    // a busy cursor keeps what it holds
    EXPECT_EQ(h.all("PickupSpell(3, 'spell')"), "false");
    // A refused pick-up must fire nothing, and the Attack spell stays on the cursor.
    EXPECT_TRUE(h.take_event_names().empty());
    EXPECT_EQ(std::get<payload::Spell>(*h.host.cursor_payload()).spell_id, 6603u);

    // The cursor has to be emptied first, or the next pick-up would be refused as busy and would
    // say nothing about passive spells.
    h.host.clear_cursor_payload();
    h.take_event_names();
    EXPECT_EQ(h.all("PickupSpell(2, 'spell')"), "true");  // passive spells go on the cursor too
    EXPECT_TRUE(std::get<payload::Spell>(*h.host.cursor_payload()).passive);
    h.host.clear_cursor_payload();
    // A slot beyond the book answers false without an error and leaves the cursor empty, whereas
    // leaving out the book type raises.
    EXPECT_EQ(h.all("PickupSpell(9, 'spell')"), "false");
    EXPECT_FALSE(h.host.cursor_payload());
    EXPECT_NE(h.all("PickupSpell(1)").find("Invalid spell slot in PickupSpell"), std::string::npos);
}

TEST(SpellbookCasting, PickupSpellFromThePetBookTakesOnlyActionsOfTypesOneToSeven) {
    SpellbookHost h;
    spellbook::PetBookState pet;
    spellbook::SpellSlotView bite = spell("Bite", 17253);
    // The top byte 0xC1 is 0xC0 plus type 1. The slot is taken, so the type must be read without
    // the two highest bits.
    bite.action = 0xC100'0000u | 17253;  // autocast bits above the type
    bite.texture = "Interface\\Icons\\Bite";
    // Type 7 is the last one accepted. The slot has spell id 0, so the pick-up goes by the action
    // and not by the spell.
    spellbook::SpellSlotView seven = spell("Stay", 0);
    seven.action = 0x0700'0001u;
    seven.passive = true;
    spellbook::SpellSlotView none = spell("Nothing", 0);
    // Type 8 is one past the accepted range and marks its upper edge.
    spellbook::SpellSlotView eight = spell("Eight", 0);
    eight.action = 0x0800'0000u;
    pet.slots = {bite, seven, none, eight};
    h.host.set_pet_book(pet);
    h.take_event_names();
    // Both are asked for while the cursor is empty, so the refusals come from the slots and not
    // from a busy cursor.
    EXPECT_EQ(h.all("PickupSpell(3, 'pet'), PickupSpell(4, 'pet')"), "false,false");
    EXPECT_FALSE(h.host.cursor_payload());
    EXPECT_EQ(h.all("PickupSpell(1, 'pet')"), "true");
    // The payload carries the whole action word, autocast bits included, and not just the type or
    // the spell id.
    EXPECT_EQ(h.host.cursor_payload(), (quarnel_ui::script::cursor::CursorPayload{
                                           payload::PetAction{"Interface\\Icons\\Bite", 0, 0xC100'0000u | 17253, false}}));
    EXPECT_EQ(h.take_event_names(), (std::vector<std::string>{"CURSOR_UPDATE", "PET_BAR_SHOWGRID"}));
    h.host.clear_cursor_payload();
    EXPECT_EQ(h.all("PickupSpell(2, 'pet')"), "true");
    EXPECT_TRUE(std::get<payload::PetAction>(*h.host.cursor_payload()).passive);
}

TEST(SpellbookCasting, AutocastTogglesAreQueuedForAllowedPetSpellsOnly) {
    SpellbookHost h;
    // Growl in pet slot 2 has autocast not allowed, slot 3 is beyond the pet book, and the spell
    // book has no autocast. That leaves the first and the last call, and 'PET' names the same book
    // as 'pet'.
    ASSERT_TRUE(h.host.run("ToggleSpellAutocast(1, 'pet') ToggleSpellAutocast(2, 'pet') ToggleSpellAutocast(3, 'pet') "
                           "ToggleSpellAutocast(1, 'spell') ToggleSpellAutocast(1, 'PET')"));
    // Both toggles of the same spell stay on the queue as separate entries; they neither merge nor
    // cancel out.
    EXPECT_EQ(h.host.take_pet_spell_autocasts(), (std::vector<uint32_t>{17253, 17253}));
    EXPECT_TRUE(h.host.take_pet_spell_autocasts().empty());
    EXPECT_EQ(h.all("GetSpellAutocast(1, 'pet')"), "1,nil");  // nothing changes locally
    EXPECT_NE(h.all("ToggleSpellAutocast()").find("Invalid spell slot in ToggleSpellAutocast"), std::string::npos);
}

TEST(SpellbookCasting, StopsQueueWhileTheFedFlagsAreSet) {
    SpellbookHost h;
    // While neither flag is set the stops answer nil and put nothing on the queue.
    EXPECT_EQ(h.all("SpellStopCasting(), SpellStopTargeting(), SpellIsTargeting()"), "nil,nil,nil");
    EXPECT_TRUE(take_calls(h).empty());
    h.host.set_casting(true);
    h.host.set_spell_targeting(true);
    // A stop does not clear its flag: the second SpellStopCasting still answers 1, and
    // SpellIsTargeting is still true after SpellStopTargeting. The flags change when the game side
    // feeds new ones, so repeated stops queue repeated calls.
    EXPECT_EQ(h.all("SpellStopCasting(), SpellStopCasting(), SpellStopTargeting(), SpellIsTargeting()"),
              "1,1,1,true");
    EXPECT_EQ(take_calls(h), (Calls{"Stop", "Stop", "StopTargeting"}));
    // The stops keep their place among the other calls, and the by-kind takes leave those.
    ASSERT_TRUE(h.host.run("CastSpell(1, 'spell') SpellStopCasting() CastSpell(1, 'pet') SpellStopTargeting()"));
    // Takes the "Stop" out of the middle of the queue and leaves the calls on either side of it in
    // place.
    EXPECT_TRUE(h.host.take_spell_stop());
    // Each pair is the spell id and the self flag, which is false because the call had no third
    // argument.
    EXPECT_EQ(h.host.take_pet_spell_casts(), (std::vector<std::pair<uint32_t, bool>>{{17253, false}}));
    // The player's cast and the targeting stop are left, still in the order the script made them.
    EXPECT_EQ(take_calls(h), (Calls{"Cast(6603,-)", "StopTargeting"}));
}

TEST(SpellbookCasting, SpellTargetingEndsTheRepairMode) {
    SpellbookHost h;
    h.host.set_repair_cursor(true);
    // Feeding false must leave the repair cursor alone; it is the change to true that ends it.
    h.host.set_spell_targeting(false);
    EXPECT_TRUE(h.host.model_mut()->cursor_world->repair_cursor);
    h.host.set_spell_targeting(true);
    EXPECT_FALSE(h.host.model_mut()->cursor_world->repair_cursor);
}

TEST(SpellbookCasting, SpellCanTargetUnitAsksTheTargetableSet) {
    SpellbookHost h;
    // The pet's guid is not set, so 'pet' is a known unit name with nobody behind it.
    quarnel_ui::script::unit::UnitGuids guids;
    guids.player = 10;
    guids.target = 20;
    h.host.set_unit_guids(guids);
    // Holds the target's guid but not the player's 10, so the two units must get different
    // answers.
    const uint64_t targetable[] = {20};
    h.host.set_spell_targetable_units(targetable);
    EXPECT_EQ(h.all("SpellCanTargetUnit('target'), SpellCanTargetUnit('player'), SpellCanTargetUnit('pet')"),
              "true,nil,nil");
    // An unknown unit name raises, while a known name without a unit answers nil as above.
    EXPECT_NE(h.all("SpellCanTargetUnit('bogus')").find("Unknown unit name: bogus"), std::string::npos);
    for (const char* source : {"SpellCanTargetUnit()", "SpellCanTargetUnit({})"})
        EXPECT_NE(h.all(source).find("Usage: SpellCanTargetUnit(\"unit\")"), std::string::npos) << source;
    // An emptied set turns the same target from true to nil, so the answer follows the latest set
    // fed.
    h.host.set_spell_targetable_units({});
    EXPECT_EQ(h.all("SpellCanTargetUnit('target')"), "nil");
}

}  // namespace
