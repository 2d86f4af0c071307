// The spell waiting for its target: the facts the hover code reads (whether the player may pick
// himself, the corpse and unit picks), the bind of a unit to the waiting spell, the commits a click
// turns into the cast, the ways the wait ends and the spell cursor over what is hovered.
//
// Parts: targeting.cpp (state, publishers, binds), targeting_world.cpp (right press, clicks, the
// cursor), targeting_cursor.cpp (ground radius and range), targeting_item.cpp (item picks, enchant
// confirmations and the interface feed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_assets/coords.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_formats::spells::radius {
class SpellRadiusCatalog;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}
namespace quarnel_app::spell::cast_target {
struct RangeInputs;
}

namespace quarnel_app::spell::targeting {

// What a pick offers; each satisfies some of the accepted-target mask bits.
enum class PickKind : uint8_t { Ground, Item, GameObject, Unit, Corpse };
inline constexpr uint16_t pick_bits(PickKind kind) {
    switch (kind) {
        case PickKind::Ground: return 0x0060;
        case PickKind::Item: return 0x4010;
        case PickKind::GameObject: return 0x4800;
        case PickKind::Unit: return 0x878e;
        case PickKind::Corpse: return 0x8600;
    }
    return 0;
}

using cast_send::ItemCast;
using cast_send::TargetedBind;

// The spell waiting for its target; `spell_id` 0xffffffff means that none waits.
struct SpellTargeting {
    static constexpr uint32_t kNone = 0xffffffffu;
    std::optional<ItemCast> item;
    uint32_t spell_id = kNone;
    uint16_t mask = 0;  // the accepted-target mask

