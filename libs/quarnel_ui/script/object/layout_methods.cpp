// The frame and region bodies of the size, scale and rectangle methods and the install of every
// layout method into the frame and region method tables.
#include "quarnel_ui/script/object/layout_methods.hpp"

#include <lua.hpp>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/anchor_methods.hpp"
#include "quarnel_ui/script/object/settle.hpp"
#include "quarnel_ui/script/object/shared_methods.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_ui::script::object::layout_methods {

// What these methods stop with when the model is missing or its borrow conflicts.
constexpr std::string_view kModelSlot = "model";

namespace {

using region_map::Side;
using widget::FrameHandle;
using widget::RegionHandle;

// Rectangle edges as the edge getters capture them.
enum Edge : int { kLeft = 0, kRight = 1, kTop = 2, kBottom = 3 };

// Compares bit patterns, not values: a NaN equals the same NaN, so setting it twice counts as no
// change, while 0.0 and -0.0 count as different.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// A size argument: a number, or a string Lua reads as one, narrowed to a 32-bit float. Anything
// else is the binding's conversion error.
float size_argument(lua_State* L, int index) {
    // The type is checked as well as convertibility: "120" is accepted, "wide" and nil are not.
    const int type = lua_type(L, index);
    if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
        return static_cast<float>(lua_tonumber(L, index));
    }
    // SetWidth(nil) gives "bad argument #2 (number expected, got nil)"; leaving the argument out
    // gives "got no value".
    lua_pushfstring(L, "bad argument #%d (number expected, got %s)", index,
                    type == LUA_TNONE ? "no value" : lua_typename(L, type));
    // No return follows, so the function relies on `raise` not coming back.
    raise(L, std::string_view(lua_tostring(L, -1)));
}

// A first argument that is not a frame ends the call with a Lua error, so the callers go on with a
// handle and need no failure branch.
FrameHandle layout_frame_self(lua_State* L) { return value_or_raise(L, frame_handle_of(L, 1)); }
RegionHandle layout_region_self(lua_State* L) { return value_or_raise(L, region::region_handle_of(L, 1)); }

// A model frame whose size followed the screen keeps the size a script gives it.
void note_authored_size(model::Model& model, FrameHandle frame) {
    // The record is null for a stale handle, and the get_if below is null for frames of other
    // kinds; both cases change nothing.
    widget::Frame* record = model.arena.frame_mut(frame);
    if (!record) return;
    if (auto* state = std::get_if<widget::kinds::ModelState>(&record->state)) state->size_not_authored = false;
}

// ---- frame side ------------------------------------------------------------------------------

template <bool Horizontal>
int frame_set_size_of(lua_State* L, FrameHandle frame) {
    // Read before the borrow and before the liveness check, so a bad argument raises with no
    // borrow held, and does so even for a dead frame.
    const float value = size_argument(L, 2);
    auto model = model::borrow_mut(L, kModelSlot);
    if (!model->arena.is_live(frame)) return 0;  // a dead object's setter does nothing
    // Indexing creates an entry for a frame that has none yet.
    layout::LayoutInput& input = model->layout_inputs[frame];
    float& stored = Horizontal ? input.width : input.height;
    // Must be worked out before the new value overwrites the old one. Only a real change marks the
    // frame's layout as touched, but the note about an authored size is made either way: setting
    // the size a frame already has still makes it the script's own.
    const bool changed = !same_bits(stored, value);
    stored = value;
    if (changed) model->touch_layout_frame(frame);
    note_authored_size(*model, frame);
    return 0;
}

// Resolves the frame from argument 1 and hands over to the body above. The body is separate so
// that `install` can also register it for callers that already hold the handle.
template <bool Horizontal>
int frame_set_size(lua_State* L) {
    return frame_set_size_of<Horizontal>(L, layout_frame_self(L));
}

template <bool Horizontal>
int frame_get_size(lua_State* L) {
    const FrameHandle frame = layout_frame_self(L);
    // Has to come before the read: size_read prefers the resolved rectangle, which would otherwise
    // be the one from before the script's latest changes.
    settle(L);
    auto model = model::borrow(L, kModelSlot);
    lua_pushnumber(L, size_read(*model, frame, Horizontal));
    return 1;
}

// The frame's resolved rectangle and its factor from screen units into its own, after settling.
std::optional<std::pair<layout::Rect, float>> frame_rect_in_own_units(lua_State* L) {
    const FrameHandle frame = layout_frame_self(L);
    settle(L);
    auto model = model::borrow(L, kModelSlot);
    // The division cannot hit zero, since eff_scale replaces magnitudes below 1e-6 with 1. At
    // scale 0.5 the factor is 2, so a screen edge at 100 reads as 200.
    const float factor = 1.0f / eff_scale(*model, frame);
    // A frame without a resolved rectangle gives nullopt, which the getters turn into nil. The
    // rectangle is otherwise returned by value, so it outlives the borrow.
    auto found = model->frame_rects.find(frame);
    if (found == model->frame_rects.end()) return std::nullopt;
    return std::pair{found->second, factor};
}

