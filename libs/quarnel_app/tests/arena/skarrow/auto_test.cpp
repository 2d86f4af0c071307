// The auto-play driver's pure rules: what the environment switches on, the starting builds of the
// options, the status line with its boss steps, and the steering toward gems, around the zone and
// away from crowds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/arena/skarrow/auto.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/enemies.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/loot.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::auto_ {
namespace {

using SkRun = quarnel_app::skarrow::Run;
using Vars = std::vector<std::pair<std::string, std::string>>;

// Keeps the order and the duplicates of the queue, so a find named twice is expected twice. Each
// pointer is dereferenced, so the queue must hold no null.
std::vector<std::string> ids(const std::vector<const data::WeaponDef*>& finds) {
    std::vector<std::string> out;
    for (const auto* w : finds) out.emplace_back(w->id);
    return out;
}

// The match is exact, unlike the looser search that the zone variable gets from from_env. A name
// that is not found gives MAPS.size(), which must be ruled out before the result is used as an
// index.
std::size_t zone_named(std::string_view name) {
    for (std::size_t i = 0; i < data::MAPS.size(); ++i)
        if (data::MAPS[i].name == name) return i;
    return data::MAPS.size();
}

TEST(SkarrowAuto, FromEnvReadsClassOptionsZoneAndFinds) {
    struct Case {
        Vars vars;
        std::uint32_t class_index;
        bool idle, all, late, evolve;
        std::size_t zone;
        std::vector<std::string> finds;
    };
    // Looking the indices up by name keeps these two expectations right if the order of the map
    // table changes.
    const std::size_t durotar = zone_named("Durotar"), shimmering = zone_named("Shimmering Flats");
    ASSERT_LT(durotar, data::MAPS.size());
    // The options imply one another: late turns on all, and evolve turns on both all and late. So
    // "  MAGE:late-IDLE " is trimmed at its ends, matched without regard to case, split at the
    // colon and then at the dash, and gives class 6 with idle, all and late set.
    const std::vector<Case> cases{
        {{{"QUARNEL_SKARROW_AUTO", ""}}, 0, false, false, false, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "  MAGE:late-IDLE "}}, 6, true, true, true, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "druid:evolve"}}, 8, false, true, true, true, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "rogue:all-bogus"}}, 3, false, true, false, false, 0, {}},
        // A space before the colon leaves an unknown class; the options still count.
        {{{"QUARNEL_SKARROW_AUTO", "priest :idle"}}, 0, true, false, false, false, 0, {}},
        // Tokens are not trimmed.
        {{{"QUARNEL_SKARROW_AUTO", "hunter: idle"}}, 2, false, false, false, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "warlock"}, {"QUARNEL_SKARROW_MAP", " 16 "}}, 7, false, false, false, false, 16, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "+6"}}, 0, false, false, false, false, 6, {}},
        // 17 is no zone number: the names are searched and none contains it.
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "17"}}, 0, false, false, false, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "-3"}}, 0, false, false, false, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "DuRoT"}}, 0, false, false, false, false, durotar, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "flats"}}, 0, false, false, false, false, shimmering, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_MAP", "nowhere"}}, 0, false, false, false, false, 0, {}},
        {{{"QUARNEL_SKARROW_AUTO", "x"}, {"QUARNEL_SKARROW_FIND", " galak_bulwark ,nope,,flatwood_club,galak_bulwark"}},
         0, false, false, false, false, 0, {"galak_bulwark", "flatwood_club", "galak_bulwark"}},
    };
    for (const Case& c : cases) {
        // The variables have to be in place before from_env reads them, so the object is made
        // first and lives until the end of the iteration.
        engine::env::ScopedEnv env(c.vars);
        const std::optional<Auto> a = from_env();
        // A fatal check, because the lines below dereference the optional.
        ASSERT_TRUE(a) << c.vars[0].second;
        EXPECT_EQ(a->class_index, c.class_index) << c.vars[0].second;
        EXPECT_EQ(std::tuple(a->idle, a->all, a->late, a->evolve), std::tuple(c.idle, c.all, c.late, c.evolve)) << c.vars[0].second;
        // Cases with a single variable have no second entry to print, hence the size check before
        // vars[1] is read.
        EXPECT_EQ(a->zone_index, c.zone) << (c.vars.size() > 1 ? c.vars[1].second : "");
        EXPECT_EQ(ids(a->find_queue), c.finds);
        // None of the cases names a shots folder, so the field has to stay empty.
        EXPECT_FALSE(a->shots);
    }
}

