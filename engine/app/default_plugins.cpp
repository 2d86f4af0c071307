/*
 * Builds the default group and returns it by value, so a caller can still disable, replace or
 * place members before an app takes it; the order of the add calls is the build order.
 */
#include "engine/app/default_plugins.hpp"

#include "engine/app/task_pool_plugin.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace engine {

PluginGroupBuilder default_plugins() {
    PluginGroupBuilder g("engine::DefaultPlugins");
    g.add(TaskPoolPlugin{});
    g.add(TimePlugin{});
    g.add(HierarchyPlugin{});
    g.add(TransformPlugin{});
    g.add(VisibilityPlugin{});
    return g;
}

}  // namespace engine
