// The records of user-placed frames that the host keeps in the per-character layout file: each
// frame the player moved or resized, with its anchors expressed by frame names and its set size.
// Reading and writing the file and applying the records on load are the host's work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model/fwd.hpp"

namespace quarnel_ui::script::layout_cache {

// One anchor of a saved frame.
struct LayoutPoint {
    std::string point;
    std::string relative_point;
    std::optional<std::string> relative_to;  // none: the screen
    float x = 0;
    float y = 0;
    bool operator==(const LayoutPoint&) const = default;
};

// One user-placed frame: its global name, its anchors in anchor order and the size of its layout
// input (width, height; the set size, not the resolved rectangle).
struct FrameLayout {
    std::string name;
    std::vector<LayoutPoint> points;
    std::pair<float, float> size{0, 0};
    bool operator==(const FrameLayout&) const = default;
};

// "TOPLEFT", "TOP", "TOPRIGHT", "LEFT", "CENTER", "RIGHT", "BOTTOMLEFT", "BOTTOM", "BOTTOMRIGHT"
// for points 0 to 8; none for any other number.
std::optional<std::string_view> point_name(uint8_t point);

// The anchor with its target by name: target 0 (the screen) gives no name; any other target must
// be a live frame with a global name. None when it is not (a region, a dead or unnamed frame), or
// when a point number has no name.
std::optional<LayoutPoint> saved_point(const model::Model& model, const layout::Anchor& anchor);

// The records of the live frames that are user placed and movable or resizable, have a global name
// and a layout input whose every anchor converts; sorted by name byte-wise, stable.
std::vector<FrameLayout> user_placed_layouts(const model::Model& model);

}  // namespace quarnel_ui::script::layout_cache
