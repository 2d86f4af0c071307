// The aura state the script model keeps.
#pragma once

namespace quarnel_ui::script::aura {

}  // namespace quarnel_ui::script::aura
