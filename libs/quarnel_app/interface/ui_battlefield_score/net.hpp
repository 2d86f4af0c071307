// The server's score logs and the end of the session.
//
// This namespace hides the session's `net` from the sources parsed after it: include this header
// last, and qualify the session's names as ::quarnel_app::net.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_battlefield_score::net {

// PvpLogData on_pvp_log_data: the log replaces the last one. Disconnected on_session_end: the log
// and the last request are forgotten.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_battlefield_score::net
