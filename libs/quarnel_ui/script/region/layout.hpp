// Anchoring of regions: the region sides of the anchor methods (SetPoint, SetAllPoints,
// ClearAllPoints, GetPoint, GetNumPoints) with the install of every region layout method, the ladder context a region hands the argument parser,
// and the implicit anchors of regions that were built without any: a layout file's texture covers
// its frame, its font string sits on the edge or centre line its justification names, and a
// button's adopted label sits at the point the button asks for.
#pragma once

#include <cstdint>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/object/anchor_methods.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::region {

// A region's ladder context: the first name `region_names` holds for its id ("<unnamed>" when
// none) and the parent token base of its owning frame (of no frame when the region is dead).
// Takes the model for writing for its own step and gives the region a script id when it has none.
object::LadderContext region_ladder_context(lua_State* L, widget::RegionHandle region);

// SetPoint on the region whose wrapper is at `self`, with the `count` arguments from stack slot
// `first`. Raises (as a Lua error) the wrapper's, the parser's and the resolution's errors; the
// anchor list is then as it was.
void region_set_point(lua_State* L, int self, int first, int count);

// The anchors of a region built without any, by its kind: a texture covers its owning frame, a
// font string is anchored to the frame's LEFT, RIGHT or CENTER by its horizontal justification,
// a title region is left alone. Nothing happens for a dead region or one that has anchors.
void implicit_creation_anchor(model::Model& model, widget::RegionHandle region);
// The same for the region whose wrapper is at `self`; raises only the wrapper's error.
void implicit_creation_anchor_lua(lua_State* L, int self);

// A button's label: when the region is live and has no anchors, one anchor from `point` to the
// same point of its owning frame.
void anchor_unanchored_at(model::Model& model, widget::RegionHandle region, uint8_t point);

}  // namespace quarnel_ui::script::region

// Named apart from the solver's `quarnel_ui::layout`, which code inside `region` names unqualified.
namespace quarnel_ui::script::region::region_layout {

// The region sides of the anchor methods, as Lua C functions (self at slot 1).
int set_point(lua_State* L);
int set_all_points(lua_State* L);
// SetPoint and SetAllPoints with the receiver resolved.
int set_point_of(lua_State* L, widget::RegionHandle region);
int set_all_points_of(lua_State* L, widget::RegionHandle region);
int clear_all_points(lua_State* L);
int get_point(lua_State* L);
int get_num_points(lua_State* L);

// Into the region method table at `region_methods`, on the region side of the shared names: the
// size, edge, parent and centre methods, then SetPoint, ClearAllPoints, SetAllPoints, GetNumPoints
// and GetPoint. Stops at the first failing registration.
Step install(lua_State* L, int region_methods);

}  // namespace quarnel_ui::script::region::region_layout
