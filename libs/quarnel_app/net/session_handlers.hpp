// The session handlers that follow the server's session state: entering the world and its end.
#pragma once

#include "engine/app/app.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::net::session {

void register_handlers(engine::App& app);

}  // namespace quarnel_app::net::session

namespace quarnel_app::net::objects {

// Creation, value updates and removal of replicated objects as entities.
void register_handlers(engine::App& app);

// The pose of a created object: game objects turned by their packed rotation when it is usable,
// units swimming forward or backward pitched along their swim pitch, everything else by its facing.
engine::Transform creation_transform(const quarnel_protocol::events::ObjectCreate& create);

}  // namespace quarnel_app::net::objects
