#include "quarnel_app/ui_pass/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/opaque2d/plugin.hpp"

namespace quarnel_app::ui_pass {

void PlayerUiPlugin::build(engine::App& app) {
    app.add_plugin(opaque2d::SkipEmptyOpaque2dPlugin{});
}

}  // namespace quarnel_app::ui_pass