TEST(SkarrowAuto, AnUnknownClassPlaysAWarriorWithoutALogLine) {
    struct Case {
        std::string value;
        std::uint32_t class_index;
        bool late;
    };
    // Index 0 is the result both for an unknown name and for no name, while DRUID shows that a
    // known class in capitals is still found. An unknown class does not discard the options after
    // the colon: "Wizard:late" still sets late.
    const Case cases[] = {
        {"wizard", 0, false},
        {"Wizard:late", 0, true},
        {"priest :idle", 0, false},
        {"warriorwarriorwa", 0, false},  // 16 bytes: too long to be a class
        {"", 0, false},                  // no class named at all
        {":late", 0, true},
        {"DRUID", 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The log is emptied in every round before from_env runs; otherwise lines logged earlier
        // would fail the comparison at the end.
        engine::log::clear_recent();
        engine::env::ScopedEnv env({{"QUARNEL_SKARROW_AUTO", c.value}});
        const std::optional<Auto> a = from_env();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->class_index, c.class_index);
        EXPECT_EQ(a->late, c.late);
        // Comparing with an empty vector, rather than asking whether the log is empty, makes a
        // failure print the unexpected lines.
        EXPECT_EQ(engine::log::recent(), std::vector<std::string>{});
    }
}

TEST(SkarrowAuto, FromEnvIsOffWithoutAValidValueAndMakesTheShotsFolder) {
    {
        // Each variable set has its own block, so it ends before the next one is put in place.
        engine::env::ScopedEnv env(Vars{});
        EXPECT_FALSE(from_env());
    }
    {
        // The byte 0xFF cannot occur in UTF-8, so the whole value is refused even though it begins
        // with a known class name.
        engine::env::ScopedEnv env({{"QUARNEL_SKARROW_AUTO", "mage\xff"}});
        EXPECT_FALSE(from_env());
    }
    // The process id keeps test runs going on side by side apart. Neither "a" nor "b" exists yet,
    // so from_env has to create the parent folders as well as the last one.
    const auto folder = std::filesystem::temp_directory_path() / ("quarnel-auto-shots-" + std::to_string(::getpid())) / "a" / "b";
    engine::env::ScopedEnv env({{"QUARNEL_SKARROW_AUTO", "mage"}, {"QUARNEL_SKARROW_SHOTS", folder.string()}});
    const auto a = from_env();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->shots, folder.string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Two steps up from "b" is the folder named after the process, so the whole tree goes and not
    // just its innermost folder.
    std::filesystem::remove_all(folder.parent_path().parent_path());
}

// Builds a run that owns just its class's starting ability, at rank 1. The class and ability
// pointers refer to the static data tables, so the run can be copied and returned freely. The
// index must lie within CLASSES.
SkRun run_of(std::size_t class_index) {
    SkRun run;
    run.class_ = &data::CLASSES[class_index];
    run.abilities.push_back(Owned{&data::ability(run.class_->start), 0.5f, 1});
    return run;
}

