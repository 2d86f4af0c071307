// The lane's half of drawing: after the engine sorted a view's transparent phase, consecutive lane
// items that share pipeline, texture, light buffer and parameters become one indexed draw. The
// first item of a run takes the run's batch range; the engine's draw loop passes over the rest.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/phase.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_world::lane {

struct MergedDraw {
    uint32_t first = 0, end = 0;  // index range
    LightBuffer light;
    uint32_t params_offset = 0;
    engine::AssetId<engine::Image> texture;
};

// The parameter block of a draw (32 bytes, uniform layout): fog (mode, forced flag, start, end) and
// the clip rectangle (whole target when z <= x).
struct EffectParams {
    std::array<float, 4> fog{};
    std::array<float, 4> clip{};
};
static_assert(sizeof(EffectParams) == 32);

// The frame's parameter entries: the six standard ones (one per fog mode), then one per distinct
// (fog mode, rectangle) of the clipped draws, at most 64 of those; offsets are multiples of the
// uniform offset `alignment`. The map of clipped entries lives for this one build (one frame).
struct ParamTable {
    std::vector<uint8_t> bytes;
    std::array<uint32_t, kFogModes> fog_offsets{};
    std::map<std::pair<uint8_t, std::array<uint32_t, 4>>, uint32_t> clipped;
    uint32_t offset_of(const EffectDraw& d) const;
};
inline constexpr size_t kMaxClipEntries = 64;
EffectParams standard_params(EffectFog fog);
ParamTable build_params(std::span<const EffectDraw> draws, uint32_t alignment);

// Appends the indices of a draw: one per vertex of a triangle list; 0,1,2 0,2,3 per quad.
void append_draw_indices(const EffectDraw& d, std::vector<uint32_t>& indices);

// Walks one view's sorted items: lane items (draw function `lane_fn`) get their batch ranges into
// `merged`; indices and merged draws are appended. Items of other draw functions close the open
// run. `pipeline_of` gives no pipeline difference beyond the item's own id.
struct RunTrace {
    std::vector<std::string> lines;
};
void merge_runs(std::vector<engine::render::PhaseItem>& items, uint32_t lane_fn, std::span<const EffectDraw> draws,
                const ParamTable& params, std::vector<uint32_t>& indices, std::vector<MergedDraw>& merged,
                RunTrace* trace = nullptr);

}  // namespace quarnel_world::lane
