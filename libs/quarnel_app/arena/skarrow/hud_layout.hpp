// The arena screens' node trees: `setup_hud` builds, once at start-up, the full-window roots (HUD,
// menu, level-up, pause, results) with the HUD's whole tree, and inserts `HudFont` and the
// minimap's state; `apply_ui_scale` keeps the interface scale at the window's logical height over
// 768, so that every length below is authored in px for a window 768 high. The icon slot builder
// (called by the HUD refresh when a row's loadout changes), the tooltip box builder and its row
// builder (called by the tooltip system) spawn the parts that come and go.
//
// Every node is found later through the markers of hud.hpp; no root is ever despawned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace engine::platform {
struct Window;
struct PrimaryWindow;
}  // namespace engine::platform
namespace quarnel_app::glue::backdrop {
struct BackdropEdges;
}
namespace quarnel_app::skarrow::fill {
struct FillMaterial;
}

namespace quarnel_app::skarrow::hud {

struct SweepUiMaterial;  // fill.hpp
struct TipLine;          // hud_text.hpp

// The interface's design height: px are authored for a window this many logical pixels high.
inline constexpr float DESIGN_HEIGHT = 768.0f;

// A node placed over the whole window; the same stacking its children in a column centred both
// ways, `gap` apart (the panels' roots and the arena's notice).
[[nodiscard]] engine::Node full_cover();
[[nodiscard]] engine::Node centred_column(float gap);

// The tooltip box's colour where its textures are missing (sRGB 0.09, 0.09, 0.19, 0.95).
[[nodiscard]] glm::vec4 tooltip_fallback_colour();

// Start-up system: HudFont, the minimap's state with its new image, the five roots and the HUD tree,
// the level-up, pause and results panels' contents. Without the image store no minimap state is
// inserted; without a material store the nodes that would carry such a material get none.
void setup_hud(engine::Commands commands, engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
               engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> sweeps,
               engine::Option<engine::ResMut<engine::Assets<fill::FillMaterial>>> fills);

// The interface scale a window asks for: logical height (physical ÷ the overriding or the system's
// factor) ÷ 768; none when that is not above 0.
[[nodiscard]] std::optional<float> ui_scale_for(const engine::platform::Window& window);

// Overlay system: with exactly one primary window, sets the interface scale to ui_scale_for when it
// differs by more than 0.0001; on quiet frames the resource is not touched (not marked changed).
// Without the node interface (no scale resource) it does nothing.
void apply_ui_scale(
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::ResMut<engine::UiScale>> scale);

// Which row an icon slot belongs to: ability slots are 40 px with a cooldown sweep, passive slots
// 30 px without.
enum class SlotRow : std::uint8_t { Abilities, Passives };

// Spawns under `row` one slot per owned ability or passive of the run, in the run's order: the
// bronze-bordered frame (hover target with TipFor), the icon placeholder with SpellIcon, the sweep
// (abilities: a new SweepUiMaterial at 0, queued, with AbilitySweep) and the rank. `font` is the HUD
// font's path. The caller despawns the row's old children first.
void spawn_icon_slots(engine::Commands& commands, engine::Entity row, SlotRow which, const Run& run,
                      const std::string& font);

// Gives `tooltip` the box's root components (GameTooltip, layout, z-index 1000, hidden, pointer
// pass; the fallback colour when the background or the border is missing) and spawns under it the
// tiled background (when given; tiles at ui_scale × 16 / 64 of the texture), the border rig (when
// given; edge 16, white) and the body. Answers the body (TipBody).
engine::Entity spawn_tooltip(engine::Commands& commands, engine::Entity tooltip,
                             std::optional<engine::Handle<engine::Image>> background, float ui_scale,
                             const glue::backdrop::BackdropEdges* border);

// Spawns under `body` one row per line: the left text and, when the line has one, the right text
// justified right without wrapping. The caller despawns the body's old rows first.
void spawn_tip_rows(engine::Commands& commands, engine::Entity body, const std::vector<TipLine>& lines,
                    const std::string& font);

// The systems as the arena's chains place them.
engine::SystemConfigs make_setup_hud();
engine::SystemConfigs make_apply_ui_scale();

}  // namespace quarnel_app::skarrow::hud