TEST(SkarrowAuto, TheOptionsGiveTheirStartingBuilds) {
    const SkRun plain = [] {
        // Options left at their defaults must change nothing: the starting ability stays alone and
        // the clock stays at zero.
        SkRun r = run_of(6);
        set_up_run(Auto{}, r);
        return r;
    }();
    EXPECT_EQ(plain.abilities.size(), 1u);
    EXPECT_EQ(plain.clock, 0.0f);

    Auto late;
    // Both flags are set by hand because set_up_run is called directly here, without from_env,
    // which would turn on all for late.
    late.all = late.late = true;
    SkRun mage = run_of(6);
    // Rank 2 on the starting ability shows that setup raises an ability already owned to 8. The
    // size check below would fail if it were added a second time.
    mage.abilities[0].rank = 2;
    set_up_run(late, mage);
    ASSERT_EQ(mage.abilities.size(), data::CLASSES[6].abilities.size());
    for (std::size_t i = 0; i < mage.abilities.size(); ++i) {
        EXPECT_EQ(mage.abilities[i].def->id, data::CLASSES[6].abilities[i]);
        EXPECT_EQ(mage.abilities[i].rank, 8);
    }
    // Index 1 is checked because the ability at index 0 got its timer from run_of, not from
    // set_up_run.
    EXPECT_EQ(mage.abilities[1].timer, 0.5f);
    // A late start puts the clock at ten minutes and moves the boss and wave counters along with
    // it. Without evolve it gives no passives.
    EXPECT_EQ(mage.clock, 600.0f);
    EXPECT_EQ(mage.bosses, 3u);
    EXPECT_EQ(mage.wave, 4u);
    EXPECT_TRUE(mage.passives.empty());

    Auto evolve = late;
    evolve.evolve = true;
    SkRun druid = run_of(8);
    // The passive owned beforehand has rank 5, above the rank 3 that setup gives, so the loop
    // below shows that its rank is set to 3 and not merely raised to at least 3.
    druid.passives.push_back(OwnedPassive{&data::PASSIVES[0], 5});
    set_up_run(evolve, druid);
    // The count includes the passive put in beforehand, which keeps its place at index 0. It
    // depends on the passives table and has to follow changes there.
    ASSERT_EQ(druid.passives.size(), 14u);
    for (const OwnedPassive& p : druid.passives) {
        // A passive without a class name is open to every class; the first test also guards the
        // dereference in the second.
        EXPECT_TRUE(!p.def->class_name || *p.def->class_name == "Druid") << p.def->id;
        EXPECT_EQ(p.rank, 3);
    }
    EXPECT_EQ(druid.passives[0].def, &data::PASSIVES[0]);
}

// The enemy keeps a pointer to its definition, so the definition must outlive it; the callers pass
// entries of the static tables. Boss, phase and storm fields keep their defaults until a test sets
// them.
enemies::Enemy foe(const data::EnemyDef* def, float radius, bool dying = false) {
    enemies::Enemy e;
    e.def = def;
    e.radius = radius;
    e.dying = dying;
    return e;
}

