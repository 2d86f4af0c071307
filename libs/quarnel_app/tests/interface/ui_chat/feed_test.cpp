/*
 * Runs the chat feed system over a small world and checks what reaches the interface, the log
 * files and the network. A test queues entries in ChatLog, runs the system one or more times, then
 * reads the fired script events, the commands sent and the entries still pending. An entry whose
 * names are unknown stays queued and counts its runs, while later entries overtake it. Once the
 * waits are used up, it is shown with a substitute or dropped, depending on its kind. Reading
 * events or commands drains them, so each check sees what came since the last one.
 */
#include "quarnel_app/interface/ui_chat/feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/interface/ui_chat/language.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_ui/script.hpp"

namespace ui_chat_feed_test {
namespace {

using namespace quarnel_app::ui_chat;
using namespace quarnel_app::ui_chat::feed;
using event::ChatEvent;
using event::ChatEventKind;
using quarnel_app_test::slurp;
using quarnel_app_test::TempDir;
using quarnel_protocol::messages::social::ChatMessage;
using quarnel_ui::script::UiScript;
namespace net = quarnel_app::net;
namespace names = quarnel_app::names;
namespace gesture = quarnel_app::creature_anim::gesture;
namespace bubbles = quarnel_app::chat_bubble;

constexpr uint64_t kSelf = 0x10;
constexpr uint64_t kThrall = 0x11;
constexpr uint64_t kJaina = 0x12;
constexpr uint64_t kStranger = 0x13;  // a player whose name never arrives
// This guid is never put in the name cache. Monster lines can carry their sender's name
// themselves, and chat type 12 does not wait for one.
constexpr uint64_t kGruul = 0xF130000123000001ull;

// The expected lines depend on what is absent here as much as on what is present: there is no
// title for a Horde rank 6, so that honor line shows an empty rank.
constexpr const char* kGlobals = R"lua(
CHAT_SAY_GET = "%s says: "
CHAT_WHISPER_GET = "%s whispers: "
CHAT_YOU_JOINED_NOTICE = "Joined Channel: [%s]"
CHAT_YOU_LEFT_NOTICE = "Left Channel: [%s]"
CHAT_SUSPENDED_NOTICE = "Left Channel: [%s]"
RANDOM_ROLL_RESULT = "%s rolls %d (%d-%d)"
COMBATLOG_XPGAIN_FIRSTPERSON = "%s dies, you gain %d experience."
COMBATLOG_XPGAIN_EXHAUSTION1 = "%s dies, you gain %d experience. (%s exp %s bonus)"
COMBATLOG_XPGAIN_FIRSTPERSON_UNNAMED = "You gain %d experience."
COMBATLOG_HONORAWARD = "You have been awarded %d honor points."
COMBATLOG_HONORGAIN = "%s dies, honorable kill Rank: %s (Estimated Honor Points: %d)"
COMBATLOG_DISHONORGAIN = "%s dies, dishonorable kill."
PVP_RANK_6_1 = "Knight"
PVP_RANK_6_1_FEMALE = "Dame"
COMBATHITOTHEROTHER = "%s hits %s for %d."
TRADESKILL_LOG_THIRDPERSON = "%s creates %s."
ERR_ZONE_EXPLORED = "Discovered %s"
ERR_ZONE_EXPLORED_XP = "Discovered %s: %d experience gained"
)lua";

// Language, target, chat tag and sender name keep their defaults. A test that needs one sets it on
// the returned message.
ChatMessage said(uint8_t type, uint64_t sender, std::string text) {
    ChatMessage m;
    m.chat_type = type;
    m.sender = sender;
    m.text = std::move(text);
    return m;
}

// The feed over a world holding what the chat plug-in inserts, a script host with the chat strings
// and the chat log files open in a temporary home.
struct FeedWorld {
    // Members are destroyed in reverse order, so standing before the world keeps this directory
    // object alive until the log files held by the world's ChatWindows are gone.
    TempDir home;
    engine::World w;
    // Optional because the receiver exists only once the constructor has made the channel. The
    // sending half goes into the world, so a test can count here what the systems sent.
    std::optional<engine::Receiver<net::ClientCommand>> sent;
    engine::SystemId feed;

