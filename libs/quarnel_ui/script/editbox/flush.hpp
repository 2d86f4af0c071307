// Turns an edit box's pending change bits into at most one "OnCursorChanged" and one
// "OnTextChanged" per batch of changes (after the multi-line relayout), and blinks the focused
// box's caret once per tick.
#pragma once

#include <optional>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox::flush {

// The caret's place as "OnCursorChanged" reports it: x, y = −row × row height, and the row height.
struct CaretPlace {
    float x = 0;
    float y = 0;
    float height = 0;
    bool operator==(const CaretPlace&) const = default;
};

// The caret place from the stored advances; none while they do not match the displayed text.
std::optional<CaretPlace> cursor_changed(const widget::kinds::EditBoxState& state);

// Runs the events due: relayout when the text changed (or a relayout is pending), then
// "OnCursorChanged" (x, y, 4, h), then "OnTextChanged". Handler errors are recorded.
void flush(lua_State* L, widget::FrameHandle box);

// `flush`, then the caret blink of the focused box.
void update(lua_State* L, widget::FrameHandle box, float elapsed);

// The blink step alone (the box holds the focus): past the blink speed the caret flips.
void blink(widget::kinds::EditBoxState& state, float elapsed);

// The tick's per-box step (always succeeds: handler errors are recorded, not returned).
Step tick_update(lua_State* L, widget::FrameHandle box, float elapsed);

// Lends `tick_update` to the interface tick.
void install_tick_step();

}  // namespace quarnel_ui::script::editbox::flush
