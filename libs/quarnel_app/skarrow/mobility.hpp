// The hero's mobility ability: from level 5 each arena class has one movement ability that the
// player fires by hand (the mobility action). It belongs to the class, needs no card and has a fixed
// cooldown; it blinks forward, charges a foe, runs faster, runs faster while the foes lose the hero,
// or sends the nearby foes fleeing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quarnel_app::skarrow {

enum class MobilityKind : std::uint32_t { Blink = 0, Charge = 1, Sprint = 2, Fade = 3, Howl = 4 };

// One class's mobility ability.
struct MobilityDef {
    MobilityKind kind = MobilityKind::Blink;
    float value = 0.0f;  // Blink: distance; Charge: reach; Sprint, Fade: speed factor; Howl: radius
    std::string_view name;
    std::string_view text;   // the tooltip's one line
    std::uint32_t spell = 0;  // the served game's spell whose visual and icon it uses
    float cooldown = 0.0f;
    float duration = 0.0f;  // Charge: stun; Sprint, Fade: effect; Howl: fear; Blink: 0
};

namespace mobility {

// The level from which the mobility ability is available.
inline constexpr std::uint32_t kFromLevel = 5;

// One row of the table: the served game's class id and its ability.
struct MobilityRow {
    std::uint8_t class_id = 0;
    MobilityDef def;
};

// The mobility abilities, keyed by the served game's class id; ids 6 and 10 have none.
inline constexpr std::array<MobilityRow, 9> MOBILITY{{
    {1, {MobilityKind::Charge, 25.0f, "Charge", "Charge the nearest enemy within 25 yards, stunning it.", 100, 8.0f,
         1.5f}},
    {2, {MobilityKind::Sprint, 1.6f, "Blessing of Freedom", "Nothing can hold you: run 60% faster for 5 sec.", 1044,
         15.0f, 5.0f}},
    {3, {MobilityKind::Sprint, 1.7f, "Aspect of the Cheetah", "Run 70% faster for 5 sec.", 5118, 14.0f, 5.0f}},
    {4, {MobilityKind::Sprint, 1.8f, "Sprint", "Run 80% faster for 4 sec.", 2983, 15.0f, 4.0f}},
    {5, {MobilityKind::Fade, 1.4f, "Fade",
         "Fade from the horde's sight: enemies lose you and you run 40% faster for 4 sec.", 586, 18.0f, 4.0f}},
    {7, {MobilityKind::Sprint, 1.6f, "Ghost Wolf", "Take the form of a ghost wolf, running 60% faster for 6 sec.", 2645,
         15.0f, 6.0f}},
    {8, {MobilityKind::Blink, 18.0f, "Blink", "Teleport 18 yards forward.", 1953, 10.0f, 0.0f}},
    {9, {MobilityKind::Howl, 12.0f, "Howl of Terror",
         "Howl, sending every enemy within 12 yards fleeing in terror for 4 sec.", 5484, 20.0f, 4.0f}},
    {11, {MobilityKind::Sprint, 1.8f, "Dash", "Run 80% faster for 4 sec.", 1850, 15.0f, 4.0f}},
}};

// The class's mobility ability, or null for a class without one.
[[nodiscard]] const MobilityDef* for_class(std::uint8_t class_id);

}  // namespace mobility

}  // namespace quarnel_app::skarrow
