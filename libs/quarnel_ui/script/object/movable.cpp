// The moving and sizing methods of frames and the two pointer steps that carry a drag along.
#include "quarnel_ui/script/object/movable.hpp"

#include <lua.hpp>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/object/toplevel.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::object::movable {

// What these methods stop with when the model is missing or its borrow conflicts.
constexpr std::string_view kModelSlot = "model";

namespace movable_detail {

using model::Model;
using widget::FrameHandle;

using object::raise;

// The frame of the wrapper at the index: the binding's conversion error for a non-table, then the
// lookup's error.
FrameHandle frame_arg(lua_State* L, int index) { return check_frame(L, index); }

// ---- small helpers ---------------------------------------------------------------------------

bool bits_equal(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Spelled out rather than left to isspace, so the answer does not depend on the locale and a byte
// above 127, negative where char is signed, is simply not a space.
bool is_space_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A resize bound: a number, or a text that, trimmed of white space, is a decimal floating-point
// number (an optional sign, digits with an optional fraction, an optional exponent; also "inf" and
// "nan"). Hexadecimal text is refused although Lua itself would convert it.
std::optional<float> bound_value(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) return float(lua_tonumber(L, index));
    if (lua_type(L, index) != LUA_TSTRING) return std::nullopt;
    size_t length = 0;
    // Taken with its length, so a zero byte inside the string stays part of the text and fails the
    // whole-text test below instead of cutting the text short.
    const char* bytes = lua_tolstring(L, index, &length);
    std::string_view text(bytes, length);
    while (!text.empty() && is_space_byte(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space_byte(text.back())) text.remove_suffix(1);
    // from_chars takes no plus sign; one may stand before the digits, but not before a minus.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this test "+-5" would lose its plus and be read as -5. "++5" needs no test of
        // its own, since from_chars refuses the plus that is left.
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The number must use up the whole text. "12px" stops after "12" and is refused; "0x10" stops
    // after "0", which is how hexadecimal is kept out. For a value out of range the end still lies
    // behind the digits, so such text passes on to the next test.
    if (end != text.data() + text.size()) return std::nullopt;
    // A decimal beyond a float's range is still a number: it rounds to infinity or to zero.
    if (ec == std::errc::result_out_of_range) return std::strtof(std::string(text).c_str(), nullptr);
    if (ec != std::errc{}) return std::nullopt;
    return value;
}

// Returns a copy, so the label can outlive the model borrow it was read under. The caller picks
// the text for a frame that is nameless or dead.
std::string frame_label(const Model& model, FrameHandle frame, std::string_view nameless) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record && record->name) return *record->name;
    return std::string(nameless);
}

// The reference points into the record, so it must be used while the caller still holds the model.
bool& flag_field(widget::Frame& record, MovableFlag flag) {
    switch (flag) {
        case MovableFlag::Movable: return record.movable;
        case MovableFlag::Resizable: return record.resizable;
        case MovableFlag::UserPlaced: return record.user_placed;
    }
    // Reached only by a value outside the three enumerators; a new flag needs a case here and in
    // flag_value.
    return record.movable;
}

bool flag_value(const widget::Frame& record, MovableFlag flag) {
    switch (flag) {
        case MovableFlag::Movable: return record.movable;
        case MovableFlag::Resizable: return record.resizable;
        case MovableFlag::UserPlaced: return record.user_placed;
    }
    return false;
}

// A dead frame counts as scale 1, so motion passes through unchanged.
float frame_motion_factor(const Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    return motion_factor(record ? record->effective_scale : 1.0f);
}

// Both drag steps end here when they changed something. Starting a drag marks the frame
// user-placed, so its motions raise the change flag again each time, unless a script has cleared
// the mark in the meantime.
void note_moved(Model& model, FrameHandle frame) {
    model.touch_layout_frame(frame);
    const widget::Frame* record = model.arena.frame(frame);
    if (record && record->user_placed) model.user_placed_changed = true;
}

