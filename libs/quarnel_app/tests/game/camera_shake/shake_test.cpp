// The camera shake: the law (falloff, decay, the strongest per direction, the facing), the camera
// and the list both left alone while the viewed character swims or flies, and the sources that
// start shakes (kits on units, footsteps within 50 yards, death thuds and game objects' "$SHK" at
// any range).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/camera_shake/plugin.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_world/view.hpp"

namespace game_camera_shake_shake_test_file {

namespace {

using namespace quarnel_app::camera_shake;
using quarnel_app::creature_anim::AnimSoundEvent;
using quarnel_app::creature_anim::MovementState;
using quarnel_app::creature_anim::SpellKitShake;
namespace net = quarnel_app::net;

// Amplitude 36 is 1 yard at the source; a quarter cycle per second peaks at t = 1.
Preset preset(uint32_t id, uint32_t direction = 0, float amplitude = 36, uint32_t type = 0, float coefficient = 0) {
    // Phase is not set here; the tests that need one write it into the returned row. With this
    // frequency and a 5-second life, a shake at age 1 stands at its full amplitude, so expected
    // values need no sine.
    Preset p;
    p.id = id;
    p.shake_type = type;
    p.direction = direction;
    p.amplitude = amplitude;
    p.frequency = 0.25f;
    p.duration = 5;
    p.coefficient = coefficient;
    return p;
}

// Past 9 yards the strength is multiplied by 0.7 for each further 9 yards. At 40 yards that is
// 0.7^(31/9), about 0.29, and at 80 yards 0.7^(71/9), about 0.06. Past 80 there is no value at
// all, which is not the same as a value of zero.
TEST(CameraShakeLaw, FalloffAndDecayByDistance) {
    struct Case {
        float distance;
        uint32_t type;
        std::optional<float> want;
    };
    // Coefficient 2 over one second of age. The type 0 rows are built with the same coefficient
    // and still expect no decay, so the test also shows that type 0 ignores it.
    const float e2 = std::exp(-2.0f);
    const Case cases[] = {
        {0, 0, 1.0f},
        {9, 0, 1.0f},  // no falloff up to 9 yards
        {40, 0, std::pow(0.7f, 31.0f / 9.0f)},
        {80, 0, std::pow(0.7f, 71.0f / 9.0f)},  // exactly 80 yards still counts
        {81, 0, std::nullopt},
        {0, 1, e2},  // type 1 decays by e^(−coefficient × t)
        {40, 1, std::pow(0.7f, 31.0f / 9.0f) * e2},
    };
    for (const Case& c : cases) {
        // Started at 10 and read at 11, the shake has age 1 and its wave is at the peak, which
        // leaves falloff times decay as the whole result.
        const LiveShake s{preset(1, 0, 36, c.type, 2.0f), glm::vec3(0, 0, c.distance), 10.0f};
        const auto v = shake_value(s, glm::vec3(0), 11.0f);
        // A mismatch has to stop the test here, because the value is dereferenced just below.
        ASSERT_EQ(v.has_value(), c.want.has_value()) << c.distance;
        if (c.want) {
            EXPECT_NEAR(v->value, *c.want, 1e-5f) << c.distance << " type " << c.type;
        }
    }
    // The phase is added to the shake's age: a quarter cycle in, the shake starts at its peak.
    Preset phased = preset(1);
    phased.phase = 1.0f;
    // Start and reading time are both 3, so the age is 0 and the whole quarter cycle comes from
    // the phase.
    EXPECT_NEAR(shake_value({phased, glm::vec3(0), 3.0f}, glm::vec3(0), 3.0f)->value, 1.0f, 1e-5f);
}

// Directions 0, 1 and 2 are forward, left and up. Within one direction a single shake wins and the
// others are dropped, not summed; the three winners are then combined and turned by the viewer's
// facing.
TEST(CameraShakeLaw, StrongestPerDirectionTurnedByTheFacing) {
    CameraShakes shakes;
    shakes.add(preset(1, 0, 36), glm::vec3(0), 0);    // forward, 1
    shakes.add(preset(2, 0, 18), glm::vec3(0), 0);    // forward, weaker: loses
    shakes.add(preset(3, 1, 36), glm::vec3(0), 0);    // left, 1
    shakes.add(preset(4, 1, -36), glm::vec3(0), 0);   // left, -1 with a smaller weight: loses
    shakes.add(preset(5, 2, 72), glm::vec3(0), 0);    // up, 2
    shakes.add(preset(6, 2, 72), glm::vec3(0), 0.5f); // up, as strong but later: the first stays
    shakes.add(preset(7, 3, 360), glm::vec3(0), 0);   // no such direction: never moves the camera
    const glm::vec3 facing_north = shake_offset(shakes, glm::vec3(0), 1.0f, 0.0f);
    EXPECT_NEAR(facing_north.x, -1.0f, 1e-5f);  // left is −X
    // The winner is the shake started at 0, at its peak of 2. The one started at 0.5 is only an
    // eighth of a cycle in at this moment, so it would give about 1.41.
    EXPECT_NEAR(facing_north.y, 2.0f, 1e-5f);
    // Adding the two forward shakes would give −1.5 here, and the 10-yard shake in direction 3
    // would show on some axis if it were let through.
    EXPECT_NEAR(facing_north.z, -1.0f, 1e-5f);  // forward is −Z
    // A quarter turn, in radians. Up keeps its axis; forward moves from −Z to −X and left from −X
    // to +Z, so the same two 1-yard shakes swap axes.
    const glm::vec3 turned = shake_offset(shakes, glm::vec3(0), 1.0f, 1.5707964f);
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);  // facing −X now
    EXPECT_NEAR(turned.z, 1.0f, 1e-5f);   // its left is +Z
}

// A shake stays while its age plus its phase is below its duration. Removal must keep the order of
// the rest, since the strongest-per-direction rule lets the earlier of two equal shakes stand.
TEST(CameraShakeLaw, EvaluateDropsEndedShakesAndKeepsOrder) {
    CameraShakes shakes;
    Preset late = preset(2);
    late.phase = 4.0f;  // 5-second life less a 4-second phase
    shakes.add(preset(1), glm::vec3(0), 0);
    shakes.add(late, glm::vec3(0), 0);
    shakes.add(preset(3, 3), glm::vec3(0), 0.5f);
    shakes.evaluate(1.0f);  // (1 − 0) + 4 is not below 5
    // The sizes are asserted because the next lines index the list.
    ASSERT_EQ(shakes.live.size(), 2u);
    EXPECT_EQ(shakes.live[0].preset.id, 1u);
    EXPECT_EQ(shakes.live[1].preset.id, 3u);
    // The first shake is now exactly 5 seconds old, which counts as ended; the third is 4.5 and
    // stays, even though its direction moves nothing.
    shakes.evaluate(5.0f);
    ASSERT_EQ(shakes.live.size(), 1u);
    EXPECT_EQ(shakes.live[0].preset.id, 3u);
}

// ---- the systems --------------------------------------------------------------------------------

struct ShakeApp {
    engine::App app;
    engine::Entity camera;
    ShakeApp() {
        app.add_message<SpellKitShake>();
        app.add_message<AnimSoundEvent>();
        // The clock and the shake list must exist before a test touches them: at() and the tests
        // dereference both without a check.
        w().insert_resource(engine::FrameTime{});
        w().init_resource<CameraShakes>();
        // Chained so that shakes fired in a frame are already in the list when the camera step
        // runs. It also fixes the list order when both kinds of message arrive in one frame.
        app.add_systems(engine::Update, engine::group(engine::system<&fire_shakes>(), engine::system<&fire_kit_shakes>(),
                                                      engine::system<&apply_camera_shake>())
                                            .chain());
        camera = w().spawn(engine::Transform{}, engine::GlobalTransform{}, quarnel_world::view::WorldCamera{});
    }
    engine::World& w() { return app.world(); }
    // Runs one update at an absolute time, so calling it twice with the same time gives two
    // updates at one instant.
    void at(double seconds) {
        w().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(seconds), engine::Duration{});
        // Put back to the origin before the update, so that afterwards the translation is this
        // frame's offset alone and nothing carries over from an earlier frame.
        w().get_mut<engine::Transform>(camera)->translation = glm::vec3(0);
        app.update();
    }
    // Ids in list order, which is the order the shakes were added; the tests compare it exactly.
    std::vector<uint32_t> live_ids() {
        std::vector<uint32_t> ids;
        for (const auto& s : w().res<CameraShakes>()->live) ids.push_back(s.preset.id);
        return ids;
    }
    glm::vec3 camera_at() { return w().get<engine::Transform>(camera)->translation; }
};

