// The player's selection and what the mouse points at in the world: the selected object, the unit
// and the game object under the cursor, where world geometry hides the cursor's target, and the
// snapshot of all of them taken when a mouse button goes down (clicks act on what was under the
// cursor at the press, not at the release). Also the targeting chain's set and the messages the
// target plug-in registers.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_app/game/target/cursor_mode.hpp"

namespace quarnel_app::target {

// The set holding the targeting chain, after the world's input stage; consumers of this frame's
// selection order themselves before or after it.
inline const engine::SetLabel TargetUpdate = engine::declare_set("quarnel_app::target::TargetUpdate");

inline constexpr float kNoHit = std::numeric_limits<float>::max();

// The player's target.
struct Selection {
    std::optional<uint64_t> target;
    std::optional<uint64_t> previous;  // the target before the current one
    std::optional<engine::Entity> entity;  // what `target` maps to through the GUID index
    bool operator==(const Selection&) const = default;
};

// The game object under the mouse this frame.
struct HoveredObject {
    std::optional<uint64_t> object;
    std::optional<engine::Entity> entity;
    float distance = kNoHit;  // along the pick ray
    bool operator==(const HoveredObject&) const = default;
};

// The unit or corpse under the mouse this frame.
struct Hovered {
    std::optional<uint64_t> unit;
    std::optional<uint64_t> corpse;
    std::optional<engine::Entity> unit_entity;
    std::optional<engine::Entity> corpse_entity;
    // Along the pick ray to the hit: kNoHit when nothing is hit, 0 when the hover is a name plate's.
    float distance = 0;
    bool unselectable = false;  // the ray hit a unit that may not be selected
    bool operator==(const Hovered&) const = default;

    // The hovered unit, unless a game object is hovered nearer (a tie goes to the unit).
    [[nodiscard]] std::optional<std::pair<engine::Entity, uint64_t>> mouseover(const HoveredObject& object) const {
        if (!unit_entity || !unit) return std::nullopt;
        if (object.entity && distance > object.distance) return std::nullopt;
        return std::pair{*unit_entity, *unit};
    }
};

// Where world geometry first blocks the cursor ray this frame.
struct PickOcclusion {
    std::optional<glm::vec3> blocked;
    float distance = std::numeric_limits<float>::infinity();
    bool operator==(const PickOcclusion&) const = default;
};

// Everything under the cursor when a mouse button last went down.
struct PressPick {
    Hovered hovered;
    HoveredObject object;
    PickOcclusion occlusion;
    WorldCursor cursor;
    AttackFork fork;
    bool operator==(const PressPick&) const = default;
};

// Whether a left click on empty ground clears the selection (cvar deselectOnClick).
struct ClickConfig {
    bool deselect_on_click = true;
};
// Whether assisting also starts the melee swing (cvar assistAttack).
struct AssistAttack {
    bool value = false;
};

// The selection circle's radius in yards, put on unit entities with their visuals; the ring takes a
// missing one as 1.2.
struct SelectionRadius {
    float radius = 0;
};

// ---- messages ---------------------------------------------------------------------------------

// Attack the nearest enemy (answered by the action bars' attack drain).
struct AttackNearestRequest {};
struct TargetByNameRequest {
    std::string name;
};
// Without a name the current selection is assisted.
struct AssistRequest {
    std::optional<std::string> name;
};
// A GUID that must stop being the selection.
struct DeselectGuid {
    uint64_t guid = 0;
};
// Interact with an entity as a right click would.
struct Interact {
    engine::Entity entity;
};

}  // namespace quarnel_app::target
