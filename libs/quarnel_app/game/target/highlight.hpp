// The model highlight: the hovered unit, corpse or game object and the selection are marked for the
// model shader through bit 31 of their meshes' tags; only tags whose bit changes are written.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::target {
struct Hovered;
struct HoveredObject;
struct Selection;
}  // namespace quarnel_app::target

namespace quarnel_app::target::highlight {

inline constexpr uint32_t kHighlightBit = 0x80000000u;

// Sets or clears the bit on the entity and all its descendants that carry a MeshTag.
void set_bit(engine::World& world, engine::Entity entity, bool on);

// The entities to highlight, in order without duplicates; `corpse_shows` says whether the hovered
// corpse is worth marking (not bones, or lootable).
std::vector<engine::Entity> wanted(const Hovered& hovered, const HoveredObject& object, const Selection& selection,
                                   bool corpse_shows);

// What apply_highlight marked last frame.
struct HighlightMemory {
    std::vector<engine::Entity> last;
};

void apply_highlight(engine::World& world);

}  // namespace quarnel_app::target::highlight
