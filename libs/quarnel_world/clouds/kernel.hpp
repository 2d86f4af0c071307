// The cloud layer's image: 128 x 128 RGBA computed on the CPU from four octaves of animated value
// noise, thresholded by the sky's cloud density and lit by the time-of-day cloud colours with a glow
// toward the sun. Rows are regenerated 32 at a time; a full image advances the noise one phase step.
// The glare code asks it how cloudy the sky is toward a point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/mesh.hpp"

namespace quarnel_world::clouds {

inline constexpr uint32_t kSize = 128;
inline constexpr uint32_t kPixels = kSize * kSize;

// The cloud colours of the time-of-day lighting, by their diagnostic names.
struct CloudColours {
    glm::vec3 sun{0.0f}, slope{0.0f}, gbase{0.0f};
    float bcc = 0;  // the storm weight
    glm::vec3 glow_dir{0.0f};
    float track = 0;  // the cloud glow
    bool operator==(const CloudColours&) const = default;
};

namespace tables {
std::array<float, 256> gradient_table();
std::array<float, 256> fade_table();
extern const std::array<uint8_t, 256> perm;
extern const std::array<uint8_t, 256> alpha;
}  // namespace tables

// The whole part of a value in [0, 512) as the kernel forms it: 512 added, rounded to a float, its
// mantissa bits 14-21 (a value a hair below a whole number counts as that number).
uint8_t byte_of(double v);

// A point relative to the eye to its image position (both 0..128); none for a point at the eye.
std::optional<glm::vec2> image_position(glm::vec3 p);

struct CloudKernel {
    CloudKernel();

    std::vector<uint8_t> mask = std::vector<uint8_t>(kPixels, 0);
    std::vector<float> field = std::vector<float>(kPixels, 0.0f);
    std::vector<glm::vec2> slopes = std::vector<glm::vec2>(kPixels, glm::vec2(0.0f));
    std::array<float, kSize> prev_row{};
    std::vector<uint8_t> rgba;  // 4 bytes a pixel, starting (255, 255, 255, 0)
    uint32_t cursor = 0;
    std::array<float, 256> gradient_table;
    std::array<float, 256> fade_table;
    float timer = 0;
    uint16_t phase = 0;

    void regen(float coverage, uint32_t rows, const CloudColours& colours);
    bool tick(float dt, float coverage, const CloudColours& colours);
    void rebuild(float coverage, const CloudColours& colours);
    void recolor(const CloudColours& colours) { color_band(0, kSize, colours); }
    void color_band(uint32_t first, uint32_t count, const CloudColours& colours);
    // The cloud alpha seen towards a point (relative to the eye), 0..1.
    float coverage(glm::vec3 point) const;
};

struct CloudCoverage {
    CloudCoverage();  // reads QUARNEL_CAPTURE
    CloudKernel kernel;
    bool colours_stored = false;
    CloudColours stored_colours;
    float last_density = 0;
    bool initialized = false;
    bool capture = false;

    float coverage(glm::vec3 point) const { return kernel.coverage(point); }
    // One frame: a full rebuild at the start and on surfacing, in capture runs only on density or
    // colour changes, else 32 rows every 0.1 s. True when the image changed (upload it).
    bool frame(float dt, float density, const CloudColours& colours, bool surfaced);
};

// The low dome the clouds are drawn on: 12 rings of 16 vertices with a fading rim.
engine::Mesh cloud_dome_mesh();

}  // namespace quarnel_world::clouds
