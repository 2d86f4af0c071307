// The widget modules' pointer operations and the edit box's keyboard layer, for the pointer and
// the keyboard walk (script/pointer/widgets.hpp, script/keyboard/keyboard.hpp).
#pragma once

namespace quarnel_ui::script::pointer {

struct WidgetOps;

// Every operation of the table, each the widget module's own.
WidgetOps widget_operations();
// Hands the keyboard walk the edit box's key and character input (a test may have put its own).
void plug_editbox_input();

}  // namespace quarnel_ui::script::pointer
