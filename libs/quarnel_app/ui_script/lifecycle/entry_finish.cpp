#include "quarnel_app/ui_script/lifecycle/entry_finish.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/local_state.hpp"
#include "quarnel_app/minimap/types.hpp"
#include "quarnel_app/ui_saved/saved_file.hpp"
#include "quarnel_app/ui_script/installed_host.hpp"
#include "quarnel_app/ui_script/load_log/load_log.hpp"
#include "quarnel_app/ui_script/resources.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_script::lifecycle {

namespace entry_finish_detail {

// The saved variables and the login handlers run under a fresh budget of their own.
constexpr uint64_t kFinishInstructionBudget = 200'000'000;

// Runs "saved-variables.lua" as the saved-variables module does, holding a file that cannot be read
// or raises. The module fires "VARIABLES_LOADED" right after the file, which leaves no place for
// the retired name-plate settings, so the finish runs the file itself and fires the event after
// seating them.
void run_saved_variables_file(quarnel_ui::script::UiScript& vm, const std::optional<std::filesystem::path>& file) {
    if (!file) return;
    const std::string shown = file->string();
    auto bytes = local_state::read(*file);
    if (!bytes) {
        // A missing file is the first session's ordinary state.
        if (bytes.error() != std::errc::no_such_file_or_directory) {
            engine::log::warn("saved variables: cannot read {}: {}", shown, bytes.error().message());
            vm.hold_saved_file(*file);
        }
        return;
    }
    if (const auto ran = vm.run_chunk(*bytes); ran) {
        engine::log::info("saved variables: loaded {}", shown);
    } else {
        engine::log::warn("saved variables: {} did not load ({}) \xE2\x80\x94 running on defaults, and leaving the file as it is",
                          shown, ran.error().message);
        vm.hold_saved_file(*file);
    }
}

// Each listed name-plate global set to its boolean; one that cannot be set is logged, the others
// are still set. The names are the two fixed globals the preparation lists.
void seat_legacy_settings(quarnel_ui::script::UiScript& vm, const std::vector<std::pair<std::string, bool>>& settings) {
    for (const auto& [global, on] : settings) {
        if (auto set = vm.run(fmt::format("{} = {}", global, on ? "true" : "false")); !set)
            engine::log::warn("ui_script: cannot set {}: {}", global, set.error().message);
    }
}

}  // namespace entry_finish_detail

void entry_finish(engine::World& world, quarnel_ui::script::UiScript& vm, const EntryInputs& inputs) {
    namespace detail = entry_finish_detail;
    // The minimap functions report the player's zoom levels from the first script call on.
    if (const auto* zoom = world.res<minimap::MinimapZoom>()) vm.set_minimap_zoom(zoom->outdoor, zoom->inside);
    vm.set_instruction_budget(detail::kFinishInstructionBudget);

    // The remembered globals; a setting retired from the settings file wins over what they hold.
    detail::run_saved_variables_file(vm, ui_saved::saved_variables_file());
    detail::seat_legacy_settings(vm, inputs.legacy_settings);
    vm.fire_event("VARIABLES_LOADED", {});

    // The per-character chat window looks would be restored here; the chat module keeps none yet.

    vm.fire_event("PLAYER_LOGIN", {});
}

void entry_close(engine::World& world, quarnel_ui::script::UiScript vm, std::optional<CharacterIdentity> identity) {
    // The build's log lines become one write that starts FrameXML.log anew.
    vm.finish_ui_load_log();
    load_log::write(vm.take_load_log_writes());

    // The combat-text font the interface chose would be read here; the world's combat text keeps
    // no font choice yet.

    vm.clear_instruction_budget();
    install_vm(world, std::move(vm));
    world.insert_resource(AddOnIdentity{std::move(identity)});
    // Leaving the world may now be announced to the interface.
    if (auto* armed = world.res_mut<LeavingWorldArmed>()) armed->armed = true;
}

}  // namespace quarnel_app::ui_script::lifecycle
