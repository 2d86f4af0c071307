// The arena mode's entry into the application: `SkarrowPlugin` inserts the arena's resources,
// registers the phase state `Phase` and places every arena system into fixed chains:
//   input    inside WorldStage::Input, every phase: the hero's buttons, input::gather,
//            gamepad::gather_gamepad, then the aim, mobility, hero and camera systems
//   play     after the input stage, only in Playing and only while the loading cover is down:
//            waves, casting, areas, hits, hazards, marks, loot, gems, vitals
//   screens  after the input stage, every phase: the menu, cards, HUD and panels (hud::keys between
//            hud::buttons and hud::refresh_menu), then the overlays
// The simulation measures time with the virtual clock, which the phase schedules pause in LevelUp,
// Bag and Paused; the camera, the pads and the driver use the real clock. Every step of the chains
// has its maker; a step without one would run as a named empty system.
//
// Files:
//   plugin                   this plug-in and its chains
//   phase                    the top-level mode the screens and systems run in
//   run                      what a run carries between systems: the run, the menu's choices, the one
//                            random generator, the hero's effective statistics
//   data, data_abilities, data_classes, data_zones   the built-in tables and their pure look-ups
//   progress                 the runs, wins and tasks per zone and rung, kept in the per-user folder
//   input, gamepad           the frame's actions from the keyboard, the mouse and the gamepads
//   menu, menu_screen        the start menu: its actions, the remembered pick, the preview hero, its tree
//   hero, mobility           the hero in the world with its camera and vitals; its mobility ability
//   ground                   the terrain heights under the hero, the foes and their strikes
//   unit                     arena units as locally made replicated objects
//   enemies                  the foes of a run: summons, bosses, rings and the field topped up
//   foe                      one foe: its component, its behaviour codes and its making
//   abilities                every owned ability cast on its timer
//   hits, hit_types          the blows on foes, lingering areas and summons, and their records
//   hazard                   the zone hazards: the bombs exploding foes leave
//   loot                     corpses, gems, orbs and weapon finds, and the hero collecting them
//   death                    what a foe's death hands to the loot: the corpse's mark and the drop
//   cards, cards_screen      the level-up cards: the offer, the pick and the card screen
//   hud, hud_layout, hud_refresh, hud_text, hud_tips   the screens' nodes and trees, the in-run HUD,
//                            the texts and the icons' tooltip
//   panels                   the level-up, pause, results and bag panels
//   minimap                  the round minimap in the HUD's corner
//   strings                  the served game's global strings the tooltips quote
//   grade                    the colour grade after tone mapping
//   auto, auto_state         the auto-play driver and its settings and state
//   no_install, notice_card  the arena without a game installation, and its one notice
//   update/                  the self-update: the check, the update file, the installation at exit
//   fill (game floor)        the screens' two interface materials: card-face gradients and vignettes
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "engine/app/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow {

// Carried by every entity a run spawns; the return to the menu despawns them all. Made beside the
// units (unit.hpp), which carry it first.
struct RunEntity;
namespace enemies {
struct Spawner;
}
namespace hits {
struct PendingHits;
}

// Set by the executable's own arena entry point before the start-up sequence.
inline std::atomic<bool> ACTIVE{false};

// The arena runs: ACTIVE, or QUARNEL_SKARROW present with a valid UTF-8 value (also empty).
[[nodiscard]] bool active();

// The phase schedules' clock steps.
void pause(engine::ResMut<engine::VirtualTime> time);
void unpause(engine::ResMut<engine::VirtualTime> time);

// On entering the menu: every run entity goes, the run starts over but keeps its unit serial, the
// wave spawner's tick restarts, blows in flight are dropped, and the menu's selection is bumped so its preview is rebuilt.
void reset_run(engine::Commands commands, engine::Query<engine::Entity, engine::With<RunEntity>> run_entities,
               engine::ResMut<Run> run, engine::ResMut<Selection> selection, engine::ResMut<enemies::Spawner> spawner,
               engine::ResMut<hits::PendingHits> pending);

// True while the loading cover is not raised (or there is none).
[[nodiscard]] engine::Condition cover_down();

// One system of a chain: its name and how to make it; null `make` for a system that is still to
// come, which the plug-in adds as a named empty system.
struct Step {
    std::string_view name;
    engine::SystemConfigs (*make)();
};

extern const std::array<Step, 7> INPUT_CHAIN;
extern const std::array<Step, 11> PLAY_CHAIN;
// Every phase, after the input stage, in no mutual order.
extern const std::array<Step, 2> REAPERS;
// hud::keys sits between hud::buttons and hud::refresh_menu.
extern const std::array<Step, 19> SCREEN_CHAIN;
extern const std::array<Step, 8> OVERLAY_CHAIN;
// After hud::keys: the loadout refresh (only in Bag) and the equipment.
extern const std::array<Step, 1> BAG_AFTER_KEYS;
extern const std::array<Step, 1> AFTER_KEYS;
// No order, no condition.
extern const std::array<Step, 2> FREE;
extern const std::array<Step, 3> STARTUP;

// The entry systems of the phases beyond the clock steps and the menu reset.
extern const std::array<Step, 1> ENTER_LEVEL_UP;
extern const std::array<Step, 1> EXIT_BAG;
extern const std::array<Step, 1> ENTER_GAME_OVER;

struct SkarrowPlugin final : engine::Plugin {
    // Makes the system of a step that has no maker of its own; empty: a named system that does
    // nothing. Tests substitute one that records its runs.
    std::function<engine::SystemConfigs(std::string_view name)> stand_in;

    std::string name() const override { return "quarnel_app::skarrow::SkarrowPlugin"; }
    void build(engine::App& app) override;
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::skarrow
