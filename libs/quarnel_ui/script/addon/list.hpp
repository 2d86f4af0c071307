// The addon list of the script host: the discovered addons the game side registers, the sorted
// index of those scripts may see, the character's enable flags and the gate's verdict for a row.
// The game side fills it on every interface load; the addon functions and on-demand loading read
// and change it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/addon/enable_hash.hpp"
#include "quarnel_ui/script/addon/gate.hpp"
#include "quarnel_ui/script/model/fwd.hpp"

struct lua_State;

namespace quarnel_ui::script::addon {

using addon_gate::GateRow;
using addon_gate::Verdict;

// One discovered addon, as the game side builds it from the addon's table of contents.
struct AddOnInfo {
    std::string name;  // the folder name; the identity for every lookup
    std::optional<std::string> title;
    std::optional<std::string> notes;
    std::optional<std::string> url;
    bool secure = false;
    bool load_on_demand = false;
    std::vector<std::string> dependencies;                         // required, in the order listed
    std::vector<std::pair<std::string, std::string>> directives;  // every "## key: value", in file order
    std::vector<std::string> files;                                // listed file paths, in order
    std::vector<std::string> saved_variables;
    std::vector<std::string> saved_variables_per_character;
    uint32_t interface_version = 0;  // 0 when the table of contents names none
    bool enabled = false;
    bool enabled_at_registration = false;
    bool loaded = false;  // loaded, or its on-demand load has begun
    bool hidden = false;  // named by the server's addon-info reply; left out of the index
    bool from_archive = false;

    bool operator==(const AddOnInfo&) const = default;
};

// Reads a file of the game's archives by its path ("Interface/AddOns/..."): its bytes or nothing.
using ChainReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view path)>;

// Loads row `row` on demand (counting the nesting and handing the load log on when the outermost
// load ends): nothing when it is loaded now or was before, else the failure token. Installed by the
// addon loader; `LoadAddOn` asks it once the addon argument names a row.
using OnDemandLoader = std::optional<std::string> (*)(lua_State* L, size_t row);

// The script model's share of the addon road.
struct AddonList {
    std::vector<AddOnInfo> addons;       // in the order handed in; a row number is a position here
    std::vector<size_t> addon_index;     // the rows scripts see, in display order
    std::optional<std::vector<std::string>> hidden_addons;  // lower-cased; absent until the reply is noted
    EnableHash addon_enable;             // the character's flags as scripts change them
    EnableHash addon_enable_snapshot;    // the flags as the game side handed them in
    std::optional<std::filesystem::path> user_addons_folder;
    std::optional<std::filesystem::path> saved_account_folder;
    std::optional<std::filesystem::path> saved_character_folder;
    std::shared_ptr<const ChainReader> addon_chain_reader;  // empty until the game side installs one
    OnDemandLoader on_demand_loader = nullptr;               // empty until the loader is installed
};

// An addon named by row number or by name.
using AddonKey = std::variant<size_t, std::string>;

// The gate's rows for every registered addon, in row order.
[[nodiscard]] std::vector<GateRow> gate_rows(const std::vector<AddOnInfo>& addons);

// The on-demand verdict of row `row`: loadable for a loaded row; otherwise the gate over every
// row with the demand check on and the version check as the console variable checkAddonVersion
// says (off only when it reads exactly "0").
[[nodiscard]] Verdict verdict(const model::Model& model, size_t row);

// Whether the version check is on for scripts (the console variable checkAddonVersion).
[[nodiscard]] bool version_check_on(const model::Model& model);

// Recomputes every row's `hidden` and the index: empty until the addon-info reply is noted; then
// the rows not hidden, sorted stably by lower-cased title (or name when untitled).
void rebuild_index(model::Model& model);

// Sets the row's flag at once and passes it to the enable table (dirty only on a real change).
void set_enabled(model::Model& model, size_t row, bool enabled);

// Every row's flag back to its value at registration, and the enable table back to the snapshot
// handed in (its dirty mark included).
void reset_enabled(model::Model& model);

// A row number passes through; a name is looked up.
[[nodiscard]] std::optional<size_t> row_of(const model::Model& model, const AddonKey& key);

// The first row whose name matches under ASCII case folding.
[[nodiscard]] std::optional<size_t> by_name(const model::Model& model, std::string_view name);
[[nodiscard]] std::optional<size_t> by_name(const std::vector<AddOnInfo>& addons, std::string_view name);

// Registration: every row's `enabled_at_registration` from its `enabled`; rows and folders replaced;
// the index rebuilt. (The facade operations of the script host call these.)
void register_rows(model::Model& model, std::vector<AddOnInfo> rows, std::optional<std::filesystem::path> user_addons,
                   std::optional<std::filesystem::path> saved_account,
                   std::optional<std::filesystem::path> saved_character);
// Stores the reply's names lower-cased as the hidden names and rebuilds the index.
void note_info_reply(model::Model& model, const std::vector<std::string>& names);
// Sets `loaded` on the first matching row; nothing for a name that matches no row.
void mark_loaded(model::Model& model, std::string_view name);
// A copy as the snapshot, the table itself as the live flags.
void set_enable_hash(model::Model& model, EnableHash hash);

// One loaded addon's saved-variable names.
struct SavedVariableSet {
    std::string name;
    std::vector<std::string> saved_variables;
    std::vector<std::string> saved_variables_per_character;
    bool operator==(const SavedVariableSet&) const = default;
};
// For every loaded row, in row order, with any saved-variable names.
[[nodiscard]] std::vector<SavedVariableSet> saved_variable_sets(const model::Model& model);

}  // namespace quarnel_ui::script::addon
