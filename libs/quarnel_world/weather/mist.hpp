// Weather mist: in heavy rain or snow, up to 128 large fog-coloured sprites are born ahead of the
// viewer, stream past against the direction of travel, hug the ground at a fixed clearance along a
// height profile sampled at birth, and fade in and out. Shares the precipitation's generator,
// ground cache and wind.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "quarnel_world/weather/precip.hpp"

namespace quarnel_world::weather::precip::mist {

inline constexpr size_t kMaxNodes = 128;
inline constexpr size_t kMaxProfile = 64;

struct MistNode {
    std::vector<float> profile;  // ground heights along the path, one per ground cell
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float lift = 0;
    float age = 0;
    float life = 0;
    float speed = 0;  // horizontal length of the velocity
};

struct Mist {
    std::vector<MistNode> nodes;
    float budget = 0;  // spawn credit, 0..128
};

void run_mist(Mist& mist, const WeatherState& weather, const WeatherWind& wind, HeightCache& heights,
              const GroundRay& ray, uint32_t& rng, float dt, glm::vec3 camera);

void push_mist(std::vector<Vertex>& out, const std::vector<MistNode>& nodes, glm::vec3 right, glm::vec3 up,
               glm::vec3 camera, glm::vec3 fog_color);

}  // namespace quarnel_world::weather::precip::mist
