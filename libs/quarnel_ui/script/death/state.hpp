// The death state the script model keeps.
#pragma once

namespace quarnel_ui::script::death {

}  // namespace quarnel_ui::script::death
