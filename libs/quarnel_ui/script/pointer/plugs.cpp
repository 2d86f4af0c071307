// The widget operations the pointer reaches, taken from the widget modules: buttons, sliders,
// colour pickers and edit boxes.
#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/colorselect/colorselect.hpp"
#include "quarnel_ui/script/editbox_api/interact.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pointer/plugs.hpp"
#include "quarnel_ui/script/pointer/widgets.hpp"
#include "quarnel_ui/script/slider/slider.hpp"

namespace quarnel_ui::script::pointer {

namespace plugs_detail {

// The table's slot asks for a Step, while the click is called as a plain statement, so the answer
// is success whenever the call returns.
Step click_button(lua_State* L, ids::ScriptId frame, std::string_view button, bool down, bool scripted) {
    button::click_button(L, frame, button, down, scripted);
    return {};
}

// The transition crosses the table as a plain int, which must match the values of
// button::Transition. The pointer code passes 0 on a press, 1 to bring a pushed button back up and
// 2 when a drag starts.
void button_edge(model::Model& model, widget::FrameHandle frame, int transition) {
    button::edge(model, frame, static_cast<button::Transition>(transition));
}

// Rewraps the slider module's change in the pointer's own type. Empty stays empty, which
// owe_slider takes as no script owed.
std::optional<SliderValue> slider_value(const std::optional<slider::ValueChange>& change) {
    if (!change) return std::nullopt;
    return SliderValue{change->frame, change->value};
}

// The caller already holds the model and lends it by reference, so nothing is borrowed a second
// time here. Begin, move and end all reach the drag through drag_record(L).
std::optional<SliderValue> slider_begin(lua_State* L, model::Model& model, std::optional<widget::FrameHandle> frame,
                                        float x, float y) {
    return slider_value(slider::begin_drag(model, slider::drag_record(L), frame, x, y));
}

std::optional<SliderValue> slider_move(lua_State* L, model::Model& model, float x, float y) {
    return slider_value(slider::drag_move(model, slider::drag_record(L), x, y));
}

// Needs no model, so it can be called with the model held, as release does, or free, as
// left_window does.
void slider_end(lua_State* L) { slider::end_drag(slider::drag_record(L)); }

std::optional<ColorValue> color_value(const std::optional<colorselect::ColorChange>& change) {
    if (!change) return std::nullopt;
    // The channel order matters: owe_color passes red, green and blue on to the script in these
    // positions.
    return ColorValue{change->frame, change->rgb[0], change->rgb[1], change->rgb[2]};
}

std::optional<ColorValue> color_begin(lua_State* L, model::Model& model, std::optional<widget::FrameHandle> frame,
                                      float x, float y) {
    return color_value(colorselect::begin_drag(model, colorselect::drag_record(L), frame, x, y));
}

std::optional<ColorValue> color_move(lua_State* L, model::Model& model, float x, float y) {
    return color_value(colorselect::drag_move(model, colorselect::drag_record(L), x, y));
}

void color_end(lua_State* L) { colorselect::end_drag(colorselect::drag_record(L)); }

// Gets no model, unlike the thumb drags: press calls it after its own borrow has ended, and
// mouse_move calls the drag update before it borrows.
void editbox_click(lua_State* L, ids::ScriptId frame, std::array<float, 2> point) {
    editbox::interact::click(L, frame, point[0], point[1]);
}

void editbox_drag_update(lua_State* L, std::array<float, 2> point) {
    editbox::interact::drag_update(L, point[0], point[1]);
}

}  // namespace plugs_detail

WidgetOps widget_operations() {
    WidgetOps ops;
    // Functions whose signature fits a slot go in directly, the others through the adapters above.
    // The routing calls through the slots without a null test, so a slot added to the table must
    // be filled here too.
    ops.wants_click = &button::wants_click;
    ops.wants_press_visual = &button::wants_press_visual;
    ops.click_button = &plugs_detail::click_button;
    ops.hover_notify_runs = &button::hover_notify_runs;
    ops.button_edge = &plugs_detail::button_edge;
    ops.slider_begin_drag = &plugs_detail::slider_begin;
    ops.slider_drag_move = &plugs_detail::slider_move;
    ops.slider_end_drag = &plugs_detail::slider_end;
    ops.color_begin_drag = &plugs_detail::color_begin;
    ops.color_drag_move = &plugs_detail::color_move;
    ops.color_end_drag = &plugs_detail::color_end;
    ops.editbox_click = &plugs_detail::editbox_click;
    ops.editbox_drag_update = &plugs_detail::editbox_drag_update;
    ops.editbox_drag_end = &editbox::interact::drag_end;
    return ops;
}

}  // namespace quarnel_ui::script::pointer
