// The per-user data folder: where it is, the names of the shared per-user files in it, file-name
// tokens made from account, realm and character names, and the three file operations every
// per-user file goes through (an atomic write, a read and a delete that treats a missing file as
// removed). Nothing is cached: each call of home() reads the environment again.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quarnel_app::local_state {

using Path = std::filesystem::path;

// The fixed folder name under the user's local application data; it never changes between
// versions, so that stored data is found again.
inline constexpr std::string_view kApplicationId = "org.quarnel.quarnel";
// The older folder beside the executable, moved into the new place once.
inline constexpr std::string_view kLegacyFolder = "quarnel-config";

// None in a capture run (QUARNEL_CAPTURE set); else QUARNEL_HOME when set, even empty; else the
// application's folder under $XDG_DATA_HOME (or ~/.local/share), into which quarnel-config beside
// the executable is moved once; else quarnel-config beside the executable.
std::optional<Path> home();

// Letters (the Unicode Alphabetic property) and numbers of any script stay, everything else
// becomes "_"; never empty ("unknown").
std::string file_token(std::string_view name);

std::optional<Path> shots_path();
std::optional<Path> diagnostics_dir();
std::optional<Path> fps_journal_path();
std::optional<Path> saved_account_path();
std::optional<Path> saved_variables_path();
std::optional<Path> addon_saved_account_dir();
std::optional<Path> logs_dir();
// Per-character places, named realm token first: "<realm>-<character>".
std::optional<Path> addons_state_path(std::string_view realm, std::string_view character);
std::optional<Path> chat_character_path(std::string_view realm, std::string_view character);
std::optional<Path> layout_character_path(std::string_view realm, std::string_view character);
std::optional<Path> addon_saved_character_dir(std::string_view realm, std::string_view character);

// Writes into the sibling with the extension "tmp", syncs it and renames it over the target, so the
// target is either the old file or the whole new one. Creates the missing parent folders. The one
// atomic writer of the program (quarnel_formats::atomic_file) serves here too.
std::expected<void, std::error_code> write_atomic_bytes(const Path& path, std::span<const uint8_t> bytes);
inline std::expected<void, std::error_code> write_atomic(const Path& path, std::string_view text) {
    return write_atomic_bytes(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}
std::expected<std::vector<uint8_t>, std::error_code> read(const Path& path);
// A file that does not exist counts as removed.
std::expected<void, std::error_code> remove_file(const Path& path);

// Moves the entries of `from` into `to` (entries whose name exists there stay); a file whose rename
// fails is copied. Returns the number moved or copied; never reports an error.
std::size_t migrate(const Path& from, const Path& to);

// ---- the pure steps and seams, for tests ----
struct HomeInputs {
    bool capture = false;                     // QUARNEL_CAPTURE set
    std::optional<std::string> quarnel_home;  // QUARNEL_HOME when set
    std::optional<Path> data_home;            // the user's local application data, when known
    std::optional<Path> exe_folder;           // the running executable's folder, when known
};
struct HomeChoice {
    std::optional<Path> home;
    // When the legacy folder should be migrated into `home` first.
    std::optional<Path> migrate_from;
};
HomeChoice choose_home(const HomeInputs& in);
// The environment's inputs as home() reads them.
HomeInputs home_inputs();
// The name of the temporary sibling of a target.
Path temporary_for(const Path& path);
// Lets the next home() migrate again.
void reset_migration_for_tests();

}  // namespace quarnel_app::local_state
