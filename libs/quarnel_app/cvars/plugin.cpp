/*
 * Joins the cvar store to the script host, to the world's event triggers and to start-up and exit.
 * In Update, sync_cvars seeds a host session it has not met before, then takes the host's
 * registrations and changes, sends back the values queued in to_vm and triggers the store's
 * pending events. fold_dying_vm_cvars collects from a host in the same order but sends nothing
 * back. Without a Cvars resource both do nothing.
 */
#include "quarnel_app/cvars/plugin.hpp"

#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/cvars/file.hpp"
#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/shutdown.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_script_host.hpp"

namespace quarnel_app::cvars {

void seed_script_host(const Cvars& cvars, UiScript& host) {
    host.set_cvar_saved_base(cvars.orphans());
    host.seed_cvars(cvars.vm_seed());
    for (const char* name : {"realmList", "realmName", "scriptMemory"}) host.set_cvar_read_only(name, true);
}

void sync_with_script_host(Cvars& cvars, UiScript& host, bool fresh) {
    if (fresh) {
        seed_script_host(cvars, host);
        cvars.to_vm.clear();  // the seed carries every value in force
    }
    // Registrations are taken before changes, so a cvar that a script registers and sets between
    // two calls has been through learn_addon_row by the time write sees its value.
    for (auto& [name, fallback] : host.take_cvar_registrations()) cvars.learn_addon_row(name, fallback);
    for (auto& [name, value] : host.take_cvar_changes()) cvars.write(name, value, true);
    // Values in force that the interface does not hold yet: changed elsewhere, refused script
    // writes put back, latched values that took effect.
    for (auto& [name, value] : std::exchange(cvars.to_vm, {})) host.set_cvar_host(name, value);
}

void sync_cvars(engine::World& world) {
    auto* cvars = world.res_mut_untracked<Cvars>();
    if (!cvars) return;
    ui_script::InstalledHost* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (slot != nullptr) {
        auto* seen = world.res_mut_untracked<CvarHostSeen>();
        if (seen == nullptr) seen = &world.insert_resource(CvarHostSeen{});
        // Fresh means that no session was recorded or that the recorded one differs: with session
        // 4 stored and 5 installed, the new host gets a whole seed. The comparison must come
        // before the next line overwrites the stored session.
        const bool fresh = !seen->instance || *seen->instance != slot->session();
        seen->instance = slot->session();
        sync_with_script_host(*cvars, slot->seam(), fresh);
    } else {
        // No script host to take the values; the next one is seeded whole.
        cvars->to_vm.clear();
    }
    // Runs with or without a script host, and after the exchange, so script writes taken in this
    // call are announced in the same call.
    for (auto& ev : cvars->take_pending()) world.trigger(std::move(ev));
}

void fold_dying_vm_cvars(engine::World& world) {
    auto* cvars = world.res_mut_untracked<Cvars>();
    ui_script::InstalledHost* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (cvars == nullptr || slot == nullptr) return;
    UiScript& host = slot->seam();
    for (auto& [name, fallback] : host.take_cvar_registrations()) cvars->learn_addon_row(name, fallback);
    for (auto& [name, value] : host.take_cvar_changes()) cvars->write(name, value, true);
    // Nothing is left to receive these: the next interpreter is seeded whole.
    cvars->to_vm.clear();
    for (auto& ev : cvars->take_pending()) world.trigger(std::move(ev));
}

void CvarPlugin::build(engine::App& app) {
    app.init_resource<Cvars>();
    app.init_resource<CvarHostSeen>();
    app.add_systems(engine::Startup, engine::system<&load_config>().in_set(CvarLoad));
    app.add_systems(engine::Update, engine::system<&sync_cvars>());
    app.add_systems(engine::Last,
                    engine::system<&save_config_when_quiet>().before(shutdown::OnAppExit));
    shutdown::on_app_exit(app, engine::system<&save_config_on_exit>());
}

}  // namespace quarnel_app::cvars
