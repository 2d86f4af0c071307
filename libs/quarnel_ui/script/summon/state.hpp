// The summon state the script model keeps.
#pragma once

namespace quarnel_ui::script::summon {

}  // namespace quarnel_ui::script::summon