// Fills in the global transform directly, so the tests do not depend on a pass that derives it
// from the local one.
engine::GlobalTransform at_point(glm::vec3 p) { return engine::GlobalTransform::from(engine::Transform{p}); }

// While the viewed character swims or flies, the camera step neither moves the camera nor removes
// ended shakes. Both resume in the first update after the state ends.
TEST(CameraShakeApply, NeitherMovesTheCameraNorPrunesWhileTheSubjectSwimsOrFlies) {
    using quarnel_app::net::motion::spline::Spline;
    // A path that is not linear counts as flying; a linear one is a ground path and suppresses
    // nothing by itself.
    auto path = [](bool linear) {
        Spline s;
        s.linear = linear;
        return s;
    };
    struct Case {
        const char* what;
        uint32_t flags;
        std::optional<Spline> spline;
    };
    // The third case pairs the swimming flag with a ground path: either condition is enough, and a
    // ground path does not cancel the flag.
    for (const Case& c : {Case{"swimming", kSwimmingFlag, std::nullopt}, Case{"on a flying path", 0, path(false)},
                          Case{"swimming on a ground path", kSwimmingFlag, path(true)}}) {
        ShakeApp t;
        const engine::Entity subject = t.w().spawn(at_point(glm::vec3(0)), net::Embodied{}, MovementState{0, 0, c.flags, 0, false, false});
        if (c.spline) t.w().insert(subject, *c.spline);
        t.w().res_mut<CameraShakes>()->add(preset(1), glm::vec3(0), 0.0f);
        // The lives are 0 to 5 and 4.5 to 9.5. At 1.0 the second shake has not begun, yet it is in
        // the list and stays there.
        t.w().res_mut<CameraShakes>()->add(preset(2), glm::vec3(0), 4.5f);
        // The first shake peaks at this moment, so a camera still at the origin means suppression
        // and not a zero of the wave.
        t.at(1.0f);
        EXPECT_EQ(t.camera_at(), glm::vec3(0)) << c.what << ": the camera is left alone";
        EXPECT_EQ(t.live_ids(), (std::vector<uint32_t>{1, 2})) << c.what;
        t.at(5.5f);  // past the first shake's end, inside the second's
        EXPECT_EQ(t.live_ids(), (std::vector<uint32_t>{1, 2})) << c.what << ": an ended shake stays meanwhile";
        EXPECT_EQ(t.camera_at(), glm::vec3(0)) << c.what;
        *t.w().get_mut<MovementState>(subject) = MovementState{};
        // Done for the plain swimming case too, where there is no spline to remove.
        t.w().remove<Spline>(subject);
        // The clock has not moved since the previous update, so the change in list and camera
        // comes from the character's state alone.
        t.at(5.5f);  // one second into the second shake: its quarter-cycle peak
        EXPECT_EQ(t.live_ids(), std::vector<uint32_t>{2}) << c.what << ": the ended shake goes once the suppression ends";
        EXPECT_NEAR(t.camera_at().z, -1.0f, 1e-4f) << c.what << ": back on the ground, the live shake moves the camera";
    }
}

