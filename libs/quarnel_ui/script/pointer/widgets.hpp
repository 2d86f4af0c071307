// The widget operations the pointer reaches: the click logic of buttons, the thumb drag of
// sliders, the colour picker's drag and the edit box's caret placement and selection. The table is
// filled from the widget modules once per process (script/pointer/plugs.cpp), so the routing files
// call every widget through it without including the widget modules.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::pointer {

// A slider whose value a drag changed.
struct SliderValue {
    ids::ScriptId slider = 0;
    float value = 0;
};

// A colour picker whose colour a drag changed.
struct ColorValue {
    ids::ScriptId picker = 0;
    double red = 0, green = 0, blue = 0;
};

struct WidgetOps {
    // Whether the frame takes the click name ("LeftButtonUp").
    bool (*wants_click)(const model::Model& model, widget::FrameHandle frame, std::string_view click) = nullptr;
    // Whether a press of the button shows the frame pushed.
    bool (*wants_press_visual)(const model::Model& model, widget::FrameHandle frame,
                               std::string_view button) = nullptr;
    // Clicks the frame (the last flag is false for pointer clicks).
    Step (*click_button)(lua_State* L, ids::ScriptId frame, std::string_view button, bool down,
                         bool scripted) = nullptr;

    // Whether "OnEnter" and "OnLeave" run for the frame (or for no frame): false only for a
    // disabled button, which still becomes the hovered frame.
    bool (*hover_notify_runs)(const model::Model& model, std::optional<widget::FrameHandle> frame) = nullptr;

    // A pointer transition of a button's look: 0 pressed, 1 released, 2 dragged away.
    void (*button_edge)(model::Model& model, widget::FrameHandle frame, int transition) = nullptr;

    // A left press on the frame (or on nothing): may start a slider's thumb drag and move its value.
    std::optional<SliderValue> (*slider_begin_drag)(lua_State* L, model::Model& model,
                                                    std::optional<widget::FrameHandle> frame, float x,
                                                    float y) = nullptr;
    // The pointer moved while a thumb drag is in progress.
    std::optional<SliderValue> (*slider_drag_move)(lua_State* L, model::Model& model, float x, float y) = nullptr;
    // The left button came up, or the pointer left the window: the thumb drag ends.
    void (*slider_end_drag)(lua_State* L) = nullptr;

    // A left press on the frame (or on nothing): when the point lies in its wheel or value bar,
    // the colour drag starts there and moves once to the point.
    std::optional<ColorValue> (*color_begin_drag)(lua_State* L, model::Model& model,
                                                  std::optional<widget::FrameHandle> frame, float x,
                                                  float y) = nullptr;
    // The pointer moved while a colour drag is in progress.
    std::optional<ColorValue> (*color_drag_move)(lua_State* L, model::Model& model, float x, float y) = nullptr;
    // The left button came up: the colour drag ends.
    void (*color_end_drag)(lua_State* L) = nullptr;

    // A left press on the frame of that id: focuses an edit box and places its caret at the point.
    void (*editbox_click)(lua_State* L, ids::ScriptId frame, std::array<float, 2> point) = nullptr;
    // The pointer moved: a selection drag in progress follows it.
    void (*editbox_drag_update)(lua_State* L, std::array<float, 2> point) = nullptr;
    // The left button came up: the selection drag ends.
    void (*editbox_drag_end)(lua_State* L) = nullptr;
};

// The operations, shared by every host of the process. The slider and colour drags keep their
// records beside the model (reached through the state), so they run with the model held.
const WidgetOps& widget_ops();

}  // namespace quarnel_ui::script::pointer
