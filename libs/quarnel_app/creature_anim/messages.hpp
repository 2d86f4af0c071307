// The messages of the creature animation driver: swings and their impacts, one-shot requests,
// sheathing, casts and the model's sound markers. Registered by the animation plug-in.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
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

// Spell-visual and aura messages; their content belongs to the spell visuals.
struct AuraProc {
    engine::Entity entity;
    uint32_t spell = 0;
};
struct SpellKitSound {
    engine::Entity entity;
    uint32_t kit = 0;
};
struct SpellKitShake {
    engine::Entity entity;
    uint32_t kit = 0;
};
struct SpellKitFx {
    engine::Entity entity;
    uint32_t kit = 0;
    std::vector<quarnel_formats::spell_visual::FxSlot> slots;  // the effect models to attach
    uint8_t stage = 0;
};
struct MissileSpawn {
    engine::Entity caster;
    std::optional<engine::Entity> target;
    uint32_t spell = 0;
};
struct ChainProcPlay {
    engine::Entity entity;
    uint32_t spell = 0;
};
struct KitPush {
    engine::Entity entity;
    uint64_t seq = 0;
    uint32_t kit = 0;
};

}  // namespace quarnel_app::creature_anim