// ---- the methods -----------------------------------------------------------------------------

int set_movable(lua_State* L) {
    // Lua truth decides: a missing argument or nil clears the flag, while 0 sets it. Clearing it
    // does not end a running move, because advance_move does not look at the flag.
    set_flag(L, 1, MovableFlag::Movable, lua_toboolean(L, 2) != 0);
    return 0;
}
int is_movable(lua_State* L) { return get_flag(L, 1, MovableFlag::Movable); }
int set_resizable(lua_State* L) {
    set_flag(L, 1, MovableFlag::Resizable, lua_toboolean(L, 2) != 0);
    return 0;
}
int is_resizable(lua_State* L) { return get_flag(L, 1, MovableFlag::Resizable); }

struct BoundMethod {
    const char* method;
    const char* width_name;
    const char* height_name;
    bool maximum;
};
constexpr BoundMethod kMinResize{"SetMinResize", "minWidth", "minHeight", false};
constexpr BoundMethod kMaxResize{"SetMaxResize", "maxWidth", "maxHeight", true};

// Both bounds are parsed before the model is borrowed for writing, so one bad argument leaves both
// old values in place. For a frame named Foo the error reads "Usage: Foo:SetMinResize(minWidth,
// minHeight)".
int set_bound(lua_State* L, const BoundMethod& which) {
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, LuaError{"expected a frame"});
    const FrameHandle frame = frame_arg(L, 1);
    const std::optional<float> width = bound_value(L, 2), height = bound_value(L, 3);
    if (!width || !height) {
        // The borrow is a temporary that ends with this statement, so none is held when the next
        // line raises.
        const std::string name = frame_label(*model::borrow(L, kModelSlot), frame, "<unnamed>");
        raise(L, LuaError{fmt::format("Usage: {}:{}({}, {})", name, which.method, which.width_name, which.height_name)});
    }
    model::ModelMut model = model::borrow_mut(L, kModelSlot);
    // The conditional yields the field itself, not a copy, so the pair is stored in the record.
    // Minimum and maximum are not compared here; advance_size settles a conflict, and reads 0 as
    // no bound on that axis.
    if (widget::Frame* record = model->arena.frame_mut(frame))
        (which.maximum ? record->max_resize : record->min_resize) = {*width, *height};
    return 0;
}
int set_min_resize(lua_State* L) { return set_bound(L, kMinResize); }
int set_max_resize(lua_State* L) { return set_bound(L, kMaxResize); }

int get_bound(lua_State* L, bool maximum) {
    const FrameHandle frame = frame_arg(L, 1);
    std::array<float, 2> bound{0, 0};
    {
        // The pair is copied out so that the borrow ends before anything is pushed. A dead frame
        // reports 0, 0.
        model::ModelRef model = model::borrow(L, kModelSlot);
        if (const widget::Frame* record = model->arena.frame(frame)) bound = maximum ? record->max_resize : record->min_resize;
    }
    lua_pushnumber(L, bound[0]);
    lua_pushnumber(L, bound[1]);
    return 2;
}
int get_min_resize(lua_State* L) { return get_bound(L, false); }
int get_max_resize(lua_State* L) { return get_bound(L, true); }

int set_user_placed_method(lua_State* L) {
    const FrameHandle frame = frame_arg(L, 1);
    const bool value = lua_toboolean(L, 2) != 0;
    // The error text needs the model for the frame's name, but raising leaves the function, so the
    // error is carried out of the block and raised once the borrow has ended.
    std::optional<LuaError> failure;
    {
        model::ModelMut model = model::borrow_mut(L, kModelSlot);
        widget::Frame* record = model->arena.frame_mut(frame);
        if (record && (record->movable || record->resizable)) {
            // Compared before the store, so setting the value the frame already has does not count
            // as a change.
            if (record->user_placed != value) model->user_placed_changed = true;
            record->user_placed = value;
        } else {
            failure = not_flagged(*model, frame, "movable or resizable");
        }
    }
    if (failure) raise(L, *failure);
    return 0;
}
int is_user_placed(lua_State* L) { return get_flag(L, 1, MovableFlag::UserPlaced); }

