// What the interface test worlds do again and again: run a chunk in the installed interface, read a
// text back, and hand the session's handlers one server event.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::testing {

// Runs `code`, failing the test (not stopping it) when the chunk raises.
inline void expect_eval(quarnel_ui::script::UiScript& ui, std::string_view code) {
    const auto r = ui.eval(code);
    EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
}

// The chunk's text, or "error: " and the message, so a failed read shows in the comparison.
inline std::string eval_text(quarnel_ui::script::UiScript& ui, std::string_view code) {
    const auto r = ui.eval_string(code);
    return r ? *r : "error: " + r.error().message;
}

// One event through the registered handlers, as the session's frame delivers it.
template <class T>
void dispatch_event(engine::World& w, quarnel_protocol::events::SessionEventKind kind, T payload) {
    std::vector<quarnel_protocol::events::SessionEvent> v;
    v.emplace_back(kind, std::move(payload));
    ::quarnel_app::net::handlers::dispatch(w, std::move(v));
}

}  // namespace quarnel_app::testing
