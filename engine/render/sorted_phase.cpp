/*
 * Inverts the camera matrix once per view, so that each depth costs one dot product, and writes
 * batch ranges whose span is never below one item.
 */
#include "engine/render/sorted_phase.hpp"

namespace engine::render {

ViewRangefinder::ViewRangefinder(const glm::mat4& world_from_view) {
    const glm::mat4 view_from_world = glm::inverse(world_from_view);
    // glm indexes by column first, so element 2 of the four columns makes up one row.
    row_ = glm::vec4(view_from_world[0][2], view_from_world[1][2], view_from_world[2][2], view_from_world[3][2]);
}

float ViewRangefinder::view_z(glm::vec3 p) const { return glm::dot(row_, glm::vec4(p, 1.0f)); }

void set_batch_range(PhaseItem& item, uint32_t first, uint32_t count) {
    item.first = first;
    item.count = count;
    item.span = count == 0 ? 1 : count;
}

}  // namespace engine::render
