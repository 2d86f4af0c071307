// Stand-ins for the blip emitters until they are built: they draw nothing.
#include "quarnel_app/minimap/blips.hpp"

namespace quarnel_app::minimap::blips {

// Neither the quads nor the hover record is touched, so both keep what the caller passed in. The
// parameter list has to agree with the header's: for a free function a different list defines
// another overload, and calls to the declared one fail to link.
void emit_landmarks(const BlipView&, const quarnel_formats::area_poi::AreaPoiCatalog*,
                    const quarnel_formats::area_poi::AreaPoi*, uint32_t, const RimArrowArt&,
                    const std::optional<ImageHandle>&, ui_pass::UiQuads&, MinimapBlipHover&) {}

// The party marks have no hover parameter, unlike landmarks, tracking and quest dots.
void emit_party_arrows(const BlipView&, const ui_party::GroupState&, const net::GuidIndex&, const EntityTranslation&,
                       std::optional<glm::vec2>, const RimArrowArt&, ui_pass::UiQuads&) {}

// The catalogue pointers are never dereferenced, so null is accepted for both.
void emit_tracking_dots(const BlipView&, const TrackingState&, std::span<const MirroredObject>, const QuestStatuses&,
                        bool, std::optional<uint64_t>, const names::NameCache&, const go_templates::GameObjectTemplates&,
                        const quarnel_formats::lock::LockCatalog*, const quarnel_formats::spells::forms::ShapeshiftForms*,
                        const ImageHandle&, bool, const IndoorsAt&, ui_pass::UiQuads&, MinimapBlipHover&) {}

// An absent id is accepted too, as nothing reads the optional.
void emit_quest_dots(const BlipView&, const QuestStatuses&, std::span<const MirroredObject>, bool,
                     std::optional<uint64_t>, const ImageHandle&, bool, const IndoorsAt&, ui_pass::UiQuads&,
                     MinimapBlipHover&) {}

// Returns with the quads unchanged even for a full group.
void emit_party_dots(const BlipView&, const ui_party::GroupState&, const net::GuidIndex&, const EntityTranslation&,
                     const ImageHandle&, ui_pass::UiQuads&) {}

}  // namespace quarnel_app::minimap::blips
