// Which target a cast takes: from a spell's accepted target kinds and what is selected, one outcome
// (no target, a unit, the main-hand item, a cursor pick, a refusal now or at the end of the cast
// ladder). Also the relation facts of a candidate unit, the range check of a cast bound to the
// selection and the auto-self-cast switch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/game/spell/range_units.hpp"

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_app::cvars {
struct CvarChanged;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::cast_target {

using group_relation::GroupRoster;
using group_relation::ObjectFields;
using quarnel_formats::spells::SpellDisplay;
using range_units::RangeFacts;

// Accepted-target mask bits (the served game's spell target flags).
inline constexpr uint16_t kUnit = 0x0002;
inline constexpr uint16_t kRaidMember = 0x0004;
inline constexpr uint16_t kPartyMember = 0x0008;
inline constexpr uint16_t kItem = 0x0010;
inline constexpr uint16_t kSourceLocation = 0x0020;
inline constexpr uint16_t kDestLocation = 0x0040;
inline constexpr uint16_t kHostile = 0x0080;
inline constexpr uint16_t kFriendly = 0x0100;
inline constexpr uint16_t kDeadOther = 0x0200;
inline constexpr uint16_t kDead = 0x0400;
inline constexpr uint16_t kGameObject = 0x0800;
inline constexpr uint16_t kTradeItem = 0x1000;
inline constexpr uint16_t kString = 0x2000;
inline constexpr uint16_t kOpenable = 0x4000;
inline constexpr uint16_t kFriendlyCorpse = 0x8000;
// The bits a unit can take.
inline constexpr uint16_t kUnitBits = 0x878e;

// Cast results these rules answer.
inline constexpr uint8_t kBadImplicitTargets = 0x09;
inline constexpr uint8_t kBadTargets = 0x0a;
inline constexpr uint8_t kEquippedItemRequired = 0x2d;

// The auto-self-cast setting, false until the settings observer says otherwise.
struct AutoSelfCast {
    bool value = false;
};

// The relation facts of one candidate target. The reaction ladder's two answers about the candidate
// come in as functions; unset, the relation cannot be told and reads as false.
struct TargetRelations {
    std::optional<uint64_t> player_guid;
    std::optional<uint64_t> candidate_guid;
    const ObjectFields* player_owner = nullptr;
    const GroupRoster* roster = nullptr;
    const ObjectFields* candidate = nullptr;
    const ObjectFields* candidate_owner = nullptr;
    const ObjectFields* player = nullptr;
    std::function<bool(const ObjectFields* candidate)> can_assist;
    std::function<bool(const ObjectFields* candidate, bool is_player)> can_attack_from_player;
    // The candidate's creature type (0 when not known) by the shared creature-type rule.
    std::function<uint32_t(const ObjectFields& candidate)> creature_type;

    [[nodiscard]] bool assistable(bool is_self) const;
    [[nodiscard]] bool attackable(bool is_self) const;
    [[nodiscard]] bool in_party(bool is_self) const;
    // The same facts with the player himself as the candidate.
    [[nodiscard]] TargetRelations with_self_as_candidate() const;
};

// What is selected, who the player is and whether a main-hand item exists as an object.
struct SelectionFacts {
    std::optional<uint64_t> selection;
    std::optional<uint64_t> player;
    bool main_hand_exists = false;
    std::optional<uint64_t> main_hand;
};

struct CastTargetOutcome {
    enum class Kind : uint8_t { None, Unit, Item, Pick, Refuse, RefuseLater };
    Kind kind = Kind::None;
    uint64_t guid = 0;  // Unit, Item
    uint16_t mask = 0;  // Pick
    uint8_t code = 0;   // Refuse, RefuseLater

    static CastTargetOutcome none() { return {}; }
    static CastTargetOutcome unit(uint64_t g) { return {Kind::Unit, g, 0, 0}; }
    static CastTargetOutcome item(uint64_t g) { return {Kind::Item, g, 0, 0}; }
    static CastTargetOutcome pick(uint16_t m) { return {Kind::Pick, 0, m, 0}; }
    static CastTargetOutcome refuse(uint8_t c) { return {Kind::Refuse, 0, 0, c}; }
    static CastTargetOutcome refuse_later(uint8_t c) { return {Kind::RefuseLater, 0, 0, c}; }
    bool operator==(const CastTargetOutcome&) const = default;
};

// The spell's target mask adjusted by its first implicit target, and whether the adjustment skips
// the location and pick tests.
struct AcceptedMask {
    uint16_t mask = 0;
    bool unit_only = false;
};
AcceptedMask accepted_mask(const SpellDisplay& spell);

CastTargetOutcome resolve_cast_target(const SpellDisplay* spell, const SelectionFacts& facts, bool auto_self_cast,
                                      const TargetRelations& relations);
bool unit_binds(const SpellDisplay* spell, uint16_t mask, bool is_self, const TargetRelations& relations);
bool bind_gates(const SpellDisplay& spell, uint16_t mask, bool is_self, const TargetRelations& relations);
// Health known and above 0.
bool unit_alive(const ObjectFields* store);

// The positions and range facts of caster and target.
struct RangeInputs {
    std::optional<glm::vec3> caster_position;
    std::optional<glm::vec3> target_position;
    RangeFacts caster = RangeFacts::no_caster();
    RangeFacts target;

    [[nodiscard]] std::optional<uint8_t> refusal(const SpellDisplay& spell,
                                                 const quarnel_formats::spells::ranges::SpellRange* range,
                                                 const mods::SpellModifiers& modifiers) const;
};

// Everything a cast bound to the selection is decided on, gathered for one cast.
struct CastContext {
    std::optional<uint64_t> selection;
    std::optional<uint64_t> player;
    TargetRelations relations;
    std::optional<uint64_t> main_hand;  // equipment slot 15 of the player's store
    RangeInputs range;
    uint32_t move_flags = 0;  // the player's movement flags, 0 without the control state
    bool auto_self_cast = false;

    // The selection facts `resolve_cast_target` reads; the main hand counts when its object exists.
    [[nodiscard]] SelectionFacts selection_facts(bool main_hand_exists) const {
        return {selection, player, main_hand_exists, main_hand};
    }
};

// The cast context of this frame from the world: the selection and the player with their stores
// and owners, the roster, the positions and range facts, the main hand and the settings. Missing
// resources shrink the facts instead of failing.
struct CastTargeting {
    engine::World* world;
    [[nodiscard]] CastContext context() const;
};

// The store of the unit's owner (charmer, else creator) through the GUID index.
const ObjectFields* owner_store(engine::World& world, const ObjectFields* unit);

// "autoSelfCast": on exactly when the trimmed value parses as a number other than zero.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<AutoSelfCast> auto_self_cast);

}  // namespace quarnel_app::spell::cast_target
