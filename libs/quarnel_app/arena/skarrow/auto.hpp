// The arena's auto-play driver: with QUARNEL_SKARROW_AUTO set it picks the class and zone in the
// menu, starts runs one after another, steers the hero (to gems, away from crowds, back toward the
// zone's centre), answers the level-up cards at random, hands over a scripted list of finds and
// equips them through the bag, can start a run with a late-game build, takes named and numbered
// screenshots and logs a status line every ten seconds. Abilities still cast themselves; the driver
// never casts.
//
// `plan` runs before the input stage and writes `Auto::steer`, which the hero's movement takes in
// place of the player's input; `drive` runs after hud::keys and before hud::refresh_menu and does
// everything else. The module is `auto` in the arena's own words; `auto_` here, since `auto` is a
// keyword.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/schedule.hpp"
#include "quarnel_app/arena/skarrow/auto_state.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::enemies {
struct Enemy;
}

namespace quarnel_app::skarrow::auto_ {

// The driver's settings from QUARNEL_SKARROW_AUTO ("class" or "class:option-option"),
// QUARNEL_SKARROW_MAP, QUARNEL_SKARROW_SHOTS and QUARNEL_SKARROW_FIND; none while
// QUARNEL_SKARROW_AUTO is unset or not valid UTF-8. Creates the shots folder (a failure is ignored).
// A class token that names no class plays a warrior.
[[nodiscard]] std::optional<Auto> from_env();

// The starting build of the options, once after each run start: every class ability (all), ranks
// 8 and the clock at 600 s (late), every passive of the class at rank 3 (evolve).
void set_up_run(const Auto& settings, Run& run);

// One enemy as the status line and the steering see it.
struct Seen {
    glm::vec3 position{0.0f};
    const enemies::Enemy* enemy = nullptr;
};

// The phase's name as the status line writes it.
[[nodiscard]] std::string_view phase_name(Phase phase);
// The boss steps: "{name} {roaring|storming|a storm in the air|whole}" of every living phased boss.
[[nodiscard]] std::vector<std::string> steps(std::span<const Seen> enemies);
// "skarrow auto: {phase} t=…s fps=… alive=… level=… hp=… kills=… damage=… build=[…] held=[…]
// bag=[…] bosses=[…]".
[[nodiscard]] std::string status_line(Phase phase, const Run& run, std::uint32_t frames, std::span<const Seen> enemies);

// The steering of one frame (Auto::steer) for the hero at `hero`, the gems' positions, the enemies,
// the played zone and the real clock's elapsed seconds.
[[nodiscard]] glm::vec3 steering(const Auto& settings, glm::vec3 hero, std::span<const glm::vec3> gems,
                                 std::span<const Seen> enemies, const data::MapDef& zone, double elapsed);

// The systems as the arena's plug-in places them.
engine::SystemConfigs make_plan();
engine::SystemConfigs make_drive();

// The plug-in's last build step: with auto-play on, inserts `Auto` and schedules `plan` before the
// input stage and `drive` after the set of hud::keys (`keys`) and before hud::refresh_menu.
void install(engine::App& app, engine::SetLabel keys);

}  // namespace quarnel_app::skarrow::auto_