    FeedWorld() {
        auto host = UiScript::create();
        EXPECT_TRUE(host.has_value());
        EXPECT_TRUE(host->run(kGlobals).has_value());
        // The tap records fired events for take_tapped_events, which is how the tests see what the
        // interface was told.
        host->set_event_tap(true);
        w.insert_non_send_resource(std::move(*host));
        w.insert_resource(ChatLog{});
        frames::ChatWindows windows;
        // A fixed directory and clock make the log text exact: the wall time {1, 2, 3, 4, 5, 6} is
        // written as "1/2 03:04:05.006".
        windows.files = logging::ChatLogFiles([p = home.path()] { return std::optional(p); },
                                              [] { return logging::WallTime{1, 2, 3, 4, 5, 6}; });
        windows.files.set(logging::Which::Chat, true);
        windows.files.set(logging::Which::Combat, true);
        w.insert_resource(std::move(windows));
        w.insert_resource(channels::ChannelState{});
        w.insert_resource(names::NameCache{});
        auto [tx, rx] = engine::unbounded<net::ClientCommand>();
        w.insert_resource(net::NetCommands{std::move(tx)});
        sent = std::move(rx);
        w.insert_resource(net::GuidIndex{});
        w.insert_resource(net::SelfGuid{kSelf});
        w.insert_resource(gesture::GestureQueue{});
        // The names can be filled in only after NameCache has been inserted, because name()
        // dereferences that resource.
        name(kSelf, "Ana");
        name(kThrall, "Thrall");
        // These traits make $gboy:girl; pick "girl" and make rank 6 read "Dame" in the tests
        // below. Thrall keeps default traits.
        name(kJaina, "Jaina", names::PlayerTraits{1, 8, 1});
        // Registering once and running by id means that repeated runs use the same system, with
        // the change ticks it keeps between them.
        feed = w.register_system("feed_chat", &feed_chat);
    }

    void name(uint64_t guid, std::string n, names::PlayerTraits traits = {}) {
        w.res_mut<names::NameCache>()->insert_player(guid, std::move(n), traits);
    }
    UiScript& host() { return *w.non_send_mut<UiScript>(); }
    ChatLog& log() { return *w.res_mut<ChatLog>(); }
    channels::ChannelState& channels() { return *w.res_mut<channels::ChannelState>(); }
    // A failed ASSERT_TRUE leaves this function alone, so the test body goes on after it and may
    // report further failures.
    void run(int times = 1) {
        for (int i = 0; i < times; ++i) ASSERT_TRUE(w.run_system(feed).has_value());
    }
    // The fired chat events as (event, first argument, second argument).
    std::vector<std::tuple<std::string, std::string, std::string>> fired() {
        std::vector<std::tuple<std::string, std::string, std::string>> out;
        for (auto& [name, args] : host().take_tapped_events()) {
            const auto text = [&](size_t i) {
                // A missing argument and one that is not a string both become a marker text, so a
                // wrong argument type shows up as a readable mismatch instead of an exception.
                const auto* s = i < args.size() ? std::get_if<std::string>(&args[i].value) : nullptr;
                return s ? *s : std::string("<not a text>");
            };
            out.emplace_back(name, text(0), text(1));
        }
        return out;
    }
    // This empties the channel and discards commands of other kinds, so commands of two kinds
    // cannot be counted one after the other.
    size_t name_queries() {
        size_t n = 0;
        while (auto c = sent->try_recv()) n += c->kind() == net::ClientCommandKind::NameQuery;
        return n;
    }
    std::string chat_log() const { return slurp(home.path() / "Logs" / "ChatLog.txt"); }
};

using Fired = std::vector<std::tuple<std::string, std::string, std::string>>;

// Debug lines reach the recent-log ring while one of these lives.
struct DebugLines {
    // The member initializer runs before the constructor body, so the filter is copied before
    // set_level changes it and the destructor can put it back.
    engine::log::Filter saved = engine::log::filter();
    DebugLines() {
        engine::log::set_level(engine::log::Level::Debug);
        engine::log::clear_recent();
    }
    ~DebugLines() { engine::log::set_filter(saved); }
};

// This looks for a part of a line, and the ring may still hold lines from earlier work. Clear it
// first when the test must prove that a line is new.
bool logged(std::string_view text) {
    for (const std::string& l : engine::log::recent())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

TEST(ChatFeed, AWaitingWhisperIsOvertakenAndShownAsUnknownAfterItsWaits) {
    FeedWorld f;
    // The whisper is queued first, but its sender is unknown, so the say line behind it is
    // delivered first and the log file follows that order.
    f.log().pending.emplace_back(pending::Chat{said(6, kStranger, "psst")});
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "hello")});
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_SAY", "hello", "Thrall"}}));
    ASSERT_EQ(f.log().pending.size(), 1u);
    EXPECT_EQ(std::get<pending::Chat>(f.log().pending[0]).retry, 1);

    // One run is already counted, so kNameWaits - 1 more bring the total to kNameWaits with the
    // line still held. The next run gives up waiting and shows it.
    f.run(kNameWaits - 1);
    EXPECT_TRUE(f.fired().empty()) << "still waiting after " << kNameWaits << " runs";
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_WHISPER", "psst", "Unknown"}}));
    EXPECT_TRUE(f.log().pending.empty());
    // The entry was looked at in every run, so without a memory of the request each run would have
    // sent another query.
    EXPECT_EQ(f.name_queries(), 1u) << "the server is asked once";
    EXPECT_EQ(f.chat_log(), "1/2 03:04:05.006  |Hplayer:Thrall|h[Thrall]|h says: hello\n"
                            "1/2 03:04:05.006  |Hplayer:Unknown|h[Unknown]|h whispers: psst\n");
}

