// The world renderer's plug-in group and the small plug-ins the start-up adds beside it. The group's
// members join as the world subsystems land.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/app/plugin_group.hpp"

namespace quarnel_world {

namespace world_plugins {
engine::PluginGroupBuilder WorldPlugins();
}

namespace mac_quit {
// Routes the platform's quit request through the window close; nothing to do on this platform.
struct MacQuitPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::mac_quit::MacQuitPlugin"; }
    void build(engine::App&) override {}
};
}  // namespace mac_quit

namespace thread_qos {
// Raises the render thread's scheduling class once; without a render sub-app it adds nothing.
struct ThreadQosPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::thread_qos::ThreadQosPlugin"; }
    void build(engine::App&) override {}
};
}  // namespace thread_qos

}  // namespace quarnel_world
