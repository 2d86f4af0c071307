#include "quarnel_app/cvars/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/cvars/file.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/shutdown.hpp"

namespace quarnel_app::cvars {

void sync_cvars(engine::World& world) {
    auto* cvars = world.res_mut_untracked<Cvars>();
    if (!cvars) return;
    auto changes = cvars->take_pending();
    // No script host exists yet to take the values.
    cvars->to_vm.clear();
    for (auto& ev : changes) world.trigger(std::move(ev));
}

void CvarPlugin::build(engine::App& app) {
    app.init_resource<Cvars>();
    app.add_systems(engine::Startup, engine::system<&load_config>().in_set(CvarLoad));
    app.add_systems(engine::Update, engine::system<&sync_cvars>());
    app.add_systems(engine::Last,
                    engine::system<&save_config_when_quiet>().before(shutdown::OnAppExit));
    shutdown::on_app_exit(app, engine::system<&save_config_on_exit>());
}

}  // namespace quarnel_app::cvars
