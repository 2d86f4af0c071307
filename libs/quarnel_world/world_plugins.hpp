// The world renderer's plug-in group: its 43 members in one fixed order, the foundation that
// inserts what every later member reads, and the small plug-ins the start-up adds beside the group.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/app/plugin_group.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_world {

namespace world_plugins {

// One member of the group: its name and how to make it.
struct Member {
    std::string_view name;
    std::unique_ptr<engine::Plugin> (*make)();
};
const std::vector<Member>& members();

// The members, in order, all enabled.
engine::PluginGroupBuilder WorldPlugins();

// Engine-level switches the foundation takes from the environment. The engine reads them where it
// has the matching feature.
struct FixedTimestep {
    std::chrono::nanoseconds step{};
};
struct StaticTransformOptimizations {
    float threshold = 1.0f;
    bool enabled = true;
};
// As a resource: no view may use GPU-driven indirect draws; on a camera: that camera's view may not.
struct NoIndirectDrawing {};

// QUARNEL_PHYS_HZ's text as a positive finite rate.
std::optional<double> parse_phys_hz(std::string_view text);
// QUARNEL_UPLOAD_BUDGET's text: an unsigned decimal in mebibytes ("+" allowed) as bytes, saturating.
std::optional<uint64_t> parse_upload_budget(std::string_view text);

// Gives the world assets the shared light buffer the lighting made (a start-up system of the
// foundation, after the world assets open); true when it was handed over.
bool share_light_buffer(engine::World& w);

struct WorldFoundation final : engine::Plugin {
    std::string name() const override { return "quarnel_world::world_plugins::WorldFoundation"; }
    void build(engine::App& app) override;
};

}  // namespace world_plugins

namespace mac_quit {
// Routes the platform's quit request through the window close; on this platform the window's close
// already is the quit path, so its start-up system does nothing.
struct MacQuitPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::mac_quit::MacQuitPlugin"; }
    void build(engine::App& app) override;
};
}  // namespace mac_quit

}  // namespace quarnel_world
