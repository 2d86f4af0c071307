// The frame arms of GetParent and SetParent, and GetChildren, GetNumChildren, GetRegions and
// GetNumRegions: a frame's place in the frame tree as scripts read and change it.
#pragma once

#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object::parents {

// GetParent(frame): the live parent's wrapper, or nil.
int get_parent(lua_State* L);
// GetParent with the receiver resolved.
int get_parent_of(lua_State* L, widget::FrameHandle frame);
// SetParent(frame, parent): the parent as a frame wrapper, a global name or nil. A visible frame
// gets "OnHide" (with its visible descendants) under its old parent and "OnShow" once it hangs
// under a visible new one; strata, level and effective scale follow the new parent.
int set_parent(lua_State* L);
// GetChildren(frame): the children's wrappers as multiple results; GetNumChildren their number.
int get_children(lua_State* L);
int get_num_children(lua_State* L);
// GetRegions(frame): the wrappers of the attached regions other than the title region;
// GetNumRegions their number.
int get_regions(lua_State* L);
int get_num_regions(lua_State* L);

}  // namespace quarnel_ui::script::object::parents
