// Chain beams: bolt timing from the chain effect's stagger and life, persistent beams replaced and
// ended by their stops, the seeded strands (segment rule, cap, smoothing) and the ribbons drawn
// into the effect lane for the one world camera.
#include <gtest/gtest.h>

#include <vector>


#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/chain_beam.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/view.hpp"

namespace game_entities_chain_beam_test_file {

namespace {

namespace cb = quarnel_app::entities::chain_beam;
namespace ca = quarnel_app::creature_anim;
namespace sv = quarnel_formats::spell_visual;
namespace lane = quarnel_world::lane;

// The catalog in Storm knows kEffect and no other effect, so kEffect + 1 serves as an unknown one.
// The Spells resource is left empty, so kSpell is unknown to it.
constexpr uint32_t kSpell = 421, kEffect = 7;

// A world with just the resources and messages the two beam systems need. The systems are
// registered but run by hand: spawn_frame turns messages into beams, and draw_frame moves time on
// and simulates them. A test can so look at the beams between the two steps.
struct Storm {
    engine::World w;
    engine::SystemId spawn, simulate;
    engine::Handle<engine::Image> texture;

    explicit Storm(sv::ChainEffect effect) {
        w.insert_resource(engine::FrameTime{});
        // The clock starts at 2 s, not 0, so a bolt time that forgot to add the current time would
        // show up. Tests subtract 2.0 to get seconds after the message.
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(2.0));
        w.add_message<ca::ChainProcPlay>();
        w.add_message<ca::SpellKitFx>();
        w.insert_resource(ca::spell_visual::SpellVisuals{
            sv::SpellVisualCatalog::from_tables({}, {}).with_chain_effect(kEffect, std::move(effect))});
        w.insert_resource(quarnel_app::ui_action::Spells{});
        w.insert_resource(lane::EffectQuads{});
        engine::Assets<engine::Image> images;
        // The handle is taken before the asset store moves into the world. draw_frame hands it to
        // the beams later.
        texture = images.add(engine::Image{});
        w.insert_resource(std::move(images));
        spawn = w.register_system("spawn_chain_beams", &cb::spawn_chain_beams);
        simulate = w.register_system("simulate_chain_beams", &cb::simulate_chain_beams);
    }

    // Sets both the local and the global transform, as no propagation system runs here to derive
    // one from the other. The empty ObjectStore is there for tests that give the unit fields.
    engine::Entity unit(glm::vec3 at) {
        const auto t = engine::Transform::from_translation(at);
        return w.spawn(t, engine::GlobalTransform::from(t), quarnel_app::net::ObjectStore{});
    }
    engine::Entity camera() {
        return w.spawn(engine::GlobalTransform{}, quarnel_world::view::WorldCamera{});
    }
    // Puts the hop list on the caster and queues the message that uses it. The beam appears at the
    // next spawn_frame, which also takes the list off again, so a replay has to insert it anew.
    void play(engine::Entity caster, std::vector<engine::Entity> hops, uint32_t strands, bool persistent) {
        w.insert(caster, cb::ChainHops{std::move(hops)});
        w.write(ca::ChainProcPlay{caster, kSpell, sv::ChainProc{kEffect, strands, 0, persistent}});
    }
    void stop(engine::Entity unit, uint32_t spell, uint8_t stage) {
        w.write(ca::SpellKitFx{ca::SpellKitFx::Stop{unit, spell, stage}});
    }
    void spawn_frame() { ASSERT_TRUE(w.run_system(spawn).has_value()); }
    // One drawing frame `dt` after the last, with the lane emptied as its frame start does.
    void draw_frame(float dt) {
        // The time step comes before the simulation, so a beam is judged at the new time: after
        // the 2 s start, draw_frame(0.1f) simulates at 2.1 s.
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(dt));
        *w.res_mut<lane::EffectQuads>() = {};
        // Gives the beams the image added in the constructor, in place of whatever the effect's
        // texture path led to. It has to be set before simulate runs, because that is the system
        // that draws.
        for (auto [beam] : w.query<engine::Mut<cb::ChainBeam>>()) beam.edit().texture = texture;
        ASSERT_TRUE(w.run_system(simulate).has_value());
    }
    // Returns copies, so a result stays valid after later frames replace or remove the beams. Call
    // it again to see the current state.
    std::vector<std::pair<engine::Entity, cb::ChainBeam>> beams() {
        std::vector<std::pair<engine::Entity, cb::ChainBeam>> out;
        for (auto [e, b] : w.query<engine::Entity, const cb::ChainBeam&>()) out.emplace_back(e, b);
        return out;
    }
    // A reference into the world, whose contents the next draw_frame replaces. Copy it to compare
    // two frames.
    const lane::EffectQuads& lane() { return *w.res<lane::EffectQuads>(); }
};

