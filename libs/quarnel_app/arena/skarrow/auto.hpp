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
#include <memory>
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
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/phase.hpp"
#include "quarnel_app/arena/skarrow/run.hpp"

namespace quarnel_app::skarrow::enemies {
struct Enemy;
}
namespace quarnel_app::ui_text::engine {
struct SheetResidency;
}

namespace quarnel_app::skarrow::auto_ {

// The driver's settings and state (resource); only present while auto-play is on.
struct Auto {
    std::vector<std::string> captured;              // names taken by capture_once, for the whole program
    std::vector<const data::WeaponDef*> find_queue;  // finds still to hand over, in order
    std::optional<std::string> shots;               // screenshot folder; none: no screenshots
    bool bag_visit = false;
    float bag_timer = 0.0f;  // real seconds left before the scheduled bag visit
    bool find_due = false;
    float find_at = 0.0f;  // run clock of the next hand-over
    std::uint32_t class_index = 0;  // 0 to 8, the class table's order
    std::uint32_t zone_index = 0;   // 0 to 16, the zone table's order
    std::uint32_t frames = 0;       // since the last status line
    float phase_time = 0.0f;        // real seconds since the driver last reset it
    float shot_timer = 3.0f;
    std::uint32_t shot_count = 0;
    float status_timer = 0.0f;
    glm::vec3 steer{0.0f};  // unit length or zero, y always 0
    float avoid_radius = 7.0f;
    float avoid_weight = 3.0f;
    std::uint32_t finds_seen = 0;  // the run's finds at the last bag visit
    bool idle = false;
    bool all = false;
    bool late = false;
    bool evolve = false;
    // The text engine's residency counts, once it exists: a capture tells how many glyph cells its
    // frame drew before they were on the sheet texture (0 when every text was drawn whole).
    std::shared_ptr<const ui_text::engine::SheetResidency> residency;

    // Once per name for the whole program: saves the primary window as "{name}.png" in the shots
    // folder and logs "skarrow auto: captured {name} with {n} glyph cells not yet on the sheet", or
    // without one logs "skarrow auto: capture {name}".
    void capture_once(engine::Commands& commands, std::string_view name);
    // The weapon row of that exact id, or null.
    static const data::WeaponDef* handed(std::string_view id);
};

// The driver's settings from QUARNEL_SKARROW_AUTO ("class" or "class:option-option"),
// QUARNEL_SKARROW_MAP, QUARNEL_SKARROW_SHOTS and QUARNEL_SKARROW_FIND; none while
// QUARNEL_SKARROW_AUTO is unset or not valid UTF-8. Creates the shots folder (a failure is ignored).
// A class token that names no class plays a warrior and logs a warning listing the classes.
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
