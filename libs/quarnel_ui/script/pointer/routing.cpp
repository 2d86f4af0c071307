// Motions, presses, releases and wheel steps. Each entry does its bookkeeping with the model held
// and collects the scripts it owes in order; they run once the model is free.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/order.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/nameplate/nameplate.hpp"
#include "quarnel_ui/script/object/movable.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"
#include "quarnel_ui/script/pointer/drag.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/pointer/widgets.hpp"
#include "quarnel_ui/script/pointer/world_drop.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script::pointer {

namespace routing_detail {

using types::ScriptValue;
using widget::FrameHandle;
using widget::kinds::ButtonState;

// All four edges count as inside, and y grows upward. A point on an edge shared by two rectangles
// lies in both, so the order of the search decides between them.
bool contains_point(const layout::Rect& rect, float x, float y) {
    return rect.bottom <= y && y <= rect.top && rect.left <= x && x <= rect.right;
}

bool is_button_kind(widget::FrameKind kind) {
    return kind == widget::FrameKind::Button || kind == widget::FrameKind::CheckButton ||
           kind == widget::FrameKind::LootButton;
}

// Null for a dead frame, for another kind and for a state that is not a ButtonState, so callers
// have a single pointer to test.
const ButtonState* button_of(const model::Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record == nullptr || !is_button_kind(record->kind)) return nullptr;
    return std::get_if<ButtonState>(&record->state);
}

bool hover_notify_runs(const model::Model& model, FrameHandle frame) {
    return widget_ops().hover_notify_runs(model, frame);
}

bool wants_click(const model::Model& model, FrameHandle frame, std::string_view click) {
    return widget_ops().wants_click(model, frame, click);
}

bool wants_press_visual(const model::Model& model, FrameHandle frame, std::string_view button) {
    return widget_ops().wants_press_visual(model, frame, button);
}

void button_edge(model::Model& model, FrameHandle frame, int transition) {
    widget_ops().button_edge(model, frame, transition);
}

// False for dead frames, other kinds and locked buttons, so a handle can be passed in unchecked
// before an edge is sent.
bool unlocked_button_in(const model::Model& model, FrameHandle frame, uint8_t state) {
    const ButtonState* button = button_of(model, frame);
    return button != nullptr && !button->state_locked && button->button_state == state;
}

// Looks at the frame's own handlers only; mouse_wheel climbs to the parents itself.
bool has_handler(const model::Model& model, FrameHandle frame, std::string_view handler) {
    const auto entry = model.script_handlers.find(frame);
    return entry != model.script_handlers.end() && entry->second.contains(std::string(handler));
}

// The cheap flag tests come first and the clip is worked out last, for frames that passed the
// rest. A frame with no entry in frame_rects cannot be hit.
bool hit_filter_passes(const model::Model& model, const clip::ClipSources& clips, FrameHandle frame, float x,
                       float y, bool wheel) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record == nullptr) return false;
    if (wheel) {
        if (!record->mouse_wheel_enabled) return false;
    } else {
        if (!record->mouse_enabled && !link_span_hit(model, frame, x, y)) return false;
        if (nameplate::vetoes(model, frame)) return false;
    }
    const auto rect = model.frame_rects.find(frame);
    if (rect == model.frame_rects.end()) return false;
    if (!order::hit_rect_contains(rect->second, record->hit_rect_insets, x, y)) return false;
    if (clips.empty()) return true;  // no scroll frame shows a child: nothing is clipped
    const std::optional<layout::Rect> clipped = clip::effective_clip(model, clips, frame.index, frame.generation);
    // No clip rectangle means the frame is not clipped. Otherwise the point must lie in both: a
    // child spanning y 0 to 200 under a clip of 50 to 150 is not hit at 180.
    return !clipped || contains_point(*clipped, x, y);
}

