/*
 * Checks the chat event type and the queue that holds events before they are delivered. A server
 * notice number is turned into an event by notice_event, carried as text in the event, read back
 * as a byte, and finally replaced by a notice name when the script arguments are built. The queue
 * tests cover what is settled at push time, such as the rested bonus, and the matching of level-up
 * records by level. Each test builds its own events or log, so no state passes between them and no
 * world or script host is needed.
 */
#include "quarnel_app/game/ui_chat/event.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quarnel_app/interface/ui_chat/feed.hpp"

namespace interface_ui_chat_event_test_file {

namespace {

using namespace quarnel_app::ui_chat;
using event::ChatEvent;
using event::ChatEventKind;
using event::SlotState;
using quarnel_ui::script::types::ScriptValue;

TEST(ChatEventKinds, NumberedInOrderWithTheirEvents) {
    EXPECT_EQ(event::event_name(ChatEventKind::Say), "CHAT_MSG_SAY");
    EXPECT_EQ(event::event_name(ChatEventKind::BgSystemHorde), "CHAT_MSG_BG_SYSTEM_HORDE");
    EXPECT_EQ(event::event_name(ChatEventKind::CombatFactionChange), "CHAT_MSG_COMBAT_FACTION_CHANGE");
    // Pinning the number of a late kind catches an enumerator added or removed before it, which
    // would shift all that follow.
    EXPECT_EQ(static_cast<int>(ChatEventKind::SpellTradeskills), 73);
    EXPECT_FALSE(event::is_combat_kind(ChatEventKind::BgSystemHorde));
    EXPECT_TRUE(event::is_combat_kind(ChatEventKind::CombatMiscInfo));
}

// The whole text has to be one number from 0 to 255, with an optional plus sign. Trailing space, a
// lone sign and a minus are refused. The long value guards against wrapping: 99999999999 ends in
// the byte 0xFF, so a truncating parser would return 255 instead of nothing.
TEST(ChatEventNotice, ReadsAnUnsignedByte) {
    struct Case {
        const char* text;
        std::optional<uint8_t> byte;
    } cases[] = {{"+7", 7}, {"255", 255}, {"0", 0}, {"256", std::nullopt}, {"-1", std::nullopt},
                 {"+", std::nullopt}, {"", std::nullopt}, {"2 ", std::nullopt}, {"99999999999", std::nullopt}};
    for (const Case& c : cases) {
        ChatEvent e;
        e.notice = c.text;
        EXPECT_EQ(e.notice_byte(), c.byte) << '"' << c.text << '"';
    }
}

// The slot state refines the number: notice 2 is YOU_JOINED, but YOU_CHANGED for a renamed slot,
// and notice 3 is SUSPENDED or YOU_LEFT. Numbers without a name, here 12 and 40, give an empty
// first argument. The event's text is kept when the notice is no number or the kind is not a
// channel notice.
TEST(ChatEventArgs, ChannelNoticesTakeTheirNoticeNameAndEverythingElsePassesThrough) {
    struct Case {
        ChatEventKind kind;
        const char* notice;
        std::optional<SlotState> state;
        const char* first;
    } cases[] = {
        {ChatEventKind::ChannelNotice, "2", std::nullopt, "YOU_JOINED"},
        {ChatEventKind::ChannelNotice, "2", SlotState::Renamed, "YOU_CHANGED"},
        {ChatEventKind::ChannelNotice, "3", SlotState::Suspended, "SUSPENDED"},
        {ChatEventKind::ChannelNotice, "3", SlotState::Joined, "YOU_LEFT"},
        {ChatEventKind::ChannelNoticeUser, "31", std::nullopt, "THROTTLED"},
        {ChatEventKind::ChannelNotice, "12", std::nullopt, ""},
        {ChatEventKind::ChannelNotice, "40", std::nullopt, ""},
        {ChatEventKind::ChannelNotice, "x", std::nullopt, "the text"},
        {ChatEventKind::Channel, "2", std::nullopt, "the text"},
    };
    for (const Case& c : cases) {
        ChatEvent e = ChatEvent::text_only(c.kind, "the text");
        e.sender = "Brann";
        e.channel = "1. General";
        e.channel_base = "General";
        e.notice = c.notice;
        e.zone_channel_id = 7;
        e.channel_number = 1;
        e.slot_state = c.state;
        auto args = e.script_args();
        ASSERT_EQ(args.size(), 10u);
        // Script handlers depend on these positions, so a field added to the event must not shift
        // them. The sender is second, the numbered channel fourth, the zone channel id seventh,
        // the slot number eighth and the bare channel name ninth.
        EXPECT_EQ(args[0], ScriptValue(c.first)) << c.notice;
        EXPECT_EQ(args[1], ScriptValue("Brann"));
        EXPECT_EQ(args[3], ScriptValue("1. General"));
        EXPECT_EQ(args[6], ScriptValue(7));
        EXPECT_EQ(args[7], ScriptValue(1));
        EXPECT_EQ(args[8], ScriptValue("General"));
        EXPECT_EQ(args[9], ScriptValue(0));
    }
}

TEST(ChatLogQueue, ExperienceGainsCarryTheRestedBonusOfAKillOnly) {
    namespace prog = quarnel_protocol::messages::progression;
    feed::ChatLog log;
    // The bonus is the second number less the third, 80 - 50 = 30. With the two swapped it stops
    // at 0 instead of going negative. A gain with guid 0 gets no bonus, and one whose last field
    // is false also loses its guid, so it later reads as an unnamed gain.
    log.push_xp_gain(prog::XpGain{0x11, 80, 50, true});
    log.push_xp_gain(prog::XpGain{0x11, 50, 80, true});
    log.push_xp_gain(prog::XpGain{0, 80, 50, true});
    log.push_xp_gain(prog::XpGain{0x11, 80, 50, false});
    ASSERT_EQ(log.pending.size(), 4u);
    EXPECT_EQ(std::get<feed::pending::XpGain>(log.pending[0]), (feed::pending::XpGain{0x11, 80, 30, 0}));
    EXPECT_EQ(std::get<feed::pending::XpGain>(log.pending[1]), (feed::pending::XpGain{0x11, 50, 0, 0}));
    EXPECT_EQ(std::get<feed::pending::XpGain>(log.pending[2]), (feed::pending::XpGain{0, 80, 0, 0}));
    EXPECT_EQ(std::get<feed::pending::XpGain>(log.pending[3]), (feed::pending::XpGain{0, 80, 0, 0}));
}

// Records are matched by values[0], the level, and each take removes one. Level 10 was pushed with
// 1 and 3, so those come back in that order and a third take finds nothing, while the record for
// level 11 waits untouched in between.
TEST(ChatLogQueue, LevelUpGainsOfOneLevelAreTakenInPushOrder) {
    feed::ChatLog log;
    feed::LevelUpRecord ten{}, eleven{};
    ten.values[0] = 10;
    eleven.values[0] = 11;
    log.push_level_up_gains(ten, 1);
    log.push_level_up_gains(eleven, 2);
    log.push_level_up_gains(ten, 3);
    EXPECT_EQ(log.take_level_up_gains(10)->second, 1u);
    EXPECT_EQ(log.take_level_up_gains(10)->second, 3u);
    EXPECT_FALSE(log.take_level_up_gains(10));
    EXPECT_EQ(log.take_level_up_gains(11)->second, 2u);
}

// Numbers 0 and 1 have kinds of their own, 12 makes no event at all, and those above 31 become
// system lines. The remaining ones split between the plain notice and the one that concerns a
// user.
TEST(ChannelNotifyLines, KindByNotifyType) {
    struct Case {
        uint8_t notify;
        std::optional<ChatEventKind> kind;
    } cases[] = {{0, ChatEventKind::ChannelJoin},      {1, ChatEventKind::ChannelLeave},
                 {2, ChatEventKind::ChannelNotice},    {10, ChatEventKind::ChannelNotice},
                 {31, ChatEventKind::ChannelNotice},   {9, ChatEventKind::ChannelNoticeUser},
                 {30, ChatEventKind::ChannelNoticeUser}, {12, std::nullopt},
                 {32, ChatEventKind::System},          {255, ChatEventKind::System}};
    for (const Case& c : cases) {
        auto e = feed::notice_event(c.notify, "Trade", "Brann", std::nullopt);
        ASSERT_EQ(e.has_value(), c.kind.has_value()) << int(c.notify);
        // Number 12 correctly has no event, so there is nothing to dereference.
        if (!e) continue;
        EXPECT_EQ(e->kind, c.kind) << int(c.notify);
        EXPECT_EQ(e->notice, std::to_string(c.notify));
        EXPECT_EQ(e->channel, "Trade");
        EXPECT_EQ(e->sender, "Brann");
        EXPECT_EQ(e->target, "");
    }
}

}  // namespace
}  // namespace interface_ui_chat_event_test_file