// Times are in milliseconds here, while the beam keeps seconds. The other values are fixed because
// tests compute with them: a segment of 4 on a bolt of length 10 gives 4 segments, and a noise
// scale of 0.05 on that length allows an offset of 0.5.
sv::ChainEffect effect(uint32_t stagger_ms, uint32_t life_ms, float segment = 4.0f) {
    sv::ChainEffect e;
    e.texture = "Spells\\Lightning\\BOLT.blp";
    e.avg_seg_len = segment;
    e.half_width = 0.25f;
    e.noise_scale = 0.05f;
    e.scroll_period = 0.5f;
    e.bolt_life = life_ms;
    e.bolt_stagger = stagger_ms;
    return e;
}

// Bolt i starts at i times the stagger and lasts one life. The beam's end does not depend on the
// stagger: it is bolt count times life, 3 * 0.3 = 0.9 s in the first case and 3 * 0.1 = 0.3 s in
// the second, although that case's third bolt starts at 0.8 s. In the last case the stagger of
// 70000 ms is held to 65535, so the third bolt starts at 2 * 65.535 = 131.07 s.
TEST(ChainBeam, BoltsShowByStaggerAndLifeAndTheBeamEndsAfterBoltCountLives) {
    struct Case {
        uint32_t stagger, life;
        std::vector<std::pair<float, float>> bolts;  // seconds after the message
        float end;
    };
    const Case cases[] = {
        {100, 300, {{0.0f, 0.3f}, {0.1f, 0.4f}, {0.2f, 0.5f}}, 0.9f},
        {400, 100, {{0.0f, 0.1f}, {0.4f, 0.5f}, {0.8f, 0.9f}}, 0.3f},
        {70000, 100, {{0.0f, 0.1f}, {65.535f, 65.635f}, {131.07f, 131.17f}}, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stagger);
        Storm s(effect(c.stagger, c.life));
        const auto caster = s.unit({0, 0, 0});
        // Three targets make three bolts, caster to first, first to second and second to third.
        // The beam's hop list has four entries because the caster is put in front.
        s.play(caster, {s.unit({5, 0, 0}), s.unit({10, 0, 0}), s.unit({15, 0, 0})}, 2, false);
        s.spawn_frame();
        // The hop list is used up by the spawn, so a later message cannot pick up old targets.
        EXPECT_FALSE(s.w.has<cb::ChainHops>(caster));
        const auto beams = s.beams();
        ASSERT_EQ(beams.size(), 1u);
        const cb::ChainBeam& b = beams[0].second;
        EXPECT_EQ(b.hops.size(), 4u);
        EXPECT_EQ(b.hops[0], caster);
        EXPECT_EQ(b.owner, caster);
        // The seed comes from the spell alone, which is what makes two casts of one spell draw the
        // same strands.
        EXPECT_EQ(b.rng, cb::chain_seed(kSpell));
        EXPECT_EQ(b.attachment, cb::kFallbackAttachment);  // the spell table does not know the spell
        ASSERT_EQ(b.bolts.size(), c.bolts.size());
        for (size_t i = 0; i < c.bolts.size(); ++i) {
            EXPECT_NEAR(b.bolts[i].start - 2.0f, c.bolts[i].first, 1e-4f);
            EXPECT_NEAR(b.bolts[i].end - 2.0f, c.bolts[i].second, 1e-4f);
            EXPECT_EQ(b.bolts[i].strands.size(), 2u);
        }
        EXPECT_NEAR(b.end_time - 2.0f, c.end, 1e-4f);
    }
}

