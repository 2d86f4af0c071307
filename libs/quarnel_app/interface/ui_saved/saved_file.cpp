/*
 * Loads the interface's saved globals by running their file as a Lua chunk, and writes them back
 * as such a chunk. The host's hold on a path ties the two halves together: load_saved_variables
 * holds a file it could not read or run, and save then leaves that file alone. The short forms of
 * both supply the per-user folder's path. log_saved_warnings also serves the addon files.
 */
#include "quarnel_app/interface/ui_saved/saved_file.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/game/vplates/legacy.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_saved {

std::optional<std::filesystem::path> saved_variables_file() { return local_state::saved_variables_path(); }

void load_saved_variables(quarnel_ui::script::UiScript& host, const std::optional<std::filesystem::path>& file,
                          const LegacySettings& legacy) {
    if (file) {
        const std::string shown = file->string();
        auto bytes = local_state::read(*file);
        if (!bytes) {
            // A missing file is the first session's ordinary state; anything else is worth a word,
            // and the file is kept from being overwritten by this session's defaults.
            if (bytes.error() != std::errc::no_such_file_or_directory) {
                engine::log::warn("saved variables: cannot read {}: {}", shown, bytes.error().message());
                host.hold_saved_file(*file);
            }
        } else if (const auto ran = host.run_chunk(*bytes); ran) {
            engine::log::info("saved variables: loaded {}", shown);
        } else {
            engine::log::warn("saved variables: {} did not load ({}) — running on defaults, and leaving the file as it is",
                              shown, ran.error().message);
            host.hold_saved_file(*file);
        }
    }
    // A setting retired from the settings file wins over what the file holds; one that cannot be set
    // is logged and the others are still set.
    vplates::seat_legacy_settings(host, legacy);
    // Reached on every path, also with no file or a broken one, so scripts waiting for the event
    // are not left hanging. It comes last so that handlers see the legacy settings already in
    // place.
    host.fire_event("VARIABLES_LOADED", {});
}

void load_saved_variables(quarnel_ui::script::UiScript& host, const LegacySettings& legacy) {
    load_saved_variables(host, saved_variables_file(), legacy);
}

SaveOutcome save(quarnel_ui::script::UiScript& host, const std::optional<std::filesystem::path>& file) {
    const std::vector<std::string> names = host.saved_variable_names();
    // Without this return, a session that registered nothing would replace a good file with a bare
    // header. It is tested before the folder, so with neither names nor a folder the outcome is
    // NothingRegistered.
    if (names.empty()) return SaveOutcome::NothingRegistered;
    if (!file) return SaveOutcome::NoFolder;
    const std::string shown = file->string();
    // The hold is looked up by path, so a session must save to the same path it loaded from.
    if (host.saved_file_held(*file)) {
        engine::log::warn("saved variables: {} did not load this session — left as it is", shown);
        return SaveOutcome::Held;
    }
    std::string text(SAVED_FILE_HEADER);
    text += host.saved_variables_bytes_for(names);
    // Taken after serializing, which can add warnings, and before the write, so that they are
    // logged even when the write fails.
    log_saved_warnings(host, "");
    if (auto written = local_state::write_atomic(*file, text); !written) {
        engine::log::warn("saved variables: cannot write {}: {}", shown, written.error().message());
        return SaveOutcome::Failed;
    }
    // The count is of registered names; one skipped as not serializable is still included.
    engine::log::info("saved variables: wrote {} ({} names)", shown, names.size());
    return SaveOutcome::Written;
}

SaveOutcome save(quarnel_ui::script::UiScript& host) { return save(host, saved_variables_file()); }

void log_saved_warnings(quarnel_ui::script::UiScript& host, std::string_view lead) {
    // Taking the warnings keeps a later call from logging them again. With the lead "ui_script: "
    // a line starts "ui_script: saved variables: ".
    for (const std::string& warning : host.take_warnings()) engine::log::warn("{}saved variables: {}", lead, warning);
}

}  // namespace quarnel_app::ui_saved
