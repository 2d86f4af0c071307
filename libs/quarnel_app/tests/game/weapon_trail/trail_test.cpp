// Weapon trails: the ring's arming, sampling, trimming and fading; the latch that arms a kit's
// trail at the unit's next animation start; and the quads the draw commits.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_app/game/weapon_trail/ring.hpp"
#include "quarnel_app/game/weapon_trail/trails.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"

namespace game_weapon_trail_trail_test_file {

namespace {

using namespace quarnel_app::weapon_trail;
using quarnel_app::world_touch::TrailState;
using quarnel_app::world_touch::WeaponTrail;
using quarnel_formats::spell_visual::TrailProc;
namespace lane = quarnel_world::lane;

// Runs frames of dt milliseconds with the tips moving along x, returning the last frame's segments.
std::vector<TrailSegment> run(TrailState& ring, uint32_t& now, uint32_t dt, int frames) {
    // The clock is the caller's and stays advanced, so back-to-back calls continue one trail.
    // Earlier frames' segments are overwritten; with zero frames the result is empty.
    std::vector<TrailSegment> last;
    for (int i = 0; i < frames; ++i) {
        now += dt;
        const float x = float(now) * 0.01f;
        last = advance_trail(ring, {x, 1, 0}, {x, 0, 0}, now);
    }
    return last;
}

TEST(WeaponTrail, ArmingTakesColourAndStrengthFromTheColourWord) {
    TrailState ring;
    // Non-zero indices stand in for an earlier swing, so the two zero checks below prove that
    // arming empties the ring.
    ring.head = 40;
    ring.tail = 12;
    arm_trail(ring, TrailProc{0x80FF4000u, 400}, 5000);
    EXPECT_TRUE(ring.live);
    EXPECT_EQ(ring.head, 0u);
    EXPECT_EQ(ring.tail, 0u);
    // The word is read as strength, red, green, blue from the top byte down: 0x80 is the strength,
    // 0xFF red, 0x40 (64) green and 0x00 blue.
    EXPECT_EQ(ring.strength, 0x80);
    EXPECT_FLOAT_EQ(ring.colour.r, 1.0f);
    EXPECT_FLOAT_EQ(ring.colour.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(ring.colour.b, 0.0f);
    EXPECT_EQ(ring.duration, 400u);
    EXPECT_EQ(ring.armed, 5000u);
    EXPECT_EQ(ring.last, 5000u);
}

TEST(WeaponTrail, SixtyFramesASecondKeepNineteenPairsWeightedOldestFirst) {
    EXPECT_EQ(strength_step(255, 16), 13u);
    TrailState ring;
    uint32_t now = 1000;
    arm_trail(ring, TrailProc{0xFFFFFFFFu, 100000}, now);
    // Thirty samples go in over 480 ms, but each pair costs 13 of the strength 255, so the oldest
    // eleven are trimmed and nineteen remain.
    const auto segments = run(ring, now, 16, 30);
    ASSERT_TRUE(ring.live);
    ASSERT_EQ(segments.size(), 19u) << "⌊255 / 13⌋ pairs";
    // The weight falls from the oldest segment to the newest: j = 0 gives 242/255 and j = 18 gives
    // (255 - 247)/255 = 8/255.
    for (size_t j = 0; j < segments.size(); ++j)
        EXPECT_FLOAT_EQ(segments[j].weight, float(255 - 13 * (j + 1)) / 255.0f) << j;
    EXPECT_FLOAT_EQ(segments.front().weight, 242.0f / 255.0f);
    EXPECT_GT(segments.back().p.x, segments.front().p.x) << "the newest segment is at the weapon";
    EXPECT_EQ(segments.back().q.y, 1.0f) << "Q is the first tip";
    EXPECT_EQ(segments.back().p.y, 0.0f) << "P is the second tip";
    EXPECT_EQ(ring.strength, 255) << "no fading before half the duration";
}

TEST(WeaponTrail, SamplesForItsDurationFadesFromHalfwayAndEnds) {
    TrailState ring;
    // Only 256 ms remain before the counter wraps, so the sixteenth frame lands on 0. Ages have to
    // be unsigned differences, since comparing raw times would misjudge the trail's age from there
    // on.
    uint32_t now = 0xFFFFFF00u;  // the clock wraps during the trail
    const uint32_t armed = now;
    arm_trail(ring, TrailProc{0xFF00FF00u, 400}, now);
    run(ring, now, 16, 12);  // 192 ms
    EXPECT_EQ(ring.strength, 255) << "still within the first half";
    // Half of 400 is 200 ms: 192 is still before it and 208 is past it, so this one frame takes
    // off the first step of 13.
    run(ring, now, 16, 1);  // 208 ms
    EXPECT_EQ(ring.strength, 255 - 13);
    run(ring, now, 16, 12);  // 400 ms: the last sample was taken at 384 ms
    const uint32_t head = ring.head;
    // Each sample moves the head by two, one for each tip. Of the 25 frames the last falls exactly
    // on the duration, which is already too late to sample, leaving 24 samples and a head of 48.
    EXPECT_EQ(head, 2u * 25u - 2u * 1u) << "no sample at 400 ms";
    int frames = 0;
    // The cap keeps a trail that never ends from hanging the test; the check on frames below then
    // reports it.
    while (ring.live && frames < 200) {
        run(ring, now, 16, 1);
        ++frames;
    }
    EXPECT_FALSE(ring.live) << "⌊L / k⌋ fell below 2";
    EXPECT_EQ(ring.head, head) << "no samples after the duration";
    EXPECT_LT(frames, 200);
    EXPECT_GT(now - armed, 400u);
}

TEST(WeaponTrail, WeakOrStalledTrailsEndInTheirFirstDrawnFrame) {
    struct Case {
        uint32_t colour;
        uint32_t dt;
    };
    // The first two have strengths 0 and 1, too little for two pairs. The third is at full
    // strength and its 400 ms lie before both the half (500) and the duration (1000), so the long
    // frame's step alone ends it. The last sets the top bit of the elapsed time, which would turn
    // negative if read as signed.
    const Case cases[] = {{0x00FFFFFFu, 16}, {0x01FFFFFFu, 16}, {0xFFFFFFFFu, 400}, {0xFFFFFFFFu, 0x80000000u}};
    for (const Case& c : cases) {
        TrailState ring;
        uint32_t now = 50;
        arm_trail(ring, TrailProc{c.colour, 1000}, now);
        EXPECT_TRUE(run(ring, now, c.dt, 1).empty()) << std::hex << c.colour << " dt " << std::dec << c.dt;
        EXPECT_FALSE(ring.live);
    }
}

// One unit holds two items: a sword with a trail and a shield without one. No systems run here, so
// each test calls the trail functions itself and sets the clock and the animation flag by hand.
struct TrailWorld : ::testing::Test {
    engine::World w;
    engine::Entity unit, sword, shield, parent_model;
    TrailWorld() {
        w.insert_resource(TrailLatch{});
        w.add_message<TrailArm>();
        w.insert_resource(engine::FrameTime{});
        parent_model = w.spawn_empty();
        // The tips are in the sword's own space, first tip at y 1 and second at y 0; moving the
        // sword's transform along x moves both.
        sword = w.spawn(WeaponTrail{{}, {glm::vec3(0, 1, 0), glm::vec3(0, 0, 0)}}, engine::GlobalTransform{},
                        quarnel_world::model_mat::ParentModel{parent_model});
        shield = w.spawn(engine::GlobalTransform{});
        quarnel_app::dressing::HeldAttached held;
        held.roots[0] = sword;
        held.roots[1] = shield;
        unit = w.spawn(quarnel_app::creature_anim::AnimDriver{}, held);
    }
    void at_ms(uint32_t ms) { w.res_mut<engine::FrameTime>()->advance_to(std::chrono::milliseconds(ms)); }
    // Nothing in the fixture resets the flag, so it holds until a test changes it.
    void played(bool p) { w.get_mut<quarnel_app::creature_anim::AnimDriver>(unit)->played = p; }
    const TrailState& ring() { return w.get<WeaponTrail>(sword)->state; }
    TrailLatch& latch() { return *w.res_mut<TrailLatch>(); }
};

TEST_F(TrailWorld, LatchArmsTheNewestTrailAtTheNextAnimationStart) {
    at_ms(1000);
    w.write(TrailArm{unit, TrailProc{0x40FF0000u, 300}});
    w.write(TrailArm{unit, TrailProc{0xC00000FFu, 500}});
    fire_weapon_trails(w);
    EXPECT_FALSE(ring().live) << "the driver started nothing this frame";
    // Waiting trails are keyed by unit, so two messages leave one entry, the later one.
    ASSERT_EQ(latch().waiting.count(unit), 1u);

    at_ms(1100);
    fire_weapon_trails(w);
    EXPECT_FALSE(ring().live) << "still waiting";
    played(true);
    at_ms(1200);
    fire_weapon_trails(w);
    ASSERT_TRUE(ring().live);
    EXPECT_EQ(ring().strength, 0xC0) << "the second message wins";
    EXPECT_EQ(ring().duration, 500u);
    // The time is that of the animation start, not of the message at 1000, so waiting costs the
    // trail none of its 500 ms.
    EXPECT_EQ(ring().armed, 1200u);
    EXPECT_TRUE(latch().waiting.empty()) << "an item without a trail consumes nothing more";

    // A unit that loses its held items drops its waiting trail.
    played(false);
    w.write(TrailArm{unit, TrailProc{0xFF000000u, 100}});
    fire_weapon_trails(w);
    EXPECT_EQ(latch().waiting.size(), 1u);
    // The driver has still started nothing, so the entry can only vanish because the held items
    // are gone, not because it was used.
    w.remove<quarnel_app::dressing::HeldAttached>(unit);
    fire_weapon_trails(w);
    EXPECT_TRUE(latch().waiting.empty());
}

TEST_F(TrailWorld, DrawCommitsQuadsBetweenConsecutiveSegments) {
    w.insert_resource(lane::EffectQuads{});
    const engine::Entity camera = w.spawn(quarnel_world::view::WorldCamera{});
    // The ambient sits on the parent model, not on the sword, so the draw has to follow the
    // sword's ParentModel link to find it.
    w.insert(parent_model, quarnel_world::lighting::interior::NodeAmbient{glm::vec3(2.0f, 0.5f, 1.0f)});
    init_trail_white(w);
    at_ms(1000);
    // Arming the ring directly bypasses the latch. The long duration keeps the three frames, 48 ms
    // in all, far from the fading half.
    arm_trail(w.get_mut<WeaponTrail>(sword)->state, TrailProc{0xFF808080u, 10000}, 1000);
    for (uint32_t i = 1; i <= 3; ++i) {
        at_ms(1000 + 16 * i);
        w.get_mut<engine::GlobalTransform>(sword)->m = glm::translate(glm::mat4(1.0f), glm::vec3(float(i), 0, 0));
        // Draws refer to vertices by index range, so both lists are emptied together; after the
        // loop only the third frame's output is left.
        w.res_mut<lane::EffectQuads>()->draws.clear();
        w.res_mut<lane::EffectQuads>()->vertices.clear();
        draw_weapon_trails(w);
    }
    const auto& quads = *w.res<lane::EffectQuads>();
    ASSERT_EQ(quads.draws.size(), 1u);
    const lane::EffectDraw& d = quads.draws[0];
    EXPECT_EQ(d.view, camera);
    EXPECT_EQ(d.owner, sword);
    EXPECT_FALSE(d.tris);
    EXPECT_TRUE(d.no_depth);
    EXPECT_EQ(d.blend, lane::EffectBlend::Alpha);
    EXPECT_FLOAT_EQ(d.sort_bias, 0.0f);
    EXPECT_EQ(d.depth_bias, 0);
    EXPECT_EQ(d.anchor, glm::vec3(3, 0.5f, 0)) << "the newest segment's midpoint";
    // Neighbouring quads share a segment, so n segments give n - 1 quads of four vertices each.
    ASSERT_EQ(d.end - d.start, 8u) << "three segments: two quads";
    const auto* v = &quads.vertices[d.start];
    // P_j, P_j+1, Q_j+1, Q_j: second tip at y 0, first tip at y 1.
    EXPECT_EQ(v[0].position, glm::vec3(1, 0, 0));
    EXPECT_EQ(v[1].position, glm::vec3(2, 0, 0));
    EXPECT_EQ(v[2].position, glm::vec3(2, 1, 0));
    EXPECT_EQ(v[3].position, glm::vec3(1, 1, 0));
    // Alpha follows the segment, not the quad's corner order: vertices 0 and 3 lie on the oldest
    // (255 - 13), 1 and 2 on the next (255 - 26).
    EXPECT_FLOAT_EQ(v[0].color.a, 242.0f / 255.0f);
    EXPECT_FLOAT_EQ(v[1].color.a, 229.0f / 255.0f);
    EXPECT_FLOAT_EQ(v[2].color.a, 229.0f / 255.0f);
    EXPECT_FLOAT_EQ(v[3].color.a, 242.0f / 255.0f);
    const float grey = 128.0f / 255.0f;
    EXPECT_EQ(glm::vec3(v[0].color), glm::vec3(grey, grey * 0.5f, grey)) << "interior ambient clamped to 1 per channel";

    // A hidden weapon keeps sampling and fading but draws nothing.
    w.insert(sword, engine::InheritedVisibility{false});
    // Copied by value, because ring() returns a reference whose head moves with the next draw.
    const uint32_t head = ring().head;
    w.res_mut<lane::EffectQuads>()->draws.clear();
    at_ms(1064);
    draw_weapon_trails(w);
    EXPECT_TRUE(w.res<lane::EffectQuads>()->draws.empty());
    // One frame of 16 ms after the last adds one sample, two entries, even though no draw was
    // committed.
    EXPECT_EQ(ring().head, head + 2);
}

}  // namespace
}  // namespace game_weapon_trail_trail_test_file