TEST(ChatFeed, NothingMovesWithoutAScriptHost) {
    FeedWorld f;
    f.log().pending.emplace_back(pending::Chat{said(6, kStranger, "psst")});
    // Moving the host out of the world keeps it alive in the test while the system finds none.
    auto host = f.w.remove_resource<UiScript>();
    f.run(3);
    ASSERT_EQ(f.log().pending.size(), 1u);
    // Runs without a host do not use up the waits, so a line cannot expire before there is an
    // interface to show it.
    EXPECT_EQ(std::get<pending::Chat>(f.log().pending[0]).retry, 0);
}

TEST(ChatFeed, MonsterTextTokensNameTheSubject) {
    FeedWorld f;
    DebugLines debug;
    const auto monster = [](uint64_t sender, uint64_t target, std::string text) {
        ChatMessage m = said(12, sender, std::move(text));
        m.sender_name = "Gruul";
        m.target = target;
        return pending::Chat{m};
    };
    engine::log::clear_recent();
    // Both tokens are filled from the target, not the sender: $N takes Jaina's name, and the pair
    // takes its second word because of her traits.
    f.log().pending.emplace_back(monster(kGruul, kJaina, "Come here, $N, little $gboy:girl;!"));
    f.log().pending.emplace_back(monster(kGruul, kJaina, "You cannot $Qescape"));  // the subject is known
    f.log().pending.emplace_back(monster(0, 0, "Die, $N!"));                       // there is no subject
    f.log().pending.emplace_back(monster(kGruul, kStranger, "Flee, $N!"));         // its name is on its way
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_MONSTER_YELL", "Come here, Jaina, little girl!", "Gruul"}}));
    EXPECT_TRUE(logged("chat: dropping unexpandable [12] You cannot $Qescape"));
    EXPECT_TRUE(logged("chat: dropping unexpandable [12] Die, $N!"));
    // Waiting cannot help an unknown token or a missing subject, so those two lines are dropped in
    // the first run. The one left is the line whose target's name may still arrive.
    ASSERT_EQ(f.log().pending.size(), 1u);

    f.run(kNameWaits - 1);
    EXPECT_TRUE(f.fired().empty());
    f.run();
    // Unlike the whisper from an unknown sender, this line gets no "Unknown" put in: the token
    // itself is shown.
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_MONSTER_YELL", "Flee, $N!", "Gruul"}})) << "after the waits, the raw text";
}

TEST(ChatFeed, LanguagesGarbleByThePlayersSkill) {
    FeedWorld f;
    language::ChatLanguages languages;
    languages.words.emplace();
    for (const char* word : {"zug", "lok", "tar", "kagg", "throm", "osh", "gol", "mog", "aaz", "nuk"})
        languages.words->pools[1].add(word);
    // The player has skill 0 in language 1 and 300 in language 7, so the first is garbled and the
    // second is passed on as written.
    languages.fluency = {{1, 0}, {7, 300}};
    languages.fed = true;
    // The expected text is computed before the table moves into the world. This works because
    // garbling the same text in the same language gives the same result each time.
    const std::string garbled = languages.garble(1, "for the horde");
    // Without this check the test could pass while nothing was garbled, since the expected text
    // would equal the original.
    ASSERT_NE(garbled, "for the horde");
    f.w.insert_resource(std::move(languages));

    ChatMessage orcish = said(0, kThrall, "for the horde");
    orcish.language = 1;
    ChatMessage common = said(0, kJaina, "for the alliance");
    common.language = 7;
    ChatMessage emote = said(8, kThrall, "grins");
    // The emote is given the language the player cannot understand, to show that it is neither
    // garbled nor labelled.
    emote.language = 1;
    for (const ChatMessage& m : {orcish, common, emote}) f.log().pending.emplace_back(pending::Chat{m});
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_SAY", garbled, "Thrall"},
                                {"CHAT_MSG_SAY", "for the alliance", "Jaina"},
                                {"CHAT_MSG_EMOTE", "grins", "Thrall"}}));
    // The language shown is the one applied: none for an emote.
    f.log().pending.emplace_back(pending::Chat{orcish});
    f.log().pending.emplace_back(pending::Chat{emote});
    f.run();
    std::vector<std::string> shown;
    // The language is the third argument, which fired() does not return, so the tapped events are
    // read directly.
    for (auto& [name, args] : f.host().take_tapped_events()) shown.push_back(std::get<std::string>(args[2].value));
    EXPECT_EQ(shown, (std::vector<std::string>{"Orcish", ""}));
}

