// The follow state the script model keeps.
#pragma once

namespace quarnel_ui::script::follow {

}  // namespace quarnel_ui::script::follow
