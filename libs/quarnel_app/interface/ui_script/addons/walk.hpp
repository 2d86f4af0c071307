// The addon pass of an interface build: every discovered addon handed to the script host with its
// enabled state for the character, then every enabled addon that is not load-on-demand loaded after
// its dependencies (files, key bindings, saved variables, "ADDON_LOADED").
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"

namespace quarnel_app::ui_script::addons {

// The client's interface version.
inline constexpr uint32_t kClientInterfaceVersion = 11200;

// One load pass.
struct Walk {
    std::vector<std::string> stack;
    std::vector<std::string> problems;
    std::set<std::string> loaded;
    std::set<std::string> failed;
    std::set<std::string> disabled;  // ASCII-lower-cased
    bool refuse_out_of_date = false;
    // Where archive addons' files come from: the process's archives unless a caller hands others.
    ArchiveReader archives = archive_reader();

    // Loads the named addon after its dependencies; true when it is not loaded (missing, refused or
    // failed), false when it is loaded now or was before.
    bool load(quarnel_ui::script::UiScript& host, const std::vector<Addon>& all, std::string_view name);
};

// The whole addon pass; every problem text in order (each already logged and reported).
std::vector<std::string> load_third_party(quarnel_ui::script::UiScript& host,
                                          const std::optional<CharacterIdentity>& identity,
                                          std::vector<std::string> character_names, bool refuse_out_of_date);

// The per-user folders the pass hands the script host: the AddOns folder (read by LoadAddOn), the
// account's saved folder and the character's.
struct PassFolders {
    std::optional<std::filesystem::path> user_addons, saved_account, saved_character;
    // `root()`, <home>/saved and the identity's folder under it; each none without a per-user folder,
    // the last also without an identity.
    [[nodiscard]] static PassFolders of(const std::optional<CharacterIdentity>& identity);
};

// The same pass over addons already discovered, archive files read through `archives` (the archive
// reader scripts' LoadAddOn gets too). `load_third_party` is this over `discover()` and the process's
// archives.
std::vector<std::string> load_discovered(quarnel_ui::script::UiScript& host, std::vector<Addon> addons,
                                         const std::optional<CharacterIdentity>& identity,
                                         std::vector<std::string> character_names, bool refuse_out_of_date,
                                         ArchiveReader archives);
// The same with the folders handed to the script host given (an installation's own AddOns folder).
std::vector<std::string> load_discovered(quarnel_ui::script::UiScript& host, std::vector<Addon> addons,
                                         const std::optional<CharacterIdentity>& identity,
                                         std::vector<std::string> character_names, bool refuse_out_of_date,
                                         ArchiveReader archives, const PassFolders& folders);

// The folder the addon pass joins an addon's file references to: its prefix, and for an archive
// addon its own archive folder "Interface/AddOns/<name>" (the core manifest, loaded elsewhere,
// keeps its empty prefix and full paths).
[[nodiscard]] std::string walk_prefix(const Addon& addon);

// What loading a list of files gave: every problem in order (as `Addon::load_files_into` returns
// them) and the same texts sorted by kind, with the layout loader's warnings and frame count.
struct FilesLoad {
    std::vector<std::string> problems;
    std::vector<std::string> warnings;  // reported as warnings, not problems
    std::vector<std::string> errors;    // Lua errors, unparsable documents, the layout loader's errors
    std::vector<std::string> missing;   // listed files and references that could not be read
    uint64_t frames_materialized = 0;
};
FilesLoad load_files_reporting(const Addon& addon, quarnel_ui::script::UiScript& host, std::string_view prefix,
                               std::span<const std::string> files, quarnel_ui::status::Status& status,
                               const ArchiveReader& archives);

// `Addon::load_files_into` with the folder the references are joined to and the archive reader
// given: what the addon pass uses for archive addons.
std::vector<std::string> load_files_under(const Addon& addon, quarnel_ui::script::UiScript& host,
                                          std::string_view prefix, std::span<const std::string> files,
                                          quarnel_ui::status::Status& status, const ArchiveReader& archives);

}  // namespace quarnel_app::ui_script::addons
