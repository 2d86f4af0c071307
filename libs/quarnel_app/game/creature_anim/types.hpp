// The per-unit animation state shared by the creature animation driver and the modules around it:
// the driver record, the base mode, the weapons a unit holds, the grip, the request counter, the
// combat markers and the unit's merged movement state. Included by the shared unit types header.
#pragma once

#include <chrono>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/session/creature_anim/ranged_hold.hpp"

namespace quarnel_formats::anim_data {
class AnimDataCatalog;
}
namespace quarnel_assets::model::anims {
struct AnimClip;
struct ModelAnimations;
}  // namespace quarnel_assets::model::anims

namespace quarnel_app::creature_anim {

// ---- the base mode (module `select`) -----------------------------------------------------------

// A special base state: jumping, falling, or a posture (stand state 1 sit, 3 sleep, 8 kneel).
struct Special {
    enum class Kind : uint8_t { Jump, Fall, Pose };
    Kind kind = Kind::Jump;
    uint8_t pose = 0;
    static constexpr Special jump() { return {Kind::Jump, 0}; }
    static constexpr Special fall() { return {Kind::Fall, 0}; }
    static constexpr Special posture(uint8_t stand_state) { return {Kind::Pose, stand_state}; }
    bool operator==(const Special&) const = default;
};
// The special as the traces print it: "None", "Some(Jump)", "Some(Fall)", "Some(Pose(n))".
std::string special_text(const std::optional<Special>& s);

struct Mode {
    enum class Kind : uint8_t { Gait, Entering, Looping, Exiting, Land, Swing };
    Kind kind = Kind::Gait;
    Special special{};
    uint16_t id = 0;                // Exiting: the exit clip; Land, Swing: the clip
    uint32_t flags = 0;             // Land: the movement flags at landing
    std::optional<Special> under;   // Swing: the special it interrupted

    static Mode gait() { return {}; }
    static Mode entering(Special s) { return {Kind::Entering, s, 0, 0, std::nullopt}; }
    static Mode looping(Special s) { return {Kind::Looping, s, 0, 0, std::nullopt}; }
    static Mode exiting(Special s, uint16_t id) { return {Kind::Exiting, s, id, 0, std::nullopt}; }
    static Mode land(uint16_t id, uint32_t flags) { return {Kind::Land, {}, id, flags, std::nullopt}; }
    static Mode swing(uint16_t id, std::optional<Special> under) { return {Kind::Swing, {}, id, 0, under}; }
    bool operator==(const Mode&) const = default;
};

// ---- the driver record -------------------------------------------------------------------------

struct LoopRecord {
    uint32_t active = 0;  // a bool kept as a word
    uint32_t node = 0;
    uint32_t repeats = 0;
    bool operator==(const LoopRecord&) const = default;
};

struct FadeSlot {
    enum State : uint32_t { FadeInOnly = 0, Retiring = 1, Idle = 2 };
    uint32_t state = Idle;
    uint32_t node = 0;
    float remaining = 0;
    float span = 0;
    bool operator==(const FadeSlot&) const = default;
};

// The base animation held against every other choice.
struct BaseAnimLock {
    std::optional<uint16_t> id;
    bool operator==(const BaseAnimLock&) const = default;
};

struct Overlay {
    enum State : uint8_t { OneShot = 0, CastHold = 1, None = 2 };
    uint32_t node = 0;
    uint16_t anim = 0;
    uint8_t state = None;
    bool operator==(const Overlay&) const = default;
};

struct WoundSlot {
    enum State : uint8_t { FullBody = 0, Masked = 1, Empty = 2 };
    uint32_t node = 0;
    float span = 0;
    uint8_t state = Empty;
    bool operator==(const WoundSlot&) const = default;
};

struct CeremonyStep {
    uint32_t node = 0;
    float swap_time = 0;
    uint8_t weapon_slot = 0;
    uint8_t stage = 0;
    uint8_t status = 0;
    bool operator==(const CeremonyStep&) const = default;
};
// The sheath ceremony: status 255 in step 0 means none runs.
struct Ceremony {
    std::array<CeremonyStep, 2> steps{CeremonyStep{0, 0, 0, 0, 255}, CeremonyStep{}};
    uint8_t old_sheath = 0;
    [[nodiscard]] bool running() const { return steps[0].status != 255; }
    bool operator==(const Ceremony&) const = default;
};

struct AnimDriver {
    LoopRecord base_loop;
    std::optional<uint32_t> rate_hold;
    FadeSlot fade;
    std::optional<uint16_t> gait;
    BaseAnimLock lock;
    std::optional<uint16_t> deferred;
    Overlay overlay;
    WoundSlot wound;
    Ceremony ceremony;
    Mode mode;
    uint32_t gait_flags = 0;
    float vertical_speed = 0;
    float base_rate = 1.0f;
    uint32_t mount_display = 0;
    bool sheath_known = false;
    uint8_t sheath = 0;
    bool server_sheath_known = false;
    uint8_t server_sheath = 0;
    std::optional<Special> last_special;
    bool interacting = false;
    bool partner_is_player = false;
    bool interaction_hold = false;
    bool played = false;
    bool lift_latch = false;
    bool was_jumping = false;

