/*
 * Keeps the addon rows, the sorted index of visible rows and the enable flags in step on the
 * shared model. Registration and the info reply may come in either order, as both end in
 * rebuild_index, which needs both to fill the index. A row number is a position in the addons
 * vector and holds until register_rows replaces that vector. The enabled state lives in two
 * places, the row flag that the gate reads and the enable table; set_enabled and reset_enabled
 * change both.
 */
#include "quarnel_ui/script/addon/list.hpp"

#include <algorithm>
#include <unordered_set>

#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::addon {

std::vector<GateRow> gate_rows(const std::vector<AddOnInfo>& addons) {
    std::vector<GateRow> out;
    out.reserve(addons.size());
    // The row is filled by position, so the values must follow the order in which GateRow declares
    // its fields.
    for (const AddOnInfo& a : addons)
        out.push_back({a.dependencies, a.name, a.interface_version, a.enabled, a.load_on_demand, a.loaded});
    return out;
}

bool version_check_on(const model::Model& model) {
    // Off only when the slot exists and reads exactly "0"; an absent slot leaves the check on.
    const auto& slots = model.cvar_state->slots;
    const auto it = slots.find("checkaddonversion");
    return it == slots.end() || it->second.value != "0";
}

Verdict verdict(const model::Model& model, size_t row) {
    const std::vector<AddOnInfo>& addons = model.addon_list.addons;
    // A loaded row passes whatever its flags say now, for instance after being disabled. A row out
    // of range falls through to the gate, which answers MISSING.
    if (row < addons.size() && addons[row].loaded) return {};
    return addon_gate::can_load(gate_rows(addons), row, true, version_check_on(model));
}

void rebuild_index(model::Model& model) {
    AddonList& list = model.addon_list;
    if (!list.hidden_addons) {
        list.addon_index.clear();
        return;
    }
    // These names were lower-cased by note_info_reply, so the row's name is lower-cased to match.
    const std::unordered_set<std::string> hidden(list.hidden_addons->begin(), list.hidden_addons->end());
    std::vector<std::pair<std::string, size_t>> keyed;
    for (size_t r = 0; r < list.addons.size(); ++r) {
        AddOnInfo& a = list.addons[r];
        a.hidden = hidden.contains(ascii_lower(a.name));
        // Row numbers travel with the sort keys and the rows stay in place. Example: row 0 titled
        // "Zed", row 1 untitled and named "bar", row 2 titled "Abc" give the index 2, 1, 0.
        if (!a.hidden) keyed.emplace_back(ascii_lower(a.title ? *a.title : a.name), r);
    }
    // Byte order on the keys (a prefix first); equal keys keep row order.
    std::ranges::stable_sort(keyed, [](const auto& x, const auto& y) { return x.first < y.first; });
    list.addon_index.clear();
    list.addon_index.reserve(keyed.size());
    for (const auto& k : keyed) list.addon_index.push_back(k.second);
}

void set_enabled(model::Model& model, size_t row, bool enabled) {
    // A bad row number throws here, before the flag or the table is touched.
    AddOnInfo& a = model.addon_list.addons.at(row);
    a.enabled = enabled;
    model.addon_list.addon_enable.set(a.name, enabled);
}

void reset_enabled(model::Model& model) {
    AddonList& list = model.addon_list;
    // The row flags and the table are restored together; otherwise the gate would judge by other
    // flags than the table holds.
    for (AddOnInfo& a : list.addons) a.enabled = a.enabled_at_registration;
    list.addon_enable = list.addon_enable_snapshot;
}

std::optional<size_t> by_name(const std::vector<AddOnInfo>& addons, std::string_view name) {
    for (size_t r = 0; r < addons.size(); ++r)
        if (ascii_iequals(addons[r].name, name)) return r;
    return std::nullopt;
}

std::optional<size_t> by_name(const model::Model& model, std::string_view name) {
    return by_name(model.addon_list.addons, name);
}

std::optional<size_t> row_of(const model::Model& model, const AddonKey& key) {
    // A number is not checked against the row count here.
    if (const size_t* row = std::get_if<size_t>(&key)) return *row;
    return by_name(model, std::get<std::string>(key));
}

void register_rows(model::Model& model, std::vector<AddOnInfo> rows, std::optional<std::filesystem::path> user_addons,
                   std::optional<std::filesystem::path> saved_account,
                   std::optional<std::filesystem::path> saved_character) {
    AddonList& list = model.addon_list;
    // Taken down before the rows move in, as the value reset_enabled returns to.
    for (AddOnInfo& a : rows) a.enabled_at_registration = a.enabled;
    list.addons = std::move(rows);
    list.user_addons_folder = std::move(user_addons);
    list.saved_account_folder = std::move(saved_account);
    list.saved_character_folder = std::move(saved_character);
    rebuild_index(model);
}

void note_info_reply(model::Model& model, const std::vector<std::string>& names) {
    std::vector<std::string> lowered;
    lowered.reserve(names.size());
    for (const std::string& n : names) lowered.push_back(ascii_lower(n));
    // An empty reply still sets the optional, and the index then lists every row.
    model.addon_list.hidden_addons = std::move(lowered);
    rebuild_index(model);
}

void mark_loaded(model::Model& model, std::string_view name) {
    if (const auto row = by_name(model, name)) model.addon_list.addons[*row].loaded = true;
}

void set_enable_hash(model::Model& model, EnableHash hash) {
    // The copy has to come first, because the next line moves the table away.
    model.addon_list.addon_enable_snapshot = hash;
    model.addon_list.addon_enable = std::move(hash);
}

std::vector<SavedVariableSet> saved_variable_sets(const model::Model& model) {
    std::vector<SavedVariableSet> out;
    for (const AddOnInfo& a : model.addon_list.addons)
        if (a.loaded && (!a.saved_variables.empty() || !a.saved_variables_per_character.empty()))
            out.push_back({a.name, a.saved_variables, a.saved_variables_per_character});
    return out;
}

}  // namespace quarnel_ui::script::addon
