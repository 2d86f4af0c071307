// Reactions between templates, reputation slots, names and race teams.
#include <gtest/gtest.h>

#include "quarnel_formats/factions.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using quarnel_fixtures::DbcCell;
using quarnel_fixtures::DbcWriter;
using namespace quarnel_formats::factions;

// The arguments are ordered for short calls: faction and masks first, lists last. FactionTemplate
// itself takes enemies and friends first, so the order changes here.
FactionTemplate tmpl(uint32_t faction, uint32_t group = 0, uint32_t friend_group = 0, uint32_t enemy_group = 0,
                     std::array<uint32_t, 4> enemies = {}, std::array<uint32_t, 4> friends = {}) {
    return FactionTemplate{enemies, friends, faction, group, friend_group, enemy_group};
}

TEST(Factions, ReactionRules) {
    const auto a = tmpl(1, 0x1);
    // Faction 1 stands after a 0 in the enemy list and is therefore not seen.
    EXPECT_EQ(tmpl(2, 0, 0, 0, {0, 1, 0, 0}).reaction_toward(a), Neutral);  // the list ends at the first 0
    const auto b = tmpl(2, 0x2, 0, 0, {}, {1, 0, 0, 0});
    // Only b lists a as a friend, yet both directions are friendly: the friend list is read from
    // either side.
    EXPECT_EQ(a.reaction_toward(b), Friendly);
    EXPECT_EQ(b.reaction_toward(a), Friendly);
    // Group 0x2 is in both the friend and the enemy mask.
    EXPECT_EQ(tmpl(3, 0, 0x2, 0x2).reaction_toward(b), Hostile);  // hostile before friendly
    const auto hater = tmpl(4, 0, 0, 0, {1, 0, 0, 0});
    // Enemy lists work one way: hater lists faction 1, but a does not become hostile in return.
    EXPECT_EQ(a.reaction_toward(hater), Neutral);
    EXPECT_EQ(hater.reaction_toward(a), Hostile);
}

TEST(Factions, SlotsPickOppositeEnds) {
    FactionInfo f;
    // Race r is bit r - 1, so race 2 matches slots 0 and 2.
    f.race_masks = {1u << 1, 0, 1u << 1, 0};
    f.class_masks = {0, 0, 0, 0};
    f.base = {100, 0, 300, 0};
    f.flags = {0, 0, 4, 0};
    // Of the two matching slots the last one counts here, and base and default flags follow it:
    // 300 and 4.
    EXPECT_EQ(f.slot_for(2, 1), 2u);
    EXPECT_EQ(f.base_for(2, 1), 300);
    EXPECT_EQ(f.default_flags_for(2, 1), 4u);
    // The tooltip uses the first matching slot instead. Slot 2 carries flag 4 and slot 0 carries
    // none, so the two choices can be told apart.
    EXPECT_TRUE(f.tooltip_shows_for(2, 1));  // slot 0's flags
    // Slots 1 and 3 have neither a race nor a class mask, and such a slot matches nobody instead
    // of everybody.
    EXPECT_EQ(f.slot_for(3, 1), std::nullopt);
    EXPECT_EQ(f.base_for(3, 1), 0);
    EXPECT_FALSE(f.tooltip_shows_for(3, 1));
    FactionInfo any_race;
    // With only a class mask set, every race matches. Class 4 is bit 3, so class 3 finds no slot.
    any_race.class_masks = {1u << 3, 0, 0, 0};
    EXPECT_EQ(any_race.slot_for(7, 4), 0u);
    EXPECT_EQ(any_race.slot_for(7, 3), std::nullopt);
    FactionInfo first;
    first.race_masks = {1, 0, 0, 0};
    // Race 0 is handled like race 1, although r - 1 would not give a valid bit for it.
    EXPECT_EQ(first.slot_for(0, 1), first.slot_for(1, 1));
}

