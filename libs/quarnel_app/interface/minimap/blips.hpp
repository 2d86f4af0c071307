// The minimap's blips: landmarks and rim arrows, party and corpse arrows, and the tracking, quest
// and party dots. The minimap drawing calls these each frame with its view; they append quads and
// leave the blip under the cursor in `hover`.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_formats::area_poi {
struct AreaPoi;
class AreaPoiCatalog;
}  // namespace quarnel_formats::area_poi
namespace quarnel_formats::lock {
class LockCatalog;
}  // namespace quarnel_formats::lock
namespace quarnel_app::net {
struct GuidIndex;
struct ObjectStore;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_party {
struct GroupState;
}  // namespace quarnel_app::ui_party
namespace quarnel_app::names {
struct NameCache;
}  // namespace quarnel_app::names
namespace quarnel_app::go_templates {
struct GameObjectTemplates;
}  // namespace quarnel_app::go_templates

namespace quarnel_app::minimap::blips {

// One mirrored object other than the one the player controls, as the dots see it.
struct MirroredObject {
    engine::Entity entity;
    uint64_t guid = 0;
    quarnel_protocol::events::EntityKind kind = quarnel_protocol::events::EntityKind::Other;
    glm::vec3 translation{0.0f};             // world transform, engine axes
    const net::ObjectStore* store = nullptr;  // absent when the object has no field store
};

// The player's own tracking words; all zero (and no GUID) without the player's object.
struct TrackingState {
    uint32_t creatures = 0;  // bit t − 1 for creature type t
    uint32_t resources = 0;  // bit i − 1 for lock type i
    bool stealthed = false;
    std::optional<uint64_t> player_guid;
};

// The quest-giver status of each unit GUID.
using QuestStatuses = std::unordered_map<uint64_t, uint32_t>;
// The world translation (engine axes) of an entity, none without a transform.
using EntityTranslation = std::function<std::optional<glm::vec3>(engine::Entity)>;
// Whether an engine-space point lies inside a building's interior.
using IndoorsAt = std::function<bool(glm::vec3)>;

// Landmark icons near the player and rim arrows toward the farther ones; `marker` is the gossip
// point of interest when it is set and on this map. Called only when `rim_art.any()`.
void emit_landmarks(const BlipView& view, const quarnel_formats::area_poi::AreaPoiCatalog* pois,
                    const quarnel_formats::area_poi::AreaPoi* marker, uint32_t map_id, const RimArrowArt& rim_art,
                    const std::optional<ImageHandle>& poi_icons, ui_pass::UiQuads& quads, MinimapBlipHover& hover);

// Rim arrows toward party members outside the map and toward the corpse (served X, Y) when given.
// Members not streamed in stand at the last position their statistics reported.
void emit_party_arrows(const BlipView& view, const ui_party::GroupState& group, const net::GuidIndex& index,
                       const EntityTranslation& translation, std::optional<glm::vec2> corpse,
                       const RimArrowArt& rim_art, ui_pass::UiQuads& quads);

// Dots for tracked resources and creatures.
void emit_tracking_dots(const BlipView& view, const TrackingState& tracking, std::span<const MirroredObject> objects,
                        const QuestStatuses& quest_statuses, bool has_player, std::optional<uint64_t> player_guid,
                        const names::NameCache& names, const go_templates::GameObjectTemplates& templates,
                        const quarnel_formats::lock::LockCatalog* locks,
                        const quarnel_formats::spells::forms::ShapeshiftForms* forms, const ImageHandle& object_icons,
                        bool player_inside, const IndoorsAt& indoors_at, ui_pass::UiQuads& quads,
                        MinimapBlipHover& hover);

// Dots for quest givers with status 7.
void emit_quest_dots(const BlipView& view, const QuestStatuses& quest_statuses, std::span<const MirroredObject> objects,
                     bool has_player, std::optional<uint64_t> player_guid, const ImageHandle& object_icons,
                     bool player_inside, const IndoorsAt& indoors_at, ui_pass::UiQuads& quads,
                     MinimapBlipHover& hover);

// Dots for party members inside the map.
void emit_party_dots(const BlipView& view, const ui_party::GroupState& group, const net::GuidIndex& index,
                     const EntityTranslation& translation, const ImageHandle& object_icons, ui_pass::UiQuads& quads);

// A party member's served position (X, Y): its streamed entity's, else the last position the
// party statistics reported (whole yards), else none.
std::optional<glm::vec2> party_member_pos(uint64_t member, const net::GuidIndex& index,
                                          const EntityTranslation& translation, const ui_party::GroupState& group);
// An AreaPOI row that is a landmark of the map.
bool select_landmark(const quarnel_formats::area_poi::AreaPoi& row, uint32_t map_id);

}  // namespace quarnel_app::minimap::blips