// Draw order and clip sources are gathered once and then serve the filter for all frames of this
// walk. Without a draw order nothing is hit.
std::optional<FrameHandle> walk_hits(model::Model& model, float x, float y, bool wheel) {
    const order::DrawOrder drawn = order::traversal(model.arena);
    if (!drawn) return std::nullopt;
    const clip::ClipSources clips = clip::scroll_clip_sources(model);
    return order::hit_test(*drawn, [&](FrameHandle frame) { return hit_filter_passes(model, clips, frame, x, y, wheel); });
}

// What `hit_test` answers: the frame and its script id, both only when the frame has an id.
struct Hit {
    std::optional<FrameHandle> frame;
    std::optional<ids::ScriptId> id;
};

// When the frame hit has no id the answer is empty, not the frame beneath it. The code below
// relies on this: wherever hit.frame is set, hit.id may be dereferenced.
Hit hit_with_id(model::Model& model, float x, float y) {
    const std::optional<FrameHandle> frame = walk_hits(model, x, y, false);
    if (!frame) return {};
    const std::optional<ids::ScriptId> id = model.frame_id_of(*frame);
    if (!id) return {};
    return {frame, id};
}

// One script owed by a pointer event, run after the model is let go.
struct Owed {
    // Names the frame by script id and owns its texts and arguments, so an entry needs nothing
    // from the model once the borrow has ended.
    ids::ScriptId frame = 0;
    std::string handler;
    std::vector<ScriptValue> args;
};

// Call with the model free: a failed handler makes this borrow it to record the error. The failure
// goes no further, so the scripts owed after it still run.
void run_owed(lua_State* L, const Owed& owed) {
    const Step fired = event::fire_widget_handler(L, owed.frame, owed.handler, owed.args);
    if (!fired) model::borrow_mut(L)->record_script_error(fired.error().message);
}

// An empty change owes nothing, so the result of a thumb drag can be passed in untested.
void owe_slider(std::vector<Owed>& owed, const std::optional<SliderValue>& change) {
    if (change) owed.push_back({change->slider, "OnValueChanged", {ScriptValue(double(change->value))}});
}

void owe_color(std::vector<Owed>& owed, const std::optional<ColorValue>& change) {
    if (change)
        owed.push_back({change->picker,
                        "OnColorSelect",
                        {ScriptValue(change->red), ScriptValue(change->green), ScriptValue(change->blue)}});
}

void click_owed(lua_State* L, ids::ScriptId frame, std::string_view button, bool down) {
    // The last argument is `scripted`: false, because this click comes from the pointer.
    const Step clicked = widget_ops().click_button(L, frame, button, down, false);
    if (!clicked) model::borrow_mut(L)->record_script_error(clicked.error().message);
}

}  // namespace routing_detail

using namespace routing_detail;

// A handle whose frame has died does not count as the world, since is_world_handle finds no
// record; an empty optional does.
bool over_world(const model::Model& model, std::optional<widget::FrameHandle> frame) {
    return !frame || is_world_handle(model, *frame);
}

bool is_world_handle(const model::Model& model, widget::FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    return record != nullptr && record->kind == widget::FrameKind::WorldFrame;
}

bool link_span_hit(const model::Model& model, widget::FrameHandle frame, float x, float y) {
    const auto spans = model.link_spans.find(frame);
    if (spans == model.link_spans.end()) return false;
    for (const auto& span : spans->second)
        if (contains_point(std::get<0>(span), x, y)) return true;
    return false;
}

std::optional<widget::FrameHandle> hit_test_frame(model::Model& model, float x, float y) {
    return walk_hits(model, x, y, false);
}

std::optional<widget::FrameHandle> wheel_hit_test_frame(model::Model& model, float x, float y) {
    return walk_hits(model, x, y, true);
}

