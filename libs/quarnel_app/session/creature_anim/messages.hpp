// The messages of the creature animation driver: swings and their impacts, one-shot requests,
// sheathing, casts, the model's sound markers and the spell visual kits. Registered by the
// animation plug-in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_app::creature_anim {

struct SwingMessage {
    engine::Entity attacker;
    std::optional<engine::Entity> victim;
    uint64_t seq = 0;
    uint32_t hit_info = 0;
    uint32_t victim_state = 0;
    uint32_t damage = 0;
    bool melee_text = false;
};

namespace impact {
struct SwingImpact {
    std::optional<glm::vec3> at;
    engine::Entity attacker;
    std::optional<engine::Entity> victim;
    uint64_t seq = 0;
    uint32_t hit_info = 0;
    uint32_t victim_state = 0;
    uint32_t damage = 0;
    bool melee_text = false;
    bool hand_hit = false;
    uint8_t hand = 0;
    bool flushed = false;
};
struct SwingFlush {
    engine::Entity attacker;
};
struct DefenseAnim {
    engine::Entity victim;
    uint32_t victim_state = 0;
};
struct SwingSlowdown {
    engine::Entity attacker;
};
}  // namespace impact
using impact::DefenseAnim;
using impact::SwingFlush;
using impact::SwingImpact;
using impact::SwingSlowdown;

struct EmoteAnim {
    engine::Entity entity;
    uint64_t seq = 0;
    uint16_t anim = 0;
    bool armed = false;  // skip when the unit already shows this id
};
struct WoundAnim {
    engine::Entity entity;
};
// Recompute the base unless this id is what the unit shows.
struct BaseAnimRecompute {
    engine::Entity entity;
    uint16_t anim = 0;
};
struct MountFlourish {
    engine::Entity entity;  // the rider
};

namespace sheath {
struct SheathRequest {
    engine::Entity entity;
    uint8_t state = 0;  // 0 sheathed, 1 melee drawn, 2 ranged drawn
    bool ceremony = false;
};
struct SheathSwapMessage {
    engine::Entity entity;
    uint8_t slot = 0;
    bool stage = false;
};
}  // namespace sheath
using sheath::SheathRequest;
using sheath::SheathSwapMessage;

struct CastEvent {
    enum class Kind : uint8_t { Start, Go, Fail, Impact, GroundImpact };
    Kind kind = Kind::Start;
    std::optional<uint32_t> weapon_visual;  // Impact
    glm::vec3 pos{0.0f};                    // GroundImpact
    engine::Entity caster;
    uint64_t cast = 0;
    uint32_t spell = 0;
};
// A spell went off: its caster, the cast event's sequence number, the spell, the hit units in
// message order, the missed units with their miss reasons, the destination in engine coordinates
// and the ammunition.
struct SpellGoTargets {
    engine::Entity caster;
    uint64_t cast = 0;
    uint32_t spell = 0;
    std::vector<engine::Entity> hits;
    std::vector<std::pair<engine::Entity, uint8_t>> misses;
    std::optional<glm::vec3> destination;
    std::optional<uint32_t> ammo;
};

namespace env_damage {
struct HardLanding {
    engine::Entity entity;
    float height = 0;  // yards fallen
};
}  // namespace env_damage
using env_damage::HardLanding;

namespace events {
struct AnimSoundEvent {
    std::optional<glm::vec3> at;
    engine::Entity entity;
    std::array<uint8_t, 4> tag{};
    uint32_t data = 0;
    uint16_t anim = 0;
};
}  // namespace events
using events::AnimSoundEvent;

