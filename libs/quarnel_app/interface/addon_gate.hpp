// The addon load gate as the character screens use it: the script host's gate itself, under the
// name the app has always called it by.
#pragma once

#include "quarnel_ui/script/addon/gate.hpp"

namespace quarnel_app {

namespace addon_gate = quarnel_ui::script::addon_gate;

}  // namespace quarnel_app
