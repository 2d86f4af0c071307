// The lock ladder: whether the player opens a locked game object with a key from the bags, with a
// known opening spell whose skill is high enough, or not at all. The object's use, the world cursor,
// the spell-targeting cursor and the mouse-over tooltip all ask it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

#include "quarnel_formats/lock.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
struct SpellDisplay;
}  // namespace quarnel_formats::spells
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}

namespace quarnel_app::target::lock {

using quarnel_formats::lock::LockSlot;
using quarnel_formats::lock::LockSlots;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

inline constexpr uint32_t kKeySlot = 1;
inline constexpr uint32_t kLockTypeSlot = 2;

// What a lock slot's action is tested against.
struct GoLockFacts {
    uint32_t state = 0;  // the animation's local override, else the replicated state
    uint32_t level = 0;
    bool locked = false;  // game-object flags 0x2
    bool operator==(const GoLockFacts&) const = default;
};

// The ladder's answer, numbered as the world cursor tests it.
struct LockVerdict {
    enum class Kind : uint8_t { Unlocked = 0, Spell = 1, Key = 2, Refused = 3 };
    Kind kind = Kind::Unlocked;
    uint32_t id = 0;  // Spell: the spell to cast; Key: the key's item entry

    [[nodiscard]] uint8_t number() const { return uint8_t(kind); }
    static LockVerdict unlocked() { return {}; }
    static LockVerdict spell(uint32_t id) { return {Kind::Spell, id}; }
    static LockVerdict key(uint32_t entry) { return {Kind::Key, entry}; }
    static LockVerdict refused() { return {Kind::Refused, 0}; }
    bool operator==(const LockVerdict&) const = default;
};

// Whether the player carries an item of an entry (equipped, in the bags or the backpack).
using CarriesItem = std::function<bool(uint32_t entry)>;

// Everything the ladder reads besides the slots and the facts. The known spells are the player's
// known-spell set in ascending id order.
struct LockInputs {
    const std::set<uint32_t>* known_spells = nullptr;
    const quarnel_formats::spells::SpellCatalog* spells = nullptr;
    const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines = nullptr;
    const ObjectFields* player = nullptr;
    CarriesItem carries;
};

// Whether a slot's action applies to an object in that state.
bool action_applies(uint32_t action, const GoLockFacts& facts);

// The ladder over the first `slot_count` slots (all eight in practice). `first_spell` is set once
// per call to the first known spell that opens a lock type of the lock, whether its skill suffices
// or not; the caller clears it first.
LockVerdict resolve_lock(const LockSlots& slots, size_t slot_count, const LockInputs& inputs, const GoLockFacts& facts,
                         std::optional<uint32_t>& first_spell);

// Whether the spell opens some applying lock-type slot of the lock; neither its skill nor whether
// it is known is tested.
bool spell_opens_lock(const LockSlots& slots, size_t slot_count, const quarnel_formats::spells::SpellDisplay& spell,
                      const GoLockFacts& facts);

// The facts of an object: the given state with its flags and level; without fields state 0, level
// 0, not locked.
GoLockFacts go_facts(const ObjectFields* object, uint32_t state);

// The player's skill in a spell's line: current value, the second bonus when the value is not 0,
// and the signed first bonus, not below 0; 0 without the catalog, the line, the fields or a slot.
uint32_t player_skill_for(uint32_t spell, const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines,
                          const ObjectFields* player);

}  // namespace quarnel_app::target::lock
