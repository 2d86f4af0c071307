// Spell effects against the fake world server over the fixture installation: a missile bolt's cast
// glow, its release at the caster's marker and its impact on the target; an aura whose state kit
// fades its bearer; a chain spell's beam; and a cast kit's camera shake.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/camera_shake/plugin.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/chain_beam.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/spell_fx_rows.hpp"

namespace screens_spell_fx_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace ca = quarnel_app::creature_anim;
namespace ent = quarnel_app::entities;
using quarnel_app::net::GuidIndex;

using road_test::kMe;
constexpr uint64_t kCaster = 0xF130000123000011ull;
constexpr uint64_t kTarget = 0xF130000123000012ull;
// The caster stands 10 yd from the player, the target 20 yd further: a bolt flies for 1 s.
constexpr float kCasterX = 10.0f, kTargetX = 30.0f;
constexpr auto kFrame = 50ms;

// The world side: the player, the caster and the target, then whatever the test hands over, in
// order, until the test ends.
struct FxWorld {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::pair<uint16_t, std::vector<uint8_t>>> outbox;
    bool done = false;
    road_test::RoadWorld road{"spell-fx", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, {.guid = kMe, .name = "Ann", .race = 2}, 0, 0)) return false;
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, road_test::living_at(0, 0), road_test::own_unit_fields(kMe))
                          .create(kCaster, 3, road_test::still_at(kCasterX, 0),
                                  road_test::creature_fields(kCaster, inst::kFxCasterDisplay))
                          .create(kTarget, 3, road_test::still_at(kTargetX, 0),
                                  road_test::creature_fields(kTarget, inst::kFxCasterDisplay))
                          .body());
        for (;;) {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, 100ms, [&] { return done || !outbox.empty(); });
            if (done) return false;
            while (!outbox.empty()) {
                auto [opcode, body] = std::move(outbox.front());
                outbox.pop_front();
                s.send(opcode, body);
            }
        }
    }

    FxWorld() {
        auto& app = road.app;
        camera = road_test::add_entity_client(app, road.folder);
        app.add_plugin(ca::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        app.add_plugin(quarnel_app::camera_shake::CameraShakePlugin{});
        quarnel_app::player::follow::plugin(app);
        quarnel_app::player::approach::plugin(app);
        app.insert_resource(engine::TimeUpdateStrategy::manual_duration(kFrame));
        app.insert_resource(engine::platform::InputState{});
        // The camera control stands still at the origin; the shake moves the camera after it.
        app.add_systems(engine::Update, engine::system<&hold_camera>("t::hold_camera")
                                            .in_set(quarnel_world::schedule::WorldStage::Input)
                                            .in_set(quarnel_app::player::PlayerControlSet));
        quarnel_app::camera_shake::add_apply_camera_shake(app, quarnel_app::player::PlayerControlSet);
        road_test::add_spell_owners(app);
    }
    static void hold_camera(engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> cameras) {
        for (auto [t] : cameras)
            if (t.get().translation != glm::vec3(0.0f)) t.edit().translation = glm::vec3(0.0f);
    }
    ~FxWorld() {
        std::lock_guard lock(mutex);
        done = true;
        wake.notify_all();
    }
    void send(uint16_t opcode, std::vector<uint8_t> body) {
        std::lock_guard lock(mutex);
        outbox.emplace_back(opcode, std::move(body));
        wake.notify_all();
    }
    void go(const fx::SpellCast& cast) { send(fx::kSpellGoOpcode, fx::spell_go(cast)); }

    engine::World& w() { return road.w(); }
    template <class F>
    bool frames_until(F done_when, std::chrono::milliseconds limit = 20s) { return road.frames_until(done_when, limit); }
    // Runs `n` frames.
    void frames(int n) {
        for (int i = 0; i < n; ++i) road.app.update();
    }
    float now() { return w().res<engine::FrameTime>()->elapsed_secs(); }
    engine::Entity unit(uint64_t guid) { return *w().res<GuidIndex>()->find(guid); }

    // Logs in and runs until the three units stand with their models built and posed.
    void enter() {
        road.log_in();
        const bool ok = frames_until([&] {
            const auto* index = w().res<GuidIndex>();
            if (!index) return false;
            for (const uint64_t g : {kMe, kCaster, kTarget})
                if (!index->find(g)) return false;
            for (const uint64_t g : {kCaster, kTarget})
                if (!w().get<quarnel_assets::model::anims::ModelAnimations>(*index->find(g)) ||
                    !w().get<ca::AnimDriver>(*index->find(g)))
                    return false;
            return true;
        });
        ASSERT_TRUE(ok) << "the units and their models arrived";
    }

    // The unit's effect instances of `path` that stand as entities under it.
    std::vector<engine::Entity> shown_effects(engine::Entity on, std::string_view path) {
        std::vector<engine::Entity> out;
        if (const auto* attached = w().get<ent::spell_fx::FxAttached>(on))
            for (const auto& i : attached->instances)
                if (i.path == path && i.spawned && w().alive(*i.spawned)) {
                    const auto* parent = w().get<engine::ChildOf>(*i.spawned);
                    if (parent && parent->parent == on) out.push_back(*i.spawned);
                }
        return out;
    }
    float fade(engine::Entity e) {
        const auto* f = w().get<quarnel_world::model_mat::ModelFade>(e);
        return f ? f->v : 1.0f;
    }
    glm::vec3 camera_at() { return w().get<engine::Transform>(camera)->translation; }
    size_t missiles() { return w().query<const ent::missile::Missile&>().count(); }

    engine::Entity camera;
};

