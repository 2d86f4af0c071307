// The ambient emitter pool: one voice per kit at the prop nearest to the listener, four sounding
// slots in slot order, three-second fades, and the bounds of 32 kits and 256 props per kit.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_world/doodad_anim/mod.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"

namespace game_sound_emitter_pool_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace ep = quarnel_app::sound::emitter_pool;
using quarnel_app_test::sound_world::SoundWorld;

// Makes distinct handles without spawning anything, for the tests that drive a bare pool and need
// entities only as keys.
engine::Entity pool_prop(std::uint32_t i) { return engine::Entity{i, 1}; }

// The sound world with its pool, a frame clock of `step` seconds and a way to place props.
struct PoolWorld {
    SoundWorld w;
    explicit PoolWorld(double step = 0.5) {
        auto& time = w.world().insert_resource(engine::FrameTime{});
        // The step is set once and holds for the frames that follow, so fade levels can be worked
        // out as step / 3 per frame.
        time.advance_by(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(step)));
        // One frame runs before the test body, ahead of the first use of pool(), which
        // dereferences the resource without a check.
        w.frame();
    }
    ep::AmbientEmitterPool& pool() { return *w.world().res_mut<ep::AmbientEmitterPool>(); }
    // The position reaches the pool only through `at`; the entity's own Transform stays at its
    // default. The listener's position is read at the moment of the call, so moving the listener
    // later does not change how the prop was registered.
    engine::Entity prop(glm::vec3 at, std::uint32_t kit) {
        const engine::Entity e = w.world().spawn(engine::Transform{});
        pool().register_prop(e, kit, at, w.world().res<quarnel_app::sound::AudioListener>()->position);
        return e;
    }
    std::vector<engine::Entity> emitters() {
        std::vector<engine::Entity> out;
        for (auto [e] : w.world().query<engine::Entity, engine::With<ep::PoolEmitter>>()) out.push_back(e);
        return out;
    }
    // Lists kits in channel order and includes voices that are still fading, so the result can be
    // longer than the four sounding slots.
    std::vector<std::uint32_t> sounding_kits() {
        std::vector<std::uint32_t> kits;
        for (const auto& c : w.output().channels) kits.push_back(c.kit_id);
        return kits;
    }
};

TEST(EmitterPool, TenTorchesShareOneVoiceThatFollowsTheNearest) {
    PoolWorld t;
    // The torches stand at x = 0, 4, ... 36. From x = -1 the nearest is at 0, and from x = 40 it
    // is at 36.
    for (std::uint32_t i = 0; i < 10; ++i) t.prop({float(i) * 4.0f, 0.0f, 0.0f}, inst::kTorchLoopKit);
    t.w.listener_at({-1.0f, 0.0f, 0.0f});
    t.w.frame();
    const auto heard = t.w.heard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].kit, inst::kTorchLoopKit);
    EXPECT_TRUE(heard[0].looping);
    ASSERT_EQ(t.emitters().size(), 1u);
    EXPECT_EQ(heard[0].source, t.emitters()[0]);
    EXPECT_EQ(heard[0].position, glm::vec3(0.0f));
    // Walking past the row: the same voice moves to the last torch, in the same frame.
    t.w.listener_at({40.0f, 0.0f, 0.0f});
    t.w.frame();
    // Nothing newly started is heard although a channel is still sounding: the voice was moved,
    // not restarted.
    EXPECT_TRUE(t.w.heard().empty());
    ASSERT_EQ(t.emitters().size(), 1u);
    EXPECT_EQ(t.w.world().get<engine::Transform>(t.emitters()[0])->translation, glm::vec3(36.0f, 0.0f, 0.0f));
    ASSERT_EQ(t.w.output().channels.size(), 1u);
    // The entity's transform and the channel are checked separately, since both must have moved
    // within this one frame.
    EXPECT_EQ(t.w.output().channels[0].position, glm::vec3(36.0f, 0.0f, 0.0f));
}

