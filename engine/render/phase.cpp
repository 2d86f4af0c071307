#include "engine/render/phase.hpp"

#include <algorithm>

namespace engine::render {

namespace {

// Sort keys in a strict order even when one is not a number (a broken transform): those go last.
bool key_less(float a, float b) {
    if (a != a) return false;
    if (b != b) return true;
    return a < b;
}

// Sorts by `less`, keeping the order of equal items; skipped when the items are in order already,
// as a still scene leaves them.
template <class Less>
void sort_stable(std::vector<PhaseItem>& v, Less less) {
    if (std::is_sorted(v.begin(), v.end(), less)) return;
    std::stable_sort(v.begin(), v.end(), less);
}

}  // namespace

void Phases::clear() {
    for (auto it = items_.begin(); it != items_.end();) {
        bool used = false;
        for (auto& v : it->second) {
            used = used || !v.empty();
            v.clear();
        }
        it = used ? std::next(it) : items_.erase(it);
    }
}

void Phases::sort() {
    for (auto& [view, phases] : items_) {
        for (size_t p = 0; p < phase_count; ++p) {
            auto& v = phases[p];
            if (v.size() < 2) continue;
            const Phase phase = Phase(p);
            if (phase == Phase::Transparent3d || phase == Phase::Transparent2d) {
                sort_stable(v, [](const PhaseItem& a, const PhaseItem& b) { return key_less(a.sort, b.sort); });
            } else if (phase == Phase::Opaque2d || phase == Phase::AlphaMask2d) {
                // No depth test in 2-D: within a pipeline the z order is the drawing order, and
                // items of equal z keep their queueing order (which one lies on top).
                sort_stable(v, [](const PhaseItem& a, const PhaseItem& b) {
                    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
                    if (a.draw_fn != b.draw_fn) return a.draw_fn < b.draw_fn;
                    return key_less(a.sort, b.sort);
                });
            } else {
                sort_stable(v, [](const PhaseItem& a, const PhaseItem& b) {
                    if (a.pipeline != b.pipeline) return a.pipeline < b.pipeline;
                    if (a.draw_fn != b.draw_fn) return a.draw_fn < b.draw_fn;
                    if (a.batch != b.batch) return a.batch < b.batch;
                    return key_less(a.sort, b.sort);
                });
            }
        }
    }
}

}  // namespace engine::render
