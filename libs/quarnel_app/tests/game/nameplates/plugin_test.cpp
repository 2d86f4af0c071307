// The name labels' plug-in: the switches follow their settings through the observer, other
// settings leave them unmarked, and the anchor trace is on exactly while its variable is present.
#include "quarnel_app/game/nameplates/plugin.hpp"

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"

namespace game_nameplates_plugin_test_file {

namespace {

namespace np = quarnel_app::nameplates;
using quarnel_app::cvars::CvarChanged;

TEST(NameplatesPlugin, SwitchesFollowTheirSettingsAndOthersLeaveThemUnmarked) {
    engine::App app;
    app.add_plugin(std::make_unique<np::NameplatesPlugin>());
    auto& w = app.world();
    ASSERT_TRUE(w.res<np::Nameplates>());
    EXPECT_EQ(*w.res<np::NameConfig>(), np::NameConfig{});
    // Read after the plug-in is in, so the comparison below covers just the two triggers that
    // follow. Comparing values alone would miss a config that was written again with what it
    // already held.
    const auto tick = w.res_changed_tick<np::NameConfig>();
    w.trigger(CvarChanged{"ChatBubbles", "1", "0"});
    w.trigger(CvarChanged{"UnitNamePlayer", "1", "1"});
    EXPECT_EQ(w.res_changed_tick<np::NameConfig>(), tick) << "an unrelated or unchanged setting marks nothing";
    // The name comes in lower case and the value with blanks around it, unlike the settings above.
    // The whole config is compared after both changes, so a switch that neither of them names is
    // checked too.
    w.trigger(CvarChanged{"unitnamenpc", "0", " 2 "});
    w.trigger(CvarChanged{"UnitNamePlayerGuild", "1", "off"});
    EXPECT_EQ(*w.res<np::NameConfig>(), (np::NameConfig{true, true, false, false}));
}

TEST(NameplatesPlugin, TheAnchorTraceIsOnWhileItsVariableIsPresent) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        bool on;
    };
    // Presence decides, not the value: the empty text and "0" both turn the trace on, and just the
    // case without the variable leaves it off.
    const Case cases[] = {{{}, false}, {{{"QUARNEL_PROBE_NAME_TRACE", ""}}, true}, {{{"QUARNEL_PROBE_NAME_TRACE", "0"}}, true}};
    for (const Case& c : cases) {
        // Set before the plug-in is added and declared ahead of the app, so the variable stays in
        // place until the app is destroyed.
        engine::env::ScopedEnv env(c.env);
        engine::App app;
        app.add_plugin(std::make_unique<np::NameplatesPlugin>());
        EXPECT_EQ(app.world().res<np::NameAnchorTrace>()->on, c.on) << c.env.size();
    }
}

}  // namespace
}  // namespace game_nameplates_plugin_test_file
