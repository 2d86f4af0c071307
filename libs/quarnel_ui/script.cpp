/*
 * Implements the part of UiScript that passes game-side calls on to one Lua state and to the
 * script model reached through that state. Chunk and evaluation calls return a Step or a converted
 * value, while feeds and drains borrow the model briefly, const for reading and exclusive for
 * writing. Script failures travel in stages: report_script_error queues text in handler_errors,
 * dispatch_script_errors_to_handler later gives it to the interface's Lua handler, and a failure
 * of that handler lands in the errors list that take_errors empties. No exclusive borrow may be
 * alive while Lua runs, so data is moved out of the model first.
 */
#include "quarnel_ui/script.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

#include <fmt/format.h>

#include <lua.hpp>

#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/host/chat_input.hpp"
#include "quarnel_ui/script/host/slash.hpp"
#include "quarnel_ui/script/host/state.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/feeds.hpp"
#include "quarnel_ui/script/handler_prof.hpp"
#include "quarnel_ui/script/measure/host.hpp"
#include "quarnel_ui/script/tick.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/plain.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/status.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

std::atomic<uint64_t> NEXT_SESSION{1};

namespace uiscript_detail {

// The display text of the error value at the top of the stack.
std::string error_display_text(lua_State* L) {
    // The length is taken explicitly because a Lua string may hold zero bytes, at which a plain C
    // string copy would stop.
    size_t length = 0;
    // lua_tolstring accepts strings and numbers, turning a number on the stack into a string in
    // place; for a table, nil or boolean it returns null and only the type can be named. The value
    // stays on the stack.
    if (const char* text = lua_tolstring(L, -1, &length)) return std::string(text, length);
    return fmt::format("(error object is a {} value)", luaL_typename(L, -1));
}

// A view of the same bytes, not a copy: the span's storage must outlive its use.
std::string_view as_text(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// For EvalOther the pointer leads into the value itself, so it may be used only while that value
// lives; the other names are literals.
const char* eval_type_name(const host::EvalValue& value) {
    struct Namer {
        const char* operator()(const host::EvalNil&) const { return "nil"; }
        const char* operator()(bool) const { return "boolean"; }
        const char* operator()(double) const { return "number"; }
        const char* operator()(const std::string&) const { return "string"; }
        const char* operator()(const host::EvalOther& other) const { return other.type_name.c_str(); }
    };
    return std::visit(Namer{}, value);
}

// A string or a number (in Lua's own number form) reads as text; nothing else does.
std::expected<std::string, LuaError> eval_result_text(const host::EvalValue& value, size_t position) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<double>(&value)) {
        // %.14g is the number format of the 5.1 interpreter.
        char buffer[64];
        // A sign, 14 digits, a point and an exponent come to at most 21 characters, so 64 are
        // ample and the length is never cut. 3.0 becomes "3", 0.1 stays "0.1" and 1e15 becomes
        // "1e+15".
        const int length = std::snprintf(buffer, sizeof buffer, "%.14g", *number);
        return std::string(buffer, size_t(length));
    }
    // Booleans, nil and EvalOther values end here. The position is only for the message and counts
    // from 1, as Lua counts results.
    return std::unexpected(
        LuaError{fmt::format("eval: result {} is a {} value, not a string", position, eval_type_name(value))});
}

}  // namespace uiscript_detail


std::string addon_chunk_name(std::string_view addon, std::string_view path) {
    std::string name = "@Interface\\AddOns\\";
    name.append(addon);
    name.push_back('\\');
    for (const char c : path) name.push_back(c == '/' ? '\\' : c);
    return name;
}

// Takes ownership of a finished state and a session number the caller has already drawn; the
// counter is not touched here.
UiScript::UiScript(std::unique_ptr<host::LuaState> state, uint64_t session)
    : state_(std::move(state)), session_(session) {}
// The moves and the destructor are defaulted here and not in the header, where LuaState is only
// declared: unique_ptr needs the complete type to delete it.
UiScript::UiScript(UiScript&&) noexcept = default;
UiScript& UiScript::operator=(UiScript&&) noexcept = default;
UiScript::~UiScript() = default;

// Needs a live state: a host that was moved from holds a null pointer and may only be destroyed or
// assigned to.
lua_State* UiScript::lua() const { return state_->get(); }

void UiScript::set_instruction_budget(uint64_t budget) { host::set_instruction_budget(lua(), budget); }
void UiScript::clear_instruction_budget() { host::clear_instruction_budget(lua()); }
uint64_t UiScript::instructions_used() const { return host::instructions_used(lua()); }

