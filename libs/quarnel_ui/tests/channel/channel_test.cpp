// The chat channel functions through a full host: channel numbers and names, joining with a window
// registration, leaving by number or by name, the moderation verbs' argument rule, the guild
// recruitment mode with its flags and queued event, and the game side's takes.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script/channel/channel.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/tests/chat_types/channel_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

namespace cmd = channel::command;
using channel::ChannelCommand;
using Channels = std::vector<std::pair<std::string, uint32_t>>;
using Commands = std::vector<ChannelCommand>;

// The lookup folds case but otherwise compares the text as given, so "tRADE" finds 2 while one
// leading space is enough to miss. A miss is an empty optional, not the number 0.
TEST(ChannelSnapshots, SlotOfMatchesNamesUntrimmed) {
    ChannelHost t;
    const auto model = t.host.model_mut();
    EXPECT_EQ(channel::slot_of(*model, "Trade"), 2u);
    EXPECT_EQ(channel::slot_of(*model, "tRADE"), 2u);
    EXPECT_EQ(channel::slot_of(*model, "localdefense"), 3u);
    EXPECT_EQ(channel::slot_of(*model, " Trade"), std::nullopt);
    EXPECT_EQ(channel::slot_of(*model, ""), std::nullopt);  // the unused entry matches nothing
}

// The reader takes either a channel number or a name and tries the number first. Each miss has the
// same three-value shape, "0,nil,0", so a caller can unpack it without checking the count.
TEST(ChannelApi, ChannelNamesAndNumbers) {
    ChannelHost t;
    // The list is flat, number then name, and it skips the unused number 1 instead of reporting a
    // gap.
    EXPECT_EQ(t.answer("GetChannelList()"), "2,Trade,3,LocalDefense");
    struct Case {
        const char* call;
        const char* want;
    };
    // Numbers lose their fraction, so 2.9 becomes 2 and 3.5 becomes 3. Text counts as a number
    // when it is digits with an optional plus sign and outer spaces. Text such as '2x' or '-2'
    // falls through to the name lookup and finds nothing. Tables, booleans and a missing argument
    // give the miss answer here instead of raising an error.
    const Case cases[] = {
        {"GetChannelName(2)", "2,Trade,0"},
        {"GetChannelName('2')", "2,Trade,0"},
        {"GetChannelName('  2 ')", "2,Trade,0"},
        {"GetChannelName('+2')", "2,Trade,0"},
        {"GetChannelName(2.9)", "2,Trade,0"},
        {"GetChannelName('TRADE')", "2,Trade,0"},
        {"GetChannelName('localDefense')", "3,LocalDefense,0"},
        {"GetChannelName(1)", "0,nil,0"},  // the unused number
        {"GetChannelName(0)", "0,nil,0"},
        {"GetChannelName(-1)", "0,nil,0"},
        {"GetChannelName(3.5)", "3,LocalDefense,0"},
        {"GetChannelName(4)", "0,nil,0"},
        {"GetChannelName(0/0)", "0,nil,0"},
        {"GetChannelName(1e300)", "0,nil,0"},
        {"GetChannelName('99999999999999999999999')", "0,nil,0"},  // beyond 64 bits: a name
        {"GetChannelName(' Trade')", "0,nil,0"},  // names are untrimmed
        {"GetChannelName('+')", "0,nil,0"},       // a lone sign is a name
        {"GetChannelName('2x')", "0,nil,0"},
        {"GetChannelName('-2')", "0,nil,0"},
        {"GetChannelName({})", "0,nil,0"},
        {"GetChannelName()", "0,nil,0"},
        {"GetChannelName(true)", "0,nil,0"},
    };
    for (const Case& c : cases) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // The argument is accepted and has no effect on the answer, which comes from the zone's
    // channel catalog.
    EXPECT_EQ(t.answer("EnumerateServerChannels('ignored')"), "General,Trade");

    t.host.set_joined_channels({});
    t.host.set_zone_channel_catalog({});
    // An empty list returns no values at all. The arity is checked because no value and a single
    // nil are different results to a script that counts what it receives.
    EXPECT_EQ(t.host.arity("GetChannelList()"), 0u);
    EXPECT_EQ(t.host.arity("EnumerateServerChannels()"), 0u);
    // With nothing joined, the single-channel reader still returns its three values, unlike the
    // two list functions above.
    EXPECT_EQ(t.answer("GetChannelName(2)"), "0,nil,0");
    EXPECT_EQ(t.answer("GetChannelName('Trade')"), "0,nil,0");
}

