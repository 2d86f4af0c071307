// The nameplate state the script model keeps.
#pragma once

namespace quarnel_ui::script::nameplate {

}  // namespace quarnel_ui::script::nameplate
