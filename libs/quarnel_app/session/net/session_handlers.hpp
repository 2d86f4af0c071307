// The session handlers that follow the server's session state: entering the world and its end.
#pragma once

#include "engine/app/app.hpp"

namespace quarnel_app::net::session {

void register_handlers(engine::App& app);

}  // namespace quarnel_app::net::session