std::optional<ids::ScriptId> mouse_move(lua_State* L, float x, float y) {
    // Runs ahead of the borrow, because this operation is given the Lua state and not the model.
    widget_ops().editbox_drag_update(L, {x, y});
    std::vector<Owed> owed;
    std::optional<Owed> leave, enter;
    Hit hit;
    {
        model::ModelMut model = model::borrow_mut(L);
        // Taken before moved and sized frames advance below, so the hover answers for the layout
        // as it stood when the motion arrived.
        hit = hit_with_id(*model, x, y);
        // Stored before any script runs, so GetCursorPosition inside a handler gives the point of
        // this motion.
        model->pointer = {x, y};
        owe_slider(owed, widget_ops().slider_drag_move(L, *model, x, y));
        owe_color(owed, widget_ops().color_drag_move(L, *model, x, y));
        object::movable::advance_move(*model, x, y);
        object::movable::advance_size(*model, x, y);
        if (auto started = cursor::drag::maybe_start_drag(*model, x, y))
            owed.push_back({started->first, "OnDragStart", {ScriptValue(std::move(started->second))}});
        const std::optional<FrameHandle> now_over = hit.frame;
        // Motion within one frame owes nothing. Going from A to B owes OnLeave for A and OnEnter
        // for B, and going from A to empty ground only the leave, provided hover_notify_runs
        // agrees for the frame concerned.
        if (now_over != model->hover) {
            if (const auto old = model->hover; old && model->arena.is_live(*old) && hover_notify_runs(*model, *old))
                if (const auto old_id = model->frame_id_of(*old)) leave = Owed{*old_id, "OnLeave", {ScriptValue(true)}};
            // Updated even when no hover script is due, and before they run: GetMouseFocus called
            // in OnLeave already answers the new frame.
            model->hover = now_over;
            if (hit.frame && hover_notify_runs(*model, *hit.frame)) enter = Owed{*hit.id, "OnEnter", {ScriptValue(true)}};
        }
    }
    // The order is fixed: slider and colour changes, then OnDragStart, then the leave of the old
    // frame and last the enter of the new one.
    for (const Owed& script : owed) run_owed(L, script);
    if (leave) run_owed(L, *leave);
    if (enter) run_owed(L, *enter);
    return hit.id;
}

