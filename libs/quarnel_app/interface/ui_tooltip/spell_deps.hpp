// What a spell tooltip view depends on, so that only the views whose inputs changed are built again.
// Each built view records what it read (`Deps`); once per frame the feed takes one snapshot of the
// caster's inputs (`Seen` for the player, `PetSeen` for the pet), reads what changed since the last
// frame (`Changes`) and drops exactly the views that read a changed input.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/range_units.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"

namespace quarnel_protocol::messages::update_object::fields {
class ObjectFields;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
class Objects;
struct NetCommands;
}

namespace quarnel_app::ui_tooltip::spell_feed {

using quarnel_protocol::messages::update_object::fields::ObjectFields;
using spell::range_units::RangeFacts;

// The combat chance a view shows; bit n of a chances mask stands for the chance of value n.
struct Chance {
    enum Kind : uint8_t { Block = 0, Dodge = 1, Parry = 2, Crit = 3 };
    static constexpr uint8_t kCount = 4;
    // The player's chance in percent, none when the field is not known.
    static std::optional<float> read(Kind chance, const ObjectFields& player);
};

inline constexpr uint8_t kEquipSlots = 23;
inline constexpr uint32_t kAllEquipSlots = 0x7FFFFF;
inline constexpr uint32_t kHandSlots = 0x18000;  // slots 15 and 16

// Bits of the stats masks.
inline constexpr uint16_t kStatLevel = 0x1;
inline constexpr uint16_t kStatBaseMana = 0x2;
inline constexpr uint16_t kStatBaseHealth = 0x4;
inline constexpr uint16_t kStatRangedAttackTime = 0x8;

// What an equipment or bag slot holds, as far as the equipped-item requirement cares.
struct EquipSlot {
    enum State : uint8_t { Empty = 0, Unknown = 1, Known = 2 };
    uint8_t state = Empty;
    // Only for a known item:
    bool template_flag = false;  // template flag 0x10: the item cannot satisfy a requirement
    bool broken = false;
    uint32_t item_class = 0;
    uint32_t item_subclass = 0;
    bool operator==(const EquipSlot&) const = default;
};

// Both units move fast enough for the melee leeway: each has a forward, strafe or falling flag and
// moves faster than twice its walk speed (an undefined speed counts as fast). False without a target.
bool melee_leeway(const RangeFacts& unit, const std::optional<RangeFacts>& target);

// The player's inputs of one frame; numbers that cannot be read are 0.
struct Seen {
    std::optional<std::string> home_name;
    std::array<std::optional<float>, Chance::kCount> chances{};  // all none without a player
    bool target_present = false;
    float target_reach = 0;
    float caster_reach = 0;
    bool leeway = false;
    spell::SkillSnapshot skills{};
    uint32_t level = 0, base_mana = 0, base_health = 0, ranged_attack_time = 0;
    std::optional<std::array<EquipSlot, kEquipSlots>> equipment;  // none without a player
    bool disarmed = false;
    uint8_t form = 0;

    // `target` is the caster's attack target, none when it or its facts are not known. The item
    // templates are read from the cache without asking the server.
    static Seen of(const ObjectFields* player, std::optional<std::string> home_name, const RangeFacts& caster,
                   const std::optional<RangeFacts>& target, const items::Items& items,
                   const ::quarnel_app::net::Objects& objects);
};

// The pet's inputs of one frame.
struct PetSeen {
    std::optional<uint64_t> pet;
    bool target_present = false;
    float target_reach = 0;
    float reach = 0;
    bool leeway = false;
    uint32_t level = 0, base_mana = 0, base_health = 0;
    uint8_t form = 0;

    static PetSeen of(std::optional<uint64_t> pet, const ObjectFields* fields, const RangeFacts& facts,
                      const std::optional<RangeFacts>& target);
    // Presence and every number compared; the GUIDs only when both have a pet, the target's reach
    // only when both have a target.
    [[nodiscard]] bool differs(const PetSeen& other) const;
};

// A reagent as the views last used it.
struct ReagentState {
    uint32_t carried = 0;
    bool known = false;  // the item template is cached
    bool operator==(const ReagentState&) const = default;
};
using ReagentMemory = std::map<uint32_t, ReagentState>;

// The stored reagents read again: the same entries, each with its count over the bags and the backpack
// (0 without a player) and whether the template cache holds it (a missing template is asked for once).
ReagentMemory reread_reagents(const ReagentMemory& stored, const ObjectFields* player,
                              const ::quarnel_app::net::Objects& objects, const items::Items& items,
                              ::quarnel_app::net::NetCommands* commands);

// What differs between the stored and the new snapshot.
struct Changes {
    std::vector<uint16_t> skill_lines;
    std::vector<uint32_t> reagents;  // ascending
    uint64_t mods = 0;
    uint32_t equip = 0;
    uint16_t stats = 0;
    bool family = false;
    bool home = false, form = false, range = false, disarmed = false;
    uint8_t chances = 0;

    [[nodiscard]] bool none() const;
    static Changes between(const Seen& stored, const Seen& now);
    // The changes with the reagents whose (count, known) pair differs; an entry the stored map lacks
    // counts as changed.
    static Changes with_reagents(Changes changes, const ReagentMemory& stored, const ReagentMemory& now);
};

// What one built view read.
struct Deps {
    std::vector<uint32_t> skill_lines;  // no repeats
    std::vector<uint32_t> reagents;     // no repeats
    uint64_t mods = 0;
    uint32_t equip = 0;
    uint16_t stats = 0;
    bool home = false, form = false, range = false, disarmed = false;
    uint8_t chances = 0;

    void add_skill_line(uint32_t line);
    void add_reagent(uint32_t entry);
    // The view read an input that changed.
    [[nodiscard]] bool hit_by(const Changes& changes) const;
    bool operator==(const Deps&) const = default;
};

using DepsMap = std::unordered_map<uint32_t, Deps>;

// The spell tooltip feed's memory of one interpreter. A spell id with an entry in `player_deps` (or
// `pet_deps`) has a valid view in the script host; removing the entry invalidates the view.
struct SpellFeedMemory {
    std::optional<PetSeen> pet_seen;
    std::optional<Seen> seen;
    std::optional<spell::mods::SpellModifiers> mods_copy;
    uint64_t mods_tick = 0;  // the modifiers' change tick when the copy was last compared
    DepsMap player_deps;
    DepsMap pet_deps;
    ReagentMemory reagents;
};

// The skill lines whose effective value changed (the spell system's own comparison).
using spell::changed_skill_lines;

// Removes the entries the changes hit, appending their ids to the rebuild lists; a changed class
// family hits every entry. Nothing happens when nothing changed.
void invalidate(const Changes& changes, SpellFeedMemory& memory, std::vector<uint32_t>& player_ids,
                std::vector<uint32_t>& pet_ids);

// Moves every pet entry to the pet rebuild list.
void invalidate_pet(SpellFeedMemory& memory, std::vector<uint32_t>& pet_ids);

}  // namespace quarnel_app::ui_tooltip::spell_feed
