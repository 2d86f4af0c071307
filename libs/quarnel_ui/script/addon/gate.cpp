/*
 * Decides whether one addon row may load by walking its required dependencies depth first.
 * can_load checks the index and makes the path flags; walk judges a row, recurses into
 * dependencies not yet loaded and turns their refusal into a dependency verdict. The first refusal
 * found ends the walk, and token turns the verdict into text.
 */
#include "quarnel_ui/script/addon/gate.hpp"

#include "quarnel_ui/script/addon/enable_hash.hpp"

namespace quarnel_ui::script::addon_gate {

std::optional<std::string> Verdict::token() const {
    switch (kind) {
        case Kind::Loadable: return std::nullopt;
        case Kind::Own: return reason;
        case Kind::Dependency: return "DEP_" + reason;
    }
    return std::nullopt;
}

namespace gate_detail {

std::optional<size_t> gate_row_named(std::span<const GateRow> rows, const std::string& name) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (addon::ascii_iequals(rows[i].name, name)) return i;
    return std::nullopt;
}

}  // namespace gate_detail

Verdict walk(std::span<const GateRow> rows, size_t index, bool demand, bool check_version, std::vector<bool>& visiting) {
    // A cycle is not refused where it closes.
    if (visiting[index]) return {};
    const GateRow& row = rows[index];
    // The row's own flags come before its dependencies, so a disabled addon with a missing
    // dependency reads DISABLED.
    if (!row.enabled) return Verdict::own("DISABLED");
    if (check_version && row.interface_version != kInterfaceVersion) return Verdict::own("INTERFACE_VERSION");
    visiting[index] = true;
    for (const std::string& dep : row.dependencies) {
        const std::optional<size_t> found = gate_detail::gate_row_named(rows, dep);
        if (!found) {
            visiting[index] = false;
            return Verdict::dependency("MISSING");
        }
        if (rows[*found].loaded) continue;
        // Example: A needs B, B needs C, C is disabled. C gives an own DISABLED, B and then A a
        // dependency DISABLED, and A's token is DEP_DISABLED.
        Verdict inner = walk(rows, *found, demand, check_version, visiting);
        if (!inner.loadable()) {
            visiting[index] = false;
            // The innermost cause behind a single prefix.
            return Verdict::dependency(std::move(inner.reason));
        }
    }
    // Cleared on leaving, so that a row shared by two branches is judged again on the second.
    visiting[index] = false;
    if (demand && !row.load_on_demand && !row.loaded) return Verdict::own("NOT_DEMAND_LOADED");
    return {};
}

Verdict can_load(std::span<const GateRow> rows, size_t index, bool demand, bool check_version) {
    if (index >= rows.size()) return Verdict::own("MISSING");
    std::vector<bool> visiting(rows.size(), false);
    return walk(rows, index, demand, check_version, visiting);
}

}  // namespace quarnel_ui::script::addon_gate
