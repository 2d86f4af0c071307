/*
 * Chooses the textures of a view's last pass from the books, which change with each resolve call,
 * and works out from the earlier views whether the output already holds a picture.
 */
#include "quarnel_world/model_mat/final_pass.hpp"

#include <utility>

#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/view.hpp"

namespace quarnel_world::model_mat {

FinalPassTarget FinalPassTarget::resolve(engine::Camera::Output output, std::optional<glm::uvec4> viewport, FinalPassBooks& b) {
    FinalPassTarget t;
    if (output == engine::Camera::Skip) {
        t.source = b.main[b.current];
        t.attachment = b.output;
        // The first direct pass takes the true and clears; the exchange leaves false, so later
        // ones load what is there.
        t.clear = std::exchange(b.output_unwritten, false);
        t.viewport = viewport;
        return t;
    }
    t.source = b.main[b.current];
    // With current at 0 the pass reads main[0] and writes main[1], and the next pass reads
    // main[1].
    b.current ^= 1;
    t.attachment = b.main[b.current];
    t.clear = true;
    return t;
}

std::optional<glm::uvec4> camera_viewport(const engine::render::ExtractedView& v) {
    // A viewport equal to the full target counts as none.
    if (v.viewport == glm::uvec4(0, 0, v.target_size.x, v.target_size.y)) return std::nullopt;
    return v.viewport;
}

bool output_written_before(const engine::render::ExtractedView& view, const engine::render::ViewTarget& t,
                           engine::World& rw, const std::function<bool(const engine::Entity&)>& drew_into_output) {
    const auto* views = rw.res<engine::render::ExtractedViews>();
    const auto* targets = rw.res<engine::render::ViewTargets>();
    if (!views || !targets) return false;
    for (const auto& other : views->views) {
        // Only views listed before this one count, so the walk ends on reaching it.
        if (other.camera == view.camera) return false;
        auto ot = targets->targets.find(other.camera);
        if (ot == targets->targets.end() || ot->second.output != t.output) continue;
        if (other.output == engine::Camera::Write || drew_into_output(other.camera)) return true;
    }
    return false;
}

}  // namespace quarnel_world::model_mat
