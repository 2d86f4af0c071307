/*
 * Decides whether one addon row may load by walking its dependencies depth first. can_load checks
 * the index and starts gate_walk on an empty path; the walk gives back an empty Verdict for yes,
 * or the first refusal it meets. A refusal met in a dependency comes back marked as inherited,
 * which token() shows as the DEP_ prefix.
 */
#include "quarnel_app/addon_gate.hpp"

#include "quarnel_app/cvars/store.hpp"

namespace quarnel_app::addon_gate {

std::optional<std::string> Verdict::token() const {
    if (loadable()) return std::nullopt;
    return inherited ? "DEP_" + reason : reason;
}

namespace {

std::optional<size_t> gate_row_named(std::span<const GateRow> rows, const std::string& name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (cvars::ascii_iequals(rows[i].name, name)) return i;
    return std::nullopt;
}

Verdict own_reason(std::string reason) { return Verdict{std::move(reason), false}; }
Verdict inherited_reason(std::string reason) { return Verdict{std::move(reason), true}; }

// `path` holds the rows whose verdict is being worked out above this one.
Verdict gate_walk(std::span<const GateRow> rows, size_t index, bool demand, bool check_version, std::vector<size_t>& path) {
    // With A needing B and B needing A, the second visit to A ends here, and B is judged by its
    // own checks.
    for (size_t on : path)
        if (on == index) return {};
    const GateRow& row = rows[index];
    if (!row.enabled) return own_reason("DISABLED");
    if (check_version && row.interface_version != kInterfaceVersion) return own_reason("INTERFACE_VERSION");
    path.push_back(index);
    for (const std::string& dep : row.dependencies) {
        const std::optional<size_t> found = gate_row_named(rows, dep);
        if (!found) {
            // Each exit after the push must pop, or a later sibling sharing this dependency would
            // be taken for a cycle.
            path.pop_back();
            return inherited_reason("MISSING");
        }
        if (rows[*found].loaded) continue;
        Verdict v = gate_walk(rows, *found, demand, check_version, path);
        if (!v.loadable()) {
            path.pop_back();
            // The deepest cause, never a doubled prefix.
            return inherited_reason(std::move(v.reason));
        }
    }
    path.pop_back();
    // Tested last, so a dependency's refusal is reported first.
    if (demand && !row.load_on_demand && !row.loaded) return own_reason("NOT_DEMAND_LOADED");
    return {};
}

}  // namespace

Verdict can_load(std::span<const GateRow> rows, size_t index, bool demand, bool check_version) {
    if (index >= rows.size()) return own_reason("MISSING");
    std::vector<size_t> path;
    return gate_walk(rows, index, demand, check_version, path);
}

}  // namespace quarnel_app::addon_gate
