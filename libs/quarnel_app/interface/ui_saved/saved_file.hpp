// "saved-variables.lua": the globals the interface's own scripts registered with RegisterForSave,
// written at the end of every interface session as Lua statements after a two-line header, and run
// as one chunk when the next in-game interface has loaded its addons. A file that did not load is
// held for the interpreter's life, so that defaults never replace a file the player can repair.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_saved {

// The file's two header lines, each ended by a line feed.
inline constexpr std::string_view SAVED_FILE_HEADER =
    "-- quarnel saved variables: the UI's own remembered settings.\n"
    "-- Written at logout/exit from the live values; executed as a Lua chunk at UI load.\n";

// "saved-variables.lua" in the per-user data folder; none without one.
std::optional<std::filesystem::path> saved_variables_file();

// (global name, on): settings retired from the settings file that win over what the file holds.
using LegacySettings = std::vector<std::pair<std::string, bool>>;

// Runs the file (when there is one) in the interpreter's globals, holding it when it cannot be read
// or raises; then sets each legacy global to its boolean and fires "VARIABLES_LOADED". The form
// without a file reads the per-user folder's file.
void load_saved_variables(quarnel_ui::script::UiScript& host, const std::optional<std::filesystem::path>& file,
                          const LegacySettings& legacy = {});
void load_saved_variables(quarnel_ui::script::UiScript& host, const LegacySettings& legacy = {});

// What a save did.
enum class SaveOutcome {
    NothingRegistered,  // no name registered: an existing file is left as it is
    NoFolder,           // no per-user data folder
    Held,               // the file did not load this session: left as it is
    Written,
    Failed,             // the write failed; the previous file stays whole
};

// Writes the registered globals to the file atomically, unless nothing is registered, there is no
// file or the file is held; logs the host's warnings first. The one-argument form writes the
// per-user folder's file.
SaveOutcome save(quarnel_ui::script::UiScript& host, const std::optional<std::filesystem::path>& file);
SaveOutcome save(quarnel_ui::script::UiScript& host);

// Takes the host's warnings and logs each at warning level as `lead` (the subsystem's prefix, or
// nothing), "saved variables: " and the warning, even when the warning names its subject itself
// (the serializer's "saved variables: not serializable, skipped: ...").
void log_saved_warnings(quarnel_ui::script::UiScript& host, std::string_view lead);

}  // namespace quarnel_app::ui_saved
