// The realm list's policy: which realm an arriving list enters without asking (QUARNEL_REALM, the
// chosen realm, the "realmName" setting, the first realm that is up when nobody is at the
// keyboard), when the dialog opens instead and on which tab, what a list changes while the dialog
// is open, and the refresh timer; and the plug-in's chain in a running app.
#include "quarnel_app/screens/realm_select/plugin.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time_plugin.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/realm_select/input.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::realm_select {
namespace {

using quarnel_formats::cfg_categories::RealmCategory;
using quarnel_protocol::RealmInfo;
using Kind = net::RealmRequest::Kind;

RealmInfo listed(std::string name, uint8_t flags = 0, uint8_t category = 0, uint8_t characters = 0) {
    RealmInfo r;
    r.name = std::move(name);
    r.flags = flags;
    r.time_zone = category;
    r.characters = characters;
    r.population = 1.0f;
    return r;
}

struct Requests {
    engine::Receiver<net::RealmRequest> rx;
    net::RealmChoice choice;
    Requests() : Requests(engine::unbounded<net::RealmRequest>()) {}
    explicit Requests(std::pair<engine::Sender<net::RealmRequest>, engine::Receiver<net::RealmRequest>> ends)
        : rx(std::move(ends.second)), choice{std::move(ends.first)} {}
    std::vector<std::pair<Kind, std::string>> taken() {
        std::vector<std::pair<Kind, std::string>> out;
        while (auto r = rx.try_recv()) out.emplace_back(r->kind, r->name);
        return out;
    }
};

using Sent = std::vector<std::pair<Kind, std::string>>;

TEST(RealmPolicy, EnvironmentRealmIsReadOnceAndMatchedIgnoringCase) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> env;
        std::optional<std::string> env_realm;
        Sent sent;
        bool open;
    };
    const Case cases[] = {
        {{{"QUARNEL_REALM", "hOME"}}, "hOME", {{Kind::Name, "Home"}}, false},  // sent as the list spells it
        {{{"QUARNEL_REALM", ""}}, std::nullopt, {}, true},                      // empty is unset
        {{{"QUARNEL_REALM", "\xff"}}, std::nullopt, {}, true},                  // not text: unset
        {{}, std::nullopt, {}, true},
        {{{"QUARNEL_REALM", "Elsewhere"}}, "Elsewhere", {}, true},  // absent: passed over
    };
    for (const Case& c : cases) {
        Realms realms;
        {
            engine::env::ScopedEnv env(c.env);
            read_env_realm_once(realms);
        }
        // Read once: a later environment does not count.
        engine::env::ScopedEnv later({{"QUARNEL_REALM", "Away"}});
        read_env_realm_once(realms);
        EXPECT_EQ(realms.env_realm, c.env_realm);
        Requests requests;
        take_realm_list(realms, {listed("Away"), listed("Home")}, std::nullopt, false, &requests.choice);
        EXPECT_EQ(requests.taken(), c.sent) << c.env_realm.value_or("-");
        EXPECT_EQ(realms.is_open, c.open);
        if (!c.open) {
            EXPECT_EQ(realms.highlight, "Home");
            EXPECT_EQ(realms.chosen, "Home");
        }
    }
}

TEST(RealmPolicy, SourcesInOrderAndTheFirstUpRealmWhenNobodyIsThere) {
    const std::vector<RealmInfo> list = {listed("Zed", 0, 2), listed("Down", kRealmDown, 1), listed("beta", 0, 1),
                                         listed("Alpha", 0, 1), listed("Mine", kRealmDown, 1, 3), listed("Dup", kRealmDown),
                                         listed("dup")};
    struct Case {
        const char* what;
        std::optional<std::string> env, chosen, setting;
        bool nobody;
        std::optional<std::string> entered;
    };
    const Case cases[] = {
        {"env first", "zed", "beta", "alpha", false, "Zed"},
        {"down env passes to chosen", "down", "BETA", "alpha", false, "beta"},
        {"then the setting", std::nullopt, "gone", "alpha", false, "Alpha"},
        {"nobody: first up of the first tab, sorted", "down", std::nullopt, std::nullopt, true, "Alpha"},
        {"someone: the dialog", "down", std::nullopt, std::nullopt, false, std::nullopt},
        {"duplicates: the first that is up", "DUP", std::nullopt, std::nullopt, false, "dup"},
    };
    for (const Case& c : cases) {
        Realms realms;
        realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Second", 2}};
        realms.realms = list;
        realms.env_realm = c.env;
        realms.chosen = c.chosen;
        const auto found = auto_answer(realms, c.setting, c.nobody);
        EXPECT_EQ(found ? std::optional(realms.realms[*found].name) : std::nullopt, c.entered) << c.what;
    }
    // Every realm down: the dialog opens even with nobody there.
    Realms all_down;
    all_down.realms = {listed("A", kRealmDown), listed("B", kRealmDown)};
    EXPECT_FALSE(auto_answer(all_down, "A", true));
}

