// The unit state the script model keeps: the snapshot of one unit as the interface sees it, the
// player's own record, the table of GUIDs behind the unit tokens and the parsed form of a token.
// The game side builds all of them; the Lua unit functions only read them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/guild/unit_guild.hpp"
#include "quarnel_ui/script/step.hpp"

namespace quarnel_ui::script::unit {

// ---- unit tokens -------------------------------------------------------------------------------

// The word a unit token starts with.
enum class UnitBase : uint8_t { Player, Pet, Target, Mouseover, Npc, Party, PartyPet, Raid, RaidPet };

// A parsed unit token: its base, the 0-based member index (party, party pet, raid and raid pet
// only; the written number minus 1, modulo 2^32) and the count of "target" suffixes.
struct UnitRef {
    UnitBase base = UnitBase::Player;
    uint32_t index = 0;
    uint32_t chain = 0;
    bool operator==(const UnitRef&) const = default;
};

// The text does not start with a unit word (an error for the callers that check tokens).
struct UnknownToken {
    bool operator==(const UnknownToken&) const = default;
};
// The empty text, or a unit word followed by something other than "target" suffixes: no unit.
struct MalformedToken {
    bool operator==(const MalformedToken&) const = default;
};

// What parsing a text gives.
using ParsedToken = std::variant<UnitRef, UnknownToken, MalformedToken>;

// What a text resolves to when unknown words are no error: not a token, no unit, or the GUID.
struct NotAToken {
    bool operator==(const NotAToken&) const = default;
};
struct NoUnit {
    bool operator==(const NoUnit&) const = default;
};
using Resolution = std::variant<NotAToken, NoUnit, uint64_t>;

// The GUIDs behind the tokens, built by the game side; 0 means "no unit". Empty at creation.
struct UnitGuids {
    uint64_t player = 0;
    uint64_t pet = 0;
    uint64_t target = 0;
    uint64_t mouseover = 0;
    uint64_t npc = 0;
    std::array<uint64_t, 4> party{};       // party members 1 to 4 (the player is not among them)
    std::array<uint64_t, 4> party_pets{};  // their pets, same order
    std::vector<uint64_t> raid;            // raid members in raidN order
    std::vector<uint64_t> raid_pets;       // their pets, same order
    // For the units the game side follows: unit GUID -> that unit's own target (0: none).
    std::map<uint64_t, uint64_t> targets;

    bool operator==(const UnitGuids&) const = default;

    // The GUID the base, index and chain lead to, or none.
    [[nodiscard]] std::optional<uint64_t> resolve_unit(UnitBase base, uint32_t index, uint32_t chain) const;
    [[nodiscard]] std::optional<uint64_t> resolve_unit(const UnitRef& ref) const {
        return resolve_unit(ref.base, ref.index, ref.chain);
    }
    // The GUID the text names: the "Unknown unit name: " error for an unknown word, none for a
    // malformed token or no unit.
    [[nodiscard]] std::expected<std::optional<uint64_t>, LuaError> guid_of(std::string_view text) const;
    // The same without the error: an unknown word is its own outcome.
    [[nodiscard]] Resolution resolve(std::string_view text) const;
    // The non-zero values of `targets`, in map order.
    [[nodiscard]] std::vector<uint64_t> chain_ends() const;
};

// ---- the unit snapshot -------------------------------------------------------------------------

// A unit's guild as its snapshot carries it (the guild module's record).
using guild::UnitGuild;

// The interface's view of one unit. A field the game side cannot fill stays empty (absent, 0 or
// false). A stored snapshot is replaced whole, never patched.
struct UnitState {
    uint64_t guid = 0;  // 0: unknown
    std::optional<std::string> name;
    std::optional<std::string> race;             // localised ("Night Elf")
    std::optional<std::string> race_file;        // file token ("NightElf", "Scourge")
    std::optional<std::string> klass;            // localised class name (`class` is a keyword)
    std::optional<std::string> class_file;       // class token ("WARRIOR")
    std::optional<UnitGuild> guild;
    std::optional<std::string> subname;          // the creature's title line
    std::optional<std::string> creature_type;    // localised ("Beast", "Humanoid")
    std::optional<std::string> faction_name;     // present when the unit tooltip is to show it
    std::optional<std::string> faction_group;    // the faction group word
    std::optional<std::string> faction_group_localized;
    std::optional<uint32_t> damage_bonus_stat;   // 0-based stat; players with a known class only
    uint64_t owner = 0;  // summoner, else charmer, else creator; 0: none
    uint32_t health = 0;
    uint32_t max_health = 0;
    uint32_t level = 0;  // 0: unknown
    uint32_t power = 0;
    uint32_t max_power = 0;
    uint32_t unit_flags = 0;
    uint32_t player_flags = 0;
    uint32_t dynamic_flags = 0;
    uint32_t classification = 0;  // 0 normal, 1 elite, 2 rare elite, 3 world boss, 4 rare
    bool exists = false;
    bool visible = false;
    bool tapped = false;
    bool group_leader = false;
    bool tapped_by_player = false;
    bool dead = false;
    bool charmed = false;
    bool ghost = false;
    bool has_relic_slot = false;
    bool is_player = false;
    bool player_controlled = false;  // unit flag 0x8
    bool civilian = false;
    bool racial_leader = false;
    bool pvp = false;                // unit flag 0x1000
    bool skinnable = false;          // unit flag 0x4000000
    bool connected = false;
    bool pvp_free_for_all = false;   // player flag 0x80
    bool attackable = false;
    bool corpse = false;
    bool in_combat = false;          // unit flag 0x80000
    uint8_t power_type = 0;    // 0 mana, 1 rage, 2 focus, 3 energy, 4 happiness
    uint8_t reaction = 0;      // 1-8 towards the player (1, 2 hostile; 4 neutral; 5+ friendly); 0 unknown
    uint8_t sex = 0;           // 2 male, 3 female, 0 unknown
    uint8_t pvp_rank = 0;
    uint8_t pvp_medal = 0;
    uint8_t faction_side = 255;  // 0 Horde, 1 Alliance, 255 unknown
    uint8_t raid_target = 0;     // raid target icon 1-8, 0 none

    bool operator==(const UnitState&) const = default;
};

// The player's own identity, kept from world entry on so that "player" answers before the first
// player snapshot exists.
struct PlayerRecord {
    std::string name;  // empty: not known yet
    std::optional<std::pair<std::string, std::string>> race;        // (localised, file token)
    std::optional<std::pair<std::string, std::string>> klass;  // (localised, class token)
    uint8_t sex = 0;  // the code of UnitState::sex
    bool operator==(const PlayerRecord&) const = default;
};

// One row of the rest-state table: the state's name and its experience multiplier.
struct RestStateRow {
    std::string name;
    double factor = 1;
    bool operator==(const RestStateRow&) const = default;
};

// One row as the game side hands it over: (id, name, multiplier).
struct ExhaustionRow {
    uint8_t id = 0;
    std::string name;
    double factor = 1;
    bool operator==(const ExhaustionRow&) const = default;
};

// ---- storage keys ------------------------------------------------------------------------------

// Hash and equality of token keys without regard to ASCII case, so that a lookup by any spelling
// of a token finds the key stored lower-cased without building a lower-cased copy.
struct FoldedTokenHash {
    using is_transparent = void;
    size_t operator()(std::string_view token) const noexcept;
};
struct FoldedTokenEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

}  // namespace quarnel_ui::script::unit
