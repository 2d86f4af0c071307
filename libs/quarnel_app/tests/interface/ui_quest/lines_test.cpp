// The quest information lines: the coin text, what each kind of line waits for and when it is
// dropped, and the feed over a real interpreter (lines behind a waiting one, a template that arrives
// later, the accepted line of a quest newly in the log, the session's end).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace ui_quest_lines_test {
namespace {

using namespace quarnel_app::ui_unit::unit_app;
namespace lines = quarnel_app::ui_quest::lines;
namespace ev = quarnel_protocol::events;
using quarnel_app::items::Items;
using quarnel_app::ui_action::UiError;
using quarnel_app::ui_quest_log::QuestLog;
using lines::Outcome;
using lines::QuestLine;
using lines::QuestLines;
using QuestTemplate = quarnel_protocol::messages::quest::QuestTemplate;

// A next quest other than 0 marks a quest that leads on, and its completed line is dropped. The
// default of 0 makes a quest that ends its chain.
QuestTemplate quest(uint32_t id, std::string title, uint32_t next = 0) {
    QuestTemplate t;
    t.id = id;
    t.title = std::move(title);
    t.next_in_chain = next;
    return t;
}

quarnel_protocol::messages::items::ItemInfo item(std::string name, uint32_t quality) {
    quarnel_protocol::messages::items::ItemInfo info;
    info.name = std::move(name);
    info.quality = quality;
    return info;
}

// The returned function owns the table, so it can outlive the call. The transparent comparison
// lets find() take the string view without building a string, and a missing word comes back as no
// value.
quarnel_app::ui_action::TemplateLookup words(std::map<std::string, std::string, std::less<>> table) {
    return [table = std::move(table)](std::string_view key) -> std::optional<std::string> {
        if (const auto it = table.find(key); it != table.end()) return it->second;
        return std::nullopt;
    };
}

// Gold is 10000 copper and silver is 100, so 12345 splits into 1, 23 and 45. Parts that are zero
// are left out, as the silver of 10005 is, and 0 copper gives an empty text. The largest value
// leaves 7295 after its gold, which is 72 silver and 95 copper.
TEST(QuestLineCoins, PartsInOrderWithTheirWords) {
    const auto coins = words({{"GOLD", "Gold"}, {"SILVER", "Silver"}, {"COPPER", "Copper"}});
    const std::pair<uint32_t, std::string> cases[] = {
        {12345, "1 Gold, 23 Silver, 45 Copper"}, {10000, "1 Gold"},       {5, "5 Copper"},
        {10005, "1 Gold, 5 Copper"},             {100, "1 Silver"},       {0, ""},
        {4294967295u, "429496 Gold, 72 Silver, 95 Copper"},
    };
    for (const auto& [copper, want] : cases) EXPECT_EQ(lines::coin_text(copper, coins), want) << copper;
    // The space after the number is written even when the word is missing, hence the blank before
    // each comma and at the end.
    EXPECT_EQ(lines::coin_text(10203, words({})), "1 , 2 , 3 ") << "a missing word is empty";
}

// Holds caches in three states: a template that is present (quests 1 and 2, item 100), an id known
// to have none (quest 4, item 101), and an id not in the cache (quests 9 and 10, item 102). They
// lead to a shown line, a dropped line and a waiting line.
struct Resolver {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    // Built from the channel above, so the order of these two members matters.
    qnet::NetCommands commands{channel.first};
    QuestLog log;
    Items items;
    Resolver() {
        log.insert_template(quest(1, "Known"));
        log.insert_template(quest(2, "Chained", 3));
        log.templates.cache.insert(4, std::nullopt);
        items.insert_template(100, item("Blade", 3));
        items.insert_template(101, std::nullopt);
    }
    // Only the copper word is given, which is enough for the money case of 7.
    Outcome resolve(uint32_t kind, uint32_t value) {
        return lines::resolve({kind, value}, log, items, &commands, words({{"COPPER", "Copper"}}));
    }
    // Counting empties the channel, so each call reports what was sent since the one before.
    size_t sent() {
        size_t n = 0;
        while (channel.second.try_recv()) ++n;
        return n;
    }
};

TEST(QuestLineResolve, EachKindShowsWaitsOrDrops) {
    Resolver r;
    struct Case {
        const char* name;
        uint32_t kind, value;
        Outcome want;
    };
    // The rows run in order on one resolver, and what has been asked for is remembered between
    // them. Quest 9 is looked at for both the accepted and the completed line but asked for once.
    const Case cases[] = {
        {"accepted", lines::Accepted, 1, UiError::s("ERR_QUEST_ACCEPTED_S", "Known")},
        {"accepted, unknown quest", lines::Accepted, 4, lines::Dropped{}},
        {"accepted, not cached", lines::Accepted, 9, lines::Pending{}},
        {"completed", lines::Completed, 1, UiError::s("ERR_QUEST_COMPLETE_S", "Known")},
        {"completed, leads on", lines::Completed, 2, lines::Dropped{}},
        {"completed, not cached", lines::Completed, 9, lines::Pending{}},
        {"experience", lines::Experience, 250, UiError{{int64_t{250}}, "ERR_QUEST_REWARD_EXP_I"}},
        {"money", lines::Money, 7, UiError::s("ERR_QUEST_REWARD_MONEY_S", "7 Copper")},
        {"item", lines::Item, 100,
         UiError::s("ERR_QUEST_REWARD_ITEM_S", "|cff0070dd|Hitem:100:0:0:0|h[Blade]|h|r")},
        {"item, unknown", lines::Item, 101, lines::Dropped{}},
        {"item, not cached", lines::Item, 102, lines::Pending{}},
        {"kind 5 reads as accepted", 5, 2, UiError::s("ERR_QUEST_ACCEPTED_S", "Chained")},
        {"kind 5, not cached", 5, 10, lines::Pending{}},
        {"kind 7 reads as accepted", 7, 1, UiError::s("ERR_QUEST_ACCEPTED_S", "Known")},
    };
    // Kind 5 with quest 2 shows its line although that quest leads on: the chain rule applies to
    // completed lines alone. Kinds without a rule of their own, like 5 and 7 here, fall back to
    // the accepted line.
    for (const auto& c : cases) EXPECT_EQ(r.resolve(c.kind, c.value), c.want) << c.name;
    EXPECT_EQ(r.sent(), 3u) << "one ask each for quests 9 and 10 and item 102";
    EXPECT_EQ(r.resolve(lines::Accepted, 9), Outcome{lines::Pending{}});
    EXPECT_EQ(r.sent(), 0u) << "a second look asks no more";
}

constexpr uint64_t kMe = 0x10;

// Uses both plug-ins, since the lines take quest titles from the quest log's resource. The
// player's unit is spawned as well, because its fields say which quests are in the log, and the
// format strings are set as globals in the interpreter.
struct LinesApp : UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    LinesApp() {
        app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{});
        app.add_plugin(quarnel_app::ui_quest::UiQuestPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        w.init_resource<Items>();
        spawn(kMe, unit_pairs(kMe, true, 100, 60), true);
        run("ERR_QUEST_ACCEPTED_S = 'Quest accepted: %s' ERR_QUEST_COMPLETE_S = '%s completed.' "
            "ERR_QUEST_REWARD_EXP_I = 'Experience gained: %d.' ERR_QUEST_REWARD_MONEY_S = 'Received %s.' "
            "ERR_QUEST_REWARD_ITEM_S = 'Received item: %s.' "
            "GOLD = 'Gold' SILVER = 'Silver' COPPER = 'Copper'");
    }
    void push(uint32_t kind, uint32_t value) { w.res_mut<QuestLines>()->push(kind, value); }
    // Returns a copy, so a result stays as it was when later frames remove lines.
    std::vector<QuestLine> waiting() { return w.res<QuestLines>()->lines; }
    // Runs a frame first and then takes the chat lines, so a second call shows only what that next
    // frame printed.
    std::vector<std::string> shown() {
        frame();
        return chat_lines();
    }
};

