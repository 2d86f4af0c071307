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
#include "quarnel_ui/script/addon/list_state.hpp"
#include "quarnel_ui/script/model/fwd.hpp"

struct lua_State;

namespace quarnel_ui::script::addon {

using addon_gate::GateRow;
using addon_gate::Verdict;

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
