// The arena tables: the look-ups over them (ladders, wave pools, pressure, offers, evolutions,
// labels, banners, rosters), the invariants the rest of the arena leans on, and spot rows of
// every table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/arena/skarrow/data.hpp"

namespace quarnel_app::skarrow::data {
namespace {

using Ids = std::vector<std::string_view>;

// Searches the base table alone. Evolved spells live in EVOLVED and give false here, which the
// evolution test relies on to show that they cannot be reached as ordinary abilities.
bool is_ability(std::string_view id) { return std::ranges::find(ABILITIES, id, &AbilityDef::id) != ABILITIES.end(); }

// ---- ladder -------------------------------------------------------------------------------------

TEST(SkarrowLadder, ThirteenFoesSpreadOverTheThirtyDefaultRows) {
    // The Dark Portal has 13 foes; each lands at g = i / 12 × 29 on the running maxima of ENEMIES.
    // Foe 6 sits halfway between rows 14 and 15; foe 11's damage is exactly 39.5 and rounds up.
    struct Want {
        float health, damage;
        std::uint32_t experience;
    };
    // With 13 foes the first sits on row 0 and the last on row 29. Foes 8 and 9 land at g = 19.33
    // and 21.75, where the running maximum of health stays flat, so both get 220. Foe 1 lands at
    // 2.42 and its values are blended from rows 2 and 3. A change to any row of ENEMIES can move
    // these figures.
    const Want want[] = {{8, 2, 1},     {17, 3, 2},    {25, 8, 3},    {40, 11, 3},   {61, 13, 5},
                         {71, 14, 5},   {88, 16, 6},   {118, 20, 7},  {220, 28, 12}, {220, 28, 12},
                         {247, 31, 12}, {370, 40, 20}, {420, 44, 24}};
    const auto& zone = MAPS[1];
    // Stops here if the zone's list changes length, since the loop below indexes want by the same
    // position.
    ASSERT_EQ(zone.foes.size(), std::size(want));
    const auto rows = ladder(zone.foes, ENEMIES);
    ASSERT_EQ(rows.size(), zone.foes.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].health, want[i].health);
        EXPECT_EQ(rows[i].damage, want[i].damage);
        EXPECT_EQ(rows[i].experience, want[i].experience);
        // Everything else is the zone foe's own.
        EXPECT_EQ(rows[i].name, zone.foes[i].name);
        EXPECT_EQ(rows[i].display, zone.foes[i].display);
        EXPECT_EQ(rows[i].level, zone.foes[i].level);
        EXPECT_EQ(rows[i].speed, zone.foes[i].speed);
        EXPECT_EQ(rows[i].scale, zone.foes[i].scale);
        EXPECT_EQ(rows[i].traits, zone.foes[i].traits);
    }
}

// Small made-up rungs keep the arithmetic checkable by hand and independent of the real tables.
// Each curve dips somewhere, so interpolating the raw values instead of the running maxima would
// give wrong numbers.
TEST(SkarrowLadder, RunningMaximaRideOverDipsAndHalvesRoundAway) {
    // Health dips at row 2, damage at rows 1 and 2, experience at row 1: each curve is taken alone.
    const EnemyDef rungs[] = {
        {.name = "a", .health = 10, .damage = 5, .experience = 4},
        {.name = "b", .health = 31, .damage = 3, .experience = 1},
        {.name = "c", .health = 20, .damage = 4, .experience = 9},
    };
    const Foe five[] = {{.name = "v"}, {.name = "w"}, {.name = "x"}, {.name = "y"}, {.name = "z"}};
    // Five foes over three rungs step by 2 / 4 = 0.5 of a row. Health at g = 0.5 is 10 + 0.5 × (31
    // − 10) = 20.5, and experience at g = 1.5 is 4 + 0.5 × (9 − 4) = 6.5. Rounding halves to even
    // would turn these into 20 and 6, so the two values pin the rounding mode.
    const auto rows = ladder(five, rungs);
    // g = 0, 0.5, 1, 1.5, 2 over maxima health 10, 31, 31 / damage 5, 5, 5 / experience 4, 4, 9.
    const float health[] = {10, 21, 31, 31, 31};  // 20.5 rounds up
    const std::uint32_t experience[] = {4, 4, 4, 7, 9};  // 6.5 rounds up
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].health, health[i]);
        EXPECT_EQ(rows[i].damage, 5.0f);
        EXPECT_EQ(rows[i].experience, experience[i]);
        EXPECT_EQ(rows[i].name, five[i].name);
    }
    // One foe takes the first row; no foes give no rows.
    const auto one = ladder(std::span(five, 1), rungs);
    // A single foe is an edge case of its own: the spacing i / (n − 1) would divide zero by zero,
    // yet the result has to be row 0.
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].health, 10.0f);
    EXPECT_TRUE(ladder({}, rungs).empty());
}

