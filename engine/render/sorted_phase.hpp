// The sorted transparent phase of a 3-D view: one list of items (sort key, draw function,
// pipeline) shared by every blended thing of the frame, sorted stably by ascending key and drawn
// in that order. The key of an item is the view-space z of its anchor (negative in front of the
// camera) plus the item's bias, so far things and large negative biases draw first. An item may
// draw a merged run of the items after it (its span); the draw loop then passes over them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/phase.hpp"

namespace engine::render {

// The depth rangefinder of a view: the third row of its view-from-world matrix.
class ViewRangefinder {
public:
    explicit ViewRangefinder(const glm::mat4& world_from_view);
    // View-space z of a world point: negative in front of the camera.
    float view_z(glm::vec3 world) const;
    // The transparent sort key: view_z + bias.
    float sort_key(glm::vec3 world, float bias) const { return view_z(world) + bias; }
    const glm::vec4& row() const { return row_; }

private:
    glm::vec4 row_;
};

// Gives `item` the batch range first..first+count and makes it draw for the count − 1 items that
// follow it (a run merged into one call); count 0 is an empty range drawn as nothing.
void set_batch_range(PhaseItem& item, uint32_t first, uint32_t count);

// Where the draw loop goes after item i: past the items its batch range covers (at least one on).
inline size_t next_item(const std::vector<PhaseItem>& items, size_t i) {
    const uint32_t span = items[i].span == 0 ? 1 : items[i].span;
    const size_t left = items.size() - i;
    return i + (span < left ? span : left);
}

}  // namespace engine::render
