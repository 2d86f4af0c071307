// Ground marks end to end against the fake world server over the fixture installation: two
// striders walk a served path across the loam of the first tile, their walk clip's footstep events
// leave paw prints along it through the footprint plug-in, and each of them carries one blob shadow
// projected onto the streamed terrain.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/blob_shadow/plugin.hpp"
#include "quarnel_app/game/blob_shadow/shadow.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/footprints/plugin.hpp"
#include "quarnel_app/game/sound/footsteps.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/game/footprints/prints.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/installation/print_art.hpp"

namespace quarnel_app::footprints::prints_road_test {
namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace shadow = quarnel_app::blob_shadow;

using road_test::kMe;
constexpr std::array<uint64_t, 2> kStriders{0xF130000123000011ull, 0xF130000123000012ull};
// Served paths inside the first tile (its corner is the served origin): eight yards along −x in
// four seconds, a walk.
constexpr std::array<std::array<float, 2>, 2> kFrom{{{-20.0f, -20.0f}, {-20.0f, -24.0f}}};
constexpr float kWalkLength = 8.0f;
constexpr uint32_t kWalkMs = 4000;

glm::vec3 engine_of(float x, float y, float z) { return {-y, z, -x}; }

// Ground heights at the start and end of each path, found by the client once its terrain is in.
using Heights = std::array<std::array<float, 2>, 2>;

struct PrintWorld {
    std::promise<Heights> heights_promise;
    std::shared_future<Heights> heights = heights_promise.get_future().share();
    // Set when the test is over: until then the server keeps the connection, however long the
    // client stays quiet (a slow build may take longer than a read's time-out to see the walk).
    std::promise<void> done_promise;
    std::shared_future<void> done = done_promise.get_future().share();
    // Set once both striders stand drawn in the world: their walk starts only then, since a served
    // path runs on the wall clock and a slow build could otherwise see them arrive already.
    std::promise<void> placed_promise;
    std::shared_future<void> placed_future = placed_promise.get_future().share();
    road_test::RoadWorld road{"prints", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};
    engine::Entity camera;

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, {.guid = kMe, .name = "Ann", .race = 2}, kFrom[0][0], kFrom[0][1] + 10)) return false;
        if (heights.wait_for(30s) != std::future_status::ready) return false;
        const Heights h = heights.get();
        fx::UpdateObject update;
        update.create(kMe, 4, road_test::living_at(kFrom[0][0], kFrom[0][1] + 10), road_test::own_unit_fields(kMe));
        for (size_t i = 0; i < kStriders.size(); ++i) {
            fx::MovementPart at = road_test::still_at(kFrom[i][0], kFrom[i][1]);
            at.living.z = h[i][0];
            update.create(kStriders[i], 3, at, road_test::creature_fields(kStriders[i], inst::kStriderDisplay));
        }
        s.send(0x0A9, update.body());
        if (placed_future.wait_for(60s) != std::future_status::ready) return false;
        for (size_t i = 0; i < kStriders.size(); ++i) {
            fx::Out move;
            move.packed_guid(kStriders[i]).vec3(kFrom[i][0], kFrom[i][1], h[i][0]).u32(uint32_t(40 + i)).u8(0);
            move.u32(0).u32(kWalkMs).u32(1).vec3(kFrom[i][0] - kWalkLength, kFrom[i][1], h[i][1]);
            s.send(0x0DD, move.bytes);
        }
        done.wait_for(120s);
        return false;
    }

    PrintWorld() {
        camera = road_test::add_entity_client(road.app, road.folder);
        road.app.add_plugin(creature_anim::CreatureAnimPlugin{});
        road.app.add_plugin(FootprintsPlugin{});
    // The ground kinds that take prints come with the footstep sounds' tables.
    road.app.add_systems(engine::Startup, engine::system<&sound::load_footsteps>("quarnel_app::sound::load_footsteps")
                                         .after(quarnel_assets::AssetSet));
        road.app.add_plugin(shadow::BlobShadowPlugin{});
        road.app.insert_resource(engine::TimeUpdateStrategy::manual_duration(50ms));
        // The road client has no character-select side to publish that a world is entered; the
        // world counts as live from the start, as in the viewer.
        road.app.insert_resource(quarnel_world::schedule::WorldLive{true});
        // Twelve yards behind the paths' middle and eight above, looking at it: the terrain streams
        // around the camera, and the striders stay in view (a unit out of sight is parked).
        const glm::vec3 middle = engine_of(kFrom[0][0] - kWalkLength / 2, (kFrom[0][1] + kFrom[1][1]) / 2, 30.0f);
        const glm::vec3 eye = middle + glm::vec3(0, 8, 12);
        const engine::Transform view = engine::Transform::looking_at(eye, middle, {0, 1, 0});
        *w().get_mut<engine::Transform>(camera) = view;
        *w().get_mut<engine::GlobalTransform>(camera) = engine::GlobalTransform::from(view);
    }
    ~PrintWorld() {
        try {
            heights_promise.set_value({});
        } catch (const std::future_error&) {
        }
        done_promise.set_value();
        try {
            placed_promise.set_value();
        } catch (const std::future_error&) {
        }
    }
    engine::World& w() { return road.w(); }
    std::optional<engine::Entity> unit(uint64_t guid) { return w().res<net::GuidIndex>()->find(guid); }
    bool placed(uint64_t guid) {
        const auto e = unit(guid);
        return e && w().has<entities::attach::VisualAttached>(*e) && w().has<engine::GlobalTransform>(*e);
    }
    std::optional<float> ground(float x, float y) {
        return quarnel_world::terrain::WorldPoint(w()).terrain_height_under(engine_of(x, y, 200.0f));
    }
};