    [[nodiscard]] bool waiting() const { return spell_id != kNone; }
    // The waiting spell when its mask shares a bit with what the pick offers.
    [[nodiscard]] std::optional<uint32_t> spell_for(PickKind kind) const {
        if (!waiting() || (mask & pick_bits(kind)) == 0) return std::nullopt;
        return spell_id;
    }
    // The cast ladder's pick: the spell waits for a target its mask accepts.
    void arm(const std::optional<ItemCast>& use, uint32_t spell, uint16_t accepted) {
        item = use;
        spell_id = spell;
        mask = accepted;
    }
    void clear() { *this = SpellTargeting{}; }
    bool operator==(const SpellTargeting&) const = default;
};

// A waiting spell may target the player himself.
struct PicksSelf {
    bool value = false;
    bool operator==(const PicksSelf&) const = default;
};

// A waiting spell wants a corpse; `mask` is its accepted-target mask.
struct CorpsePick {
    bool active = false;
    uint16_t mask = 0;
    bool operator==(const CorpsePick&) const = default;
};

// A waiting spell wants a unit; `mask` is the hover filter built from its accepted-target mask
// (0x08 | 0x10 units, 0x10000 party, 0x20000 friendly, 0x40000 hostile, 0x100000 living,
// 0x200000 dead).
struct UnitPick {
    bool active = false;
    uint32_t mask = 0;
    bool operator==(const UnitPick&) const = default;
};

// The item whose enchanting waits for the player's confirmation.
struct EnchantConfirmItem {
    std::optional<uint64_t> item;
};

// What the interface feed last told one interpreter: whether a spell waited, and which.
struct TargetingFeedMemo {
    std::optional<uint64_t> interpreter;
    bool waiting = false;
    uint32_t spell = SpellTargeting::kNone;
};

// The hover filter of a spell's accepted-target mask; 0 when no unit bit is set.
uint32_t unit_pick_filter(uint16_t mask);

// A bind as the log lines name it, in its debug form with hexadecimal numbers: a GUID in bare
// lowercase hex ("Unit(f130000000000042)"), a point in its shortest floats ("Dest(x, y, z)").
std::string bind_debug(const TargetedBind& bind);

// Sends the waiting spell at the bind through the cast path's commit and ends the wait; nothing
// is sent while no spell waits.
void commit_targeted(cast_send::CastLadder& ladder, const TargetedBind& bind);

// The served game's coordinates of an engine point.
inline glm::vec3 served_point(glm::vec3 p) {
    const auto served = quarnel_assets::coords::engine_to_game(p);
    return {served[0], served[1], served[2]};
}

// The facts a bind is decided on, gathered from the world for one candidate.
struct BindChecks {
    engine::World* world;
    // The cast path's relation rules with the entity as candidate (is-self when it is the player).
    [[nodiscard]] bool unit_binds(uint32_t spell, uint16_t mask, engine::Entity entity) const;
    // The caster's and the entity's positions and facts.
    [[nodiscard]] cast_target::RangeInputs range_inputs(engine::Entity entity) const;
    // The range refusal of a spell at the entity; none without spell data.
    [[nodiscard]] std::optional<uint8_t> unit_range_refusal(uint32_t spell, engine::Entity entity) const;
    // The same at a corpse, whose body counts as one with the caster's reach, standing still.
    [[nodiscard]] std::optional<uint8_t> corpse_range_refusal(uint32_t spell, engine::Entity entity) const;
};

namespace corpse {
// What a pick needs to know of a corpse.
struct CorpseFacts {
    enum class Kind : uint8_t { NotCorpse, Corpse };
    Kind kind = Kind::NotCorpse;
    bool bones = false;
    bool friendly = false;  // the player's faction template likes the corpse's race (missing data: not)
    bool operator==(const CorpseFacts&) const = default;
    static CorpseFacts of(const quarnel_protocol::messages::update_object::fields::ObjectFields& corpse, const target::relations::Factions* factions,
                          const quarnel_protocol::messages::update_object::fields::ObjectFields* player);
};
// The facts of an entity: not a corpse unless it is one.
CorpseFacts corpse_facts(const BindChecks& checks, engine::Entity entity);
// Whether the hover code offers a corpse to the waiting mask (an enemy corpse never while 0x8000 is set).
bool corpse_pick_admits(uint16_t mask, const quarnel_protocol::messages::update_object::fields::ObjectFields& corpse,
                        const target::relations::Factions* factions, const quarnel_protocol::messages::update_object::fields::ObjectFields* player);
// Whether the waiting spell may be bound to the corpse (side, bones, then range).
bool can_target_corpse(const SpellTargeting& waiting, const BindChecks& checks, engine::Entity entity);
// Binds the waiting spell to a corpse whose side the mask takes with no other bit left.
void bind_target_corpse(cast_send::CastLadder& ladder, const BindChecks& checks, engine::Entity entity, uint64_t guid);
}  // namespace corpse

// Whether the waiting spell may be bound to the unit (relations, then range).
bool can_target_unit(const SpellTargeting& waiting, const BindChecks& checks, engine::Entity entity);
// Binds the waiting spell to a unit it can take; a unit it cannot take leaves it waiting.
void bind_target_unit(cast_send::CastLadder& ladder, const BindChecks& checks, engine::Entity entity, uint64_t guid);
// Ends a bind attempt: a refusal is reported and the spell keeps waiting; otherwise it is cast.
void merge(cast_send::CastLadder& ladder, uint32_t spell, std::optional<uint8_t> refusal, const TargetedBind& bind);

namespace cursor {
// The reticle's radius for a ground spell: the larger of the first two effects' radii at the level,
// with the player's radius modifiers, capped at 20 yards; 0 without the spell.
float ground_cast_radius(const ui_action::Spells* spells, const quarnel_formats::spells::radius::SpellRadiusCatalog* radii,
                         uint32_t spell, uint32_t level, const mods::SpellModifiers& modifiers);
// Whether a ground point lies within the spell's range of the player; true without range data.
bool ground_point_in_range(const ui_action::Spells* spells, uint32_t spell, const cast_target::RangeInputs& context,
                           const mods::SpellModifiers& modifiers, glm::vec3 player, glm::vec3 point);
}  // namespace cursor

// Systems (exclusive; the spell plug-in and the targeting chain place them).
void publish_picks_self(engine::World& world);
void publish_corpse_pick(engine::World& world);
void publish_unit_pick(engine::World& world);
void cancel_targeting_on_right_press(engine::World& world);
void drive_targeting_cursor(engine::World& world);
void commit_ground_cast_on_click(engine::World& world);
void commit_object_cast_on_click(engine::World& world);
// The items the interface picked and the enchant confirmations the player accepted, turned into
// the waiting spell's cast (or into a confirmation asked first).
void commit_item_cast_on_pick(engine::World& world);
// Tells the interface whether a spell waits, whether for an item, and which of the units its tokens
// name the spell may take; "CURRENT_SPELL_CAST_CHANGED" when the waiting spell changed.
void feed_targeting_to_vm(engine::World& world);

}  // namespace quarnel_app::spell::targeting
