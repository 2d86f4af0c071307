/*
 * Creates the task pool resource from the plug-in's options when it is built.
 */
#include "engine/app/task_pool_plugin.hpp"

#include "engine/app/app.hpp"

namespace engine {

void TaskPoolPlugin::build(App& app) { app.world().init_resource<TaskPools>(options); }

}  // namespace engine
