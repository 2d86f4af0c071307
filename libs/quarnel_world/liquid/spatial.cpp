#include "quarnel_world/liquid/spatial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_world/liquid/query.hpp"

namespace quarnel_world::liquid {

int32_t water_cell(float v) {
    const float f = std::floor(v / kWaterCell);
    if (!(f == f)) return 0;
    if (f <= float(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (f >= float(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return int32_t(f);
}

const std::vector<engine::Entity>& WaterIndex::over(float x, float y) const {
    static const std::vector<engine::Entity> none;
    auto it = cells.find(key(water_cell(x), water_cell(y)));
    return it == cells.end() ? none : it->second;
}

std::vector<engine::Entity> WaterIndex::over_box(glm::vec2 lo, glm::vec2 hi) const {
    std::vector<engine::Entity> out;
    const int64_t i0 = water_cell(lo.x), i1 = water_cell(hi.x), j0 = water_cell(lo.y), j1 = water_cell(hi.y);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) {
            auto it = cells.find(key(int32_t(i), int32_t(j)));
            if (it == cells.end()) continue;
            for (engine::Entity e : it->second)
                if (std::find(out.begin(), out.end(), e) == out.end()) out.push_back(e);
        }
    return out;
}

void WaterIndex::insert(engine::Entity e, float min_x, float max_x, float min_y, float max_y) {
    const int64_t i0 = water_cell(min_x), i1 = water_cell(max_x), j0 = water_cell(min_y), j1 = water_cell(max_y);
    for (int64_t i = i0; i <= i1; ++i)
        for (int64_t j = j0; j <= j1; ++j) cells[key(int32_t(i), int32_t(j))].push_back(e);
}

namespace {

void maintain_water_index(engine::RemovedComponents<WaterChunkInfo> removed,
                          engine::Query<engine::Entity, engine::Added<WaterChunkInfo>> added,
                          engine::Query<engine::Entity, const WaterChunkInfo&> chunks, engine::ResMut<WaterIndex> index) {
    if (removed.read().empty() && added.is_empty()) return;
    WaterIndex& idx = index.edit();
    idx.cells.clear();
    for (auto [e, c] : chunks)
        if (c.rect_valid()) idx.insert(e, c.min_x, c.max_x, c.min_y, c.max_y);
}

}  // namespace

void add_maintain_water_index(engine::App& app) {
    app.add_systems(engine::PreUpdate, engine::system<&maintain_water_index>());
}

}  // namespace quarnel_world::liquid
