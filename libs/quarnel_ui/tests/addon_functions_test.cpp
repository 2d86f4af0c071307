/*
 * Runs the add-on script functions as Lua source on a host created with the one install step
 * `addon::install`, and compares their answers as text. The fixture registers five rows in an
 * order that differs from the listed one and hides one of them, so script indexes and positions in
 * the model's vector must not be mixed up. Tests change the model through short-lived handles
 * between script runs, then read results back through show(), error_of() or the host's take
 * functions. The last test also plugs in a loader of its own to see what LoadAddOn does with its
 * answer.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/functions.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {
namespace {

// Rows start enabled and load-on-demand unless told otherwise, so a test's refusal reason comes
// from the one thing it changed. Without a title a row is sorted by its name, while scripts still
// get nil for the title.
addon::AddOnInfo listed_addon(std::string name, std::optional<std::string> title, bool lod = true) {
    addon::AddOnInfo a;
    a.name = std::move(name);
    a.title = std::move(title);
    a.enabled = true;
    a.load_on_demand = lod;
    a.interface_version = 11200;
    return a;
}

// Rows in registration order; listed (sorted by title) as Alpha, Bravo, Charlie, "2".
struct AddonHost {
    // Built in the member initializer so the constructor body can already fill the model. EXPECT
    // is used because a fatal assertion works only in a function that returns void.
    UiScript host = [] {
        static constexpr std::array<host::InstallStep, 1> steps{{{"addon::install", &addon::install}}};
        auto h = UiScript::create_with_steps(steps);
        EXPECT_TRUE(h.has_value());
        return std::move(*h);
    }();

    AddonHost() {
        addon::AddOnInfo bravo = listed_addon("Bravo", "Bravo Bags");
        bravo.notes = "carries things";
        bravo.secure = true;
        // Charlie is not load-on-demand, which is why Bravo answers DEP_NOT_DEMAND_LOADED while
        // Alpha, its first dependency, is fine.
        bravo.dependencies = {"Alpha", "Charlie"};
        // "AUTHOR" and "author" differ only in case, so a lookup must ignore case and take the
        // first, "someone". The key "5" is there to be asked for with a number.
        bravo.directives = {{"Title", "Bravo Bags"}, {"AUTHOR", "someone"}, {"5", "five"}, {"author", "second"}};
        addon::AddOnInfo alpha = listed_addon("Alpha", std::nullopt);
        addon::AddOnInfo charlie = listed_addon("Charlie", std::nullopt, false);
        // A name that is also a number: GetAddOnInfo('2') must give the second listed row, Bravo,
        // and not this one.
        addon::AddOnInfo two = listed_addon("2", "zz");
        // Its title would sort first, so if hiding failed every script index would shift by one.
        addon::AddOnInfo ghost = listed_addon("Ghost", "Aaa");
        std::vector<addon::AddOnInfo> rows{bravo, alpha, charlie, two, ghost};
        auto m = host.model_mut();
        addon::register_rows(*m, std::move(rows), std::nullopt, std::nullopt, std::nullopt);
        // Only two names have an entry; Charlie, "2" and Ghost still answer as enabled from their
        // rows.
        addon::set_enable_hash(*m, addon::EnableHash::from_rows({{"Bravo", true}, {"Alpha", true}}));
        // The reply hides the row, and its lower-case name has to match "Ghost".
        addon::note_info_reply(*m, {"ghost"});
    }

    // Every result of the call, each through tostring, joined by "|".
    std::string show(const std::string& call, int results) {
        // For two results this builds "local r1,r2 = CALL return tostring(r1) .. '|' ..
        // tostring(r2)". Lua pads missing results with nil and drops extra ones, so the checks for
        // no result at all use arity() instead.
        std::string names, shown;
        for (int i = 1; i <= results; ++i) {
            names += (i > 1 ? "," : "") + std::string("r") + std::to_string(i);
            shown += (i > 1 ? " .. '|' .. " : "") + std::string("tostring(r") + std::to_string(i) + ")";
        }
        const auto out = host.eval_string("local " + names + " = " + call + " return " + shown);
        EXPECT_TRUE(out.has_value()) << call << ": " << (out ? "" : out.error().message);
        return out ? *out : std::string();
    }

    // If the source runs without error the test is marked failed and the text is empty, so the
    // caller's contains() check fails too.
    std::string error_of(const std::string& source) {
        const Step r = host.run(source);
        EXPECT_FALSE(r.has_value()) << source;
        return r ? std::string() : r.error().message;
    }
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(AddonFunctions, GetAddOnInfoResolvesIndexNumbersStringsAndNames) {
    AddonHost h;
    EXPECT_EQ(h.show("GetNumAddOns()", 1), "4");  // the hidden row is not listed
    // The seven results are name, title, notes, enabled, loadable, the reason when not loadable,
    // and security. An index of 1.9 is cut down to 1, and an unknown name is an answer (MISSING),
    // not an error.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GetAddOnInfo(1)", "Alpha|nil|nil|1|1|nil|INSECURE"},
        {"GetAddOnInfo(1.9)", "Alpha|nil|nil|1|1|nil|INSECURE"},
        {"GetAddOnInfo('2')", "Bravo|Bravo Bags|carries things|1|nil|DEP_NOT_DEMAND_LOADED|SECURE"},
        {"GetAddOnInfo(4)", "2|zz|nil|1|1|nil|INSECURE"},
        {"GetAddOnInfo('charlie')", "Charlie|nil|nil|1|nil|NOT_DEMAND_LOADED|INSECURE"},
        {"GetAddOnInfo('GHOST')", "Ghost|Aaa|nil|1|1|nil|INSECURE"},  // hidden, still found by name
        {"GetAddOnInfo('Nobody')", "Nobody|nil|nil|nil|nil|MISSING|INSECURE"},
    };
    for (const auto& [call, want] : cases) EXPECT_EQ(h.show(call, 7), want) << call;

    // 0 and 5 lie just outside the four listed rows, and -0.5 - 1 is -1.5. The string 'nan' is
    // taken as a number and refused, not looked up as a name.
    for (const char* bad : {"GetAddOnInfo(0)", "GetAddOnInfo(5)", "GetAddOnInfo(-0.5 - 1)", "GetAddOnInfo('nan')"})
        EXPECT_TRUE(contains(h.error_of(bad), "AddOn index must be in the range of 1 to 4")) << bad;
    for (const char* bad : {"GetAddOnInfo()", "GetAddOnInfo(nil)", "GetAddOnInfo({})", "GetAddOnInfo(true)"})
        EXPECT_TRUE(contains(h.error_of(bad), "Usage: GetAddOnInfo(index or \"name\")")) << bad;
}

TEST(AddonFunctions, FlagsDependenciesAndMetadata) {
    AddonHost h;
    {
        auto m = h.host.model_mut();
        addon::mark_loaded(*m, "Alpha");
    }
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"IsAddOnLoaded('alpha')", "1"},
        {"IsAddOnLoaded(2)", "nil"},
        {"IsAddOnLoaded('Nobody')", "nil"},
        {"IsAddOnLoadOnDemand('Bravo')", "1"},
        {"IsAddOnLoadOnDemand('Charlie')", "nil"},
        {"GetAddOnDependencies('Bravo')", "Alpha|Charlie"},
        {"GetAddOnMetadata('Bravo', 'author')", "someone"},
        {"GetAddOnMetadata(2, 5)", "five"},
        {"GetAddOnMetadata('Bravo', 'Nope')", "nil"},
        {"GetAddOnMetadata('Nobody', 'Title')", "nil"},
    };
    for (const auto& [call, want] : cases) {
        // One value is returned per dependency, and Bravo has two.
        const int results = call.starts_with("GetAddOnDependencies") ? 2 : 1;
        EXPECT_EQ(h.show(call, results), want) << call;
    }
    // No results at all, which show() could not tell from a single nil.
    EXPECT_EQ(*h.host.arity("GetAddOnDependencies('Nobody')"), 0u);
    EXPECT_EQ(*h.host.arity("EnableAddOn('Alpha')"), 0u);
    EXPECT_TRUE(contains(h.error_of("GetAddOnMetadata('Bravo')"),
                         "Usage: GetAddOnMetadata(index or \"name\", \"variable\")"));
    EXPECT_TRUE(contains(h.error_of("IsAddOnLoaded()"), "Usage: IsAddOnLoaded(index or \"name\")"));
    EXPECT_TRUE(contains(h.error_of("GetAddOnDependencies(false)"), "Usage: GetAddOnDependencies(index or \"name\")"));
}

TEST(AddonFunctions, EnableDisableAllAndReset) {
    AddonHost h;
    {
        auto m = h.host.model_mut();
        addon::mark_loaded(*m, "2");
    }
    // Disabling an unknown name must pass without an error.
    ASSERT_TRUE(h.host.run("DisableAddOn('alpha') DisableAddOn('Nobody')").has_value());
    EXPECT_EQ(h.show("GetAddOnInfo('Alpha')", 7), "Alpha|nil|nil|nil|nil|DISABLED|INSECURE");
    // Bravo's own flag stays 1; the reason changes because its first dependency, Alpha, is now
    // off.
    EXPECT_EQ(h.show("GetAddOnInfo('Bravo')", 6), "Bravo|Bravo Bags|carries things|1|nil|DEP_DISABLED");

    ASSERT_TRUE(h.host.run("DisableAllAddOns()").has_value());
    EXPECT_EQ(h.show("GetAddOnInfo(4)", 6), "2|zz|nil|nil|1|nil");  // a loaded row stays loadable
    EXPECT_EQ(h.show("GetAddOnInfo('Ghost')", 4), "Ghost|Aaa|nil|1");  // hidden rows keep their flag
    // The rows come in registration order, not listed order, and leave out the hidden Ghost.
    // Taking them empties the pending set, so a second take gives none.
    const auto rows = h.host.take_addon_enable_rows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, (std::vector<addon::EnableHash::Row>{
                         {"Bravo", false}, {"Alpha", false}, {"Charlie", false}, {"2", false}}));
    EXPECT_EQ(h.host.take_addon_enable_rows(), std::nullopt);
    {
        auto m = h.host.model_mut();
        // These positions follow registration: 3 is "2", which was marked loaded above, and 1 is
        // Alpha.
        m->addon_list.addons[3].saved_variables = {"TwoDB"};
        m->addon_list.addons[1].saved_variables = {"AlphaDB"};  // not loaded: left out
    }
    const auto sets = h.host.addon_saved_variable_sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], (addon::SavedVariableSet{"2", {"TwoDB"}, {}}));

    // Alpha would read 1 after EnableAllAddOns alone, so the comparison with the snapshot below is
    // what checks the reset.
    ASSERT_TRUE(h.host.run("EnableAllAddOns() ResetDisabledAddOns()").has_value());
    EXPECT_EQ(h.show("GetAddOnInfo('Alpha')", 4), "Alpha|nil|nil|1");
    {
        auto m = h.host.model_mut();
        EXPECT_EQ(m->addon_list.addon_enable, m->addon_list.addon_enable_snapshot);
    }
    EXPECT_TRUE(contains(h.error_of("EnableAddOn(9)"), "AddOn index must be in the range of 1 to 4"));
    EXPECT_TRUE(contains(h.error_of("DisableAddOn()"), "Usage: DisableAddOn(index or \"name\")"));
}

// `row` is a position in the registered vector, not a script index. No value means success, which
// LoadAddOn reports as "1|nil"; a text becomes its reason. The loader sets the loaded flag itself,
// and IsAddOnLoaded reads it afterwards.
std::optional<std::string> refusing_loader(lua_State* L, size_t row) {
    auto m = model::borrow_mut(L);
    if (m->addon_list.addons[row].name == "Charlie") return "NOT_DEMAND_LOADED";
    m->addon_list.addons[row].loaded = true;
    return std::nullopt;
}

TEST(AddonFunctions, LoadAddOnAnswersAndHandsRowsToTheLoader) {
    AddonHost h;
    // No loader installed: the gate still answers.
    EXPECT_EQ(h.show("LoadAddOn('Nobody')", 2), "nil|MISSING");
    ASSERT_TRUE(h.host.run("DisableAddOn('Charlie')").has_value());
    EXPECT_EQ(h.show("LoadAddOn('Bravo')", 2), "nil|DEP_DISABLED");
    // Alpha is enabled and has no dependencies, so here the missing loader is what gives MISSING.
    EXPECT_EQ(h.show("LoadAddOn('Alpha')", 2), "nil|MISSING");
    {
        auto m = h.host.model_mut();
        m->addon_list.on_demand_loader = &refusing_loader;
    }
    EXPECT_EQ(h.show("LoadAddOn(1)", 2), "1|nil");
    EXPECT_EQ(h.show("IsAddOnLoaded('Alpha')", 1), "1");
    // Charlie is both disabled and not load-on-demand; the answer names the second reason.
    EXPECT_EQ(h.show("LoadAddOn('Charlie')", 2), "nil|NOT_DEMAND_LOADED");
    EXPECT_TRUE(contains(h.error_of("LoadAddOn()"), "Usage: LoadAddOn(index or \"name\")"));
}

}  // namespace
}  // namespace quarnel_ui::script
