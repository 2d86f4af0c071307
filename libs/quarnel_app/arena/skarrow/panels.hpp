// The arena's panels over the world and the HUD: the trees of the level-up, pause and results panels
// (built once, right after their roots), the bag panel (built anew whenever the bag or its cursor
// changes), which root shows in which phase, and the values of the results panel.
//
// Every system finds its nodes through the markers of hud.hpp and writes a text, visibility or
// display only when the value differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/arena/skarrow/hud.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::progress {
struct Progress;
}

namespace quarnel_app::skarrow::hud {

// The position of the selected find in the run's bag (resource); 0 at start.
struct BagCursor {
    std::size_t index = 0;
};

// --- the panel trees -----------------------------------------------------------------------------

// The level-up panel's children under `root`: the light rays (a conic gradient that the card
// screen turns through their interface transform), the title, `LevelUpSub`, `OfferRow` and the
// hint line.
void build_level_up_panel(engine::Commands& commands, engine::Entity root, const HudFont& font);
// The pause panel's children under `root`: the title and the three buttons.
void build_pause_panel(engine::Commands& commands, engine::Entity root, const HudFont& font);
// The results panel's children under `root`: title, result line, the five stat cards, statistics
// line, task line (hidden) and the two buttons.
void build_results_panel(engine::Commands& commands, engine::Entity root, const HudFont& font);
// A new bag panel root carrying `LoadoutPanel` for the run's bag revision and `cursor`, with its sheet.
engine::Entity spawn_loadout_panel(engine::Commands& commands, const Run& run, std::size_t cursor, const HudFont& font);
// The sheet of a bag panel under `root`: the heading, wielded and carried lines, the finds with the
// one under `cursor` in gold (or the empty-bag sentence), and the help line.
void build_loadout_sheet(engine::Commands& commands, engine::Entity root, const Run& run, std::size_t cursor,
                         const HudFont& font);

// --- the results values --------------------------------------------------------------------------

// The results' damage: "{:.1}M" from a million, "{:.1}k" from ten thousand, else the rounded whole.
[[nodiscard]] std::string damage_text(double damage);
// The value of the results statistic at `position` (0 survived, 1 level, 2 kills, 3 damage,
// 4 bosses); empty for any other position.
[[nodiscard]] std::string result_stat(const Run& run, std::size_t position);
// What ended the run: the zone's victory text, the ring sentence when the hero fell within 30 s of
// the latest ring, else the horde sentence.
[[nodiscard]] std::string result_line(const Run& run, const Selection& selection);
// The progress notice, the first of newer build, failed save and set-aside file; empty for none.
[[nodiscard]] std::string_view progress_notice(bool newer, bool save_failed, bool set_aside);
// `OverLine`: the result line, then a space and the notice when there is one.
[[nodiscard]] std::string over_line(std::string_view result, std::string_view notice);

// --- systems -------------------------------------------------------------------------------------

// The five roots' visibility and display.
struct PanelRoots {
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<MenuRoot>> menu;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<HudRoot>> hud;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<LevelUpRoot>> level_up;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<PauseRoot>> pause;
    engine::Query<engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<OverRoot>> over;
    using bundle = engine::Bundle<decltype(menu), decltype(hud), decltype(level_up), decltype(pause), decltype(over)>;
};

// The results panel's texts that this file writes.
struct ResultTexts {
    engine::Query<const OverStat&, engine::Mut<engine::Text>> stats;
    engine::Query<engine::Mut<engine::Text>, engine::With<OverLine>, engine::Without<OverStat>> line;
    engine::Query<engine::Mut<engine::Text>, engine::Mut<engine::Visibility>, engine::Mut<engine::Node>, engine::With<OverTasks>,
                  engine::Without<OverStat>, engine::Without<OverLine>>
        tasks;
    using bundle = engine::Bundle<decltype(stats), decltype(line), decltype(tasks)>;
};

void show_panels(engine::Res<engine::State<Phase>> phase, PanelRoots roots);
void refresh_results(engine::Res<Run> run, engine::Res<Selection> selection,
                     engine::Option<engine::Res<progress::Progress>> progress, ResultTexts texts);
void refresh_loadout(engine::Commands commands, engine::Res<Run> run, engine::Res<BagCursor> cursor,
                     engine::Option<engine::Res<HudFont>> font,
                     engine::Query<engine::Entity, const LoadoutPanel&> panels);
void dismiss_loadout(engine::Commands commands, engine::Query<engine::Entity, engine::With<LoadoutPanel>> panels);

// The systems as the arena's chains place them.
engine::SystemConfigs make_show_panels();
engine::SystemConfigs make_refresh_results();
engine::SystemConfigs make_refresh_loadout();
engine::SystemConfigs make_dismiss_loadout();

}  // namespace quarnel_app::skarrow::hud
