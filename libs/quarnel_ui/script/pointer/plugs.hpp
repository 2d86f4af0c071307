// Plugs the widget modules' pointer operations and the edit box's keyboard layer into the pointer
// and the keyboard walk (script/pointer/widgets.hpp, script/keyboard/keyboard.hpp).
#pragma once

namespace quarnel_ui::script::pointer {

void plug_widget_operations();

}  // namespace quarnel_ui::script::pointer