// Works on a pool without a world. by_entity maps a prop to its slot index, and it must stay in
// step with the records in the slots through each move below.
TEST(EmitterPool, RegistrationsMoveBetweenSlotsAndTiesGoToTheEarlier) {
    ep::AmbientEmitterPool pool;
    const glm::vec3 listener(0.0f);
    pool.register_prop(pool_prop(1), 7, {2, 0, 0}, listener);
    pool.register_prop(pool_prop(2), 7, {-2, 0, 0}, listener);
    // Both props are 2 away from the listener, so a later record wins only if it is strictly
    // nearer.
    EXPECT_EQ(pool.entries[0].nearest(listener), glm::vec3(2, 0, 0)) << "equal distances: the earlier record";
    EXPECT_EQ(ep::Entry{}.nearest(listener), std::nullopt);

    pool.register_prop(pool_prop(1), 7, {1, 0, 0}, listener);
    ASSERT_EQ(pool.entries[0].records.size(), 2u) << "the same kit again moves the record";
    EXPECT_EQ(pool.entries[0].records[0].position, glm::vec3(1, 0, 0));

    // Prop 2 already belongs to kit 7 in slot 0, so kit 9 is ignored here, but the new position is
    // still taken over.
    ep::register_keeping_first(pool, pool_prop(2), 9, {5, 0, 0}, listener);
    EXPECT_EQ(pool.by_entity.at(pool_prop(2)), 0u) << "keeping the first: the kit stays";
    EXPECT_EQ(pool.entries[0].records[1].position, glm::vec3(5, 0, 0));

    // Another kit moves the prop; the slot it leaves empty is freed and its voice fades.
    pool.entries[0].emitter = pool_prop(100);
    // After this move slot 0 still holds prop 2 and stays in use. The next line takes its last
    // record away, and only then is the slot freed.
    pool.register_prop(pool_prop(1), 9, {1, 0, 0}, listener);
    pool.register_prop(pool_prop(2), 9, {1, 0, 0}, listener);
    // Kit 0 marks a free slot, so 0 cannot serve as the id of a real kit.
    EXPECT_EQ(pool.entries[0].kit, 0u);
    EXPECT_FALSE(pool.entries[0].emitter);
    EXPECT_EQ(pool.entries[1].kit, 9u);
    EXPECT_EQ(pool.entries[1].records.size(), 2u);
    ASSERT_EQ(pool.fading.size(), 1u);
    EXPECT_EQ(pool.fading[0].emitter, pool_prop(100));
    EXPECT_EQ(pool.fading[0].kit, 7u);
    // The fade starts from full level; it goes down only as frames pass.
    EXPECT_EQ(pool.fading[0].level, 1.0f);

    pool.release(pool_prop(55));  // unknown: ignored
    EXPECT_EQ(pool.by_entity.size(), 2u);
}

TEST(EmitterPool, BoundsOfKitsAndProps) {
    ep::AmbientEmitterPool pool;
    const glm::vec3 listener(0.0f);
    // 32 kits fill the slots; a 33rd is dropped until one frees, then taken.
    for (std::uint32_t k = 1; k <= ep::POOL_SLOTS; ++k) pool.register_prop(pool_prop(k), k, {}, listener);
    pool.register_prop(pool_prop(99), 999, {}, listener);
    // A dropped prop is not queued: it has to be registered again once a slot is free, as is done
    // below.
    EXPECT_FALSE(pool.by_entity.contains(pool_prop(99)));
    pool.release(pool_prop(5));
    pool.register_prop(pool_prop(99), 999, {}, listener);
    // Kits 1 to 32 filled slots 0 to 31 in order, so releasing prop 5 frees slot 4, and the new
    // kit takes that one.
    EXPECT_EQ(pool.by_entity.at(pool_prop(99)), 4u);

    // 256 props of one kit at distance 10; a nearer newcomer replaces the first, a farther one is dropped.
    ep::AmbientEmitterPool full;
    for (std::uint32_t i = 0; i < ep::SLOT_RECORDS; ++i) full.register_prop(pool_prop(1000 + i), 3, {10, 0, 0}, listener);
    full.register_prop(pool_prop(1), 3, {20, 0, 0}, listener);
    // The distance of 10 equals that of the records held, and a newcomer must be strictly nearer
    // than a record to replace it.
    full.register_prop(pool_prop(2), 3, {10, 0, 0}, listener);
    EXPECT_FALSE(full.by_entity.contains(pool_prop(1)));
    EXPECT_FALSE(full.by_entity.contains(pool_prop(2))) << "as far as the rest: dropped";
    full.register_prop(pool_prop(3), 3, {1, 0, 0}, listener);
    ASSERT_TRUE(full.by_entity.contains(pool_prop(3)));
    EXPECT_FALSE(full.by_entity.contains(pool_prop(1000)));
    EXPECT_EQ(full.entries[0].records.size(), ep::SLOT_RECORDS);
    // Prop 1000 is taken out and the newcomer is appended, so the remaining records keep their
    // order, which decides ties, and the size stays at the bound.
    EXPECT_EQ(full.entries[0].records.front().entity, pool_prop(1001));
    EXPECT_EQ(full.entries[0].records.back().entity, pool_prop(3));
}

