// Loading an addon on demand and running saved variables: the gate, dependencies first, every file
// the table of contents lists (Lua chunks and layout XML), the addon's Bindings.xml, its saved
// variables, then "ADDON_LOADED". A problem with one file never stops a load; it is written to the
// load log and reported with the prefix "LoadAddOn: ". Only the gate, a missing reader or a failed
// dependency stop a load, and they come back as the reason token.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quarnel_ui/status.hpp"

struct lua_State;

namespace quarnel_ui::script::addon {

// Reads one file of an addon by its relative path ("Name/sub/file.lua"); nothing when there is none.
using FileReader = std::function<std::optional<std::string>(std::string_view relative)>;

// The prefix of every load-log path of an addon file.
inline constexpr std::string_view addon_path_prefix = "Interface/AddOns/";

// The reader of the per-user AddOns folder. Refuses any relative path with a root, a drive or
// volume prefix, or a "." or ".." part; otherwise reads the file under the folder, matching
// names in any letter case and never leaving it. A read error gives nothing.
FileReader folder_reader(std::filesystem::path user_addons_folder);

// Whether the folder reader refuses the relative path before looking at the disk.
bool folder_path_refused(std::string_view relative);

// The reader of addons shipped in the archives: the chain reader asked for
// "Interface/AddOns/" + the relative path.
FileReader archive_reader(std::function<std::optional<std::string>(std::string_view path)> chain);

// Loads row `row` of the model's addon list. Nothing: loaded now or before; else the reason
// token ("DISABLED", "MISSING", "DEP_MISSING", ...). Runs scripts: call it with the model free.
std::optional<std::string> load_addon(lua_State* L, size_t row);

// Runs every listed file of the addon through the reader, in order, into `status`; never fails.
void run_files(lua_State* L, std::string_view name, const FileReader& reader, std::span<const std::string> files,
               status::Status& status);

// Runs the row's account, then character saved-variables file. A file that cannot be read (other
// than missing) or does not run is held, so that the next save leaves it untouched.
void load_saved_variables(lua_State* L, size_t row);

// "LoadAddOn: " + text, as a script error (both error lists and the diagnostic log).
void log_error(lua_State* L, std::string_view text);
// "LoadAddOn: " + text, as a load warning (the warning list and the diagnostic log).
void load_failure(lua_State* L, std::string_view text);

// LoadAddOn's loader (the addon list's `on_demand_loader`): `load_addon` between `enter_ondemand`
// and `leave_ondemand`.
std::optional<std::string> load_on_demand(lua_State* L, size_t row);

// Counts a LoadAddOn call in: the model's nesting depth rises by 1.
void enter_ondemand(lua_State* L);
// Counts it out; when the outermost call ends, the on-demand load-log lines leave the model as
// one append write of the load log.
void leave_ondemand(lua_State* L);

}  // namespace quarnel_ui::script::addon
