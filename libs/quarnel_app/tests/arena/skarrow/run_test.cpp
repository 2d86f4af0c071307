// The run state: the hero's statistics from class, passives and finds; the class synergies; the bag
// and hand slots; the reset that keeps the unit serial; and the random generator's draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string_view>
#include <vector>

#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace skarrow_run_test {
namespace {

using namespace quarnel_app::skarrow;
// The test body's own Run() would hide the bare name.
using ArenaRun = quarnel_app::skarrow::Run;

// Runs are put together from rows of the data tables and then asked for derived values: stats()
// folds class, passives and equipped finds, and the synergy methods look at the class and the
// owned abilities. Rows are handed around by address, so the lookups by id return references into
// the tables and many checks compare pointers. A find goes through stash into the bag and through
// equip into a hand slot, where it begins to count in stats(). Selection, Tuning and Rng are also
// tested on their own, without a run.
const data::PassiveDef& passive(std::string_view id) {
    const auto it = std::ranges::find(data::PASSIVES, id, &data::PassiveDef::id);
    EXPECT_NE(it, data::PASSIVES.end()) << id;
    return *it;
}

// Returns the table's own row and not a copy, because the bag and slot tests compare its address
// with what the run holds.
const data::WeaponDef& weapon(std::string_view id) {
    const auto it = std::ranges::find(data::WEAPONS, id, &data::WeaponDef::id);
    EXPECT_NE(it, data::WEAPONS.end()) << id;
    return *it;
}

// Each listed ability is owned at rank 1. The run keeps the addresses of the class and ability
// rows, not copies.
ArenaRun run_of(std::size_t class_row, const std::vector<std::string_view>& owned = {}) {
    ArenaRun run;
    run.class_ = &data::CLASSES[class_row];
    for (std::string_view id : owned) run.abilities.push_back({&data::ability(id), 0.0f, 1});
    return run;
}

// Rows of data::CLASSES, the index that run_of takes; class_base takes a class id instead.
constexpr std::size_t kWarrior = 0, kRogue = 3, kPriest = 4, kShaman = 5, kMage = 6, kDruid = 8;

TEST(SkarrowRunStats, BareRunIsTheClassBaseAndTheStartValues) {
    struct Case {
        std::size_t row;
        float health, speed;
    };
    // Every class of the table, in menu order.
    const Case cases[] = {{0, 160, 7.0f}, {1, 160, 7.0f}, {2, 135, 7.0f}, {3, 135, 7.0f}, {4, 120, 7.5f},
                          {5, 135, 7.0f}, {6, 120, 7.5f}, {7, 120, 7.5f}, {8, 135, 7.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(data::CLASSES[c.row].name);
        // With nothing to fold in, no arithmetic may disturb the start values, so the comparisons
        // are exact.
        const HeroStats s = run_of(c.row).stats();
        EXPECT_EQ(s.max_health, c.health);
        EXPECT_EQ(s.move_speed, c.speed);
        EXPECT_EQ(s.damage, 1.0f);
        EXPECT_EQ(s.regen, 0.0f);
        EXPECT_EQ(s.recharge, 0.0f);
        EXPECT_EQ(s.area, 1.0f);
        EXPECT_EQ(s.pickup, 4.5f);
        EXPECT_EQ(s.xp_gain, 1.0f);
        EXPECT_EQ(s.block, 0.0f);
        EXPECT_EQ(s.crit, 0.05f);
        EXPECT_EQ(s.dodge, 0.0f);
    }
    // A class id outside the table takes the slight build.
    EXPECT_EQ(class_base(6).health, 120.0f);
    EXPECT_EQ(class_base(6).speed, 7.5f);
}

TEST(SkarrowRunStats, PassivesAndFindsFoldBySumOrProduct) {
    ArenaRun run = run_of(kWarrior);
    // Health: two passives of ranks 2 and 3 multiply, they do not add their fractions.
    run.passives = {{&passive("fortitude"), 2}, {&passive("barkskin"), 3}};
    run.passives.push_back({&passive("might"), 2});
    run.passives.push_back({&passive("sanctity_aura"), 1});
    run.passives.push_back({&passive("pack"), 1});
    run.passives.push_back({&passive("detect"), 2});
    run.passives.push_back({&passive("evasion"), 4});
    run.equipped[0] = &weapon("stormriders_claymore");  // Damage 0.13, Cooldown 0.08, Crit 0.05
    run.equipped[1] = &weapon("eye_of_the_flats");      // Health 0.12, Armor 5, Regen 2
    const HeroStats s = run.stats();

    // The factors give 160 * 1.4 * 1.3 * 1.12 = 326.144, while summed fractions would give 160 *
    // 1.82 = 291.2. Speed and pickup are factors on their base as well: 7 * 1.1 = 7.7 and 4.5 *
    // 1.8 = 8.1.
    EXPECT_FLOAT_EQ(s.max_health, 160.0f * 1.4f * 1.3f * 1.12f);
    EXPECT_NE(s.max_health, 160.0f * (1.0f + 0.4f + 0.3f + 0.12f));
    // Damage adds up instead: 1 + 0.2 + 0.08 from passives and 0.13 from the claymore make 1.41.
    // Crit also adds to its base, 0.05 + 0.05, and dodge, recharge, block and regen add up from 0.
    EXPECT_FLOAT_EQ(s.damage, 1.0f + 0.2f + 0.08f + 0.13f);
    EXPECT_FLOAT_EQ(s.move_speed, 7.0f * 1.1f);
    EXPECT_FLOAT_EQ(s.pickup, 4.5f * 1.8f);
    EXPECT_FLOAT_EQ(s.dodge, 0.08f);
    EXPECT_FLOAT_EQ(s.recharge, 0.08f);
    EXPECT_FLOAT_EQ(s.crit, 0.10f);
    EXPECT_FLOAT_EQ(s.block, 5.0f);
    EXPECT_FLOAT_EQ(s.regen, 2.0f);
    EXPECT_FLOAT_EQ(s.area, 1.0f);
    EXPECT_FLOAT_EQ(s.xp_gain, 1.0f);
}

TEST(SkarrowRunStats, FindsInTheBagAddNothing) {
    ArenaRun run = run_of(kWarrior);
    run.stash(weapon("khans_ripclaw"));
    EXPECT_EQ(run.stats().damage, 1.0f);
    ASSERT_TRUE(run.equip(0));
    // stats() reflects the hand slots as they are now, so equipping needs no further step: 1
    // becomes 1 + 0.18.
    EXPECT_FLOAT_EQ(run.stats().damage, 1.18f);
}

TEST(SkarrowRunSynergy, RowsApplyByClassPairAndTags) {
    using Fn = float (ArenaRun::*)(const data::AbilityDef&) const;
    // Each row names the method to call, so one loop covers factors and bonuses. Where no synergy
    // applies, a factor (damage, damage over time, cooldown) is 1 and a bonus (radius, duration)
    // is 0, so the result can be multiplied or added without a check.
    struct Case {
        const char* what;
        std::size_t class_row;
        std::vector<std::string_view> owned;
        Fn fn;
        std::string_view ability;
        float expected;
    };
    // The pair must be owned in full and belong to the run's class, and the ability asked about
    // must carry the row's tags. That ability need not be owned: earth_shock gets 1.25 in the
    // first row with just the pair in hand. Once the second pair is complete too, its 1.15
    // multiplies in: 1.25 * 1.15 = 1.4375.
    const Case cases[] = {
        {"the pair strengthens another Nature Strike", kShaman, {"stormstrike", "lightning_shield"},
         &ArenaRun::synergy_damage, "earth_shock", 1.25f},
        {"and one of its own pair", kShaman, {"stormstrike", "lightning_shield"}, &ArenaRun::synergy_damage,
         "stormstrike", 1.25f},
        {"two damage rows multiply", kShaman, {"stormstrike", "lightning_shield", "flame_shock", "earth_shock"},
         &ArenaRun::synergy_damage, "earth_shock", 1.4375f},
        {"a Fire Strike lacks the Nature tag", kShaman,
         {"stormstrike", "lightning_shield", "flame_shock", "earth_shock"}, &ArenaRun::synergy_damage, "flame_shock",
         1.0f},
        {"a Nature bolt lacks the Strike tag", kShaman, {"stormstrike", "lightning_shield"}, &ArenaRun::synergy_damage,
         "lightning_bolt", 1.0f},
        {"half a pair does nothing", kShaman, {"stormstrike", "earth_shock"}, &ArenaRun::synergy_damage, "earth_shock",
         1.0f},
        {"another class's run does not get it", kMage, {"stormstrike", "lightning_shield"}, &ArenaRun::synergy_damage,
         "earth_shock", 1.0f},
        {"a damage row is no radius bonus", kShaman, {"stormstrike", "lightning_shield"}, &ArenaRun::synergy_radius,
         "earth_shock", 0.0f},
        {"radius bonus", kMage, {"combustion", "blast_wave"}, &ArenaRun::synergy_radius, "flamestrike", 1.5f},
        {"radius needs Area", kMage, {"combustion", "blast_wave"}, &ArenaRun::synergy_radius, "fire_blast", 0.0f},
        {"damage-over-time factor", kMage, {"fire_blast", "flamestrike"}, &ArenaRun::synergy_dot, "blast_wave", 1.2f},
        {"duration bonus", kRogue, {"gouge", "kidney_shot"}, &ArenaRun::synergy_duration, "gouge", 1.0f},
        {"duration needs Control", kRogue, {"gouge", "kidney_shot"}, &ArenaRun::synergy_duration, "sinister_strike",
         0.0f},
        {"a Frost ability of a Nature pair", kShaman, {"frost_shock", "earthbind_totem"}, &ArenaRun::synergy_duration,
         "frost_shock", 0.0f},
        {"a Nature area that slows", kShaman, {"frost_shock", "earthbind_totem"}, &ArenaRun::synergy_duration,
         "earthbind_totem", 1.5f},
        {"cooldown factor", kPriest, {"holy_nova", "greater_heal"}, &ArenaRun::synergy_cooldown, "greater_heal", 0.8f},
        {"cooldown needs Heal", kPriest, {"holy_nova", "greater_heal"}, &ArenaRun::synergy_cooldown, "holy_nova", 1.0f},
        {"a reflect counts as Shield", kDruid, {"thorns", "rip"}, &ArenaRun::synergy_damage, "thorns", 1.3f},
        {"a Physical dot of a Nature pair", kDruid, {"thorns", "rip"}, &ArenaRun::synergy_damage, "rip", 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArenaRun run = run_of(c.class_row, c.owned);
        // The parentheses are needed because a call binds more tightly than .* does.
        EXPECT_FLOAT_EQ((run.*c.fn)(data::ability(c.ability)), c.expected);
    }
}

TEST(SkarrowRunBag, StashKeepsTheNewestSix) {
    ArenaRun run;
    // stash reports whether an older find was pushed out, so the first six calls return false.
    for (std::size_t i = 0; i < ArenaRun::kBagSize; ++i) EXPECT_FALSE(run.stash(data::WEAPONS[i]));
    EXPECT_EQ(run.bag.size(), 6u);

    EXPECT_TRUE(run.stash(data::WEAPONS[6]));  // the seventh pushes out the oldest
    ASSERT_EQ(run.bag.size(), 6u);
    EXPECT_EQ(run.bag.front(), &data::WEAPONS[1]);
    EXPECT_EQ(run.bag.back(), &data::WEAPONS[6]);
    // The finds counter includes the one that has been pushed out. bag_rev rises once per stash,
    // even when one entry goes as another comes.
    EXPECT_EQ(run.finds, 7u);
    EXPECT_EQ(run.bag_rev, 7u);
}

TEST(SkarrowRunBag, EquipMovesIntoTheFindsSlotAndSwapsTheOldOneBack) {
    ArenaRun run;
    const auto& club = weapon("flatwood_club");           // main hand
    const auto& buckler = weapon("roadhouse_buckler");    // off hand
    const auto& claymore = weapon("canyon_claymore");     // main hand
    run.stash(club);
    run.stash(buckler);
    run.stash(claymore);
    // Taken after the three stashes, so that the check below sees the single step made by equip.
    const std::uint32_t rev = run.bag_rev;

    ASSERT_TRUE(run.equip(0));
    EXPECT_EQ(run.equipped[0], &club);
    EXPECT_EQ(run.equipped[1], nullptr);
    EXPECT_EQ(run.bag, (std::vector<const data::WeaponDef*>{&buckler, &claymore}));
    EXPECT_EQ(run.bag_rev, rev + 1);

    // A second main-hand find takes the slot; the first goes to the bag's end.
    ASSERT_TRUE(run.equip(1));
    EXPECT_EQ(run.equipped[0], &claymore);
    EXPECT_EQ(run.bag, (std::vector<const data::WeaponDef*>{&buckler, &club}));

    // The hand comes from the find, not from the caller. Entries behind a removed one move up, so
    // an index into the bag has to be looked up again after each successful equip.
    ASSERT_TRUE(run.equip(0));
    EXPECT_EQ(run.equipped[1], &buckler);
    EXPECT_EQ(run.equipped[0], &claymore);
    EXPECT_EQ(run.bag, (std::vector<const data::WeaponDef*>{&club}));
    EXPECT_EQ(run.finds, 3u);  // equipping is not finding
}

TEST(SkarrowRunBag, SwapInAFullBagKeepsItsLength) {
    ArenaRun run;
    run.equipped[0] = &weapon("flatwood_club");
    for (std::size_t i = 0; i < ArenaRun::kBagSize; ++i) run.stash(weapon("canyon_claymore"));
    // Index 5 is the last entry. The old weapon takes the place that the find leaves, 6 to 5 to 6,
    // so the swap pushes nothing out.
    ASSERT_TRUE(run.equip(5));
    EXPECT_EQ(run.bag.size(), 6u);
    EXPECT_EQ(run.bag.back(), &weapon("flatwood_club"));
}

TEST(SkarrowRunBag, EquipPastTheBagChangesNothing) {
    ArenaRun run;
    EXPECT_FALSE(run.equip(0));
    run.stash(weapon("flatwood_club"));
    EXPECT_FALSE(run.equip(1));
    // The largest size_t: a bounds check written with index + 1 would wrap to 0 and let it
    // through.
    EXPECT_FALSE(run.equip(static_cast<std::size_t>(-1)));
    EXPECT_EQ(run.bag.size(), 1u);
    EXPECT_EQ(run.bag_rev, 1u);
    EXPECT_EQ(run.equipped[0], nullptr);
}

TEST(SkarrowRun, ResetRestoresTheDefaultsButKeepsTheSerial) {
    ArenaRun run = run_of(kMage, {"frostbolt"});
    run.difficulty = &data::DIFFICULTIES[3];
    run.tuning = Tuning::of(data::DIFFICULTIES[3]);
    run.stash(weapon("flatwood_club"));
    run.passives.push_back({&passive("might"), 1});
    run.banner = Banner{"hello", 2.0f};
    run.fallen = 1.0f;
    run.level = 9;
    run.health = 3;
    run.clock = 500;
    run.won = true;
    run.next_serial = 41;
    // next_serial holds the last number given out, and take_serial raises it before returning it:
    // 41 gives 42.
    EXPECT_EQ(run.take_serial(), 42u);

    run.reset();
    // Serials run on across a reset, so units of the next run do not repeat the numbers of the
    // last one.
    EXPECT_EQ(run.next_serial, 42u);
    EXPECT_EQ(run.class_, &data::CLASSES[0]);
    EXPECT_EQ(run.difficulty, &data::DIFFICULTIES[0]);
    // The tuning has to go back together with the difficulty; 140 is the first rung's cap, against
    // 150 on the second.
    EXPECT_EQ(run.tuning.pressure.cap, 140u);
    EXPECT_TRUE(run.bag.empty());
    EXPECT_TRUE(run.abilities.empty());
    EXPECT_TRUE(run.passives.empty());
    EXPECT_FALSE(run.banner);
    EXPECT_FALSE(run.fallen);
    EXPECT_EQ(run.level, 1u);
    // This is the field's own start value. It is not worked out from the class, whose base health
    // is 160 for row 0.
    EXPECT_EQ(run.health, 120.0f);
    EXPECT_EQ(run.clock, 0.0f);
    EXPECT_EQ(run.bag_rev, 0u);
    EXPECT_EQ(run.finds, 0u);
    EXPECT_FALSE(run.won);
    EXPECT_EQ(run.take_serial(), 43u);
}

TEST(SkarrowRun, DefaultTuningIsTheFirstRungs) {
    // The defaults of Tuning and the first difficulty row state the same values twice, and this
    // test holds them together: change one and the other has to follow.
    const Tuning d;
    const Tuning n = Tuning::of(data::DIFFICULTIES[0]);
    EXPECT_EQ(d.pressure.cap, n.pressure.cap);
    EXPECT_EQ(d.pressure.base, n.pressure.base);
    EXPECT_EQ(d.pressure.per_minute, n.pressure.per_minute);
    // Pointers to members let one loop compare the fields. A field missing from this list is not
    // compared, so a new one has to be added here.
    const float Tuning::*fields[] = {
        &Tuning::health_growth,   &Tuning::damage_growth,  &Tuning::ring_from,       &Tuning::ring_to,
        &Tuning::boss_health_from, &Tuning::boss_health_to, &Tuning::boss_damage_from, &Tuning::boss_damage_to,
        &Tuning::ring_speed_from, &Tuning::ring_speed_to,  &Tuning::heal_chance,     &Tuning::speed_growth,
        &Tuning::ring_health,     &Tuning::health_curve,   &Tuning::damage_curve};
    for (std::size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(d.*fields[i], n.*fields[i]) << "field " << i;
    // A later rung's values arrive in their own fields.
    const Tuning h = Tuning::of(data::DIFFICULTIES[1]);
    EXPECT_EQ(h.pressure.cap, 150u);
    EXPECT_EQ(h.health_growth, 1.6125f);
    EXPECT_EQ(h.ring_to, 11.5f);
    EXPECT_EQ(h.heal_chance, 0.02305f);
    EXPECT_EQ(h.damage_curve, 0.645f);
}

TEST(SkarrowRun, ExperienceCurveAndOwnedCount) {
    ArenaRun run;
    // Levels count from 1, hence the l - 1 below. The step between them grows by 8: 24, 32, 40.
    const float needed[] = {5, 29, 61, 101};
    for (std::uint32_t l = 1; l <= 4; ++l) {
        run.level = l;
        EXPECT_EQ(run.xp_to_next(), needed[l - 1]) << "level " << l;
    }
    // Three projectiles at rank 1; one more at each of ranks 3, 5 and 7.
    Owned missiles{&data::ability("arcane_missiles"), 0.0f, 1};
    // In whole numbers this is 3 + (rank - 1) / 2: rank 4 gives 3 + 1 = 4, rank 7 gives 3 + 3 = 6.
    const std::uint32_t counts[] = {3, 3, 4, 4, 5, 5, 6, 6};
    for (std::uint8_t r = 1; r <= 8; ++r) {
        missiles.rank = r;
        // A uint8_t would print as a character, so the rank is widened for the message.
        EXPECT_EQ(missiles.count(), counts[r - 1]) << "rank " << int(r);
    }
}

TEST(SkarrowSelection, AccessorsClampToTheLastRow) {
    Selection s;
    EXPECT_EQ(&s.map_def(), &data::MAPS[0]);
    EXPECT_EQ(&s.difficulty_def(), &data::DIFFICULTIES[0]);
    s.map = 5;
    // stage is an index into MAPS, as map is: 99 ends at row 16, and difficulty 7 ends at row 3,
    // so a value that is too large does not read past a table.
    s.stage = 99;
    s.difficulty = 7;
    EXPECT_EQ(&s.map_def(), &data::MAPS[5]);
    EXPECT_EQ(&s.stage_def(), &data::MAPS[16]);
    EXPECT_EQ(&s.difficulty_def(), &data::DIFFICULTIES[3]);
}

TEST(SkarrowRng, XorshiftStarDraws) {
    // First draws of the fallback seed, worked out apart from this code.
    Rng rng;
    // Fixed values pin the generator: a changed shift, multiplier or order of steps alters the
    // sequence.
    EXPECT_EQ(rng.next(), 0x0d83b3e29a21487aull);
    EXPECT_EQ(rng.next(), 0x54c44c79f1fe9d67ull);
    EXPECT_EQ(rng.next(), 0xa845f342007a0e78ull);
    EXPECT_EQ(rng.next(), 0x7d6e0b878a794779ull);

    Rng one{1};
    EXPECT_EQ(one.next(), 0x47e4ce4b896cdd1dull);

    // index and unit take one step each: modulo n, and the top 24 bits scaled into [0, 1).
    Rng r{12345};
    EXPECT_EQ(r.index(7), 0x9857fb32c9efb5e4ull % 7);
    const std::uint64_t before = r.state;
    // This draw has to advance the state too, since the value expected from unit below is the
    // third draw from the seed.
    EXPECT_EQ(r.index(0), 0u);  // a bound of 0 counts as 1 and still steps
    EXPECT_NE(r.state, before);
    // Shifting right by 40 leaves 24 bits, and 16777216 is 2 to the 24th. A float holds 24-bit
    // integers exactly, so the largest result is 16777215 / 16777216 and rounding cannot reach 1.
    EXPECT_FLOAT_EQ(r.unit(), static_cast<float>(0x1399ce5b8adb52c4ull >> 40) / 16777216.0f);

    Rng top{1};
    for (int i = 0; i < 1000; ++i) {
        const float u = top.unit();
        EXPECT_GE(u, 0.0f);
        EXPECT_LT(u, 1.0f);
    }
}

TEST(SkarrowRng, SeedFromTheWallClock) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    struct Case {
        system_clock::duration since;
        std::uint64_t state;
    };
    // The state is the count of nanoseconds since the epoch with the lowest bit forced on: 42 at
    // the end becomes 43, an odd count stays. The bit matters because an xorshift state of 0 never
    // leaves 0. A negative count takes the fallback seed instead of wrapping around.
    const Case cases[] = {
        {seconds{0}, 1},                                           // bit 0 is always set
        {seconds{1} + nanoseconds{5}, 1'000'000'005},              // already odd
        {seconds{2}, 2'000'000'001},
        {seconds{1'700'000'000} + nanoseconds{42}, 1'700'000'000'000'000'043},
        {-nanoseconds{1}, Rng::kFallbackSeed},                     // before the epoch
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Rng::seeded(epoch + duration_cast<system_clock::duration>(c.since)).state, c.state);
    }
    // The real time cannot be predicted, so the forced bit is what can be checked.
    EXPECT_EQ(Rng::from_wall_clock().state & 1u, 1u);
}

}  // namespace
}  // namespace skarrow_run_test
