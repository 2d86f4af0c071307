// The unit-token grammar, the token check, the two-unit pick, the unnamed-unit name and the
// resolution of tokens through the GUID table.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <lua.hpp>

#include "../host_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/unit/resolve.hpp"
#include "quarnel_ui/script/unit/state.hpp"

namespace quarnel_ui::script::unit {
namespace {

// A typed empty result, so comparisons below set one optional of GUID against another instead of
// against a bare nullopt.
constexpr std::optional<uint64_t> kNone = std::nullopt;

}  // namespace

// gtest prints the outcomes of a failed comparison.
inline void PrintTo(const Resolution& r, std::ostream* out) {
    // gtest finds PrintTo by argument-dependent lookup, which does not follow the implicit
    // using-directive of an unnamed namespace. These overloads therefore stand between the two
    // unnamed blocks; moved inside one, they would no longer be found that way.
    if (const auto* guid = std::get_if<uint64_t>(&r)) *out << "guid " << *guid;
    else *out << (std::holds_alternative<NoUnit>(r) ? "no unit" : "not a token");
}
// The base is printed as the number of its enumerator and the index is zero-based, so
// "raid5target" would end in "index 4 chain 1".
inline void PrintTo(const ParsedToken& p, std::ostream* out) {
    if (const auto* ref = std::get_if<UnitRef>(&p))
        *out << "base " << int(ref->base) << " index " << ref->index << " chain " << ref->chain;
    else *out << (std::holds_alternative<UnknownToken>(p) ? "unknown" : "malformed");
}

namespace {

TEST(UnitTokens, ParsesTheGrammar) {
    struct Case {
        std::string_view text;
        // A UnitRef holds the base, a zero-based index and the number of "target" suffixes after
        // the base.
        ParsedToken want;
    };
    // The index is the number in the text minus one, in 32-bit unsigned arithmetic:
    // "raid5targettarget" gives 4 with chain 2, while "party0" and a bare "party" wrap to
    // 4294967295. Text whose beginning matches no base is unknown. Text that has a base but goes
    // on with something the grammar does not take is malformed, and so is the empty text.
    const Case cases[] = {
        {"player", UnitRef{UnitBase::Player, 0, 0}},
        {"Target", UnitRef{UnitBase::Target, 0, 0}},
        {"TARGET", UnitRef{UnitBase::Target, 0, 0}},
        {"targettargettarget", UnitRef{UnitBase::Target, 0, 2}},
        {"party1TARGET", UnitRef{UnitBase::Party, 0, 1}},
        {"party2targettarget", UnitRef{UnitBase::Party, 1, 2}},
        {"raid5targettarget", UnitRef{UnitBase::Raid, 4, 2}},
        {"partypet1", UnitRef{UnitBase::PartyPet, 0, 0}},
        {"raidpet40target", UnitRef{UnitBase::RaidPet, 39, 1}},
        {"mouseovertarget", UnitRef{UnitBase::Mouseover, 0, 1}},
        {"party0", UnitRef{UnitBase::Party, 4294967295u, 0}},
        {"party", UnitRef{UnitBase::Party, 4294967295u, 0}},
        {"raid0", UnitRef{UnitBase::Raid, 4294967295u, 0}},
        {"party5", UnitRef{UnitBase::Party, 4, 0}},
        {"party4294967297", UnitRef{UnitBase::Party, 0, 0}},  // the number wraps modulo 2^32
        {"npc", UnitRef{UnitBase::Npc, 0, 0}},
        {"NPC", UnitRef{UnitBase::Npc, 0, 0}},
        {"npctarget", UnknownToken{}},  // "npc" takes no suffix
        {"focus", UnknownToken{}},
        {"pe", UnknownToken{}},
        {"", MalformedToken{}},
        {"party1pet", MalformedToken{}},
        {"pet1", MalformedToken{}},  // bases without an index read no digits
        {"targetx", MalformedToken{}},
        {"player1", MalformedToken{}},
        {"playerfoo", MalformedToken{}},
        {"targettarg", MalformedToken{}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_unit_token(c.text), c.want) << c.text;

    // The second value is how many characters the base took, which is where the digits start.
    // "partypet2" must give 8, not 5, so the longer base has to win over "party".
    EXPECT_EQ(base_of("partypet2"), (std::pair{UnitBase::PartyPet, size_t(8)}));
    EXPECT_EQ(base_of("RAIDPET"), (std::pair{UnitBase::RaidPet, size_t(7)}));
    // "npc" is not a base here although parse_unit_token accepts it as a whole word, which is why
    // "npctarget" ends up unknown rather than as a chain.
    EXPECT_EQ(base_of("npc"), std::nullopt);
}

TEST(UnitTokens, CheckAcceptsUnitWordsAndNamesTheRest) {
    // The check asks less than the grammar does: "playerfoo" is malformed and "raid99" lies beyond
    // a usual roster, yet both pass because they begin with a known unit word.
    for (const char* ok : {"", "pet", "NPC", "playerfoo", "raid99", "party1target"}) {
        EXPECT_TRUE(check_unit_token(std::string_view(ok)).has_value()) << ok;
        EXPECT_EQ(token_recognised(ok), *ok != '\0') << ok;  // the empty text is not recognised
    }
    // An absent token passes like the empty one; the check complains about wrong words, not about
    // missing ones.
    EXPECT_TRUE(check_unit_token(std::nullopt).has_value());
    for (const char* bad : {"pe", "focus", "npctarget", "Foo"}) {
        const auto checked = check_unit_token(std::string_view(bad));
        ASSERT_FALSE(checked.has_value()) << bad;
        // The message repeats the text as it was written, so "Foo" keeps its capital.
        EXPECT_EQ(checked.error().message, std::string("Unknown unit name: ") + bad);
        EXPECT_FALSE(token_recognised(bad)) << bad;
    }
}

// "player" is recognised in any case but is picked just when the other argument is absent. The
// picked text keeps its spelling, so "PLAYER" comes back as "PLAYER", and two absent arguments
// give no token.
TEST(UnitTokens, PickPrefersTheOtherUnitOverThePlayer) {
    using Opt = std::optional<std::string_view>;
    struct Case {
        Opt a, b;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"player", "target", "target"}, {"target", "player", "target"}, {std::nullopt, "pet", "pet"},
        {"PLAYER", std::nullopt, "PLAYER"}, {"Player", "party1", "party1"}, {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pick_unit_token(c.a, c.b), c.want) << c.a.value_or("-") << "/" << c.b.value_or("-");
}

TEST(UnitTokens, UnknownObjectFallsBackForAnythingButText) {
    UiScript host = testing::bare_host();
    lua_State* L = host.lua();
    struct Case {
        const char* setup;
        const char* want;
    };
    // A number counts as text and is turned into "42". An empty string does not count as a name
    // and gives the fallback, as a table or nil does.
    const Case cases[] = {
        {"UNKNOWNOBJECT = 'Unknown'", "Unknown"}, {"UNKNOWNOBJECT = 42", "42"},
        {"UNKNOWNOBJECT = ''", "Unknown Being"},  {"UNKNOWNOBJECT = {}", "Unknown Being"},
        {"UNKNOWNOBJECT = nil", "Unknown Being"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(host.run(c.setup).has_value()) << c.setup;
        // unknownobject must push exactly one value whatever the global holds, so the height is
        // compared with the one taken before the call.
        const int top = lua_gettop(L);
        unknownobject(L);
        ASSERT_EQ(lua_gettop(L), top + 1) << c.setup;
        // The type has to be checked before lua_tostring below, because lua_tostring turns a
        // number on the stack into a string and would hide a result of the wrong type.
        EXPECT_EQ(lua_type(L, -1), LUA_TSTRING) << c.setup;
        EXPECT_STREQ(lua_tostring(L, -1), c.want) << c.setup;
        lua_pop(L, 1);
    }
    // The loop left the global nil, so the number is set again. Converting the global's own value
    // in place would change what scripts see later, and the type assertion guards against that.
    ASSERT_TRUE(host.run("UNKNOWNOBJECT = 42").has_value());
    unknownobject(L);
    lua_pop(L, 1);
    EXPECT_TRUE(host.run("assert(type(UNKNOWNOBJECT) == 'number')").has_value());  // the global keeps its type
}

TEST(UnitTokens, ResolvesBasesChainsAndRosterBounds) {
    UnitGuids g;
    g.player = 1;
    g.pet = 2;
    g.target = 10;
    g.npc = 30;
    g.mouseover = 40;
    // A GUID of 0 marks an empty slot, so "party2" names no unit although its index is in range.
    g.party = {100, 0, 300, 400};
    g.party_pets = {101, 0, 0, 0};
    // The raid bound is the length of the vector, not a fixed 40: with 41 entries "raid41"
    // resolves and "raid42" does not.
    g.raid.assign(41, 0);
    g.raid[0] = 500;
    g.raid[40] = 541;
    g.raid_pets = {600};
    // Each pair maps a unit's GUID to the GUID of its target, and every suffix is one lookup.
    // "party1targettarget" goes from 100 to 10 and then to 11.
    g.targets = {{10, 11}, {11, 12}, {100, 10}, {12, 0}};

    const Resolution none = NoUnit{};
    struct Case {
        std::string_view text;
        Resolution want;
    };
    // NoUnit covers empty slots, indexes past the roster, broken chains and malformed text such as
    // "party1pet". NotAToken is kept for words that no unit token starts with. "party0" needs no
    // rule of its own, since its wrapped index lies past the end of the party.
    const Case cases[] = {
        {"player", 1u}, {"pet", 2u}, {"target", 10u}, {"npc", 30u},
        {"mouseover", none},  // not a key of the targets map
        {"party1", 100u}, {"Party1", 100u}, {"party2", none}, {"party4", 400u}, {"party5", none}, {"party0", none},
        {"party4294967297", 100u}, {"partypet1", 101u}, {"raid1", 500u}, {"raid41", 541u}, {"raid42", none},
        {"raidpet1", 600u}, {"raidpet2", none},
        {"targettarget", 11u}, {"targettargettarget", 12u}, {"targettargettargettarget", none},  // 12 -> 0
        {"party1targettarget", 11u}, {"playertarget", none},  // the player is no key
        {"party1pet", none}, {"focus", NotAToken{}},
    };
    for (const Case& c : cases) EXPECT_EQ(g.resolve(c.text), c.want) << c.text;

    // A chain stops at a GUID the map does not know, and an empty map answers no chain at all.
    UnitGuids chain;
    chain.target = 0xA;
    chain.targets = {{0xA, 0xB}, {0xB, 0xC}};
    EXPECT_EQ(chain.resolve_unit(UnitBase::Target, 0, 2), 0xCu);
    // Without the pair for 0xB the second step fails, and the answer is empty rather than the last
    // GUID that was reached.
    chain.targets = {{0xA, 0xB}};
    EXPECT_EQ(chain.resolve_unit(UnitBase::Target, 0, 2), kNone);
    chain.targets.clear();
    EXPECT_EQ(chain.resolve_unit(UnitBase::Target, 0, 1), kNone);
    // With no suffix the map is not consulted, so an empty map does no harm.
    EXPECT_EQ(chain.resolve_unit(UnitBase::Target, 0, 0), 0xAu);

    // "pet" needs a known player; "mouseover" needs the pointer's unit among the followed ones.
    UnitGuids lone;
    lone.pet = 2;
    lone.mouseover = 40;
    lone.targets = {{40, 41}};
    EXPECT_EQ(lone.resolve_unit(UnitBase::Pet, 0, 0), kNone);
    // resolve_unit returns the pointer's GUID because 40 is a key of the map; in the table above
    // the same GUID was no key and gave no unit.
    EXPECT_EQ(lone.resolve_unit(UnitBase::Mouseover, 0, 0), 40u);
    EXPECT_EQ(lone.resolve_unit(UnitBase::Mouseover, 0, 1), 41u);
}

TEST(UnitTokens, GuidOfReportsUnknownWordsOnly) {
    UnitGuids g;
    g.target = 9;
    // The outer result tells an unknown word from a known one, the inner optional tells whether a
    // unit stands behind it. An unexpected error becomes 0xBAD, so the comparison at the call
    // fails too instead of an absent value being read.
    const auto known = [&g](std::string_view text) {
        const auto guid = g.guid_of(text);
        EXPECT_TRUE(guid.has_value()) << text;
        return guid.value_or(std::optional<uint64_t>{0xBAD});
    };
    EXPECT_EQ(known("TARGET"), std::optional<uint64_t>{9});
    // Malformed text that begins with a unit word is not an error here: it gives an empty GUID,
    // just like the empty slot of "party1" below.
    EXPECT_EQ(known("targetx"), kNone);
    EXPECT_EQ(known("party1"), kNone);
    const auto unknown = g.guid_of("Focus");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_EQ(unknown.error().message, "Unknown unit name: Focus");
    // resolve tells the same two cases apart by its alternatives and needs no error message.
    EXPECT_EQ(g.resolve("Focus"), Resolution{NotAToken{}});
    EXPECT_EQ(g.resolve("targetx"), Resolution{NoUnit{}});
}

TEST(UnitTokens, ChainEndGuidsAreSortedAndDistinct) {
    UiScript host = testing::bare_host();
    UnitGuids g;
    g.targets = {{1, 7}, {2, 0}, {3, 7}, {4, 5}};
    // The table itself keeps duplicates; sorting and removing them is left to the host, which
    // turns 7, 7, 5 into 5, 7 below.
    EXPECT_EQ(g.chain_ends(), (std::vector<uint64_t>{7, 7, 5}));  // map order, zeros dropped
    EXPECT_TRUE(host.chain_end_guids().empty());
    host.set_unit_guids(g);
    EXPECT_EQ(host.chain_end_guids(), (std::vector<uint64_t>{5, 7}));
}

}  // namespace
}  // namespace quarnel_ui::script::unit
