// Rain and snow: CPU-simulated drops around the camera. Drops are spawned in batches (packets of up
// to 6144) released by time, fall with a drift, leave short-lived splashes ("patters") where they
// reach the ground, and are drawn into the effect lane as streaks, splash sprites and flakes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "quarnel_world/particles/quads.hpp"
#include "quarnel_world/weather/state.hpp"

namespace quarnel_world::weather::precip {

inline constexpr float kCell = 1.0416666f;
inline constexpr size_t kPacketSize = 6144;
inline constexpr size_t kMaxPatters = 6144;
inline constexpr float kPatterLife = 0.25f;
inline constexpr float kPacketReach2 = 40000.0f;
inline constexpr size_t kMaxDrawnDrops = 131072;

struct KindConstants {
    float full_rate;
    float top;
    float retire2;
    size_t cap;
    float half_extent;
    float fall(float d, float u) const;
    float drift(float d, float u) const;
    float spread(float d) const;
    bool snow;
};
const KindConstants& constants(uint8_t kind);  // rain (1) or snow (2)

struct Drop {
    int32_t cell_x = 0, cell_z = 0;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float ground_y = 0;
    float age = 0;
};
struct Pending {
    Drop drop;
    float release_at = 0;
};
struct Batch {
    std::vector<Pending> entries;
    glm::vec3 origin{0.0f};
    float opened_at = 0, closes_at = 0;
    uint32_t count = 0;
};
struct Patter {
    glm::vec3 position{0.0f};
    float age = 0;
    uint8_t variant = 0;
};

struct Pool {
    std::vector<Drop> drops;
    std::vector<Batch> packets;
    std::vector<Patter> patters;
    std::optional<Batch> pending;

    // Drops the open batch and every packet not closed before `elapsed`.
    void cut(float elapsed);
    size_t pending_len() const;
};

// One xorshift32 step of the shared generator as a uniform value in [0, 1).
float uniform(uint32_t& rng);

// Distance straight down from a point to solid ground (collision mask 3) within `reach`, or none.
using GroundRay = std::function<std::optional<float>(glm::vec3 origin, float reach)>;

int32_t cell_of(float v);

struct HeightCache {
    std::map<std::pair<int32_t, int32_t>, float> cells;
    float top = 0;
    float ground_y(float x, float z, float top, const GroundRay& ray);
};

struct WeatherWind {
    bool has_last = false;
    glm::vec3 last_position{0.0f};
    glm::quat tilt{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat lean{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<std::pair<float, glm::vec3>> samples;
    glm::vec3 velocity{0.0f};
    float yaw = 0;
    glm::vec3 dir{0.0f, 0.0f, -1.0f};

    void update(glm::vec3 position, glm::vec3 forward, float player_speed, float dt);
};

// One simulation step of one pool.
void run_kind(Pool& pool, uint8_t kind, const WeatherState& weather, const WeatherWind& wind, HeightCache& heights,
              const GroundRay& ray, uint32_t& rng, float now, float dt, glm::vec3 camera);

using particles::quads::Vertex;
void push_streaks(const std::vector<Drop>& drops, const glm::quat& tilt, glm::vec3 eye, std::vector<Vertex>& out);
void push_patters(const std::vector<Patter>& patters, glm::vec3 right, glm::vec3 up, std::vector<Vertex>& out);

struct FlakeCamera {
    glm::vec3 eye{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, -1};
    float k = 0;  // tan(fov / 2) / 800
};
void push_flake(const FlakeCamera& cam, glm::vec3 position, float alpha, std::vector<Vertex>& out);
void push_flakes(const FlakeCamera& cam, const Pool& snow, std::vector<Vertex>& out);

// Diagnostic summaries of a pool around the camera; empty for an empty pool.
std::string census(const std::vector<Drop>& drops, glm::vec3 camera, glm::vec3 heading, float speed, uint32_t frames);
std::string profile(const std::vector<Drop>& drops, glm::vec3 camera, bool snow);

}  // namespace quarnel_world::weather::precip