TEST(CameraShakeApply, AGroundPathSuppressesNothing) {
    ShakeApp t;
    const engine::Entity subject = t.w().spawn(at_point(glm::vec3(0)), net::Embodied{}, MovementState{});
    t.w().insert(subject, quarnel_app::net::motion::spline::Spline{});  // straight segments
    t.w().res_mut<CameraShakes>()->add(preset(1), glm::vec3(0), 0.0f);
    t.at(1.0f);
    // Same shake and same moment as in the suppressed cases, so here the full yard forward reaches
    // the camera.
    EXPECT_NEAR(t.camera_at().z, -1.0f, 1e-4f);
}

TEST(CameraShakeFire, SourcesAndTheirReach) {
    constexpr uint32_t kDisplay = 7, kStepShake = 11, kThudShake = 12, kGroup = 40;
    quarnel_app::entities::Creatures creatures;
    // The shake id is found in steps: display 7 names model 3, and model 3 holds one shake for
    // footsteps and another for the death thud.
    creatures.catalog.displays[kDisplay].model_id = 3;
    auto& model = creatures.catalog.models[3];
    model.model_name = "Creature\\Giant\\Giant.mdx";
    model.footstep_shake_size = kStepShake;
    model.death_thud_shake_size = kThudShake;
    Shakes tables;
    tables.catalog = tables.catalog.with_row(preset(kStepShake)).with_row(preset(kThudShake)).with_row(preset(21)).with_row(preset(23));
    // The zero in the middle is an empty slot: it starts nothing and does not end the group, so 21
    // and 23 both run.
    tables.catalog = tables.catalog.with_group({kGroup, {21, 0, 23}});

    // Exactly four bytes, without the string's terminator; a shorter string would be read past its
    // end.
    auto tag = [](const char* s) { return std::array<uint8_t, 4>{uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])}; };
    struct Case {
        const char* what;
        const char* event;
        net::EntityKind kind;
        float distance;
        std::vector<uint32_t> want;
    };
    // 50 yards is inside the footstep range and 50.01 is outside. The last two rows stand at
    // distance 0, so it is the emitter's kind or the event, not the range, that keeps them silent.
    const Case cases[] = {
        {"a footstep at 50 yards", "$FL0", net::EntityKind::Unit, 50.0f, {kStepShake}},
        {"a footstep past 50 yards", "$WR1", net::EntityKind::Unit, 50.01f, {}},
        {"a death thud at any range", "$DTH", net::EntityKind::Unit, 300.0f, {kThudShake}},
        {"a game object's shake group", "$SHK", net::EntityKind::GameObject, 300.0f, {21, 23}},
        {"a unit's $SHK", "$SHK", net::EntityKind::Unit, 0.0f, {}},
        {"another event", "$CSL", net::EntityKind::Unit, 0.0f, {}},
    };
    for (const Case& c : cases) {
        // A fresh app for each case, so no shake from an earlier row is in the list.
        ShakeApp t;
        t.w().insert_resource(creatures);
        t.w().insert_resource(tables);
        const engine::Entity emitter = t.w().spawn(net::NetEntity{c.kind, kDisplay, 1.0f}, at_point(glm::vec3(c.distance, 0, 0)));
        // The message carries no point of its own, so the place comes from the emitter. Each event
        // gets the group number, though the expected footstep and thud shakes come from the model
        // instead.
        t.w().write(AnimSoundEvent{std::nullopt, emitter, tag(c.event), kGroup, 0});
        t.at(1.0f);
        EXPECT_EQ(t.live_ids(), c.want) << c.what;
    }
}

