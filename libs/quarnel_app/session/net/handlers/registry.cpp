/*
 * Hands each session event to the one-shot systems registered for its kind, in registration order:
 * dispatch feeds run, and run feeds call.
 */
#include "quarnel_app/session/net/handlers/registry.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::net::handlers {

void call(engine::World& world, engine::SystemId id, std::string_view name, SessionEvent event) {
    if (auto r = world.run_system_with(id, std::move(event)); !r)
        engine::log::error(engine::log::Target{"quarnel_app::net::handlers"}, "net: handler `{}` did not run: {}", name,
                           r.error().message);
}

void NetHandlers::run(engine::World& world, SessionEvent event) const {
    const auto* list = handlers(event.kind());
    if (!list) return;
    // push adds an entry whenever it creates a list, so back() exists and can take the event by
    // move.
    const size_t n = list->size();
    for (size_t i = 0; i + 1 < n; ++i) call(world, (*list)[i].id, (*list)[i].name, event);
    call(world, list->back().id, list->back().name, std::move(event));
}

void dispatch(engine::World& world, std::vector<SessionEvent> events) {
    // With nothing registered, an empty registry stands in and the events are dropped.
    NetHandlers registry = world.remove_resource<NetHandlers>().value_or(NetHandlers{});
    for (SessionEvent& e : events) registry.run(world, std::move(e));
    world.insert_resource(std::move(registry));
}

}  // namespace quarnel_app::net::handlers
