// Checks shared by the NPC window plug-ins' tests: the handlers a plug-in registered are the ones
// the registration table names for it, in its order, and the walk-away check of a window runs
// before its feed while its drain is scheduled at all.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/handlers/table.hpp"
#include "quarnel_protocol/events/events.hpp"

namespace quarnel_app::testing {

inline void expect_table_handlers(engine::World& w, std::initializer_list<quarnel_protocol::events::SessionEventKind> kinds,
                                  std::string_view plugin) {
    std::vector<std::string_view> names;
    for (const auto kind : kinds) {
        const auto* handlers = w.res<::quarnel_app::net::handlers::NetHandlers>()->handlers(kind);
        ASSERT_NE(handlers, nullptr);
        for (const auto& entry : *handlers) names.push_back(entry.name);
    }
    std::vector<std::string_view> expected;
    for (const auto& r : ::quarnel_app::net::handlers::registrations_of(plugin)) expected.push_back(r.handler);
    EXPECT_EQ(names, expected);
}

inline void expect_walk_away_before_feed(engine::World& w, std::string_view walk_away, std::string_view feed,
                                         std::string_view drain) {
    const std::vector<std::string> order = w.schedules().entry(engine::Update).order(w);
    const auto at = [&order](std::string_view name) { return std::find(order.begin(), order.end(), name) - order.begin(); };
    EXPECT_LT(at(walk_away), at(feed));
    EXPECT_LT(at(drain), ptrdiff_t(order.size()));
}

}  // namespace quarnel_app::testing
