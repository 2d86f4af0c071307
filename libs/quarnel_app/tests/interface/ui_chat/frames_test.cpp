/*
 * Checks how a chat event becomes a line of text, and how routing spreads that event over log
 * files, script events and captured copies. The text cases load a small set of Lua globals into a
 * script host and compare the complete result, so a changed space or bracket fails them. The
 * routing cases pass events through a fixture with a fixed clock, then read back the files under a
 * temporary directory and the events tapped from the host. Logged lines are built from the same
 * globals, so editing a string here can also change the routing expectations.
 */
#include "quarnel_app/interface/ui_chat/frames.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_chat_frames_test_file {

namespace {

using namespace quarnel_app::ui_chat;
using event::ChatEvent;
using event::ChatEventKind;
using frames::ChatWindows;
using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;
using quarnel_ui::script::UiScript;

// Must agree with kStamp: the first two fields print unpadded, the next three with two digits and
// the last with three, so 9, 5, 3, 42 reads 09:05:03.042. The two trailing spaces belong to the
// stamp.
constexpr logging::WallTime kAt{7, 4, 9, 5, 3, 42};
constexpr const char* kStamp = "7/4 09:05:03.042  ";

// The chat frame strings the cases read, as the served interface spells them.
constexpr const char* kGlobals = R"(
CHAT_SAY_GET = "%s says: "
CHAT_EMOTE_GET = "%s "
CHAT_CHANNEL_GET = "%s: "
CHAT_MONSTER_EMOTE_GET = ""
CHAT_FLAG_AFK = "<AFK>"
CHAT_FLAG_GM = "<GM>"
CHAT_YOU_JOINED_NOTICE = "Joined Channel: [%s]"
CHAT_YOU_CHANGED_NOTICE = "Changed Channel: [%s]"
CHAT_OWNER_CHANGED_NOTICE = "[%s] Owner changed to %s."
CHAT_PLAYER_KICKED_NOTICE = "[%s] Player %s was kicked by %s."
CHAT_MODE_CHANGE_NOTICE = "never read"
CHAT_CHANNEL_LIST_GET = "[%s] "
CHAT_IGNORED = "%s is ignoring you."
)";

// Uses EXPECT because the fatal ASSERT macros only compile in functions returning void.
UiScript host_with_globals() {
    auto host = UiScript::create();
    EXPECT_TRUE(host.has_value());
    EXPECT_TRUE(host->run(kGlobals).has_value());
    return std::move(*host);
}

ChatEvent line(ChatEventKind kind, std::string text) { return ChatEvent::text_only(kind, std::move(text)); }

ChatEvent spoken(ChatEventKind kind, std::string sender, std::string text) {
    ChatEvent e = line(kind, std::move(text));
    e.sender = std::move(sender);
    return e;
}

