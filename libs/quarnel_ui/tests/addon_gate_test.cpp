/*
 * Tests whether an addon may load, first as a plain function and then through the model. can_load
 * gets rows, an index, a demand flag and a version-check flag and returns a Verdict, so its cases
 * need no model. EnableHash is tried alone next, as the list tests build on it. Those fill a Model
 * with register_rows and read back an index or a verdict after each step, where order counts: the
 * index stays empty until note_info_reply has run, and a row marked loaded stays loadable after
 * set_enabled turns it off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "quarnel_ui/script/addon/enable_hash.hpp"
#include "quarnel_ui/script/addon/gate.hpp"
#include "quarnel_ui/script/addon/list.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {
namespace {

using addon_gate::can_load;
using addon_gate::GateRow;
using addon_gate::Verdict;

// The defaults give a row that passes the checks by itself: enabled, version 11200, loadable on
// demand, not loaded yet and without dependencies. A case then shows what departs from that.
GateRow gate_row(std::string name, std::vector<std::string> deps = {}, bool enabled = true, uint32_t version = 11200,
                 bool lod = true, bool loaded = false) {
    return {std::move(deps), std::move(name), version, enabled, lod, loaded};
}

TEST(AddonGate, PrecedenceCyclesAndDependencyTokens) {
    struct Case {
        const char* what;
        std::vector<GateRow> rows;
        bool demand;
        std::optional<std::string> token;
    };
    // Row 0 is the one asked about; the others are there to be found as dependencies. In the
    // innermost-reason case A needs B, B needs C, and C needs D, which has no row: the result is
    // DEP_MISSING, not one DEP_ for each step up. In the last case B's way back to A is passed
    // over, so C is still reached and gives DEP_DISABLED.
    const std::vector<Case> cases = {
        {"disabled beats the version and a missing dependency", {gate_row("A", {"Nope"}, false, 1)}, true, "DISABLED"},
        {"the version beats a missing dependency", {gate_row("A", {"Nope"}, true, 0)}, true, "INTERFACE_VERSION"},
        {"a missing dependency beats the demand check", {gate_row("A", {"Nope"}, true, 11200, false)}, true,
         "DEP_MISSING"},
        {"demand check on a plain addon", {gate_row("A", {}, true, 11200, false)}, true, "NOT_DEMAND_LOADED"},
        {"demand check off", {gate_row("A", {}, true, 11200, false)}, false, std::nullopt},
        {"the first failing dependency decides",
         {gate_row("A", {"B", "C"}), gate_row("B", {}, true, 1), gate_row("C", {}, false)}, true,
         "DEP_INTERFACE_VERSION"},
        {"the innermost reason with one prefix",
         {gate_row("A", {"B"}), gate_row("B", {"C"}), gate_row("C", {"D"})}, true, "DEP_MISSING"},
        {"a plain dependency refuses an on-demand load",
         {gate_row("A", {"B"}), gate_row("B", {}, true, 11200, false)}, true, "DEP_NOT_DEMAND_LOADED"},
        {"a loaded dependency satisfies even when disabled and old",
         {gate_row("A", {"B"}), gate_row("B", {"Nope"}, false, 1, false, true)}, true, std::nullopt},
        {"dependency names fold case", {gate_row("A", {"LIBSTUB"}), gate_row("LibStub")}, true, std::nullopt},
        {"self cycle", {gate_row("A", {"A"})}, true, std::nullopt},
        {"mutual cycle", {gate_row("A", {"B"}), gate_row("B", {"A"})}, true, std::nullopt},
        {"a cycle does not hide a failure behind it",
         {gate_row("A", {"B"}), gate_row("B", {"A", "C"}), gate_row("C", {}, false)}, true, "DEP_DISABLED"},
    };
    for (const Case& c : cases) {
        const Verdict v = can_load(c.rows, 0, c.demand, true);
        EXPECT_EQ(v.token(), c.token) << c.what;
        // The two answers must agree: no token exactly when the row may load.
        EXPECT_EQ(v.loadable(), !c.token.has_value()) << c.what;
    }
    // The bare reason stays readable for a dependency refusal (the character screen greys
    // addons refused for being disabled, directly or down the chain).
    const std::vector<GateRow> chain = {gate_row("A", {"B"}), gate_row("B", {}, false)};
    EXPECT_EQ(can_load(chain, 0, false, true), Verdict::dependency("DISABLED"));
    EXPECT_EQ(can_load(chain, 1, false, true), Verdict::own("DISABLED"));
    // Index 7 lies past the two rows and yields MISSING instead of reading out of range.
    EXPECT_EQ(can_load(chain, 7, false, true).token(), "MISSING");
    // The version check off lets version 0 through.
    EXPECT_TRUE(can_load(std::vector{gate_row("A", {}, true, 0)}, 0, true, false).loadable());
}

TEST(AddonEnableHash, PutSetAndTakeDirty) {
    // Names fold case when rows are merged, so "bags" overwrites the flag of "Bags" and three
    // input rows become two. Filling the hash this way leaves it clean.
    addon::EnableHash h = addon::EnableHash::from_rows({{"Bags", true}, {"bags", false}, {"Map", true}});
    ASSERT_EQ(h.rows().size(), 2u);
    EXPECT_EQ(h.rows()[0], (addon::EnableHash::Row{"Bags", false}));  // first letter case, last flag
    EXPECT_FALSE(h.dirty());
    EXPECT_EQ(h.get("BAGS"), false);
    EXPECT_EQ(h.get("Other"), std::nullopt);

    h.set("MAP", true);  // the flag stored already
    EXPECT_FALSE(h.dirty());
    EXPECT_EQ(h.take_dirty(), std::nullopt);

    h.set("MAP", false);
    h.set("New", true);  // no entry yet
    // take_dirty hands over the whole table, not just the changed rows, and clears the mark, so
    // the second call gives nothing. Bags is in it though untouched since the start, and Map keeps
    // its first spelling although it was set as "MAP".
    const auto rows = h.take_dirty();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<addon::EnableHash::Row>{{"Bags", false}, {"Map", false}, {"New", true}}));
    EXPECT_EQ(h.take_dirty(), std::nullopt);

    h.put("new", false);  // put never marks
    EXPECT_FALSE(h.dirty());
    EXPECT_EQ(h.get("NEW"), false);
}

addon::AddOnInfo info(std::string name, std::optional<std::string> title = std::nullopt) {
    addon::AddOnInfo a;
    a.name = std::move(name);
    a.title = std::move(title);
    a.enabled = true;
    a.interface_version = 11200;
    return a;
}

std::vector<std::string> listed_names(const model::Model& m) {
    std::vector<std::string> out;
    // addon_index holds positions in addons: it gives the display order, while addons keeps the
    // registration order.
    for (size_t r : m.addon_list.addon_index) out.push_back(m.addon_list.addons[r].name);
    return out;
}

TEST(AddonList, IndexWaitsForTheReplySortsByTitleAndLeavesHiddenRowsOut) {
    model::Model m;
    addon::register_rows(m, {info("b", "beta"), info("Gamma"), info("a", "Alpha"), info("Twin"), info("twin")},
                         std::nullopt, std::nullopt, std::nullopt);
    EXPECT_TRUE(m.addon_list.addon_index.empty());  // no reply noted yet
    EXPECT_EQ(addon::by_name(m, "GAMMA"), 1u);       // still found by name

    addon::note_info_reply(m, {});
    // The sort key is the title, or the name where there is none, compared without case: beta
    // comes before Gamma, though a byte comparison would put the capital G first. The two Twins
    // come out in registration order.
    EXPECT_EQ(listed_names(m), (std::vector<std::string>{"a", "b", "Gamma", "Twin", "twin"}));

    // The names in the reply are the rows to hide. Gamma leaves the index but stays in addons as
    // row 1, so by_name still finds it.
    addon::note_info_reply(m, {"GAMMA"});
    EXPECT_EQ(listed_names(m), (std::vector<std::string>{"a", "b", "Twin", "twin"}));
    EXPECT_TRUE(m.addon_list.addons[1].hidden);
    EXPECT_EQ(addon::by_name(m, "gamma"), 1u);
    EXPECT_EQ(addon::by_name(m, "TWIN"), 3u);  // the first match

    // A title that is a prefix of another sorts first.
    addon::register_rows(m, {info("x", "Abc"), info("y", "Ab")}, std::nullopt, std::nullopt, std::nullopt);
    // No new reply is needed here: the earlier one still counts, so registering fills the index at
    // once.
    EXPECT_EQ(listed_names(m), (std::vector<std::string>{"y", "x"}));
    EXPECT_FALSE(m.addon_list.addons[0].hidden);
}

TEST(AddonList, EnableFlagsVerdictsAndReset) {
    model::Model m;
    addon::AddOnInfo lod = info("Lod");
    lod.load_on_demand = true;
    addon::AddOnInfo plain = info("Plain");
    addon::AddOnInfo old = info("Old");
    old.interface_version = 0;
    old.load_on_demand = true;
    addon::register_rows(m, {lod, plain, old}, std::nullopt, std::nullopt, std::nullopt);
    // Old has no entry in the hash and stays enabled; otherwise its verdict below would be
    // DISABLED, which comes before INTERFACE_VERSION.
    addon::set_enable_hash(m, addon::EnableHash::from_rows({{"Lod", true}, {"Plain", true}}));

    EXPECT_TRUE(addon::verdict(m, 0).loadable());
    EXPECT_EQ(addon::verdict(m, 1).token(), "NOT_DEMAND_LOADED");
    EXPECT_EQ(addon::verdict(m, 2).token(), "INTERFACE_VERSION");
    // checkAddonVersion: only a slot reading exactly "0" turns the check off.
    for (const auto& [value, token] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {"1", "INTERFACE_VERSION"}, {"00", "INTERFACE_VERSION"}, {"0", std::nullopt}}) {
        m.cvar_state->slots["checkaddonversion"].value = value;
        EXPECT_EQ(addon::verdict(m, 2).token(), token) << value;
    }
    m.cvar_state->slots.erase("checkaddonversion");

    addon::set_enabled(m, 0, false);
    addon::set_enabled(m, 1, true);  // unchanged: not dirty through this one
    EXPECT_EQ(addon::verdict(m, 0).token(), "DISABLED");
    EXPECT_TRUE(m.addon_list.addon_enable.dirty());

    addon::mark_loaded(m, "PLAIN");
    addon::mark_loaded(m, "Nobody");
    addon::set_enabled(m, 1, false);
    EXPECT_TRUE(addon::verdict(m, 1).loadable());  // loaded rows stay loadable

    // Goes back to the snapshot: Lod and Plain, both switched off above, are on again, and the
    // dirty mark is gone.
    addon::reset_enabled(m);
    EXPECT_TRUE(m.addon_list.addons[0].enabled);
    EXPECT_TRUE(m.addon_list.addons[1].enabled);
    EXPECT_EQ(m.addon_list.addon_enable, m.addon_list.addon_enable_snapshot);
    EXPECT_FALSE(m.addon_list.addon_enable.dirty());

    m.addon_list.addons[0].saved_variables = {"LodDB"};
    m.addon_list.addons[1].saved_variables_per_character = {"PlainChar"};
    const auto sets = addon::saved_variable_sets(m);  // only the loaded row
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], (addon::SavedVariableSet{"Plain", {}, {"PlainChar"}}));
}

}  // namespace
}  // namespace quarnel_ui::script
