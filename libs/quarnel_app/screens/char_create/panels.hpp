// The three information panels on the right of the character-creation screen: faction, race and
// class, stacked top to bottom, each an icon, a title and a descriptive text in a text area that
// scrolls, on a dark tiled backing inside a glue border, with a scroll bar when its art is loaded.
// The builders only spawn and tag; the refresh fills the texts, icons and tint and drives the
// scroll bar through the markers placed here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"

namespace quarnel_app::glue::art {
struct GlueArt;
struct ScrollArt;
}  // namespace quarnel_app::glue::art

namespace quarnel_app::char_create {

// A panel's kind is the sub value of its markers.
enum class PanelKind : uint8_t { Faction = 0, Race = 1, Class = 2 };

struct PanelSpec {
    PanelKind kind;
    float height;  // glue units
};
// Top to bottom.
inline constexpr std::array<PanelSpec, 3> kInfoPanels = {{
    {PanelKind::Faction, 160},
    {PanelKind::Race, 260},
    {PanelKind::Class, 210},
}};

// The stack of the three panels under `parent` (the glue canvas), 20 units in from its top-right
// corner, 240 wide.
void right_stack(engine::Commands& commands, engine::Entity parent, const glue::art::GlueArt& art,
                 const std::string& font, float s);

// One panel's scroll bar: the track images, the up and down arrows and the thumb, all addressing
// `text_area`. `height` is the panel's height in glue units.
void scrollbar(engine::Commands& commands, engine::Entity panel, const glue::art::ScrollArt& art,
               engine::Entity text_area, float height, float s);

}  // namespace quarnel_app::char_create