Step UiScript::run(std::string_view source) { return host::run_source(lua(), source, host::PLAIN_CHUNK_NAME); }

Step UiScript::run_chunk(std::span<const uint8_t> source) {
    return host::run_source(lua(), uiscript_detail::as_text(source), host::PLAIN_CHUNK_NAME);
}

Step UiScript::run_chunk_named(std::span<const uint8_t> source, std::string_view name) {
    return host::run_source(lua(), uiscript_detail::as_text(source), name);
}

// All or nothing: the first result that is neither a string nor a number fails the whole call and
// the texts gathered so far are discarded. A nil counts as such a failure, so the results "a", nil
// report result 2.
std::expected<std::vector<std::string>, LuaError> UiScript::eval(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    std::vector<std::string> texts;
    texts.reserve(values->size());
    for (size_t i = 0; i < values->size(); ++i) {
        auto text = uiscript_detail::eval_result_text((*values)[i], i + 1);
        if (!text) return std::unexpected(std::move(text.error()));
        texts.push_back(std::move(*text));
    }
    return texts;
}

// Only the first result matters. No result and nil both answer nullopt, but false is an error,
// since it is a value that does not read as text.
std::expected<std::optional<std::string>, LuaError> UiScript::eval_optional_string(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    if (values->empty() || std::holds_alternative<host::EvalNil>(values->front())) return std::nullopt;
    auto text = uiscript_detail::eval_result_text(values->front(), 1);
    if (!text) return std::unexpected(std::move(text.error()));
    return std::optional<std::string>(std::move(*text));
}

// Stricter than eval_optional_string: no result and a first result of nil are both errors. Results
// after the first are ignored.
std::expected<std::string, LuaError> UiScript::eval_string(std::string_view source) {
    auto values = host::eval_values(lua(), source);
    if (!values) return std::unexpected(std::move(values.error()));
    if (values->empty()) return std::unexpected(LuaError{"eval: no result, not a string"});
    return uiscript_detail::eval_result_text(values->front(), 1);
}

// The binding's integer reading: a number, or a string that reads as one, truncated toward zero;
// NaN and values outside the signed 64-bit range do not convert.
std::expected<int64_t, LuaError> UiScript::eval_integer(std::string_view source) {
    host::LuaEntry entry(lua());
    std::optional<double> number;
    // Stays "no" when the source yields nothing, so the message then reads "result 1 (no value)".
    std::string type_name = "no";
    Step done = host::eval_then(lua(), source, [&](lua_State* L, int first, int count) {
        if (count == 0) return;
        type_name = lua_typename(L, lua_type(L, first));
        // lua_isnumber also accepts numeric strings, so "12.9" is read as 12.9 and ends as 12. The
        // value must be read inside this callback, where its stack index is valid.
        if (lua_isnumber(L, first)) number = double(lua_tonumber(L, first));
    });
    if (!done) return std::unexpected(std::move(done.error()));
    // 2^63 is exact as a double, while the largest int64 is not and would round up to it. Hence
    // the upper test is strict, and the lower one admits -2^63, which does fit.
    constexpr double limit = 9223372036854775808.0;  // 2^63, the first value outside
    if (number) {
        // Truncating before the range test makes -3.7 come out as -3; infinities fail the test
        // just as NaN does. Casting without the test would be undefined behaviour for such values.
        const double whole = std::trunc(*number);
        if (whole >= -limit && whole < limit) return int64_t(whole);  // NaN fails both
    }
    return std::unexpected(LuaError{fmt::format("eval: result 1 ({} value) does not read as a 64-bit integer",
                                                type_name)});
}

std::expected<size_t, LuaError> UiScript::arity(std::string_view expression) { return host::arity(lua(), expression); }

void UiScript::push_error(const LuaError& error) { model_mut()->record_script_error(error.message); }

void UiScript::report_script_error(std::string_view text) {
    // A file that failed to run is a load failure in the diagnostics, and still news for the
    // interface's error handler; the game side's error list is not touched.
    diagnostics::record_load_failure(lua(), text);
    // Only queued: the text reaches the Lua handler at the next dispatch_script_errors_to_handler.
    model_mut()->handler_errors.emplace_back(text);
}

