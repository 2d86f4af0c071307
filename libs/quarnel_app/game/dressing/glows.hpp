// Item glows: which item visual a held item shows (its own, else its first enchantment's), the
// loading of a visual's effect models, and their attachment on the item roots marked `ItemGlow`.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"

namespace engine {
class AssetServer;
}
namespace quarnel_formats::item_visuals {
class ItemVisualCatalog;
class EnchantCatalog;
}  // namespace quarnel_formats::item_visuals
namespace quarnel_app::entities {
struct ItemGlows;
}
namespace quarnel_app::entities::display {
struct DisplayModel;
}

namespace quarnel_app::dressing {

// The glow has been handled: attached, or nothing to attach.
struct ItemGlowAttached {};

// The item's own visual when it has effects, else the first enchantment with a visual, else 0.
uint32_t effective_visual(const quarnel_formats::item_visuals::ItemVisualCatalog& catalog,
                          const quarnel_formats::item_visuals::EnchantCatalog* enchants, uint32_t base,
                          std::span<const uint32_t> enchantments);
// The item's own visual when it has effects, else 0.
uint32_t effective_visual(const quarnel_formats::item_visuals::ItemVisualCatalog& catalog, uint32_t base);

// Starts the loads of the visual's effect models not cached yet.
void ensure_glow_models(entities::ItemGlows& glows, uint32_t visual, engine::AssetServer& server);

// The model-space rest position of attachment `id` (the framing's attachment point of the model's
// rest skeleton); none without the attachment or with a broken chain.
std::optional<glm::vec3> attachment_point(const entities::display::DisplayModel& model, uint16_t id);

void attach_item_glows(engine::World& world);

}  // namespace quarnel_app::dressing