// One call has up to three effects that are checked separately: the answer to the script, the
// queued join command and the window's channel entry. The window argument counts from 1, while
// channels_of and the change list count from 0.
TEST(ChannelApi, JoinQueuesTheJoinableNameAndRegistersWithTheWindow) {
    ChannelHost t;
    // A name found in the zone catalog is answered with its number and its full zone name. A
    // custom name has neither and answers "0,nil", which still means the join was queued.
    EXPECT_EQ(t.answer("JoinChannelByName('general', nil, 1)"), "1,General - Elwynn Forest");
    // The window keeps the short catalog spelling "General", not the typed 'general' and not the
    // zone name that was answered.
    EXPECT_EQ(t.channels_of(0), (Channels{{"General", 1}}));
    // The name loses its outer spaces before it is stored. Window 3.7 is cut to 3, which is index
    // 2, and a custom channel is registered with the number 0.
    EXPECT_EQ(t.answer("JoinChannelByName('  Custom  ', '  pass word ', 3.7)"), "0,nil");
    EXPECT_EQ(t.channels_of(2), (Channels{{"Custom", 0}}));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));
    // Window numbers 8-10 are accepted and kept by no window; others, and text, register nothing.
    for (const char* frame : {"0", "8", "10", "11", "-1", "'1'", "0/0", "{}", "true"}) {
        // A bad window argument does not cancel the join: the answer is the same for all nine
        // values, and each call still queues its command.
        EXPECT_EQ(t.answer(std::string("JoinChannelByName('Other', nil, ") + frame + ")"), "0,nil") << frame;
    }
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
    // The count is the two joins above plus the nine from the loop, which shows that the loop's
    // calls were queued although no window changed.
    EXPECT_EQ(t.host.take_channel_commands().size(), 11u);

    // A numeric password is turned into text, so 7 arrives as "7", and a missing one arrives as an
    // empty string. The two names also show the forms the catalog produces, one with a suffix and
    // one without.
    ASSERT_TRUE(t.host.run("JoinChannelByName('Trade', 7) JoinChannelByName('worlddefense')"));
    EXPECT_EQ(t.host.take_channel_commands(),
              (Commands{cmd::Join{"Trade - City", "7"}, cmd::Join{"WorldDefense", ""}}));
    // Taking the commands empties the queue, so the checks that follow start from nothing.
    EXPECT_TRUE(t.host.take_channel_commands().empty());

    // Refusals answer one nil and queue and register nothing.
    for (const char* call : {"JoinChannelByName('two words', nil, 1)", "JoinChannelByName('   ', nil, 1)",
                             "JoinChannelByName(nil, nil, 1)", "JoinChannelByName()",
                             "JoinChannelByName('LookingForGroup', nil, 1)"}) {
        // The loop runs each call twice, here and for its arity, so the empty queues checked
        // afterwards cover both runs.
        EXPECT_EQ(t.answer(call), "nil") << call;
        EXPECT_EQ(t.host.arity(call), 1u) << call;
    }
    EXPECT_TRUE(t.host.take_channel_commands().empty());
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());
    // Other inner white space is no space.
    EXPECT_EQ(t.answer("JoinChannelByName('tab\\there')"), "0,nil");
    EXPECT_NE(t.answer("JoinChannelByName({})").find("bad argument #1"), std::string::npos);
    // The password is checked before anything is queued: 'x' is a valid name, yet it is missing
    // from the commands taken next.
    EXPECT_NE(t.answer("JoinChannelByName('x', {})").find("bad argument #2"), std::string::npos);
    EXPECT_EQ(t.host.take_channel_commands(), (Commands{cmd::Join{"tab\there", ""}}));
}

