/*
 * Writes the addons' saved variables from the interpreter's live globals, one Lua file per addon
 * and scope, and reports the result for each file. The identity form works out the folders and
 * calls the folder form, which walks the host's addon sets and passes each non-empty name list
 * with a known folder to save_scope. A held file or a failed write is recorded and the loop goes
 * on, so one addon's trouble does not cost the others their saves.
 */
#include "quarnel_app/interface/ui_saved/addon_files.hpp"

#include <span>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_saved/saved_file.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"

namespace quarnel_app::ui_saved {

namespace addon_files_detail {

// One scope's file of one addon: left alone when held, else written whole.
void save_scope(quarnel_ui::script::UiScript& host, const std::filesystem::path& folder, const std::string& addon,
                std::span<const std::string> names, AddonSaveReport& report) {
    // The extension is appended as text: an addon called "My.Addon" gives "My.Addon.lua", where
    // replace_extension would give "My.lua".
    std::filesystem::path path = folder / (addon + ".lua");
    const std::string shown = path.string();
    // The values in a held file did not load, so the live globals may lack them and writing would
    // lose them.
    if (host.saved_file_held(path)) {
        engine::log::warn("ui_script: {}, did not load this session — left as it is", shown);
        report.held.push_back(std::move(path));
        return;
    }
    std::string text(ADDON_FILE_HEADER);
    text += host.saved_variables_bytes_for(names);
    if (auto written = local_state::write_atomic(path, text); !written) {
        std::string failure = fmt::format("{}: {}", shown, written.error().message());
        engine::log::warn("ui_script: cannot write {}", failure);
        report.failures.push_back(std::move(failure));
        return;
    }
    engine::log::info("ui_script: wrote {}", shown);
    report.written.push_back(std::move(path));
}

}  // namespace addon_files_detail

AddonSaveFolders AddonSaveFolders::for_identity(const std::optional<Identity>& identity) {
    AddonSaveFolders folders{local_state::addon_saved_account_dir(), std::nullopt};
    // Without an identity this folder stays empty, and per-character variables are skipped while
    // account-wide ones can still be saved.
    if (identity) folders.character = local_state::addon_saved_character_dir(identity->realm, identity->character);
    return folders;
}

AddonSaveReport save_addon_variables(quarnel_ui::script::UiScript& host, const AddonSaveFolders& folders) {
    AddonSaveReport report;
    for (const auto& set : host.addon_saved_variable_sets()) {
        // An addon with both kinds of variables gets two files of the same name, told apart only
        // by their folder.
        if (folders.account && !set.saved_variables.empty())
            addon_files_detail::save_scope(host, *folders.account, set.name, set.saved_variables, report);
        if (folders.character && !set.saved_variables_per_character.empty())
            addon_files_detail::save_scope(host, *folders.character, set.name, set.saved_variables_per_character,
                                           report);
    }
    // Serializing can add warnings, so they are collected once after the loop, for all addons
    // together.
    log_saved_warnings(host, "ui_script: ");
    return report;
}

AddonSaveReport save_addon_variables(quarnel_ui::script::UiScript& host, const std::optional<Identity>& identity) {
    return save_addon_variables(host, AddonSaveFolders::for_identity(identity));
}

}  // namespace quarnel_app::ui_saved