// A stagger of 0 and a single target keep one bolt, so a count of beams or draws says directly
// whether the channel is still there.
TEST(ChainBeam, PersistentBeamIsReplacedByItsReplayAndEndedByAStageZeroStop) {
    Storm s(effect(0, 500));
    const auto caster = s.unit({0, 0, 0}), target = s.unit({0, 0, -8});
    s.play(caster, {target}, 1, true);
    s.spawn_frame();
    ASSERT_EQ(s.beams().size(), 1u);
    const auto first = s.beams()[0].first;
    s.play(caster, {target}, 1, true);
    s.spawn_frame();
    ASSERT_EQ(s.beams().size(), 1u);
    // The count alone would also be 1 if the replay had been ignored. A different entity shows
    // that the old beam was removed and a new one made.
    EXPECT_NE(s.beams()[0].first, first);
    // Stops of another stage or spell leave it; the channel's own stop ends it.
    s.stop(caster, kSpell, 1);
    // Both wrong stops are queued before one spawn_frame: the first has the right spell and stage
    // 1, the second stage 0 and the wrong spell. Each has to fail on its own part of the match.
    s.stop(caster, kSpell + 1, 0);
    s.spawn_frame();
    EXPECT_EQ(s.beams().size(), 1u);
    // A persistent bolt shows past its life.
    s.camera();
    // The time is now 7 s, far past the 2.5 s at which a non-persistent bolt with this 500 ms life
    // would have ended.
    s.draw_frame(5.0f);
    EXPECT_EQ(s.lane().draws.size(), 1u);
    s.stop(caster, kSpell, 0);
    s.spawn_frame();
    EXPECT_TRUE(s.beams().empty());
}

// A channel without a hop list aims at the unit it channels at, when the channel is this spell's.
TEST(ChainBeam, ChannelWithoutHopsAimsAtItsChannelTarget) {
    // The second pass channels another spell, so the target in the unit's fields must not be used
    // for this one.
    for (const uint32_t channelled : {kSpell, kSpell + 1}) {
        SCOPED_TRACE(channelled);
        Storm s(effect(0, 500));
        const auto caster = s.unit({0, 0, 0}), target = s.unit({0, 0, -6});
        // Field 20 carries 77, the key under which the guid index below finds the target, and
        // field 144 carries the channelled spell that is compared with the message's.
        s.w.get_mut<quarnel_app::net::ObjectStore>(caster)->fields =
            quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs({{20, 77}, {21, 0}, {144, channelled}});
        quarnel_app::net::GuidIndex guids;
        guids.map[77] = target;
        s.w.insert_resource(std::move(guids));
        // Written directly, not through play(), since play() would insert a ChainHops and the
        // fallback to the channel target would not be tried.
        s.w.write(ca::ChainProcPlay{caster, kSpell, sv::ChainProc{kEffect, 1, 0, true}});
        s.spawn_frame();
        const auto beams = s.beams();
        if (channelled != kSpell) {
            EXPECT_TRUE(beams.empty());
            continue;
        }
        ASSERT_EQ(beams.size(), 1u);
        EXPECT_EQ(beams[0].second.hops, (std::vector<engine::Entity>{caster, target}));
        EXPECT_TRUE(beams[0].second.persistent);
    }
}

