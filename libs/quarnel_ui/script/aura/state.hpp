// The aura state the script model keeps: the auras on the player and on the other units the game
// side feeds, the player's tracking ability, the cancel-aura queue and the player-buff filter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_ui::script::aura {

// One aura on one unit.
struct AuraState {
    std::optional<std::string> name;         // absent when the spell is not in the catalog
    std::optional<std::string> texture;      // the spell's icon path; absent when unknown
    std::optional<std::string> dispel_type;  // localised dispel-type name; absent when the spell has none
    double duration = 0;    // total seconds; 0 when unknown
    double expires_at = 0;  // script-clock time at which the aura ends; 0 when unknown
    uint32_t spell_id = 0;
    bool helpful = false;  // a buff (aura slots 0-31); false for a debuff
    bool cancelable = false;
    bool until_cancelled = false;  // the aura has no end time
    bool channeled = false;        // the aura's spell is channelled
    uint8_t applications = 0;      // stack count as the server reports it

    bool operator==(const AuraState&) const = default;
};

// The player's active tracking ability.
struct TrackingState {
    std::optional<std::string> name;
    std::optional<std::string> texture;
    uint32_t spell_id = 0;
    bool cancelable = false;

    bool operator==(const TrackingState&) const = default;
};

// The filter of GetPlayerBuff: a bit set of aura kinds and cancel conditions.
struct PlayerBuffFilter {
    static constexpr uint32_t helpful = 0x01;
    static constexpr uint32_t harmful = 0x02;
    static constexpr uint32_t cancelable = 0x10;
    static constexpr uint32_t not_cancelable = 0x20;
    static constexpr uint32_t absent = helpful | harmful;  // no filter given

    uint32_t bits = absent;

    // No text gives `absent`; a text is the set of the known words in it, cut at '|' and spaces,
    // compared without regard to ASCII case.
    static PlayerBuffFilter parse(std::optional<std::string_view> text);
    bool matches(const AuraState& aura) const;

    bool operator==(const PlayerBuffFilter&) const = default;
};

}  // namespace quarnel_ui::script::aura