// ---- rosters ------------------------------------------------------------------------------------

TEST(SkarrowRoster, EveryZoneHasItsRosterAndPastTheEndIsTheLast) {
    const auto& all = rosters();
    ASSERT_EQ(all.size(), MAPS.size());
    // The Barrens has no lists of its own: the default ladders unchanged.
    const Roster& barrens = roster(0);
    // Zone 0 has empty lists in MAPS, so its roster has the lengths of ENEMIES and BOSSES rather
    // than zero. Its rows skip the interpolation, which is why row 22 may keep a health below that
    // of earlier rows.
    ASSERT_EQ(barrens.foes.size(), ENEMIES.size());
    ASSERT_EQ(barrens.bosses.size(), BOSSES.size());
    EXPECT_EQ(barrens.foes[22].name, "Silithid Swarmer");
    EXPECT_EQ(barrens.foes[22].health, 90.0f);  // not lifted by the running maxima
    EXPECT_EQ(barrens.bosses[5].experience, 500u);
    for (std::size_t z = 1; z < MAPS.size(); ++z) {
        SCOPED_TRACE(z);
        const Roster& r = roster(z);
        // Compares addresses: roster(z) has to hand out the entry held by rosters(), not a freshly
        // built copy.
        EXPECT_EQ(&r, &all[z]);
        ASSERT_EQ(r.foes.size(), MAPS[z].foes.size());
        ASSERT_EQ(r.bosses.size(), MAPS[z].bosses.size());
        EXPECT_GE(r.foes.size(), 13u);  // the wave pool needs at least three
        // Ends of every zone ladder: first row's values, last row's maxima.
        EXPECT_EQ(r.foes.front().health, ENEMIES.front().health);
        EXPECT_EQ(r.foes.back().health, 420.0f);
        EXPECT_EQ(r.bosses.front().health, BOSSES.front().health);
        // Running maxima never fall, so health along a zone's ladder may stay level but not drop.
        // Zone 0 is left out of this loop because its rows are the raw ones.
        for (std::size_t i = 1; i < r.foes.size(); ++i) EXPECT_GE(r.foes[i].health, r.foes[i - 1].health);
    }
    // A six-boss zone maps onto BOSSES row by row; Shimmering Flats' two take the ends.
    EXPECT_EQ(roster(2).bosses[3].health, BOSSES[3].health);
    // Two bosses over six rows land at g = 0 and g = 5, so the second takes the last row's 20000.
    // With six bosses the step is exactly one row, and boss 3 gets the health of row 3.
    EXPECT_EQ(roster(16).bosses[1].health, 20000.0f);
    EXPECT_EQ(&roster(99), &roster(16));
    // The largest index catches a bounds check that first adds one to it, since that sum would
    // wrap to 0 and look valid.
    EXPECT_EQ(&roster(std::numeric_limits<std::size_t>::max()), &roster(16));
}

// ---- wave pool and pressure ---------------------------------------------------------------------

