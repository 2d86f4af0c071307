// The ColorSelect kind: its accessor, its four texture slots, its Lua methods, the pointer drags on
// the wheel and the value bar, and the "OnColorSelect" firing.
#include "quarnel_ui/script/colorselect/colorselect.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <variant>

#include <lua.hpp>

#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/slider/texture_args.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::colorselect {

namespace colorselect_detail {

// The registry key of the drag record: the address of this tag.
const char drag_record_tag = 0;

// The layer a slot's texture is made in when the setter names none: the thumbs lie over the wheel
// and the bar.
uint8_t default_layer(size_t slot) {
    // This choice applies only when ensure_slot creates a texture. A texture that already exists
    // keeps its layer unless the setter names one.
    return slot == ColorSelectState::wheel_thumb || slot == ColorSelectState::value_thumb ? widget::draw_layer::overlay
                                                                                          : widget::draw_layer::artwork;
}

// Gives null for a dead frame, another kind of frame or a state of another type. It is the quiet
// counterpart of picker_state_or_raise, for drag_move, which has no Lua state to raise an error
// on.
ColorSelectState* picker_state(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr || record->kind != widget::FrameKind::ColorSelect) return nullptr;
    return std::get_if<ColorSelectState>(&record->state);
}

// All four edges count as inside, and y grows upward, so bottom must not exceed top for anything
// to hit.
bool inside(const layout::Rect& r, float x, float y) {
    return r.left <= x && x <= r.right && r.bottom <= y && y <= r.top;
}

// A number argument of SetColorRGB as a double; anything that is not a number counts as 0.
double channel_argument(lua_State* L, int index) {
    // The type is tested first because lua_tonumber would also convert numeric strings: here "0.5"
    // counts as 0, as does a missing argument.
    return lua_type(L, index) == LUA_TNUMBER ? static_cast<double>(lua_tonumber(L, index)) : 0.0;
}

std::array<types::ScriptValue, 3> colour_values(const std::array<double, 3>& rgb) {
    return {types::ScriptValue(rgb[0]), types::ScriptValue(rgb[1]), types::ScriptValue(rgb[2])};
}

}  // namespace colorselect_detail

// The first call creates the record and later calls find the same one. The registry entry keeps
// the userdata from being collected, so the returned reference outlives the stack slot popped
// here. Creation can raise Lua's memory error, which is why install makes the first call in
// protected mode.
std::optional<ColorDrag>& drag_record(lua_State* L) {
    using Record = std::optional<ColorDrag>;
    lua_pushlightuserdata(L, const_cast<char*>(&colorselect_detail::drag_record_tag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    void* record = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (record != nullptr) return *static_cast<Record*>(record);
    // The key goes on the stack before the new userdata because lua_rawset expects key then value,
    // and it pops both.
    lua_pushlightuserdata(L, const_cast<char*>(&colorselect_detail::drag_record_tag));
    record = lua_newuserdata(L, sizeof(Record));
    // lua_newuserdata returns raw memory, so the optional has to be constructed in place before
    // anyone reads it.
    auto* made = new (record) Record{};
    lua_rawset(L, LUA_REGISTRYINDEX);
    return *made;
}

// A dead handle and a frame of the wrong kind get different messages. The code after each check
// relies on raise not returning, since it dereferences what was just tested.
ColorSelectState& picker_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) object::raise(L, stale_message);
    auto* state = std::get_if<ColorSelectState>(&record->state);
    if (record->kind != widget::FrameKind::ColorSelect || state == nullptr) object::raise(L, not_picker_message);
    return *state;
}

