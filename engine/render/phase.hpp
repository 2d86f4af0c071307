// Render phases: per view, the items to draw in each phase, with the draw functions that draw them.
// 3-D opaque and mask phases are sorted by pipeline, draw function and batch (state changes only
// when it must), then by sort key; 2-D ones, which have no depth test, by pipeline, draw function
// and sort key (their z order); transparent ones by their sort key alone, ascending
// (callers give farther items smaller keys), keeping the order of equal keys.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/gpu/encoder.hpp"

namespace engine::render {

struct ExtractedView;

enum class Phase : uint8_t { Opaque3d, AlphaMask3d, Transparent3d, Opaque2d, AlphaMask2d, Transparent2d };
inline constexpr size_t phase_count = 6;

struct PhaseItem {
    Entity entity;
    float sort = 0;
    gpu::PipelineId pipeline = 0;
    uint32_t draw_fn = 0;
    uint32_t first = 0, count = 0;
    uint64_t extra = 0;
    // Items of one pipeline and draw function with the same batch (the mesh path: material and
    // mesh) sort next to each other in 3-D opaque and mask phases, so they can be drawn as one.
    uint64_t batch = 0;
    // How many items this one draws, itself included: the draw loop moves on by this many (a run
    // merged into one call in a sorted phase). 0 counts as 1.
    uint32_t span = 1;
};

// Draws one item; the pass already has the item's pipeline. False: the item could not be drawn.
using DrawFn = std::function<bool(gpu::RenderPass&, const PhaseItem&, const ExtractedView&, World& render_world)>;

class Phases {
public:
    std::vector<PhaseItem>& of(Entity view, Phase p) { return items_[view][size_t(p)]; }
    const std::vector<PhaseItem>* find(Entity view, Phase p) const {
        auto it = items_.find(view);
        return it == items_.end() ? nullptr : &it->second[size_t(p)];
    }
    uint32_t add_draw_fn(Phase, DrawFn f) {
        fns_.push_back(std::move(f));
        return uint32_t(fns_.size() - 1);
    }
    const DrawFn* draw_fn(uint32_t id) const { return id < fns_.size() ? &fns_[id] : nullptr; }
    void sort();
    // Forgets the items (every frame, before queueing); draw functions stay. A view that had items
    // keeps its lists' room for the next frame; one that had none is dropped.
    void clear();

private:
    std::map<Entity, std::array<std::vector<PhaseItem>, phase_count>> items_;
    std::vector<DrawFn> fns_;
};

}  // namespace engine::render
