// Deaths and loot: gem looks, find tiers, the drops of a death with a fixed generator, the gem cap,
// pulling and collecting, level-ups, corpses fading, frozen gems and marks running out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"

namespace skarrow_loot_test {
namespace {

namespace sk = quarnel_app::skarrow;
namespace lt = quarnel_app::skarrow::loot;
using sk::Gem;
using sk::Loot;
using ArenaRun = quarnel_app::skarrow::Run;

// Finds the nth row of a tier in table order, counting from 0. The && short-circuits, so nth drops
// only on rows of that tier: with nth = 1 the first match compares 1 and leaves 0, and the second
// match is returned. When the tier has too few rows the test fails and row 0 comes back, so that
// the reference stays valid.
const sk::data::WeaponDef& weapon_of_tier(std::uint8_t tier, std::size_t nth = 0) {
    for (const auto& w : sk::data::WEAPONS)
        if (w.tier == tier && nth-- == 0) return w;
    ADD_FAILURE() << "no weapon of tier " << int(tier);
    return sk::data::WEAPONS[0];
}

TEST(ArenaLoot, GemsLookByTheirKindAndWorth) {
    struct Case {
        lt::GemItem item;
        lt::GemLook look;
    };
    // Experience changes its look at 5 and at 20, so both sides of each edge are listed. Finds of
    // tiers 0 to 2 share the three experience looks, while tiers 3 and 4 share one row that
    // differs from tier 2 only in its second value, 1.6 against 1.0.
    const Case cases[] = {
        {lt::Experience{4}, {426, 1.0f}},
        {lt::Experience{5}, {1267, 1.0f}},
        {lt::Experience{19}, {1267, 1.0f}},
        {lt::Experience{20}, {1307, 1.0f}},
        {lt::Healing{30.0f}, {114, 2.5f}},
        {lt::Find{&weapon_of_tier(0)}, {426, 1.0f}},
        {lt::Find{&weapon_of_tier(1)}, {1267, 1.0f}},
        {lt::Find{&weapon_of_tier(2)}, {1307, 1.0f}},
        {lt::Find{&weapon_of_tier(3)}, {1307, 1.6f}},
        {lt::Find{&weapon_of_tier(4)}, {1307, 1.6f}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lt::look(cases[i].item), cases[i].look);
    }
}

TEST(ArenaLoot, FindTiersFollowTheSecondDrawAndTheThirdPicksWithinTheTier) {
    struct Case {
        float r2;
        std::uint8_t tier;
    };
    // The cases sit on both sides of the edges 0.5, 0.8, 0.93 and 0.98, and a draw equal to an
    // edge belongs to the higher tier. A draw of exactly 1 must still give tier 4 and not run past
    // the last band.
    const Case cases[] = {{0.0f, 0}, {0.4999f, 0}, {0.5f, 1}, {0.7999f, 1}, {0.8f, 2},
                          {0.9299f, 2}, {0.93f, 3}, {0.9799f, 3}, {0.98f, 4}, {0.995f, 4}, {1.0f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r2);
        EXPECT_EQ(lt::find_tier(c.r2), c.tier);
        // A third draw of 0 takes the first row of the tier, so this checks that pick_find chooses
        // its tier by the same bands as find_tier.
        EXPECT_EQ(lt::pick_find(c.r2, 0.0f).tier, c.tier);
    }
    // Tier 4 holds three rows in table order; a third draw of 1 still lands on the last one.
    EXPECT_EQ(&lt::pick_find(1.0f, 0.0f), &weapon_of_tier(4, 0));
    // Three rows split the draw into thirds: 0.34 × 3 = 1.02 gives row 1 and 0.9999 × 3 = 2.9997
    // gives row 2. Addresses are compared, so a different row with equal contents would not pass.
    EXPECT_EQ(&lt::pick_find(1.0f, 0.34f), &weapon_of_tier(4, 1));
    EXPECT_EQ(&lt::pick_find(1.0f, 0.9999f), &weapon_of_tier(4, 2));
    EXPECT_EQ(&lt::pick_find(1.0f, 1.0f), &weapon_of_tier(4, 2));
}

// A world with the drop and collection systems, a hero at the origin and a virtual clock.
struct Field {
    engine::App app;
    // Members are initialised in the order they are declared, so app has to stand before this
    // reference into its world.
    engine::World& w = app.world();