TEST(PrintsRoad, WalkingStridersLeavePawPrintsAlongTheirPathsAndEachCarriesOneShadow) {
    PrintWorld t;
    engine::World& w = t.w();
    t.road.log_in();
    Heights h{};
    ASSERT_TRUE(t.road.frames_until([&] {
        for (size_t i = 0; i < kStriders.size(); ++i) {
            const auto start = t.ground(kFrom[i][0], kFrom[i][1]), end = t.ground(kFrom[i][0] - kWalkLength, kFrom[i][1]);
            if (!start || !end) return false;
            h[i] = {*start, *end};
        }
        return true;
    })) << "the terrain under the paths streamed in";
    t.heights_promise.set_value(h);

    ASSERT_TRUE(t.road.frames_until([&] { return t.placed(kStriders[0]) && t.placed(kStriders[1]); }));
    t.placed_promise.set_value();
    const auto& prints = *w.res<Footprints>();
    // Every print lies on a strider's path: within half a yard of it across, and along the
    // stretch it walked.
    const auto path_of = [&](glm::vec3 c) -> std::optional<size_t> {
        for (size_t i = 0; i < kStriders.size(); ++i) {
            const glm::vec3 from = engine_of(kFrom[i][0], kFrom[i][1], 0);
            const float along = c.z - from.z;  // the walk goes along served −x, which is engine +z
            if (std::fabs(c.x - from.x) <= 0.5f && along >= -0.5f && along <= kWalkLength + 0.5f) return i;
        }
        return std::nullopt;
    };
    std::array<size_t, 2> per_path{};
    ASSERT_TRUE(t.road.frames_until([&] {
        per_path = {};
        for (const Print& p : prints.shared)
            if (const auto i = path_of(p.centre)) ++per_path[*i];
        return per_path[0] >= 4 && per_path[1] >= 4;
    })) << "prints on the paths: " << per_path[0] << " and " << per_path[1] << " of " << prints.shared.size();
    // Each in the paw's ink, and both feet of each strider came down: its prints lie on both
    // sides of its path.
    const auto paw = w.res<FootprintInk>()->textures.at(inst::kPawPrintTexture).id();
    std::array<std::set<bool>, 2> sides;
    for (const Print& p : prints.shared) {
        const auto i = path_of(p.centre);
        EXPECT_TRUE(i) << "a print off the paths at " << p.centre.x << ", " << p.centre.z;
        EXPECT_FALSE(p.vertices.empty());
        EXPECT_EQ(p.ink, paw);
        if (i) sides[*i].insert(p.centre.x > engine_of(kFrom[*i][0], kFrom[*i][1], 0).x);
    }
    EXPECT_EQ(sides[0].size(), 2u);
    EXPECT_EQ(sides[1].size(), 2u);
    EXPECT_TRUE(prints.own.empty()) << "the striders are not the player's unit";

    // One shadow per strider, on the ground under it.
    std::map<engine::Entity, size_t> shadows;
    for (auto [e, s, verts] : w.query<engine::Entity, const shadow::BlobShadow&, const shadow::ShadowVerts&>()) {
        ++shadows[s.owner];
        EXPECT_FALSE(verts.vertices.empty()) << "a shadow over streamed ground has triangles";
    }
    for (uint64_t guid : kStriders) EXPECT_EQ(shadows[*t.unit(guid)], 1u);
}

}  // namespace
}  // namespace quarnel_app::footprints::prints_road_test