// The name is trimmed before it is queued but the password is not, since spaces can be part of a
// password.
TEST(ChannelApi, JoinKeepsThePasswordUntrimmedAndOneEntryPerName) {
    ChannelHost t;
    EXPECT_EQ(t.answer("JoinChannelByName('Mine', '  secret ', 2)"), "0,nil");
    EXPECT_EQ(t.host.take_channel_commands(), (Commands{cmd::Join{"Mine", "  secret "}}));
    EXPECT_EQ(t.channels_of(1), (Channels{{"Mine", 0}}));
    // Joining again keeps one entry per name.
    ASSERT_TRUE(t.host.run("JoinChannelByName('MINE', nil, 2)"));
    // The second join differs from the first in case alone and still finds the existing entry,
    // which keeps its first spelling "Mine".
    EXPECT_EQ(t.channels_of(1), (Channels{{"Mine", 0}}));
}

TEST(ChannelApi, LeaveByNumberOrByName) {
    ChannelHost t;
    // Writing through the model records no window change, and the check for an empty change list
    // below depends on that. The two windows spell the same channels differently to exercise the
    // case folding, and the entry named "0" serves the zero case further down.
    auto seed_windows = [&] {
        auto model = t.host.model_mut();
        model->chat_windows[0].channels = {{"General", 1}, {"Custom", 0}, {"0", 0}};
        model->chat_windows[2].channels = {{"general", 1}, {"custom", 0}};
    };
    seed_windows();
    // Text that begins with a nonzero number is handled as a number and passed on exactly as
    // written, so ' -3 x' keeps its leading space and its tail. The fraction in 1.5 is kept as
    // well, unlike in GetChannelName.
    ASSERT_TRUE(t.host.run("LeaveChannelByName(2) LeaveChannelByName('2') LeaveChannelByName(' -3 x') "
                           "LeaveChannelByName(1.5)"));
    EXPECT_EQ(t.host.take_channel_commands(),
              (Commands{cmd::Leave{"2"}, cmd::Leave{"2"}, cmd::Leave{" -3 x"}, cmd::Leave{"1.5"}}));
    EXPECT_TRUE(t.host.take_chat_window_changes().empty());  // numbers touch no window

    // Leaving by name sends the full zone name but removes the window entries by the short name,
    // whatever their case. Windows 0 and 2 both lose their entry, and both are reported as
    // changed.
    ASSERT_TRUE(t.host.run("LeaveChannelByName('GENERAL')"));
    EXPECT_EQ(t.host.take_channel_commands(), (Commands{cmd::Leave{"General - Elwynn Forest"}}));
    EXPECT_EQ(t.channels_of(0), (Channels{{"Custom", 0}, {"0", 0}}));
    EXPECT_EQ(t.channels_of(2), (Channels{{"custom", 0}}));
    EXPECT_EQ(t.host.take_chat_window_changes(), (std::vector<size_t>{0, 2}));

    // The text '0' is treated as a name, so the entry called "0" is removed too. 'LookingForGroup'
    // queues nothing, which is why three calls give two commands.
    ASSERT_TRUE(t.host.run("LeaveChannelByName('Custom') LeaveChannelByName('0') LeaveChannelByName('LookingForGroup')"));
    EXPECT_EQ(t.host.take_channel_commands(), (Commands{cmd::Leave{"Custom"}, cmd::Leave{"0"}}));
    EXPECT_TRUE(t.channels_of(0).empty());
    EXPECT_TRUE(t.channels_of(2).empty());

    // Numeric arguments that come to zero are still queued, in their text form.
    ASSERT_TRUE(t.host.run("LeaveChannelByName(0.25) LeaveChannelByName(0)"));
    EXPECT_EQ(t.host.take_channel_commands(), (Commands{cmd::Leave{"0.25"}, cmd::Leave{"0"}}));

    // A missing name or one of the wrong type raises the usage error, where JoinChannelByName()
    // answers nil.
    for (const char* call : {"LeaveChannelByName()", "LeaveChannelByName(nil)", "LeaveChannelByName({})",
                             "LeaveChannelByName(true)"})
        EXPECT_EQ(t.answer(call), "error: runtime error: Usage: LeaveChannelByName(\"name\")") << call;
    EXPECT_TRUE(t.host.take_channel_commands().empty());
}

