// The quest-giver marks themselves: which art each NPC gets (its quest-giver status, or the green
// mark of a flight master whose flight point the player lacks), the marker entities made for it,
// seated under the NPC's overhead attachment (29 while mounted, else 18), raised while its name
// label or health plate shows, and re-placed after the rigs have moved.
//
// A marker is two trees: its root (no parent) holds the camera-facing cards, so the cards keep
// their own scale; the seat, a child of the anchor that follows the attachment's joint, holds the
// ordinary parts and is the model's animation host when it has any.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"

namespace engine {
class World;
}
namespace quarnel_assets::m2 {
struct M2Model;
}
namespace quarnel_world::billboard {
struct BillboardCard;
}
namespace quarnel_app::entities::equipment {
struct BoneAttach;
}

namespace quarnel_app::quest_markers {

// The attachment ids a mark sits on: over the head, and over a rider's mount.
inline constexpr uint16_t kHeadSlot = 18, kMountedSlot = 29;
// The marks' clip while a name label or health plate shows (raised) and otherwise.
inline constexpr uint16_t kRaisedAnim = 190, kLowAnim = 0;

inline constexpr std::string_view kArtNotYet = "Interface\\Buttons\\TalkToMeGrey.m2";
inline constexpr std::string_view kArtTaken = "Interface\\Buttons\\TalkToMeQuestion_Grey.m2";
inline constexpr std::string_view kArtRepeatable = "Interface\\Buttons\\TalkToMeQuestion_LTBlue.m2";
inline constexpr std::string_view kArtAvailable = "Interface\\Buttons\\TalkToMe.m2";
inline constexpr std::string_view kArtReward = "Interface\\Buttons\\TalkToMeQuestionMark.m2";
inline constexpr std::string_view kArtFlightMaster = "Interface\\Buttons\\TalkToMeGreen.m2";

// The model of a quest-giver status; none for the statuses that show no mark (0, 2, 8 and up).
std::optional<std::string_view> art_for_status(uint32_t status);

// The attachment a mark sits on: 29 for a mounted NPC whose model has it, else 18 when the model has
// it, else none.
std::optional<uint16_t> overhead_slot(const entities::equipment::BoneAttach& attach, bool mounted);

struct QuestMarkerRoot {
    engine::Handle<quarnel_assets::m2::M2Model> model;
    uint64_t guid = 0;
    std::optional<engine::Entity> seat;
    std::optional<uint16_t> slot;
    // The NPC has no usable overhead attachment: building is not tried again.
    bool given_up = false;
    // The pose shown: false low, true raised; none until first posed.
    std::optional<bool> raised;
};

struct MarkerSeat {
    bool baked = false;  // the scale correction was applied
};

// On each card: the pivot of the camera-facing part it draws.
struct MarkerCardPivot {
    glm::vec3 pivot{0.0f};
};

struct MarkerInst {
    engine::Entity root;
    std::string_view art;
};
// sync_markers' table of live markers.
struct MarkerTable {
    std::unordered_map<uint64_t, MarkerInst> by_guid;
};

// Despawns the marker's seat (when it still exists) and its root, each with its descendants.
void despawn_marker(engine::World& w, engine::Entity root);

// Keeps one marker root per NPC that wants one, replacing those whose art or seat went stale.
void sync_markers(engine::World& w, engine::Local<MarkerTable> table);
// Seats the roots whose model has loaded under their NPC's overhead joint and spawns their parts.
void build_markers(engine::World& w);
// Raises or lowers the marks as the NPCs' labels and plates show or hide.
void pose_markers(engine::World& w);
// Cancels the anchor's scale on each new seat once, so the mark keeps its own size.
void bake_seat_scale(engine::Query<engine::Mut<MarkerSeat>, engine::Mut<engine::Transform>, const engine::ChildOf&> seats,
                     engine::Query<const engine::GlobalTransform&> parents);
// PostUpdate, after propagation: moves every card onto its seat's world placement before the
// billboard pass turns it to the camera.
void re_seat_cards(engine::Query<const QuestMarkerRoot&, const engine::Children&> roots,
                   engine::Query<const engine::GlobalTransform&, engine::With<MarkerSeat>> seats,
                   engine::Query<engine::Mut<quarnel_world::billboard::BillboardCard>, const MarkerCardPivot&> cards);

}  // namespace quarnel_app::quest_markers
