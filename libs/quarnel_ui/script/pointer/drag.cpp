/*
 * Keeps one drag in the model: the armed button with its frame, the press point and a started
 * flag. A press arms it through arm_drag, a later motion may start it through maybe_start_drag,
 * and take_drag or abandon_drag ends it, clearing pair and flag together. No event script is fired
 * here; the answers tell the caller which ones it owes.
 */
#include "quarnel_ui/script/pointer/drag.hpp"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pointer/widgets.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::cursor::drag {

bool same_button(std::string_view a, std::string_view b) { return quarnel_bytes::ascii_iequals(a, b); }

void arm_drag(model::Model& model, std::optional<widget::FrameHandle> frame, std::string_view button, float x,
              float y) {
    // Cleared ahead of the early returns, so a press on nothing draggable also forgets the former
    // drag. A started one must be collected with abandon_drag beforehand, or its stop is lost.
    model.drag.reset();
    model.drag_started = false;
    if (!frame || !model.arena.is_live(*frame)) return;
    const auto registered = model.drag_frames.find(*frame);
    if (registered == model.drag_frames.end()) return;
    for (const std::string& name : registered->second) {
        if (!same_button(name, button)) continue;
        model.drag = std::pair{std::string(button), *frame};
        model.drag_press = {x, y};
        return;
    }
}

std::optional<std::pair<ids::ScriptId, std::string>> maybe_start_drag(model::Model& model, float x, float y) {
    if (!model.drag || model.drag_started) return std::nullopt;
    const float dx = x - model.drag_press[0];
    const float dy = y - model.drag_press[1];
    const float distance = std::sqrt(dx * dx + dy * dy);
    // Moving 3 across and 4 up gives 5 and starts the drag; exactly 4 does not, nor does a NaN
    // distance.
    if (!(distance > start_distance)) return std::nullopt;
    // Set before the lookups, so later motions do not try again when the frame has no record or
    // id.
    model.drag_started = true;
    const widget::FrameHandle frame = model.drag->second;
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) return std::nullopt;
    if (std::holds_alternative<widget::kinds::ButtonState>(record->state)) pointer::widget_ops().button_edge(model, frame, 2);
    const std::optional<ids::ScriptId> id = model.frame_id_of(frame);
    if (!id) return std::nullopt;
    return std::pair{*id, model.drag->first};
}

std::optional<std::pair<widget::FrameHandle, bool>> take_drag(model::Model& model, std::string_view button) {
    if (!model.drag || !same_button(model.drag->first, button)) return std::nullopt;
    const std::pair taken{model.drag->second, model.drag_started};
    model.drag.reset();
    model.drag_started = false;
    return taken;
}

std::optional<widget::FrameHandle> abandon_drag(model::Model& model) {
    std::optional<widget::FrameHandle> started;
    if (model.drag && model.drag_started) started = model.drag->second;
    model.drag.reset();
    model.drag_started = false;
    return started;
}

}  // namespace quarnel_ui::script::cursor::drag