TEST(ChatFeed, SpamIsDroppedAndProfanityMasked) {
    FeedWorld f;
    DebugLines debug;
    quarnel_app::text_filter::TextFilter filter;
    // The pattern is in capitals while the lines are in small letters, so matching ignores case.
    // Jaina's line matches it as well and comes through because of its chat tag.
    filter.spam = quarnel_app::text_filter::PatternList::compile({{"GOLD.*CHEAP", 1}}, "spam");
    filter.profanity = quarnel_app::text_filter::PatternList::compile({{"\\<DARN\\>", 1}}, "profanity");
    f.w.insert_resource(std::move(filter));
    engine::log::clear_recent();
    ChatMessage gm = said(0, kJaina, "gold is cheap today");
    gm.chat_tag = 3;
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "buy gold, cheap")});
    f.log().pending.emplace_back(pending::Chat{gm});
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "darn it")});
    f.run();
    const Fired fired = f.fired();
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], (std::tuple<std::string, std::string, std::string>{"CHAT_MSG_SAY", "gold is cheap today", "Jaina"}))
        << "a game master's line passes the spam filter";
    EXPECT_NE(std::get<1>(fired[1]), "darn it");
    // The first four characters are the masked word. The mask keeps the word's length, but its
    // characters are left open so that the test does not depend on which ones are chosen.
    EXPECT_EQ(std::get<1>(fired[1]).substr(4), " it");
    EXPECT_TRUE(logged("chat: spam filter dropped [0] buy gold, cheap"));
}

// There is no DebugLines here, so the warning has to reach the ring without the debug level being
// switched on.
TEST(ChatFeed, UnmodeledTypesAreDroppedWithAWarning) {
    FeedWorld f;
    engine::log::clear_recent();
    f.log().pending.emplace_back(pending::Chat{said(9, kThrall, "waves")});
    f.run();
    EXPECT_TRUE(f.fired().empty());
    EXPECT_TRUE(f.log().pending.empty());
    EXPECT_TRUE(logged("chat: unmodeled wire type 0x9 dropped: waves"));
}

TEST(ChatFeed, TheProgramsOwnLinesFromTheGlobalStrings) {
    FeedWorld f;
    // The bonus 150 selects the string with the rested part, and the plus sign and the word
    // "Rested" are supplied by the program, not by kGlobals. A bonus of 0 selects the plain
    // string, and guid 0 the one without a name.
    f.log().pending.emplace_back(pending::XpGain{kThrall, 300, 150, 0});
    f.log().pending.emplace_back(pending::XpGain{kThrall, 300, 0, 0});
    f.log().pending.emplace_back(pending::XpGain{0, 45, 0, 0});
    // With a victim, an honor value of 0 makes the kill dishonorable. Without one, the points are
    // an award. An honorable kill looks up the title from rank, side and sex, which gives
    // PVP_RANK_6_1_FEMALE for Jaina.
    f.log().pending.emplace_back(pending::PvpCredit{kThrall, 0, 0, 6});
    f.log().pending.emplace_back(pending::PvpCredit{0, 12, 0, 0});
    f.log().pending.emplace_back(pending::PvpCredit{kJaina, 40, 0, 6});  // a female Alliance victim
    f.log().pending.emplace_back(pending::PvpCredit{kThrall, 40, 0, 6});  // a Horde rank without title
    // The entry holds the range 1 to 100 before the result 42, while the string prints the result
    // first.
    f.log().pending.emplace_back(pending::Roll{kThrall, 1, 100, 42, 0});
    f.run();
    EXPECT_EQ(f.fired(), (Fired{
                             {"CHAT_MSG_COMBAT_XP_GAIN", "Thrall dies, you gain 300 experience. (+150 exp Rested bonus)", ""},
                             {"CHAT_MSG_COMBAT_XP_GAIN", "Thrall dies, you gain 300 experience.", ""},
                             {"CHAT_MSG_COMBAT_XP_GAIN", "You gain 45 experience.", ""},
                             {"CHAT_MSG_COMBAT_HONOR_GAIN", "Thrall dies, dishonorable kill.", ""},
                             {"CHAT_MSG_COMBAT_HONOR_GAIN", "You have been awarded 12 honor points.", ""},
                             {"CHAT_MSG_COMBAT_HONOR_GAIN",
                              "Jaina dies, honorable kill Rank: Dame (Estimated Honor Points: 40)", ""},
                             {"CHAT_MSG_COMBAT_HONOR_GAIN",
                              "Thrall dies, honorable kill Rank:  (Estimated Honor Points: 40)", ""},
                             {"CHAT_MSG_SYSTEM", "Thrall rolls 42 (1-100)", ""},
                         }));
    EXPECT_TRUE(f.log().pending.empty());
}

