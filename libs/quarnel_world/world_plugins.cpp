#include "quarnel_world/world_plugins.hpp"

#include "engine/anim/player.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/rig_anim/compose.hpp"
#include "quarnel_world/rig_palette_plugin.hpp"

namespace quarnel_world::world_plugins {

engine::PluginGroupBuilder WorldPlugins() {
    engine::PluginGroupBuilder g("quarnel_world::WorldPlugins");
    // The engine's animation player drives the rigs; the rig work follows it in PostUpdate.
    g.add(engine::AnimationPlugin{});
    g.add("quarnel_world::rig_anim::plugin", &rig_anim::plugin);
    g.add("quarnel_world::billboard::plugin", &billboard::plugin);
    g.add("quarnel_world::rig_palette::plugin", &rig_palette::plugin);
    g.add("quarnel_world::mat_anim_table::plugin", &mat_anim_table::plugin);
    g.add("quarnel_world::doodad_anim::plugin", &doodad_anim::plugin);
    return g;
}

}  // namespace quarnel_world::world_plugins
