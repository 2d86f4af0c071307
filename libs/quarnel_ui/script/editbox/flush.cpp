/*
 * Works off an edit box's pending bits once per update: relayout first, then the caret report,
 * then the text event, and last the blink of the focused box. The bits live in the box's state and
 * are copied at the start, so what a handler changes meanwhile waits for the next flush. Each
 * state step borrows the model briefly and lets go before Lua runs.
 */
#include "quarnel_ui/script/editbox/flush.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/relayout.hpp"
#include "quarnel_ui/script/editbox/seam.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::editbox::flush {

namespace flush_detail {

using widget::kinds::editbox::kPendingCaretMoved;
using widget::kinds::editbox::kPendingTextChanged;

// The width "OnCursorChanged" reports for the caret.
constexpr float kCaretWidth = 4.0f;

bool holds_focus(const model::Model& model, widget::FrameHandle box) { return model.focus && *model.focus == box; }

// Reports the caret's place when it can be computed; false while the advances are not current.
bool report_caret(lua_State* L, widget::FrameHandle box, ids::ScriptId id) {
    // With no handler nothing is owed, so true lets the caller clear the caret bit.
    if (!event::has_widget_handler(L, id, "OnCursorChanged")) return true;
    if (!seam::advances_current(L, box)) return false;
    const auto place = with_eb(L, box, [](EditBoxState& state) { return cursor_changed(state); });
    // The outer optional is empty when the box is gone, the inner one when the advances do not
    // match the text.
    if (!place || !*place) return false;
    const CaretPlace caret = **place;
    const std::array<types::ScriptValue, 4> args{caret.x, caret.y, kCaretWidth, caret.height};
    if (Step fired = event::fire_widget_handler(L, id, "OnCursorChanged", args); !fired)
        model::borrow_mut(L)->record_script_error(fired.error().message);
    // A handler that raised an error still counts as reported, so it is not run again for the same
    // move.
    return true;
}

}  // namespace flush_detail

std::optional<CaretPlace> cursor_changed(const widget::kinds::EditBoxState& state) {
    if (!state.advances_valid()) return std::nullopt;
    const size_t shown = state.advances.size() - 1;
    // The caret is an offset into the text, so it is mapped to the displayed text and then capped
    // at the last advance. On row 2 with a row height of 12 the result has y = -24.
    const size_t index = std::min(state.text_to_display(state.caret), shown);
    size_t row = 0;
    float x = state.advances[index];
    if (state.multi_line) std::tie(row, x) = state.caret_row_x(index);
    // 0 − row × height rather than its negation, so the first row reports 0 and not −0.
    return CaretPlace{x, 0.0f - float(row) * state.row_height, state.row_height};
}

void flush(lua_State* L, widget::FrameHandle box) {
    using namespace flush_detail;
    // The flags read here decide what fires, whatever the handlers change meanwhile.
    const auto flags = with_eb(L, box, [](EditBoxState& state) { return std::pair{state.pending, state.relayout_pending}; });
    if (!flags) return;
    const auto [pending, relayout_pending] = *flags;
    if ((pending & kPendingTextChanged) != 0 || relayout_pending) {
        const bool done = relayout::relayout(L, box);
        // The text bit is cleared before any handler runs, so a change made by a handler sets it
        // anew for the next flush. A relayout that could not finish stays pending and is tried
        // again even without a new text change.
        with_eb(L, box, [&](EditBoxState& state) {
            state.pending &= uint8_t(~kPendingTextChanged);
            state.relayout_pending = !done;
        });
    }
    const ids::ScriptId id = frame_id_of(L, box);
    if ((pending & kPendingCaretMoved) != 0) {
        // Restarting the timer keeps the caret steady for a full blink period after a move.
        with_eb(L, box, [](EditBoxState& state) { state.blink_timer = 0.0f; });
        const bool done = report_caret(L, box, id);
        auto m = model::borrow_mut(L);
        // Read after the handler, which may have moved the focus. The caret shows at once in the
        // focused box and goes dark in one that lost the focus, even when the report has to wait.
        const bool focused = holds_focus(*m, box);
        if (EditBoxState* state = state_in(*m, box)) {
            state->caret_shown = focused;
            // A caret move made by the handler itself is covered by this report.
            if (done) state->pending &= uint8_t(~kPendingCaretMoved);
        }
    }
    // Decided by the copied flags, as the stored bit is already cleared; a leftover relayout alone
    // fires nothing here.
    if ((pending & kPendingTextChanged) != 0) fire_script(L, id, "OnTextChanged");
}

void blink(widget::kinds::EditBoxState& state, float elapsed) {
    if (state.blink_speed == 0.0f) return;
    state.blink_timer += elapsed;
    // At most one flip per call, and the excess is dropped: with speed 0.5 and steps of 0.2 the
    // timer reads 0.2, 0.4, 0.6, flips on the third step and restarts from 0.
    if (state.blink_timer > state.blink_speed) {
        state.caret_shown = !state.caret_shown;
        state.blink_timer = 0.0f;
    }
}

void update(lua_State* L, widget::FrameHandle box, float elapsed) {
    flush(L, box);
    // Borrowed only after the flush, whose handlers need the model themselves and may have changed
    // the focus.
    auto m = model::borrow_mut(L);
    if (!flush_detail::holds_focus(*m, box)) return;
    if (EditBoxState* state = state_in(*m, box)) blink(*state, elapsed);
}

Step tick_update(lua_State* L, widget::FrameHandle box, float elapsed) {
    update(L, box, elapsed);
    return {};
}

void install_tick_step() { tick::tick_steps().edit_box_update = &tick_update; }

}  // namespace quarnel_ui::script::editbox::flush