// All five props stand at the same point, so distance cannot decide who sounds. Slots were filled
// in order of registration, which leaves the fifth kit withheld.
TEST(EmitterPool, FourSlotsSoundInSlotOrder) {
    PoolWorld t;
    const std::uint32_t kits[] = {inst::kTorchLoopKit, inst::kBrazierLoopKit, inst::kForgeLoopKit, inst::kMillLoopKit,
                                  inst::kFountainLoopKit};
    std::vector<engine::Entity> props;
    for (const std::uint32_t k : kits) props.push_back(t.prop({2.0f, 0.0f, 0.0f}, k));
    t.w.frame();
    EXPECT_EQ(t.sounding_kits(), (std::vector<std::uint32_t>{kits[0], kits[1], kits[2], kits[3]}));
    EXPECT_EQ(t.pool().last_withheld, std::vector<std::uint32_t>{kits[4]});
    // The second slot's last prop leaves: the fifth starts in the same frame.
    t.pool().release(props[1]);
    t.w.frame();
    std::vector<std::uint32_t> now = t.sounding_kits();
    // Sorting makes the check independent of channel order. The expected list is in the order of
    // `kits`, so it matches only while those kit constants ascend.
    std::ranges::sort(now);
    EXPECT_EQ(now, (std::vector<std::uint32_t>{kits[0], kits[1], kits[2], kits[3], kits[4]})) << "slot 1 still fading";
    EXPECT_TRUE(t.pool().last_withheld.empty());
    ASSERT_EQ(t.pool().fading.size(), 1u);
    EXPECT_EQ(t.pool().fading[0].kit, kits[1]);
}

// The bell is registered first and holds slot 0, so it would take the first of the four places if
// the cutoff were not tested before places are given out.
TEST(EmitterPool, AKitBeyondItsCutoffDoesNotTakeAPlace) {
    PoolWorld t;
    t.prop({10.0f, 0.0f, 0.0f}, inst::kBellLoopKit);  // cutoff 5
    for (const std::uint32_t k : {inst::kTorchLoopKit, inst::kBrazierLoopKit, inst::kForgeLoopKit, inst::kMillLoopKit})
        t.prop({2.0f, 0.0f, 0.0f}, k);
    t.w.frame();
    EXPECT_EQ(t.sounding_kits().size(), 4u);
    ASSERT_EQ(t.pool().last_serviced.size(), 5u);
    EXPECT_EQ(t.pool().last_serviced[0], (ep::Serviced{inst::kBellLoopKit, false}));
    // A kit out of range is reported as serviced with false, not as withheld; withheld is kept for
    // kits that the cap turned away.
    EXPECT_TRUE(t.pool().last_withheld.empty());

    // Knows only kit 5, so that the summary also shows how a kit without a name is printed, as
    // (?).
    const auto name = [](const void*, std::uint32_t kit) -> std::optional<std::string> {
        if (kit == 5) return "BellLoop";
        return std::nullopt;
    };
    EXPECT_EQ(ep::summary_line({{5, false}, {6, true}}, {8}, 1, 2, name, nullptr),
              "emitter pool: serviced [5 (BellLoop) [out of range], 6 (?)] — 1 sounding, 1 entitled entry, withheld by "
              "the cap [8 (?)], 2 fading");
    EXPECT_EQ(ep::summary_line({}, {}, 0, 0, name, nullptr),
              "emitter pool: serviced [] — 0 sounding, 0 entitled entries, withheld by the cap [], 0 fading");
}

// Each frame is 0.75 s of a 3 s fade, so the level drops by 0.25: 0.75, 0.5, 0.25, and 0 in the
// fourth frame.
TEST(EmitterPool, AReleasedVoiceFadesOverThreeSeconds) {
    PoolWorld t(0.75);
    const engine::Entity torch = t.prop({2.0f, 0.0f, 0.0f}, inst::kTorchLoopKit);
    t.w.frame();
    ASSERT_EQ(t.w.output().channels.size(), 1u);
    // The handle is taken before the release, so that the end of this very entity can be checked
    // later.
    const engine::Entity emitter = t.emitters().at(0);
    t.pool().release(torch);
    const float levels[] = {0.75f, 0.5f, 0.25f};
    for (const float level : levels) {
        t.w.frame();
        ASSERT_EQ(t.w.output().channels.size(), 1u);
        EXPECT_FLOAT_EQ(t.w.output().channels[0].gain_scale, level);
    }
    // In the frame that reaches zero the channel, the emitter entity and the fading record all go
    // together.
    t.w.frame();
    EXPECT_TRUE(t.w.output().channels.empty());
    EXPECT_FALSE(t.w.world().alive(emitter));
    EXPECT_TRUE(t.pool().fading.empty());
}

