/*
 * Checks which reason can_load gives for refusing an addon, or that it gives none, over small
 * hand-made lists of addon rows. gate() builds a row that passes unless a test spoils one of its
 * values, and token_of() asks about one index of a list and returns the reason as text. One table
 * covers the order of the rules and the walk through dependencies, and a second test covers a
 * cycle with a disabled member and an index outside the list.
 */
#include "quarnel_app/interface/addon_gate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace interface_addon_gate_test_file {

namespace {

using quarnel_app::addon_gate::can_load;
using quarnel_app::addon_gate::GateRow;

// The defaults describe an addon that may load. With the check on, version 11200 passes while
// 11100, 1 and 0 are refused.
GateRow gate(std::string name, std::vector<std::string> deps = {}, bool enabled = true, uint32_t version = 11200) {
    GateRow r;
    r.name = std::move(name);
    r.dependencies = std::move(deps);
    r.enabled = enabled;
    r.interface_version = version;
    return r;
}

// The defaults are an ordinary load, not one on demand, with the version check on.
std::optional<std::string> token_of(const std::vector<GateRow>& rows, size_t i, bool demand = false, bool check = true) {
    return can_load(rows, i, demand, check).token();
}

TEST(AddonGate, ReasonTokensInRuleOrder) {
    struct Case {
        const char* what;
        std::vector<GateRow> rows;
        bool demand, check;
        std::optional<std::string> token;
    };
    GateRow lod = gate("Lod");
    lod.load_on_demand = true;
    // Its version would be refused with the check on, so the row that depends on it passes only
    // because it is already loaded.
    GateRow loaded_old = gate("Old", {}, true, 11100);
    loaded_old.loaded = true;
    const std::vector<Case> cases = {
        {"plain", {gate("A")}, false, true, std::nullopt},
        {"disabled wins over a missing dependency", {gate("A", {"Nope"}, false)}, false, true, "DISABLED"},
        {"disabled wins over the version", {gate("A", {}, false, 11100)}, false, true, "DISABLED"},
        {"old version", {gate("A", {}, true, 11100)}, false, true, "INTERFACE_VERSION"},
        {"missing version counts as 0", {gate("A", {}, true, 0)}, false, true, "INTERFACE_VERSION"},
        {"version check off", {gate("A", {}, true, 11100)}, false, false, std::nullopt},
        {"missing dependency", {gate("A", {"B"})}, false, true, "DEP_MISSING"},
        {"dependency name case", {gate("A", {"libstub"}), gate("LibStub")}, false, true, std::nullopt},
        {"disabled dependency", {gate("A", {"B"}), gate("B", {}, false)}, false, true, "DEP_DISABLED"},
        {"old dependency", {gate("A", {"B"}), gate("B", {}, true, 1)}, false, true, "DEP_INTERFACE_VERSION"},
        {"chain keeps the deepest cause", {gate("A", {"B"}), gate("B", {"C"}), gate("C", {}, false)}, false, true,
         "DEP_DISABLED"},
        {"chain to a missing addon", {gate("A", {"B"}), gate("B", {"C"})}, false, true, "DEP_MISSING"},
        {"first failing dependency in order", {gate("A", {"B", "C"}), gate("B", {}, false)}, false, true,
         "DEP_DISABLED"},
        {"a loaded dependency is not walked", {gate("A", {"Old"}), loaded_old}, false, true, std::nullopt},
        {"cycle", {gate("A", {"B"}), gate("B", {"A"})}, false, true, std::nullopt},
        {"self cycle", {gate("A", {"A"})}, false, true, std::nullopt},
        {"demand refuses a plain addon", {gate("A")}, true, true, "NOT_DEMAND_LOADED"},
        {"demand loads a load-on-demand addon", {lod}, true, true, std::nullopt},
    };
    // The question is about row 0 in each case; the other rows serve as its dependencies.
    for (const Case& c : cases) EXPECT_EQ(token_of(c.rows, 0, c.demand, c.check), c.token) << c.what;
}

TEST(AddonGate, CycleBehindAFailingAddonStillReportsTheCause) {
    // A → B → C → B with C disabled: B's walk reaches C, whose own reason travels up.
    const std::vector<GateRow> rows = {gate("A", {"B"}), gate("B", {"C"}), gate("C", {"B"}, false)};
    EXPECT_EQ(token_of(rows, 0), "DEP_DISABLED");
    EXPECT_EQ(token_of(rows, 2), "DISABLED");
    // Index 5 lies past the three rows and must give a reason, not a read outside the list.
    EXPECT_EQ(token_of(rows, 5), "MISSING");
}

}  // namespace
}  // namespace interface_addon_gate_test_file
