// Event and handler dispatch: how interface events reach the frames registered for them and how a
// frame's script handlers are called with the 1.12 convention (no parameters; the globals `this`,
// `event` and `arg1` onwards set for the call and restored afterwards, so calls nest). The model is
// never held while a handler runs, so handlers may register, unregister, show, hide and fire.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::types {
struct ScriptValue;
}  // namespace quarnel_ui::script::types

namespace quarnel_ui::script::event {

// The name of the n-th argument global (n >= 1): "arg" followed by n in decimal.
std::string arg_name(size_t n);

// Calls the frame's handler. The `nargs` values on top of the stack are its arguments; they are
// popped whatever the outcome. A frame without that handler is a success. The error of a raising
// handler (or of the wrapper) is returned, not recorded. The look-ups can still raise Lua's memory
// error: call it from a host function or in protected mode (the overloads taking host values and
// everything below run protected themselves).
Step fire(lua_State* L, ids::ScriptId frame_id, std::string_view handler, std::optional<std::string_view> event,
          int nargs);
// The same with host values as the arguments, pushed only when the handler exists.
Step fire_values(lua_State* L, ids::ScriptId frame_id, std::string_view handler,
                 std::optional<std::string_view> event, std::span<const types::ScriptValue> args);

// Calls the function with the 1.12 convention. Stack on entry, from below: the frame wrapper, the
// function, then `nargs` arguments; all of them are popped. Without an event name `event` keeps
// its value for the call; it is restored either way.
Step invoke_with_globals(lua_State* L, std::optional<std::string_view> event, int nargs);

// Whether the frame has a function stored for the handler; any failure reads as false.
bool has_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler);

// Pushes the registry's table of handlers per frame; raises when it is missing.
void push_handler_registry(lua_State* L);

// "OnUpdate" with the elapsed seconds as its one argument (the tick's pass calls its handlers in
// update_pass).
Step fire_update_handler(lua_State* L, ids::ScriptId frame_id, float elapsed);
// A widget handler (no event name) with the `nargs` values on top of the stack as its arguments.
Step fire_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler, int nargs);
Step fire_widget_handler(lua_State* L, ids::ScriptId frame_id, std::string_view handler,
                         std::span<const types::ScriptValue> args);
// With a value, fires the frame's "OnValueChanged" with it as `arg1`; a raising handler is
// recorded as a script error. Nothing without a value. The model must be free.
void fire_value_changed(lua_State* L, ids::ScriptId frame_id, std::optional<float> value);

// Fires an event at once from a host function running inside Lua; the arguments are copied.
void fire_global(lua_State* L, std::string_view name, std::span<const types::ScriptValue> args);

// Hands every pending resolved size change to its frame's "OnSizeChanged" (width, height).
// Errors are recorded.
void fire_size_changes(lua_State* L);

// Fires "OnShow" or "OnHide" for each frame whose visibility a Show, Hide or reparenting may have
// changed, in the given order, with what belongs to the change: the hover frame hidden gets
// "OnLeave" first, toplevel frames shown are raised before their handler, pushed buttons hidden
// come back up, and the next tick tests the pointer again. Errors are recorded.
void fire_visibility_changes(lua_State* L, std::span<const widget::FrameHandle> frames);

}  // namespace quarnel_ui::script::event

namespace quarnel_ui::script::tick {

// Delivers the event now: to the frames registered for it in registration order, then to the
// frames registered for all events that did not have it yet. Handlers may change the lists under
// the walk; every error is recorded and the walk goes on. The tap, when on, keeps a copy.
void fire_event_into(lua_State* L, std::string name, std::vector<types::ScriptValue> args);

}  // namespace quarnel_ui::script::tick