// Each case spoils one of the three needs and keeps the other two good, so a beam in any of them
// points to one missing check.
TEST(ChainBeam, NoBeamWithoutTargetsStrandsOrChainEffectButTheHopsGoEither) {
    struct Case {
        const char* name;
        bool targets;
        uint32_t strands, effect;
    };
    for (const Case c : {Case{"no targets", false, 1, kEffect}, Case{"no strands", true, 0, kEffect},
                         Case{"unknown effect", true, 1, kEffect + 1}}) {
        SCOPED_TRACE(c.name);
        Storm s(effect(0, 500));
        const auto caster = s.unit({0, 0, 0});
        // In the case without targets the component is still inserted, with an empty list. The
        // last check then proves that it was removed, not that it was never there.
        s.w.insert(caster, cb::ChainHops{c.targets ? std::vector{s.unit({3, 0, 0})} : std::vector<engine::Entity>{}});
        s.w.write(ca::ChainProcPlay{caster, kSpell, sv::ChainProc{c.effect, c.strands, 0, false}});
        s.spawn_frame();
        EXPECT_TRUE(s.beams().empty());
        EXPECT_FALSE(s.w.has<cb::ChainHops>(caster));
    }
}

// The count is the whole part of length / segment + 2, held between 2 and 256. For length 10 and
// segment 4 that is 4.5, so 4; for 0.5 and 1 it is 2.5, so 2. A segment of 0 or less gives the
// minimum instead of a division, and 1e30 / 1, which no uint32_t could hold, still gives 256.
TEST(ChainBeam, SegmentsFollowTheBoltLengthWithinTwoAnd256) {
    struct Case {
        float length, segment;
        uint32_t n;
    };
    const Case cases[] = {{10, 4, 4}, {10, 0.001f, 256}, {0, 4, 2}, {10, 0, 2}, {10, -1, 2},
                          {1, 1, 3},  {0.5f, 1, 2},     {1e30f, 1, 256}};
    for (const Case& c : cases) EXPECT_EQ(cb::segments_for(c.length, c.segment), c.n) << c.length << "/" << c.segment;
}

