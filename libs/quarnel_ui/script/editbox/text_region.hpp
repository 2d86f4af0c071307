// The font string through which an edit box shows its text: created on demand or adopted from an
// interface file, given the displayed text (masked for password boxes), justified and seated; and
// the focused box's caret and selection geometry for the host's painter.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox {

// One selected stretch of one row, in x offsets from the row's start.
struct SelectionSpan {
    size_t row = 0;
    float x0 = 0;
    float x1 = 0;
    bool operator==(const SelectionSpan&) const = default;
};

// The draw data of the focused edit box.
struct EditBoxTextUi {
    std::vector<SelectionSpan> selection_spans;
    size_t scroll_start = 0;  // displayed-text offset of the first visible byte
    size_t caret_row = 0;
    std::array<float, 4> selection_color{};
    widget::RegionHandle text_region{};
    float caret_x = 0;
    float row_height = 0;
    bool multi_line = false;
    bool caret_visible = false;
    bool operator==(const EditBoxTextUi&) const = default;
};

// The box's text region, created when missing (a font string on OVERLAY whose justification is
// LEFT with TOP for a multi-line box, MIDDLE otherwise; its creation makes the next layout full);
// none for a handle that is not a live edit box or when the region cannot be created.
std::optional<widget::RegionHandle> ensure_text_region_in(model::Model& model, widget::FrameHandle box);
std::optional<widget::RegionHandle> ensure_text_region(lua_State* L, widget::FrameHandle box);

// Copies the displayed text into the text region and queues the region for measuring.
void sync_text_region(lua_State* L, widget::FrameHandle box);
void sync_text_region_in(model::Model& model, widget::FrameHandle box);

// Ensures the text region and seats it inside the box's text insets.
void reseat_text_region(lua_State* L, widget::FrameHandle box);
// Stores the insets (left, right, top, bottom) and re-seats; nothing for other frames.
void set_text_insets(lua_State* L, widget::FrameHandle box, float left, float right, float top, float bottom);

// Lua-facing forms taking the frame object at `frame_index` (and a font string object at
// `region_index`); errors of handle resolution are returned.
// Re-justifies and re-seats an existing text region after the multi-line flag changed.
Step refresh_text_region(lua_State* L, int frame_index);
// Makes a declared font string the box's text region.
Step adopt_text_region(lua_State* L, int frame_index, int region_index);
// Pushes the Lua wrapper of the box's text region (created when missing) and answers true; pushes
// nothing and answers false on any failure.
bool push_text_region_wrapper(lua_State* L, int frame_index);

}  // namespace quarnel_ui::script::editbox