namespace routing_detail {

bool press(lua_State* L, float x, float y, std::string_view button) {
    std::vector<Owed> owed;
    std::optional<FrameHandle> dropped_drag;
    bool click_due = false;
    bool taken = false;
    Hit hit;
    {
        model::ModelMut model = model::borrow_mut(L);
        hit = hit_with_id(*model, x, y);
        // While a button is held the capturing frame is raised, not the one under the pointer, so
        // a second button pressed elsewhere does not bring another frame forward.
        if (model->capture) {
            object::toplevel::raise(*model, *model->capture);
        } else if (const auto under = hit_test_frame(*model, x, y)) {
            object::toplevel::raise(*model, *under);
        }
        // Asked again so that the title check answers for the draw order after the raise. It uses
        // the bare frame instead of `hit`, so a frame without a script id can be moved by its
        // title as well.
        if (const auto under = hit_test_frame(*model, x, y)) {
            const widget::Frame* record = model->arena.frame(*under);
            if (record != nullptr && record->title_region) {
                const auto title = model->region_rects.find(*record->title_region);
                if (title != model->region_rects.end() && contains_point(title->second, x, y)) {
                    model->pointer = {x, y};
                    // A press on the title is used up here: it leaves no pressed record, capture
                    // or armed drag and runs no script. A move already under way is kept, not
                    // started afresh.
                    if (!model->move_drag) object::movable::start_title_move(*model, *under);
                    return true;
                }
            }
        }
        model->pointer = {x, y};
        const std::string name(button);
        std::optional<FrameHandle> older;
        // A leftover entry for this button is taken out even when the new press hits nothing;
        // otherwise the coming release would be matched with the old frame.
        if (const auto entry = model->pressed_frames.find(name); entry != model->pressed_frames.end()) {
            older = entry->second;
            model->pressed_frames.erase(entry);
        }
        if (hit.frame) {
            // Recorded whatever the button's state. A locked or disabled button keeps its look but
            // still gets its OnMouseDown and OnMouseUp.
            model->pressed_frames[name] = *hit.frame;
            const ButtonState* state = button_of(*model, *hit.frame);
            if (state != nullptr && !state->state_locked && state->button_state != ButtonState::state_disabled &&
                wants_press_visual(*model, *hit.frame, button))
                button_edge(*model, *hit.frame, 0);
        }
        // The frame of a press whose release went missing is let go only after the new press has
        // shown, so a button pressed twice over ends up normal, as that lost release would have left it.
        if (older && unlocked_button_in(*model, *older, ButtonState::state_pushed)) button_edge(*model, *older, 1);
        // The first held button sets the capture and later ones leave it alone; release clears it
        // once no pressed record is left.
        if (!model->capture) model->capture = hit.frame;
        // Must come before arm_drag, which clears the old drag without reporting it. If a left
        // drag has started and the right button goes down, the left drag ends here and its frame
        // is kept for OnDragStop.
        dropped_drag = cursor::drag::abandon_drag(*model);
        cursor::drag::arm_drag(*model, hit.frame, button, x, y);
        // Slider and colour thumbs follow the left button alone, and release ends them on that
        // button too.
        if (button == "LeftButton") {
            owe_slider(owed, widget_ops().slider_begin_drag(L, *model, hit.frame, x, y));
            owe_color(owed, widget_ops().color_begin_drag(L, *model, hit.frame, x, y));
        }
        // A left press is asked about as "LeftButtonDown", and the matching release as
        // "LeftButtonUp", so a button may react to either or both.
        click_due = hit.frame && wants_click(*model, *hit.frame, name + "Down");
        taken = hit.frame && !is_world_handle(*model, *hit.frame);
    }
    // Thumb changes come first, then OnMouseDown, the edit box click, the stop of a replaced drag
    // and finally the click on press. `hit` still names the frame found before the raise.
    for (const Owed& script : owed) run_owed(L, script);
    if (hit.id) run_owed(L, {*hit.id, "OnMouseDown", {ScriptValue(button)}});
    if (hit.id && button == "LeftButton") widget_ops().editbox_click(L, *hit.id, {x, y});
    if (dropped_drag) fire_drag_stop(L, *dropped_drag);
    if (click_due) click_owed(L, *hit.id, button, true);
    return taken;
}

bool release(lua_State* L, float x, float y, std::string_view button) {
    bool world_drop = false;
    bool taken = false;
    std::optional<FrameHandle> released;
    std::optional<ids::ScriptId> released_id;
    std::optional<std::pair<FrameHandle, bool>> drag;
    std::optional<Owed> link_click;
    bool click_due = false;
    bool double_due = false;
    Hit hit;
    {
        model::ModelMut model = model::borrow_mut(L);
        hit = hit_with_id(*model, x, y);
        const std::string name(button);
        // The frame that took the press may not be the one under the pointer now. Its id is read
        // here, while the model is held, for the OnMouseUp below.
        if (const auto entry = model->pressed_frames.find(name); entry != model->pressed_frames.end()) {
            released = entry->second;
            released_id = model->frame_id_of(entry->second);
            model->pressed_frames.erase(entry);
        }
        // The release of any button ends a title move, because a title press records no button.
        // Moves begun in another way go on.
        if (model->move_drag && model->move_drag->by_title) model->move_drag.reset();
        model->pointer = {x, y};
        // Comes after the erase above, so the release of the last held button frees the capture.
        // With another button still down it stays.
        if (model->pressed_frames.empty()) model->capture.reset();
        if (button == "LeftButton") {
            widget_ops().slider_end_drag(L);
            widget_ops().color_end_drag(L);
        }
        // Taken once for the whole release: an armed drag that never started leaves `started`
        // false, and the release can still be a click.
        drag = cursor::drag::take_drag(*model, button);
        const bool started = drag && drag->second;
        // A started drag has already sent its own edge to the button in maybe_start_drag, so it
        // gets none here.
        if (!started && released && unlocked_button_in(*model, *released, ButtonState::state_pushed))
            button_edge(*model, *released, 1);
        // Both ends must lie over the world or over no frame: a press on a window that is let go
        // over the world drops nothing.
        if (button == "LeftButton" && !started && over_world(*model, hit.frame) && over_world(*model, released))
            world_drop = cursor::world_drop_click(*model);
        // A click needs press and release on the same frame with no drag in between; sliding off a
        // button before letting go cancels it.
        if (released && hit.frame && *released == *hit.frame && !started && wants_click(*model, *hit.frame, name + "Up")) {
            // For a frame with an OnDoubleClick handler, clicks at 10.0 and 10.2 are 0.2 apart and
            // the second becomes the double click, in place of a plain click. Erasing the time
            // makes a third click at 10.4 a plain one again. Without the handler both are plain
            // clicks.
            const auto last = model->last_clicks.find(*hit.frame);
            if (has_handler(*model, *hit.frame, "OnDoubleClick") && last != model->last_clicks.end() &&
                model->now - last->second <= double_click_seconds) {
                model->last_clicks.erase(last);
                double_due = true;
            } else {
                model->last_clicks[*hit.frame] = model->now;
                click_due = true;
            }
        }
        if (hit.frame && !started) {
            // Depends on the release alone: the press may have been elsewhere, and a plain click
            // can be owed beside it. Where spans overlap, the first one listed wins.
            if (const auto spans = model->link_spans.find(*hit.frame); spans != model->link_spans.end()) {
                for (const auto& [rect, link, text] : spans->second) {
                    if (!contains_point(rect, x, y)) continue;
                    link_click = Owed{*hit.id, "OnHyperlinkClick", {ScriptValue(link), ScriptValue(text), ScriptValue(button)}};
                    break;
                }
            }
        }
        // A drop on the world counts as taken although no window was hit; a release over the bare
        // world does not.
        taken = world_drop || (hit.frame && !is_world_handle(*model, *hit.frame));
    }
    const bool started = drag && drag->second;
    // Goes to the frame that took the press, wherever the pointer is now, and runs before any
    // click script.
    if (released_id) run_owed(L, {*released_id, "OnMouseUp", {ScriptValue(button)}});
    if (link_click) run_owed(L, *link_click);
    if (button == "LeftButton") widget_ops().editbox_drag_end(L);
    if (started) {
        // The dragged frame hears its stop before the frame under the pointer receives. They can
        // be the same frame, and over empty ground there is no receiver.
        fire_drag_stop(L, drag->first);
        if (hit.id) run_owed(L, {*hit.id, "OnReceiveDrag", {}});
    }
    // At most one of these two is due, since release sets click_due and double_due in opposite
    // branches.
    if (click_due) click_owed(L, *hit.id, button, false);
    if (double_due) run_owed(L, {*hit.id, "OnDoubleClick", {ScriptValue(button)}});
    return taken;
}

}  // namespace routing_detail