// Any value other than the first three reads the bottom edge.
float rect_edge(const layout::Rect& rect, int edge) {
    switch (edge) {
        case kLeft: return rect.left;
        case kRight: return rect.right;
        case kTop: return rect.top;
        default: return rect.bottom;
    }
}

// Upvalue 1: the edge.
int frame_get_edge(lua_State* L) {
    const int edge = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    auto placed = frame_rect_in_own_units(L);
    if (!placed) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, rect_edge(placed->first, edge) * placed->second);
    return 1;
}

// Both outcomes push two values, so a script assigning x and y gets nil for both when there is no
// rectangle.
int push_center(lua_State* L, const std::optional<std::pair<layout::Rect, float>>& placed) {
    if (!placed) {
        lua_pushnil(L);
        lua_pushnil(L);
        return 2;
    }
    const auto& [rect, factor] = *placed;
    // The midpoint is taken in screen units and then scaled: left 100, right 300 and factor 2 give
    // 400.
    lua_pushnumber(L, (rect.left + rect.right) * 0.5f * factor);
    lua_pushnumber(L, (rect.bottom + rect.top) * 0.5f * factor);
    return 2;
}

int frame_get_center(lua_State* L) { return push_center(L, frame_rect_in_own_units(L)); }

int frame_get_effective_scale(lua_State* L) {
    const FrameHandle frame = check_frame(L, 1);
    auto model = model::borrow(L, kModelSlot);
    // Reads the stored scale without settling the layout; a near-zero scale is reported as 1,
    // matching the factor the other getters divide by.
    lua_pushnumber(L, eff_scale(*model, frame));
    return 1;
}

// ---- region side -----------------------------------------------------------------------------

template <bool Horizontal>
int region_set_size(lua_State* L) {
    // The region is resolved before the size is read, so when both arguments are bad the error is
    // about the first.
    const RegionHandle handle = layout_region_self(L);
    const float value = size_argument(L, 2);
    auto model = model::borrow_mut(L, kModelSlot);
    if (!model->arena.is_live(handle)) return 0;
    types::RegionData& data = model->region_data[handle];
    if (data.size) {
        float& stored = (*data.size)[Horizontal ? 0 : 1];
        // An unchanged size returns before either touch call, so no layout or measuring work is
        // queued for it.
        if (same_bits(stored, value)) return 0;
        stored = value;
    } else {
        // The first size set leaves the other axis at 0: SetWidth(120) stores {120, 0}, and a
        // later SetHeight(20) makes it {120, 20}. This branch touches the region even when the
        // value is 0, because having a size at all is a change.
        data.size = Horizontal ? std::array<float, 2>{value, 0.0f} : std::array<float, 2>{0.0f, value};
    }
    // Both marks are needed: one for the region's place in the layout, the other for its measured
    // size.
    model->touch_layout_region(handle);
    model->touch_measure(handle);
    return 0;
}

template <bool Horizontal>
int region_get_size(lua_State* L) {
    // Takes both spans from region::measured_wh, not from the region's resolved rectangle, and
    // pushes the one asked for.
    const auto span = value_or_raise(L, region::measured_wh(L, 1));
    lua_pushnumber(L, Horizontal ? span.first : span.second);
    return 1;
}

// The region counterpart of frame_rect_in_own_units, without the settle: a change made since the
// last layout pass does not show here yet.
std::optional<std::pair<layout::Rect, float>> region_rect_in_own_units(lua_State* L) {
    const RegionHandle handle = layout_region_self(L);
    auto model = model::borrow(L, kModelSlot);
    // The scale is that of the owning frame, so a region's edges come out in the same units as its
    // owner's.
    const float factor = 1.0f / owner_scale(*model, handle);
    auto found = model->region_rects.find(handle);
    if (found == model->region_rects.end()) return std::nullopt;
    return std::pair{found->second, factor};
}

// Upvalue 1: the edge.
int region_get_edge(lua_State* L) {
    const int edge = static_cast<int>(lua_tointeger(L, lua_upvalueindex(1)));
    auto placed = region_rect_in_own_units(L);
    if (!placed) {
        lua_pushnil(L);
        return 1;
    }
    lua_pushnumber(L, rect_edge(placed->first, edge) * placed->second);
    return 1;
}

int region_get_center(lua_State* L) { return push_center(L, region_rect_in_own_units(L)); }

int region_get_parent(lua_State* L) {
    const RegionHandle handle = layout_region_self(L);
    // Only the id leaves the scope, so the mutable borrow has ended by the time frame_wrapper runs
    // on the Lua state. A region with no record leaves it empty, and the script gets nil.
    std::optional<ScriptId> owner;
    {
        auto model = model::borrow_mut(L, kModelSlot);
        if (const widget::Region* record = model->arena.region(handle)) owner = model->frame_id(record->owner);
    }
    if (!owner) {
        lua_pushnil(L);
        return 1;
    }
    value_or_raise(L, frame_wrapper(L, *owner));
    return 1;
}

// ---- registration ------------------------------------------------------------------------------