TEST(CameraShakeFire, StealthedGhostlyOrHoveringFeetShakeNothing) {
    // A footstep from the model under a unit resolves its display and state through the unit.
    constexpr uint32_t kDisplay = 7;
    quarnel_app::entities::Creatures creatures;
    creatures.catalog.displays[kDisplay].model_id = 3;
    creatures.catalog.models[3].model_name = "Creature\\Giant\\Giant.mdx";
    creatures.catalog.models[3].footstep_shake_size = 11;
    Shakes tables;
    tables.catalog = tables.catalog.with_row(preset(11));
    using quarnel_protocol::messages::update_object::fields::ObjectFields;
    struct Case {
        const char* what;
        uint32_t flags;
        ObjectFields fields;
        bool shakes;
    };
    // Each refused row differs from the walking one in a single flag or field, so a silent step
    // can be put down to that alone.
    const Case cases[] = {
        {"walking", 0, {}, true},
        {"hovering", kHoverFlag, {}, false},
        {"stealthed", 0, ObjectFields::from_pairs({{138, 0x02000000}}), false},
        {"a ghost", 0, ObjectFields::from_pairs({{190, 0x10}}), false},
    };
    for (const Case& c : cases) {
        ShakeApp t;
        t.w().insert_resource(creatures);
        t.w().insert_resource(tables);
        const engine::Entity unit = t.w().spawn(net::NetEntity{net::EntityKind::Unit, kDisplay, 1.0f}, at_point(glm::vec3(0)),
                                                MovementState{0, 0, c.flags, 0, false, false}, net::ObjectStore{c.fields});
        // The model has no display id and is not a unit. The shake and the stealth, ghost and
        // hover state can be found only by going up to its parent.
        const engine::Entity model = t.w().spawn(net::NetEntity{net::EntityKind::Other, std::nullopt, 1.0f}, at_point(glm::vec3(0)),
                                                 engine::ChildOf{unit});
        // The point is 3 yards from both entities, so the source checked below tells the event's
        // point from either entity's position.
        t.w().write(AnimSoundEvent{glm::vec3(3, 0, 0), model, {'$', 'F', 'R', '0'}, 0, 0});
        t.at(1.0f);
        EXPECT_EQ(t.live_ids().size(), c.shakes ? 1u : 0u) << c.what;
        if (c.shakes) {
            EXPECT_EQ(t.w().res<CameraShakes>()->live[0].source, glm::vec3(3, 0, 0)) << "the event's own point";
        }
    }
}

