// The hover probe: a diagnostic that aims the game-object hover at a point chosen by
// QUARNEL_HOVER_PROBE (the window's centre, a fixed point, a sweep over the middle of the window,
// or a lock on the first object it publishes) and logs what the pick found there and why. The aim
// point is shared with the mouse-over tooltip, so the tooltip shows where the probe aims.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"

namespace quarnel_app::target::hover_probe {

enum class AimMode : uint8_t { Off, Centre, Point, Sweep, Lock };

struct Aim {
    AimMode mode = AimMode::Off;
    glm::ivec2 point{0};  // logical pixels, for AimMode::Point
    bool operator==(const Aim&) const = default;
};

// The setting's text: "centre"/"center", "sweep", "lock" or "x,y" (white space trimmed); none for
// anything else.
std::optional<Aim> parse_aim(std::string_view text);
// The setting, read once per process (off when unset or not recognised, with one warning then).
Aim aim();
// The setting is on.
bool armed();
// The shared aim point (logical window coordinates), behind a process-wide lock.
std::optional<glm::vec2> now();
void publish(std::optional<glm::vec2> point);

// The sweep's point for frame counter n over a window of logical size `size`: 35 positions, 7
// columns by 5 rows over the middle half of the window.
glm::vec2 sweep_point(uint64_t n, glm::vec2 size);
// The mode's aim point without a lock (none when off).
std::optional<glm::vec2> mode_point(const Aim& aim, uint64_t n, glm::vec2 size);

// The probe's lock: an entity and a point in its own space, held for good once taken.
struct LockedAim {
    std::optional<std::pair<engine::Entity, glm::vec3>> held;
    void hold(engine::Entity e, const glm::mat4& world, glm::vec3 point);
};

// The last report; a report equal to it is not logged again.
struct ProbeReport {
    std::optional<std::string> last;
    void say(std::string text);
};

// A text in quotes with quotes, backslashes and control characters escaped.
std::string quoted(std::string_view text);

}  // namespace quarnel_app::target::hover_probe

namespace quarnel_app::target {
// For the mouse-over tooltip.
inline bool hover_probe_armed() { return hover_probe::armed(); }
inline std::optional<glm::vec2> hover_probe_point() { return hover_probe::now(); }
}  // namespace quarnel_app::target
