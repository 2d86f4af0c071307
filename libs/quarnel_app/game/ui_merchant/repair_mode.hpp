// The interface's repair mode ends when the player right-clicks the world with nothing on the
// cursor; a right-click that puts down what the cursor holds leaves it on.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_merchant {

using RightPresses = engine::Option<engine::MessageReader<quarnel_world::wmo_portal::pick::WorldRightPress>>;

// Each frame: any right presses on the world since the last run end repair mode once. Without the
// world's pointer input there are none.
void end_repair_mode_on_right_press(RightPresses presses,
                                    engine::Option<engine::Res<ui_script::CursorPayloadHeld>> payload,
                                    engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host);

}  // namespace quarnel_app::ui_merchant
