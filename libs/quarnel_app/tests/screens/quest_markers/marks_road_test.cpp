// A quest giver shows its mark, end to end over the fixture installation: the fake world server
// shows a friendly creature flagged as a quest giver, the client asks for its status once, the
// server answers "quest available", and the installation's exclamation-mark model is seated under
// the creature's head point, its card over the head; a name label raises it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/quest_markers/markers.hpp"
#include "quarnel_app/game/quest_markers/plugin.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/interface/ui_taxi/plugin.hpp"
#include "quarnel_world/billboard.hpp"
#include "tests/fixtures/installation/marker_art.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace screens_quest_markers_marks_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace qm = quarnel_app::quest_markers;
using quarnel_app::net::GuidIndex;
using road_test::kMe;

constexpr uint64_t kKeeper = 0xF130000300000001ull;
constexpr uint16_t kStatusQuery = 0x182, kStatusAnswer = 0x183;
constexpr uint32_t kQuestAvailable = 5;
// The player at served (kX, kY); the keeper five yards ahead.
constexpr float kX = 4000, kY = 4000, kKeeperX = kX + 5;

struct MarkWorld {
    std::mutex mutex;
    std::vector<uint64_t> asked;  // the GUIDs of every status query the server read
    road_test::RoadWorld road{"quest-marks", [this](quarnel_protocol::testing::Peer& peer) { return serve_world(peer); }};

    bool serve_world(quarnel_protocol::testing::Peer& peer) {
        quarnel_protocol::testing::WorldPeer s{peer, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), kX, kY)) return false;
        s.send(0x0A9, fx::UpdateObject{}
                          .create(kMe, 4, road_test::living_at(kX, kY), road_test::own_unit_fields(kMe))
                          .create(kKeeper, 3, road_test::still_at(kKeeperX, kY),
                                  road_test::creature_fields(kKeeper, inst::kKeeperDisplay, {{147, 0x2}}))
                          .body());
        for (auto [op, body] = s.read(); op < 0xFFFE; std::tie(op, body) = s.read()) {
            if (op != kStatusQuery || body.size() < 8) continue;
            uint64_t guid = 0;
            std::memcpy(&guid, body.data(), 8);
            {
                std::lock_guard lock(mutex);
                asked.push_back(guid);
            }
            s.send(kStatusAnswer, fx::Out{}.u64(guid).u32(kQuestAvailable).bytes);
        }
        return false;
    }

    MarkWorld() {
        auto& app = road.app;
        road_test::add_road_client(app, road.folder);
        road_test::add_entity_display(app);
        app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
        app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{});
        app.add_plugin(quarnel_app::ui_taxi::UiTaxiPlugin{});
        app.add_plugin(qm::QuestMarkersPlugin{});
        app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::Transform{}, engine::GlobalTransform{});
    }
    engine::World& w() { return road.w(); }
    std::vector<uint64_t> queries() {
        std::lock_guard lock(mutex);
        return asked;
    }
    // The keeper's marker root, once it is seated.
    std::optional<std::pair<engine::Entity, qm::QuestMarkerRoot>> seated() {
        for (auto [e, root] : w().query<engine::Entity, const qm::QuestMarkerRoot&>())
            if (root.seat && root.guid == kKeeper) return std::pair{e, root};
        return std::nullopt;
    }
};

TEST(QuestMarksRoad, AQuestGiverShowsItsMarkOverItsHead) {
    engine::log::clear_recent();
    MarkWorld t;
    t.road.log_in();
    ASSERT_TRUE(t.road.frames_until([&] { return t.seated().has_value(); })) << "no mark was seated";
    for (int i = 0; i < 10; ++i) t.road.app.update();
    engine::World& w = t.w();
    EXPECT_EQ(t.queries(), std::vector<uint64_t>{kKeeper}) << "asked once, and only for the quest giver";
    EXPECT_EQ(w.res<quarnel_app::ui_quest::QuestGiver>()->statuses.at(kKeeper), kQuestAvailable);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("quest_markers: Interface\\Buttons\\TalkToMe.m2 over f130000300000001"), 1u);

    const auto [root_entity, root] = *t.seated();
    EXPECT_EQ(root.slot, std::optional<uint16_t>(qm::kHeadSlot));
    // The seat hangs below the keeper, at its head point.
    const engine::Entity keeper = *w.res<GuidIndex>()->find(kKeeper);
    std::optional<engine::Entity> up = w.get<engine::ChildOf>(*root.seat)->parent;
    while (up && *up != keeper) up = w.has<engine::ChildOf>(*up) ? std::optional(w.get<engine::ChildOf>(*up)->parent) : std::nullopt;
    EXPECT_TRUE(up) << "the seat is no descendant of the keeper";
    const glm::vec3 head(-kY, inst::kKeeperHeadHeight, -kKeeperX);
    const glm::vec3 seat_at = w.get<engine::GlobalTransform>(*root.seat)->translation();
    EXPECT_LT(glm::distance(seat_at, head), 0.05f) << seat_at.x << " " << seat_at.y << " " << seat_at.z;

    // The card is drawn above the head point; the plate hangs under the seat.
    std::vector<engine::Entity> cards;
    for (engine::Entity c : *w.get<engine::Children>(root_entity))
        if (w.has<quarnel_world::billboard::BillboardCard>(c) && w.has<qm::MarkerCardPivot>(c)) cards.push_back(c);
    ASSERT_EQ(cards.size(), 1u);
    EXPECT_TRUE(w.get<engine::Mesh3d>(cards[0])->h.id().valid());
    const glm::vec3 card_at = w.get<engine::GlobalTransform>(cards[0])->translation();
    EXPECT_GT(card_at.y, head.y) << "the card stands over the head";
    EXPECT_LT(glm::distance(glm::vec2(card_at.x, card_at.z), glm::vec2(head.x, head.z)), 0.5f);
    ASSERT_TRUE(w.get<engine::Children>(*root.seat));
    EXPECT_EQ(std::ranges::count_if(*w.get<engine::Children>(*root.seat), [&](engine::Entity c) { return w.has<engine::Mesh3d>(c); }), 1);
    EXPECT_EQ(root.raised, std::optional<bool>(false));

    // A name label over the keeper raises the mark: its card rides higher.
    quarnel_app::nameplates::Nameplates labels;
    labels.plates[keeper] = {engine::Entity{}, {"Keeper"}, {}};
    w.insert_resource(std::move(labels));
    for (int i = 0; i < 3; ++i) t.road.app.update();
    EXPECT_EQ(w.get<qm::QuestMarkerRoot>(root_entity)->raised, std::optional<bool>(true));
    EXPECT_GT(w.get<engine::GlobalTransform>(cards[0])->translation().y, card_at.y + 0.3f);
}

}  // namespace
}  // namespace screens_quest_markers_marks_road_test_file
