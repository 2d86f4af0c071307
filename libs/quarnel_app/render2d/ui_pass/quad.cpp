// The overlay lane's per-frame reset.
#include "quarnel_app/render2d/ui_pass/quad.hpp"

#include "engine/ecs/system_param.hpp"

namespace quarnel_app::ui_pass {

void clear_ui_overlays(engine::ResMut<UiQuads> quads) {
    if (!quads.get().overlay.empty()) quads->overlay.clear();
}

}  // namespace quarnel_app::ui_pass