TEST(SkarrowAuto, TheStatusLineNamesThePhaseTheRunAndTheBossSteps) {
    SkRun run = run_of(0);
    // The fractions show the rounding in the line: 61.6 is written as 62, 88.4 as 88 and 12345.4
    // as 12345.
    run.clock = 61.6f;
    run.level = 7;
    run.health = 88.4f;
    run.kills = 42;
    run.damage_dealt = 12345.4;
    run.abilities[0].rank = 3;
    run.passives.push_back(OwnedPassive{&data::PASSIVES[0], 2});
    // One slot is filled and the others stay empty; empty slots must leave no gap in the held
    // list.
    run.equipped[1] = Auto::handed("galak_bulwark");
    run.bag = {Auto::handed("flatwood_club"), Auto::handed("canyon_claymore")};

    std::vector<enemies::Enemy> es;
    es.push_back(foe(&data::ENEMIES[0], 1.0f));
    es.push_back(foe(&data::ENEMIES[0], 1.0f, true));
    // Phased bosses in each phase; a dying one and one that is not phased write no step.
    for (std::uint8_t phase : {0, 1, 2, 2, 3}) {
        // The bosses land at indices 2 to 6. Phases 0 and 3 both read "whole", 1 reads "roaring"
        // and 2 reads "storming".
        es.push_back(foe(&data::BOSSES[0], 2.0f));
        es.back().boss = es.back().phased = true;
        es.back().phase = phase;
    }
    // Index 5 is the second boss in phase 2. Its running fuse changes "storming" to "a storm in
    // the air", while its twin at index 4 keeps the plain word.
    es[5].storm_fuse = 0.5f;
    es.push_back(foe(&data::BOSSES[1], 2.0f, true));
    es.back().boss = es.back().phased = true;
    es.push_back(foe(&data::BOSSES[1], 2.0f));
    es.back().boss = true;
    // The pointers are taken only once the enemy list is complete, since a later push_back could
    // move the enemies and leave them dangling.
    std::vector<Seen> seen;
    for (const auto& e : es) seen.push_back(Seen{glm::vec3(0.0f), &e});

    const std::string boss(data::BOSSES[0].name);
    EXPECT_EQ(steps(seen), (std::vector<std::string>{boss + " whole", boss + " roaring", boss + " storming",
                                                      boss + " a storm in the air", boss + " whole"}));
    // Of the nine enemies two are dying, which leaves alive=7. The 604 passed in is written as
    // fps=60, a tenth of it without the fraction.
    const std::string line = status_line(Phase::Playing, run, 604, seen);
    EXPECT_EQ(line, fmt::format("skarrow auto: Playing t=62s fps=60 alive=7 level=7 hp=88 kills=42 damage=12345 "
                                "build=[cleave:3 {}:2] held=[galak_bulwark] bag=[flatwood_club canyon_claymore] "
                                "bosses=[{} whole | {} roaring | {} storming | {} a storm in the air | {} whole]",
                                data::PASSIVES[0].id, boss, boss, boss, boss, boss));
    const SkRun empty;
    EXPECT_EQ(status_line(Phase::GameOver, empty, 0, {}),
              "skarrow auto: GameOver t=0s fps=0 alive=0 level=1 hp=120 kills=0 damage=0 build=[] held=[] bag=[] bosses=[]");
    // Playing and GameOver are covered by the two status lines above; these are the other names.
    for (auto [phase, name] : {std::pair{Phase::Menu, "Menu"}, {Phase::LevelUp, "LevelUp"}, {Phase::Bag, "Bag"}, {Phase::Paused, "Paused"}})
        EXPECT_EQ(phase_name(phase), name);
}

