// Event registration of frames: the model's `event_frames` (event name -> frames in registration
// order), its mirror `frame_events`, the all-events list and the drag buttons, and the frame
// methods `RegisterEvent`, `UnregisterEvent`, `RegisterAllEvents`, `UnregisterAllEvents` and
// `RegisterForDrag` that keep them. Event names are any text, compared exactly.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object::events_regions {

// Appends the frame to the event's list unless it is there; a second registration keeps its place.
void register_event(model::Model& model, widget::FrameHandle frame, std::string_view event);
// Takes the frame out of the event's list (the entry stays, maybe empty); silent when not there.
void unregister_event(model::Model& model, widget::FrameHandle frame, std::string_view event);
void register_all_events(model::Model& model, widget::FrameHandle frame);
// Both kinds of registration end at once.
void unregister_all_events(model::Model& model, widget::FrameHandle frame);
// Replaces the frame's drag buttons; an empty set means it cannot be dragged.
void set_drag_buttons(model::Model& model, widget::FrameHandle frame, std::set<std::string> buttons);

// Puts `RegisterEvent`, `UnregisterEvent`, `RegisterAllEvents` and `UnregisterAllEvents` into the
// method table at `methods`.
Step install_event_methods(lua_State* L, int methods);
// Puts `RegisterForDrag` into the method table at `methods` (it follows the handler methods).
Step install_drag_methods(lua_State* L, int methods);

}  // namespace quarnel_ui::script::object::events_regions