    // The resources, the state and both message types are in place before the first update runs
    // the systems. The chain fixes the order within a frame: drops are handled before gems are
    // pulled and collected.
    explicit Field(sk::Rng rng = sk::Rng{}) {
        w.insert_resource(engine::VirtualTime{});
        w.insert_resource(rng);
        w.insert_resource(ArenaRun{});
        app.init_state(sk::Phase::Playing);
        app.add_message<Loot>();
        app.add_message<quarnel_app::net::FieldChanged>();
        std::vector<engine::SystemConfigs> chain;
        chain.push_back(lt::make_drop_loot());
        chain.push_back(lt::make_collect_gems());
        app.add_systems(engine::Update, std::move(engine::SystemConfigs(std::move(chain)).chain()));
    }
    void frame(float dt) {
        // The clock moves before the update, so the systems see dt as the time of this very frame.
        // A frame of 0 seconds handles the waiting Loot messages without letting time pass.
        w.res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    }
    ArenaRun& run() { return *w.res_mut<ArenaRun>(); }
    struct Seen {
        lt::GemItem item;
        glm::vec3 at;
        std::uint64_t guid;
    };
    // Lists the gems that have both a transform and a guid, sorted by guid. Guids carry a rising
    // serial, so the sorted list is in the order the gems were dropped, whatever order the query
    // visits them in.
    std::vector<Seen> gems() {
        std::vector<Seen> out;
        auto q = w.query<const Gem&, const engine::Transform&, const quarnel_app::net::Guid&>();
        for (auto [g, t, id] : q) out.push_back({g.item, t.translation, id.value});
        std::sort(out.begin(), out.end(), [](const Seen& a, const Seen& b) { return a.guid < b.guid; });
        return out;
    }
};

TEST(ArenaLoot, ABossDropsAnOrbItsExperienceAndAFindFromThreeDraws) {
    const sk::Rng seed{12345};
    Field f(seed);
    // The serial is raised before it is used: from 40 the first gem gets 41, which is the 0x29 at
    // the end of its guid, and three gems leave the counter at 43.
    f.run().next_serial = 40;
    f.w.write(Loot{{10.0f, 2.0f, -4.0f}, 7, true});
    f.frame(0.0f);

    // A copy of the same seed replays the draws the drop system should make. Equal states
    // afterwards prove the number of draws as well as their order, and r2 and r3 then name the
    // expected find.
    sk::Rng expect = seed;
    expect.unit();  // r1: a boss drops a find whatever it is
    const float r2 = expect.unit();
    const float r3 = expect.unit();
    EXPECT_EQ(f.w.res<sk::Rng>()->state, expect.state);  // no healing draw for a boss

    const auto gems = f.gems();
    // The three gems lie side by side, half a unit above the death at (10, 2, -4): the orb at x +
    // 0.8, the experience in the middle and the find at x - 0.8.
    ASSERT_EQ(gems.size(), 3u);
    EXPECT_EQ(gems[0].item, lt::GemItem(lt::Healing{1000.0f}));
    EXPECT_EQ(gems[0].at, glm::vec3(10.8f, 2.5f, -4.0f));
    EXPECT_EQ(gems[0].guid, 0xF110000000000029ull);
    EXPECT_EQ(gems[1].item, lt::GemItem(lt::Experience{7}));
    EXPECT_EQ(gems[1].at, glm::vec3(10.0f, 2.5f, -4.0f));
    EXPECT_EQ(gems[2].item, lt::GemItem(lt::Find{&lt::pick_find(r2, r3)}));
    EXPECT_EQ(gems[2].at, glm::vec3(9.2f, 2.5f, -4.0f));
    EXPECT_EQ(f.run().next_serial, 43u);

    // The gem is a game object of its look.
    auto q = f.w.query<const Gem&, const quarnel_app::net::ObjectStore&>();
    // The display in field 8 has to agree with look() for the gem's own item, so that what is
    // shown matches what is picked up.
    for (auto [g, store] : q) {
        const lt::GemLook l = lt::look(g.item);
        EXPECT_EQ(store.fields.get_u32(8), l.display);
        EXPECT_EQ(store.fields.get_u32(21), 5u);
    }
}

// Seeds whose draws after the healing draw make r1 land below the find chance or exactly on it.
sk::Rng seed_with_first(bool (*wanted)(float r1)) {
    // Tries seeds in turn, throwing away the first draw because an ordinary foe spends it on
    // healing, and tests the second. The generator returned is built anew from the seed, so the
    // system under test starts again at the healing draw.
    for (std::uint64_t s = 1; s < 2'000'000; ++s) {
        sk::Rng r{s};
        r.unit();
        if (wanted(r.unit())) return sk::Rng{s};
    }
    ADD_FAILURE() << "no seed found";
    return sk::Rng{};
}

TEST(ArenaLoot, AnOrdinaryFoeDrawsForTheOrbThenThreeTimesAndFindsOnlyBelowTheChance) {
    // The two seeds land just on either side of the chance of 0.02. A first find draw of exactly
    // 0.02 counts as a miss, since the comparison is strict.
    const sk::Rng finding = seed_with_first([](float r1) { return r1 < 0.02f; });
    const sk::Rng missing = seed_with_first([](float r1) { return r1 >= 0.02f && r1 < 0.03f; });
    for (const auto& [rng, finds] : {std::pair{finding, true}, std::pair{missing, false}}) {
        SCOPED_TRACE(finds);
        Field f(rng);
        f.run().tuning.heal_chance = 0.0f;
        f.w.write(Loot{{0.0f, 0.0f, 0.0f}, 3, false});
        f.frame(0.0f);
        sk::Rng expect = rng;
        // One draw for the orb and three for the find are spent in both cases. A healing chance of
        // 0 still uses its draw, and a miss still uses r2 and r3, so the generator moves on by the
        // same amount whatever falls.
        for (int i = 0; i < 4; ++i) expect.unit();
        EXPECT_EQ(f.w.res<sk::Rng>()->state, expect.state);
        const auto gems = f.gems();
        ASSERT_EQ(gems.size(), finds ? 2u : 1u);
        EXPECT_EQ(gems[0].item, lt::GemItem(lt::Experience{3}));
        if (finds) {
            EXPECT_TRUE(std::holds_alternative<lt::Find>(gems[1].item));
        }
    }
    // A healing chance of 1 always wins the first draw.
    Field f(missing);
    // Reusing the missing seed keeps a find out of the result, so the two gems are the orb, which
    // comes first by guid, and the experience.
    f.run().tuning.heal_chance = 1.0f;
    f.w.write(Loot{{0.0f, 0.0f, 0.0f}, 3, false});
    f.frame(0.0f);
    const auto gems = f.gems();
    ASSERT_EQ(gems.size(), 2u);
    EXPECT_EQ(gems[0].item, lt::GemItem(lt::Healing{30.0f}));
}

TEST(ArenaLoot, PastTheGemCapExperienceJoinsALyingGemButABossStillDrops) {
    Field f;
    f.run().tuning.heal_chance = 0.0f;
    f.w.spawn(Gem{lt::Healing{30.0f}});  // first in the query: the merge passes over it
    for (std::size_t i = 0; i < lt::kMostGems; ++i) f.w.spawn(Gem{lt::Experience{1}});
    // Counts all gems but sums experience only, so a merge shows as a larger sum with the same
    // count. It asks for Gem alone because the gems spawned by hand above are given no transform
    // or guid.
    const auto total = [&] {
        std::uint64_t sum = 0;
        std::size_t count = 0;
        auto q = f.w.query<const Gem&>();
        for (auto [g] : q) {
            ++count;
            if (const auto* e = std::get_if<lt::Experience>(&g.item)) sum += e->amount;
        }
        return std::pair{count, sum};
    };
    // An ordinary kill's find would add a gem of its own: take a generator whose find draw misses.
    f.w.insert_resource(seed_with_first([](float r1) { return r1 >= 0.02f; }));
    f.w.write(Loot{{0.0f, 0.0f, 0.0f}, 9, false});
    f.frame(0.0f);
    // The count stays at the cap plus the healing gem, while the sum grows from kMostGems, one
    // point a gem, by the 9 points of the kill.
    EXPECT_EQ(total(), std::pair(lt::kMostGems + 1, std::uint64_t(lt::kMostGems + 9)));

    f.w.write(Loot{{0.0f, 0.0f, 0.0f}, 9, true});
    f.frame(0.0f);
    // The boss adds its orb, its experience and its find despite the cap: three more gems, and
    // another 9 points on top of the first 9.
    EXPECT_EQ(total(), std::pair(lt::kMostGems + 4, std::uint64_t(lt::kMostGems + 18)));
}

TEST(ArenaLoot, GemsArePulledWithinPickupRangeAndKeepFlyingOnceTheyAre) {
    Field f;
    const engine::Entity hero = f.w.spawn(sk::Hero{}, engine::Transform::from_xyz(0, 0, 0));
    const float range = f.run().stats().pickup;
    // Exactly on the range horizontally (height does not count) and just beyond it.
    const engine::Entity on = f.w.spawn(Gem{lt::Experience{1}}, engine::Transform::from_xyz(range, 9, 0));
    // One hundredth of a unit past the range keeps this gem where it is. The other is 9 units up
    // and still counts as in range.
    const engine::Entity off = f.w.spawn(Gem{lt::Experience{1}}, engine::Transform::from_xyz(0, 1, -(range + 0.01f)));
    f.frame(0.1f);
    EXPECT_TRUE(f.w.get<Gem>(on)->pulled);
    // Speed starts at 6 and grows by 30 a second: one frame of 0.1 s gives 6 + 3 = 9.
    EXPECT_FLOAT_EQ(f.w.get<Gem>(on)->speed, 6.0f + 30.0f * 0.1f);
    EXPECT_FALSE(f.w.get<Gem>(off)->pulled);
    EXPECT_EQ(f.w.get<engine::Transform>(off)->translation, glm::vec3(0, 1, -(range + 0.01f)));

    // The hero runs away: the pulled gem follows, moving by speed × dt toward the chest point.
    f.w.get_mut<engine::Transform>(hero)->translation = glm::vec3(100, 0, 0);
    const glm::vec3 before = f.w.get<engine::Transform>(on)->translation;
    f.frame(0.1f);
    const glm::vec3 after = f.w.get<engine::Transform>(on)->translation;
    // The speed is raised before the step is taken. After the second frame it is 6 + 30 × 0.2 =
    // 12, so the gem moves 12 × 0.1 = 1.2 units. The range is no longer asked, as the hero is now
    // far beyond it.
    EXPECT_NEAR(glm::length(after - before), (6.0f + 30.0f * 0.2f) * 0.1f, 1e-4f);
    EXPECT_GT(after.x, before.x);

    // Within 0.9 of the chest point it is collected: 1 point is 2 experience.
    f.w.get_mut<engine::Transform>(on)->translation = glm::vec3(100, 1.5f, 0.5f);
    f.frame(0.1f);
    EXPECT_FALSE(f.w.alive(on));
    EXPECT_FLOAT_EQ(f.run().xp, 2.0f);
}

TEST(ArenaLoot, NothingIsPulledOrCollectedWithoutExactlyOneStandingHero) {
    Field f;
    const engine::Entity gem = f.w.spawn(Gem{lt::Experience{50}}, engine::Transform::from_xyz(0, 1, 0));
    // Three frames in a row must leave the gem alone, though it lies one unit from the origin:
    // with no hero, with two heroes, and with one hero who has fallen.
    f.frame(0.1f);  // no hero
    f.w.spawn(sk::Hero{}, engine::Transform::from_xyz(0, 0, 0));
    const engine::Entity twin = f.w.spawn(sk::Hero{}, engine::Transform::from_xyz(0, 0, 0));
    f.frame(0.1f);
    f.w.despawn(twin);
    // The value being present is what marks the hero as fallen, so even 0 seconds counts until the
    // reset below.
    f.run().fallen = 0.0f;
    f.frame(0.1f);
    EXPECT_TRUE(f.w.alive(gem));
    EXPECT_FALSE(f.w.get<Gem>(gem)->pulled);
    EXPECT_EQ(f.run().level, 1u);

    f.run().fallen.reset();
    f.frame(0.1f);
    EXPECT_FALSE(f.w.alive(gem));
    EXPECT_EQ(f.run().level, 4u);  // 100 experience: 5 + 29 + 61 spent, 5 left
    EXPECT_FLOAT_EQ(f.run().xp, 5.0f);
    EXPECT_EQ(f.run().pending_levels, 3u);
    // The 50 points are worth 100 experience, so pulling, collecting, levelling and the request
    // for the level-up phase all happen in this one frame.
    EXPECT_EQ(f.w.res<engine::NextState<sk::Phase>>()->pending, sk::Phase::LevelUp);
}

TEST(ArenaLoot, CollectingAddsExperienceHealsUpToTheMaximumAndStashesFinds) {
    ArenaRun run;
    sk::HeroStats stats = run.stats();
    // The stats are a copy handed to collect, so changing them here does not touch the run. With
    // the gain at 1.5, 5 points × 2 × 1.5 = 15 experience. That is enough to leave level 1, yet it
    // stays unspent because collect leaves that to level_ups.
    stats.xp_gain = 1.5f;
    lt::collect(run, lt::Experience{5}, stats);
    EXPECT_FLOAT_EQ(run.xp, 15.0f);

    run.health = stats.max_health - 10.0f;
    lt::collect(run, lt::Healing{30.0f}, stats);
    EXPECT_FLOAT_EQ(run.health, stats.max_health);

    // Fills the bag exactly, so the last banner belongs to the find at index 5. The next find then
    // has to push out the oldest, row 0, which leaves row 1 at the front.
    for (std::size_t i = 0; i < ArenaRun::kBagSize; ++i) lt::collect(run, lt::Find{&sk::data::WEAPONS[i]}, stats);
    ASSERT_TRUE(run.banner);
    EXPECT_EQ(run.banner->text, sk::data::WEAPONS[5].found_as(false));
    const sk::data::WeaponDef& seventh = sk::data::WEAPONS[6];
    lt::collect(run, lt::Find{&seventh}, stats);
    ASSERT_EQ(run.bag.size(), ArenaRun::kBagSize);
    EXPECT_EQ(run.bag.front(), &sk::data::WEAPONS[1]);
    EXPECT_EQ(run.bag.back(), &seventh);
    // Both counters go up once a find, including the one that displaced another, so finds tells
    // how many were picked up and not how many are still held.
    EXPECT_EQ(run.finds, 7u);
    EXPECT_EQ(run.bag_rev, 7u);
    EXPECT_EQ(run.banner->text,
              std::string(seventh.name) + "! Your bag was full, so your oldest find is gone. Press B to equip it.");
    EXPECT_FLOAT_EQ(run.banner->seconds, 3.0f);
}

TEST(ArenaLoot, LevelUpsSpendTheCurveAndAnnounceTheMobilityAbilityOnceAtFive) {
    struct Case {
        std::uint32_t level;
        float xp;
        std::uint32_t gained;
        std::uint32_t level_after;
        float xp_after;
    };
    const Case cases[] = {
        {1, 4.0f, 0, 1, 4.0f},     // short of the 5 that leaves level 1
        {1, 10.0f, 1, 2, 5.0f},    // five points' worth of gems
        {1, 95.0f, 3, 4, 0.0f},    // several at once: 5 + 29 + 61
        {3, 61.0f, 1, 4, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xp);
        ArenaRun run;
        run.level = c.level;
        run.xp = c.xp;
        EXPECT_EQ(lt::level_ups(run), c.gained);
        EXPECT_EQ(run.level, c.level_after);
        EXPECT_FLOAT_EQ(run.xp, c.xp_after);
        EXPECT_EQ(run.pending_levels, c.gained);
        // None of these runs gets past level 4, so no ability is announced.
        EXPECT_FALSE(run.banner);
    }

    ArenaRun run;
    const sk::MobilityDef* mobility = sk::mobility::for_class(run.class_->class_id);
    // A null here has to end the test, because the name is read through the pointer below.
    ASSERT_NE(mobility, nullptr);
    run.level = 4;
    run.xp = run.xp_to_next();
    EXPECT_EQ(lt::level_ups(run), 1u);
    ASSERT_TRUE(run.banner);
    EXPECT_EQ(run.banner->text, "You have learned " + std::string(mobility->name) + "! Press F.");
    EXPECT_FLOAT_EQ(run.banner->seconds, 4.0f);
    run.banner.reset();
    // The banner was cleared by hand, so going from 5 to 6 would show a second announcement if one
    // were made.
    run.xp = run.xp_to_next();
    EXPECT_EQ(lt::level_ups(run), 1u);
    EXPECT_EQ(run.level, 6u);
    EXPECT_FALSE(run.banner);
}

TEST(ArenaLoot, ACorpseFadesOutAfterItsTimeAndOneAlreadyGoneOnlyWarns) {
    engine::App app;
    engine::World& w = app.world();
    w.insert_resource(engine::VirtualTime{});
    // A run reset that despawns a corpse ahead of the reaper's removal and fade in the same frame.
    std::optional<engine::Entity> reset;
    std::vector<engine::SystemConfigs> chain;
    // The lambda holds reset by reference, so setting or clearing it between frames steers the
    // system. It stands ahead of the reaper in the chain, which makes the entity vanish while the
    // reaper is dealing with it.
    chain.push_back(engine::system("reset", [&reset](engine::Commands c) {
        if (reset) c.entity(*reset).despawn();
    }));
    chain.push_back(lt::make_reap_dead());
    app.add_systems(engine::Update, std::move(engine::SystemConfigs(std::move(chain)).chain()));
    const auto frame = [&](float dt) {
        w.res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    };
    const engine::Entity corpse = w.spawn(sk::Dying{});
    // With 10 seconds already behind it this corpse is due in the first frame, the same one in
    // which the reset despawns it.
    const engine::Entity lost = w.spawn(sk::Dying{10.0f});
    reset = lost;
    frame(1.25f);
    EXPECT_FALSE(w.alive(lost));
    // Cleared so that the next frames do not try to despawn the same entity again.
    reset.reset();
    // 1.25 has an exact binary form, so the two frames add up to 2.5 without rounding and test the
    // edge itself. The limit must be passed and not just reached.
    frame(1.25f);  // exactly 2.5 s: it still lies
    EXPECT_TRUE(w.get<sk::Dying>(corpse));
    EXPECT_FALSE(w.get<quarnel_app::net::DespawnFade>(corpse));
    frame(0.01f);
    EXPECT_FALSE(w.get<sk::Dying>(corpse));
    ASSERT_TRUE(w.get<quarnel_app::net::DespawnFade>(corpse));
    EXPECT_EQ(w.get<quarnel_app::net::DespawnFade>(corpse)->started, -1.0f);
}

TEST(ArenaLoot, NewGemsStandStill) {
    engine::App app;
    engine::World& w = app.world();
    app.add_systems(engine::Update, lt::make_still_gems());
    engine::AnimationPlayer player;
    player.play(0);
    // Two animations run at once, one of them at double speed, so stopping must reach all that are
    // playing and not only the first.
    player.play(3).set_speed(2.0f);
    const engine::Entity gem = w.spawn(Gem{}, quarnel_world::rig_anim::GlobalSeqDrive{}, player);
    // The same components without a Gem: this one shows that other animated objects are left
    // running.
    const engine::Entity other = w.spawn(quarnel_world::rig_anim::GlobalSeqDrive{}, player);
    app.update();
    EXPECT_TRUE(w.get<quarnel_world::rig_anim::GlobalSeqDrive>(gem)->paused);
    for (auto& [node, active] : w.get<engine::AnimationPlayer>(gem)->playing_animations())
        EXPECT_EQ(active.speed, 0.0f) << node;
    EXPECT_FALSE(w.get<quarnel_world::rig_anim::GlobalSeqDrive>(other)->paused);
    EXPECT_EQ(w.get<engine::AnimationPlayer>(other)->animation(3)->speed, 2.0f);
    // Only new ones: a gem whose animation is started again later keeps it.
    w.get_mut<engine::AnimationPlayer>(gem)->play(5);
    app.update();
    EXPECT_EQ(w.get<engine::AnimationPlayer>(gem)->animation(5)->speed, 1.0f);
}

TEST(ArenaLoot, MarksRunOutOnFoesAndAreWrittenWhenTheyChange) {
    engine::App app;
    engine::World& w = app.world();
    w.insert_resource(engine::VirtualTime{});
    app.add_message<quarnel_app::net::FieldChanged>();
    app.add_systems(engine::Update, lt::make_tick_marks());
    sk::Marks marks;
    marks.add(100, 1.0f);
    marks.add(200, sk::Marks::kPermanent);
    // Adding the marks may leave the flag set. Clearing it means that a change seen later comes
    // from a mark running out.
    marks.dirty = false;
    const engine::Entity foe = w.spawn(sk::enemies::Enemy{}, quarnel_app::net::Guid{sk::units::unit_guid(7)}, marks,
                                       quarnel_app::net::ObjectStore{});
    const auto frame = [&](float dt) {
        w.res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(dt));
        app.update();
    };
    const auto changes = [&] { return w.res<engine::Messages<quarnel_app::net::FieldChanged>>()->len(); };
    frame(0.5f);
    EXPECT_FLOAT_EQ(w.get<sk::Marks>(foe)->slots[0].seconds, 0.5f);
    EXPECT_EQ(changes(), 0u);
    frame(0.5f);
    // A mark that reaches 0 seconds gives back its slot as an empty one. The permanent mark keeps
    // slot 1 and is not moved forward.
    EXPECT_EQ(w.get<sk::Marks>(foe)->slots[0], sk::Marks::Slot{});
    EXPECT_EQ(w.get<sk::Marks>(foe)->slots[1].spell, 200u);
    EXPECT_EQ(changes(), 1u);
    EXPECT_FALSE(w.get<sk::Marks>(foe)->dirty);
    // The store began empty, so matching values show that the tick wrote the fields of the marks
    // that are left, and of the slot now vacant.
    for (const auto& [field, value] : w.get<sk::Marks>(foe)->aura_fields())
        EXPECT_EQ(w.get<quarnel_app::net::ObjectStore>(foe)->fields.get_u32(field), value) << field;
}

}  // namespace
}  // namespace skarrow_loot_test