TEST(ChannelApi, VerbsTrimTheirArgumentsAndDropBlankOnes) {
    ChannelHost t;
    // Twenty calls leave fifteen commands. The five that drop out are the blank list request, the
    // owner query with no argument, the two kicks with one blank argument and the invite without a
    // player. A missing password is different: it is sent as an empty string. The password is
    // trimmed here, while the one given to JoinChannelByName is not.
    ASSERT_TRUE(t.host.run(
        "ListChannelByName(' Trade ') DisplayChannelOwner('General') ChannelModerate(3) "
        "ChannelToggleAnnouncements('x') ListChannels('ignored') ListChannelByName('  ') DisplayChannelOwner() "
        "SetChannelOwner('Trade', ' Bob ') SetChannelPassword('Trade') SetChannelPassword(' Trade ', ' pw ') "
        "ChannelBan('  Trade ', '  Mallory  ') ChannelInvite('c', 'p') ChannelKick('c', '   ') ChannelKick('', 'p') "
        "ChannelModerator('c', 'm') ChannelUnmoderator('c', 'u') ChannelMute('c', 'mu') ChannelUnmute('c', 'un') "
        "ChannelUnban('c', 'ub') ChannelInvite('c')"));
    // Channel names go out as typed, so 'General' is not expanded to its zone name as it is when
    // joining or leaving. The number 3 is passed as the text "3".
    const Commands want{
        cmd::List{{"Trade"}},
        cmd::Owner{{"General"}},
        cmd::Moderate{{"3"}},
        cmd::Announcements{{"x"}},
        cmd::ListAll{},
        cmd::SetOwner{{"Trade", "Bob"}},
        cmd::SetPassword{"Trade", ""},
        cmd::SetPassword{"Trade", "pw"},
        cmd::Ban{{"Trade", "Mallory"}},
        cmd::Invite{{"c", "p"}},
        cmd::Moderator{{"c", "m"}},
        cmd::Unmoderator{{"c", "u"}},
        cmd::Mute{{"c", "mu"}},
        cmd::Unmute{{"c", "un"}},
        cmd::Unban{{"c", "ub"}},
    };
    EXPECT_EQ(t.host.take_channel_commands(), want);
    // A table or a boolean raises an error, where a blank or missing argument is silently dropped.
    // The second case shows that a valid channel does not get queued ahead of a bad player
    // argument.
    for (const char* call : {"ChannelBan({}, 'p')", "ChannelBan('c', {})", "ListChannelByName(true)"})
        EXPECT_NE(t.answer(call).find("bad argument #"), std::string::npos) << call;
    EXPECT_TRUE(t.host.take_channel_commands().empty());
}

TEST(ChannelApi, CommandOrderIsTheGameSidesRequestOrder) {
    // The game side reads a command's ordinal as its chat request kind.
    const std::vector<std::pair<ChannelCommand, size_t>> ordinals{
        {cmd::Join{}, 0},      {cmd::Leave{}, 1},      {cmd::List{}, 2},         {cmd::ListAll{}, 3},
        {cmd::Owner{}, 4},     {cmd::SetOwner{}, 5},   {cmd::SetPassword{}, 6},  {cmd::Ban{}, 7},
        {cmd::Invite{}, 8},    {cmd::Kick{}, 9},       {cmd::Moderator{}, 10},   {cmd::Unmoderator{}, 11},
        {cmd::Mute{}, 12},     {cmd::Unmute{}, 13},    {cmd::Unban{}, 14},       {cmd::Moderate{}, 15},
        {cmd::Announcements{}, 16},
    };
    // index() gives the position of the alternative held, so inserting or moving a command type
    // shifts the numbers after it. Add a new type at the end to keep the existing ones.
    for (const auto& [command, ordinal] : ordinals) EXPECT_EQ(command.index(), ordinal);
}