// The spell visual messages: what the routing of casts, kit pushes and auras asks of the
// effect models, sounds, camera shakes, chain beams and missiles.
namespace spell_visual {

inline constexpr uint16_t kNoAttachment = 65535;  // the model is placed at the unit

// The server (or a fall, or environmental damage) asks to play one kit on a unit.
struct KitPush {
    engine::Entity unit;
    uint64_t seq = 0;  // from PlaySeq; passed on to the kit's one-shot animation
    uint32_t kit = 0;  // SpellVisualKit id
};

// One effect model of a kit.
struct FxSlot {
    std::string path;
    uint32_t effect = 0;             // SpellVisualEffectName id
    uint16_t slot = kNoAttachment;   // model attachment point id
    bool operator==(const FxSlot&) const = default;
};

struct SpellKitFx {
    // Effect models on a unit. A persistent play first removes the unit's persistent models of
    // the same spell and stage, and stays until a matching stop.
    struct Play {
        std::vector<FxSlot> slots;  // never empty
        engine::Entity unit;
        uint32_t spell = 0;  // 0 for kits of no spell, kLootSparkleSpell for the loot sparkles
        bool persistent = false;
        uint8_t stage = 0;  // 0 cast and channel kits, 1 aura state kits
        uint8_t life = 0;   // 0 one-shot kits, 1 channel and aura state kits, 2 precast kits and loot sparkles
    };
    struct Stop {
        engine::Entity unit;
        uint32_t spell = 0;
        uint8_t stage = 0;
    };
    std::variant<Play, Stop> v;
};
inline constexpr uint32_t kLootSparkleSpell = 4294967295u;

struct SpellKitSound {
    struct Play {
        uint32_t sound = 0;  // SoundEntries id
        engine::Entity unit;
    };
    struct StopAll {
        engine::Entity unit;
    };
    struct PlayAt {
        glm::vec3 pos{0.0f};
        uint32_t sound = 0;
    };
    struct Stop {
        uint32_t sound = 0;
        engine::Entity unit;
    };
    std::variant<Play, StopAll, PlayAt, Stop> v;
};

struct SpellKitShake {
    struct OnUnit {
        uint32_t shake = 0;  // SpellEffectCameraShakes id: a group of up to three shakes
        engine::Entity unit;
    };
    struct PlayAt {
        glm::vec3 pos{0.0f};
        uint32_t shake = 0;
    };
    std::variant<OnUnit, PlayAt> v;
};

struct ChainProcPlay {
    engine::Entity unit;
    uint32_t spell = 0;
    quarnel_formats::spell_visual::ChainProc chain;
};

// One missile request per spell-go with a positive missile speed.
struct MissileSpawn {
    // Where the shot goes when it has no target: ground_target 1 and the world point.
    struct Dest {
        uint32_t ground_target = 0;
        glm::vec3 point{0.0f};
        bool operator==(const Dest&) const = default;
    };
    // The hit targets first (no reason), then the missed ones with their miss reason, each in the
    // spell-go's order.
    std::vector<std::pair<engine::Entity, std::optional<uint8_t>>> targets;
    std::optional<std::string> model;
    std::optional<uint32_t> ammo_display;  // ItemDisplayInfo id of the ammunition
    Dest dest;
    std::optional<uint32_t> weapon_visual;  // the caster's ranged weapon's spell visual
    std::optional<uint32_t> missile_sound;  // the flight sound
    engine::Entity caster;
    std::optional<uint16_t> attach;  // model attachment point on the targets
    uint32_t spell = 0;
    float speed = 0;  // yards per second
    bool wait_release = false;  // the launch waits for the caster's release event
};

// One visual effect of an aura on the unit itself.
struct AuraNode {
    struct Alpha {
        float opacity = 1.0f;
        bool operator==(const Alpha&) const = default;
    };
    struct Tint {
        uint8_t r = 0, g = 0, b = 0;
        bool operator==(const Tint&) const = default;
    };
    struct AnimRate {
        float rate = 1.0f;  // exactly 0 freezes the animation
        bool operator==(const AnimRate&) const = default;
    };
    std::variant<Alpha, Tint, AnimRate> v;
    bool operator==(const AuraNode&) const = default;
};

struct AuraProc {
    struct Arm {
        std::vector<AuraNode> nodes;
        engine::Entity unit;
        uint32_t spell = 0;
    };
    struct Reap {
        engine::Entity unit;
        uint32_t spell = 0;
    };
    std::variant<Arm, Reap> v;
};

}  // namespace spell_visual
using spell_visual::AuraNode;
using spell_visual::AuraProc;
using spell_visual::ChainProcPlay;
using spell_visual::FxSlot;
using spell_visual::KitPush;
using spell_visual::MissileSpawn;
using spell_visual::SpellKitFx;
using spell_visual::SpellKitShake;
using spell_visual::SpellKitSound;

}  // namespace quarnel_app::creature_anim
