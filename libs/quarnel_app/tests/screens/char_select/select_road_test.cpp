// The character list walked as a player walks it against the fake logon and world servers: a
// character deleted after the typed word leaves the list, a refused delete shows the server's
// refusal, Change Realm opens the realm list over the screen and the pick brings the other realm's
// characters (a late refresh switches nothing more), and Back or Escape return to the login screen and end the world connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/tests/screens/screens_road.hpp"

namespace screens_char_select_select_road_test_file {

namespace {

using namespace std::chrono_literals;
using quarnel_app::char_select::delete_dialog::DeleteDialog;
using quarnel_app::char_select::delete_dialog::DialogAction;
using quarnel_app::char_select::screen::SelectAction;
using screens_road::ClientState;
using screens_road::ScreensRoad;
namespace pl = engine::platform;
using Names = std::vector<std::string>;

std::vector<screens_road::RosterServer::Entry> ann_and_bea() {
    return {{.guid = 0x10, .name = "Ann", .race = 2, .level = 12}, {.guid = 0x11, .name = "Bea", .race = 1, .level = 3}};
}

auto select_tag(SelectAction::Tag tag) {
    return [tag](const SelectAction& a) { return a.tag == tag; };
}
auto dialog_tag(DialogAction action) {
    return [action](const DialogAction& a) { return a == action; };
}

// Bea's row clicked, Delete Character clicked, the word typed: the dialog asks about Bea.
void open_delete_for_bea(ScreensRoad& road, std::string_view word) {
    ASSERT_TRUE(road.click<SelectAction>([](const SelectAction& a) { return a.tag == SelectAction::Tag::Row && a.row == 1; }));
    ASSERT_EQ(road.roster().selected, std::optional<size_t>(1));
    ASSERT_TRUE(road.click<SelectAction>(select_tag(SelectAction::Tag::Delete)));
    const DeleteDialog& dialog = *road.w.res<DeleteDialog>();
    ASSERT_TRUE(dialog.open);
    ASSERT_TRUE(dialog.target);
    EXPECT_EQ(dialog.target->name, "Bea");
    road.type(word);
    EXPECT_EQ(dialog.edit.text, word);
}

// The road keeps the programs' frame order (their recorded schedule shows the same): the realm
// list's keys run before the character screen's, so a key that closes the list is still down there.
TEST(SelectRoad, TheRealmListsInputRunsBeforeTheScreensAsInThePrograms) {
    ScreensRoad road("select-road-order", ann_and_bea());
    const std::vector<std::string> order = road.w.schedules().entry(engine::Update).order(road.w);
    const auto at = [&](std::string_view name) { return std::find(order.begin(), order.end(), name); };
    ASSERT_NE(at("quarnel_app::char_select::input::select_input"), order.end());
    EXPECT_LT(at("quarnel_app::realm_select::input::keys"), at("quarnel_app::char_select::input::select_input"));
}

TEST(SelectRoad, ACharacterDeletedWithTheTypedWordLeavesTheList) {
    ScreensRoad road("select-road-delete", ann_and_bea());
    ASSERT_TRUE(road.log_in_to_test());
    ASSERT_EQ(road.names(), (Names{"Ann", "Bea"}));
    open_delete_for_bea(road, "delete");
    ASSERT_TRUE(road.click<DialogAction>(dialog_tag(DialogAction::Accept)));
    EXPECT_FALSE(road.w.res<DeleteDialog>()->open);

    ASSERT_TRUE(road.frames_until([&] { return road.names() == Names{"Ann"}; })) << "the list after the delete";
    EXPECT_EQ(road.servers.first.deletes(), (std::vector<uint64_t>{0x11}));
    EXPECT_EQ(road.state(), ClientState::CharSelect);
    EXPECT_NE(road.dialog().kind, quarnel_app::glue::dialog::GlueDialogKind::Error) << road.dialog().text;
}

TEST(SelectRoad, ARefusedDeleteShowsTheFailureAndKeepsTheCharacter) {
    ScreensRoad road("select-road-refused", ann_and_bea());
    road.servers.first.refuse_deletes(0x3A);
    ASSERT_TRUE(road.log_in_to_test());
    open_delete_for_bea(road, "DELETE");
    road.named(pl::KeyCode::Enter, pl::NamedKey::Enter);
    EXPECT_FALSE(road.w.res<DeleteDialog>()->open) << "Enter with the matching word accepts";

    ASSERT_TRUE(road.frames_until([&] { return road.dialog().kind == quarnel_app::glue::dialog::GlueDialogKind::Error; }));
    EXPECT_EQ(road.dialog().text, "Character deletion failed");
    EXPECT_EQ(road.servers.first.deletes(), (std::vector<uint64_t>{0x11}));
    EXPECT_EQ(road.names(), (Names{"Ann", "Bea"}));
    EXPECT_EQ(road.servers.first.lists(), 1) << "a refusal brings no new list";
}

// However late the logon server answers the refresh that opening the list asks for, the pick
// switches realms once, and a list that comes after a Cancel switches nothing.
TEST(SelectRoad, ChangeRealmOpensTheListOverTheScreenAndThePickBringsItsCharacters) {
    for (const int delay_ms : {0, 300}) {
        SCOPED_TRACE(fmt::format("refresh answered after {} ms", delay_ms));
        ScreensRoad road(fmt::format("select-road-realm-{}", delay_ms), ann_and_bea(), {{.guid = 0x20, .name = "Cyd", .race = 5}});
        road.servers.refresh_delay_ms = delay_ms;
        ASSERT_TRUE(road.log_in_to_test());
        ASSERT_TRUE(road.click<SelectAction>(select_tag(SelectAction::Tag::ChangeRealm)));
        EXPECT_TRUE(road.realms().is_open);
        EXPECT_EQ(road.state(), ClientState::CharSelect) << "the realm list is a dialog over the character list";
        ASSERT_TRUE(road.pick_realm("Other"));
        EXPECT_EQ(road.realms().chosen, std::optional<std::string>("Other"));

        ASSERT_TRUE(road.frames_until([&] { return road.names() == Names{"Cyd"} && road.servers.refreshes.load() == 1; }))
            << "the other realm's list";
        EXPECT_FALSE(road.frames_until([&] { return road.servers.connections.load() > 2; }, 1s)) << "one switch only";
        EXPECT_EQ(road.servers.connections.load(), 2);
        EXPECT_TRUE(road.servers.first.gone()) << "the first realm's world connection closed";
        EXPECT_EQ(road.state(), ClientState::CharSelect);
        // The Enter that took the realm is the list's alone: the screen below logs no one in.
        EXPECT_FALSE(road.servers.first.login());
        EXPECT_FALSE(road.servers.later.login());
        EXPECT_FALSE(road.roster().pending);
        ASSERT_TRUE(road.roster().realm);
        EXPECT_EQ(road.roster().realm->name, "Other");
    }
}

TEST(SelectRoad, ACancelledRealmListStaysOnTheRealmWhenItsRefreshComesLate) {
    ScreensRoad road("select-road-realm-cancel", ann_and_bea(), {{.guid = 0x20, .name = "Cyd", .race = 5}});
    road.servers.refresh_delay_ms = 300;
    ASSERT_TRUE(road.log_in_to_test());
    ASSERT_TRUE(road.click<SelectAction>(select_tag(SelectAction::Tag::ChangeRealm)));
    ASSERT_TRUE(road.realms().is_open);
    road.named(pl::KeyCode::Escape, pl::NamedKey::Escape);
    EXPECT_FALSE(road.realms().is_open);
    EXPECT_EQ(road.state(), ClientState::CharSelect) << "the Escape that closed the list is the list's alone";

    ASSERT_TRUE(road.frames_until([&] { return road.servers.refreshes.load() == 1; }));
    EXPECT_FALSE(road.frames_until([&] { return road.servers.connections.load() > 1; }, 1s)) << "no switch after a Cancel";
    EXPECT_FALSE(road.servers.first.gone());
    EXPECT_FALSE(road.realms().is_open);
    EXPECT_EQ(road.state(), ClientState::CharSelect);
    EXPECT_EQ(road.names(), (Names{"Ann", "Bea"}));
}

TEST(SelectRoad, BackOrEscapeReturnToTheLoginScreenAndEndTheWorldConnection) {
    struct Way {
        const char* name;
        bool click;
    };
    for (const Way way : {Way{"Back", true}, Way{"Escape", false}}) {
        SCOPED_TRACE(way.name);
        ScreensRoad road(fmt::format("select-road-back-{}", way.name), ann_and_bea());
        ASSERT_TRUE(road.log_in_to_test());
        if (way.click)
            ASSERT_TRUE(road.click<SelectAction>(select_tag(SelectAction::Tag::Back)));
        else
            road.named(pl::KeyCode::Escape, pl::NamedKey::Escape);
        EXPECT_EQ(road.state(), ClientState::Login);
        // The world server sees the client go at once, long before it would give up on a quiet
        // client: the leave request reached the network thread.
        ASSERT_TRUE(road.frames_until([&] { return road.servers.first.gone(); }, 3s));
        using quarnel_app::login::LoginAction;
        EXPECT_TRUE(road.frames_until(
            [&] { return road.centre_of<LoginAction>([](const LoginAction& a) { return a.v == LoginAction::Login; }).has_value(); }, 5s))
            << "the login screen stands again";
        EXPECT_FALSE(road.w.res<quarnel_app::login::LoginIntent>()->credentials) << "the remembered credentials are gone";
    }
}

}  // namespace
}  // namespace screens_char_select_select_road_test_file
