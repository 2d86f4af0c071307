#include "quarnel_world/liquid/spatial.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

namespace {

// The cells a world point can lie in: the map spans 17066.666 yards either side of the origin,
// cells -513 to 512. A rectangle reaching past the map is walked only over its part inside, so a
// surface with wild coordinates (a tilted placement lifting absurd heights into x and y) costs at
// most the map's cells instead of billions of them.
constexpr int64_t kMapCellLow = -513, kMapCellHigh = 512;

std::pair<int64_t, int64_t> map_cells(float lo, float hi) {
    return {std::max<int64_t>(water_cell(lo), kMapCellLow), std::min<int64_t>(water_cell(hi), kMapCellHigh)};
}

}  // namespace

const std::vector<engine::Entity>& WaterIndex::over(float x, float y) const {
    static const std::vector<engine::Entity> none;
    auto it = cells.find(key(water_cell(x), water_cell(y)));
    return it == cells.end() ? none : it->second;
}

std::vector<engine::Entity> WaterIndex::over_box(glm::vec2 lo, glm::vec2 hi) const {
    std::vector<engine::Entity> out;
    const auto [i0, i1] = map_cells(lo.x, hi.x);
    const auto [j0, j1] = map_cells(lo.y, hi.y);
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
    const auto [i0, i1] = map_cells(min_x, max_x);
    const auto [j0, j1] = map_cells(min_y, max_y);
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