Step register_edges(lua_State* L, int table, Side side) {
    constexpr std::array<std::pair<const char*, int>, 4> kEdges{{
        {"GetLeft", kLeft}, {"GetRight", kRight}, {"GetTop", kTop}, {"GetBottom", kBottom}}};
    for (const auto& [name, edge] : kEdges) {
        // One C function serves all four names on each side; the edge travels as the closure's
        // upvalue.
        lua_pushinteger(L, edge);
        lua_pushcclosure(L, side == Side::Frame ? frame_get_edge : region_get_edge, 1);
        // The closure is handed over on the stack, since a bare lua_CFunction, as register_all
        // passes, could not carry the upvalue.
        if (Step done = region_map::set_shared_top(L, table, side, name); !done) return done;
    }
    return {};
}

// Registers in the order given and stops at the first failure, leaving the earlier names in the
// table.
Step register_all(lua_State* L, int table, Side side, std::span<const std::pair<const char*, lua_CFunction>> arms) {
    for (const auto& [name, arm] : arms) {
        if (Step done = region_map::set_shared(L, table, side, name, arm); !done) return done;
    }
    return {};
}

// Turns a relative index into one that stays valid while values are pushed: with five values on
// the stack, -1 becomes 5 and -2 becomes 4. Pseudo-indexes such as the registry's pass through
// unchanged.
int absolute(lua_State* L, int index) {
    return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

}  // namespace

float eff_scale(const model::Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (!record) return 1.0f;
    const float scale = record->effective_scale;
    // Guards the callers that divide by the result. The test is on magnitude, so a negative scale
    // of ordinary size is returned as it is.
    return std::fabs(scale) < 1e-6f ? 1.0f : scale;
}

float owner_scale(const model::Model& model, RegionHandle region) {
    const widget::Region* record = model.arena.region(region);
    if (!record) return 1.0f;
    return eff_scale(model, record->owner);
}

float size_read(const model::Model& model, FrameHandle frame, bool horizontal) {
    if (auto rect = model.frame_rects.find(frame); rect != model.frame_rects.end()) {
        // With left 100, right 300 and scale 0.5 the width is 200 / 0.5 = 400.
        const float span = horizontal ? rect->second.right - rect->second.left : rect->second.top - rect->second.bottom;
        return span / eff_scale(model, frame);
    }
    if (auto input = model.layout_inputs.find(frame); input != model.layout_inputs.end()) {
        // The set size is already in the frame's own units, so it is not divided by the scale.
        return horizontal ? input->second.width : input->second.height;
    }
    return 0.0f;
}

Step install(lua_State* L, int frame_methods) {
    // Made absolute first because the lua_pushcfunction below would shift a relative index onto
    // the wrong slot.
    frame_methods = absolute(L, frame_methods);
    // In registration order; a body where the arm has one.
    struct Entry {
        const char* name;
        lua_CFunction arm;
        // Stays null for the methods that have only the arm taking its frame from the Lua stack.
        region_map::FrameArmBody body = nullptr;
    };
    const std::array<Entry, 10> kFirst{{
        {"SetPoint", &anchor_methods::frame_set_point, &anchor_methods::frame_set_point_of},
        {"ClearAllPoints", &anchor_methods::frame_clear_all_points},
        {"GetPoint", &anchor_methods::frame_get_point},
        {"GetNumPoints", &anchor_methods::frame_get_num_points},
        {"SetAllPoints", &anchor_methods::frame_set_all_points},
        {"SetWidth", &frame_set_size<true>, &frame_set_size_of<true>},
        {"SetHeight", &frame_set_size<false>, &frame_set_size_of<false>},
        {"GetWidth", &frame_get_size<true>},
        {"GetHeight", &frame_get_size<false>},
        {"GetCenter", &frame_get_center},
    }};
    for (const Entry& entry : kFirst) {
        Step done = region_map::set_shared(L, frame_methods, entry.name, entry.arm, entry.body);
        if (!done) return done;
    }
    // Written straight into the table, not through set_shared, so this name exists on the frame
    // side alone.
    lua_pushcfunction(L, frame_get_effective_scale);
    lua_setfield(L, frame_methods, "GetEffectiveScale");
    return register_edges(L, frame_methods, Side::Frame);
}

Step install_region_sizes(lua_State* L, int region_methods) {
    // Needed for the same reason as in `install`: register_edges pushes a closure before it uses
    // the table index.
    region_methods = absolute(L, region_methods);
    const std::array<std::pair<const char*, lua_CFunction>, 4> kSizes{{
        {"SetWidth", &region_set_size<true>},
        {"SetHeight", &region_set_size<false>},
        {"GetWidth", &region_get_size<true>},
        {"GetHeight", &region_get_size<false>},
    }};
    if (Step done = register_all(L, region_methods, Side::Region, kSizes); !done) return done;
    if (Step done = register_edges(L, region_methods, Side::Region); !done) return done;
    // GetParent and GetCenter go in after the edges; a failure in an earlier group returns before
    // they are registered.
    const std::array<std::pair<const char*, lua_CFunction>, 2> kRest{{
        {"GetParent", &region_get_parent},
        {"GetCenter", &region_get_center},
    }};
    return register_all(L, region_methods, Side::Region, kRest);
}

}  // namespace quarnel_ui::script::object::layout_methods
