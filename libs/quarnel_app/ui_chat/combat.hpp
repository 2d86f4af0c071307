// What every combat-log chat line shares: the template it is composed from, its values, the name
// resolved at delivery and the sides it is about. A line is queued as a template key with values and
// composed from the loaded interface's global strings only when the chat feed delivers it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "quarnel_app/ui_chat/event.hpp"

namespace quarnel_app::ui_chat::combat {

// The class of a unit relative to the player; it indexes the combat log ranges.
enum class CombatAffiliation : uint8_t {
    Me,
    MyPet,
    PartyMember,
    PartyPet,
    FriendlyPlayer,
    FriendlyPet,
    HostilePlayer,
    HostilePet,
    Creature,
    Unknown,
};

// One argument position of a template.
enum class Slot : uint8_t { Attacker, Victim, Spell, School, Power, Amount, Amount2, Power2, Named };

// How a template's key gets its middle part.
enum class SuffixMode : uint8_t {
    BySides,      // "SELFOTHER", "OTHERSELF", "OTHEROTHER" or "SELFSELF"
    SelfOrOther,  // the self suffix when the line's source is the player, else the other suffix
    NoSuffix,
};

// The constant description of one kind of line; the key is stem, suffix and tail run together.
struct LineTemplate {
    SuffixMode mode = SuffixMode::NoSuffix;
    std::string_view stem;
    std::string_view tail;
    std::span<const Slot> slots;
    std::string_view self_suffix = "SELF";    // SelfOrOther only
    std::string_view other_suffix = "OTHER";  // SelfOrOther only

    bool operator==(const LineTemplate& other) const {
        return mode == other.mode && stem == other.stem && tail == other.tail &&
               std::equal(slots.begin(), slots.end(), other.slots.begin(), other.slots.end()) &&
               self_suffix == other.self_suffix && other_suffix == other.other_suffix;
    }
};

// Who the line is about.
enum class LineSides : uint8_t { SelfOther, OtherSelf, OtherOther, SelfSelf };

// The notes appended to a line.
struct Trailers {
    uint32_t absorbed = 0;
    int32_t resisted = 0;  // negative: extra damage taken from a vulnerability
    uint32_t blocked = 0;
    uint32_t hit_flags = 0;  // 0x4000 glancing, 0x8000 crushing

    bool operator==(const Trailers&) const = default;
};

// The values of one line.
struct Fills {
    std::string attacker;
    std::string victim;
    std::string spell;
    std::string named;
    std::optional<uint32_t> power;
    std::optional<uint32_t> power2;
    int64_t amount = 0;
    int64_t amount2 = 0;
    std::optional<Trailers> trailers;
    std::optional<uint8_t> school;

    bool operator==(const Fills&) const = default;
};

// A name resolved at delivery into Fills::named: none, an item entry or a unit GUID.
struct ItemEntry {
    uint32_t entry = 0;
    bool operator==(const ItemEntry&) const = default;
};
struct UnitGuid {
    uint64_t guid = 0;
    bool operator==(const UnitGuid&) const = default;
};
using DeferredName = std::variant<std::monostate, ItemEntry, UnitGuid>;

// One queued combat line.
struct PendingCombat {
    LineTemplate line;
    Fills fills;
    DeferredName deferred;
    uint64_t source = 0;
    uint64_t target = 0;
    uint16_t attempts = 0;
    LineSides sides = LineSides::OtherOther;
    event::ChatEventKind kind = event::ChatEventKind::CombatMiscInfo;

    bool operator==(const PendingCombat&) const = default;
};

}  // namespace quarnel_app::ui_chat::combat