TEST(ChatFeed, ZoneDiscoveryShowsAnInfoMessageAndItsExperienceLine) {
    FeedWorld f;
    const auto run = [&f] {
        f.run();
        std::vector<std::pair<std::string, std::string>> got;
        for (auto& [name, args] : f.host().take_tapped_events())
            got.emplace_back(name, std::get<std::string>(args.at(0).value));
        return got;
    };
    using Shown = std::vector<std::pair<std::string, std::string>>;
    // Zero experience leaves out the system line. With 80, the info message comes first and the
    // experience line follows from the same entry.
    f.log().push_exploration("Durotar", 0);
    f.log().push_exploration("Mulgore", 80);
    EXPECT_EQ(run(), (Shown{{"UI_INFO_MESSAGE", "Discovered Durotar"},
                            {"UI_INFO_MESSAGE", "Discovered Mulgore"},
                            {"CHAT_MSG_SYSTEM", "Discovered Mulgore: 80 experience gained"}}));
    // Each text stands alone: without the info string the experience line still comes.
    ASSERT_TRUE(f.host().run("ERR_ZONE_EXPLORED = nil").has_value());
    f.log().push_exploration("Barrens", 10);
    EXPECT_EQ(run(), (Shown{{"CHAT_MSG_SYSTEM", "Discovered Barrens: 10 experience gained"}}));
}

TEST(ChatFeed, TextEmotesNeedSentencesAndTheSendersName) {
    FeedWorld f;
    DebugLines debug;
    engine::log::clear_recent();
    // The sender's name is known, but there is no EmoteTexts resource yet, so the entry is dropped
    // at once instead of waiting.
    f.log().push_text_emote(kThrall, 101, "");
    f.run();
    EXPECT_TRUE(f.fired().empty());
    EXPECT_TRUE(logged("chat: text emote 101 from 0x11 has no sentence source"));

    EmoteTexts emotes;
    emotes.catalog.variants[101] = {};
    // A variant index leads to a text id, and that id to the sentence: no target uses index 4,
    // then text 7, "%s waves."; aimed at the player uses index 1, then text 8.
    emotes.catalog.variants[101][4] = 7;  // no target
    emotes.catalog.variants[101][1] = 8;  // aimed at the player
    emotes.catalog.texts[7][0] = "%s waves.";
    emotes.catalog.texts[8][0] = "%s waves at you.";
    f.w.insert_resource(std::move(emotes));
    f.log().push_text_emote(kThrall, 101, "");
    // The target is matched to the player's name "Ana" without regard to case, which selects the
    // sentence that says "you".
    f.log().push_text_emote(kJaina, 101, "ana");
    f.log().push_text_emote(kStranger, 101, "");
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_TEXT_EMOTE", "Thrall waves.", "Thrall"},
                                {"CHAT_MSG_TEXT_EMOTE", "Jaina waves at you.", "Jaina"}}));
    engine::log::clear_recent();
    // The run above was the first wait, so these complete the count. A text emote without its
    // sender's name is then left out, not shown as "Unknown".
    f.run(kNameWaits);
    EXPECT_TRUE(f.fired().empty());
    EXPECT_TRUE(f.log().pending.empty());
    EXPECT_TRUE(logged("chat: text emote 101 from 0x13 has no sentence source"));
}

// The slots give the order in which the string's placeholders are filled, so they must agree with
// it: "%s hits %s for %d." takes attacker, victim and amount.
constexpr combat::Slot kHitSlots[] = {combat::Slot::Attacker, combat::Slot::Victim, combat::Slot::Amount};
constexpr combat::Slot kMadeSlots[] = {combat::Slot::Attacker, combat::Slot::Named};
// The suffix follows from who is on each side. With neither being the player, the stem becomes
// COMBATHITOTHEROTHER.
constexpr combat::LineTemplate kHit{.mode = combat::SuffixMode::BySides, .stem = "COMBATHIT", .tail = "", .slots = kHitSlots};
// One suffix is chosen by whether the source is the player. Jaina is not, so the key is
// TRADESKILL_LOG_THIRDPERSON; kGlobals has no first-person string, so a test with kSelf would need
// one added.
constexpr combat::LineTemplate kMade{.mode = combat::SuffixMode::SelfOrOther, .stem = "TRADESKILL_LOG", .tail = "",
                                     .slots = kMadeSlots, .self_suffix = "_FIRSTPERSON", .other_suffix = "_THIRDPERSON"};

