// The party state the script model keeps.
#pragma once

namespace quarnel_ui::script::party {

}  // namespace quarnel_ui::script::party
