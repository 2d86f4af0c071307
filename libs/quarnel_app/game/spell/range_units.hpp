// What the range rule needs to know of one unit: its combat reach, its movement flags, how fast it
// moves now and its walk speed, and whether it is a player.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/spells/ranges.hpp"

namespace quarnel_app::spell::range_units {

enum class UnitKind : uint8_t { Player, OtherUnit, Absent };

struct RangeFacts {
    float combat_reach = 1.5f;
    uint32_t move_flags = 0;  // the served game's movement-flag word
    float speed = 0;
    float walk_speed = 0;
    UnitKind kind = UnitKind::Absent;
    bool operator==(const RangeFacts&) const = default;

    // The facts of the caster when there is no player entity.
    static RangeFacts no_caster() { return {1.5f, 0, 0, 0, UnitKind::OtherUnit}; }
    // The range rule's view of these facts; none for an absent unit.
    [[nodiscard]] std::optional<quarnel_formats::spells::ranges::RangeBody> body() const;
};

inline constexpr uint32_t kForward = 0x1;
inline constexpr uint32_t kBackward = 0x2;
inline constexpr uint32_t kMoving = 0x0f;
inline constexpr uint32_t kWalking = 0x100;
inline constexpr uint32_t kSwimming = 0x00200000;

// A unit's six speeds as the server last sent them.
struct Speeds {
    float walk = 2.5f, run = 7.0f, run_back = 4.5f, swim = 4.722222f, swim_back = 2.5f;
};
// A spline the unit follows: its length in yards and its duration in seconds.
struct SplineRun {
    float length = 0;
    float duration = 0;
};

// The motion a unit shows, as the entity layer keeps it.
struct UnitMotion {
    float combat_reach = 1.5f;  // from the store; 1.5 when not sent
    bool is_player = false;     // object type 4
    // The embodied (player-controlled) entity reports the control loop's movement flags.
    std::optional<uint32_t> embodied_flags;
    uint32_t move_mode_flags = 0;
    std::optional<SplineRun> spline;
    bool swimming_creature = false;
    std::optional<uint32_t> remote_flags;  // the remote motion's flags, when the unit has one
    std::optional<Speeds> speeds;
};

// The range facts of a unit from its motion.
RangeFacts unit_facts(const UnitMotion& motion);

// The range facts of the units in the world: their stores, remote motion, splines, move modes,
// speeds and the swimming and embodied markers.
class RangeUnits {
public:
    explicit RangeUnits(engine::World& world) : world_(&world) {}
    [[nodiscard]] RangeFacts unit(engine::Entity entity) const;
    // The first player entity's facts; without one, reach 1.5 and nothing else.
    [[nodiscard]] RangeFacts caster() const;
    [[nodiscard]] RangeFacts attack_target(uint64_t guid) const;
    // The unit the player is auto-attacking; absent when none.
    [[nodiscard]] RangeFacts caster_attack_target() const;

private:
    engine::World* world_;
};

}  // namespace quarnel_app::spell::range_units
