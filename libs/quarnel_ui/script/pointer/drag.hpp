// Drag and drop of frames: the one drag a button press may arm, and the decision that a motion
// far enough from the press starts it. The pointer routing arms on every press, asks on every
// motion, takes the drag on the release of its button and abandons it when the pointer leaves the
// window; it fires "OnDragStart", "OnDragStop" and "OnReceiveDrag" itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::cursor::drag {

// A drag starts once the pointer is strictly farther than this from the press point.
inline constexpr float start_distance = 4.0f;

// Whether two button names are equal under ASCII case folding (same length, A-Z as a-z).
bool same_button(std::string_view a, std::string_view b);

// Replaces the armed drag: armed (button as given, frame, press point, not started) when the
// frame is live and registered for dragging with that button; otherwise none.
void arm_drag(model::Model& model, std::optional<widget::FrameHandle> frame, std::string_view button, float x,
              float y);

// When a drag is armed, not yet started and (x, y) lies more than `start_distance` from its press
// point: marks it started (also when its frame has died), lets a pushed, unlocked button go back
// to its normal look, and answers the live frame's script id and the armed button name.
std::optional<std::pair<ids::ScriptId, std::string>> maybe_start_drag(model::Model& model, float x, float y);

// On the release of `button`: when the armed drag is of that button (ASCII case folded), disarms
// it and answers its frame and whether it had started; otherwise nothing changes.
std::optional<std::pair<widget::FrameHandle, bool>> take_drag(model::Model& model, std::string_view button);

// Disarms; answers the frame when the drag had started.
std::optional<widget::FrameHandle> abandon_drag(model::Model& model);

}  // namespace quarnel_ui::script::cursor::drag