// The amount is 12 in every line made here, but it shows only where the template has an Amount
// slot.
combat::PendingCombat combat_line(const combat::LineTemplate& line, uint64_t source, uint64_t target,
                                  combat::DeferredName deferred, ChatEventKind kind) {
    combat::PendingCombat c;
    c.line = line;
    c.source = source;
    c.target = target;
    c.deferred = deferred;
    c.fills.amount = 12;
    c.kind = kind;
    return c;
}

TEST(ChatFeed, CombatLinesWaitForTheirNamesAndAreComposedOnDelivery) {
    FeedWorld f;
    quarnel_app::items::Items items;
    quarnel_protocol::messages::items::ItemInfo bar;
    bar.name = "Copper Bar";
    items.insert_template(2840, bar);
    // An answered but missing item differs from one never asked about: 666 gives a line with an
    // empty name at once, while 777 is queried and waits.
    items.insert_template(666, std::nullopt);  // answered: no such item
    f.w.insert_resource(std::move(items));
    f.log().push_combat(combat_line(kHit, kThrall, kStranger, {}, ChatEventKind::CombatFriendlyPlayerHits));
    f.log().push_combat(combat_line(kHit, kThrall, kJaina, {}, ChatEventKind::CombatFriendlyPlayerHits));
    f.log().push_combat(combat_line(kMade, kJaina, 0, combat::ItemEntry{2840}, ChatEventKind::SpellTradeskills));
    f.log().push_combat(combat_line(kMade, kJaina, 0, combat::ItemEntry{666}, ChatEventKind::SpellTradeskills));
    f.log().push_combat(combat_line(kMade, kJaina, 0, combat::ItemEntry{777}, ChatEventKind::SpellTradeskills));
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_COMBAT_FRIENDLYPLAYER_HITS", "Thrall hits Jaina for 12.", ""},
                                {"CHAT_MSG_SPELL_TRADESKILLS", "Jaina creates Copper Bar.", ""},
                                {"CHAT_MSG_SPELL_TRADESKILLS", "Jaina creates .", ""}}));
    EXPECT_EQ(slurp(f.home.path() / "Logs" / "CombatLog.txt"),
              "1/2 03:04:05.006  Thrall hits Jaina for 12.\n1/2 03:04:05.006  Jaina creates Copper Bar.\n"
              "1/2 03:04:05.006  Jaina creates .\n");
    size_t item_queries = 0;
    while (auto c = f.sent->try_recv()) item_queries += c->kind() == net::ClientCommandKind::ItemQuery;
    // Only 777 needs asking, as 2840 and 666 already have their answers.
    EXPECT_EQ(item_queries, 1u);
    ASSERT_EQ(f.log().pending.size(), 2u);

    // One run has passed, so these use up the waits. A combat line has no substitute for a missing
    // name and is dropped.
    f.run(kNameWaits);
    EXPECT_TRUE(f.fired().empty()) << "lines whose names never came are left out";
    EXPECT_TRUE(f.log().pending.empty());
}

