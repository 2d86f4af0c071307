// The widget modules' pointer operations, for the pointer (script/pointer/widgets.hpp).
#pragma once

namespace quarnel_ui::script::pointer {

struct WidgetOps;

// Every operation of the table, each the widget module's own.
WidgetOps widget_operations();

}  // namespace quarnel_ui::script::pointer
