// The liquid loops: the emitter's place on the line to the nearest water and its glide, the two
// lowest classes with a kit, the fade in and out, the cross-fade of a changed liquid, and the dive
// that stops every loop until the surface brings them back at full level.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/liquid_loop.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "tests/fixtures/installation/game_sounds_spell.hpp"

namespace game_sound_liquid_loop_test_file {

namespace {

namespace ll = quarnel_app::sound::liquid_loop;
namespace liquid = quarnel_world::liquid;
namespace inst = quarnel_fixtures::installation;
using quarnel_app_test::sound_world::SoundWorld;

// A point of the served game's axes in the engine's.
glm::vec3 engine_of(float x, float y, float z) { return {-y, z, -x}; }

// A sound world with a clock and an embodied player. The clock must be in place before the first
// frame is run, and the player is spawned after that frame, so tests begin with no loop playing.
struct LiquidWorld : SoundWorld {
    engine::Entity player;
    LiquidWorld() {
        world().insert_resource(engine::FrameTime{});
        frame();
        player = world().spawn(engine::Transform{}, quarnel_app::net::Embodied{});
    }
    // A flat surface over a rectangle of the served axes.
    engine::Entity pool(uint8_t nibble, float x0, float x1, float y0, float y1, float z = 0.0f) {
        // The surface is a grid of 2 by 2 corners with its single cell present. The corners stay
        // in the served axes, unlike the player's transform, which is converted. The nibble on the
        // sound source selects the loop.
        return world().spawn(liquid::WaterChunkInfo::make(std::nullopt, liquid::LiquidKind::Still, 2, 2,
                                                          {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}}, {true}),
                             liquid::LiquidSoundSource{nibble});
    }
    // Moves the player and the listener together; the loops react at the next step.
    void stand_at(float x, float y, float z = 0.0f) {
        world().get_mut<engine::Transform>(player)->translation = engine_of(x, y, z);
        listener_at(engine_of(x, y, z));
    }
    // Time advances before the frame runs, so that frame already sees the new delta. Fades depend
    // on the seconds given here, while the emitter's glide counts frames.
    void step(float seconds) {
        world().res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(seconds));
        frame();
    }
    // The pointer leads into the current output's channel list; fetch it again after a step
    // instead of keeping it.
    const quarnel_app::sound::kit::ActiveChannel* channel(uint32_t kit) {
        for (const auto& c : output().channels)
            if (c.kit_id == kit) return &c;
        return nullptr;
    }
    // nullopt means that the kit has no channel, whereas 0 is a loop that has started but is still
    // silent, as in the first frame of a fade in.
    std::optional<float> gain(uint32_t kit) {
        const auto* c = channel(kit);
        return c ? std::optional(c->gain_scale) : std::nullopt;
    }
    std::set<uint32_t> playing() {
        std::set<uint32_t> out;
        for (const auto& c : output().channels) out.insert(c.kit_id);
        return out;
    }
    // Needs a playing kit whose channel has a source, as neither is checked here.
    glm::vec3 emitter_of(uint32_t kit) { return world().get<engine::Transform>(*channel(kit)->source)->translation; }
};

