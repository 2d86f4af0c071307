#include "quarnel_world/world_plugins.hpp"

namespace quarnel_world::world_plugins {

engine::PluginGroupBuilder WorldPlugins() { return engine::PluginGroupBuilder("quarnel_world::WorldPlugins"); }

}  // namespace quarnel_world::world_plugins
