// The plain attach step: a unit whose display is built gets that display's parts spawned under it,
// and a unit without a usable model gets the stand-in box (a slim cyan one for a player character,
// a tall red one for anything else), so every unit is drawn and pickable. The visuals chain runs
// the dressing's full attach step instead; this plain one is the dressing benchmark's baseline.
// The components below are shared by both.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/ecs/fwd.hpp"
#include "engine/scene/visibility.hpp"

namespace quarnel_app::entities::attach {

// The unit's visuals are attached; removing it (with the children) asks for a rebuild.
struct VisualAttached {};
// The unit's visuals were dropped for a rebuild (a display change or a rig heal).
struct Reattached {};
// What was attached: the display id, the skeleton of (race, sex), or the stand-in box.
struct AppliedDisplay {
    std::optional<uint32_t> display;
    std::optional<std::pair<uint8_t, uint8_t>> bones;
    bool stand_in = false;
    bool operator==(const AppliedDisplay&) const = default;
};
// The model-space box of what the unit draws, for picking and selection.
struct ModelBound {
    engine::Aabb box;
};
// A part spawned under a unit by the attach step.
struct AttachedPart {};

void attach_entity_visuals(engine::World& world);

}  // namespace quarnel_app::entities::attach
