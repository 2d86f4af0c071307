#include "engine/render/phase.hpp"

#include <algorithm>

namespace engine::render {

void Phases::sort() {
    for (auto& [view, phases] : items_) {
        for (size_t p = 0; p < phase_count; ++p) {
            auto& v = phases[p];
            const Phase phase = Phase(p);
            if (phase == Phase::Transparent3d || phase == Phase::Transparent2d) {
                std::stable_sort(v.begin(), v.end(), [](const PhaseItem& a, const PhaseItem& b) { return a.sort < b.sort; });
            } else if (phase == Phase::Opaque2d || phase == Phase::AlphaMask2d) {
                // No depth test in 2-D: within a pipeline the z order is the drawing order.
                std::stable_sort(v.begin(), v.end(), [](const PhaseItem& a, const PhaseItem& b) {
                    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
                    if (a.draw_fn != b.draw_fn) return a.draw_fn < b.draw_fn;
                    if (a.sort != b.sort) return a.sort < b.sort;
                    return a.batch < b.batch;
                });
            } else {
                std::stable_sort(v.begin(), v.end(), [](const PhaseItem& a, const PhaseItem& b) {
                    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
                    if (a.draw_fn != b.draw_fn) return a.draw_fn < b.draw_fn;
                    if (a.batch != b.batch) return a.batch < b.batch;
                    return a.sort < b.sort;
                });
            }
        }
    }
}

}  // namespace engine::render