TEST(SpellFxRoad, ABoltGlowsOnItsCasterLeavesAtTheReleaseMarkerAndWoundsAndFlashesItsTarget) {
    FxWorld t;
    ASSERT_NO_FATAL_FAILURE(t.enter());
    const engine::Entity caster = t.unit(kCaster), target = t.unit(kTarget);

    t.go({.caster = kCaster, .spell = inst::kFxBoltSpell, .hits = {kTarget}, .unit_target = kTarget});
    ASSERT_TRUE(t.frames_until([&] { return !t.shown_effects(caster, inst::kFxCastGlowModel).empty(); }))
        << "the cast kit's glow stands under the caster";
    const float went = t.now();
    EXPECT_EQ(t.missiles(), 0u) << "the bolt waits for the caster to let go";

    // The release marker stands half a second into the cast clip; the time-out alone would have
    // let the bolt go after a quarter of a second. Both ends are frame stamps, so on a loaded
    // machine each may be a long frame off: the lower bound keeps clear of the time-out only.
    ASSERT_TRUE(t.frames_until([&] { return t.missiles() > 0; }, 5s));
    const float released = t.now() - went;
    EXPECT_GE(released, float(inst::kFxReleaseMs) / 1000.0f - 0.15f);
    EXPECT_LE(released, float(inst::kFxReleaseMs) / 1000.0f + 0.15f);
    EXPECT_EQ(t.missiles(), 1u);
    EXPECT_TRUE(t.shown_effects(target, inst::kFxImpactModel).empty());

    // 20 yd at 20 yd/s from the go (the held half second counts): it lands about a second after
    // the go, and the target flinches and flashes.
    ASSERT_TRUE(t.frames_until([&] { return t.missiles() == 0; }, 5s));
    EXPECT_NEAR(t.now() - went, 1.0f, 0.15f);
    bool wounded = false, flashed = false;
    EXPECT_TRUE(t.frames_until([&] {
        wounded = wounded || t.w().get<ca::AnimDriver>(target)->wound.state != ca::WoundSlot::Empty;
        flashed = flashed || !t.shown_effects(target, inst::kFxImpactModel).empty();
        return wounded && flashed;
    }, 2s));
    EXPECT_TRUE(wounded) << "the target plays its wound";
    EXPECT_TRUE(flashed) << "the impact kit's flash stands under the target";
}

TEST(SpellFxRoad, AnAuraWithAnOpacityStateKitFadesItsBearerWithinASecond) {
    FxWorld t;
    ASSERT_NO_FATAL_FAILURE(t.enter());
    const engine::Entity target = t.unit(kTarget), caster = t.unit(kCaster);
    t.frames(4);
    EXPECT_EQ(t.fade(target), 1.0f);

    // The aura lands in the target's first aura field.
    t.send(0x0A9, fx::UpdateObject{}.values(kTarget, {{47, inst::kFxAuraSpell}}).body());
    ASSERT_TRUE(t.frames_until([&] { return t.fade(target) < 1.0f; }, 5s)) << "the fade starts";
    const float started = t.now() - kFrame.count() / 1000.0f;
    bool between = false;
    ASSERT_TRUE(t.frames_until([&] {
        const float v = t.fade(target);
        between = between || (v > inst::kFxAuraAlpha + 0.05f && v < 0.95f);
        return v <= inst::kFxAuraAlpha + 1e-4f;
    }, 5s));
    EXPECT_LE(t.now() - started, 1.0f + 1e-3f) << "the ramp takes a second at most";
    EXPECT_TRUE(between) << "the opacity ramps rather than jumps";
    EXPECT_NEAR(t.fade(target), inst::kFxAuraAlpha, 1e-4f);
    t.frames(4);
    EXPECT_NEAR(t.fade(target), inst::kFxAuraAlpha, 1e-4f) << "and stays there";
    EXPECT_EQ(t.fade(caster), 1.0f) << "the unit without the aura keeps its opacity";
}