TEST(CameraShakeFire, KitShakesStartOnTheUnitOrAtThePoint) {
    Shakes tables;
    // Shake 99 has no row. It is passed over and the group goes on to 23.
    tables.catalog = tables.catalog.with_row(preset(21)).with_row(preset(23)).with_group({40, {21, 99, 23}});
    ShakeApp t;
    t.w().insert_resource(tables);
    const engine::Entity unit = t.w().spawn(at_point(glm::vec3(4, 5, 6)));
    const engine::Entity gone = t.w().spawn(at_point(glm::vec3(1, 1, 1)));
    // The message below still holds this entity, as when a unit vanishes between the message and
    // the update.
    t.w().despawn(gone);
    t.w().write(SpellKitShake{SpellKitShake::OnUnit{40, unit}});
    t.w().write(SpellKitShake{SpellKitShake::OnUnit{40, gone}});
    t.w().write(SpellKitShake{SpellKitShake::PlayAt{glm::vec3(-2, 0, 3), 40}});
    t.w().write(SpellKitShake{SpellKitShake::PlayAt{glm::vec3(0), 41}});  // no such group
    t.at(1.0f);
    // Four messages give two pairs, in the order written. The despawned unit and the unknown group
    // 41 add nothing and do not stop the messages after them.
    EXPECT_EQ(t.live_ids(), (std::vector<uint32_t>{21, 23, 21, 23})) << "an id missing from the table is skipped";
    const auto& live = t.w().res<CameraShakes>()->live;
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(live[0].source, glm::vec3(4, 5, 6));
    EXPECT_EQ(live[2].source, glm::vec3(-2, 0, 3));
    // A shake starts at the frame clock's time in the update that fires it.
    EXPECT_EQ(live[0].start, 1.0f);
}

}  // namespace
}  // namespace game_camera_shake_shake_test_file
