// Which NPCs get which mark, when a marker is replaced or removed, the attachment it sits on, and
// the seat's one-time scale correction.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/quest_markers/markers.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"
#include "quarnel_app/tests/game/blend_classes.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/model/skeleton.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace game_quest_markers_markers_test_file {

namespace {

namespace qm = quarnel_app::quest_markers;
namespace qnet = quarnel_app::net;
namespace mm = quarnel_world::model_mat;
using quarnel_app::entities::equipment::BoneAttach;
using quarnel_app::ui_quest::QuestGiver;
using quarnel_app::ui_taxi::FlightMasterStatus;

// The position in the list is the status value. Statuses 0, 2, 8 and 9 show nothing, and 6 and 7
// share the reward mark. The last check covers a number far beyond the table, which must also give
// no mark.
TEST(QuestMarkArt, EachStatusShowsItsModelOrNone) {
    const std::vector<std::optional<std::string_view>> expected = {
        std::nullopt,   qm::kArtNotYet,  std::nullopt, qm::kArtTaken,  qm::kArtRepeatable,
        qm::kArtAvailable, qm::kArtReward, qm::kArtReward, std::nullopt, std::nullopt};
    for (uint32_t status = 0; status < expected.size(); ++status)
        EXPECT_EQ(qm::art_for_status(status), expected[status]) << status;
    EXPECT_EQ(qm::art_for_status(0xFFFFFFFFu), std::nullopt);
}

// Point 18 is the usual one, and 29 is used only for a mounted NPC. A mounted NPC without 29 falls
// back to 18, but an NPC on foot with just 29 gets no mark. Other points, such as 1 and 11, are
// ignored.
TEST(QuestMarkArt, MountedNpcsUseTheMountPointWhenTheyHaveIt) {
    struct Case {
        std::vector<uint16_t> points;
        bool mounted;
        std::optional<uint16_t> slot;
    };
    const Case cases[] = {
        {{18}, false, 18}, {{18}, true, 18},  {{18, 29}, true, 29}, {{18, 29}, false, 18},
        {{29}, false, {}}, {{29}, true, 29},  {{}, true, {}},       {{1, 11}, false, {}},
    };
    for (const Case& c : cases) {
        BoneAttach attach;
        // The choice depends on which points exist, not on where they are, so empty entries are
        // enough.
        for (uint16_t p : c.points) attach.attachments[p] = {};
        EXPECT_EQ(qm::overhead_slot(attach, c.mounted), c.slot) << c.points.size() << " mounted " << c.mounted;
    }
}

constexpr uint64_t kGiver = 0xF130000100000001ull, kFlight = 0xF130000200000002ull, kChatty = 0xF130000300000003ull;
constexpr uint64_t kKnownFlight = 0xF130000400000004ull, kGone = 0xF130000500000005ull, kChest = 0xF110000600000006ull;

// A world with five indexed NPCs and the sync as its one system. The tests change statuses or the
// index and then call roots(), which runs the sync and reports what stands afterwards.
struct SyncWorld {
    engine::World w;
    engine::SystemId sync;
    SyncWorld() {
        w.insert_resource(quarnel_assets::WorldAssets{});
        w.insert_resource(qnet::GuidIndex{});
        w.insert_resource(QuestGiver{});
        sync = w.register_system("sync", &qm::sync_markers);
        // kGone is left out on purpose: it is given a status later but has no entity to carry a
        // mark.
        for (uint64_t g : {kGiver, kFlight, kChatty, kKnownFlight, kChest}) npc(g);
        // A flight master with false here gets the green mark, while the one with true below gets
        // none.
        w.insert(*index().find(kFlight), FlightMasterStatus{false});
        w.insert(*index().find(kKnownFlight), FlightMasterStatus{true});
    }
    qnet::GuidIndex& index() { return *w.res_mut<qnet::GuidIndex>(); }
    QuestGiver& givers() { return *w.res_mut<QuestGiver>(); }
    engine::Entity npc(uint64_t guid) {
        const auto e = w.spawn(qnet::Guid{guid});
        index().map[guid] = e;
        return e;
    }
    // GUID → (root entity) of every marker root alive.
    std::map<uint64_t, engine::Entity> roots() {
        // Each call runs the sync once, so it is a step and not just a query. Two calls in a row
        // show whether a second run leaves the markers alone.
        EXPECT_TRUE(w.run_system(sync));
        std::map<uint64_t, engine::Entity> out;
        for (auto [e, root] : w.query<engine::Entity, const qm::QuestMarkerRoot&>()) out[root.guid] = e;
        return out;
    }
};

TEST(QuestMarkSync, WantedNpcsGetOneRootEachAndQuestArtBeatsTheFlightMark) {
    SyncWorld s;
    s.givers().set_status(kGiver, 5);
    s.givers().set_status(kChatty, 2);
    s.givers().set_status(kGone, 5);   // not in the index
    s.givers().refuse_status(kChest, 5);  // a game object's status is kept but shows nothing
    // Empties the recent log lines, so the count of 1 below covers just the sync that follows.
    engine::log::clear_recent();
    // Two of the candidates get a root: kGiver through status 5 and kFlight through its flight
    // mark. kChatty has a status without art, kGone has no entity, kChest was refused and
    // kKnownFlight needs no mark.
    auto first = s.roots();
    EXPECT_EQ(first.size(), 2u);
    EXPECT_TRUE(first.contains(kGiver) && first.contains(kFlight));
    EXPECT_EQ(quarnel_fixtures::log_lines_with("quest_markers: Interface\\Buttons\\TalkToMeGreen.m2 over f130000200000002"), 1u);
    // The entities are compared, not just the GUIDs, so a root that was despawned and made again
    // would fail here.
    EXPECT_EQ(s.roots(), first) << "nothing changed, nothing replaced";

    // A quest status replaces the flight master's green mark; a new status replaces the root.
    s.givers().set_status(kFlight, 6);
    // Status 1 has a different art from status 5. The root is replaced as a whole and gets a new
    // entity, instead of having its model swapped.
    s.givers().set_status(kGiver, 1);
    const auto second = s.roots();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NE(second.at(kFlight), first.at(kFlight));
    EXPECT_NE(second.at(kGiver), first.at(kGiver));
    EXPECT_FALSE(s.w.alive(first.at(kFlight)) || s.w.alive(first.at(kGiver))) << "the old roots are gone";

    // A status that goes, or a GUID that leaves the index, takes the marker with it.
    s.givers().clear_status(kGiver);
    // The NPC's entity is still alive and still has its status. Leaving the index is enough to
    // lose the marker.
    s.index().map.erase(kFlight);
    EXPECT_TRUE(s.roots().empty());
}

TEST(QuestMarkSync, ALostSeatRebuildsTheMarker) {
    SyncWorld s;
    s.givers().set_status(kGiver, 5);
    const engine::Entity root = s.roots().at(kGiver);
    const engine::Entity seat = s.w.spawn(qm::MarkerSeat{});
    // The seat is attached by hand because only the sync runs here, and it makes the root without
    // one.
    s.w.get_mut<qm::QuestMarkerRoot>(root)->seat = seat;
    EXPECT_EQ(s.roots().at(kGiver), root) << "the seat still stands";
    s.w.despawn(seat);
    const auto rebuilt = s.roots();
    EXPECT_NE(rebuilt.at(kGiver), root);
    EXPECT_FALSE(s.w.alive(root));
    // The new root starts without a seat and does not keep the dead one, which would make the next
    // sync replace it again.
    EXPECT_FALSE(s.w.get<qm::QuestMarkerRoot>(rebuilt.at(kGiver))->seat);
}

TEST(QuestMarkSync, WithoutAnInstallationNothingHappens) {
    SyncWorld s;
    s.w.remove_resource<quarnel_assets::WorldAssets>();
    s.givers().set_status(kGiver, 5);
    EXPECT_TRUE(s.roots().empty());
}

// Every part of a mark, ordinary or camera-facing, takes its batch's blend class as it stands for
// its lane: Mod and Mod2x stay themselves.
TEST(QuestMarkBuild, PartsTakeTheirBatchsBlendClassAsTheirLane) {
    for (const auto& [blend, lane] : quarnel_app::testing::kBlendClasses) {
        SCOPED_TRACE(int(blend));
        engine::World w;
        w.insert_resource(engine::Assets<quarnel_assets::m2::M2Model>{});
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
        w.insert_resource(mm::ModelMaterials{});
        w.insert_resource(mm::MaterialStore{});
        w.insert_resource(mm::LightBinding{});
        w.insert_resource(qnet::GuidIndex{});
        const engine::Entity npc = w.spawn(qnet::Guid{kGiver}, engine::Transform{}, engine::GlobalTransform{});
        w.res_mut<qnet::GuidIndex>()->map[kGiver] = npc;
        BoneAttach attach;
        // The head point sits on bone 0, one unit up. The pose below is made from a single joint,
        // so bone 0 is the one that exists.
        attach.attachments[qm::kHeadSlot] = {0, glm::vec3(0, 0, 1)};
        w.insert(npc, std::move(attach));
        const std::vector<quarnel_assets::model::ModelJoint> joints(1);
        w.insert(npc, quarnel_world::rig_anim::RigPose::make(npc, joints));

        quarnel_assets::m2::M2Model model;
        // Two parts with the same blend mode, one ordinary and one camera-facing, so that both
        // ways of building a part are covered.
        model.submeshes.resize(2);
        model.submeshes[1].billboard = quarnel_assets::model::BillboardInfo{};
        for (auto& part : model.submeshes) {
            part.submesh = std::make_shared<const quarnel_m2::models::types::RenderSubmesh>();
            part.flags.blend_mode = blend;
        }
        qm::QuestMarkerRoot root;
        // The model is put in the store before the root is spawned, so the build finds it ready
        // and can finish in one call.
        root.model = w.res_mut<engine::Assets<quarnel_assets::m2::M2Model>>()->add(std::move(model));
        root.guid = kGiver;
        w.spawn(std::move(root), engine::Transform{}, engine::GlobalTransform{});
        qm::build_markers(w);
        std::vector<mm::ModelPart> parts;
        for (auto [part] : w.query<const mm::ModelPart&>()) parts.push_back(part);
        // Both parts must carry the same class and lane. A part that was left out would fail here
        // too, since the lists would differ in length.
        EXPECT_EQ(parts, (std::vector<mm::ModelPart>(2, {mm::PartClass::Creature, lane})));
    }
}

TEST(QuestMarkSeat, TheAnchorsScaleIsCancelledOnce) {
    engine::World w;
    engine::Transform scaled;
    // The seat takes the inverse of its anchor's world scale, so 2 here must give 0.5 and the mark
    // keeps its own size.
    scaled.scale = glm::vec3(2.0f);
    const engine::Entity anchor = w.spawn(scaled, engine::GlobalTransform::from(scaled));
    const engine::Entity seat = w.spawn(qm::MarkerSeat{}, engine::Transform{}, engine::ChildOf{anchor});
    // This seat's parent has a Transform but no GlobalTransform. It must stay unbaked, so that a
    // later run can still correct it.
    const engine::Entity orphan = w.spawn(qm::MarkerSeat{}, engine::Transform{}, engine::ChildOf{w.spawn(engine::Transform{})});
    const auto bake = w.register_system("bake", &qm::bake_seat_scale);
    ASSERT_TRUE(w.run_system(bake));
    EXPECT_EQ(w.get<engine::Transform>(seat)->scale, glm::vec3(0.5f));
    EXPECT_TRUE(w.get<qm::MarkerSeat>(seat)->baked);
    EXPECT_FALSE(w.get<qm::MarkerSeat>(orphan)->baked) << "its parent has no world transform yet";
    // The anchor now scales by 4, which would turn the seat's scale into 0.25 if it were worked
    // out again. The baked flag set by the first run keeps it at 0.5.
    w.get_mut<engine::GlobalTransform>(anchor)->m = glm::mat4(4.0f);
    ASSERT_TRUE(w.run_system(bake));
    EXPECT_EQ(w.get<engine::Transform>(seat)->scale, glm::vec3(0.5f)) << "never recomputed";
}

}  // namespace
}  // namespace game_quest_markers_markers_test_file
