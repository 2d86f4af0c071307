// The handlers that follow a change in the frame tree rather than a name: "OnShow" and "OnHide"
// after Show, Hide or reparenting, "OnLeave" for the hover frame that vanished, and
// "OnSizeChanged" after a layout pass. The tree code only collects what changed; the calls and
// their side effects (raising, buttons coming back up, the pointer tested again) happen here, each
// with the model let go first, so a handler may show and hide other frames (a nested call).
#include <array>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"
#include "quarnel_ui/script/pointer/widgets.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::event {

namespace visibility_detail {

struct VisibilityEntry {
    widget::FrameHandle frame;
    ids::ScriptId id = 0;
    bool visible = false;
};

// A toplevel frame shown comes up above its siblings before its "OnShow" runs.
void raise_shown_toplevel(model::Model& model, widget::FrameHandle frame) {
    if (model.arena.is_live(frame) && model.arena.is_toplevel(frame)) object::toplevel::raise(model, frame);
}

void record_failure(lua_State* L, Step fired) {
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

std::vector<VisibilityEntry> collect_entries(lua_State* L, std::span<const widget::FrameHandle> frames) {
    model::ModelMut model = model::borrow_mut(L);
    std::vector<VisibilityEntry> entries;
    entries.reserve(frames.size());
    for (widget::FrameHandle frame : frames) {
        const widget::Frame* record = model->arena.frame(frame);
        if (!record) continue;
        const bool visible = record->visible;
        entries.push_back({frame, model->frame_id(frame), visible});
    }
    return entries;
}

// The hover frame hidden: it leaves (unless it is a disabled button), loses an armed drag, and the
// next tick looks again at what is under the pointer. Anything shown also asks for that look.
void settle_hover(lua_State* L, const std::vector<VisibilityEntry>& entries) {
    std::optional<ids::ScriptId> leaving;
    {
        model::ModelMut model = model::borrow_mut(L);
        const VisibilityEntry* hidden_hover = nullptr;
        if (model->hover) {
            for (const VisibilityEntry& entry : entries) {
                if (!entry.visible && entry.frame == *model->hover) {
                    hidden_hover = &entry;
                    break;
                }
            }
        }
        if (hidden_hover) {
            const bool leave_due = pointer::widget_ops().hover_notify_runs(*model, hidden_hover->frame);
            model->hover.reset();
            if (model->drag && model->drag->second == hidden_hover->frame) model->drag.reset();
            model->rehover = true;
            if (leave_due) leaving = hidden_hover->id;
        } else {
            for (const VisibilityEntry& entry : entries) {
                if (entry.visible) model->rehover = true;
            }
        }
    }
    if (leaving) {
        const types::ScriptValue left(true);
        record_failure(L, fire_values(L, *leaving, "OnLeave", std::nullopt, std::span(&left, 1)));
    }
}

}  // namespace visibility_detail

void fire_size_changes(lua_State* L) {
    std::vector<std::tuple<ids::ScriptId, float, float>> changes =
        std::exchange(model::borrow_mut(L)->pending_size_changes, {});
    for (const auto& [id, width, height] : changes) {
        const std::array<types::ScriptValue, 2> size{double(width), double(height)};
        visibility_detail::record_failure(L, fire_values(L, id, "OnSizeChanged", std::nullopt, size));
    }
}

void fire_visibility_changes(lua_State* L, std::span<const widget::FrameHandle> frames) {
    const std::vector<visibility_detail::VisibilityEntry> entries = visibility_detail::collect_entries(L, frames);
    visibility_detail::settle_hover(L, entries);
    for (const visibility_detail::VisibilityEntry& entry : entries) {
        {
            model::ModelMut model = model::borrow_mut(L);
            if (entry.visible) {
                visibility_detail::raise_shown_toplevel(*model, entry.frame);
            } else if (widget::Frame* record = model->arena.frame_mut(entry.frame)) {
                if (auto* button = std::get_if<widget::kinds::ButtonState>(&record->state)) button->on_hide();
            }
        }
        visibility_detail::record_failure(
            L, fire_values(L, entry.id, entry.visible ? "OnShow" : "OnHide", std::nullopt, {}));
        // The edit box focus step (hiding the focused box takes its focus, showing an auto-focus
        // box gives it) joins here with the edit box module.
        editbox::visibility_focus(L, entry.frame, entry.visible);
    }
}

}  // namespace quarnel_ui::script::event
