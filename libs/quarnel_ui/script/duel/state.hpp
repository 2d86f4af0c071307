// The duel state the script model keeps.
#pragma once

namespace quarnel_ui::script::duel {

}  // namespace quarnel_ui::script::duel
