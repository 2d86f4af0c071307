#include "quarnel_app/session/char_select/roster.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/screens/char_select/policy.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::char_select {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// Row i of a list is named names[i] and has the GUID 100 + i.
uint64_t guid_of(size_t row) { return 100 + row; }

bool logged(std::string_view part) {
    for (const std::string& line : engine::log::recent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// The character screen's plug-in over a settings store and a character channel that the test reads.
struct RosterApp {
    engine::env::ScopedEnv env;
    engine::App app;
    std::optional<engine::Receiver<net::CharRequest>> sent;

    explicit RosterApp(const Vars& vars = {}) : env(vars) {
        engine::log::clear_recent();
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        app.add_plugin(CharSelectPlugin{});
        app.world().insert_resource(cvars::Cvars{});
        auto [tx, rx] = engine::bounded<net::CharRequest>(8);
        app.world().insert_resource(net::CharPick{std::move(tx)});
        sent.emplace(std::move(rx));
    }
    Roster& roster() { return *app.world().res_mut<Roster>(); }
    const Roster& seen() { return *app.world().res<Roster>(); }
    void remember_row(std::string_view text) { app.world().res_mut<cvars::Cvars>()->set(kLastCharacterIndex, text); }
    std::optional<std::string> remembered() { return app.world().res<cvars::Cvars>()->get(kLastCharacterIndex); }
    // One frame in which a list of these names arrives.
    void list(const std::vector<std::string>& names, std::optional<quarnel_protocol::RealmInfo> realm = {}) {
        net::CharListMessage m;
        for (size_t i = 0; i < names.size(); ++i) {
            Character c;
            c.guid = guid_of(i);
            c.name = names[i];
            m.list.characters.push_back(c);
        }
        m.list.realm = std::move(realm);
        app.world().write(std::move(m));
        app.update();
    }
    // The GUIDs of the login requests sent since the last call.
    std::vector<uint64_t> logins() {
        std::vector<uint64_t> out;
        while (auto r = sent->try_recv()) {
            EXPECT_EQ(r->kind, net::CharRequest::Kind::Login);
            out.push_back(r->guid);
        }
        return out;
    }
    std::vector<uint8_t> exits() {
        std::vector<uint8_t> out;
        const auto* m = app.world().res<engine::Messages<engine::AppExit>>();
        engine::MessageCursor c;
        while (const engine::AppExit* e = m->next(c)) out.push_back(e->code);
        return out;
    }
};

const std::vector<std::string> kThree = {"Anna", "Bo", "Cy"};

TEST(CharSelectRoster, NamesMatchIgnoringAsciiCaseOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"Anna", "aNNA", true}, {"Anna", "Ann", false}, {"a b", "A B", true},
        {"\xc3\xa9", "\xc3\x89", false},  // é and É: only A to Z fold
        {"[", "{", false},                // bytes next to the letters do not fold
    };
    for (const Case& c : cases) EXPECT_EQ(same_name(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// The remembered row, read forgivingly: a damaged value or one past the list gives the first row.
TEST(CharSelectRoster, ADamagedRememberedRowGivesTheFirst) {
    struct Case {
        std::optional<std::string> setting;
        size_t row;
    };
    const Case cases[] = {
        {"2", 2},  {"7", 0},  {"-1", 0}, {" +1 ", 1}, {"x", 0},   {"3", 0},  {std::nullopt, 0},
        {"1x", 0}, {"+", 0},  {"", 0},   {"++1", 0},  {"+-1", 0}, {"\t2\n", 2}, {"18446744073709551617", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(remembered_row(c.setting, 3), c.row) << c.setting.value_or("(none)");
}

TEST(CharSelectRoster, TheRememberedRowIsSelected) {
    RosterApp t;
    t.remember_row("2");
    t.list(kThree);
    EXPECT_EQ(t.seen().selected, 2u);
    EXPECT_EQ(t.seen().revision, 1u);
    EXPECT_TRUE(logged("char select: lastCharacterIndex selects row 2 (Cy)"));
}

TEST(CharSelectRoster, AnEmptyListSelectsNothingAndRaisesTheRevisionOnce) {
    RosterApp t;
    t.roster().selected = 1;
    t.list({});
    EXPECT_EQ(t.seen().selected, std::nullopt);
    EXPECT_EQ(t.seen().revision, 1u);
}

// Each list replaces the characters and the realm, also by none.
TEST(CharSelectRoster, EachListReplacesTheCharactersAndTheRealm) {
    RosterApp t;
    quarnel_protocol::RealmInfo realm;
    realm.name = "Brightwater";
    t.list(kThree, realm);
    ASSERT_TRUE(t.seen().realm);
    EXPECT_EQ(t.seen().realm->name, "Brightwater");
    t.list({"Dee"});
    EXPECT_EQ(t.seen().characters.size(), 1u);
    EXPECT_EQ(t.seen().realm, std::nullopt);
}

TEST(CharSelectRoster, TheCreatedCharacterIsSelectedOrElseTheLastRow) {
    struct Case {
        const char* created;
        std::vector<std::string> names;
        std::optional<size_t> row;
        bool warned;
    };
    const Case cases[] = {
        {"bO", kThree, 1, false},
        {"Zed", kThree, 2, true},
        {"Zed", {}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        RosterApp t;
        t.remember_row("0");
        t.roster().created = c.created;
        t.list(c.names);
        EXPECT_EQ(t.seen().selected, c.row) << c.created;
        EXPECT_EQ(t.seen().created, std::nullopt) << c.created;
        EXPECT_GE(t.seen().revision, 1u);
        EXPECT_EQ(logged(fmt::format("char select: created \"{}\" is not on the fresh roster — selecting the last row",
                                     c.created)),
                  c.warned)
            << c.created;
    }
    // Without a match the direct call leaves everything as it was, for the next list to decide.
    Roster r;
    r.characters.resize(2);
    r.created = "Zed";
    r.select_created_by_name();
    EXPECT_EQ(r.created, "Zed");
    EXPECT_EQ(r.selected, std::nullopt);
    EXPECT_EQ(r.revision, 0u);
}

// QUARNEL_CHARSELECT_PICK wins over the remembered row and the created name, on every list.
TEST(CharSelectRoster, ThePickedCharacterIsSelectedOnEveryList) {
    RosterApp t(Vars{{"QUARNEL_CHARSELECT_PICK", "cy"}});
    t.remember_row("1");
    t.roster().created = "Anna";
    t.list(kThree);
    EXPECT_EQ(t.seen().selected, 2u);
    EXPECT_TRUE(logged("char select: QUARNEL_CHARSELECT_PICK=cy — selecting row 2"));
    t.list({"Cy", "Anna"});
    EXPECT_EQ(t.seen().selected, 0u);

    RosterApp absent(Vars{{"QUARNEL_CHARSELECT_PICK", "Zed"}});
    absent.remember_row("1");
    absent.list(kThree);
    EXPECT_EQ(absent.seen().selected, 1u);
    EXPECT_TRUE(logged("char select: QUARNEL_CHARSELECT_PICK=Zed not on this account"));
    absent.list({});
    EXPECT_EQ(absent.seen().selected, std::nullopt);
}

// QUARNEL_CHAR enters from the first list that finds no login in flight, and only from that one.
TEST(CharSelectRoster, TheNamedCharacterEntersOnceAndWaitsForALoginInFlight) {
    RosterApp t(Vars{{"QUARNEL_CHAR", "bo"}});
    t.roster().pending = guid_of(2);
    t.list(kThree);
    // The login in flight is offered again; the wanted character waits.
    EXPECT_EQ(t.logins(), std::vector<uint64_t>{guid_of(2)});
    EXPECT_EQ(t.seen().pending, guid_of(2));
    EXPECT_EQ(t.seen().wanted, "bo");

    t.roster().pending.reset();
    t.list(kThree);
    EXPECT_EQ(t.logins(), std::vector<uint64_t>{guid_of(1)});
    EXPECT_EQ(t.seen().pending, guid_of(1));
    EXPECT_EQ(t.seen().wanted, std::nullopt);
    EXPECT_EQ(t.seen().selected, 2u);  // the fast path leaves the selection alone
    EXPECT_TRUE(logged("char select: QUARNEL_CHAR=bo — fast path"));

    // After a logout the next list shows the roster: the name was used up.
    t.app.world().write(net::LoggedOutMessage{});
    t.app.update();
    t.list(kThree);
    EXPECT_TRUE(t.logins().empty());
    EXPECT_EQ(t.seen().pending, std::nullopt);
    EXPECT_TRUE(t.exits().empty());
}

// A character that is not on the account ends only the runs that nobody watches, and never the
// login driver's, which decides for itself.
TEST(CharSelectRoster, AMissingNamedCharacterEndsOnlyAnUnwatchedRun) {
    struct Case {
        Vars env;
        bool exits;
    };
    const Case cases[] = {
        {{{"QUARNEL_CHAR", "Zed"}}, false},
        {{{"QUARNEL_CHAR", "Zed"}, {"QUARNEL_UNATTENDED", "1"}}, true},
        {{{"QUARNEL_CHAR", "Zed"}, {"QUARNEL_RIG", ""}}, true},
        {{{"QUARNEL_CHAR", "Zed"}, {"QUARNEL_UNATTENDED", "1"}, {"QUARNEL_LOGIN_SMOKE", "a:b"}}, false},
        {{{"QUARNEL_LOGIN_SMOKE", "a:b: Zed "}, {"QUARNEL_UNATTENDED", "1"}}, false},
    };
    for (const Case& c : cases) {
        RosterApp t(c.env);
        t.list(kThree);
        EXPECT_TRUE(logged("char select: QUARNEL_CHAR=Zed not on this account — showing roster"));
        EXPECT_EQ(t.exits(), c.exits ? std::vector<uint8_t>{1} : std::vector<uint8_t>{}) << c.env.size();
        EXPECT_EQ(t.seen().pending, std::nullopt);
        EXPECT_TRUE(t.logins().empty());
    }
    // The login driver's character enters like QUARNEL_CHAR's.
    RosterApp smoke(Vars{{"QUARNEL_LOGIN_SMOKE", "a:b: Cy "}});
    smoke.list(kThree);
    EXPECT_EQ(smoke.logins(), std::vector<uint64_t>{guid_of(2)});
}

// Without a channel the pick is only recorded; a full channel drops the request and keeps it pending.
TEST(CharSelectRoster, APickThatCannotBeSentStaysPending) {
    Roster r;
    send_pick(r, nullptr, 7);
    EXPECT_EQ(r.pending, 7u);

    auto [tx, rx] = engine::bounded<net::CharRequest>(1);
    net::CharPick pick{std::move(tx)};
    send_pick(r, &pick, 8);
    send_pick(r, &pick, 9);
    EXPECT_EQ(r.pending, 9u);
    EXPECT_EQ(rx.try_recv()->guid, 8u);
    EXPECT_FALSE(rx.try_recv());
}

// The row of the character sent into the world is written once per change, not every frame.
TEST(CharSelectRoster, TheRowLastSentIsRememberedOncePerChange) {
    RosterApp t;
    t.list(kThree);
    const auto writes = [&] {
        size_t n = 0;
        for (const cvars::CvarChanged& c : t.app.world().res<cvars::Cvars>()->pending) n += c.is(kLastCharacterIndex);
        return n;
    };
    t.roster().pending = guid_of(2);
    t.app.update();
    EXPECT_EQ(t.remembered(), "2");
    const auto written = t.app.world().res_changed_tick<cvars::Cvars>();
    t.app.update();
    t.app.update();
    EXPECT_EQ(t.app.world().res_changed_tick<cvars::Cvars>(), written);
    EXPECT_EQ(writes(), 1u);

    t.roster().pending = guid_of(0);
    t.app.update();
    EXPECT_EQ(t.remembered(), "0");
    // A GUID that is not on the list, and no login at all, write nothing.
    t.roster().pending = 999;
    t.app.update();
    t.roster().pending.reset();
    t.app.update();
    EXPECT_EQ(t.remembered(), "0");
    EXPECT_EQ(writes(), 2u);
}

}  // namespace
}  // namespace quarnel_app::char_select
