// The small touches hung items and game objects carry for the world-touch systems: a bow's string,
// a blade's trail, a fishing pole's tip, a flexing ranged weapon and a game object's animation
// state. The dressing inserts them; the systems that drive them read nothing else.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::world_touch {

// One joint of a bow's string: its index in the bow's skeleton and where the string meets it.
struct StringJoint {
    uint16_t joint = 0;
    glm::vec3 position{0};
};

// On a bow's root: the string is drawn back towards the unit's hand while it pulls.
struct Bowstring {
    engine::Entity unit;
    std::array<StringJoint, 2> joints{};
    std::array<glm::vec3, 2> rest{};  // the two joints' model-space rest positions
};

// The sample ring of one weapon's trail: live from an arming until the trail has faded out.
// Samples are world positions written in pairs (second tip, then first tip); times are the frame
// clock's milliseconds, and their differences wrap.
struct TrailState {
    static constexpr uint32_t kSlots = 128;
    bool live = false;
    std::array<glm::vec3, kSlots> samples{};
    uint32_t head = 0;  // samples written since arming; the next goes to head mod 128
    uint32_t tail = 0;  // the oldest live sample
    glm::vec3 colour{1.0f};
    uint32_t duration = 0;  // milliseconds during which new samples are taken
    uint32_t armed = 0, last = 0;
    uint8_t strength = 0;
};

// On a hand weapon's root: the two blade tips (model space) the trail is swept between.
struct WeaponTrail {
    TrailState state{};
    std::array<glm::vec3, 2> tips{};
};

// On a main-hand item's root whose model has a pole tip: where the line leaves the pole.
struct FishingPoleTip {
    engine::Entity unit;
    glm::vec3 tip{0};
};

// On a flexing ranged weapon's root: the prop's animation follows the unit's pull.
struct RangedProp {
    engine::Entity unit;
};

// A game object's animation state. Inserted with every field absent together with the object's
// transitions; the game-object animation systems (go_anim) drive it.
struct GoAnim {
    // The playing one-shot clip: its graph node and animation id.
    struct Transient {
        uint32_t node = 0;
        uint16_t anim = 0;
        bool operator==(const Transient&) const = default;
    };
    std::optional<uint32_t> wire_state;        // the state the model is to show (server or lid rules)
    std::optional<uint32_t> applied_state;     // the state whose clip was chosen last
    std::optional<Transient> transient;        // a transition, custom or despawn clip playing once
    std::optional<uint32_t> steady;            // the graph node of the state's steady clip
    std::optional<uint32_t> dispatched_state;  // the state last announced by GoStateDispatch
    std::optional<uint16_t> pending_custom;    // a custom or despawn animation not started yet
    std::optional<uint16_t> current_anim;      // the animation last started
    bool operator==(const GoAnim&) const = default;
};

}  // namespace quarnel_app::world_touch