int start_moving_method(lua_State* L) {
    const FrameHandle frame = frame_arg(L, 1);
    std::expected<void, LuaError> started;
    {
        model::ModelMut model = model::borrow_mut(L, kModelSlot);
        started = start_moving(*model, frame);
    }
    if (!started) raise(L, started.error());
    return 0;
}

// The sizing point: absent or nil is empty; a string or a number as its text.
std::string sizing_point(lua_State* L, int index) {
    // An absent point becomes empty text, which contains no edge word: StartSizing then records a
    // size drag in which no edge follows the pointer.
    const int type = lua_type(L, index);
    if (type == LUA_TNONE || type == LUA_TNIL) return {};
    std::optional<std::string> text = binding_abi::optional_string(L, index);
    if (!text) raise(L, LuaError{fmt::format("bad argument #{} (string expected, got {})", index, lua_typename(L, type))});
    if (!binding_abi::is_utf8(*text)) raise(L, LuaError{fmt::format("bad argument #{} (invalid UTF-8)", index)});
    for (char& c : *text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    // Dereferencing the optional does not name a local variable, so without the move the string
    // would be copied.
    return std::move(*text);
}

int start_sizing_method(lua_State* L) {
    const FrameHandle frame = frame_arg(L, 1);
    // Read before the model is borrowed, because a bad argument raises.
    const std::string point = sizing_point(L, 2);
    std::optional<LuaError> failure;
    {
        model::ModelMut model = model::borrow_mut(L, kModelSlot);
        const widget::Frame* record = model->arena.frame(frame);
        if (!record || !record->resizable) {
            failure = not_flagged(*model, frame, "resizable");
        } else if (!model->move_drag && !model->size_drag) {
            // Edges are found as substrings, so "BOTTOMRIGHT" sets right and bottom, and a text
            // with no edge word sets none and is no error. Only the exact text "CENTER" turns the
            // call into a move, which then needs the resizable flag and not the movable one.
            const auto has = [&](std::string_view word) { return point.find(word) != std::string::npos; };
            toplevel::raise(*model, frame);
            set_user_placed(*model, frame);
            if (point == "CENTER")
                model->move_drag = model::MoveDrag{frame, model->pointer, false};
            else
                model->size_drag = model::SizeDrag{frame, model->pointer, has("LEFT"), has("RIGHT"), has("TOP"), has("BOTTOM")};
        }
    }
    if (failure) raise(L, *failure);
    return 0;
}

int stop_moving_or_sizing(lua_State* L) {
    const FrameHandle frame = frame_arg(L, 1);
    model::ModelMut model = model::borrow_mut(L, kModelSlot);
    // Only a drag of this very frame is ended; another frame's drag goes on, and a call with
    // nothing to stop is no error. A move begun by the title region ends here too, since just the
    // frame is compared.
    if (model->size_drag && model->size_drag->frame == frame) model->size_drag.reset();
    if (model->move_drag && model->move_drag->frame == frame) model->move_drag.reset();
    return 0;
}

struct MethodEntry {
    const char* name;
    lua_CFunction function;
};

constexpr MethodEntry kMethods[] = {
    {"SetMovable", set_movable},
    {"IsMovable", is_movable},
    {"SetResizable", set_resizable},
    {"IsResizable", is_resizable},
    {"SetMinResize", set_min_resize},
    {"GetMinResize", get_min_resize},
    {"SetMaxResize", set_max_resize},
    {"GetMaxResize", get_max_resize},
    {"SetUserPlaced", set_user_placed_method},
    {"IsUserPlaced", is_user_placed},
    {"StartMoving", start_moving_method},
    {"StartSizing", start_sizing_method},
    {"StopMovingOrSizing", stop_moving_or_sizing},
};

}  // namespace movable_detail

