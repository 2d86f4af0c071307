/*
 * Ends, rebuilds and starts interface sessions in the engine's world. Ending one sends the last
 * events and writes the saves through the installed VM, runs the settings folds, resets what the
 * session left in shared resources and installs the boot VM. A reload runs that same ending and
 * then a full build in the same call, in which the VM is taken out of the world, passed through
 * the entry steps and handed to the closing step. The `_with` forms take those steps as an
 * argument; the plain forms pass the ordinary ones.
 */
#include "quarnel_app/interface/ui_script/lifecycle/session.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/minimap/types.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_app/interface/ui_layout/plugin.hpp"
#include "quarnel_app/interface/ui_saved/addon_files.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/boot_vm.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace {

bool session_in_world(const engine::World& world) {
    const auto* state = world.res<engine::State<char_select::ClientState>>();
    return state != nullptr && state->current == char_select::ClientState::InWorld;
}

// Reads the flag and lowers it in one go, so that one session's arming cannot announce the end of
// the next. A missing resource counts as not armed.
bool session_take_leaving_armed(engine::World& world) {
    auto* armed = world.res_mut<LeavingWorldArmed>();
    return armed != nullptr && std::exchange(armed->armed, false);
}

// Returns a copy, which stays usable after end_ui_session_with has reset the names in the
// resource.
std::optional<CharacterIdentity> session_identity(const engine::World& world) {
    const auto* identity = world.res<AddOnIdentity>();
    return identity != nullptr ? identity->names : std::nullopt;
}

// The pointer and keyboard hand-overs as they stand with no interface.
void session_clear_pointer_state(engine::World& world) {
    if (auto* hover = world.res_mut<PlayerUiHover>()) *hover = PlayerUiHover{};
    if (auto* keys = world.res_mut<UiKeyboardCapture>()) *keys = UiKeyboardCapture{};
    if (auto* payload = world.res_mut<CursorPayloadHeld>()) payload->held = false;
    // The zoom levels belong to the player, not to the session; only the placement goes.
    if (auto* widget = world.res_mut<minimap::MinimapWidget>()) widget->placed = false;
}

}  // namespace

void shutdown_ui_state(quarnel_ui::script::UiScript& vm, const std::optional<CharacterIdentity>& identity,
                       bool leaving_world) {
    if (leaving_world) vm.fire_event("PLAYER_LEAVING_WORLD", {});
    vm.fire_event("PLAYER_LOGOUT", {});
    // Without an identity there is no character path, so the layout is not written; the three
    // saves below still run, two of them with the empty identity.
    if (identity) {
        if (auto path = local_state::layout_character_path(identity->realm, identity->character))
            ui_layout::write_layout(*path, vm);
    }
    (void)ui_saved::save(vm);
    (void)ui_saved::save_addon_variables(vm, identity);
    addons::save_enable_state(vm, identity);
}

void end_ui_session(engine::World& world) { end_ui_session_with(world, ordinary_entry_steps()); }

void end_ui_session_with(engine::World& world, const EntrySteps& steps) {
    unpark_boot_vm(world);
    const bool was_loading = world.remove_resource<PendingEntryUiLoad>().has_value();
    const std::optional<CharacterIdentity> identity = session_identity(world);
    // Taken outside the check below, so the flag is lowered even when a half-built interface sends
    // no event.
    const bool armed = session_take_leaving_armed(world);
    // A half-built interface fires nothing and overwrites no stored data.
    if (!was_loading) {
        if (auto* vm = installed_vm(world)) shutdown_ui_state(*vm, identity, armed);
    }
    steps.fold_cvars(world);
    ui_chat::settings::fold_dying_vm_chat_cache(world);
    if (auto* names = world.res_mut<AddOnIdentity>()) names->names.reset();
    session_clear_pointer_state(world);
    install_boot_vm(world);
}

void run_pending_reload(engine::World& world) { run_pending_reload_with(world, ordinary_entry_steps()); }

void run_pending_reload_with(engine::World& world, const EntrySteps& steps) {
    auto* pending = world.res_mut<ReloadUiPending>();
    // The request is lowered before anything else is checked, so one made outside the world is
    // used up here and does not fire on a later entry.
    if (pending == nullptr || !std::exchange(pending->pending, false)) return;
    if (!session_in_world(world)) {
        engine::log::info("ui_script: ReloadUI outside the world — dropped");
        return;
    }
    engine::log::info("ui_script: ReloadUI — ending the UI session and building a new one");
    end_ui_session_with(world, steps);
    unpark_boot_vm(world);
    if (world.has_resource<CaptureMode>()) return;
    steps.fold_cvars(world);
    // With no new VM nothing is installed here, and the load below goes on with what
    // take_installed finds or returns with a warning.
    if (auto fresh = steps.new_vm(world)) install_vm(world, std::move(*fresh));
    load_ingame_ui_on_world_entry_with(world, steps);
}

void load_ingame_ui_on_world_entry(engine::World& world) {
    load_ingame_ui_on_world_entry_with(world, ordinary_entry_steps());
}

void load_ingame_ui_on_world_entry_with(engine::World& world, const EntrySteps& steps) {
    // The VM is owned by this function during the build and is not in the world; steps.close gets
    // it by move at the end.
    auto vm = take_installed(world);
    if (!vm) {
        engine::log::warn("ui_script: entering the world with no VM — the in-game UI will not load");
        return;
    }
    EntryInputs inputs = steps.prepare(world, *vm);
    vm->push_sound_suppression();
    vm->set_instruction_budget(kBuildInstructionBudget);
    steps.load_core(*vm);
    steps.load_layer(*vm);
    steps.bootstrap_positions(*vm);
    steps.load_third_party(*vm, inputs);
    steps.finish(world, *vm, inputs);
    vm->pop_sound_suppression();
    steps.close(world, std::move(*vm), std::move(inputs.identity));
}

void shutdown_on_exit(engine::World& world) {
    // A build still under way means no events and no saves, as in end_ui_session_with, and the
    // flag stays as it is.
    if (world.has_resource<PendingEntryUiLoad>()) return;
    const bool armed = session_take_leaving_armed(world);
    const std::optional<CharacterIdentity> identity = session_identity(world);
    if (auto* vm = installed_vm(world)) shutdown_ui_state(*vm, identity, armed);
}

}  // namespace quarnel_app::ui_script::lifecycle
