// Placing the sun, the two moons and the star domes each frame: directions from the time-of-day
// lighting, sizes, colours and the fades of weather and night. The systems feed these the camera and
// lighting of the frame.
#pragma once

#include <optional>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace quarnel_world::sun::follow {

// 0.85 x the far clip (else 2550) for the bodies, 0.88 x (else 2640) for the stars.
float body_distance(std::optional<float> perspective_far);
float star_distance(std::optional<float> perspective_far);

// The normalised direction, or none for a zero or non-finite one.
std::optional<glm::vec3> body_direction(glm::vec3 v);
// The shortest rotation turning +Z into -dir, so a quad faces the eye.
glm::quat facing(glm::vec3 dir);
// 0 more than about 45.6 degrees off the view centre, 1 looked at directly.
float view_weight(glm::vec3 forward, glm::vec3 dir);

// The disc fade in storms: floor((1 - min(b, 1)) x 255) / 255 while storming, else 1.
float storm_factor(float storm);
// The second moon's: 0 in clear weather, the storm factor while storming.
float second_moon_storm(float storm);

// The sines of elevation of a disc quad's bottom and top edges, to 1/4096.
std::pair<float, float> disc_span(float dir_y, float size);

// The star domes' alpha: 0 with the sky off or no stars, else trunc(a x 254 + 1) / 255.
float star_alpha(float a, bool sky_off);

// A value to whole 1/255 steps (halves away from zero).
float byte_step(float v);

}  // namespace quarnel_world::sun::follow
