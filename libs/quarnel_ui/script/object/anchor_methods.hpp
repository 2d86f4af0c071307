// The anchor methods of frames: SetPoint, SetAllPoints, ClearAllPoints, GetPoint and GetNumPoints
// edit and read a frame's anchor list and tell the layout ledger exactly what changed, so that
// a changed offset touches only the frame and only a changed target reshapes the dependency
// graph. The region sides live in region/layout; the shared-method dispatchers call either.
//
// The bodies are Lua C functions with self at stack slot 1 and the method's arguments after it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::object {

// What the anchor methods hand the argument parser: the name that stands for the object in error
// messages ("<unnamed>" when it has none) and the "$parent" base of a relative object by name.
struct LadderContext {
    std::string display_name;
    std::optional<std::string> base;
};

}  // namespace quarnel_ui::script::object

namespace quarnel_ui::script::object::anchor_methods {

// Whether setting `added` changes the list's targets: true unless exactly one anchor holds the
// added anchor's point and it has the same target.
bool anchor_retarget_is_structural(std::span<const layout::Anchor> anchors, const layout::Anchor& added);

// The target of every anchor, in list order, duplicates kept.
std::vector<ids::ScriptId> target_ids(std::span<const layout::Anchor> anchors);

// The anchor at GetPoint's index argument (slot 2), as a 64-bit integer: absent or nil is the
// first, and so are 0 and negative indexes; a value that is no number raises `method_usage`.
size_t point_position(lua_State* L, std::string_view method_usage);

// Puts `added` into the list as SetPoint does: every anchor of its point is dropped and it goes to
// the end. Returns false, changing nothing, for an unchanged call (the last anchor equals `added`
// bit for bit and no other anchor holds its point).
bool place_anchor(std::vector<layout::Anchor>& anchors, const layout::Anchor& added);

// Makes the list the two anchors that cover `target` (TOPLEFT and BOTTOMRIGHT to the same points,
// no offsets). Returns false, changing nothing, when it is that list already.
bool cover_target(std::vector<layout::Anchor>& anchors, ids::ScriptId target);

// The frame sides, as Lua C functions (self at slot 1).
int frame_set_point(lua_State* L);
// SetPoint with the receiver resolved.
int frame_set_point_of(lua_State* L, widget::FrameHandle frame);
int frame_set_all_points(lua_State* L);
int frame_clear_all_points(lua_State* L);
int frame_get_point(lua_State* L);
int frame_get_num_points(lua_State* L);

}  // namespace quarnel_ui::script::object::anchor_methods
