// The three binding sets' storage: the account and character sets live in the per-user folder as
// diffs against the defaults, short text files of `bind` lines; this module applies and computes
// such diffs, reads them, seeds the sets at world entry and writes a set when the interface saves it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::bindings::store {

using Path = std::filesystem::path;

inline constexpr std::string_view kHeader = "# quarnel key bindings \xE2\x80\x94 diff vs defaults";

// The paths of the last world entry (resource).
struct BindingFiles {
    std::optional<Path> account;
    std::optional<Path> character;
};

// Removes every base pair of a row's command (ASCII case aside) or keys, then appends the row's keys.
std::vector<BindingPair> resolve(const std::vector<BindingRow>& diff, const std::vector<BindingPair>& base);
// The header line and one `bind` line per command whose keys differ from the defaults.
std::string to_diff(const std::vector<BindingRow>& snapshot, const std::vector<BindingPair>& defaults);
// One row per `bind` line, in file order; nothing in a text is an error.
std::vector<BindingRow> from_diff(std::string_view text);
// None without a path, for a missing file (silently) or an unreadable one (with a warning).
std::optional<std::vector<BindingRow>> read_diff(const std::optional<Path>& path);

// "bindings/account.txt" and "bindings/{realm}-{character}.txt" under the home folder.
std::optional<Path> account_path(const std::optional<Path>& home);
std::optional<Path> character_path(const std::optional<Path>& home, std::optional<std::string_view> realm,
                                   std::optional<std::string_view> character);

// World entry, once the host holds the default set.
void seed_bindings_for_vm(UiScript& host, const std::optional<Path>& home, std::optional<std::string_view> realm,
                          std::optional<std::string_view> character, BindingFiles& files);

// Writes each set the interface asked to save. Saving the account set ends the character-specific
// one, but only once the account file is written: a failed write leaves both files as they were.
void save_requested_sets(UiScript& host, const BindingFiles& files);
void drain_binding_requests(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<BindingFiles> files);

}  // namespace quarnel_app::bindings::store