// Copies that leave the lists in place; the take_ forms below move the lists out and leave them
// empty.
std::vector<std::string> UiScript::errors() const { return model::host_borrow(lua())->errors; }
std::vector<std::string> UiScript::warnings() const { return model::host_borrow(lua())->warnings; }
std::vector<std::string> UiScript::take_errors() { return std::exchange(model_mut()->errors, {}); }
std::vector<std::string> UiScript::take_warnings() { return std::exchange(model_mut()->warnings, {}); }

void UiScript::dispatch_script_errors_to_handler() {
    // Moving the queue out ends the model borrow before the handler runs, and a message queued
    // while it runs waits for the next call instead of lengthening this loop.
    std::vector<std::string> messages = std::exchange(model_mut()->handler_errors, {});
    if (messages.empty()) return;
    host::LuaEntry entry(lua());
    std::optional<std::string> failure;
    // The outer protection covers what happens outside lua_pcall, such as lua_pushlstring failing
    // to allocate; an error raised by the handler is caught by the inner lua_pcall.
    Step done = protect(lua(), [&](lua_State* L) {
        if (!stdlib::error_handler(L)) return;  // none stored: the messages are dropped
        const int handler = lua_gettop(L);
        for (const std::string& message : messages) {
            // lua_pcall consumes the function and its argument, so a copy of the handler is pushed
            // per message. With zero results requested, the stack is back at the stored handler
            // for the next one.
            lua_pushvalue(L, handler);
            lua_pushlstring(L, message.data(), message.size());
            if (lua_pcall(L, 1, 0, 0) != 0) {
                failure = uiscript_detail::error_display_text(L);
                return;  // the rest of this frame's messages are dropped
            }
        }
    });
    if (!done) failure = done.error().message;  // the state ran out of memory around the calls
    // Straight into the game side's list: a broken handler is never fed its own failure.
    if (failure) model_mut()->errors.push_back("error handler itself failed: " + *failure);
}

Step UiScript::register_host_slash_command(std::string_view key, std::span<const std::string> words) {
    return host::register_host_slash_command(lua(), key, words);
}

void UiScript::push_chat_input(std::string line) { host::push_chat_input_line(lua(), std::move(line)); }

std::vector<std::string> UiScript::take_chat_input() { return host::take_chat_input_lines(lua()); }

model::ModelMut UiScript::model_mut() { return model::host_borrow_mut(lua()); }

std::expected<std::vector<plain::PlainValue>, std::string> UiScript::eval_plain(std::string_view expression) {
    host::LuaEntry entry(lua());
    std::vector<plain::PlainValue> values;
    Step done = host::chunk_then(lua(), expression, host::PLAIN_EVAL_CHUNK_NAME, [&](lua_State* L, int first, int count) {
        // Declared outside the loop so that one allowance spans the results: a large first table
        // leaves less for those after it.
        size_t budget = plain::kRequestBudget;
        values.reserve(size_t(count));
        for (int i = 0; i < count; ++i) values.push_back(plain::render(L, first + i, 0, budget));
    });
    if (!done) return std::unexpected(std::move(done.error().message));
    return values;
}

void UiScript::report_warning(std::string_view text) { diagnostics::record_warning(lua(), text); }
void UiScript::report_load_failure(std::string_view text) { diagnostics::record_load_failure(lua(), text); }

std::vector<diagnostics::Diagnostic> UiScript::diagnostics() const {
    const auto rows = model::host_borrow(lua())->diagnostics.rows();
    return {rows.begin(), rows.end()};
}

bool UiScript::framexml_debug() const { return diagnostics::framexml_debug(model::host_borrow(lua())->framexml_debug); }

void UiScript::report_load_status(status::Status status) { model_mut()->load_log.report(std::move(status)); }

void UiScript::finish_ui_load_log() {
    // One guard serves both fields; asking for a second while this one lives would break the
    // exclusive access.
    model::ModelMut model = model_mut();
    model->load_log_writes.finish(model->load_log);
}

std::vector<diagnostics::LogWrite> UiScript::take_load_log_writes() {
    return model_mut()->load_log_writes.take();
}

std::vector<calls::ScriptCall> UiScript::take_script_calls() { return model_mut()->script_calls.take(); }

void UiScript::requeue_script_calls(std::vector<calls::ScriptCall> calls) {
    model_mut()->script_calls.requeue(std::move(calls));
}

void UiScript::set_now(double seconds) { model_mut()->now = seconds; }

void UiScript::set_modifiers(bool shift, bool control, bool alt) {
    model_mut()->modifiers = model::Modifiers{shift, control, alt};
}