using model::Model;
using widget::FrameHandle;

// A relative index is made absolute once, because each pushed function shifts it: with five values
// on the stack, -1 becomes 5, whereas after a push -1 would mean the function. Pseudo-indices stay
// as they are. lua_setfield pops the function again, so the stack ends as it began.
Step install(lua_State* L, int methods) {
    // The frame method table's builder runs in protected mode: a failed allocation unwinds to it.
    const int table = methods > 0 || methods <= LUA_REGISTRYINDEX ? methods : lua_gettop(L) + methods + 1;
    for (const auto& entry : movable_detail::kMethods) {
        lua_pushcfunction(L, entry.function);
        lua_setfield(L, table, entry.name);
    }
    return {};
}

int get_flag(lua_State* L, int index, MovableFlag flag) {
    const FrameHandle frame = movable_detail::frame_arg(L, index);
    bool set = false;
    {
        model::ModelRef model = model::borrow(L, kModelSlot);
        const widget::Frame* record = model->arena.frame(frame);
        set = record && movable_detail::flag_value(*record, flag);
    }
    if (set)
        lua_pushinteger(L, 1);
    else
        lua_pushnil(L);
    return 1;
}

void set_flag(lua_State* L, int index, MovableFlag flag, bool value) {
    // The lookup can raise, so it comes before the borrow.
    const FrameHandle frame = movable_detail::frame_arg(L, index);
    model::ModelMut model = model::borrow_mut(L, kModelSlot);
    if (widget::Frame* record = model->arena.frame_mut(frame)) movable_detail::flag_field(*record, flag) = value;
}

LuaError not_flagged(const Model& model, FrameHandle frame, std::string_view capability) {
    return LuaError{fmt::format("Frame {} is not {}", movable_detail::frame_label(model, frame, "<anonymous>"), capability)};
}

void set_user_placed(Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    // An already marked frame leaves the change flag alone; the motions that follow raise it
    // through note_moved.
    if (!record || record->user_placed) return;
    record->user_placed = true;
    model.user_placed_changed = true;
}

std::expected<void, LuaError> start_moving(Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (!record || !record->movable) return std::unexpected(not_flagged(model, frame, "movable"));
    // A running move, of this frame or another, makes the call succeed without effect. The movable
    // test comes first, so a frame that is not movable gets its error even then.
    if (model.move_drag) return {};
    toplevel::raise(model, frame);
    set_user_placed(model, frame);
    // The stored pointer position is what the first advance_move measures its motion from.
    model.move_drag = model::MoveDrag{frame, model.pointer, false};
    return {};
}

bool start_title_move(Model& model, FrameHandle frame) {
    if (model.move_drag) return false;
    toplevel::raise(model, frame);
    set_user_placed(model, frame);
    model.move_drag = model::MoveDrag{frame, model.pointer, true};
    return true;
}

// At scale 0.5 the factor is 2, so 10 interface units of pointer motion become 20 of the frame's
// own; at scale 0 it is 1. The absolute value is just for the test, so a negative scale keeps its
// sign.
float motion_factor(float effective_scale) { return std::fabs(effective_scale) < 1e-6f ? 1.0f : 1.0f / effective_scale; }

void advance_move(Model& model, float x, float y) {
    if (!model.move_drag) return;
    model::MoveDrag& drag = *model.move_drag;
    // The frame may have died since the drag began; the drag is dropped at the first motion after
    // that.
    if (!model.arena.is_live(drag.frame)) {
        model.move_drag.reset();
        return;
    }
    const float dx = x - drag.last[0], dy = y - drag.last[1];
    if (dx == 0 && dy == 0) return;
    const float f = movable_detail::frame_motion_factor(model, drag.frame);
    const float shift_x = dx * f, shift_y = dy * f;
    const auto input = model.layout_inputs.find(drag.frame);
    if (input != model.layout_inputs.end() && !input->second.anchors.empty()) {
        // Every anchor gets the same shift, so their offsets keep their distance from one another.
        // With the pointer going from (100, 100) to (110, 95) at scale 0.5, x grows by 20 and y
        // falls by 10.
        for (layout::Anchor& anchor : input->second.anchors) {
            anchor.x += shift_x;
            anchor.y += shift_y;
        }
        movable_detail::note_moved(model, drag.frame);
    }
    // Moved on even when the frame had no anchors to shift, so anchors set later do not jump by
    // the motion that went before.
    drag.last = {x, y};
}

