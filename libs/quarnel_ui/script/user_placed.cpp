// The user-placed frame records for the per-character layout file.
#include "quarnel_ui/script/user_placed.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::layout_cache {

namespace user_placed_detail {

// The position in the array is the point number, so 4 gives "CENTER"; reordering the names would
// change what every saved anchor means.
constexpr std::array<std::string_view, 9> point_names{"TOPLEFT", "TOP",        "TOPRIGHT", "LEFT",       "CENTER",
                                                      "RIGHT",   "BOTTOMLEFT", "BOTTOM",   "BOTTOMRIGHT"};

}  // namespace user_placed_detail

std::optional<std::string_view> point_name(uint8_t point) {
    if (point >= user_placed_detail::point_names.size()) return std::nullopt;
    return user_placed_detail::point_names[point];
}

std::optional<LayoutPoint> saved_point(const model::Model& model, const layout::Anchor& anchor) {
    const auto point = point_name(anchor.point);
    const auto relative_point = point_name(anchor.relative_point);
    if (!point || !relative_point) return std::nullopt;
    LayoutPoint saved{std::string(*point), std::string(*relative_point), std::nullopt, anchor.x, anchor.y};
    if (anchor.target == 0) return saved;
    // The target goes from id to frame handle to arena record, and each look-up can come back
    // empty. The name is copied into the result, so the record does not depend on the frame
    // afterwards.
    const auto frame = model.frames_by_id.get(anchor.target);
    if (!frame) return std::nullopt;
    const widget::Frame* record = model.arena.frame(*frame);
    if (!record || !record->name) return std::nullopt;
    saved.relative_to = *record->name;
    return saved;
}

std::vector<FrameLayout> user_placed_layouts(const model::Model& model) {
    std::vector<FrameLayout> records;
    for (const auto& [handle, frame] : model.arena.iter_frames()) {
        if (!frame.user_placed || !(frame.movable || frame.resizable) || !frame.name) continue;
        // The size and anchors come from the layout input, so a frame without one has nothing to
        // save.
        const auto input = model.layout_inputs.find(handle);
        if (input == model.layout_inputs.end()) continue;
        FrameLayout record{*frame.name, {}, {input->second.width, input->second.height}};
        record.points.reserve(input->second.anchors.size());
        // One anchor that cannot be converted drops the whole frame: with two of three anchors
        // saved, the frame could be placed differently on load.
        bool complete = true;
        for (const layout::Anchor& anchor : input->second.anchors) {
            auto point = saved_point(model, anchor);
            if (!point) {
                complete = false;
                break;
            }
            record.points.push_back(std::move(*point));
        }
        if (complete) records.push_back(std::move(record));
    }
    // std::string compares its bytes as unsigned char, a prefix first.
    std::ranges::stable_sort(records, {}, &FrameLayout::name);
    // Frames that share a name are all kept, in the order the arena yielded them.
    return records;
}

}  // namespace quarnel_ui::script::layout_cache

namespace quarnel_ui::script {

std::vector<layout_cache::FrameLayout> UiScript::user_placed_layouts() const {
    // The temporary borrow lasts until the end of the full expression, and by then the records own
    // copies of their strings.
    return layout_cache::user_placed_layouts(*model::host_borrow(lua()));
}

}  // namespace quarnel_ui::script