// With steps of 0.5 s a full fade takes six frames. The emitter is gone after two, so it is the
// ended channel that removes it and not the fade running out.
TEST(EmitterPool, AVoiceThatEndedByItselfIsDespawnedAtTheNextPump) {
    PoolWorld t;
    const engine::Entity torch = t.prop({2.0f, 0.0f, 0.0f}, inst::kTorchLoopKit);
    t.w.frame();
    const engine::Entity emitter = t.emitters().at(0);
    t.pool().release(torch);
    t.w.frame();
    quarnel_app::sound::kit::stop_source(t.w.output(), emitter);
    t.w.frame();
    EXPECT_FALSE(t.w.world().alive(emitter));
    EXPECT_TRUE(t.pool().fading.empty());
}

TEST(EmitterPool, AKitWithoutARowIsSilencedWithOneWarning) {
    engine::log::clear_recent();
    PoolWorld t;
    t.prop({1.0f, 0.0f, 0.0f}, inst::kMissingKit);
    t.w.frame();
    // A second prop of the same kit joins the silenced slot and must neither log again nor start a
    // voice.
    t.prop({2.0f, 0.0f, 0.0f}, inst::kMissingKit);
    t.w.frame();
    EXPECT_TRUE(t.w.output().channels.empty());
    EXPECT_TRUE(t.emitters().empty());
    EXPECT_TRUE(t.pool().entries[0].silenced);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("doodad emitter kit 22999: no SoundEntries row — entry silenced permanently "
                                               "(further reports for this kit suppressed)"),
              1u);
}

// Unlike a kit without a row, a kit whose file fails to decode leaves its slot unsilenced, so it
// stays open to further tries.
TEST(EmitterPool, AKitThatFailsToPlayIsWarnedAboutOnceAndTriedEveryFrame) {
    engine::log::clear_recent();
    PoolWorld t;
    t.prop({1.0f, 0.0f, 0.0f}, inst::kBrokenFileKit);
    t.prop({1.0f, 0.0f, 0.0f}, inst::kTorchLoopKit);
    t.w.frame();
    // The second frame gives the broken kit another chance to fail, without which the count of one
    // warning would prove nothing.
    t.w.frame();
    EXPECT_EQ(t.sounding_kits(), std::vector<std::uint32_t>{inst::kTorchLoopKit});
    // The broken kit is in slot 0 but is listed with false, and the torch in the slot after it
    // still sounds.
    EXPECT_EQ(t.pool().last_serviced,
              (std::vector<ep::Serviced>{{inst::kBrokenFileKit, false}, {inst::kTorchLoopKit, true}}));
    EXPECT_FALSE(t.pool().entries[0].silenced);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("doodad emitter kit 22014: decoding sfx"), 1u);
}

TEST(EmitterPool, ADespawnedDoodadHostIsReleased) {
    PoolWorld t;
    // The host is spawned here and not through prop(), because it needs the DoodadAnimHost
    // component.
    const engine::Entity host = t.w.world().spawn(quarnel_world::doodad_anim::DoodadAnimHost{});
    t.pool().register_prop(host, inst::kTorchLoopKit, {2.0f, 0.0f, 0.0f}, glm::vec3(0.0f));
    t.w.frame();
    ASSERT_EQ(t.w.output().channels.size(), 1u);
    // Nobody calls release: the next frame itself has to notice that the host is gone.
    t.w.world().despawn(host);
    t.w.frame();
    EXPECT_FALSE(t.pool().by_entity.contains(host));
    EXPECT_EQ(t.pool().entries[0].kit, 0u);
    // The result is the same as for a release by hand: the record goes, the slot is free, and the
    // voice fades instead of being cut.
    EXPECT_EQ(t.pool().fading.size(), 1u);
}

}  // namespace
}  // namespace game_sound_emitter_pool_test_file