TEST(SkarrowWavePool, ClimbsEveryThirtySecondsToTheTopThree) {
    struct Case {
        float seconds;
        std::size_t foes;
        std::size_t first;
    };
    // The expected starts fit a climb towards foes − 3 that is complete at 840 s and cut down to a
    // whole index. For 450 s and 30 foes, 450 / 840 × 27 = 14.46 gives 14; for 16 foes, 839 s
    // gives 12 and 840 s gives 13. Huge, negative and NaN times have to be dealt with before the
    // conversion to an index, as converting a float that does not fit an integer type is
    // undefined.
    const Case cases[] = {
        {0, 16, 0},     {29.9f, 16, 0}, {30, 16, 0},   {60, 16, 0},    {450, 30, 14},
        {839, 16, 12},  {840, 16, 13},  {5000, 16, 13}, {1e30f, 16, 13}, {-50, 16, 0},
        {std::numeric_limits<float>::quiet_NaN(), 16, 0}, {840, 2, 0},  {840, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s, " << c.foes << " foes");
        // The pool is three neighbouring indices, whatever the number of foes. For 2 or 0 foes it
        // still reads 0, 1, 2, so a caller has to bring a roster of at least three before using
        // them.
        const auto pool = wave_pool(c.seconds, c.foes);
        EXPECT_EQ(pool[0], c.first);
        EXPECT_EQ(pool[1], c.first + 1);
        EXPECT_EQ(pool[2], c.first + 2);
    }
}

TEST(SkarrowPressure, AliveGrowsPerMinuteUpToTheCap) {
    struct Case {
        Pressure pressure;
        float seconds;
        std::uint64_t alive;
    };
    const Pressure normal = DIFFICULTIES[0].pressure;
    // Normal starts at 20 and has 28 after a minute; at 8 a minute it reaches 20 + 15 × 8 = 140 at
    // 900 s and stays there, so 3600 s gives the same. The hand-made Pressure lists the cap, the
    // start and the growth per minute: at 70 s it is −5 + 6 × 70 / 60 = 2, well under its cap of
    // 10.
    const Case cases[] = {
        {normal, 0, 20},
        {normal, 60, 28},
        {normal, 900, 140},
        {normal, 3600, 140},
        {DIFFICULTIES[1].pressure, 30, 25},  // 21.5 + 4.3 rounds down
        {Pressure{10, -5, 6}, 0, 0},         // negative counts as none
        {Pressure{10, -5, 6}, 70, 2},
        {normal, std::numeric_limits<float>::quiet_NaN(), 0},
        {normal, -1e30f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s");
        // The result is unsigned, so a negative sum has to become 0 before the conversion; NaN and
        // −1e30 end up at 0 as well.
        EXPECT_EQ(c.pressure.alive(c.seconds), c.alive);
    }
}

// ---- offers and evolutions ----------------------------------------------------------------------

TEST(SkarrowOffers, NeedsAndExclusionsGateCards) {
    struct Case {
        std::string_view id;
        Ids owned;
        bool offered;
    };
    // A card has to pass two gates: what it needs is owned, and no owned spell is barred together
    // with it. Owning something else does not help, as ice_storm with frostbolt alone shows. The
    // bar counts from either side, so combustion is refused beside ice_barrier although the rule
    // stands in ice_barrier's row.
    const Case cases[] = {
        {"frostbolt", {}, true},                           // no rule
        {"ice_storm", {"frostbolt"}, false},               // needs cone_of_cold
        {"ice_storm", {}, false},                          // needs, nothing owned
        {"ice_storm", {"frostbolt", "cone_of_cold"}, true},
        {"combustion", {"blast_wave"}, true},
        {"combustion", {"blast_wave", "ice_barrier"}, false},  // ice_barrier's rule excludes it
        {"ice_barrier", {"ice_storm", "combustion"}, false},   // its own rule excludes combustion
        {"conflagrate", {"shadowburn", "drain_life"}, false},
        {"seal_of_command", {"exorcism", "blessing_of_sanctuary"}, false},  // second exclusion
        {"seal_of_command", {"exorcism", "holy_shield"}, false},
        {"seal_of_command", {"exorcism"}, true},
        {"blessing_of_sanctuary", {"divine_shield", "seal_of_command"}, false},
        {"holy_shield", {"hammer_of_justice"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(offered(c.id, c.owned), c.offered);
    }
}

TEST(SkarrowOffers, ExclusionWorksBothWaysAndIgnoresNeeds) {
    struct Case {
        std::string_view a, b;
        bool excluded;
    };
    // The first two rows ask the same pair in both orders, because a rule is written on one side
    // only and the answer must not depend on which card comes first. Ice_storm and cone_of_cold do
    // share a rule, but as a need, and mixing up the two lists would bar a spell from the one it
    // builds on.
    const Case cases[] = {
        {"ice_barrier", "combustion", true},    {"combustion", "ice_barrier", true},
        {"arcane_power", "combustion", true},   {"seal_of_command", "holy_shield", true},
        {"blessing_of_sanctuary", "seal_of_command", true},
        {"ice_storm", "cone_of_cold", false},   // a need, not an exclusion
        {"frostbolt", "fireball", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(excludes_each_other(c.a, c.b), c.excluded);
    }
}

TEST(SkarrowEvolutions, EveryEvolutionNamesItsPassiveAndEvolvedRow) {
    const auto frost = evolution_for("frostbolt");
    ASSERT_TRUE(frost.has_value());
    EXPECT_EQ(frost->passive->id, "intellect");
    EXPECT_EQ(frost->evolved->id, "ice_lance");
    EXPECT_EQ(frost->evolved->name, "Ice Lance");
    // Both ways of having no evolution give an empty optional: a base spell without a rule, and a
    // spell that is already evolved. The second means that evolving cannot be repeated.
    EXPECT_FALSE(evolution_for("arcane_shot").has_value());
    EXPECT_FALSE(evolution_for("ice_lance").has_value());

    std::set<std::string_view> evolved;
    for (const auto& rule : EVOLUTIONS) {
        SCOPED_TRACE(rule.ability);
        EXPECT_TRUE(is_ability(rule.ability));
        const auto evo = evolution_for(rule.ability);
        ASSERT_TRUE(evo.has_value());
        EXPECT_EQ(evo->passive->id, rule.passive);
        // Compared as pointers, so the look-up has to return the very row that the rule names.
        EXPECT_EQ(evo->evolved, rule.evolved);
        EXPECT_FALSE(is_ability(rule.evolved->id));  // reached only through the evolution
        EXPECT_FALSE(rule.evolved->name.empty());
        evolved.insert(rule.evolved->id);
    }
    // The set holds distinct ids, so an evolved row that no rule leads to, or two rules sharing
    // one, would leave it out of step with the table or the rules.
    EXPECT_EQ(evolved.size(), EVOLVED.size());
}

// ---- labels, sentences, banners -----------------------------------------------------------------

TEST(SkarrowTags, LabelsFollowBitOrder) {
    struct Case {
        Tags tags;
        std::string label;
    };
    // Labels come in the order of the bits and not in the order the tags were combined: Chain |
    // Fire still reads Fire first. The mask 0x1FFFF sets bits 0 to 16, one for each of the 17
    // labels, and 0x20000 is bit 17, the first without a label. Adding a tag therefore means
    // changing both of the last cases.
    const Case cases[] = {
        {Tags{}, ""},
        {ability("frostbolt").tags(), "Frost \u00B7 Projectile \u00B7 Control"},
        {ability("pyroblast").tags(), "Fire \u00B7 Projectile \u00B7 Damage over time"},
        {ability("rupture").tags(), "Physical \u00B7 Damage over time"},
        {ability("demoralizing_shout").tags(), "Physical \u00B7 Area"},  // Weaken is no control
        {ability("lightning_shield").tags(), "Nature"},                 // Zap has no tag
        {ability("psychic_scream").tags(), "Shadow \u00B7 Area \u00B7 Control"},
        {ability("call_pet").tags(), "Physical \u00B7 Summon"},
        {EVOLVED[0].tags(), "Frost \u00B7 Control \u00B7 Chain"},
        {Tags{Tags::Chain | Tags::Fire}, "Fire \u00B7 Chain"},
        {Tags{0x1FFFF},
         "Fire \u00B7 Frost \u00B7 Arcane \u00B7 Nature \u00B7 Shadow \u00B7 Holy \u00B7 Physical \u00B7 Projectile "
         "\u00B7 Melee \u00B7 Strike \u00B7 Area \u00B7 Damage over time \u00B7 Control \u00B7 Shield \u00B7 Heal "
         "\u00B7 Summon \u00B7 Chain"},
        {Tags{0x20000}, ""},  // no label past Chain
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tags.bits);
        EXPECT_EQ(c.tags.label(), c.label);
    }
}

TEST(SkarrowText, StatSentencesAndFindBanners) {
    // The braces are still in the returned text, so filling in the amount is left to the caller. A
    // value outside the stats, such as 11, gives an empty string instead of failing.
    EXPECT_EQ(sentence(Stat::Damage), "Increases all damage you deal by {}.");
    EXPECT_EQ(sentence(Stat::Regen), "Restores {} health every second.");
    EXPECT_EQ(sentence(Stat::Dodge), "Gives you a {} chance to slip past a whole blow.");
    EXPECT_EQ(sentence(static_cast<Stat>(11)), "");
    // The flag tells whether the bag was full, and the longer text then also says that the oldest
    // find was dropped.
    EXPECT_EQ(WEAPONS[8].found_as(false), "Stormrider's Claymore! Press B to equip it.");
    EXPECT_EQ(WEAPONS[0].found_as(true),
              "Flatwood Club! Your bag was full, so your oldest find is gone. Press B to equip it.");
}

TEST(SkarrowDataDeathTest, AnUnknownAbilityStopsTheProgram) {
    EXPECT_EQ(ability("nature_s_grasp").spell, 16689u);
    // Ice_lance is a real id, but only in EVOLVED, so this also shows that ability() does not
    // search that table. EXPECT_DEATH runs the call in a child process and matches the message on
    // its error output, so the test program itself goes on.
    EXPECT_DEATH(ability("ice_lance"), "skarrow: no ability \"ice_lance\"");
}

// ---- table-wide invariants ----------------------------------------------------------------------

TEST(SkarrowTables, IdsAreUniqueAndEveryReferenceResolves) {
    // One set serves both loops, so an evolved spell may not reuse the id of a base one either.
    std::set<std::string_view> ids;
    for (const auto& a : ABILITIES) {
        EXPECT_TRUE(ids.insert(a.id).second) << a.id;
        // Base rows leave the name empty, while the evolution test demands one of each evolved row
        // that a rule names.
        EXPECT_TRUE(a.name.empty()) << a.id;
        EXPECT_EQ(a.bare, a.id == "hurricane") << a.id;
        // Holds in both directions: a summon without a model fails, and so does any other kind of
        // ability that carries one.
        EXPECT_EQ(a.summon_display != 0, a.kind == AbilityKind::Summon) << a.id;
    }
    for (const auto& a : EVOLVED) EXPECT_TRUE(ids.insert(a.id).second) << a.id;

    std::set<std::string_view> listed;
    for (const auto& c : CLASSES) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.abilities.empty());
        EXPECT_EQ(c.abilities.front(), c.start);
        for (const auto id : c.abilities) EXPECT_TRUE(is_ability(id)) << id;
        EXPECT_FALSE(c.looks.empty());
        EXPECT_FALSE(c.held.empty());
        // Insertion fails when an id is already listed, be it twice in one class or once in each
        // of two. Together with is_ability above and the equal sizes below, this leaves no ability
        // without a class.
        for (const auto id : c.abilities) EXPECT_TRUE(listed.insert(id).second) << id;
    }
    EXPECT_EQ(listed.size(), ABILITIES.size());  // every ability belongs to exactly one class list

    std::set<std::string_view> rule_ids;
    for (const auto& rule : OFFER_RULES) {
        SCOPED_TRACE(rule.id);
        // One rule per ability at most, so a look-up by id has a single row to find; several needs
        // or exclusions belong together in that row.
        EXPECT_TRUE(rule_ids.insert(rule.id).second);
        EXPECT_TRUE(is_ability(rule.id));
        for (const auto id : rule.needs) EXPECT_TRUE(is_ability(id)) << id;
        for (const auto id : rule.excludes) EXPECT_TRUE(is_ability(id)) << id;
    }

    std::set<std::string_view> passive_ids;
    std::size_t open = 0;
    for (const auto& p : PASSIVES) {
        EXPECT_TRUE(passive_ids.insert(p.id).second) << p.id;
        // A passive without a class is open to every run. The total of 11 is also what the card
        // pool test expects as new talents for a fresh Warrior, so the two numbers have to change
        // together.
        if (!p.class_name) {
            ++open;
        } else {
            EXPECT_NE(std::ranges::find(CLASSES, *p.class_name, &ClassDef::name), CLASSES.end()) << p.id;
        }
    }
    EXPECT_EQ(open, 11u);

    std::set<std::string_view> weapon_ids;
    std::set<std::uint8_t> tiers;
    for (const auto& w : WEAPONS) {
        EXPECT_TRUE(weapon_ids.insert(w.id).second) << w.id;
        EXPECT_FALSE(w.stats.empty()) << w.id;
        EXPECT_LE(w.tier, 4) << w.id;
        // With tiers capped at 4, five distinct values can only be 0 to 4, so no tier is left
        // without a weapon to find.
        tiers.insert(w.tier);
    }
    EXPECT_EQ(tiers.size(), 5u);  // every tier has a weapon

    std::size_t phased = 0;
    for (const auto& zone : MAPS) {
        // A zone brings both lists or neither. The roster test leans on this when it compares both
        // lengths with MAPS for each zone after the first.
        EXPECT_EQ(zone.foes.empty(), zone.bosses.empty()) << zone.name;
        // Adds the flag as 0 or 1 over foes and bosses alike. The single hit in all zones is Khan
        // Shaka, whose row is checked among the spot rows.
        for (const auto& f : zone.foes) phased += f.traits.phased;
        for (const auto& f : zone.bosses) phased += f.traits.phased;
        for (const auto& f : zone.foes) EXPECT_LE(f.traits.behaviour, 9) << f.name;
    }
    EXPECT_EQ(phased, 1u);
}

// ---- spot rows ----------------------------------------------------------------------------------

TEST(SkarrowTables, SpotRowsOfTheZonesRungsAndLadders) {
    // Rows are picked by position here, so inserting or reordering entries in a table breaks these
    // checks even when the values are right.
    const auto& normal = DIFFICULTIES[0];
    EXPECT_EQ(normal.name, "Normal");
    EXPECT_EQ(normal.goal, "Survive fifteen minutes.");
    EXPECT_EQ(normal.boss_health_to, 1500.0f);
    EXPECT_FALSE(normal.endless);
    const auto& nightmare = DIFFICULTIES[2];
    EXPECT_EQ(nightmare.pressure.cap, 165u);
    EXPECT_EQ(nightmare.pressure.per_minute, 9.44f);
    EXPECT_EQ(nightmare.heal_chance, 0.02032f);
    EXPECT_EQ(nightmare.damage_curve, 0.708f);
    const auto& impossible = DIFFICULTIES[3];
    EXPECT_EQ(impossible.name, "Impossible");
    EXPECT_EQ(impossible.health_growth, 1.8375f);
    EXPECT_EQ(impossible.ring_speed_to, 2.0f);
    EXPECT_TRUE(impossible.endless);

    EXPECT_EQ(MAPS[0].victory, "The Barrens are yours.");
    EXPECT_EQ(MAPS[0].origin, (std::array<float, 3>{-950, -2700, 92}));
    EXPECT_TRUE(MAPS[0].foes.empty());
    const auto& dun_morogh = MAPS[8];
    EXPECT_EQ(dun_morogh.region, "Eastern Kingdoms");
    EXPECT_EQ(dun_morogh.map, 0u);
    EXPECT_EQ(dun_morogh.origin, (std::array<float, 3>{-5400.8f, -739.9f, 396.7f}));
    EXPECT_EQ(dun_morogh.foes[2].name, "Juvenile Snow Leopard");
    // The whole Traits value is compared. Members not named in the initialiser take their
    // defaults, so a stray extra trait on the foe would fail as well.
    EXPECT_EQ(dun_morogh.foes[2].traits, (Traits{.behaviour = 7}));
    EXPECT_EQ(dun_morogh.bosses.back().traits, (Traits{.big = true}));
    const auto& flats = MAPS[16];
    EXPECT_EQ(flats.name, "Shimmering Flats");
    EXPECT_EQ(flats.radius, 70.0f);
    EXPECT_EQ(flats.bosses.size(), 2u);
    const Foe& khan = flats.bosses[1];
    EXPECT_EQ(khan.name, "Khan Shaka");
    EXPECT_EQ(khan.display, 4860u);
    EXPECT_EQ(khan.scale, 1.15f);
    EXPECT_EQ(khan.traits, (Traits{.phased = true}));
    const Foe& death_lord = MAPS[15].foes.back();
    EXPECT_EQ(death_lord.name, "Death Lord");
    EXPECT_EQ(death_lord.level, 61u);
    EXPECT_EQ(death_lord.traits, (Traits{.big = true}));
    EXPECT_EQ(MAPS[14].foes[14].traits, (Traits{.behaviour = 1}));  // Felguard Elite
    EXPECT_EQ(MAPS[4].foes[0].speed, 5.6f);

    EXPECT_EQ(ENEMIES[0].name, "Fleeting Plainstrider");
    EXPECT_EQ(ENEMIES[0].speed, 3.6f);
    EXPECT_EQ(ENEMIES[18].scale, 0.75f);
    EXPECT_EQ(ENEMIES[18].traits, (Traits{.big = true}));
    EXPECT_EQ(ENEMIES[29].name, "Silithid Protector");
    EXPECT_EQ(ENEMIES[29].level, 32u);
    EXPECT_EQ(BOSSES[0].name, "Echeyakee");
    EXPECT_EQ(BOSSES[2].name, "Lakota'mani");
    // The same 20000 is expected of the second boss in roster(16), because that ladder ends on
    // this row.
    EXPECT_EQ(BOSSES[5].health, 20000.0f);
    EXPECT_EQ(BOSSES[5].level, 33u);
    EXPECT_EQ(LESSER.name, "Lesser Foe");
    EXPECT_EQ(LESSER.health, 4.0f);
    EXPECT_EQ(LESSER.level, 8u);
}

TEST(SkarrowTables, SpotRowsOfTheClassesPassivesAndWeapons) {
    const auto& warrior = CLASSES[0];
    EXPECT_EQ(warrior.name, "Warrior");
    EXPECT_EQ(warrior.colour, 0xC79C6Eu);
    EXPECT_EQ(warrior.looks.size(), 32u);
    EXPECT_EQ(warrior.looks.back(), 11037u);
    // An ASSERT and not an EXPECT, since held[1] is read right after it and would be out of bounds
    // in a shorter list.
    ASSERT_EQ(warrior.held.size(), 2u);
    EXPECT_EQ(warrior.held[1].display, 1706u);
    EXPECT_EQ(warrior.held[1].slot, 1u);
    EXPECT_EQ(warrior.held[1].info, (ItemInfo{4, 6, 1, 14}));
    EXPECT_EQ(warrior.held[1].sheath, 4u);
    const auto& hunter = CLASSES[2];
    EXPECT_EQ(hunter.sheath, 2u);
    EXPECT_EQ(hunter.held[1].slot, 2u);
    EXPECT_EQ(hunter.held[1].info, (ItemInfo{2, 2, 2, 15}));
    const auto& priest = CLASSES[4];
    EXPECT_EQ(priest.class_id, 5u);
    EXPECT_EQ(priest.held.size(), 1u);
    EXPECT_EQ(CLASSES[3].power, 3u);
    const auto& druid = CLASSES[8];
    EXPECT_EQ(druid.class_id, 11u);
    EXPECT_EQ(druid.start, "wrath");
    EXPECT_EQ(druid.abilities.back(), "nature_s_grasp");
    EXPECT_EQ(druid.held[0].display, 22391u);

    EXPECT_EQ(PASSIVES[0].id, "might");
    EXPECT_EQ(PASSIVES[0].stat, Stat::Damage);
    EXPECT_FALSE(PASSIVES[10].class_name.has_value());
    EXPECT_EQ(PASSIVES[17].name, "Stealth");
    // The class name is optional. Comparing it with the text directly fails cleanly when it is
    // empty, with no need to test for a value first.
    EXPECT_EQ(PASSIVES[17].class_name, "Rogue");
    EXPECT_EQ(PASSIVES[17].per_rank, 0.03f);
    EXPECT_EQ(PASSIVES[34].id, "barkskin");
    EXPECT_EQ(PASSIVES[34].spell, 22812u);
    EXPECT_EQ(PASSIVES[34].stat, Stat::Health);

    EXPECT_EQ(WEAPONS[0].id, "flatwood_club");
    EXPECT_EQ(WEAPONS[0].info, (ItemInfo{2, 4, 1, 13}));
    const auto& axe = WEAPONS[6];
    EXPECT_EQ(axe.name, "War Axe of the Galak");
    ASSERT_EQ(axe.stats.size(), 2u);
    EXPECT_EQ(axe.stats[1].stat, Stat::Crit);
    EXPECT_EQ(axe.stats[1].amount, 0.04f);
    const auto& eye = WEAPONS[12];
    EXPECT_EQ(eye.id, "eye_of_the_flats");
    EXPECT_EQ(eye.display, 25073u);
    EXPECT_EQ(eye.info, (ItemInfo{4, 0, 1, 23}));
    EXPECT_EQ(eye.sheath, 0u);
    EXPECT_EQ(eye.tier, 4u);
    EXPECT_EQ(eye.slot, 1u);
    ASSERT_EQ(eye.stats.size(), 3u);
    EXPECT_EQ(eye.stats[2].stat, Stat::Regen);
    EXPECT_EQ(eye.stats[2].amount, 2.0f);
}

TEST(SkarrowTables, SpotRowsOfTheAbilitiesAndRules) {
    const auto& frostbolt = ABILITIES[0];
    EXPECT_EQ(frostbolt.id, "frostbolt");
    EXPECT_EQ(frostbolt.kind, AbilityKind::Bolt);
    EXPECT_EQ(frostbolt.school, School::Frost);
    // The strength figures in the card tests divide by this cooldown, so rebalancing the row
    // changes the expected 12 / 1.3 there too.
    EXPECT_EQ(frostbolt.cooldown, 1.3f);
    EXPECT_EQ(frostbolt.aura, 116u);
    EXPECT_EQ(frostbolt.control, Control::Slow);
    EXPECT_EQ(frostbolt.control_value, 0.5f);
    EXPECT_EQ(frostbolt.control_time, 2.5f);
    const auto& fireball = ABILITIES[1];
    EXPECT_EQ(fireball.damage, 20.0f);
    EXPECT_EQ(fireball.range, 26.0f);
    // This splash radius is what lifts fireball's reach to 2.4 in the card tests, although its
    // count is only 1.
    EXPECT_EQ(fireball.radius, 3.5f);
    EXPECT_EQ(fireball.count, 1u);
    EXPECT_EQ(ability("arcane_missiles").count, 3u);
    const auto& pyroblast = ability("pyroblast");
    EXPECT_EQ(pyroblast.damage, 70.0f);
    EXPECT_EQ(pyroblast.dot, 6.0f);
    EXPECT_EQ(pyroblast.duration, 6.0f);
    const auto& hurricane = ABILITIES[68];
    EXPECT_EQ(hurricane.id, "hurricane");
    EXPECT_EQ(hurricane.spell, 16914u);
    EXPECT_EQ(hurricane.duration, 7.0f);
    EXPECT_TRUE(hurricane.bare);
    const auto& imp = ability("summon_imp");
    EXPECT_EQ(imp.summon_display, 4449u);
    EXPECT_EQ(imp.summon_spell, 3110u);
    const auto& grasp = ABILITIES[111];
    EXPECT_EQ(grasp.id, "nature_s_grasp");
    EXPECT_EQ(grasp.kind, AbilityKind::Reflect);
    EXPECT_EQ(grasp.control, Control::Root);
    EXPECT_EQ(grasp.control_value, 2.0f);
    EXPECT_EQ(grasp.duration, 12.0f);
    EXPECT_EQ(ability("execute").control, Control::Execute);
    EXPECT_EQ(ability("execute").control_value, 0.3f);
    EXPECT_EQ(ability("rapid_fire").cooldown, 0.45f);

    const auto& starfall = EVOLVED[10];
    EXPECT_EQ(starfall.id, "starfall");
    EXPECT_EQ(starfall.kind, AbilityKind::Underfoot);
    EXPECT_EQ(starfall.spell, 770u);
    EXPECT_EQ(EVOLVED[4].dot, 6.0f);
    EXPECT_EQ(EVOLUTIONS[10].ability, "corruption");
    EXPECT_EQ(EVOLUTIONS[10].evolved->id, "seed_of_corruption");

    EXPECT_EQ(OFFER_RULES[0].id, "hurricane");
    // The lists are copied into vectors and compared by content and order, so swapping two
    // exclusions in a rule fails the check even though it bars the same spells.
    EXPECT_EQ(Ids(OFFER_RULES[0].needs.begin(), OFFER_RULES[0].needs.end()), Ids{"starfire"});
    EXPECT_TRUE(OFFER_RULES[0].excludes.empty());
    EXPECT_EQ(Ids(OFFER_RULES[22].excludes.begin(), OFFER_RULES[22].excludes.end()),
              (Ids{"holy_shield", "blessing_of_sanctuary"}));
    EXPECT_EQ(OFFER_RULES[40].id, "retaliation");
}

}  // namespace
}  // namespace quarnel_app::skarrow::data
