#include "quarnel_world/model_mat/final_pass.hpp"

#include <utility>

namespace quarnel_world::model_mat {

FinalPassTarget FinalPassTarget::resolve(engine::Camera::Output output, std::optional<glm::uvec4> viewport, FinalPassBooks& b) {
    FinalPassTarget t;
    if (output == engine::Camera::Skip) {
        t.source = b.main[b.current];
        t.attachment = b.output;
        t.clear = std::exchange(b.output_unwritten, false);
        t.viewport = viewport;
        return t;
    }
    t.source = b.main[b.current];
    b.current ^= 1;
    t.attachment = b.main[b.current];
    t.clear = true;
    return t;
}

}  // namespace quarnel_world::model_mat