    // The unit's current base id, resolved through the animation data when it is given.
    [[nodiscard]] std::optional<uint16_t> resolved_anim(const quarnel_assets::model::anims::ModelAnimations& anims,
                                                        const quarnel_formats::anim_data::AnimDataCatalog* data) const;
    // The same before resolution: the id the mode asks for.
    [[nodiscard]] std::optional<uint16_t> wanted_anim() const;
    bool operator==(const AnimDriver&) const = default;
};

// The id as the animation data maps it for this model, or the id itself without the data.
uint16_t resolved_id(const quarnel_assets::model::anims::ModelAnimations& anims, uint16_t id,
                     const quarnel_formats::anim_data::AnimDataCatalog* data);
// The clip of the (resolved) id.
const quarnel_assets::model::anims::AnimClip* find_resolved(const quarnel_assets::model::anims::ModelAnimations& anims,
                                                            uint16_t id,
                                                            const quarnel_formats::anim_data::AnimDataCatalog* data);

// ---- equipment as the animations see it --------------------------------------------------------

// (item class, item subclass).
using ItemKind = std::pair<uint8_t, uint8_t>;
inline constexpr uint8_t kWeaponClass = 2;

struct Wielded {
    uint32_t ranged_inventory_type = 0;
    uint8_t sheath_main = 0, sheath_off = 0, sheath_ranged = 0;
    uint8_t material_main = 0, material_off = 0, material_ranged = 0;
    std::optional<ItemKind> main, off, ranged;
    bool disarmed = false;

    // The hands as they fight: a disarm takes the main-hand weapon first, else the off-hand one.
    [[nodiscard]] std::optional<ItemKind> armed_main() const;
    [[nodiscard]] std::optional<ItemKind> armed_off() const;
    enum class Hand : uint8_t { Main, Off };
    [[nodiscard]] std::optional<Hand> disarmed_hand() const;
    bool operator==(const Wielded&) const = default;
};

struct HandGrip {
    bool right = false;
    bool left = false;
    bool operator==(const HandGrip&) const = default;
};

// The order of one-shot requests: every writer takes the next number.
struct PlaySeq {
    uint64_t value = 0;
    uint64_t next() { return ++value; }
};

// ---- combat markers (the drawn shot's RangedHold and NockLatch are in ranged_hold.hpp) -----------

struct Engaged {
    uint64_t victim = 0;
};
struct AutoRepeatArmed {};
struct NockedAmmo {
    uint32_t display = 0;  // the nocked arrow or bullet, as the spell start names it
};
struct CastHold {
    uint32_t spell = 0;
    uint16_t anim = 0;
    bool ranged = false;
};
// A unit's cast in progress: the spell, the instant it ends, and whether it is a channel.
struct Casting {
    uint32_t spell = 0;
    std::chrono::steady_clock::time_point end{};
    bool channel = false;
};

// ---- the merged movement state -----------------------------------------------------------------

// Sixteen bytes of plain values: the movement the animations see, whatever source it came from.
struct MovementState {
    float speed = 0;           // horizontal, yards per second, never negative
    float vertical_speed = 0;  // upward positive
    uint32_t flags = 0;        // the served game's movement flags
    uint8_t stand_state = 0;
    bool stealthed = false;
    bool flying = false;
    bool operator==(const MovementState&) const = default;
};
static_assert(sizeof(MovementState) <= 16);

}  // namespace quarnel_app::creature_anim

#include "quarnel_app/game/entities/mount.hpp"

namespace quarnel_app::creature_anim {
// The mount model entity seated under a rider (kept by the entity display).
using entities::mount::MountChild;
}  // namespace quarnel_app::creature_anim
