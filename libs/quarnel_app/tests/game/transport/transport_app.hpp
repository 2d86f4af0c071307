// A world with the transport plug-in, its clock pinned, map 0 shown, and the helpers that make
// transport game objects and timetables the way the object handlers and the tables do.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/transport/components.hpp"
#include "quarnel_app/game/transport/plugin.hpp"
#include "quarnel_formats/taxi.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace transport_test {

namespace tr = quarnel_app::transport;
using quarnel_formats::taxi::TaxiPathNode;
using namespace std::chrono_literals;

inline TaxiPathNode node(float x, float y, uint32_t map = 0, uint32_t flags = 0, uint32_t delay = 0) {
    TaxiPathNode n;
    n.x = x;
    n.y = y;
    n.z = 1;
    n.map_id = map;
    n.flags = flags;
    n.delay = delay;
    return n;
}

// A boat's GUID carrying its template entry (bits 24–47 of a transport GUID).
inline uint64_t boat_guid(uint32_t entry, uint32_t low) { return 0xF120000000000000ull | (uint64_t(entry) << 24) | low; }

// Debug lines reach the recent-log ring while it lives.
struct DebugLines {
    DebugLines() { engine::log::set_level(engine::log::Level::Debug); }
    ~DebugLines() { engine::log::set_level(engine::log::Level::Info); }
};

struct TransportApp {
    engine::App app;
    tr::Clock::time_point t0 = tr::Clock::time_point{} + 1h;

    TransportApp() {
        engine::log::clear_recent();
        app.add_plugin(tr::TransportPlugin{});
        w().insert_resource(tr::TransportNow{t0});
        w().insert_resource(quarnel_world::terrain::CurrentMap{0});
        w().init_resource<quarnel_app::net::GuidIndex>();
        w().init_resource<quarnel_app::go_templates::GameObjectTemplates>();
    }
    engine::World& w() { return app.world(); }
    tr::Timetables& tables() { return *w().res_mut<tr::Timetables>(); }

    // A type 15 template naming a taxi path, as the server answers it.
    void boat_template(uint32_t entry, uint32_t path, int32_t speed = 10, int32_t acceleration = 2) {
        std::array<int32_t, 24> data{};
        data[0] = int32_t(path);
        data[1] = speed;
        data[2] = acceleration;
        w().res_mut<quarnel_app::go_templates::GameObjectTemplates>()->insert(entry, 15, "Boat", data);
    }
    // A transport game object as the creation handler leaves it: anchored at t0, hidden.
    engine::Entity anchored(uint64_t guid, uint32_t timer = 0) {
        const engine::Entity e = w().spawn(quarnel_app::net::Guid{guid}, tr::TransportAnchor{t0, timer}, engine::Transform{},
                                           engine::Visibility::Hidden);
        w().res_mut<quarnel_app::net::GuidIndex>()->map[guid] = e;
        return e;
    }
    // One frame with the transport clock at t0 + ms.
    void at(std::chrono::milliseconds ms) {
        w().res_mut<tr::TransportNow>()->at = t0 + ms;
        app.update();
    }
    const tr::Transport* armed(engine::Entity e) { return w().get<tr::Transport>(e); }
    const engine::Transform& pose(engine::Entity e) { return *w().get<engine::Transform>(e); }
    engine::Visibility visibility(engine::Entity e) { return *w().get<engine::Visibility>(e); }
};

}  // namespace transport_test
