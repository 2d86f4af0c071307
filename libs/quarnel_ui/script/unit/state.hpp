// The unit state the script model keeps.
#pragma once

namespace quarnel_ui::script::unit {

}  // namespace quarnel_ui::script::unit