TEST(SkarrowAuto, SteeringHeadsForNearGemsElseWandersHomeAndShiesFromCrowds) {
    const data::MapDef& zone = data::MAPS[0];
    // The zone's origin in scene axes: x is its negated second value and z its negated first, at
    // height zero.
    const glm::vec3 centre{-zone.origin[1], 0.0f, -zone.origin[0]};
    const Auto a;
    const auto near = [](glm::vec3 v, glm::vec3 w) { return glm::length(v - w) < 1e-5f; };

    // A gem 29.9 yards away is sought; at 30 it is out of reach and the hero wanders.
    const glm::vec3 gem_near = centre + glm::vec3(0.0f, 5.0f, 29.9f);
    // The near gem floats 5 yards up, so its straight distance is about 30.3 yards. It is still
    // sought and the result has no height, so reach and direction are both measured on the ground
    // plane.
    EXPECT_TRUE(near(steering(a, centre, std::vector{centre + glm::vec3(0, 0, 30.0f), gem_near}, {}, zone, 0.0), {0, 0, 1}));
    // At clock 0 the wander angle is 0, which makes (1, 0, 0) the sign of wandering in the checks
    // below.
    EXPECT_TRUE(near(steering(a, centre, std::vector{centre + glm::vec3(0, 0, 30.0f)}, {}, zone, 0.0), {1, 0, 0}));
    // Of two gems at one distance the first met is sought.
    EXPECT_TRUE(near(steering(a, centre, std::vector{centre + glm::vec3(-3, 0, 0), centre + glm::vec3(3, 0, 0)}, {}, zone, 0.0),
                     {-1, 0, 0}));
    // Wandering: the circle's direction at the real clock.
    const float t = 2.0f, ang = 0.35f * t;
    EXPECT_TRUE(near(steering(a, centre, {}, {}, zone, t), {std::cos(ang), 0, std::sin(ang)}));
    // Past the leash the way home is added to the wander.
    const float leash = std::min(zone.radius * 0.5f, 40.0f);
    const glm::vec3 out = centre + glm::vec3(leash + 1.0f, 0.0f, 0.0f);
    // Home lies toward −x and the wander points toward +x, so the result shows that the pull home
    // outweighs the wander.
    EXPECT_TRUE(near(steering(a, out, {}, {}, zone, 0.0), {-1, 0, 0}));
    EXPECT_TRUE(near(steering(a, centre + glm::vec3(leash - 1.0f, 0, 0), {}, {}, zone, 0.0), {1, 0, 0}));

    // A living foe inside its reach pushes the hero away; a dying one, one beyond reach or one on
    // top of the hero does not.
    const enemies::Enemy close = foe(&data::ENEMIES[0], 1.0f), dying = foe(&data::ENEMIES[0], 1.0f, true);
    const std::vector<Seen> crowd{{centre + glm::vec3(1.0f, 0, 0), &close}};
    // Wander (1, 0, 0) plus a push of 3 × (8 − 1) / 8 toward −x.
    EXPECT_TRUE(near(steering(a, centre, {}, crowd, zone, 0.0), {-1, 0, 0}));
    // At exactly 8 yards the push formula gives (8 − 8) / 8 = 0; at 0.005 yards the foe is too
    // close to give a usable direction.
    for (const std::vector<Seen>& none : {std::vector<Seen>{{centre + glm::vec3(1.0f, 0, 0), &dying}},
                                          std::vector<Seen>{{centre + glm::vec3(8.0f, 0, 0), &close}},
                                          std::vector<Seen>{{centre + glm::vec3(0.005f, 0, 0), &close}}})
        EXPECT_TRUE(near(steering(a, centre, {}, none, zone, 0.0), {1, 0, 0}));
    // A push that cancels the target leaves no direction: (2 − 1) / 2 × 1 against the wander's 0.5.
    Auto weak = a;
    // The foe's own radius of 1 adds to this, which gives the reach of 2 in the sum above.
    weak.avoid_radius = 1.0f;
    weak.avoid_weight = 1.0f;
    const std::vector<Seen> ahead{{centre + glm::vec3(1.0f, 0, 0), &close}};
    const glm::vec3 none = steering(weak, centre, {}, ahead, zone, 0.0);
    // Checking the length also catches a division by zero in the normalising, because a NaN fails
    // the comparison.
    EXPECT_LT(glm::length(none), 1e-6f);
}

TEST(SkarrowAuto, ThePlanSeeksExperienceGemsAndPassesOrbsAndFinds) {
    engine::App app;
    app.add_plugin(engine::TimePlugin{});
    app.insert_resource(Auto{});
    app.insert_resource(Selection{});
    app.add_systems(engine::Update, make_plan());
    engine::World& w = app.world();
    const data::MapDef& zone = w.res<Selection>()->map_def();
    const glm::vec3 centre{-zone.origin[1], 0.0f, -zone.origin[0]};
    // The hero stands at the centre, so each offset below is also the direction from the hero to
    // that gem.
    w.spawn(hero::Hero{}, engine::Transform::from_translation(centre));
    // A healing orb and a find lie nearer than the one experience gem, on the other side.
    w.spawn(loot::Gem{loot::Healing{30.0f}}, engine::Transform::from_translation(centre + glm::vec3(3, 0, 0)));
    // Steering for the orb would give +x and for the find +z, and wandering near clock 0 gives
    // roughly +x. Only the experience gem, the farthest of the three, explains a result of −x.
    w.spawn(loot::Gem{loot::Find{&data::WEAPONS[0]}}, engine::Transform::from_translation(centre + glm::vec3(0, 0, 4)));
    w.spawn(loot::Gem{loot::Experience{5}}, engine::Transform::from_translation(centre + glm::vec3(-10, 0, 0)));
    // One update runs the plan once, which is enough for it to write its direction into the Auto
    // resource.
    app.update();
    EXPECT_LT(glm::length(w.res<Auto>()->steer - glm::vec3(-1, 0, 0)), 1e-5f);
}

}  // namespace
}  // namespace quarnel_app::skarrow::auto_
