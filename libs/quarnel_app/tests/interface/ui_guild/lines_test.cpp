// The guild's message lines: the key and texts of each event, command result, invitation and decline.
#include "quarnel_app/interface/ui_guild/lines.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace interface_ui_guild_lines_test_file {

namespace {

namespace lines = quarnel_app::ui_guild::lines;
namespace gmsg = quarnel_protocol::messages::guild;
using quarnel_app::ui_action::UiError;

// Wraps the line in an optional so that it compares directly with what event_line and command_line
// return, where nullopt means that no line is shown.
std::optional<UiError> keyed(std::string_view key, std::vector<std::string> texts = {}) {
    return UiError::strings(key, std::move(texts));
}

TEST(GuildLines, EventsGiveTheirKeyWithUpToThreeTexts) {
    const std::vector<std::string> three{"Ann", "Bob", "Officer"};
    struct Case {
        const char* what;
        // The inner braces are the event number, its texts and an optional GUID. With four texts
        // the promotion line loses all of them and is not cut to the first three.
        gmsg::GuildEventNotice notice;
        // Stands for the caller's decision to tell a log-in or log-out. Event 12 with "Dan" gives
        // a line holding the name twice when this is true and none when it is false, while event
        // 10 stays without a line even when it is true.
        bool announce;
        std::optional<UiError> line;
    } cases[] = {
        {"promotion", {0, three, {}}, false, keyed("ERR_GUILD_PROMOTE_SSS", three)},
        {"promotion with four texts drops them", {0, {"Ann", "Bob", "Officer", "x"}, {}}, false,
         keyed("ERR_GUILD_PROMOTE_SSS")},
        {"demotion", {1, three, {}}, false, keyed("ERR_GUILD_DEMOTE_SSS", three)},
        {"message of the day", {2, {"Raid tonight"}, {}}, false, std::nullopt},
        {"join", {3, {"Cid"}, {}}, false, keyed("ERR_GUILD_JOIN_S", {"Cid"})},
        {"removal", {5, {"Cid", "Ann"}, {}}, false, keyed("ERR_GUILD_REMOVE_SS", {"Cid", "Ann"})},
        {"disbanded without texts", {8, {}, {}}, false, keyed("ERR_GUILD_DISBANDED")},
        {"rank renamed", {10, {"3", "Veteran"}, {}}, true, std::nullopt},
        {"log-in told", {12, {"Dan"}, 0x20}, true, keyed("ERR_FRIEND_ONLINE_SS", {"Dan", "Dan"})},
        {"log-in untold", {12, {"Dan"}, 0x20}, false, std::nullopt},
        {"log-out told without a name", {13, {}, 0x20}, true, keyed("ERR_FRIEND_OFFLINE_S", {""})},
        {"an event the client does not know", {200, {"a"}, {}}, false, keyed("ERR_GUILD_INTERNAL", {"a"})},
    };
    // Event 200 still gives a line, the internal error with its text kept, so an unknown event is
    // not the same as one that is silent on purpose, such as 2 or 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(lines::event_line(c.notice, c.announce), c.line);
    }
}

// The line depends on the command and the result together. Result 8 is the leader's refusal for
// command 3 but the permissions line for command 1, and result 0 gives a different line, or none,
// from command to command.
TEST(GuildLines, CommandResultsNameThePlayerWhereTheirTemplateDoes) {
    struct Case {
        uint32_t command, result;
        std::optional<UiError> line;
    } cases[] = {
        {0, 0, keyed("ERR_GUILD_CREATE_S", {"Eve"})},
        {1, 0, keyed("ERR_GUILD_INVITE_S", {"Eve"})},
        {2, 0, std::nullopt},
        {14, 0, keyed("ERR_GUILD_FOUNDER_S", {"Eve"})},
        {1, 2, keyed("ERR_ALREADY_IN_GUILD")},
        {1, 3, keyed("ERR_ALREADY_IN_GUILD_S", {"Eve"})},
        {3, 8, keyed("ERR_GUILD_LEADER_LEAVE")},
        {1, 8, keyed("ERR_GUILD_PERMISSIONS")},
        {1, 11, keyed("ERR_GUILD_PLAYER_NOT_FOUND_S", {"Eve"})},
        {1, 15, std::nullopt},
        {1, 18, keyed("ERR_GUILD_RANK_IN_USE")},
        {1, 19, keyed("ERR_IGNORING_YOU_S", {"Eve"})},
        {5, 20, std::nullopt},
        {1, 0xFFFFFFFF, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command " << c.command << " result " << c.result);
        // "Eve" is passed in each row, so an expected line without texts shows that the name was
        // left out on purpose and not that there was none to show.
        EXPECT_EQ(lines::command_line({c.command, "Eve", c.result}), c.line);
    }
}

TEST(GuildLines, InvitationsAndDeclines) {
    // These two functions return a plain line with no silent case, hence the dereference of the
    // expected value, which keyed always fills.
    EXPECT_EQ(lines::invite_line("Ann", "Wardens"), *keyed("ERR_INVITED_TO_GUILD_SS", {"Ann", "Wardens"}));
    EXPECT_EQ(lines::decline_line("Bob"), *keyed("ERR_GUILD_DECLINE_S", {"Bob"}));
}

}  // namespace
}  // namespace interface_ui_guild_lines_test_file