bool mouse_button(lua_State* L, float x, float y, std::string_view button, bool down) {
    return down ? routing_detail::press(L, x, y, button) : routing_detail::release(L, x, y, button);
}

void mouse_wheel(lua_State* L, float x, float y, float delta) {
    std::optional<ids::ScriptId> target;
    {
        model::ModelMut model = model::borrow_mut(L);
        std::optional<FrameHandle> frame = wheel_hit_test_frame(*model, x, y);
        // Climbs from the frame hit to the nearest ancestor with a handler; only the frame hit has
        // to be wheel-enabled. Running out of parents leaves no target, and the step is dropped
        // without a script.
        while (frame && !has_handler(*model, *frame, "OnMouseWheel")) {
            const widget::Frame* record = model->arena.frame(*frame);
            frame = record != nullptr ? record->parent : std::nullopt;
        }
        if (frame) target = model->frame_id_of(*frame);
    }
    if (target) run_owed(L, {*target, "OnMouseWheel", {ScriptValue(double(delta))}});
}

// The id is read under a short borrow that ends before run_owed, which may borrow the model
// itself. A dead frame, or one without an id, is passed over silently.
void fire_drag_stop(lua_State* L, widget::FrameHandle frame) {
    std::optional<ids::ScriptId> id;
    {
        model::ModelRef model = model::borrow(L);
        if (model->arena.is_live(frame)) id = model->frame_id_of(frame);
    }
    if (id) run_owed(L, {*id, "OnDragStop", {}});
}