// Two separate flags are involved. The change flag is raised when the stored mode really differs,
// and the cascade flag when the mode is set to 1, even if it was 1 already. The window event is
// queued by both kinds of successful call.
TEST(GuildRecruitment, SetModeStoresFlagsAndQueuesTheWindowEvent) {
    ChannelHost t;
    EXPECT_EQ(t.answer("GetGuildRecruitmentMode()"), "1");
    ASSERT_TRUE(t.host.run("SetGuildRecruitmentMode(1)"));
    EXPECT_TRUE(t.host.take_guild_recruitment_cascade());
    EXPECT_FALSE(t.host.take_guild_recruitment_change());
    EXPECT_EQ(t.take_events(), (std::vector<std::string>{"UPDATE_CHAT_WINDOWS"}));

    // Text is read as a number and then cut to a whole one, so '0.9' becomes 0. That differs from
    // the stored 1 and raises the change flag, but mode 0 starts no cascade.
    ASSERT_TRUE(t.host.run("SetGuildRecruitmentMode('0.9')"));
    EXPECT_EQ(t.host.guild_recruitment_mode(), 0u);
    EXPECT_TRUE(t.host.take_guild_recruitment_change());
    EXPECT_FALSE(t.host.take_guild_recruitment_cascade());
    EXPECT_EQ(t.take_events(), (std::vector<std::string>{"UPDATE_CHAT_WINDOWS"}));

    ASSERT_TRUE(t.host.run("SetGuildRecruitmentMode(' 1.5 ')"));
    EXPECT_EQ(t.answer("GetGuildRecruitmentMode()"), "1");
    EXPECT_TRUE(t.host.take_guild_recruitment_change());
    EXPECT_TRUE(t.host.take_guild_recruitment_cascade());
    (void)t.take_events();

    struct Case {
        const char* call;
        const char* error;
    };
    // The message depends on whether the argument reads as a number. 'inf', NaN and '1e1', which
    // is 10, are numbers outside 0 and 1 and give the invalid mode error. 'on', '0x1' and the
    // empty text are not accepted as numbers and give the usage error.
    const Case errors[] = {
        {"SetGuildRecruitmentMode(2)", "SetGuildRecruitmentMode: invalid mode"},
        {"SetGuildRecruitmentMode(-1)", "SetGuildRecruitmentMode: invalid mode"},
        {"SetGuildRecruitmentMode(0/0)", "SetGuildRecruitmentMode: invalid mode"},
        {"SetGuildRecruitmentMode('inf')", "SetGuildRecruitmentMode: invalid mode"},
        {"SetGuildRecruitmentMode('1e1')", "SetGuildRecruitmentMode: invalid mode"},
        {"SetGuildRecruitmentMode('on')", "Usage: SetGuildRecruitmentMode(mode)"},
        {"SetGuildRecruitmentMode('0x1')", "Usage: SetGuildRecruitmentMode(mode)"},
        {"SetGuildRecruitmentMode('')", "Usage: SetGuildRecruitmentMode(mode)"},
        {"SetGuildRecruitmentMode()", "Usage: SetGuildRecruitmentMode(mode)"},
        {"SetGuildRecruitmentMode(nil)", "Usage: SetGuildRecruitmentMode(mode)"},
        {"SetGuildRecruitmentMode(true)", "Usage: SetGuildRecruitmentMode(mode)"},
    };
    for (const Case& c : errors) EXPECT_EQ(t.answer(c.call), std::string("error: runtime error: ") + c.error) << c.call;
    // A refused call leaves the mode, both flags and the event queue as they were.
    EXPECT_EQ(t.host.guild_recruitment_mode(), 1u);
    EXPECT_FALSE(t.host.take_guild_recruitment_change());
    EXPECT_FALSE(t.host.take_guild_recruitment_cascade());
    EXPECT_TRUE(t.take_events().empty());
}

TEST(GuildRecruitment, GameSideRestoreAndManualReset) {
    ChannelHost t;
    // Both calls change the mode, so a change and a cascade are pending when the restore arrives.
    ASSERT_TRUE(t.host.run("SetGuildRecruitmentMode(0) SetGuildRecruitmentMode(1)"));
    t.host.set_guild_recruitment_mode(0);  // a restore is not saved back
    EXPECT_FALSE(t.host.take_guild_recruitment_change());
    EXPECT_TRUE(t.host.take_guild_recruitment_cascade());  // the restore leaves the cascade alone
    EXPECT_EQ(t.answer("GetGuildRecruitmentMode()"), "0");

    // The mode is already 0, so the reset returns false and leaves nothing to save. From mode 1 it
    // returns true and raises the change flag, which the restore through
    // set_guild_recruitment_mode does not do.
    EXPECT_FALSE(t.host.reset_guild_recruitment_mode());
    EXPECT_FALSE(t.host.take_guild_recruitment_change());
    t.host.set_guild_recruitment_mode(1);
    EXPECT_TRUE(t.host.reset_guild_recruitment_mode());
    EXPECT_EQ(t.host.guild_recruitment_mode(), 0u);
    EXPECT_TRUE(t.host.take_guild_recruitment_change());
    EXPECT_FALSE(t.host.take_guild_recruitment_change());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