TEST(ChatRoutingText, LinesReadAsTheChatFramePrintsThem) {
    UiScript host = host_with_globals();
    ChatWindows windows;
    windows.default_language = "Common";

    // The percent signs in the message texts check that a player's words are never taken as format
    // conversions once the pattern has been filled.
    ChatEvent afk_orcish = spoken(ChatEventKind::Say, "Thrall", "50% off");
    afk_orcish.flags = "AFK";
    // Differs from windows.default_language, which is what brings the "[Orcish] " prefix; the next
    // event speaks Common and gets none.
    afk_orcish.language = "Orcish";
    ChatEvent common = spoken(ChatEventKind::Say, "Jaina", "100% sure");
    common.language = "Common";
    ChatEvent trade = spoken(ChatEventKind::Channel, "Gus", "wts ore");
    trade.channel = "2. Trade - Orgrimmar";
    ChatEvent custom = spoken(ChatEventKind::Channel, "Gus", "hi");
    custom.channel = "4. raiders";
    ChatEvent gm_emote = spoken(ChatEventKind::Emote, "Kim", "grins 20%");
    gm_emote.flags = "GM";
    ChatEvent joined = line(ChatEventKind::ChannelNotice, "");
    joined.channel = "Trade";
    joined.notice = "2";
    // Copies the notice number 2 as well, so the slot state alone switches the text from
    // CHAT_YOU_JOINED_NOTICE to CHAT_YOU_CHANGED_NOTICE.
    ChatEvent renamed = joined;
    renamed.slot_state = channels::SlotState::Renamed;
    ChatEvent owner = line(ChatEventKind::ChannelNoticeUser, "");
    owner.channel = "raiders";
    owner.sender = "Kim";
    owner.notice = "8";
    // Keeps the channel and sender of the copied event. The three slots of the kick notice are
    // then filled in the order channel, sender, target: raiders, Kim, Bob.
    ChatEvent kicked = owner;
    kicked.notice = "18";
    kicked.target = "Bob";
    ChatEvent listed = line(ChatEventKind::ChannelList, "Kim, Bob");
    listed.channel = "raiders";
    ChatEvent ignored = spoken(ChatEventKind::Ignored, "Bob", "");

    struct Case {
        const char* what;
        ChatEvent event;
        std::optional<std::string> text;
    };
    // The monster emote and the system line differ on purpose. CHAT_MONSTER_EMOTE_GET is empty and
    // the event's own text serves as the template, so its %s becomes Onyxia, while the system line
    // keeps its %s untouched.
    const Case cases[] = {
        {"flag, link, foreign language, one percent", afk_orcish,
         "<AFK>|Hplayer:Thrall|h[Thrall]|h says: [Orcish] 50% off"},
        {"the default language has no prefix", common, "|Hplayer:Jaina|h[Jaina]|h says: 100% sure"},
        {"a zone channel loses its zone", trade, "[2. Trade] |Hplayer:Gus|h[Gus]|h: wts ore"},
        {"a channel without a zone stays whole", custom, "[4. raiders] |Hplayer:Gus|h[Gus]|h: hi"},
        {"an emote names its speaker bare", gm_emote, "<GM>Kim grins 20%"},
        {"a monster's own %s names it", spoken(ChatEventKind::MonsterEmote, "Onyxia", "%s takes in a deep breath."),
         "Onyxia takes in a deep breath."},
        {"no pattern, no speaker", line(ChatEventKind::Whisper, "psst 5%"), "psst 5%"},
        {"own lines stand as they are", line(ChatEventKind::System, "100% %s done"), "100% %s done"},
        {"combat lines too", line(ChatEventKind::CombatSelfHits, "You hit it for 5."), "You hit it for 5."},
        {"a notice by its number", joined, "Joined Channel: [Trade]"},
        {"a renamed slot's join", renamed, "Changed Channel: [Trade]"},
        {"a user notice names the player", owner, "[raiders] Owner changed to Kim."},
        {"and the second player", kicked, "[raiders] Player Kim was kicked by Bob."},
        {"the channel list", listed, "[raiders] Kim, Bob"},
        {"ignored", ignored, "Bob is ignoring you."},
    };
    for (const Case& c : cases) EXPECT_EQ(frames::log_text(host, windows, c.event), c.text) << c.what;

    // No notice text: the mode change, no number, a number without a global string.
    for (const char* notice : {"12", "", "x", "4"}) {
        // Starts from an event that does produce text, so the notice value is the only cause of
        // the missing line. For 12 the global exists with the text "never read", which shows that
        // the number itself is excluded rather than its string being absent.
        ChatEvent e = joined;
        e.notice = notice;
        EXPECT_EQ(frames::log_text(host, windows, e), std::nullopt) << notice;
    }
}

TEST(ChatRoutingText, StripZoneKeepsWhatPrecedesTheFirstDash) {
    struct Case {
        const char* channel;
        const char* stripped;
    };
    // The separator is a dash with a space on both sides, so "a-b" stays whole. The first one
    // counts: "a - b - c" gives "a", and a name that starts with the separator gives an empty
    // string.
    for (const Case& c : {Case{"1. General - Elwynn Forest", "1. General"}, Case{"raiders", "raiders"},
                          Case{" - Durotar", ""}, Case{"a - b - c", "a"}, Case{"a-b", "a-b"}})
        EXPECT_EQ(frames::strip_zone(c.channel), c.stripped) << c.channel;
}

TEST(ChatRoutingText, PatternIsTheKindsGetString) {
    UiScript host = host_with_globals();
    // A global holding a table reads as an empty pattern, the same result as the Guild global that
    // is not defined at all.
    ASSERT_TRUE(host.run("CHAT_RAID_WARNING_GET = '%s warns: ' CHAT_YELL_GET = 7 CHAT_PARTY_GET = {}").has_value());
    EXPECT_EQ(frames::get_pattern(ChatEventKind::Say, host), "%s says: ");
    EXPECT_EQ(frames::get_pattern(ChatEventKind::RaidWarning, host), "%s warns: ");
    EXPECT_EQ(frames::get_pattern(ChatEventKind::Party, host), "");
    EXPECT_EQ(frames::get_pattern(ChatEventKind::Guild, host), "");
}

