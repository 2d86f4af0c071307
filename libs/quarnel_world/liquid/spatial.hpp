// The water index: liquid surface entities hashed into 33.333332-yard cells of served
// coordinates, so that a point finds its candidate surfaces in one look-up. Rebuilt wholesale in
// the pre-update schedule of a frame after surfaces came or went.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"

namespace engine {
class App;
}

namespace quarnel_world::liquid {

inline constexpr float kWaterCell = 33.333332f;
inline const engine::SetLabel SubmersionVerdict = engine::declare_set("quarnel_world::liquid::SubmersionVerdict");

// floor(v / 33.333332), saturating (NaN gives 0).
int32_t water_cell(float v);

struct WaterIndex {
    struct KeyHash {
        size_t operator()(uint64_t k) const { return std::hash<uint64_t>{}(k * 0x9E3779B97F4A7C15ull); }
    };
    std::unordered_map<uint64_t, std::vector<engine::Entity>, KeyHash> cells;

    static uint64_t key(int32_t i, int32_t j) { return (uint64_t(uint32_t(i)) << 32) | uint32_t(j); }
    const std::vector<engine::Entity>& over(float x, float y) const;
    std::vector<engine::Entity> over_box(glm::vec2 lo, glm::vec2 hi) const;
    void insert(engine::Entity e, float min_x, float max_x, float min_y, float max_y);
};

// Pre-update: maintain_water_index.
void add_maintain_water_index(engine::App& app);

}  // namespace quarnel_world::liquid
