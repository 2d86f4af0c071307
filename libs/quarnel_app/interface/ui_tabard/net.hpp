// The tabard designer's server events: the vendor opening the designer and the result of a save.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_tabard::net {

// TabardVendorActivate on_activate, SaveGuildEmblemResult on_save_result; in that order.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_tabard::net
