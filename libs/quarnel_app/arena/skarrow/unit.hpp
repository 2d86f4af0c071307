// Arena units as locally made replicated objects: an entity with a GUID, a `NetEntity` and an
// `ObjectStore` of the served game's update fields, so that the online client's entity display,
// appearance, animation, spell visuals and combat text draw the hero, its foes, loot and ground
// effects as if a server had announced them. `Marks` shows auras by writing a unit's aura fields;
// `Fx` sends the animation, spell-visual and combat-text messages the network handlers send.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/ground.hpp"

namespace engine {
class App;
class Commands;
}

namespace quarnel_app::skarrow {

// Marker of every entity that belongs to a run; leaving to the menu despawns them all.
struct RunEntity {};

namespace units {

// The high words of the served game's GUID layout that arena serials sit under.
inline constexpr std::uint64_t kUnitHigh = 0xF130000000000000ull;
inline constexpr std::uint64_t kObjectHigh = 0xF110000000000000ull;
inline constexpr std::uint64_t kAreaHigh = 0xF100000000000000ull;

constexpr std::uint64_t unit_guid(std::uint64_t serial) { return kUnitHigh | serial; }
constexpr std::uint64_t object_guid(std::uint64_t serial) { return kObjectHigh | serial; }
constexpr std::uint64_t area_guid(std::uint64_t serial) { return kAreaHigh | serial; }

using FieldPairs = std::vector<std::pair<std::uint16_t, std::uint32_t>>;

// What a unit is spawned from; built by the caller.
struct UnitSpec {
    std::span<const data::HeldItem> held{};
    std::uint64_t serial = 0;  // the run's freshly taken serial
    std::uint32_t display = 0;
    float scale = 1.0f;
    std::uint32_t level = 1;
    std::uint32_t faction = 0;
    std::uint32_t bytes0 = 0;  // race, class, gender, power type (bytes 0–3)
    std::uint8_t sheath = 0;
};

// The update fields of a new unit, of a game object and of a ground-effect object, in the order
// they are written.
FieldPairs unit_fields(const UnitSpec& spec);
FieldPairs object_fields(std::uint64_t serial, std::uint32_t display, float scale);
FieldPairs area_fields(std::uint64_t serial, std::uint32_t spell, float radius, glm::vec3 position);

// Spawns a unit at `position` turned by `yaw` radians about the vertical axis; callers add their
// own components to the returned entity.
engine::Entity spawn_unit(engine::Commands& commands, const UnitSpec& spec, glm::vec3 position, float yaw);
// Spawns a game object (loot) at `position`.
engine::Entity spawn_object(engine::Commands& commands, std::uint64_t serial, std::uint32_t display, float scale,
                            glm::vec3 position);
// Spawns a dynamic object that shows a spell's ground effect of `radius` yards at `position`.
engine::Entity spawn_area_object(engine::Commands& commands, std::uint64_t serial, std::uint32_t spell, float radius,
                                 glm::vec3 position);

// The yaw that turns a unit's forward axis (−Z at yaw 0) toward `direction`.
float yaw_toward(glm::vec3 direction);

// Shows the hero's equipped finds in its hands: merges the virtual item fields of the given hands
// and announces each hand's display field.
void apply_equip(net::ObjectStore& store, engine::Entity entity, std::uint64_t guid,
                 engine::MessageWriter<net::FieldChanged>& changed, const data::WeaponDef* main_hand,
                 const data::WeaponDef* off_hand);

// Sets the unit's health field to 0, so the animation code plays its death.
void kill_unit(net::ObjectStore& store);

// The spell auras shown on a unit (component of the hero and of every foe).
struct Marks {
    static constexpr std::size_t kSlots = 8;
    static constexpr float kPermanent = std::numeric_limits<float>::infinity();
    static constexpr std::uint8_t kHeroBase = 0;  // helpful aura slots
    static constexpr std::uint8_t kFoeBase = 32;  // harmful aura slots

    struct Slot {
        std::uint32_t spell = 0;  // 0: empty
        float seconds = 0.0f;
        bool operator==(const Slot&) const = default;
    };

    std::array<Slot, kSlots> slots{};
    std::uint8_t base = kFoeBase;
    bool dirty = false;

    // Puts the spell into a slot for `seconds`, or lengthens a slot that holds it.
    void add(std::uint32_t spell, float seconds);
    // Makes the slots hold exactly these spells (at most eight), permanently.
    void set(std::span<const std::uint32_t> spells);
    void clear();
    // The aura fields and flags word of the current slots.
    [[nodiscard]] FieldPairs aura_fields() const;
    // Writes the slots into the store when they changed and announces it.
    void flush(engine::Entity entity, std::uint64_t guid, net::ObjectStore& store,
               engine::MessageWriter<net::FieldChanged>& changed);
};

// How the arena asks for animations, spell visuals and floating numbers.
struct Fx {
    engine::ResMut<creature_anim::PlaySeq> seq;
    engine::MessageWriter<creature_anim::CastEvent> casts;
    engine::MessageWriter<creature_anim::SpellGoTargets> go_targets;
    engine::MessageWriter<creature_anim::SwingMessage> swings;
    engine::MessageWriter<combat_text::CombatTextSpawn> numbers;
    using bundle = engine::Bundle<decltype(seq), decltype(casts), decltype(go_targets), decltype(swings),
                                  decltype(numbers)>;

    void cast(engine::Entity caster, std::uint32_t spell, std::span<const engine::Entity> targets,
              std::optional<glm::vec3> destination = std::nullopt);
    void swing(engine::Entity attacker, engine::Entity victim, float amount);
    void impact(engine::Entity unit, std::uint32_t spell);
    void number(engine::Entity unit, float amount, bool critical, std::uint32_t colour);

    // Makes the ordering counter and the message buffers `Fx` writes, each only where it is missing
    // (the unit visuals make them too).
    static void install(engine::App& app);
};

}  // namespace units

using units::Fx;
using units::Marks;
using units::spawn_unit;
using ground::Terrain;
using units::UnitSpec;

}  // namespace quarnel_app::skarrow

