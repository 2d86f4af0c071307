// The precipitation's place in the frame: the resources that hold the two pools, the mist and the
// shared generator, the weather textures, whether the camera counts as indoors, and the systems
// that set them up, simulate them after the weather tick and draw them into the effect lane.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/render/image.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/weather/mist.hpp"
#include "quarnel_world/weather/precip.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace engine {
class App;
}

namespace quarnel_world::weather::precip {

struct Precip {
    Pool rain, snow;
    mist::Mist mist;
    uint32_t rng = 0x9e3779b9u;
};

// Streaks, rain splashes, flakes, mist; in this order.
struct PrecipAssets {
    engine::Handle<engine::Image> streak, splash, flake, mist;
};
inline constexpr std::array<const char*, 4> kTexturePaths{
    "mpq://textures/weather/raindrop01.blp", "mpq://textures/weather/raindropsplash01.blp",
    "mpq://textures/weather/snowflake01.blp", "mpq://textures/weather/snowmist01.blp"};

// True while the camera stands in a building's room that shows no exterior: no rain falls there.
struct WeatherIndoors {
    bool value = false;
    bool operator==(const WeatherIndoors&) const = default;
};
bool indoors_for_weather(const wmo_portal::CameraInteriorClaim& claim);

// The collision world's ray straight down against the walk and default layers (mask 3), nothing
// excluded; none without a collision world.
GroundRay ground_ray(const collision::CollisionWorld* world);

// The camera block of one frame's draw, from the world camera's world transform.
struct DrawCamera {
    glm::vec3 eye{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, -1};
    float flake_k = 0.41421357f / 800.0f;
    bool flakes = false;  // the viewport's width is known and not zero
};

// Appends the frame's draws (streaks, splashes, flakes, mist) to the lane.
void draw_precip(const Precip& precip, const PrecipAssets& assets, const WeatherWind& wind, glm::vec3 fog_color,
                 engine::Entity camera, const DrawCamera& view, lane::EffectQuads& quads);

// The lines of the once-a-second pool summary (empty when there is nothing to say).
std::vector<std::string> diagnostics(const Precip& precip, const WeatherState& weather, const WeatherWind& wind,
                                     glm::vec3 camera, glm::vec3 forward, uint32_t frames);

// Adds the resources and systems; called by the weather plug-in.
void register_precip(engine::App& app);

}  // namespace quarnel_world::weather::precip
