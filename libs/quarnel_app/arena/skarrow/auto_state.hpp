// The auto-play driver's settings and state, apart from the driver: the hero's movement reads the
// steering from it, and the driver's systems read the hero, so the resource stands between them.
// Its two functions are the driver's and live with it (auto.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"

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

    // Once per name for the whole program: saves the primary window as "{name}.png" in the shots
    // folder, or without one logs "skarrow auto: capture {name}".
    void capture_once(engine::Commands& commands, std::string_view name);
    // The weapon row of that exact id, or null.
    static const data::WeaponDef* handed(std::string_view id);
};

}  // namespace quarnel_app::skarrow::auto_