ScriptId ensure_slot(lua_State* L, int index, size_t slot, std::optional<uint8_t> layer) {
    return with_colorselect(L, index, [&](model::Model& model, FrameHandle frame, ColorSelectState& state) -> ScriptId {
        // This is a reference into the picker's own state, so the assignment further down is what
        // makes the slot remember a newly created texture.
        std::optional<widget::RegionHandle>& held = state.textures.at(slot);
        if (held && model.arena.is_live(*held)) {
            // Without a named layer a live texture stays where it is; the slot's default is not
            // applied again.
            if (layer) {
                if (widget::Region* record = model.arena.region_mut(*held)) record->layer = *layer;
            }
            return model.region_id(*held);
        }
        // A slot texture that is gone is made again rather than left dangling.
        const auto made = model.arena.create_region(frame, region::kind::texture,
                                                    layer.value_or(colorselect_detail::default_layer(slot)), 0);
        if (!made) object::raise(L, stale_message);
        // Assigning rather than merely inserting gives the new texture blank data even if an entry
        // already exists under its handle.
        model.region_data.insert_or_assign(*made, types::RegionData{});
        model.give_up_naming();
        model.bump_layout_epoch();
        held = *made;
        return model.region_id(*made);
    });
}

// Only the wheel and the value bar are looked up, so the thumbs are never hit targets of their
// own. A dead frame or one of another kind yields two empty rectangles, which the drag functions
// treat as a miss.
HitRects hit_rects(const model::Model& model, FrameHandle frame) {
    HitRects rects;
    const widget::Frame* record = model.arena.frame(frame);
    if (record == nullptr || record->kind != widget::FrameKind::ColorSelect) return rects;
    const auto* state = std::get_if<ColorSelectState>(&record->state);
    if (state == nullptr) return rects;
    // A slot has no rectangle when it was never filled, when its texture has died, or when the
    // model holds no resolved rectangle for it.
    auto rect_of = [&](size_t slot) -> std::optional<layout::Rect> {
        const auto& region = state->textures[slot];
        if (!region || !model.arena.is_live(*region)) return std::nullopt;
        const auto found = model.region_rects.find(*region);
        if (found == model.region_rects.end()) return std::nullopt;
        return found->second;
    };
    rects.wheel = rect_of(ColorSelectState::wheel);
    rects.value = rect_of(ColorSelectState::value_texture);
    return rects;
}

// A press that misses both textures leaves the drag record as it was; a hit replaces it. Handing
// over to drag_move makes the press itself change the colour, without waiting for a pointer
// movement.
std::optional<ColorChange> begin_drag(model::Model& model, std::optional<ColorDrag>& drag,
                                      std::optional<FrameHandle> frame, float x, float y) {
    if (!frame) return std::nullopt;
    const HitRects rects = hit_rects(model, *frame);
    const bool on_wheel = rects.wheel && colorselect_detail::inside(*rects.wheel, x, y);
    const bool on_value = rects.value && colorselect_detail::inside(*rects.value, x, y);
    if (!on_wheel && !on_value) return std::nullopt;
    // The parts grabbed are fixed at the press. Later moves use these flags instead of testing the
    // position again, so the pointer may leave the texture and still steer it.
    drag = ColorDrag{*frame, on_wheel, on_value};
    return drag_move(model, drag, x, y);
}

