// The particle simulation's steps called alone: the camera choice, the show gates for interface and
// world cameras, carrying the gate out, owners and clock, the joint's loss, whether an emitter has
// work, and the emitter motion (follow carry, inherited velocity, sink).
#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/particles/sim_steps.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"

namespace {

using namespace quarnel_world::particles;
using namespace quarnel_world::particles::sim_steps;
namespace ec = quarnel_world::wmo_portal::exterior_cull;
using engine::Entity;

// Compares each axis on its own, so a failure names the axis that is off. The tolerance of 1e-5
// absorbs float rounding in computed points.
void expect_point_near(glm::vec3 got, glm::vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

// The id is written by hand with generation 0 and belongs to no world; the tests here just compare
// it or ignore it. `layers` is a bit mask, not a layer number: 0b0110 means layers 1 and 2. The
// camera starts active, so a case about an inactive one has to clear the flag itself.
OtherCamera other(uint32_t index, uint64_t layers, float x) {
    OtherCamera o;
    o.entity = Entity{index, 0};
    o.layers = engine::RenderLayers{layers};
    o.eye = {x, 0, 0};
    o.active = true;
    return o;
}

// Layer 0 decides first: an emitter without layers, or with bit 0 set, belongs to the world
// camera. Otherwise the list is scanned in order and the first camera whose mask overlaps wins,
// with the world camera again as the fallback when none does.
TEST(ParticleSimSteps, CameraChoiceTakesTheFirstOtherCameraOnTheEmittersLayersWhenOffLayerZero) {
    const DrawCamera world{Entity{1, 0}, {0, 0, 0}, {}, true};
    const std::vector<OtherCamera> others{other(10, 0b0100, 1), other(11, 0b0110, 2), other(12, 0b0010, 3)};
    struct Case {
        const char* name;
        std::optional<uint64_t> layers;  // none: the emitter has no render layers
        int chosen;                      // index into others, or -1 for the world camera
    };
    // The masks overlap on purpose. 0b0010 meets camera 11 (0b0110) and camera 12 (0b0010), and
    // index 1 wins by its place in the list, not by an exact match. 0b0101 shares bit 2 with
    // camera 10, yet bit 0 keeps it on the world camera.
    const Case cases[] = {
        {"no layers", std::nullopt, -1},
        {"layer 0 alone", 0b0001, -1},
        {"layer 0 with an interface layer", 0b0101, -1},
        {"the first camera that meets the layers wins", 0b0010, 1},
        {"the very first camera", 0b0100, 0},
        {"no camera on the layer", 0b1000, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 0 stands in for missing layers just to build the object; in that case the call below
        // gets a null pointer, which is how an emitter without render layers is passed.
        const engine::RenderLayers layers{c.layers.value_or(0)};
        const CameraChoice got = choose_camera(world, others, c.layers ? &layers : nullptr);
        if (c.chosen < 0) {
            EXPECT_EQ(got.iface, nullptr);
            EXPECT_EQ(got.camera.entity, world.entity);
            EXPECT_TRUE(got.camera.world);
        } else {
            // Compares addresses: the choice points into the caller's list instead of holding a
            // copy, so the list must outlive the choice and must not reallocate meanwhile.
            EXPECT_EQ(got.iface, &others[size_t(c.chosen)]);
            EXPECT_EQ(got.camera.entity, others[size_t(c.chosen)].entity);
            EXPECT_EQ(got.camera.eye, others[size_t(c.chosen)].eye);
            EXPECT_FALSE(got.camera.world);
        }
    }
}

// The interface gate never answers with the counted kind of hiding, in contrast to the world gate
// below: the cases here expect plain Show or Hide.
TEST(ParticleSimSteps, InterfaceGateFollowsTheCamerasActivitySuspensionAndTheFadesDistance) {
    struct Case {
        const char* name;
        bool active, throttled, suspended, orphaned;
        std::optional<float> fade_distance;  // a small fade bound this far from the camera
        Gate gate;
    };
    // Being orphaned outranks the rest: that row is inactive and suspended at once and still
    // shows. Throttling stands in for activity, but the suspended row shows that an active camera
    // does not help a suspended emitter.
    const Case cases[] = {
        {"active camera", true, false, false, false, std::nullopt, Gate::Show},
        {"inactive camera", false, false, false, false, std::nullopt, Gate::Hide},
        {"inactive but throttled camera", false, true, false, false, std::nullopt, Gate::Show},
        {"suspended emitter", true, false, true, false, std::nullopt, Gate::Hide},
        {"orphans stay shown", false, false, true, true, std::nullopt, Gate::Show},
        {"fade inside its start", true, false, false, false, 30.0f, Gate::Show},
        {"fade past its band", true, false, false, false, 60.0f, Gate::Hide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OtherCamera cam = other(10, 2, 0);
        cam.active = c.active;
        cam.throttled = c.throttled;
        ParticleEmitter e;
        e.suspended = c.suspended;
        e.orphaned = c.orphaned;
        EmitterFade fade;
        fade.radius = 0.5f;
        // The camera's eye is at the origin, so the depth given here is also the distance to the
        // centre. Without a fade distance the object is still built, but the gate receives null
        // and no fade applies.
        fade.centre = {0, 0, -c.fade_distance.value_or(0)};
        EXPECT_EQ(interface_gate(cam, e, c.fade_distance ? &fade : nullptr), c.gate);
    }
}

// A frame seen from the origin looking down -Z, with a far clip of 100.
ParticleFrame frame_at_origin(const engine::World& w) {
    // The frame is built on the caller's world, so the world has to be declared first and outlive
    // it.
    ParticleFrame f(w);
    f.view.camera.eye = {0, 0, 0};
    f.forward = {0, 0, -1};
    f.scene.far = 100;
    // An identity transform looks down -Z from the origin, the same view as the eye and forward
    // set above. The three must agree, because the gate may use the frustum for one test and the
    // eye and forward for another.
    f.clip = ec::clip_from_world(engine::GlobalTransform{}, engine::Projection{});
    f.frustum = ec::frustum_of(f.clip);
    return f;
}

// Without a fade the gate tests one point, the joint's position when there is a live joint and the
// stored anchor otherwise. Orphans are let through before suspension is looked at, and suspension
// gives the uncounted Hide while the far clip and an invisible joint give HideCounted.
TEST(ParticleSimSteps, WorldGateHidesPastTheFarClipAndBehindAnInvisibleJoint) {
    struct Case {
        const char* name;
        glm::vec3 anchor;  // the stored anchor position
        enum { None, Visible, Invisible, Gone } joint;
        glm::vec3 joint_at;
        bool suspended, orphaned;
        Gate gate;
    };
    // The far clip is measured along the view direction, not as a distance: with forward (0, 0,
    // -1) an anchor at z = -150 lies at depth 150, past 100, while one at z = 150 lies at depth
    // -150 and is shown.
    const Case cases[] = {
        {"anchor inside the far clip", {0, 0, -50}, Case::None, {}, false, false, Gate::Show},
        {"anchor past the far clip", {0, 0, -150}, Case::None, {}, false, false, Gate::HideCounted},
        {"far anchor behind the camera", {0, 0, 150}, Case::None, {}, false, false, Gate::Show},
        {"the joint's position, not the stored one", {0, 0, -150}, Case::Visible, {0, 0, -50}, false, false, Gate::Show},
        {"a joint past the far clip", {0, 0, -50}, Case::Visible, {0, 0, -150}, false, false, Gate::HideCounted},
        {"an invisible joint", {0, 0, -50}, Case::Invisible, {0, 0, -50}, false, false, Gate::HideCounted},
        {"a lost joint skips the tests", {0, 0, -150}, Case::Gone, {}, false, false, Gate::Show},
        {"orphans skip the tests", {0, 0, -150}, Case::None, {}, false, true, Gate::Show},
        {"suspended", {0, 0, -50}, Case::None, {}, true, false, Gate::Hide},
        {"suspended orphans stay shown", {0, 0, -150}, Case::None, {}, true, true, Gate::Show},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        const ParticleFrame f = frame_at_origin(w);
        ParticleEmitter e;
        e.anchor_position = c.anchor;
        e.suspended = c.suspended;
        e.orphaned = c.orphaned;
        if (c.joint != Case::None) {
            const Entity joint = w.spawn(engine::GlobalTransform::from(engine::Transform::from_translation(c.joint_at)),
                                         engine::InheritedVisibility{c.joint != Case::Invisible});
            // The emitter keeps the handle of the despawned joint. That differs from having no
            // joint: the stored anchor at depth 150 would then hide it, but a lost joint shows it,
            // which leaves the loss to be dealt with by follow_joint.
            if (c.joint == Case::Gone) w.despawn(joint);
            e.joint = joint;
        }
        const Entity self = w.spawn();
        EXPECT_EQ(world_gate(w, f, self, e, nullptr), c.gate);
    }
}

// With a fade, the bounds are tested against the view as well, so an emitter behind the camera is
// hidden here although the anchor test alone would show it. The shortcut StillHidden needs three
// things together: a still scene, an emitter already hidden and a fade that did not change.
TEST(ParticleSimSteps, WorldGateLeavesAHiddenFadeEmitterAloneOnlyWhileNothingMoved) {
    struct Case {
        const char* name;
        glm::vec3 centre;
        bool scene_still, hidden, fade_changed;
        Gate gate;
    };
    // The shortcut row has its centre 20 yd ahead, where a real test would answer Show, so
    // StillHidden proves that the test was skipped. The two rows after it break one condition each
    // and are tested again.
    const Case cases[] = {
        {"shown in front", {0, 0, -20}, false, false, false, Gate::Show},
        {"behind the camera", {0, 0, 20}, false, false, false, Gate::HideCounted},
        {"past the fade band", {0, 0, -70}, false, false, false, Gate::HideCounted},
        {"still scene, hidden: not tested again", {0, 0, -20}, true, true, false, Gate::StillHidden},
        {"still scene, shown: tested", {0, 0, 20}, true, false, false, Gate::HideCounted},
        {"still scene, hidden, fade changed: tested", {0, 0, -20}, true, true, true, Gate::Show},
        {"moved scene, hidden: tested", {0, 0, -20}, false, true, false, Gate::Show},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        ParticleFrame f = frame_at_origin(w);
        f.scene_still = c.scene_still;
        const Entity self = w.spawn();
        // Changed fades are looked up by entity, so the emitter's own id has to be in the set;
        // spawning it first provides that id.
        if (c.fade_changed) f.changed_fades.insert(self);
        ParticleEmitter e;
        e.hidden = c.hidden;
        EmitterFade fade;
        fade.radius = 0.5f;
        fade.centre = c.centre;
        EXPECT_EQ(world_gate(w, f, self, e, &fade), c.gate);
    }
}

// apply_gate returns whether the emitter is to be simulated and keeps `hidden` in step with the
// answer. It hides the pooled draws only on the change from shown to hidden, yet counts an emitter
// on every counted frame, even when nothing else is touched.
TEST(ParticleSimSteps, ApplyingTheGateHidesOnceCountsAndShows) {
    struct Case {
        const char* name;
        Gate gate;
        bool was_hidden;
        bool shown, marked, draw_hidden;
        uint64_t counted;
    };
    const Case cases[] = {
        {"show", Gate::Show, true, true, true, false, 0},
        {"hide", Gate::Hide, false, false, true, true, 0},
        {"counted hide", Gate::HideCounted, false, false, true, true, 1},
        {"hiding a hidden emitter marks nothing", Gate::HideCounted, true, false, false, false, 1},
        {"still hidden", Gate::StillHidden, true, false, false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        const Entity draw = w.spawn(engine::Visibility::Inherited);
        ParticleEmitter e;
        e.hidden = c.was_hidden;
        e.child_draws = {{draw}};
        uint32_t changed = 0, added = 0;
        // The wrapper writes its current tick, 7, into `changed` when the emitter is accessed for
        // writing. With `changed` starting at 0, finding 7 later tells that the emitter was
        // marked, so a gate that merely reads must not go through the mutable access.
        engine::Mut<ParticleEmitter> em(&e, &changed, &added, engine::TickWindow{-1, 7});
        ParticleVerdict verdict;
        EXPECT_EQ(apply_gate(w, em, c.gate, verdict), c.shown);
        EXPECT_EQ(e.hidden, !c.shown);
        EXPECT_EQ(changed == 7, c.marked);
        // The draw starts out as Inherited even in the rows where the emitter is already hidden.
        // Seeing it unchanged there shows that the draws are not visited again.
        EXPECT_EQ(*w.get<engine::Visibility>(draw) == engine::Visibility::Hidden, c.draw_hidden);
        EXPECT_EQ(verdict.hidden, c.counted);
    }
}

// Two clocks are involved: the emitter's own, which advances on each call, and the time handed
// back for sampling, which comes from the owner when there is one.
TEST(ParticleSimSteps, OwnersAndClockStepTheClockAndRememberOnlyAnOwnerAnchorsMatrix) {
    engine::World w;
    const engine::GlobalTransform at = engine::GlobalTransform::from(engine::Transform::from_xyz(1, 2, 3));
    const Entity plain = w.spawn(at);
    const Entity other_emitter = w.spawn(at, ParticleEmitter{});
    const Entity owner = w.spawn();  // plays nothing

    ParticleEmitter e;
    e.clock = 1.0f;
    e.sequence = 4;
    e.anchor_entity = plain;
    OwnerClock got = advance_owner_clock(w, 0.25f, e);
    // Exact comparison works because 1, 0.25 and their sums are represented exactly in binary
    // floating point.
    EXPECT_EQ(e.clock, 1.25f);
    EXPECT_EQ(got.time, 1.25f);
    ASSERT_TRUE(got.anchor_matrix);
    // glm stores matrices by column, so column 3 holds the translation.
    EXPECT_EQ(glm::vec3((*got.anchor_matrix)[3]), glm::vec3(1, 2, 3));

    // An anchor that is itself an emitter gives no matrix; an owner playing nothing gives time 0 and
    // leaves the stored sequence.
    e.anchor_entity = other_emitter;
    // With an owner that plays nothing the returned time drops to 0, but the emitter's own clock
    // still goes from 1.25 to 1.5.
    e.owner = owner;
    got = advance_owner_clock(w, 0.25f, e);
    EXPECT_FALSE(got.anchor_matrix);
    EXPECT_EQ(e.clock, 1.5f);
    EXPECT_EQ(got.time, 0.0f);
    EXPECT_EQ(e.sequence, 4u);
}

TEST(ParticleSimSteps, ALostJointOrphansAKeptOrDrainingEmitterAndQueuesTheOthersDespawn) {
    engine::World w;
    const Entity joint = w.spawn(engine::GlobalTransform::from(engine::Transform::from_xyz(4, 5, 6)));
    const Entity self = w.spawn();
    // These ids exist in no world. follow_joint just lists what has to go, so the draws need not
    // be alive for this test.
    const Entity draw_a{90, 0}, draw_b{91, 0};
    ParticleEmitter e;
    e.joint = joint;
    e.child_draws = {{draw_a}, {draw_b}};
    std::vector<Entity> gone;
    // While the joint lives, its position is copied into the emitter's transform, and true means
    // that the emitter goes on being simulated.
    EXPECT_TRUE(follow_joint(w, self, e, nullptr, gone));
    EXPECT_EQ(e.transform.translation, glm::vec3(4, 5, 6));

    w.despawn(joint);
    // Each branch works on a copy taken after the joint's despawn, because the call changes the
    // emitter; `e` itself stays untouched for the last branch.
    ParticleEmitter kept = e;
    kept.keep_when_orphaned = true;
    EXPECT_TRUE(follow_joint(w, self, kept, nullptr, gone));
    EXPECT_TRUE(kept.orphaned);
    EXPECT_FALSE(kept.joint);
    EXPECT_TRUE(gone.empty());
    // A draining emitter outlives the instance it followed until its particles are gone.
    ParticleEmitter draining = e;
    draining.draining = true;
    EXPECT_TRUE(follow_joint(w, self, draining, nullptr, gone));
    EXPECT_FALSE(draining.joint);
    EXPECT_TRUE(gone.empty());

    EXPECT_FALSE(follow_joint(w, self, e, nullptr, gone));
    EXPECT_FALSE(e.orphaned);
    // The order is fixed: the pooled draws slot by slot, then the emitter itself. The caller has
    // to carry out the despawns.
    EXPECT_EQ(gone, (std::vector<Entity>{draw_a, draw_b, self}));
}

TEST(ParticleSimSteps, EmitterWorkDespawnsEmptyOrphansAndSkipsIdleEmitters) {
    using quarnel_m2::emit_timing::EmitTiming;
    EmitTiming off = EmitTiming::constant(10);
    // The rate stays at 10, so it is the enabled track alone that switches this timing off. A
    // constant rate curve of 0 is borrowed as that track.
    off.enabled_curves = {EmitTiming::constant(0).rate_curves[0]};  // enabled track at 0: off
    struct Case {
        const char* name;
        bool emitting, orphaned, particles, child_particles;
        Work work;
        // Declared last with a default, so that just the draining rows need to name it.
        bool draining = false;
    };
    const Case cases[] = {
        {"emitting", true, false, false, false, Work::Live},
        {"off and empty", false, false, false, false, Work::Idle},
        {"off with live particles", false, false, true, false, Work::Live},
        {"off with live child particles", false, false, false, true, Work::Live},
        {"empty orphan", true, true, false, false, Work::Despawn},
        {"orphan with live particles", false, true, true, false, Work::Live},
        {"orphan with live child particles", false, true, false, true, Work::Live},
        {"empty and draining", true, false, false, false, Work::Despawn, true},
        {"draining with live particles", true, false, true, false, Work::Live, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter e;
        e.def.timing = c.emitting ? EmitTiming::constant(10) : off;
        e.orphaned = c.orphaned;
        e.draining = c.draining;
        e.sequence = 2;
        if (c.particles) e.particles.resize(1);
        // A child without particles is present in every case, so having children does not count as
        // work; their live particles do.
        e.children.resize(1);
        if (c.child_particles) e.children[0].particles.resize(1);
        const EmitterWork got = emitter_work(e, 0.5f);
        EXPECT_EQ(got.work, c.work);
        // The flag reports the timing alone. The empty orphan gets Despawn and yet `emitting` is
        // true, so a caller must not read it as permission to emit.
        EXPECT_EQ(got.emitting, c.emitting);
        EXPECT_EQ(got.sequence, std::optional<size_t>(2));
    }
}

TEST(ParticleSimSteps, EmitterMotionCarriesFollowersInheritsVelocityAndPlacesTheSink) {
    struct Case {
        const char* name;
        uint32_t flags;
        quarnel_m2::particles::EmitterShape shape;
        std::optional<glm::vec3> previous;  // the point is (1, 0, 0)
        glm::vec2 follow_speeds, follow_scales;
        float sample_clock;
        bool particles;
        glm::vec3 carry, carried_velocity;
        float sample_clock_after;
        std::optional<glm::vec3> sink;
    };
    using Shape = quarnel_m2::particles::EmitterShape;
    const glm::vec3 step{1, 0, 0};  // the point moved 1 yd in the 0.1 s frame: 10 yd/s
    // The follow ramp maps speed to a share of the step. At 10 yd/s a ramp from speed 0 to 20 and
    // scale 0 to 1 gives 10 / 20 = 0.5; with its top at 5 the share is held at 1. Inheriting adds
    // the frame to the sample clock: 0.03 + 0.1 = 0.13 is due, so the velocity is 0.5 * 1 * (1/30)
    // / 0.13, about 0.128, and the clock restarts at 0. With -0.09 it reaches 0.01 and waits.
    const Case cases[] = {
        {"first frame: nothing moved", flags::Follow, Shape::Plane, std::nullopt, {0, 20}, {0, 1}, 0, true, {}, {}, 0, {}},
        {"follow half way up the speed ramp", flags::Follow, Shape::Plane, glm::vec3(0), {0, 20}, {0, 1}, 0, true,
         0.5f * step, {}, 0, {}},
        {"follow past the ramp's top", flags::Follow, Shape::Plane, glm::vec3(0), {0, 5}, {0, 1}, 0, true, step, {}, 0, {}},
        {"follow with a flat ramp carries nothing", flags::Follow, Shape::Plane, glm::vec3(0), {3, 3}, {1, 1}, 0, true, {},
         {}, 0, {}},
        {"no follow flag", 0, Shape::Plane, glm::vec3(0), {0, 20}, {0, 1}, 0, true, {}, {}, 0, {}},
        {"inherit: sample due, scaled by the definition's share", flags::InheritMotion, Shape::Plane, glm::vec3(0), {},
         {}, 0.03f, true, {}, 0.5f * step * (1.0f / 30.0f) / 0.13f, 0, {}},
        {"inherit: due without particles", flags::InheritMotion, Shape::Plane, glm::vec3(0), {}, {}, 0.03f, false, {}, {},
         0, {}},
        {"inherit: not due yet", flags::InheritMotion, Shape::Plane, glm::vec3(0), {}, {}, -0.09f, true, {}, {}, 0.01f,
         {}},
        {"sphere sink at the point", flags::SinkAtCentre, Shape::Sphere, glm::vec3(0), {}, {}, 0, true, {}, {}, 0,
         glm::vec3(1, 0, 0)},
        {"local sphere sinks at the definition's position", flags::SinkAtCentre | flags::LocalSpace, Shape::Sphere,
         glm::vec3(0), {}, {}, 0, true, {}, {}, 0, glm::vec3(0)},
        {"planes have no sink", flags::SinkAtCentre, Shape::Plane, glm::vec3(0), {}, {}, 0, true, {}, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleEmitter e;
        e.def.flags = c.flags;
        e.def.shape = c.shape;
        e.def.follow_speed1 = c.follow_speeds.x;
        e.def.follow_speed2 = c.follow_speeds.y;
        e.def.follow_scale1 = c.follow_scales.x;
        e.def.follow_scale2 = c.follow_scales.y;
        // This field is the definition's share in the inherited velocity, the 0.5 in the expected
        // value above.
        e.def.burst_multiplier = 0.5f;
        e.previous_position = c.previous;
        e.motion_sample_clock = c.sample_clock;
        if (c.particles) e.particles.resize(1);
        EmitterPose pose;
        pose.translation = {1, 0, 0};
        const EmitterMotion got = move_emitter(e, pose, 0.1f);
        expect_point_near(got.point, {1, 0, 0});
        // The point is stored for the next frame even when nothing was carried; otherwise the next
        // step would span more than one frame and read as a higher speed.
        EXPECT_EQ(e.previous_position, std::optional(got.point));
        expect_point_near(got.carry, c.carry);
        expect_point_near(e.carried_velocity, c.carried_velocity);
        EXPECT_NEAR(e.motion_sample_clock, c.sample_clock_after, 1e-6f);
        // Has to be fatal, since the next line dereferences the sink when one is expected.
        ASSERT_EQ(got.sink.has_value(), c.sink.has_value());
        if (c.sink) expect_point_near(*got.sink, *c.sink);
    }
}

}  // namespace