// Two generators with the same seed must give the same points and end in the same state. The
// second part matters because the state is passed by reference and carried on from strand to
// strand.
TEST(ChainBeam, StrandsAreSeededJitteredWithinTheNoiseAndSmoothed) {
    const glm::vec3 a(0, 0, 0), b(10, 0, 0);
    uint32_t r1 = cb::chain_seed(kSpell), r2 = cb::chain_seed(kSpell);
    std::vector<glm::vec3> p1, p2;
    // 256 segments have 257 points, both ends included.
    cb::fresh_strand(a, b, 256, 0.05f, r1, p1);
    cb::fresh_strand(a, b, 256, 0.05f, r2, p2);
    ASSERT_EQ(p1.size(), 257u);
    EXPECT_EQ(p1, p2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(p1.front(), a);
    EXPECT_EQ(p1.back(), b);
    // Without this flag a strand with no jitter at all would pass the bound below.
    bool moved = false;
    // The loop leaves out the first and last point, which must sit exactly on the bolt's ends, as
    // checked above.
    for (size_t k = 1; k + 1 < p1.size(); ++k) {
        const glm::vec3 line = a + (b - a) * (float(k) / 256.0f);
        const glm::vec3 off = p1[k] - line;
        // The bound holds for each axis by itself: noise scale 0.05 times bolt length 10 is 0.5,
        // plus a little for rounding.
        EXPECT_LE(std::max({std::abs(off.x), std::abs(off.y), std::abs(off.z)}), 0.5f + 1e-5f);
        moved = moved || off != glm::vec3(0.0f);
    }
    EXPECT_TRUE(moved);
    // A bolt of no length has no jitter.
    std::vector<glm::vec3> still;
    // The offset scales with the length, so 0.05 * 0 leaves all three points of the two segments
    // on a.
    cb::fresh_strand(a, a, 2, 0.05f, r1, still);
    EXPECT_EQ(still, std::vector<glm::vec3>(3, a));
    // The next frame's shape: ends at once, the interior a quarter of the way.
    std::vector<glm::vec3> strand = {a, {5, 4, 0}, b};
    const std::vector<glm::vec3> fresh = {{0, 1, 0}, {5, 0, 0}, {10, 1, 0}};
    cb::settle_strand(strand, fresh);
    // The middle point goes from y = 4 towards 0 by a quarter: 4 + (0 - 4) * 0.25 = 3. The ends
    // take y = 1 in one step, so the strand stays attached to moving units.
    EXPECT_EQ(strand, (std::vector<glm::vec3>{{0, 1, 0}, {5, 3, 0}, {10, 1, 0}}));
    // A new point count (the bolt grew) takes the new shape as it is.
    const std::vector<glm::vec3> longer = {a, {3, 0, 0}, {6, 0, 0}, b};
    cb::settle_strand(strand, longer);
    EXPECT_EQ(strand, longer);
}

TEST(ChainBeam, DrawsOneAdditiveBatchOfTaperedRibbonsAroundTheBoltsMidpoint) {
    // Each run builds its own world and returns the lane by value, so the copy outlives the Storm
    // and the two runs share nothing but the inputs.
    const auto run = [] {
        Storm s(effect(0, 500));
        const auto caster = s.unit({0, 0, 0});
        s.play(caster, {s.unit({0, 0, -10})}, 2, false);
        s.spawn_frame();
        s.camera();
        s.draw_frame(0.1f);
        return s.lane();
    };
    const lane::EffectQuads got = run();
    ASSERT_EQ(got.draws.size(), 1u);
    const auto& d = got.draws[0];
    EXPECT_EQ(d.blend, lane::EffectBlend::Add);
    EXPECT_FALSE(d.tris);
    // The anchor is halfway between the caster at z = 0 and the target at z = -10.
    EXPECT_EQ(d.anchor, glm::vec3(0, 0, -5));
    // Two strands of ⌊10 / 4 + 2⌋ = 4 segments, four corners a segment.
    EXPECT_EQ(d.end - d.start, 2u * 4u * 4u);
    // The tips have no width.
    EXPECT_EQ(got.vertices[0].position, got.vertices[3].position);
    // Corners 0 and 3 meet at the tip, where uv.y is 0.5, the middle of the texture. Corner 1
    // already has the edge value 1.0.
    EXPECT_EQ(got.vertices[0].uv.y, 0.5f);
    EXPECT_EQ(got.vertices[1].uv.y, 1.0f);
    // The same spell draws the same strands.
    const lane::EffectQuads again = run();
    ASSERT_EQ(again.vertices.size(), got.vertices.size());
    for (size_t i = 0; i < got.vertices.size(); ++i) EXPECT_EQ(again.vertices[i].position, got.vertices[i].position);
}

// Expiry is part of the simulation step, which does nothing unless there is exactly one world
// camera to draw for.
TEST(ChainBeam, TwoWorldCamerasFreezeTheBeamsOneLetsThemExpire) {
    Storm s(effect(0, 100));
    const auto caster = s.unit({0, 0, 0});
    s.play(caster, {s.unit({0, 0, -10})}, 1, false);
    s.spawn_frame();
    s.camera();
    s.camera();
    // The beam's end is 2 + 1 * 0.1 = 2.1 s and the time is now 3 s. It is overdue, yet has to
    // survive this frame.
    s.draw_frame(1.0f);
    EXPECT_TRUE(s.lane().draws.empty());
    EXPECT_EQ(s.beams().size(), 1u);
    std::vector<engine::Entity> cameras;
    // The entities are collected first and one is despawned after the loop, so the world does not
    // change under the running query.
    for (auto [e] : s.w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) cameras.push_back(e);
    s.w.despawn(cameras.at(0));
    // A step of 0 s is enough: the beam was already overdue, and the one camera left lets the
    // simulation notice it.
    s.draw_frame(0.0f);
    EXPECT_TRUE(s.beams().empty());
}

}  // namespace
}  // namespace game_entities_chain_beam_test_file
