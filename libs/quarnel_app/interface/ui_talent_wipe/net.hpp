// The trainer's talent-reset offer as the server makes it.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_talent_wipe::net {

// TalentWipeConfirm on_confirm: an offer from a trainer replaces any pending one; a zero trainer is
// the server saying there is nothing to reset, and opens no dialog.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_talent_wipe::net