TEST(ChatFeed, ChannelNoticesNumberAndFreeTheirSlots) {
    FeedWorld f;
    // Notice 2 confirms the join, and delivering it is what gives the channel its slot, the first
    // free number.
    f.log().pending.emplace_back(pending::Event{*notice_event(2, "Trade", std::nullopt, std::nullopt)});
    f.run();
    EXPECT_EQ(f.channels().number_of("Trade"), 1u);
    // The join event is discarded so that the next read holds the leave alone.
    f.host().take_tapped_events();

    // The leave is shown while the channel still has its number; then the slot is free.
    f.log().pending.emplace_back(pending::Event{*notice_event(3, "Trade", std::nullopt, std::nullopt)});
    f.run();
    const auto events = f.host().take_tapped_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(std::get<std::string>(events[0].second[0].value), "YOU_LEFT");
    // Were the slot freed before the event was built, the "1. " and the number 1 would be lost
    // here.
    EXPECT_EQ(std::get<std::string>(events[0].second[3].value), "1. Trade");
    EXPECT_EQ(std::get<int64_t>(events[0].second[7].value), 1);
    EXPECT_EQ(f.channels().number_of("Trade"), std::nullopt);

    // A suspended channel keeps its record and number.
    ASSERT_EQ(f.channels().claim_slot("LocalDefense"), 1u);
    f.channels().suspend_slot("LocalDefense");
    // This is the same notice 3 that freed Trade's slot. The suspended state alone makes it read
    // SUSPENDED and keep the number.
    f.log().pending.emplace_back(pending::Event{*notice_event(3, "LocalDefense", std::nullopt, std::nullopt)});
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_CHANNEL_NOTICE", "SUSPENDED", ""}}));
    EXPECT_EQ(f.channels().number_of("LocalDefense"), 1u);
    EXPECT_NE(f.chat_log().find("Left Channel: [1. LocalDefense]"), std::string::npos) << f.chat_log();

    // A queued notice waits for the player's name; the mode change makes no line, above 31 a system line.
    f.log().pending.emplace_back(pending::ChannelNotice{"raiders", kThrall, 0, 0, 8});
    f.log().pending.emplace_back(pending::ChannelNotice{"raiders", kThrall, 0, 0, 12});
    f.log().pending.emplace_back(pending::ChannelNotice{"raiders", kThrall, 0, 0, 40});
    f.run();
    EXPECT_EQ(f.fired(), (Fired{{"CHAT_MSG_CHANNEL_NOTICE_USER", "OWNER_CHANGED", "Thrall"},
                                {"CHAT_MSG_SYSTEM", "", "Thrall"}}));
}

TEST(ChatFeed, OnlyChannelConfirmationsMarkTheChannelsChanged) {
    FeedWorld f;
    f.run();  // a first run settles the system's ticks
    // These ticks are the baseline. The say line is even written to a log file through
    // ChatWindows, yet neither resource may count as changed, or work that depends on such a
    // change would run for every line of chat.
    const engine::Tick channels = f.w.res_changed_tick<channels::ChannelState>();
    const engine::Tick windows = f.w.res_changed_tick<frames::ChatWindows>();
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "hello")});
    f.log().push_event(ChatEvent::text_only(ChatEventKind::System, "a line of the program's own"));
    f.run();
    EXPECT_EQ(f.w.res_changed_tick<channels::ChannelState>(), channels);
    EXPECT_EQ(f.w.res_changed_tick<frames::ChatWindows>(), windows);
    f.log().pending.emplace_back(pending::Event{*notice_event(2, "Trade", std::nullopt, std::nullopt)});
    f.run();
    EXPECT_NE(f.w.res_changed_tick<channels::ChannelState>(), channels);
}

// The four arguments end with the sender's name, looked up from the guid, so the name has to be
// known for delivery in one run.
TEST(ChatFeed, AddonMessagesAreFiredButNotLogged) {
    FeedWorld f;
    f.log().pending.emplace_back(pending::Addon{"DBM", "pull 10", "RAID", kJaina, 0});
    f.run();
    const auto events = f.host().take_tapped_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "CHAT_MSG_ADDON");
    ASSERT_EQ(events[0].second.size(), 4u);
    EXPECT_EQ(std::get<std::string>(events[0].second[3].value), "Jaina");
    EXPECT_EQ(f.chat_log(), "");
}

TEST(ChatFeed, SpokenLinesQueueTalkGestures) {
    FeedWorld f;
    // Jaina stands in the world flagged as not acting out her first line.
    const engine::Entity jaina =
        f.w.spawn(net::ObjectStore{quarnel_protocol::messages::update_object::fields::ObjectFields::from_pairs(
            {{46, 0x20000000}})});
    // The feed finds Jaina's object fields through this index. Thrall has no entity at all and
    // still gestures, so missing fields do not hold a gesture back.
    f.w.res_mut<net::GuidIndex>()->map[kJaina] = jaina;
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "Lok'tar!")});
    f.log().pending.emplace_back(pending::Chat{said(5, kThrall, "for the horde")});
    f.log().pending.emplace_back(pending::Chat{said(8, kThrall, "grins")});
    f.log().pending.emplace_back(pending::Chat{said(0, kJaina, "hello?")});
    f.run();
    const auto& queued = f.w.res<gesture::GestureQueue>()->pending;
    // The closing mark chooses Exclamation for a say line, and type 5 gives Shout without one. The
    // emote adds nothing, and Jaina's question is stopped by her flag.
    EXPECT_EQ(queued, (std::vector<std::pair<uint64_t, gesture::Gesture>>{
                          {kThrall, gesture::Gesture::Exclamation}, {kThrall, gesture::Gesture::Shout}}));
}

