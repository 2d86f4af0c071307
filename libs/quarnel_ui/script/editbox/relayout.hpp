// Keeps an edit box's text region seated inside the box's text insets, seats it again when the box
// is resized, and makes a multi-line box exactly as tall as its wrapped text plus its top and
// bottom insets (one line of its font when empty). None of it runs Lua.
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox::relayout {

// Anchors the text region inside the insets (both corners for a single-line box; the top-left
// corner and a wrap width for a multi-line one) and writes only what differs. A laid-out box is
// marked text-changed and cursor-changed either way.
void seat_text_region(model::Model& model, widget::FrameHandle box);

// Seats every edit box whose resolved size changed since it was last looked at; true when the
// layout epoch moved (an anchor list changed, so the layout must be resolved again).
bool reseat_resized(model::Model& model);

// Sets a multi-line box's layout height from its measured text; false while a measurement is still
// to come (the caller tries again later), true otherwise (also for single-line and dead boxes).
bool relayout(lua_State* L, widget::FrameHandle box);

}  // namespace quarnel_ui::script::editbox::relayout
