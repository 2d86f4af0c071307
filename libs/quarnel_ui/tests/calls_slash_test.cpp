/*
 * Tests how the host finds and runs slash commands that scripts register. A handler sits in
 * SlashCmdList under a key, and its words are globals named SLASH_, the key and a number. The host
 * looks up a typed word through these globals, calls the handler with the rest of the input, and
 * collects a handler's error instead of failing the run.
 */
#include <gtest/gtest.h>

#include <string>

#include "host_fixture.hpp"

namespace quarnel_ui::script {
namespace {

TEST(SlashCommands, LookupByNumberedGlobals) {
    auto host = testing::bare_host();
    ASSERT_TRUE(host.run("SlashCmdList = {}\n"
                         "SlashCmdList.HELP = function(msg) got = msg end\n"
                         "SLASH_HELP1 = '/help'\nSLASH_HELP2 = '//h'\n"
                         "SlashCmdList.ONLY_TWO = function() end\nSLASH_ONLY_TWO2 = '/two'\n"
                         "SlashCmdList.NUMBERED = function() end\nSLASH_NUMBERED1 = 7\n"
                         "SlashCmdList.NOT_FN = 'text'\nSLASH_NOT_FN1 = '/notfn'\n"
                         "SlashCmdList[{}] = function() end\n"
                         "SlashCmdList[5] = function() end\nSLASH_51 = '/five'\n")
                    .has_value());
    // Leading slashes are dropped from the global but not from the typed word, so '//h' answers to
    // "h" while "/help" finds nothing. Numbering must start at 1, which leaves "two" unreachable.
    // Numbers serve as text, both as a word (7) and as a key (5 gives SLASH_51). Entries that are
    // no function, or have a table as key, are passed over.
    const struct {
        const char* word;
        bool found;
    } cases[] = {{"help", true},  {"HELP", true},  {"h", true},      {"/help", false}, {"two", false},
                 {"7", true},     {"notfn", false}, {"five", true},  {"", false},      {"helpx", false}};
    for (const auto& c : cases) EXPECT_EQ(host.has_slash_command(c.word), c.found) << c.word;

    EXPECT_TRUE(host.run_slash_command("Help", "a b"));
    EXPECT_EQ(host.eval_string("got").value_or("?"), "a b");
    EXPECT_FALSE(host.run_slash_command("nothing", "x"));
    // Neither the odd entries nor the unknown command may leave an error behind.
    EXPECT_TRUE(host.take_errors().empty());
}

TEST(SlashCommands, FirstMatchInPairOrderWins) {
    auto host = testing::bare_host();
    // Lua does not define the order of pairs, so the script notes which key its own walk meets
    // first and the test expects that handler to win.
    ASSERT_TRUE(host.run("SlashCmdList = {}\n"
                         "SlashCmdList.A = function() who = 'A' end\nSLASH_A1 = '/same'\n"
                         "SlashCmdList.B = function() who = 'B' end\nSLASH_B1 = '/same'\n"
                         "for k in pairs(SlashCmdList) do first = first or k end\n")
                    .has_value());
    EXPECT_TRUE(host.run_slash_command("same", ""));
    // The fallbacks differ so that two missing values cannot pass as equal.
    EXPECT_EQ(host.eval_string("who").value_or("?"), host.eval_string("first").value_or("!"));
}

TEST(SlashCommands, MissingListFindsNothing) {
    auto host = testing::bare_host();
    EXPECT_FALSE(host.has_slash_command("help"));
    // A list that is not a table must behave like an absent one.
    ASSERT_TRUE(host.run("SlashCmdList = 3").has_value());
    EXPECT_FALSE(host.run_slash_command("help", ""));
}

TEST(SlashCommands, HandlerErrorIsRecordedOnceAndTheRunSucceeds) {
    auto host = testing::bare_host();
    // Level 0 stops Lua from putting a source position in front of the message.
    ASSERT_TRUE(host.run("SlashCmdList = { BOOM = function(msg) error('bad ' .. msg, 0) end }\nSLASH_BOOM1 = '/boom'")
                    .has_value());
    // The result says that the command was found, not that its handler succeeded.
    EXPECT_TRUE(host.run_slash_command("boom", "input"));
    const auto errors = host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("/boom: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("bad input"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace quarnel_ui::script
