#include "engine/render/phase.hpp"

#include <algorithm>

namespace engine::render {

void Phases::sort() {
    for (auto& [view, phases] : items_) {
        for (size_t p = 0; p < phase_count; ++p) {
            auto& v = phases[p];
            bool transparent = Phase(p) == Phase::Transparent3d || Phase(p) == Phase::Transparent2d;
            if (transparent)
                std::stable_sort(v.begin(), v.end(), [](const PhaseItem& a, const PhaseItem& b) { return a.sort < b.sort; });
            else
                std::stable_sort(v.begin(), v.end(), [](const PhaseItem& a, const PhaseItem& b) {
                    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
                    if (a.draw_fn != b.draw_fn) return a.draw_fn < b.draw_fn;
                    return a.sort < b.sort;
                });
        }
    }
}

}  // namespace engine::render