// Members are destroyed in reverse order, so the temporary directory, declared first, outlives the
// windows whose log files are written below it.
struct Routed {
    TempDir home;
    UiScript host = host_with_globals();
    ChatWindows windows;

    Routed() {
        // The first callback holds its own copy of the path and the second returns the fixed time,
        // which makes every stamp equal to kStamp.
        windows.files = logging::ChatLogFiles([p = home.path()] { return std::optional(p); }, [] { return kAt; });
        windows.files.set(logging::Which::Chat, true);
        windows.files.set(logging::Which::Combat, true);
        // Has to be on before anything is routed, since fired() reads its events from this tap.
        host.set_event_tap(true);
    }
    std::string chat_log() const { return slurp(home.path() / "Logs" / "ChatLog.txt"); }
    std::string combat_log() const { return slurp(home.path() / "Logs" / "CombatLog.txt"); }
    // The names of the fired events with their first argument.
    std::vector<std::pair<std::string, std::string>> fired() {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [name, args] : host.take_tapped_events()) {
            // A wrong count is reported without stopping the loop, hence the check for empty
            // arguments below. The first argument must hold a string, or std::get throws.
            EXPECT_EQ(args.size(), 10u) << name;
            out.emplace_back(name, args.empty() ? "" : std::get<std::string>(args[0].value));
        }
        return out;
    }
};

TEST(ChatRouting, LinesGoToTheirLogAndTheirEvent) {
    Routed r;
    frames::route(r.host, r.windows, spoken(ChatEventKind::Say, "Jaina", "hello"));
    frames::route(r.host, r.windows, line(ChatEventKind::CombatSelfHits, "You hit it for 5."));
    frames::route(r.host, r.windows, line(ChatEventKind::BgSystemHorde, "The Horde wins!"));
    ChatEvent mode = line(ChatEventKind::ChannelNotice, "");
    mode.channel = "Trade";
    mode.notice = "12";
    frames::route(r.host, r.windows, mode);

    // Compares the entire file, so a combat line leaking into the chat log, a swapped order or a
    // missing newline would fail.
    EXPECT_EQ(r.chat_log(), std::string(kStamp) + "|Hplayer:Jaina|h[Jaina]|h says: hello\n" + kStamp +
                                "The Horde wins!\n");
    EXPECT_EQ(r.combat_log(), std::string(kStamp) + "You hit it for 5.\n");
    const std::vector<std::pair<std::string, std::string>> expected{
        {"CHAT_MSG_SAY", "hello"},
        {"CHAT_MSG_COMBAT_SELF_HITS", "You hit it for 5."},
        {"CHAT_MSG_BG_SYSTEM_HORDE", "The Horde wins!"},
        {"CHAT_MSG_CHANNEL_NOTICE", ""},  // fired though not logged
    };
    EXPECT_EQ(r.fired(), expected);
}

TEST(ChatRouting, AnEventWithoutKindIsOnlyWarnedAbout) {
    Routed r;
    // Drops earlier messages, so that a match below can only come from this test's route call.
    engine::log::clear_recent();
    ChatEvent nameless;
    nameless.text = "lost";
    frames::route(r.host, r.windows, nameless);
    EXPECT_TRUE(r.fired().empty());
    EXPECT_EQ(r.chat_log(), "");
    bool warned = false;
    // Searches for a part of the message that ends after the text field, leaving whatever follows
    // it unchecked.
    for (const std::string& l : engine::log::recent())
        warned |= l.find("chat: unroutable event (no kind): {kind: none, text: \"lost\"") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST(ChatRouting, CapturesCopiesOnlyWhileAsked) {
    Routed r;
    // Routed while capture is still off; the expected size of one proves that this event was not
    // kept.
    frames::route(r.host, r.windows, line(ChatEventKind::System, "before"));
    r.windows.capture = true;
    const ChatEvent during = spoken(ChatEventKind::Yell, "Bob", "during");
    frames::route(r.host, r.windows, during);
    // Stops the test on a wrong size, so the index below never reads past the end.
    ASSERT_EQ(r.windows.captured.size(), 1u);
    EXPECT_EQ(r.windows.captured[0], during);
}

}  // namespace
}  // namespace interface_ui_chat_frames_test_file