// "realmName" naming a realm that is down: nothing is entered and the dialog opens on that realm's
// tab with the realm highlighted.
TEST(RealmPolicy, RememberedDownRealmOpensTheDialogOnItsTab) {
    Realms realms;
    realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Empty", 5}, {"Second", 2}};
    Requests requests;
    take_realm_list(realms, {listed("Open", 0, 1), listed("Shut", kRealmDown, 2), listed("Other", 0, 2)}, "shut", false,
                    &requests.choice);
    EXPECT_TRUE(realms.is_open);
    EXPECT_TRUE(requests.taken().empty());
    EXPECT_EQ(realms.chosen, "shut");
    EXPECT_EQ(realms.remembered_category, 2u);
    EXPECT_EQ(realms.tab, 2u);
    EXPECT_EQ(realms.highlight, "Shut");
    EXPECT_EQ(realms.refresh_timer, kRefreshSeconds);
}

TEST(RealmPolicy, ListWhileOpenReplacesOnlyTheData) {
    Realms realms;
    realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Second", 2}};
    std::vector<RealmInfo> long_list;
    for (int i = 0; i < 30; ++i) long_list.push_back(listed(fmt::format("R{:02}", i), 0, 2));
    long_list.push_back(listed("Lone", 0, 1));
    realms.realms = long_list;
    realms.is_open = true;
    realms.tab = 2;
    realms.highlight = "R05";
    realms.scroll = 12;
    realms.refresh_timer = 1.0f;
    Requests requests;
    long_list.resize(22);  // 22 rows in the second tab now: the scroll shrinks to 4
    long_list.push_back(listed("Lone", 0, 1));
    take_realm_list(realms, long_list, std::nullopt, true, &requests.choice);
    EXPECT_TRUE(realms.is_open);
    EXPECT_EQ(realms.tab, 2u);
    EXPECT_EQ(realms.highlight, "R05");
    EXPECT_EQ(realms.scroll, 4u);
    EXPECT_EQ(realms.refresh_timer, kRefreshSeconds);
    EXPECT_EQ(realms.realms.size(), 23u);
    EXPECT_TRUE(requests.taken().empty());
}

TEST(RealmPolicy, DuplicateNamesRememberTheLastListedCategory) {
    Realms realms;
    realms.categories = std::vector<RealmCategory>{{"First", 1}, {"Second", 2}, {"Third", 3}};
    realms.chosen = "twin";
    realms.is_open = true;
    take_realm_list(realms, {listed("Twin", 0, 2), listed("TWIN", 0, 0), listed("Other", 0, 3)}, std::nullopt, false,
                    nullptr);
    EXPECT_EQ(realms.remembered_category, 0u);  // byte 0: the first category's number
    take_realm_list(realms, {listed("Twin", 0, 0), listed("TWIN", 0, 3)}, std::nullopt, false, nullptr);
    EXPECT_EQ(realms.remembered_category, 2u);
    take_realm_list(realms, {listed("Twin", 0, 9)}, std::nullopt, false, nullptr);  // no such category
    EXPECT_EQ(realms.remembered_category, 2u);
}

TEST(RealmPolicy, RefreshFallsDueEveryFiveSeconds) {
    Realms realms;
    realms.refresh_timer = kRefreshSeconds;
    int due = 0;
    for (int frame = 0; frame < 24; ++frame) due += refresh_due(realms, 0.25f) ? 1 : 0;  // six seconds
    EXPECT_EQ(due, 1);
    EXPECT_EQ(realms.refresh_timer, 4.0f);

    Requests requests;
    Realms shown;
    shown.chosen = "Home";
    shown.realms = {listed("home")};
    open_over_char_select(shown, &requests.choice);
    EXPECT_TRUE(shown.is_open);
    EXPECT_EQ(shown.highlight, "home");
    EXPECT_EQ(requests.taken(), (Sent{{Kind::Refresh, ""}}));
}

// The plug-in in a running app: a list that nobody can answer opens the dialog; the open group
// refreshes after five seconds; Escape closes the dialog, and the rest of the group still runs in
// that frame.
TEST(RealmPolicy, PluginChainRunsTheOpenGroupWhileTheDialogIsOpen) {
    engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>{});
    engine::App app;
    app.add_plugin(engine::TimePlugin{});
    app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
    // The dialog the chain builds and fills is drawn with the glue toolkit.
    app.add_plugin(engine::HierarchyPlugin{}).add_plugin(glue::GluePlugin{});
    engine::install_node_hooks(app.world());
    app.add_plugin(RealmSelectPlugin{});
    Requests requests;
    app.insert_resource(requests.choice);
    app.insert_resource(engine::platform::InputState{});
    app.insert_resource(engine::TimeUpdateStrategy::manual_duration(std::chrono::milliseconds(250)));
    app.update();
    EXPECT_TRUE(app.world().res<Realms>()->env_read);

    app.world().write(net::RealmListMessage{{{listed("Home"), listed("Away")}}});
    app.update();
    EXPECT_TRUE(app.world().res<Realms>()->is_open);
    for (int i = 0; i < 24; ++i) app.update();  // six seconds
    const auto refreshes = requests.taken();
    ASSERT_FALSE(refreshes.empty());
    EXPECT_EQ(refreshes.front(), (Sent::value_type{Kind::Refresh, ""}));

    app.world().res_mut<Realms>()->refresh_timer = 0.1f;  // due in the frame Escape closes the dialog
    app.world().res_mut<engine::platform::InputState>()->keys.press(engine::platform::KeyCode::Escape);
    app.update();
    EXPECT_FALSE(app.world().res<Realms>()->is_open);
    EXPECT_EQ(requests.taken(), (Sent{{Kind::Cancel, ""}, {Kind::Refresh, ""}}));
}

}  // namespace
}  // namespace quarnel_app::realm_select