void left_window(lua_State* L) {
    // The borrow is a temporary that ends with this statement, so the handler below runs with the
    // model free.
    const std::optional<FrameHandle> stopped = cursor::drag::abandon_drag(*model::borrow_mut(L));
    // The drag stop comes first: its handler still finds the held buttons pushed and the thumb drag on.
    if (stopped) fire_drag_stop(L, *stopped);
    {
        model::ModelMut model = model::borrow_mut(L);
        // The map is emptied before the edges are sent, so the loop walks a copy of its own. A
        // release that still arrives later finds no entry and owes no OnMouseUp.
        const auto pressed = std::exchange(model->pressed_frames, {});
        // Back to normal without OnMouseUp or OnClick, so no click follows a release outside.
        for (const auto& [name, frame] : pressed)
            if (unlocked_button_in(*model, frame, ButtonState::state_pushed)) button_edge(*model, frame, 1);
        model->capture.reset();
    }
    // A thumb drag otherwise ends only at a left release, which the window never sees now.
    widget_ops().slider_end_drag(L);
}

}  // namespace quarnel_ui::script::pointer

namespace quarnel_ui::script {

// The routing entries hand over only the Lua state, and the functions behind them borrow the model
// themselves; do not call them while holding a borrow.
std::optional<uint32_t> UiScript::mouse_move(float x, float y) { return pointer::mouse_move(lua(), x, y); }

bool UiScript::mouse_button(float x, float y, std::string_view button, bool down) {
    return pointer::mouse_button(lua(), x, y, button, down);
}

void UiScript::mouse_wheel(float x, float y, float delta) { pointer::mouse_wheel(lua(), x, y, delta); }

// A pure question, unlike mouse_move: no script runs, and the hover and the stored pointer
// position stay as they were.
std::optional<widget::FrameHandle> UiScript::hit_test_frame(float x, float y) {
    return pointer::hit_test_frame(*model_mut(), x, y);
}

std::optional<uint32_t> UiScript::hit_test(float x, float y) {
    // Held in a local because the id has to be looked up in the same model that gave the frame.
    model::ModelMut model = model_mut();
    const std::optional<widget::FrameHandle> frame = pointer::hit_test_frame(*model, x, y);
    return frame ? model->frame_id_of(*frame) : std::nullopt;
}

// Empty both when nothing is hit and when the frame hit has no name; callers cannot tell the two
// apart from the answer.
std::optional<std::string> UiScript::hit_test_name(float x, float y) {
    model::ModelMut model = model_mut();
    const std::optional<widget::FrameHandle> frame = pointer::hit_test_frame(*model, x, y);
    if (!frame) return std::nullopt;
    const widget::Frame* record = model->arena.frame(*frame);
    return record != nullptr ? record->name : std::nullopt;
}

// An id that belongs to no frame answers false, the same as a frame of another kind.
bool UiScript::is_world_frame(uint32_t id) const {
    model::ModelRef model = model::host_borrow(lua());
    const std::optional<widget::FrameHandle> frame = model->frames_by_id.get(id);
    return frame && pointer::is_world_handle(*model, *frame);
}

void UiScript::fire_drag_stop(widget::FrameHandle frame) { pointer::fire_drag_stop(lua(), frame); }

void UiScript::set_nameplate_hit_test_veto(bool veto) { model_mut()->nameplate_hit_veto = veto; }

// The interface clock in seconds, the one release stores for a click and measures double clicks
// against.
double UiScript::now() const { return model::host_borrow(lua())->now; }

}  // namespace quarnel_ui::script