// Water closer than the least distance is pushed out along its own direction. At the same point
// there is no direction to follow, so the x axis is taken. The last case lies a hair away along y
// and still goes along x, which shows the tolerance.
TEST(LiquidLoop, TheEmitterKeepsItsDistanceOnTheLineToTheWater) {
    struct Case {
        const char* what;
        glm::vec3 player, liquid, target;
    };
    const float m = ll::MIN_EMITTER_DISTANCE;
    const std::vector<Case> cases{
        {"far enough: on the water", {0, 0, 0}, {0, 0, -8}, {0, 0, -8}},
        {"exactly at the distance", {0, 0, 0}, {m, 0, 0}, {m, 0, 0}},
        {"too close: pushed out along the line", {1, 2, 0}, {1, 2, -4}, {1, 2, -m}},
        {"on the point itself", {3, 1, 2}, {3, 1, 2}, {3 + m, 1, 2}},
        {"a hair off the point counts as on it", {0, 0, 0}, {0, 0.00005f, 0}, {m, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 t = ll::emitter_target(c.player, c.liquid);
        EXPECT_NEAR(t.x, c.target.x, 1e-5f) << c.what;
        EXPECT_NEAR(t.y, c.target.y, 1e-5f) << c.what;
        EXPECT_NEAR(t.z, c.target.z, 1e-5f) << c.what;
    }
    // A remaining way shorter than one step ends on the target without overshooting. Towards (3,
    // 4, 0), five units away, the direction is (0.6, 0.8, 0), so x gains 0.6 of a step.
    EXPECT_EQ(ll::glide_toward({0, 0, 0}, {0.1f, 0, 0}), glm::vec3(0.1f, 0, 0));
    EXPECT_NEAR(ll::glide_toward({0, 0, 0}, {3, 4, 0}).x, 0.6f * ll::GLIDE_PER_FRAME, 1e-6f);
    EXPECT_NEAR(glm::length(ll::glide_toward({0, 0, 0}, {3, 4, 0})), ll::GLIDE_PER_FRAME, 1e-6f);
}

TEST(LiquidLoop, ALakeFadesInWithinReachAndOutBeyondIt) {
    LiquidWorld t;
    t.pool(0, 10, 20, -5, 5);
    t.stand_at(0, 0);  // 10 yards from the shore
    t.step(1.0f);
    EXPECT_TRUE(t.playing().empty());
    t.stand_at(6, 0);  // 4 yards: the emitter stands back at the least distance
    t.step(1.25f);
    ASSERT_EQ(t.gain(inst::kLakeLoopKit), 0.0f);
    EXPECT_TRUE(t.channel(inst::kLakeLoopKit)->looping);
    const glm::vec3 e = t.emitter_of(inst::kLakeLoopKit);
    // The served x axis runs along the engine's negative z, so the water ahead at x = 10 puts the
    // emitter at a smaller z than the player.
    EXPECT_NEAR(e.z, engine_of(6, 0, 0).z - ll::MIN_EMITTER_DISTANCE, 1e-4f);
    EXPECT_NEAR(e.x, 0.0f, 1e-6f);
    // The fade takes 5 seconds, so 1.25 seconds are worth 0.25. The frame that started the loop
    // stayed at 0 in spite of its own 1.25 seconds, and the repeated 1.0 shows that the level
    // stops there.
    for (float want : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        t.step(1.25f);
        EXPECT_EQ(*t.gain(inst::kLakeLoopKit), want);
    }
    // Kept now because the channel is gone by the end. Once the fade out reaches 0 the emitter
    // entity must be despawned along with the loop.
    const engine::Entity emitter = *t.channel(inst::kLakeLoopKit)->source;
    t.stand_at(-10, 0);
    for (float want : {0.75f, 0.5f, 0.25f}) {
        t.step(1.25f);
        EXPECT_EQ(*t.gain(inst::kLakeLoopKit), want);
    }
    t.step(1.25f);
    EXPECT_TRUE(t.playing().empty());
    EXPECT_FALSE(t.world().alive(emitter));
}

// The player stands on the shore line, so the nearest water is the player's own position and the
// emitter falls back to the x axis at the least distance.
TEST(LiquidLoop, OnTheWaterItselfTheEmitterStandsAlongX) {
    LiquidWorld t;
    t.pool(0, 10, 20, -5, 5);
    t.stand_at(10, 0);
    t.step(0.1f);
    const glm::vec3 e = t.emitter_of(inst::kLakeLoopKit);
    const glm::vec3 p = engine_of(10, 0, 0);
    EXPECT_NEAR(e.x, p.x + ll::MIN_EMITTER_DISTANCE, 1e-5f);
    EXPECT_NEAR(e.z, p.z, 1e-5f);
}

// The pool is long in y, so the nearest point moves from (10, 0) to (10, 3) with the player and
// the target shifts by the same 3 yards.
TEST(LiquidLoop, TheEmitterGlidesAlongTheRiverAFixedStepAFrame) {
    LiquidWorld t;
    t.pool(0, 10, 20, -50, 50);
    t.stand_at(6, 0);
    t.step(0.1f);
    const glm::vec3 start = t.emitter_of(inst::kLakeLoopKit);
    t.stand_at(6, 3);  // the new target lies 3 yards along the bank
    const glm::vec3 target = engine_of(6, 3, 0) + glm::vec3(0, 0, -ll::MIN_EMITTER_DISTANCE);
    t.step(0.1f);
    EXPECT_NEAR(glm::length(t.emitter_of(inst::kLakeLoopKit) - start), ll::GLIDE_PER_FRAME, 1e-5f);
    // With the step above this makes 18 glides for 3 yards, which is enough only while
    // GLIDE_PER_FRAME is at least about a sixth of a yard.
    for (int i = 1; i < 18; ++i) t.step(0.1f);
    const glm::vec3 end = t.emitter_of(inst::kLakeLoopKit);
    EXPECT_NEAR(glm::length(end - target), 0.0f, 1e-4f);
}

TEST(LiquidLoop, AChangedLiquidCrossFadesAndASecondChangeCutsTheOldestOff) {
    LiquidWorld t;
    const engine::Entity river = t.pool(0, 10, 20, -5, 5);
    t.stand_at(6, 0);
    // Steps of an eighth of the fade, so the levels stay exact; the first frame starts at 0.
    for (int i = 0; i < 9; ++i) t.step(0.625f);
    ASSERT_EQ(*t.gain(inst::kLakeLoopKit), 1.0f);
    const engine::Entity emitter = *t.channel(inst::kLakeLoopKit)->source;

    // Changing the nibble in place keeps the same surface and position, so only the kit differs.
    // The new loop rises in the very frame of the change: two steps of 0.125 give 0.25, while the
    // lake falls to 0.75.
    t.world().get_mut<liquid::LiquidSoundSource>(river)->nibble = 4;  // rapids
    t.step(0.625f);
    t.step(0.625f);
    EXPECT_EQ(*t.gain(inst::kLakeLoopKit), 0.75f);
    EXPECT_EQ(*t.gain(inst::kRapidsLoopKit), 0.25f);
    EXPECT_EQ(t.channel(inst::kRapidsLoopKit)->source, emitter);  // the same emitter carries both

    t.world().get_mut<liquid::LiquidSoundSource>(river)->nibble = 8;  // a fast river
    // At most two loops share the emitter. The lake is dropped from 0.75 without finishing its
    // fade, the rapids turn round from 0.25 to 0.125, and the river takes its first 0.125.
    t.step(0.625f);
    EXPECT_EQ(t.gain(inst::kLakeLoopKit), std::nullopt);
    EXPECT_EQ(*t.gain(inst::kRapidsLoopKit), 0.125f);
    EXPECT_EQ(*t.gain(inst::kRiverLoopKit), 0.125f);
    // The rapids lose their last 0.125 here and stop at 0, leaving the river alone.
    t.step(0.625f);
    EXPECT_EQ(t.playing(), std::set<uint32_t>{inst::kRiverLoopKit});
}

// In the second case nibble 12 starts no loop and uses up no place, so 1 and 2 both play and 3 is
// left out. Loops count as playing from their first frame, even at a low level.
TEST(LiquidLoop, TheTwoLowestClassesWithAKitPlay) {
    struct Case {
        const char* what;
        std::vector<uint8_t> nibbles;  // one liquid each, all within reach
        std::set<uint32_t> playing;
    };
    const std::vector<Case> cases{
        {"three classes", {0, 1, 2}, {inst::kLakeLoopKit, inst::kOceanLoopKit}},
        {"classes without a kit take no place", {12, 1, 2, 3}, {inst::kOceanLoopKit, inst::kMagmaLoopKit}},
        {"one class", {2}, {inst::kMagmaLoopKit}},
    };
    // Four shores 3 yards from the player, one on each side.
    const float rects[4][4] = {{3, 4, -1, 1}, {-4, -3, -1, 1}, {-1, 1, 3, 4}, {-1, 1, -4, -3}};
    // Each case gets its own world, so no loop or surface carries over. The liquids take the
    // rectangles in order, and with four rows a case can list four nibbles at most.
    for (const Case& c : cases) {
        LiquidWorld t;
        for (size_t i = 0; i < c.nibbles.size(); ++i)
            t.pool(c.nibbles[i], rects[i][0], rects[i][1], rects[i][2], rects[i][3]);
        t.stand_at(0, 0);
        t.step(0.5f);
        t.step(0.5f);
        EXPECT_EQ(t.playing(), c.playing) << c.what;
    }
}

TEST(LiquidLoop, DivingStopsEveryLoopAndSurfacingBringsThemBackAtFullLevel) {
    LiquidWorld t;
    t.pool(0, 10, 20, -5, 5);
    t.pool(1, -10, -5, -5, 5);
    // From x = 3 the lake is 7 yards away and the ocean 8, so both are within reach.
    t.stand_at(3, 0);
    t.step(0.5f);
    ASSERT_EQ(t.playing(), (std::set<uint32_t>{inst::kLakeLoopKit, inst::kOceanLoopKit}));
    // Each class has an emitter of its own; both are noted before the dive because the channels
    // that name them disappear.
    const engine::Entity lake = *t.channel(inst::kLakeLoopKit)->source, ocean = *t.channel(inst::kOceanLoopKit)->source;

    t.world().insert_resource(liquid::Underwater{liquid::Submersion::Water});
    t.step(0.5f);
    EXPECT_TRUE(t.playing().empty());
    EXPECT_FALSE(t.world().alive(lake));
    EXPECT_FALSE(t.world().alive(ocean));
    // A second frame under water checks that the loops are not started again while the water is
    // still near.
    t.step(0.5f);
    EXPECT_TRUE(t.playing().empty());

    t.world().insert_resource(liquid::Underwater{liquid::Submersion::Dry});
    // The loops had barely begun to fade in when the dive came, so a level of 1 can only come from
    // the snap on surfacing, not from a resumed fade.
    t.step(0.5f);
    EXPECT_EQ(t.gain(inst::kLakeLoopKit), 1.0f);
    EXPECT_EQ(t.gain(inst::kOceanLoopKit), 1.0f);
    // Only the first frame after surfacing snaps: the next leaves full loops at full level.
    t.step(0.5f);
    EXPECT_EQ(t.gain(inst::kLakeLoopKit), 1.0f);
}

// The first step lets the state settle; after it, frames 30 yards from the shore may not mark
// either resource as changed. Taking mutable access without need would be enough to break this for
// anything that watches for changes.
TEST(LiquidLoop, FramesFarFromWaterChangeNothing) {
    LiquidWorld t;
    t.pool(0, 10, 20, -5, 5);
    t.stand_at(-20, 0);
    t.step(0.5f);
    const auto state = t.world().res_changed_tick<ll::LiquidLoopState>();
    const auto kits = t.world().res_changed_tick<quarnel_app::sound::kit::SoundKits>();
    t.step(0.5f);
    t.step(0.5f);
    EXPECT_EQ(t.world().res_changed_tick<ll::LiquidLoopState>(), state);
    EXPECT_EQ(t.world().res_changed_tick<quarnel_app::sound::kit::SoundKits>(), kits);
}

}  // namespace
}  // namespace game_sound_liquid_loop_test_file