TEST(Factions, LoadsTheFourTables) {
    DbcWriter templates(14);
    templates.row({1, 10, 0, 0x4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    templates.row({2, 20, 0, 0x2});
    templates.row({3, 30, 0, 0x1});
    DbcWriter factions(37);
    std::vector<DbcCell> f(37, DbcCell(0));
    // Columns 19 to 26 and 28 to 35 are texts, the name and the description in eight locales each;
    // 27 and 36 are the numbers that close the two blocks.
    for (size_t c = 19; c <= 36; ++c) f[c] = (c == 27 || c == 36) ? DbcCell(0) : DbcCell(std::string());
    f[0] = 10;
    // Column 1 decides whether the faction has reputation: 5 here, and -1 for faction 11, which
    // reputation_faction then leaves out.
    f[1] = 5;
    f[19] = "Stormwind";
    f[28] = "The city";
    factions.row(f);
    f[0] = 11;
    f[1] = -1;
    // The row is reused, so both texts must be cleared or faction 11 would take over the name and
    // description of faction 10.
    f[19] = DbcCell(std::string());
    f[28] = DbcCell(std::string());
    factions.row(f);
    DbcWriter groups(12);
    // Column 1 is the MaskID, column 2 the internal name and column 3 the shown name.
    groups.row({1, 1, "Player", "Players"});
    groups.row({2, 2, "Alliance", "Alliance"});
    groups.row({3, 3, "HordeInternal", ""});
    DbcWriter races(29);
    std::vector<DbcCell> race(29, DbcCell(0));
    for (size_t c : {15u, 26u, 27u, 28u}) race[c] = DbcCell(std::string());
    // Pairs of race and template. Template 99 does not exist, and race 300 is there to be left
    // out.
    for (auto [id, t] : {std::pair{1u, 1u}, {2u, 2u}, {3u, 99u}, {300u, 1u}}) {
        race[0] = id;
        race[2] = t;
        races.row(race);
    }
    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\FactionTemplate.dbc", templates.bytes()},
                                {"DBFilesClient\\Faction.dbc", factions.bytes()},
                                {"DBFilesClient\\FactionGroup.dbc", groups.bytes()},
                                {"DBFilesClient\\ChrRaces.dbc", races.bytes()}});
    auto cat = load_faction_catalog(data.chain());
    ASSERT_TRUE(cat) << cat.error().to_string();
    EXPECT_EQ(cat->get_template(2)->faction, 20u);
    EXPECT_EQ(cat->race_template(1)->faction, 10u);
    EXPECT_EQ(cat->race_template(3), nullptr);
    // Race 3 is still listed here although its template cannot be found; the list holds what the
    // race rows say.
    EXPECT_EQ(cat->race_template_ids().size(), 3u);  // race 300 left out
    EXPECT_TRUE(cat->reputation_faction(10));
    EXPECT_EQ(cat->reputation_faction(11), nullptr);
    EXPECT_EQ(cat->reputation_factions().size(), 1u);
    EXPECT_EQ(cat->faction_name(10), "Stormwind");
    EXPECT_EQ(cat->faction_description(10), "The city");
    EXPECT_EQ(cat->faction_name(11), std::nullopt);
    // MaskID n is bit value 1 << n: mask 6 tries bit value 2 (MaskID 1) first
    EXPECT_EQ(cat->faction_group_name(6), "Players");
    // Bit value 4 is 1 << 2, so this is the row with MaskID 2.
    EXPECT_EQ(cat->faction_group_name(4), "Alliance");
    EXPECT_EQ(cat->faction_group_internal_name(2), "Player");
    EXPECT_EQ(cat->faction_group_name(8), std::nullopt);  // the nameless row is absent
    EXPECT_EQ(cat->faction_group_name(0), std::nullopt);

    auto teams = quarnel_formats::race_pvp_team::load_race_pvp_teams(data.chain());
    ASSERT_TRUE(teams);
    EXPECT_EQ(teams->at(1), 0);
    EXPECT_EQ(teams->at(2), 1);
    // Race 3 keeps an entry, and -1 marks that no team could be worked out from its missing
    // template.
    EXPECT_EQ(teams->at(3), -1);

    // The first three tables are present, so the load gets as far as the races before it fails.
    quarnel_fixtures::MemoryChain partial({{"DBFilesClient\\FactionTemplate.dbc", templates.bytes()},
                                   {"DBFilesClient\\Faction.dbc", factions.bytes()},
                                   {"DBFilesClient\\FactionGroup.dbc", groups.bytes()}});
    EXPECT_EQ(load_faction_catalog(partial.chain()).error().message(), "reading DBFilesClient\\ChrRaces.dbc");
}

}  // namespace