TEST(ChatFeed, DeliveredLinesAreOfferedToTheChatBubbles) {
    FeedWorld f;
    // FeedWorld does not insert the bubble resources, so the other tests run the feed without
    // them.
    f.w.insert_resource(bubbles::BubbleQueue{});
    f.w.insert_resource(bubbles::BubbleConfig{});
    f.log().pending.emplace_back(pending::Chat{said(0, kThrall, "|cffff0000Lok'tar!|r")});
    f.log().pending.emplace_back(pending::Chat{said(6, kThrall, "a whisper makes none")});
    f.log().pending.emplace_back(pending::Chat{said(1, kJaina, "party lines wait for their switch")});
    f.log().pending.emplace_back(pending::Chat{said(12, kGruul, "I crush you")});
    f.log().push_event(ChatEvent::text_only(ChatEventKind::System, "no sender"));
    f.run();
    // The color codes stay in the text, so whoever reads the queue receives the raw line. The
    // party line is missing because the default configuration leaves it off, and the system line
    // because it has no sender to place a bubble over.
    EXPECT_EQ(f.w.res<bubbles::BubbleQueue>()->lines,
              (std::vector<bubbles::QueuedLine>{{kThrall, ChatEventKind::Say, "|cffff0000Lok'tar!|r"},
                                                {kGruul, ChatEventKind::MonsterYell, "I crush you"}}));
}

TEST(PlayedTimeBridge, SendsOneRequestPerAskAndFiresEachAnswerOnce) {
    FeedWorld f;
    f.w.insert_resource(net::PlayedTimeAnswer{});
    const engine::SystemId bridge = f.w.register_system("played_time_bridge", &played_time_bridge);
    // Two calls before a single run must give two requests, so the bridge counts the asks instead
    // of keeping a yes or no.
    ASSERT_TRUE(f.host().run("RequestTimePlayed() RequestTimePlayed()").has_value());
    ASSERT_TRUE(f.w.run_system(bridge).has_value());
    size_t requests = 0;
    while (auto c = f.sent->try_recv()) requests += c->kind() == net::ClientCommandKind::PlayedTime;
    EXPECT_EQ(requests, 2u);
    EXPECT_TRUE(f.host().take_tapped_events().empty());

    f.w.res_mut<net::PlayedTimeAnswer>()->answer = net::PlayedTimeAnswer::Answer{90061, 61};
    ASSERT_TRUE(f.w.run_system(bridge).has_value());
    // The second run finds the answer already used. Were it left in place, the event would fire
    // again on each run.
    ASSERT_TRUE(f.w.run_system(bridge).has_value());
    const auto events = f.host().take_tapped_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, "TIME_PLAYED_MSG");
    EXPECT_EQ(events[0].second,
              (std::vector<quarnel_ui::script::types::ScriptValue>{int64_t(90061), int64_t(61)}));
}

TEST(ChatFeedTables, ChatTypesNamesAndFlags) {
    struct Case {
        uint8_t type;
        std::optional<ChatEventKind> kind;
        bool named;
    };
    // The last column tells whether the sender's name must be known before delivery. Monster and
    // system kinds do without it. Types 26 and 89 share one kind, and numbers without a kind, such
    // as 9, 15 and 94, need no name either.
    const Case cases[] = {
        {0, ChatEventKind::Say, true},          {8, ChatEventKind::Emote, true},
        {9, std::nullopt, false},               {10, ChatEventKind::System, false},
        {13, ChatEventKind::MonsterEmote, false}, {14, ChatEventKind::Channel, true},
        {20, ChatEventKind::Afk, true},         {22, ChatEventKind::Ignored, true},
        {26, ChatEventKind::MonsterWhisper, false}, {89, ChatEventKind::MonsterWhisper, false},
        {84, ChatEventKind::BgSystemHorde, false}, {87, ChatEventKind::RaidLeader, true},
        {91, ChatEventKind::Filtered, false},   {93, ChatEventKind::BattlegroundLeader, true},
        {15, std::nullopt, false},              {94, std::nullopt, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kind_of_chat_type(c.type), c.kind) << int(c.type);
        EXPECT_EQ(needs_name(c.type), c.named) << int(c.type);
    }
    EXPECT_EQ(language_name(33), "Gutterspeak");
    EXPECT_EQ(language_name(0), "");
    // An unlisted language yields an empty text, as does an unlisted chat tag below, so the event
    // argument stays a string.
    EXPECT_EQ(language_name(4), "");
    EXPECT_EQ(flags_text(2), "DND");
    EXPECT_EQ(flags_text(4), "");
}

}  // namespace
}  // namespace ui_chat_feed_test
