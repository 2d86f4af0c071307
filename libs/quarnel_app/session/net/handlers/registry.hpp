// The handler registry: which one-shot systems take which kind of session event, in registration
// order. Feature plug-ins register while they are built; each registration is its own one-shot system
// (a handler registered for two kinds keeps separate local state per kind).
#pragma once

#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::net::handlers {

// The payload of `e` when it is of kind `kind` (several kinds share one payload type); null otherwise.
template <class T>
const T* payload(const quarnel_protocol::events::SessionEvent& e, quarnel_protocol::events::SessionEventKind kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

using quarnel_protocol::events::SessionEvent;
using quarnel_protocol::events::SessionEventKind;

struct HandlerEntry {
    engine::SystemId id;
    std::string_view name;  // the handler's full path (static text)
};

struct NetHandlers {
    std::unordered_map<uint16_t, std::vector<HandlerEntry>> by_kind;

    void push(SessionEventKind kind, HandlerEntry entry) { by_kind[uint16_t(kind)].push_back(entry); }
    [[nodiscard]] const std::vector<HandlerEntry>* handlers(SessionEventKind kind) const {
        auto it = by_kind.find(uint16_t(kind));
        return it == by_kind.end() ? nullptr : &it->second;
    }
    // Delivers one event to every handler of its kind: each but the last gets its own copy.
    void run(engine::World& world, SessionEvent event) const;
};

// Runs one handler with one event; a handler the engine cannot run is logged and skipped.
void call(engine::World& world, engine::SystemId id, std::string_view name, SessionEvent event);

// Delivers the events in order, every handler of one event before the first of the next. The
// registry is out of the world meanwhile.
void dispatch(engine::World& world, std::vector<SessionEvent> events);

// Registers a handler (a system whose first parameter is engine::In<SessionEvent>) for one kind.
template <class F>
void net_handler(engine::World& world, SessionEventKind kind, std::string_view name, F handler) {
    const engine::SystemId id = world.register_system(std::string(name), std::move(handler));
    world.init_resource<NetHandlers>().push(kind, HandlerEntry{id, name});
}

// The application form, chainable.
class NetHandlerApp {
public:
    explicit NetHandlerApp(engine::App& app) : app_(&app) {}
    template <class F>
    NetHandlerApp& net_handler(SessionEventKind kind, std::string_view name, F handler) {
        handlers::net_handler(app_->world(), kind, name, std::move(handler));
        return *this;
    }
    engine::App& app() { return *app_; }

private:
    engine::App* app_;
};

}  // namespace quarnel_app::net::handlers
