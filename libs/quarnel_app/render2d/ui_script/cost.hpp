// Whether the interface's cost is to be measured this run (a resource; false until something asks).
#pragma once

namespace quarnel_app::ui_script {

struct UiCostWanted {
    bool on = false;
};

}  // namespace quarnel_app::ui_script
