#include "quarnel_app/game/ui_merchant/repair_mode.hpp"

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_merchant {

void end_repair_mode_on_right_press(RightPresses presses,
                                    engine::Option<engine::Res<ui_script::CursorPayloadHeld>> payload,
                                    engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host) {
    // Read to the end, so that presses seen while the cursor was full do not count later.
    if (!presses) return;
    const bool pressed = !(*presses).is_empty();
    (*presses).mark_all_read();
    if (!pressed || (payload && (*payload)->held) || !host) return;
    (*host).bypass_change_detection().end_repair_mode();
}

}  // namespace quarnel_app::ui_merchant
