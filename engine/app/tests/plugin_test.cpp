// Plug-ins and groups: build order, finish and cleanup, duplicates, disabling and replacing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/default_plugins.hpp"
#include "engine/app/task_pool_plugin.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/scene/transform.hpp"

namespace {

using namespace engine;
using Log = std::vector<std::string>;

// Checks plug-in handling by letting small plug-ins and functions write to a log as each of their
// steps runs. The steps receive only the app, so they reach the log through this global. A test
// that uses them must first point it at its own local log, as the pointer is used without a null
// check and goes stale when a test ends. Where set-up errors are expected in number, a custom
// handler collects them in order instead of throwing.
Log* g_log = nullptr;

template <int N>
struct Step final : Plugin {
    // Kept apart from the name, so a replacement shows up in the log while still counting as the
    // same plug-in.
    std::string tag = "p" + std::to_string(N);
    std::string name() const override { return "Step" + std::to_string(N); }
    void build(App&) override { g_log->push_back("build " + tag); }
    void finish(App&) override { g_log->push_back("finish " + tag); }
    void cleanup(App&) override { g_log->push_back("cleanup " + tag); }
};

// Opts out of uniqueness, so an app builds it each time it is added.
struct Repeatable final : Plugin {
    std::string name() const override { return "Repeatable"; }
    bool unique() const override { return false; }
    void build(App&) override { g_log->push_back("build repeatable"); }
};

PluginGroupBuilder three() {
    PluginGroupBuilder g("Three");
    g.add(Step<1>{}).add(Step<2>{}).add(Step<3>{});
    return g;
}

TEST(Plugins, GroupBuildsInOrderThenFinishesAndCleansUp) {
    Log log;
    g_log = &log;
    App app;
    Step<2> replacement;
    replacement.tag = "p2*";
    // The chain edits a temporary group that lives until the end of this statement. From [1, 2,
    // 3], 1 is disabled, 2 is replaced in place and 4 goes before it, which leaves 4, 2, 3.
    app.add_plugins(three().disable<Step<1>>().set(replacement).add_before<Step<2>>(Step<4>{}));
    app.finish();
    app.cleanup();
    // Each phase goes through the whole group in order before the next one starts.
    EXPECT_EQ(log, (Log{"build p4", "build p2*", "build p3", "finish p4", "finish p2*", "finish p3", "cleanup p4",
                        "cleanup p2*", "cleanup p3"}));
    EXPECT_FALSE(app.is_plugin_added<Step<1>>());
    EXPECT_TRUE(app.is_plugin_added<Step<2>>());
    EXPECT_EQ(app.get_plugin<Step<2>>()->tag, "p2*");
}

TEST(Plugins, UniquePluginAddedTwiceIsASetUpError) {
    Log log;
    g_log = &log;
    {
        App app;
        app.add_plugin(Step<1>{});
        // The default handler throws, so the refused plug-in never reaches its build step.
        EXPECT_THROW(app.add_plugin(Step<1>{}), FatalError);
    }
    App app;
    Log errors;
    app.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
    app.add_plugin(Step<1>{}).add_plugin(Step<1>{});
    app.add_plugin(Repeatable{}).add_plugin(Repeatable{});
    app.add_plugins(three().set(Repeatable{}));
    // The two `build p1` entries come from the two apps, one each. The group adds only p2 and p3,
    // because the second app already has Step1.
    EXPECT_EQ(log, (Log{"build p1", "build p1", "build repeatable", "build repeatable", "build p2", "build p3"}));
    app.add_plugins(three().disable<Repeatable>());
    // A group's own mistakes come before the duplicates among its members. The replace message
    // prints the plug-in's own name, while the disable message prints the demangled type, having
    // no object to ask.
    EXPECT_EQ(errors, (Log{"set-up `Step1`: the plug-in was already added",
                           "set-up `Three`: the group has no member `Repeatable` to replace",
                           "set-up `Step1`: the plug-in was already added",
                           "set-up `Three`: the group has no member `(anonymous namespace)::Repeatable` to disable",
                           "set-up `Step1`: the plug-in was already added", "set-up `Step2`: the plug-in was already added",
                           "set-up `Step3`: the plug-in was already added"}));
}

void fn_a(App&) { g_log->push_back("fn a"); }
void fn_b(App&) { g_log->push_back("fn b"); }

TEST(Plugins, PlainFunctionsArePluginsKnownByName) {
    Log log;
    g_log = &log;
    App app;
    Log errors;
    app.set_error_handler([&](const Error& e, const ErrorContext& ctx) { errors.push_back(ctx.describe(e)); });
    PluginGroupBuilder g("Fns");
    // Both members have the type FnPlugin; their different names keep the second from pushing out
    // the first.
    g.add("fn_a", fn_a).add("fn_b", fn_b);
    app.add_plugins(g);
    // Refused by name, although the first `fn_a` came in through a group; the function is not
    // called again.
    app.add_plugin("fn_a", fn_a);
    EXPECT_EQ(log, (Log{"fn a", "fn b"}));
    EXPECT_EQ(errors, (Log{"set-up `fn_a`: the plug-in was already added"}));
}

TEST(Plugins, DefaultPluginsPropagateTransformsAndMembersCanBeDisabled) {
    App app;
    app.add_plugins(default_plugins().disable<TaskPoolPlugin>());
    EXPECT_FALSE(app.is_plugin_added<TaskPoolPlugin>());
    EXPECT_TRUE(app.is_plugin_added<TimePlugin>());
    // The entity has no parent, so its global translation must equal the local (1, 2, 3) after one
    // update.
    Entity e = app.world().spawn(Transform::from_xyz(1, 2, 3));
    app.update();
    EXPECT_EQ(app.world().get<GlobalTransform>(e)->translation(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(app.world().has_resource<TaskPools>());
}

}  // namespace