std::optional<ColorChange> drag_move(model::Model& model, const std::optional<ColorDrag>& drag, float x, float y) {
    if (!drag) return std::nullopt;
    // The rectangles are read afresh on each move, so the drag follows a picker that is moved or
    // resized meanwhile. If one grabbed texture disappears, the other part goes on working.
    const HitRects rects = hit_rects(model, drag->frame);
    const bool wheel = drag->wheel && rects.wheel;
    const bool value = drag->value && rects.value;
    if (!wheel && !value) return std::nullopt;
    ColorSelectState* state = colorselect_detail::picker_state(model, drag->frame);
    if (state == nullptr) return std::nullopt;
    if (wheel) {
        const layout::Rect& r = *rects.wheel;
        const float cx = (r.left + r.right) / 2, cy = (r.bottom + r.top) / 2;
        const float hw = (r.right - r.left) / 2, hh = (r.top - r.bottom) / 2;
        // Dividing by the half-width and half-height separately puts the rim at distance 1 in
        // every direction, even on a wheel that is not square. A zero extent would divide by zero,
        // so that axis counts as centred.
        const float nx = hw != 0 ? (x - cx) / hw : 0.0f;
        const float ny = hh != 0 ? (y - cy) / hh : 0.0f;
        // Out on the rim and beyond the saturation stays full; hue grows counterclockwise from the left.
        state->saturation = std::fmin(std::sqrt(nx * nx + ny * ny), 1.0f);
        // On a wheel from 0 to 100 both ways, (100, 50) gives nx 1, ny 0 and hue 180; (50, 0)
        // gives ny -1 and hue 90. The exact centre gives saturation 0 and hue 180, because atan2
        // of two zeros is 0.
        state->hue = (std::atan2(ny, nx) + 3.1415927f) * 57.29578f;
    }
    if (value) {
        const layout::Rect& r = *rects.value;
        const float height = r.top - r.bottom;
        // With a bar from 20 to 120, y = 95 stores 0.75, while y = 150 is held at 1 and anything
        // below 20 at 0. A bar without height stores 0.
        state->value = height != 0 ? std::fmin(std::fmax((y - r.bottom) / height, 0.0f), 1.0f) : 0.0f;
    }
    // The change is returned, not fired, because the model is still held here and the handler must
    // run with it free.
    return ColorChange{state->rgb_f64(), model.frame_id(drag->frame)};
}

// Clearing the record makes later drag_move calls return at their first test; the colour already
// stored stays.
void end_drag(std::optional<ColorDrag>& drag) { drag.reset(); }

Step fire_by_id(lua_State* L, ScriptId frame, const std::array<double, 3>& rgb) {
    const auto values = colorselect_detail::colour_values(rgb);
    return event::fire_widget_handler(L, frame, "OnColorSelect", values);
}

void fire_color_select(lua_State* L, ScriptId frame, const std::array<double, 3>& rgb) {
    // The handler runs to its end before the model is borrowed, and the borrow happens only when
    // there is an error to record.
    Step fired = fire_by_id(L, frame, rgb);
    if (!fired) model::borrow_mut(L)->record_script_error(std::move(fired.error().message));
}

// For a bar with left 10, right 30, bottom 0 and top 100, a value of 0.25 and an 8 by 4 thumb, the
// centre is (20, 25) and the rectangle spans 16 to 24 across and 23 to 27 up. At either end half
// the thumb reaches past the bar.
layout::Rect value_thumb_rect(const layout::Rect& bar, const std::optional<layout::Rect>& reference,
                              const std::optional<std::array<float, 2>>& thumb, const ColorSelectState& state) {
    // The reference supplies only the height of travel; the starting edge and the horizontal
    // centre still come from the bar.
    const float height = reference ? reference->top - reference->bottom : bar.top - bar.bottom;
    const float cx = (bar.left + bar.right) / 2;
    const float cy = bar.bottom + std::clamp(state.value, 0.0f, 1.0f) * height;
    const float w = thumb ? (*thumb)[0] : 0.0f, h = thumb ? (*thumb)[1] : 0.0f;
    return layout::Rect{cy - h / 2, cx - w / 2, cy + h / 2, cx + w / 2};
}

std::array<float, 2> wheel_thumb_centre(const layout::Rect& wheel, const ColorSelectState& state) {
    const float r = (wheel.right - wheel.left) * 0.5f * state.saturation;
    const float a = state.hue * 0.017453292f;
    // Both offsets are subtracted because hue 0 points left, which on a square wheel reverses the
    // mapping in drag_move. On a wheel from 0 to 100, hue 90 with saturation 0.5 gives a radius of
    // 25 and the centre (50, 25).
    return {(wheel.left + wheel.right) * 0.5f - r * std::cos(a), (wheel.bottom + wheel.top) * 0.5f - r * std::sin(a)};
}

