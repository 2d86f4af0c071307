/*
 * Advances the interface by one tick of `elapsed` seconds. run moves the model's clock, then
 * delivers queued events, runs the update, model and animation handlers, ages messages, fades
 * tooltips and replays the pointer. Passes that call scripts gather their list under a short
 * borrow and release it first, because handlers reach the same model through L. Steps supplied
 * from elsewhere are function pointers in the one record that tick_steps returns.
 */
#include "quarnel_ui/script/tick.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/collect.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/update_pass.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::tick {

namespace tick_detail {

// A failure is recorded in the model instead of being passed on, so one frame's broken handler
// does not keep the next frames from theirs.
void record_step_error(lua_State* L, const Step& step) {
    if (!step) model::borrow_mut(L)->record_script_error(step.error().message);
}

void fire_widget_for_ids(lua_State* L, std::span<const ids::ScriptId> frame_ids, std::string_view handler) {
    for (const ids::ScriptId id : frame_ids)
        record_step_error(L, event::fire_widget_handler(L, id, handler, std::span<const types::ScriptValue>{}));
}

void deliver_queued_events(lua_State* L) {
    // The queue is emptied before the first event fires, so an event queued by a handler joins the
    // new queue and cannot disturb this loop.
    auto queued = std::exchange(model::borrow_mut(L)->queued_events, {});
    for (auto& [name, args] : queued) fire_event_into(L, std::move(name), std::move(args));
}

void run_update_pass(lua_State* L, float elapsed) {
    const std::vector<collect::UpdateEntry> entries = collect::update_entries(*model::borrow_mut(L));
    update_pass::run(L, entries, elapsed, tick_steps().edit_box_update);
}

void run_model_pass(lua_State* L, float elapsed) {
    std::vector<ids::ScriptId> frame_ids;
    {
        model::ModelMut model = model::borrow_mut(L);
        // Clocks advance before the ids are collected, both under one borrow that ends before
        // OnUpdateModel runs.
        collect::advance_model_clocks(*model, elapsed_millis(elapsed));
        frame_ids = collect::model_update_ids(*model);
    }
    fire_widget_for_ids(L, frame_ids, "OnUpdateModel");
}

void run_animation_pass(lua_State* L) {
    const std::vector<ids::ScriptId> frame_ids = collect::finished_animation_ids(*model::borrow_mut(L));
    fire_widget_for_ids(L, frame_ids, "OnAnimFinished");
}

void run_message_pass(lua_State* L, float elapsed) {
    // The borrow can last the whole pass, since the row callback is given the model and not L.
    model::ModelMut model = model::borrow_mut(L);
    age_message_frames(*model, elapsed, tick_steps().message_viewport_rows);
}

void run_rehover(lua_State* L) {
    std::optional<std::array<float, 2>> position;
    {
        model::ModelMut model = model::borrow_mut(L);
        // Reading the flag also clears it, so several requests before this point cause one replay.
        if (std::exchange(model->rehover, false)) position = model->pointer;
    }
    if (position && tick_steps().mouse_move) tick_steps().mouse_move(L, *position);
}

}  // namespace tick_detail

uint64_t elapsed_millis(float elapsed) {
    const double millis = std::trunc(double(elapsed) * 1000.0);
    // The negated test also catches NaN, which fails every comparison; 0.0004 s truncates to 0 as
    // well.
    if (!(millis > 0)) return 0;  // negative, zero or not a number
    constexpr double limit = 18446744073709551616.0;  // 2^64
    // Converting a double of 2^64 or more to uint64_t is undefined, so such values, infinity
    // included, become the maximum.
    if (millis >= limit) return std::numeric_limits<uint64_t>::max();
    return uint64_t(millis);
}

void age_message_frames(model::Model& model, float elapsed,
                        uint32_t (*rows)(const model::Model& model, widget::FrameHandle frame)) {
    // Row counts are all measured before any message ages; the frames are then looked up again by
    // handle to be changed. Without a `rows` callback nothing is trimmed.
    std::vector<std::pair<widget::FrameHandle, std::optional<uint32_t>>> plain;
    for (const widget::FrameHandle frame : model.arena.ticking) {
        const widget::Frame* record = model.arena.frame(frame);
        if (!record || !std::holds_alternative<widget::kinds::MessageFrameState>(record->state)) continue;
        plain.emplace_back(frame, rows ? std::optional(rows(model, frame)) : std::nullopt);
    }
    for (const auto& [frame, row_count] : plain) {
        widget::Frame* record = model.arena.frame_mut(frame);
        auto* state = record ? std::get_if<widget::kinds::MessageFrameState>(&record->state) : nullptr;
        if (!state) continue;
        state->tick(elapsed);
        if (row_count) state->trim_to_viewport(*row_count);
    }
    // Scrolling frames only age; they are not trimmed to the viewport.
    for (const widget::FrameHandle frame : model.arena.ticking) {
        widget::Frame* record = model.arena.frame_mut(frame);
        if (auto* state = record ? std::get_if<widget::kinds::ScrollingMessageState>(&record->state) : nullptr)
            state->tick(elapsed);
    }
}

TickSteps& tick_steps() {
    static TickSteps steps;
    return steps;
}

void run(lua_State* L, float elapsed) {
    // The clock moves first, so handlers run in this tick already see the new time.
    model::borrow_mut(L)->now += double(elapsed);
    tick_detail::deliver_queued_events(L);
    tick_detail::run_update_pass(L, elapsed);
    tick_detail::run_model_pass(L, elapsed);
    tick_detail::run_animation_pass(L);
    tick_detail::run_message_pass(L, elapsed);
    if (tick_steps().tooltip_fades) tick_steps().tooltip_fades(L);
    // Comes after the handler passes, so a rehover requested by one of them is answered in the
    // same tick.
    tick_detail::run_rehover(L);
    if (tick_steps().profile) tick_steps().profile(L, elapsed);
}

}  // namespace quarnel_ui::script::tick