TEST(SpellFxRoad, AChainSpellDrawsItsBeamInTheEffectLaneWhileTheBeamLives) {
    FxWorld t;
    ASSERT_NO_FATAL_FAILURE(t.enter());
    const engine::Entity caster = t.unit(kCaster), target = t.unit(kTarget);
    const auto beam = [&]() -> std::optional<engine::Entity> {
        for (auto [e, b] : t.w().query<engine::Entity, const ent::chain_beam::ChainBeam&>()) return e;
        return std::nullopt;
    };
    // The lane's vertices drawn for the beam this frame.
    const auto drawn = [&](engine::Entity e) {
        uint32_t n = 0;
        for (const auto& d : t.w().res<quarnel_world::lane::EffectQuads>()->draws)
            if (d.owner == e) n += d.end - d.start;
        return n;
    };

    t.go({.caster = kCaster, .spell = inst::kFxChainSpell, .hits = {kTarget}, .unit_target = kTarget});
    ASSERT_TRUE(t.frames_until([&] { return beam() && drawn(*beam()) > 0; }, 5s)) << "the beam shows";
    const engine::Entity e = *beam();
    const float shown = t.now();
    EXPECT_EQ(t.w().get<ent::chain_beam::ChainBeam>(e)->hops, (std::vector<engine::Entity>{caster, target}));
    EXPECT_EQ(drawn(e) % 4, 0u) << "quads of four corners";
    // Its strand joins the caster to the target 20 yd away: the geometry spans most of the way.
    const glm::vec3 from = t.w().get<engine::GlobalTransform>(caster)->translation();
    const glm::vec3 way = t.w().get<engine::GlobalTransform>(target)->translation() - from;
    float nearest = 1e9f, furthest = -1e9f;
    const auto& lane = *t.w().res<quarnel_world::lane::EffectQuads>();
    for (const auto& d : lane.draws)
        if (d.owner == e)
            for (uint32_t i = d.start; i < d.end; ++i) {
                const float along = glm::dot(lane.vertices[i].position - from, glm::normalize(way));
                nearest = std::min(nearest, along);
                furthest = std::max(furthest, along);
            }
    EXPECT_GT(furthest - nearest, 0.8f * glm::length(way));
    EXPECT_LT(furthest - nearest, 1.2f * glm::length(way));

    // It goes when its bolt's life is over, and the lane holds nothing of it after.
    ASSERT_TRUE(t.frames_until([&] { return !t.w().alive(e); }, 5s)) << "the beam ends";
    EXPECT_LE(t.now() - shown, float(inst::kFxChainLifeMs) / 1000.0f + 0.2f);
    t.frames(1);
    EXPECT_EQ(drawn(e), 0u);
}

TEST(SpellFxRoad, ACastKitShakeMovesTheCameraAndLetsItSettleWhenItEnds) {
    FxWorld t;
    ASSERT_NO_FATAL_FAILURE(t.enter());
    t.frames(4);
    EXPECT_EQ(t.camera_at(), glm::vec3(0.0f)) << "unshaken, the camera stands where its control puts it";

    t.go({.caster = kCaster, .spell = inst::kFxShakeSpell, .hits = {kTarget}, .unit_target = kTarget});
    ASSERT_TRUE(t.frames_until([&] { return t.camera_at() != glm::vec3(0.0f); }, 5s)) << "the shake moves the camera";
    const float moved = t.now();
    float most = 0;
    ASSERT_TRUE(t.frames_until([&] {
        const glm::vec3 at = t.camera_at();
        most = std::max(most, std::abs(at.y));
        EXPECT_NEAR(at.x, 0.0f, 1e-5f) << "a vertical shake moves the camera up and down alone";
        EXPECT_NEAR(at.z, 0.0f, 1e-5f);
        return at == glm::vec3(0.0f);
    }, 5s)) << "the camera settles";
    // Amplitude 36 is one yard at the source, a little less 10 yd away.
    EXPECT_GT(most, 0.8f);
    EXPECT_LT(most, 1.0f);
    EXPECT_NEAR(t.now() - moved, inst::kFxShakeSeconds, 0.1f);
    t.frames(4);
    EXPECT_EQ(t.camera_at(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace screens_spell_fx_road_test_file