bool UiScript::take_user_placed_change() { return std::exchange(model_mut()->user_placed_changed, false); }

void UiScript::set_text_measurer(std::shared_ptr<measure::TextMeasure> measurer) {
    model_mut()->text_measurer = std::move(measurer);
}

void UiScript::invalidate_text_measures() { measure::invalidate_text_measures(*model_mut()); }

void UiScript::set_event_tap(bool on) {
    model::ModelMut model = model_mut();
    if (!on) {
        model->event_tap.reset();
    } else if (!model->event_tap) {
        // Created only when absent, so switching on twice loses no events.
        model->event_tap.emplace();
    }
}

std::vector<UiScript::TappedEvent> UiScript::take_tapped_events() {
    model::ModelMut model = model_mut();
    // With the tap off the answer is an empty list, the same as for a tap that has recorded
    // nothing.
    if (!model->event_tap) return {};
    // Swaps the list inside the optional and not the optional itself, which would switch the tap
    // off.
    return std::exchange(*model->event_tap, {});
}

// Handlers run before this returns, so the caller must not be holding a model_mut() guard.
void UiScript::fire_event(std::string name, std::vector<types::ScriptValue> args) {
    host::LuaEntry entry(lua());
    tick::fire_event_into(lua(), std::move(name), std::move(args));
}

// Runs no Lua: the event is only appended to the model's queue, which keeps the order of the
// calls.
void UiScript::queue_event(std::string name, std::vector<types::ScriptValue> args) {
    model_mut()->queued_events.emplace_back(std::move(name), std::move(args));
}

// The profiler step comes after tick::run so that its window takes in the handlers this frame ran.
void UiScript::tick(float elapsed) {
    host::LuaEntry entry(lua());
    tick::run(lua(), elapsed);
    handler_prof::step_window(*this, elapsed);  // the tick's last step: the profiler's books
}

bool UiScript::set_screen_size(float width, float height) {
    return feeds::set_screen_size(*model_mut(), width, height);
}

void UiScript::reapply_implicit_rects() { feeds::reapply_implicit_rects(*model_mut()); }

void UiScript::set_minimap_ping(float x, float y) { feeds::set_minimap_ping(*model_mut(), x, y); }

std::optional<std::pair<float, float>> UiScript::take_minimap_ping_request() {
    return feeds::take_minimap_ping_request(*model_mut());
}

bool UiScript::has_framexml_template(std::string_view name) const {
    return feeds::has_framexml_template(*model::host_borrow(lua()), name);
}

void UiScript::set_minimap_zoom(uint8_t zoom_a, uint8_t zoom_b) {
    feeds::set_minimap_zoom(*model_mut(), zoom_a, zoom_b);
}

void UiScript::set_minimap_inside(bool inside) { feeds::set_minimap_inside(*model_mut(), inside); }

void UiScript::set_minimap_player_facing(float facing) {
    feeds::set_minimap_player_facing(*model_mut(), facing);
}

std::optional<std::string> UiScript::minimap_mask_texture() const {
    return feeds::minimap_mask_texture(*model::host_borrow(lua()));
}

uint64_t UiScript::minimap_widgets_created() const { return feeds::minimap_widgets_created(*model::host_borrow(lua())); }

void UiScript::set_link_spans(std::span<const feeds::LinkSpan> spans) {
    feeds::set_link_spans(*model_mut(), spans);
}

bool UiScript::add_chat_message(std::string_view frame_name, std::string_view text, float red, float green,
                                float blue) {
    return feeds::add_chat_message(*model_mut(), frame_name, text, red, green, blue);
}

std::optional<std::string> UiScript::widget_kind(std::string_view name) const {
    const std::optional<std::string_view> kind = feeds::widget_kind(*model::host_borrow(lua()), name);
    // Copied into an owned string, so the caller does not depend on how long the viewed characters
    // live.
    return kind ? std::optional<std::string>(*kind) : std::nullopt;
}

bool UiScript::frame_visible(std::string_view name) const { return feeds::frame_visible(*model::host_borrow(lua()), name); }

std::optional<float> UiScript::frame_effective_alpha(std::string_view name) const {
    return feeds::frame_effective_alpha(*model::host_borrow(lua()), name);
}

std::optional<std::string> UiScript::quad_owner_name(
    const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const {
    return feeds::quad_owner_name(*model::host_borrow(lua()), target);
}

}  // namespace quarnel_ui::script
