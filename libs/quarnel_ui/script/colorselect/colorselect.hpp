// The colour picker: a wheel on which the angle around the centre chooses the hue and the distance
// from the centre the saturation, and a vertical bar on which the height chooses the value, each a
// texture with a thumb texture on it. This module holds the ColorSelect kind's Lua methods, the
// four texture slots, the pointer drags on the wheel and the bar, and the "OnColorSelect" firing.
// The colour itself (kept as hue, saturation and value) is `ColorSelectState`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds.hpp"

struct lua_State;

namespace quarnel_ui::script::colorselect {

using ids::ScriptId;
using widget::FrameHandle;
using widget::kinds::ColorSelectState;

// The registry name of the ColorSelect kind's method table.
inline constexpr const char* methods_key = "__quarnel_colorselect_methods";

inline constexpr std::string_view stale_message = "stale frame handle";
inline constexpr std::string_view not_picker_message = "not a ColorSelect";

// Builds `SetColorRGB`, `GetColorRGB` and the four slots' setters and getters into a new table and
// stores it in the registry under `methods_key`; also makes the state's drag record.
Step install(lua_State* L);
// Adds the setter and getter of one texture slot, bound to its slot number, to the method table at
// stack index `table`. Raises Lua's memory error: run it in protected mode (as `install` does).
void install_slot_texture(lua_State* L, int table, size_t slot, const char* setter, const char* getter);

// A drag on a picker in progress: the picker, and whether it moves the wheel, the value, or both.
struct ColorDrag {
    FrameHandle frame{};
    bool wheel = false;
    bool value = false;
    bool operator==(const ColorDrag&) const = default;
};

// The drag record of the model this Lua state owns: at most one drag at a time. It lives in the
// registry and does not touch the model, so the pointer routing may take it while it holds it.
std::optional<ColorDrag>& drag_record(lua_State* L);

// A colour the picker now holds, read back, and the picker's script id.
struct ColorChange {
    std::array<double, 3> rgb{};
    ScriptId frame = 0;
    bool operator==(const ColorChange&) const = default;
};

// The picker's state in the held model, or the Lua error "stale frame handle" (dead slot) or
// "not a ColorSelect" (another kind) raised.
ColorSelectState& picker_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame);

// Resolves the receiver at `index`, takes the model for change and runs `operation(model, frame,
// state)` on the picker's state. The model is released before this returns.
template <class Operation>
decltype(auto) with_colorselect(lua_State* L, int index, Operation&& operation) {
    const FrameHandle frame = object::check_frame(L, index);
    auto model = model::borrow_mut(L);
    ColorSelectState& state = picker_state_or_raise(L, *model, frame);
    return std::forward<Operation>(operation)(*model, frame, state);
}

// Makes sure the slot of the picker at `index` has its texture (created in `layer`, else the
// slot's own layer; an existing live one moves to `layer` when one is given) and answers its id.
ScriptId ensure_slot(lua_State* L, int index, size_t slot, std::optional<uint8_t> layer);

// The resolved rectangles of a live picker's wheel and value-bar textures, each when it has one.
struct HitRects {
    std::optional<layout::Rect> wheel{};
    std::optional<layout::Rect> value{};
};
HitRects hit_rects(const model::Model& model, FrameHandle frame);

// A left-button press at (x, y) on `frame` (the frame under the pointer, when any): on the wheel,
// the bar or both, records the drag and moves it there at once.
std::optional<ColorChange> begin_drag(model::Model& model, std::optional<ColorDrag>& drag,
                                      std::optional<FrameHandle> frame, float x, float y);
// A pointer move to (x, y) during a drag: stores the hue and saturation (wheel) and the value (bar)
// the position stands for, and answers the colour read back.
std::optional<ColorChange> drag_move(model::Model& model, const std::optional<ColorDrag>& drag, float x, float y);
// The left-button release: the drag ends.
void end_drag(std::optional<ColorDrag>& drag);

// Fires the picker's "OnColorSelect" with red, green and blue as `arg1` to `arg3`; a raising
// handler is recorded as a script error. The model must be free.
void fire_color_select(lua_State* L, ScriptId frame, const std::array<double, 3>& rgb);
// The same, answering the handler's error instead of recording it (for the pointer routing).
Step fire_by_id(lua_State* L, ScriptId frame, const std::array<double, 3>& rgb);

// The value thumb's rectangle on the bar `bar`: centred on the bar, at the stored value of the
// height of `reference` (the bar when none); a thumb without a size `thumb` is a point.
layout::Rect value_thumb_rect(const layout::Rect& bar, const std::optional<layout::Rect>& reference,
                              const std::optional<std::array<float, 2>>& thumb, const ColorSelectState& state);
// The wheel thumb's centre on the wheel `wheel`: at the hue's angle (0 left of the centre, 90
// below, 180 right, 270 above) and saturation × half the wheel's width from its centre.
std::array<float, 2> wheel_thumb_centre(const layout::Rect& wheel, const ColorSelectState& state);

}  // namespace quarnel_ui::script::colorselect