TEST(QuestLinesFeed, ReadyLinesShowBehindAWaitingOneUntilItsTemplateArrives) {
    LinesApp t;
    // Quest 42 and item 101 have no template yet, so the first and last lines wait. The two
    // between them need none and are shown in the first frame, in the order they were pushed.
    t.push(lines::Completed, 42);
    t.push(lines::Experience, 250);
    t.push(lines::Money, 12345);
    t.push(lines::Item, 101);
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Experience gained: 250.", "Received 1 Gold, 23 Silver, 45 Copper."}));
    // What is left keeps its order, and the frame after it prints nothing again.
    EXPECT_EQ(t.waiting(), (std::vector<QuestLine>{{lines::Completed, 42}, {lines::Item, 101}}));
    EXPECT_TRUE(t.shown().empty());

    // An empty template is an answer too: it says that the item does not exist. The line then
    // leaves the queue in silence and does not wait forever.
    t.w.res_mut<Items>()->insert_template(101, std::nullopt);
    t.w.res_mut<QuestLog>()->insert_template(quest(42, "Boars"));
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Boars completed."}));
    EXPECT_TRUE(t.waiting().empty()) << "the unknown item left without a line";
}

TEST(QuestLinesFeed, AQuestNewlyInTheLogIsAnnouncedOnceNamed) {
    LinesApp t;
    t.shown();  // the interpreter's first frame announces nothing
    // The fields are those of the spawned player plus 42 at index 198, so the new quest is the
    // only difference the feed can see.
    t.set(kMe, with(unit_pairs(kMe, true, 100, 60), 198, 42u));
    EXPECT_TRUE(t.shown().empty());
    // The line is queued as soon as the quest is in the log, but it waits because the log has no
    // template with its title.
    EXPECT_EQ(t.waiting(), (std::vector<QuestLine>{{lines::Accepted, 42}}));
    t.w.res_mut<QuestLog>()->insert_template(quest(42, "Boars"));
    EXPECT_EQ(t.shown(), (std::vector<std::string>{"Quest accepted: Boars"}));
}

TEST(QuestLinesFeed, TheSessionsEndEmptiesWaitingLines) {
    LinesApp t;
    t.push(lines::Accepted, 42);
    t.push(lines::Completed, 43);
    // Neither quest has a template, so a whole frame passes without removing a line. Both are
    // still there when the session ends.
    t.shown();
    ASSERT_EQ(t.waiting().size(), 2u);
    std::vector<ev::SessionEvent> v;
    v.push_back({ev::SessionEventKind::Disconnected, ev::Disconnected{"gone"}});
    // No frame runs between the dispatch and the check, so it is the handling of the disconnect
    // that empties the queue and not the feed.
    qnet::handlers::dispatch(t.w, std::move(v));
    EXPECT_TRUE(t.waiting().empty());
}

}  // namespace
}  // namespace ui_quest_lines_test
