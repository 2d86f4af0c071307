// The arena's English texts and its tooltip: the number formats (`num`, `pct`), the ability,
// passive and find sentences built from the tables and the run's numbers, the styled text element
// the screens spawn (`text`), the HUD's level line, the rank numbers of an owned ability and the
// tooltip system (`icon_tooltip`) that shows the lines of whatever HUD icon the pointer rests on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::skarrow {
struct Run;
struct HeroStats;
struct Strings;
struct MobilityDef;
}  // namespace quarnel_app::skarrow

namespace quarnel_app::skarrow::hud {

// --- numbers -------------------------------------------------------------------------------------

// A whole number when x is within 0.05 of its rounding (halves away from zero), else one decimal.
std::string num(float x);
// num(100 × x) and a percent sign.
std::string pct(float x);

// --- text elements -------------------------------------------------------------------------------

// One styled text: the font at the size in normal weight, the colour, an opaque black shadow
// offset by (1.5, 1.5) px.
struct TextElement {
    engine::Text text;
    engine::TextFont font;
    engine::TextShadow shadow;
};
TextElement text(const std::string& font, std::string_view s, float size, glm::vec4 colour);
// Writes `s` into a text node only when it shows something else (a quiet frame leaves the node
// unmarked); the first span's colour stays.
void put_text(engine::Mut<engine::Text>& t, std::string_view s);
// Writes `s` into a text node whatever it shows, marking it changed; the first span's colour stays.
void write_text(engine::Mut<engine::Text>& t, std::string_view s);

// The HUD's level line: "Level 1" (gold, `LevelText`), "Kills 0" (white, `KillText`) and an empty
// gold `RungText`, at size 14, spawned in that order under `parent`.
void the_level_line(engine::Commands& commands, engine::Entity parent, const HudFont& font);

// --- ability, passive and find texts -------------------------------------------------------------

// An owned ability's numbers at a rank (1 to 8) with the hero's statistics; class synergies play
// no part.
struct RankNumbers {
    float damage = 0;
    float dps = 0;
    std::uint32_t count = 0;
    float radius = 0;
    float duration = 0;
    float cooldown = 0;  // seconds
    bool operator==(const RankNumbers&) const = default;
};
RankNumbers rank_numbers(const data::AbilityDef& def, std::uint32_t rank, const HeroStats& stats);

// The row's own name, else its spell's name from the catalog, else its id with spaces.
std::string ability_name(const ui_action::Spells* spells, const data::AbilityDef& def);
// The one-sentence description of the ability at these numbers.
std::string ability_body(const data::AbilityDef& def, const RankNumbers& n);
// The passive's effect sentence for an amount.
std::string passive_text(data::Stat stat, float amount);
// A statistic's label ("All damage") and its value as shown (num for Regen and Armor, else pct).
std::string_view stat_label(data::Stat stat);
std::string stat_value(data::Stat stat, float amount);
// The find's stats: "label value" joined with ", ".
std::string item_line(const data::WeaponDef& find);

// --- the tooltip ---------------------------------------------------------------------------------

// Tooltip colours: white (linear), the served game's description gold, dim grey and grey (sRGB).
glm::vec4 tip_white();
glm::vec4 tip_gold();
glm::vec4 tip_dim_grey();
glm::vec4 tip_grey();

// One line of a tooltip: a left text and an optional right text flush right on the same row.
struct TipLine {
    std::string left;
    std::optional<std::string> right;
    glm::vec4 right_colour{1.0f};
    glm::vec4 left_colour{1.0f};
    float size = 12;
    bool operator==(const TipLine&) const = default;
};

// The lines for a hover target in this run; none when its index lies past the run's lists or the
// mobility ability is hovered while the run has none.
std::optional<std::vector<TipLine>> tip_lines(TipFor target, const Run& run, const Strings& strings,
                                              const ui_action::Spells* spells);

// Where the box goes for an icon (physical centre and size, logical-per-physical scale): 4 px below
// the icon's bottom-left corner, moved left or up so that a box of `box` logical size stays inside a
// window of `window` logical size.
std::pair<float, float> tooltip_place(glm::vec2 icon_centre, glm::vec2 icon_size, float inverse_scale,
                                      glm::vec2 box, glm::vec2 window);

// The tooltip system's state between frames: the box and its body once made, and the content the
// body's rows were last built for.
struct TooltipState {
    std::optional<std::pair<engine::Entity, engine::Entity>> box;
    std::optional<std::pair<TipFor, std::uint32_t>> last;
};

// Overlay system: shows, places and fills the tooltip box (see hud_tips.cpp).
engine::SystemConfigs make_icon_tooltip();

}  // namespace quarnel_app::skarrow::hud