namespace colorselect_methods_detail {

int set_color_rgb(lua_State* L) {
    const double r = colorselect_detail::channel_argument(L, 2);
    const double g = colorselect_detail::channel_argument(L, 3);
    const double b = colorselect_detail::channel_argument(L, 4);
    // The colour and id are copied out so that the model is released before the handler runs,
    // which may call back into this picker. The event fires even if the colour did not change, and
    // carries the values read back, not the raw arguments.
    const ColorChange change = with_colorselect(L, 1, [&](model::Model& model, FrameHandle frame, ColorSelectState& state) {
        state.set_rgb(r, g, b);
        return ColorChange{state.rgb_f64(), model.frame_id(frame)};
    });
    fire_color_select(L, change.frame, change.rgb);
    return 0;
}

int get_color_rgb(lua_State* L) {
    const std::array<double, 3> rgb =
        with_colorselect(L, 1, [](model::Model&, FrameHandle, ColorSelectState& state) { return state.rgb_f64(); });
    for (const double c : rgb) lua_pushnumber(L, c);
    return 3;
}

// The slot number is the closure's first upvalue, put there by install_slot_texture, so one setter
// and one getter serve all the slots.
size_t slot_upvalue(lua_State* L) { return static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1))); }

int set_slot_texture(lua_State* L) {
    const size_t slot = slot_upvalue(L);
    const std::optional<uint8_t> layer = widget_args::layer_argument(L, 3);
    // The slot's texture must exist before content can be applied to it. Only its id is carried
    // over, since ensure_slot has released the model by then.
    const ScriptId texture = ensure_slot(L, 1, slot, layer);
    widget_args::apply_texture_content(L, texture, 2);
    return 0;
}

int get_slot_texture(lua_State* L) {
    const size_t slot = slot_upvalue(L);
    const std::optional<ScriptId> texture =
        with_colorselect(L, 1, [&](model::Model& model, FrameHandle, ColorSelectState& state) -> std::optional<ScriptId> {
            const auto& held = state.textures.at(slot);
            // The getter never creates a texture: a slot that was not filled, or whose texture has
            // died, reads as nil.
            if (!held || !model.arena.is_live(*held)) return std::nullopt;
            return model.region_id(*held);
        });
    if (!texture) {
        lua_pushnil(L);
        return 1;
    }
    object::value_or_raise(L, region::region_wrapper(L, *texture));
    return 1;
}

constexpr object::Method colour_methods[] = {
    {"SetColorRGB", set_color_rgb},
    {"GetColorRGB", get_color_rgb},
};

struct SlotNames {
    size_t slot;
    const char* setter;
    const char* getter;
};

// Each row binds one slot to its setter and getter names. A new slot needs a row here, and a look
// at default_layer if it should lie above the others.
constexpr SlotNames slot_names[] = {
    {ColorSelectState::wheel, "SetColorWheelTexture", "GetColorWheelTexture"},
    {ColorSelectState::wheel_thumb, "SetColorWheelThumbTexture", "GetColorWheelThumbTexture"},
    {ColorSelectState::value_texture, "SetColorValueTexture", "GetColorValueTexture"},
    {ColorSelectState::value_thumb, "SetColorValueThumbTexture", "GetColorValueThumbTexture"},
};

}  // namespace colorselect_methods_detail

// The slot is pushed twice because lua_pushcclosure pops its upvalue. The table index must be
// absolute: a negative one would point elsewhere once the closure is on the stack.
void install_slot_texture(lua_State* L, int table, size_t slot, const char* setter, const char* getter) {
    lua_pushinteger(L, static_cast<lua_Integer>(slot));
    lua_pushcclosure(L, colorselect_methods_detail::set_slot_texture, 1);
    lua_setfield(L, table, setter);
    lua_pushinteger(L, static_cast<lua_Integer>(slot));
    lua_pushcclosure(L, colorselect_methods_detail::get_slot_texture, 1);
    lua_setfield(L, table, getter);
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        const int table = lua_gettop(state);
        object::set_methods(state, table, colorselect_methods_detail::colour_methods);
        for (const auto& names : colorselect_methods_detail::slot_names) {
            install_slot_texture(state, table, names.slot, names.setter, names.getter);
        }
        // Storing the table also pops it, so nothing is left on the stack.
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
        (void)drag_record(state);
    });
}

}  // namespace quarnel_ui::script::colorselect
