// The arena hero: blows through armour, shield and grace; the jump's arc; the leash; the walking
// flags; the vitals' death, delay to the results and fifteen-minute end; the zoom's bounds; and, on
// a headless app, diagonal walking at the normal speed and a camera that keeps following on the
// real clock while the virtual one is paused.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/arena/skarrow/auto.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/plugin.hpp"
#include "quarnel_app/tests/arena/skarrow/progress_home.hpp"
#include "quarnel_world/build_id.hpp"

namespace skarrow_hero_test {
namespace {

using namespace std::chrono_literals;
namespace sk = quarnel_app::skarrow;
namespace hero = quarnel_app::skarrow::hero;
using ArenaRun = quarnel_app::skarrow::Run;

TEST(ArenaHero, HurtHeroAppliesArmourShieldAndGrace) {
    // Rows name only what differs from a hero with 100 health and neither shield, immunity nor
    // grace. The designated initializers must follow the order of declaration, so a new input
    // member needs a place in that order and a default that leaves the older rows as they are.
    struct Case {
        const char* name;
        float amount;
        // A shield counts only while shield_time runs: with 10 points and no time left, a blow of
        // 6 reaches health in full and the 10 points stay. hurt_time is the grace after a blow;
        // while it runs another blow does nothing and does not renew it, so 0.1 stays 0.1.
        float health = 100, shield = 0, shield_time = 0, immune_time = 0, hurt_time = 0;
        std::optional<float> fallen = std::nullopt;
        // through is what hurt_hero returns, the health really lost. A blow of 6 on a shield of 10
        // returns 0 and leaves 4 points, yet still starts the 0.4 s grace, whereas a blow on an
        // immune or fallen hero starts none.
        float through = 0, health_after = 0, shield_after = 0, hurt_after = 0;
    };
    // The default class has no block: a blow of 25 is 25 before the shield.
    const Case cases[] = {
        {.name = "plain", .amount = 25, .through = 25, .health_after = 75, .shield_after = 0, .hurt_after = 0.4f},
        {.name = "at least one", .amount = 0.2f, .through = 1, .health_after = 99, .shield_after = 0, .hurt_after = 0.4f},
        {.name = "shield takes part", .amount = 25, .shield = 10, .shield_time = 2, .through = 15, .health_after = 85,
         .shield_after = 0, .hurt_after = 0.4f},
        {.name = "shield takes all", .amount = 6, .shield = 10, .shield_time = 2, .through = 0, .health_after = 100,
         .shield_after = 4, .hurt_after = 0.4f},
        {.name = "shield run out", .amount = 6, .shield = 10, .shield_time = 0, .through = 6, .health_after = 94,
         .shield_after = 10, .hurt_after = 0.4f},
        {.name = "grace", .amount = 25, .hurt_time = 0.1f, .through = 0, .health_after = 100, .shield_after = 0,
         .hurt_after = 0.1f},
        {.name = "immune", .amount = 25, .immune_time = 1, .through = 0, .health_after = 100, .shield_after = 0,
         .hurt_after = 0},
        {.name = "fallen", .amount = 25, .fallen = 0.5f, .through = 0, .health_after = 100, .shield_after = 0,
         .hurt_after = 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // hurt_hero changes the run it is given, so a run shared between rows would carry the 0.4
        // s grace of one row into the next and swallow its blow.
        ArenaRun run;
        run.health = c.health;
        run.shield = c.shield;
        run.shield_time = c.shield_time;
        run.immune_time = c.immune_time;
        run.hurt_time = c.hurt_time;
        run.fallen = c.fallen;
        EXPECT_FLOAT_EQ(hero::hurt_hero(run, c.amount), c.through);
        EXPECT_FLOAT_EQ(run.health, c.health_after);
        EXPECT_FLOAT_EQ(run.shield, c.shield_after);
        EXPECT_FLOAT_EQ(run.hurt_time, c.hurt_after);
    }
}

// The armour passive is looked up by its effect and the blows are built from the resulting block,
// so the test holds when the data table is rebalanced.
TEST(ArenaHero, HurtHeroTakesArmourBeforeTheBlowButLeavesOne) {
    ArenaRun run;
    const sk::data::PassiveDef* armour = nullptr;
    for (const auto& p : sk::data::PASSIVES)
        if (p.stat == sk::data::Stat::Armor && p.per_rank > 0.0f) armour = &p;
    ASSERT_TRUE(armour);
    // Ranks enough for a block of at least 8.
    const auto ranks = static_cast<std::uint8_t>(std::ceil(8.0f / armour->per_rank));
    run.passives.push_back({armour, ranks});
    const float block = run.stats().block;
    // The second blow below is 5, so the block has to exceed it; otherwise the floor of one point
    // would not be what the test measures.
    ASSERT_GE(block, 8.0f);
    run.health = 50;
    EXPECT_FLOAT_EQ(hero::hurt_hero(run, block + 5.0f), 5.0f);
    // The first blow started the grace time. Without clearing it the second would return 0 instead
    // of the minimum of 1.
    run.hurt_time = 0;
    EXPECT_FLOAT_EQ(hero::hurt_hero(run, 5.0f), 1.0f);
    // 50 less 5 from the first blow and 1 from the second.
    EXPECT_FLOAT_EQ(run.health, 44.0f);
}

TEST(ArenaHero, AJumpLastsAboutPoint82SecondsAndPeaksNear164Yards) {
    hero::Hero h;
    const float dt = 1.0f / 1000.0f;
    // This one call must both take off and lift the hero, since the loop below runs only while the
    // height is above zero. The jump key then stays down for the whole flight, including the
    // landing step.
    hero::jump_step(h, true, dt);
    // The take-off step already counts as time in the air, so airborne starts at one step, not at
    // zero.
    float peak = h.jump_height, airborne = dt;
    int frames = 1;
    // The cap of 10000 steps, ten seconds of flight, turns a jump that never lands into a failed
    // check instead of an endless loop.
    while (h.jump_height > 0.0f && frames < 10000) {
        // Presses in the air do nothing.
        hero::jump_step(h, true, dt);
        peak = std::max(peak, h.jump_height);
        // The step that lands is left out, because the height is back at zero when it ends.
        if (h.jump_height > 0.0f) airborne += dt;
        ++frames;
    }
    EXPECT_NEAR(airborne, 0.82f, 0.01f);
    EXPECT_NEAR(peak, 1.64f, 0.01f);
    // Landing has to set speed and height to exactly zero. A small remainder would keep the hero
    // in the air or carry over into the next jump.
    EXPECT_EQ(h.jump_speed, 0.0f);
    EXPECT_EQ(h.jump_height, 0.0f);
    // A step on the ground without a press must not let falling speed build up, or a hero who had
    // stood for a while would start the next jump with it.
    hero::jump_step(h, false, dt);
    EXPECT_EQ(h.jump_speed, 0.0f);
}

// Three bands are covered: inside the radius nothing moves, up to and including twice the radius
// the hero is pulled back to the edge, and farther out the hero is put at the centre.
TEST(ArenaHero, TheLeashSlidesAlongTheEdgeAndReturnsAStrayToTheCentre) {
    sk::data::MapDef zone;
    zone.origin = {100.0f, 200.0f, 30.0f};  // centre in world axes: (-200, 30, -100)
    zone.radius = 10.0f;
    struct Case {
        const char* name;
        glm::vec3 at, want;
    };
    // The distance is taken on the ground only: the first row is 25 yards below the centre of a
    // 10-yard zone and still counts as inside. At x -188 the hero is 12 yards out and slides to
    // -190, keeping height 5. At 21 yards out the centre's own height, 30, comes back with it.
    const Case cases[] = {
        {"inside", {-195, 5, -100}, {-195, 5, -100}},
        {"just beyond", {-188, 5, -100}, {-190, 5, -100}},
        {"on twice", {-180, 5, -100}, {-190, 5, -100}},
        {"beyond twice", {-200, 5, -79}, {-200, 30, -100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 got = hero::leash(c.at, zone);
        EXPECT_NEAR(got.x, c.want.x, 1e-4f);
        EXPECT_NEAR(got.y, c.want.y, 1e-4f);
        EXPECT_NEAR(got.z, c.want.z, 1e-4f);
    }
}

TEST(ArenaHero, WalkingFlagsFollowTheAim) {
    const glm::vec3 north{0, 0, -1};
    // Makes the diagonal a unit vector like the other directions. Its dot product with the aim is
    // about 0.71, which still counts as walking toward it, while a sideways step gives 0.
    const float r = std::sqrt(0.5f);
    struct Case {
        const char* name;
        glm::vec3 m;
        std::optional<glm::vec3> aim;
        uint32_t flags;
    };
    // The comparison is for equality, so a direction yields one flag and never a mix of forward
    // and strafe. Without an aim the flag is kForward even for a sideways step; facing north, -x
    // is left and +x is right.
    const Case cases[] = {
        {"not aiming", {1, 0, 0}, std::nullopt, hero::kForward},
        {"toward", {0, 0, -1}, north, hero::kForward},
        {"diagonal toward", {r, 0, -r}, north, hero::kForward},
        {"away", {0, 0, 1}, north, hero::kBackward},
        {"across left", {-1, 0, 0}, north, hero::kStrafeLeft},
        {"across right", {1, 0, 0}, north, hero::kStrafeRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hero::move_flags(c.m, c.aim), c.flags);
    }
}

TEST(ArenaHero, TheZoomStaysWithinItsBounds) {
    hero::CamRig rig;
    // Positive wheel steps bring the camera closer. Ten events in one call add up to 24 notches,
    // enough to run into the near bound, where the distance must stop at exactly 1.5.
    const float in[] = {2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f, 2.4f};
    hero::zoom(rig, in);
    EXPECT_FLOAT_EQ(rig.distance, 1.5f);
    // Starting from the near bound, these must also cross the whole range in one call and stop at
    // the far bound.
    const float out[] = {-9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f, -9.0f};
    hero::zoom(rig, out);
    EXPECT_FLOAT_EQ(rig.distance, 70.0f);
    // Put back between the bounds, so that neither of them hides the plain factor: one notch takes
    // 30 to 30 * 0.88 = 26.4.
    rig.distance = 30.0f;
    const float notch[] = {1.0f};
    hero::zoom(rig, notch);
    EXPECT_FLOAT_EQ(rig.distance, 30.0f * 0.88f);
}

TEST(ArenaHero, AFallenHeroReachesTheResultsThreeSecondsLaterWithTheClockStill) {
    ArenaRun run;
    run.health = 2.0f;
    run.clock = 100.0f;
    run.hurt_time = 0;
    // A step of no length on a living hero changes nothing that matters here; it shows that low
    // health alone is not death.
    auto step = hero::vitals(run, 0.0f);
    EXPECT_FALSE(step.died);
    run.health = -5.0f;
    step = hero::vitals(run, 0.5f);
    EXPECT_TRUE(step.died);
    EXPECT_FALSE(step.game_over);
    // Health below zero is raised to exactly zero on death, so later readers do not meet a
    // negative value.
    EXPECT_EQ(run.health, 0.0f);
    ASSERT_TRUE(run.fallen);
    // Taken after the step of the death itself, so the comparison at the end covers only the
    // waiting time.
    const float clock = run.clock;
    float waited = 0.0f;
    bool over = false;
    // vitals counts on from the death step, which itself adds nothing. Twelve steps of 0.25 make
    // exactly 3.0, which is not yet over; the thirteenth makes 3.25 and ends the run. A quarter
    // has no rounding error in a float, so the boundary is sharp.
    while (!over && waited < 10.0f) {
        over = hero::vitals(run, 0.25f).game_over;
        waited += 0.25f;
    }
    EXPECT_FLOAT_EQ(waited, 3.25f);  // over once the count exceeds three seconds
    EXPECT_EQ(run.clock, clock);
}

TEST(ArenaHero, AHealOverTimeOfTheFatalFrameKeepsTheHeroStanding) {
    ArenaRun run;
    run.health = -1.0f;
    run.heal_rate = 20.0f;
    run.heal_time = 1.0f;
    // The heal comes before the death check: -1 + 20 * 0.5 = 9, so the hero lives. With the two
    // steps swapped, the same frame would have marked the hero as fallen first.
    const auto step = hero::vitals(run, 0.5f);
    EXPECT_FALSE(step.died);
    EXPECT_FALSE(run.fallen);
    EXPECT_GT(run.health, 0.0f);
    EXPECT_FLOAT_EQ(run.heal_time, 0.5f);
    ASSERT_TRUE(step.marks);
    // While the heal still has time left, the step also hands back the list of marks to show, here
    // with this single entry.
    EXPECT_EQ(*step.marks, std::vector<uint32_t>{774});
}

TEST(ArenaHero, FifteenMinutesEndARunButOnlyBannerTheEndlessRung) {
    const sk::data::DifficultyDef* endless = nullptr;
    const sk::data::DifficultyDef* normal = nullptr;
    // The conditional picks which of the two pointers receives the address, so the last rung of
    // each kind is kept. They point into the table itself and stay valid for the whole test.
    for (const auto& d : sk::data::DIFFICULTIES) (d.endless ? endless : normal) = &d;
    ASSERT_TRUE(endless && normal);

    ArenaRun run;
    run.difficulty = normal;
    run.clock = 899.9f;
    run.health = 1.0f;
    // 899.9 + 0.2 passes 900 seconds, which is fifteen minutes, within this one step.
    auto step = hero::vitals(run, 0.2f);
    EXPECT_TRUE(step.won);
    EXPECT_TRUE(step.game_over);
    EXPECT_TRUE(run.won);

    // A fresh run, because the won flag of the first half would otherwise still be set when the
    // endless rung is checked.
    run = ArenaRun{};
    run.difficulty = endless;
    run.clock = 899.9f;
    step = hero::vitals(run, 0.2f);
    EXPECT_FALSE(step.game_over);
    EXPECT_FALSE(run.won);
    ASSERT_TRUE(run.banner);
    EXPECT_EQ(run.banner->text, "You have outlasted the bell. Survive as long as you can.");
    EXPECT_EQ(run.banner->seconds, 5.0f);
    // With the banner cleared, a step from about 900.1 to 900.3 must not raise it again: it
    // belongs to the step that crosses the mark, not to every step after it.
    run.banner.reset();
    step = hero::vitals(run, 0.2f);
    EXPECT_FALSE(step.game_over);
    EXPECT_FALSE(run.banner);
}

TEST(ArenaHero, TheAimRayMeetsTheHerosPlaneThenTheGround) {
    const glm::vec3 origin{0, 10, 0}, down{0, -1, 1};
    // The third argument is the height of the plane and the last an optional ground lookup. A
    // level ray never meets the plane and a rising one would meet it behind the origin; both give
    // no point.
    EXPECT_EQ(hero::aim_ray(origin, {1, 0, 0}, 0.0f, nullptr), std::nullopt);
    EXPECT_EQ(hero::aim_ray(origin, {0, 1, 0}, 0.0f, nullptr), std::nullopt);
    // The direction is not normalised and need not be: from height 10, going down 1 and forward 1,
    // the ray reaches height 0 at z 10.
    EXPECT_EQ(hero::aim_ray(origin, down, 0.0f, nullptr), glm::vec3(0, 0, 10));
    // A ground 2 yards up is met after one refinement.
    const auto p = hero::aim_ray(origin, down, 0.0f, [](glm::vec3) { return std::optional<float>(2.0f); });
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->y, 2.0f);
    EXPECT_FLOAT_EQ(p->z, 8.0f);
}

// The arena plug-in on a headless app; only the hero's systems and the input gathering run.
struct Field {
    // Declared ahead of app, so it is constructed before the plug-in is added and destroyed after
    // the app is gone.
    quarnel_app_test::ProgressHome home;
    engine::App app;
    engine::Entity hero{};
    engine::Entity camera{};

    Field() {
        app.add_plugin(engine::TimePlugin{});
        // One update counts as 0.1 s however long it really takes, so distances and frame counts
        // in the tests can be worked out exactly.
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(100ms));
        app.insert_resource(quarnel_world::build_id::BuildId{});
        app.insert_resource(engine::platform::InputState{});
        app.add_message<engine::platform::MouseWheel>();
        sk::SkarrowPlugin plugin;
        // Answers the plug-in's request for a system with an empty one of the same name, so the
        // schedule is complete while those steps do nothing.
        plugin.stand_in = [](std::string_view name) { return engine::system(std::string(name), [] {}); };
        app.add_plugin(std::move(plugin));
        // Selection is read only after the plug-in has been added. The hero starts at the centre
        // of the chosen zone, where the leash does not disturb the measured steps.
        const sk::data::MapDef& zone = w().res<sk::Selection>()->stage_def();
        sk::Marks marks;
        marks.base = sk::Marks::kHeroBase;
        hero = w().spawn(engine::Transform::from_translation(hero::zone_centre(zone)),
                         quarnel_app::creature_anim::MovementState{}, hero::Hero{},
                         quarnel_app::net::Guid{0xF130000000000001ull},
                         quarnel_app::net::ObjectStore{quarnel_app::net::ObjectFields::from_pairs({{22, 120}})}, marks);
        camera = w().spawn(engine::Transform{}, quarnel_world::view::WorldCamera{});
        // One frame runs before the test body, so the start-up work is done and the camera has
        // been placed once.
        app.update();
    }
    engine::World& w() { return app.world(); }
    // Requests the phase and runs one frame, in which the change takes effect. That frame also
    // moves the clocks by 0.1 s, so positions to compare should be read after this call.
    void go(sk::Phase p) {
        w().res_mut<engine::NextState<sk::Phase>>()->set(p);
        app.update();
    }
    // This and eye() return copies, which keep their old value when the next frame moves the
    // entity.
    glm::vec3 at() { return w().get<engine::Transform>(hero)->translation; }
    glm::vec3 eye() { return w().get<engine::Transform>(camera)->translation; }
};

// Only the frame's first focus loss is read: a second loss of the same frame stays unread until the
// next frame, which releases a button pressed in between.
TEST(ArenaHeroApp, ALaterFocusLossOfTheFrameReleasesButtonsOnTheNextFrame) {
    using engine::platform::MouseButton;
    using engine::platform::WindowFocused;
    engine::App app;
    app.insert_resource(engine::platform::InputState{});
    app.add_message<WindowFocused>();
    app.add_message<engine::platform::CursorLeft>();
    app.add_systems(engine::Update, hero::make_drop_stray_buttons());
    // The first frame's window messages, written after the swap as the platform's input step does.
    app.add_systems(engine::PreUpdate,
                    engine::system("focus_flicker", [frame = 0](engine::MessageWriter<WindowFocused> focus) mutable {
                        // The counter lives in the lambda between updates, so the three messages
                        // are written in the first frame only.
                        if (frame++ > 0) return;
                        for (bool focused : {false, true, false}) focus.write({focused});
                    }));
    auto& w = app.world();
    // Buttons are pressed directly on the input state between updates, since no window delivers
    // them here.
    auto& mouse = w.res_mut<engine::platform::InputState>()->mouse;
    mouse.press(MouseButton::Left);
    app.update();
    EXPECT_FALSE(mouse.pressed(MouseButton::Left)) << "the first loss releases";
    mouse.press(MouseButton::Right);
    app.update();
    EXPECT_FALSE(mouse.pressed(MouseButton::Right)) << "the second loss, read now, releases again";
    // By the third frame both losses have been read, so a press must now survive; this rules out a
    // system that simply releases buttons every frame.
    mouse.press(MouseButton::Right);
    app.update();
    EXPECT_TRUE(mouse.pressed(MouseButton::Right)) << "no loss is left";
}

TEST(ArenaHeroApp, WalkingDiagonallyIsNoFasterThanStraight) {
    Field f;
    f.go(sk::Phase::Playing);
    const float speed = f.w().res<ArenaRun>()->stats().move_speed;
    auto& keys = f.w().res_mut<engine::platform::InputState>()->keys;
    keys.press(engine::platform::KeyCode::KeyW);
    keys.press(engine::platform::KeyCode::KeyD);
    // Read after the phase change, so just the next frame's walking is measured.
    const glm::vec3 before = f.at();
    f.app.update();
    const glm::vec3 moved = f.at() - before;
    // W and D together must be scaled back to one unit: adding the two keys plainly would cover
    // about 1.41 times this distance.
    EXPECT_NEAR(std::hypot(moved.x, moved.z), speed * 0.1f, 1e-3f);
    EXPECT_GT(moved.x, 0.0f);
    EXPECT_LT(moved.z, 0.0f);
    const auto* movement = f.w().get<quarnel_app::creature_anim::MovementState>(f.hero);
    // The animation gets the full speed, and kForward rather than a strafe: with no aim the hero
    // is taken to face the way it walks.
    EXPECT_FLOAT_EQ(movement->speed, speed);
    EXPECT_EQ(movement->flags, hero::kForward);
}

TEST(ArenaHeroApp, UnderAutoPlayTheHeroFollowsTheSteerAndIgnoresTheCursor) {
    Field f;
    sk::auto_::Auto driver;
    driver.steer = {0.0f, 0.0f, -1.0f};
    f.w().insert_resource(std::move(driver));
    // A cursor resting over the ground beside the hero, as a mouse left over the window would.
    f.app.add_systems(engine::Update, engine::system("cursor_beside", [](engine::ResMut<hero::AimPoint> aim,
                                                                       engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes) {
                                          if (auto one = heroes.single())
                                              aim->point = std::get<0>(*one).translation + glm::vec3(10.0f, 0.0f, 0.0f);
                                      })
                                          .after<&hero::aim_cursor>()
                                          .before<&hero::drive_hero>());
    f.go(sk::Phase::Playing);
    const glm::vec3 before = f.at();
    f.app.update();
    const glm::vec3 moved = f.at() - before;
    EXPECT_LT(moved.z, 0.0f);
    // The false cursor lies along +x, so any pull toward it would show up here as sideways
    // movement.
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    // Walking the steer, not sidestepping past the cursor; and turned toward the way it walks.
    EXPECT_EQ(f.w().get<quarnel_app::creature_anim::MovementState>(f.hero)->flags, hero::kForward);
    // Rotates the model's forward axis, -z, into the world; a negative z means the hero has turned
    // to the side it walks toward.
    const glm::vec3 facing = f.w().get<engine::Transform>(f.hero)->rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    EXPECT_LT(facing.z, 0.0f);
}

TEST(ArenaHeroApp, AFallenHeroDiesOnItsModelAndTheResultsFollowAfterThreeSeconds) {
    Field f;
    f.go(sk::Phase::Playing);
    f.w().res_mut<ArenaRun>()->health = 0.0f;
    f.app.update();
    ASSERT_TRUE(f.w().res<ArenaRun>()->fallen);
    // The death must also reach the unit's object fields, where entry 22 started at 120; in this
    // frame it has to drop to zero along with the run.
    EXPECT_EQ(f.w().get<quarnel_app::net::ObjectStore>(f.hero)->fields.raw(22), 0u);
    const float clock = f.w().res<ArenaRun>()->clock;
    int frames = 0;
    // The cap of 100 frames ends the wait if the phase never changes, and the count below then
    // fails.
    while (f.w().res<engine::State<sk::Phase>>()->get() == sk::Phase::Playing && frames < 100) {
        f.app.update();
        ++frames;
    }
    // 0.1 s frames: the count passes three seconds on the 31st, and the phase changes on the next.
    EXPECT_EQ(frames, 32);
    EXPECT_EQ(f.w().res<engine::State<sk::Phase>>()->get(), sk::Phase::GameOver);
    EXPECT_EQ(f.w().res<ArenaRun>()->clock, clock);
}

TEST(ArenaHeroApp, TheCameraKeepsFollowingOnTheRealClockWhileTheGameIsPaused) {
    Field f;
    // The menu's orbit turns on the real clock.
    const glm::vec3 menu = f.eye();
    f.app.update();
    EXPECT_NE(f.eye(), menu);
    f.go(sk::Phase::Playing);
    f.go(sk::Phase::Paused);
    // Without a paused virtual clock the checks below would say nothing about which clock the
    // camera uses.
    ASSERT_TRUE(f.w().res<engine::VirtualTime>()->is_paused());
    const glm::vec3 hero_at = f.at();
    const glm::vec3 eye = f.eye();
    // Paused: moving keys do nothing, but the wheel still zooms and the camera is placed anew.
    f.w().res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::KeyW);
    f.w().write(engine::platform::MouseWheel{engine::platform::ScrollUnit::Line, 0, 1});
    f.app.update();
    // Compared exactly: with W held, even a tiny step of the hero would mean that walking ignores
    // the pause.
    EXPECT_EQ(f.at(), hero_at);
    EXPECT_FLOAT_EQ(f.w().res<hero::CamRig>()->distance, 30.0f * 0.88f);
    // The changed distance alone would not prove that the camera was moved; its new position must
    // really be nearer to the hero.
    EXPECT_LT(glm::distance(f.eye(), hero_at), glm::distance(eye, hero_at));
}

}  // namespace

namespace {

TEST(ArenaHeroApp, EquipsReachTheModelOnlyWhenTheShownDisplayChanges) {
    engine::App app;
    app.insert_resource(ArenaRun{});
    app.add_message<quarnel_app::net::FieldChanged>();
    app.add_systems(engine::Update, hero::make_apply_equips());
    auto& w = app.world();
    const auto e = w.spawn(hero::Hero{}, quarnel_app::net::Guid{0xF130000000000001ull}, quarnel_app::net::ObjectStore{});
    // Looks the store up anew on each call, so it stays right after the component has been
    // replaced. The number of stored fields shows whether the system wrote anything.
    auto written = [&] { return w.get<quarnel_app::net::ObjectStore>(e)->fields.values.size(); };
    // Empty hands at start are what the memory holds: nothing to write.
    app.update();
    EXPECT_EQ(written(), 0u);
    const sk::data::WeaponDef* find = nullptr;
    // A display of zero would be hard to tell from empty hands, so the weapon must have one for
    // the first change to be visible.
    for (const auto& wdef : sk::data::WEAPONS)
        if (wdef.slot == 0 && wdef.display != 0) find = &wdef;
    ASSERT_TRUE(find);
    w.res_mut<ArenaRun>()->equipped[0] = find;
    app.update();
    EXPECT_GT(written(), 0u);
    // Another find with the same look leaves the model alone.
    static sk::data::WeaponDef twin = *find;
    twin.name = "twin";
    *w.get_mut<quarnel_app::net::ObjectStore>(e) = quarnel_app::net::ObjectStore{};
    w.res_mut<ArenaRun>()->equipped[0] = &twin;
    app.update();
    // The store was emptied just before, so any write at all would show.
    EXPECT_EQ(written(), 0u);
}

}  // namespace

namespace {

TEST(ArenaHeroApp, TheHeroIsALevelSixtyUnitOfTheClassWithHelpfulMarks) {
    engine::App app;
    app.insert_resource(ArenaRun{});
    // spawn_hero needs Commands, which only a running system has; this resource carries the new
    // entity out to the test.
    struct Spawned {
        engine::Entity hero{};
    };
    app.insert_resource(Spawned{});
    const sk::data::ClassDef& class_ = sk::data::CLASSES[1];
    app.add_systems(engine::Update, engine::system("spawn", [&class_](engine::Commands& commands, engine::ResMut<ArenaRun> run,
                                                                      engine::ResMut<Spawned> out) {
                        out->hero = hero::spawn_hero(commands, *run, class_, sk::Look{1563, 2, 1}, {1, 2, 3});
                    }));
    // Exactly one update: the system would spawn another hero in each further one.
    app.update();
    auto& w = app.world();
    const engine::Entity e = w.res<Spawned>()->hero;
    // The spawn takes one serial and moves the counter on, so the next unit does not get the same
    // one.
    EXPECT_EQ(w.res<ArenaRun>()->next_serial, 2u);
    ASSERT_NE(w.get<hero::Hero>(e), nullptr);
    ASSERT_NE(w.get<sk::Marks>(e), nullptr);
    EXPECT_EQ(w.get<sk::Marks>(e)->base, sk::Marks::kHeroBase);
    EXPECT_EQ(w.get<engine::Transform>(e)->translation, glm::vec3(1, 2, 3));
    const auto& fields = w.get<quarnel_app::net::ObjectStore>(e)->fields;
    EXPECT_EQ(fields.raw(34), 60u);
    EXPECT_EQ(fields.raw(35), 35u);
    // Four bytes packed into one field: the look's second number lowest, then the class id, the
    // look's third number and the power type. With class id 3 and power 1 it would read
    // 0x01010302.
    EXPECT_EQ(fields.raw(36), 2u | std::uint32_t(class_.class_id) << 8 | 1u << 16 | std::uint32_t(class_.power) << 24);
}

}  // namespace
}  // namespace skarrow_hero_test
