// How the arena's screens find and fill their interface nodes: the marker components of the
// roots, the HUD, the tooltip box and the panels, the components that name a served-game texture
// (`UiArt`) or a spell icon (`SpellIcon`) for an image node, and the HUD's font.
//
// The roots are spawned once at start-up and live for the whole program; only their visibility and
// display change. Every screen system looks its nodes up through these markers and writes a text,
// visibility or display only when the value changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace quarnel_app::skarrow::hud {

// The served game's interface fonts, as the asset server names them.
inline constexpr std::string_view FRIZQT = "mpq://Fonts/FRIZQT__.ttf";
inline constexpr std::string_view ARIALN = "mpq://Fonts/ARIALN.ttf";

// The font every HUD and panel text spawned after start-up takes (FRIZQT).
struct HudFont {
    std::string font;
};

// A served-game texture for an image node: archive path (backslashes, no extension), the
// sub-rectangle as (left u, right u, top v, bottom v) and the colour once the texture is in. The node
// starts with no texture and a transparent colour; `fill_art` fills it and marks it `ArtDone`.
struct UiArt {
    std::string_view path;
    std::array<float, 4> uv{0.0f, 1.0f, 0.0f, 1.0f};
    glm::vec4 tint{1.0f};
};

// A spell's icon for an image node; the node starts as a dark placeholder (no texture, colour
// `ICON_PLACEHOLDER`) until `fill_icons` fills it and marks it `IconDone`.
struct SpellIcon {
    std::uint32_t spell = 0;
};

// The colour of an icon that is not filled yet: black at alpha 0.6.
inline constexpr glm::vec4 ICON_PLACEHOLDER{0.0f, 0.0f, 0.0f, 0.6f};

struct ArtDone {};
struct IconDone {};

// Roots.
struct HudRoot {};
struct MenuRoot {};
struct LevelUpRoot {};
struct PauseRoot {};
struct OverRoot {};
// The bag panel's root: the run's bag revision and the bag cursor it was built for.
struct LoadoutPanel {
    std::uint32_t bag_rev = 0;
    std::size_t cursor = 0;
    bool operator==(const LoadoutPanel&) const = default;
};
struct GameTooltip {};
struct TipBody {};

// Global z-indices of the roots.
inline constexpr std::int32_t Z_HUD = 400;
inline constexpr std::int32_t Z_MENU = 410;
inline constexpr std::int32_t Z_LEVEL_UP = 420;
inline constexpr std::int32_t Z_PAUSE = 430;
inline constexpr std::int32_t Z_OVER = 440;
inline constexpr std::int32_t Z_TOOLTIP = 1000;
// The bag panel draws under the HUD, so a HUD node over it (the hero plate) is drawn on top.
inline constexpr std::int32_t Z_LOADOUT = 50;

// The in-run HUD.
struct XpBar {};
struct XpFill {};
struct XpText {};
struct MobilitySlot {};
struct MobilityIcon {};
struct MobilitySweep {};
struct AbilityRow {};
struct PassiveRow {};
struct TimerText {};
struct LevelText {};
struct KillText {};
struct RungText {};
struct BannerText {};
struct HpFrame {};
struct HpBar {};
struct HpFill {};
struct ShieldFill {};
struct HpLevelSeat {};
struct HpLevel {};

// An ability slot's cooldown sweep: the ability's position in the run's owned abilities.
struct AbilitySweep {
    std::size_t index = 0;
};

// A hover target whose tooltip the tooltip system shows: an owned ability or passive (by position in
// the run's lists) or the class's mobility ability.
struct TipFor {
    enum class Kind : std::uint8_t { Ability, Passive, Mobility };
    Kind kind = Kind::Mobility;
    std::size_t index = 0;  // unused for Mobility

    static TipFor ability(std::size_t i) { return {Kind::Ability, i}; }
    static TipFor passive(std::size_t i) { return {Kind::Passive, i}; }
    static TipFor mobility() { return {Kind::Mobility, 0}; }
    bool operator==(const TipFor& o) const { return kind == o.kind && (kind == Kind::Mobility || index == o.index); }
};

// The panels.
struct LevelUpSub {};
struct OfferRow {};
struct OverTitle {};
struct OverLine {};
// One of the results panel's five statistics, 0 to 4.
struct OverStat {
    std::size_t index = 0;
};
struct OverStats {};
struct OverTasks {};

// What a panel button does.
enum class UiAction : std::uint8_t { Resume = 0, ToMenu = 1, Quit = 2 };

// A panel button's idle background colour.
struct BaseColor {
    glm::vec4 colour{0.0f};
};

}  // namespace quarnel_app::skarrow::hud

namespace quarnel_app::skarrow::cards {
// The light rays behind the level-up cards.
struct Rays {};
}  // namespace quarnel_app::skarrow::cards