void advance_size(Model& model, float x, float y) {
    if (!model.size_drag) return;
    model::SizeDrag& drag = *model.size_drag;
    if (!model.arena.is_live(drag.frame)) {
        model.size_drag.reset();
        return;
    }
    const float dx = x - drag.last[0], dy = y - drag.last[1];
    if (dx == 0 && dy == 0) return;
    const float f = movable_detail::frame_motion_factor(model, drag.frame);
    float mx = dx * f, my = dy * f;
    // A left or bottom edge grows the frame when the pointer moves in the negative direction,
    // hence the sign. If opposite edges are both set, right wins over left and top over bottom.
    const float dw = drag.right ? mx : drag.left ? -mx : 0.0f;
    const float dh = drag.top ? my : drag.bottom ? -my : 0.0f;
    const auto input = model.layout_inputs.find(drag.frame);
    // drag.last stays put here, so the motion still counts if the frame gets a layout input during
    // the drag.
    if (input == model.layout_inputs.end()) return;
    layout::LayoutInput& in = input->second;
    const widget::Frame& record = *model.arena.frame(drag.frame);

    // Minimum first, then maximum: a minimum above the maximum loses.
    const std::array<float, 2> wanted{in.width + dw, in.height + dh};
    std::array<float, 2> clamped = wanted;
    // With a minimum of 200 and a maximum of 100, a wanted 150 becomes 200 and then 100.
    for (size_t axis = 0; axis < 2; ++axis) {
        const float low = record.min_resize[axis], high = record.max_resize[axis];
        if (low != 0 && clamped[axis] < low) clamped[axis] = low;
        if (high != 0 && high < clamped[axis]) clamped[axis] = high;
    }
    // What the clamp took away, the edges that follow the pointer give back.
    if (drag.left || drag.right) {
        // Take a left edge, width 100, minimum 80 and a motion of 30: the wanted width is 70, the
        // clamp makes it 80, cx is 10 and mx drops to 20. The anchors then shift by the same 20
        // that the width loses.
        const float cx = clamped[0] - wanted[0];
        mx = drag.right ? mx + cx : mx - cx;
    }
    if (drag.top)
        my = my + (clamped[1] - wanted[1]);
    else if (drag.bottom)
        my = my - (clamped[1] - wanted[1]);

    // Compared by bits so that a NaN size equals itself and does not count as a change on every
    // motion.
    const bool size_changed = !movable_detail::bits_equal(in.width, clamped[0]) || !movable_detail::bits_equal(in.height, clamped[1]);
    in.width = clamped[0];
    in.height = clamped[1];
    bool touched = size_changed;
    if (!in.anchors.empty() && (drag.left || drag.bottom)) {
        for (layout::Anchor& anchor : in.anchors) {
            if (drag.left) anchor.x += mx;
            if (drag.bottom) anchor.y += my;
        }
        // At a bound the clamp can reduce the shift to zero; with the size unchanged too, the
        // frame is not marked for layout.
        touched = touched || (drag.left && mx != 0) || (drag.bottom && my != 0);
    }
    if (touched) movable_detail::note_moved(model, drag.frame);
    // Motion the clamp swallowed is not remembered. With a right edge at its minimum of 80 and a
    // factor of 1, going 30 left and then 10 back gives a width of 90 at once.
    drag.last = {x, y};
}

}  // namespace quarnel_ui::script::object::movable
