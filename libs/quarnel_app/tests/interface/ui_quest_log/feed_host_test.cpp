// The quest log feed over a real interpreter: one push per change, the progress line and the
// quest's watch index, and no push for an unchanged log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_items/feed_world.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/quest/state.hpp"

namespace ui_quest_log_feed_host_test {
namespace {

using namespace quarnel_app::ui_unit::unit_app;
using quarnel_app::ui_quest_log::QuestLog;

using Events = std::vector<std::string>;
constexpr uint64_t kMe = 0x10;

// The player's fields with quest 42 in slot 0 and its first counter at `kills`.
Pairs with_quest(uint8_t kills, uint8_t state = 0) {
    // Field 198 holds the quest id and field 199 packs the counter into the low byte and the state
    // into the top byte: 10 kills with state 1 give 0x0100000A. The cast comes before the shift so
    // that a large state cannot overflow a signed int.
    return with(with(unit_pairs(kMe, true, 100, 60), 198, 42u), 199, uint32_t(kills) | (uint32_t(state) << 24));
}

// A log with one quest whose player, texts and template are in place before the first frame. No
// creature name is supplied, so the objective reads "...".
struct LogHostApp : UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    LogHostApp() {
        app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        spawn(kMe, with_quest(3), true);
        run("QUEST_MONSTERS_KILLED = '%s slain: %d/%d' ERR_QUEST_OBJECTIVE_COMPLETE_S = '%s completed.'");
        quarnel_protocol::messages::quest::QuestTemplate t;
        t.id = 42;
        t.title = "Boars";
        t.objectives[0] = {100, 10, 0, 0, {}};
        w.res_mut<QuestLog>()->insert_template(t);
    }
    // Filters the frame's events to the three this feed is tested for, keeping their order.
    Events quest_events() { return only(frame(), {"QUEST_LOG_UPDATE", "UI_INFO_MESSAGE", "QUEST_WATCH_UPDATE"}); }
};

TEST(QuestLogFeedHost, PushesOncePerChangeWithProgressAndWatchIndex) {
    LogHostApp t;
    // The 3 kills already present on the first frame are not announced as progress; just the log
    // update goes out.
    EXPECT_EQ(t.quest_events(), Events{"QUEST_LOG_UPDATE"});
    const auto& log = *t.vm().model_mut()->quest_log;
    // Quest 42 is the second entry, at index 1. Counted from 1 that is the 2 in the watch event.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[1].objectives.at(0).text, "... slain: 3/10");
    EXPECT_EQ((t.w.res<QuestLog>()->shown_slots), (std::vector<std::pair<uint32_t, uint8_t>>{{42, 0}}));
    EXPECT_TRUE(t.quest_events().empty()) << "an unchanged log pushes nothing";

    t.set(kMe, with_quest(4));
    EXPECT_EQ(t.quest_events(), (Events{"QUEST_LOG_UPDATE", "UI_INFO_MESSAGE ... slain: 4/10", "QUEST_WATCH_UPDATE 2"}));

    // A jump from 4 to 10 in one change gives a single progress line, followed by the completion
    // line.
    t.set(kMe, with_quest(10, 1));
    EXPECT_EQ(t.quest_events(),
              (Events{"QUEST_LOG_UPDATE", "UI_INFO_MESSAGE ... slain: 10/10", "UI_INFO_MESSAGE Boars completed.",
                      "QUEST_WATCH_UPDATE 2"}));
}

TEST(QuestLogFeedHost, TheWatchIndexIsAnIntegerArgument) {
    LogHostApp t;
    // Takes the first push, so the events read later belong to the kill alone.
    t.frame();
    t.set(kMe, with_quest(4));
    // Updates the app directly and reads the tapped events raw, because the strings used in the
    // test above cannot tell an integer 2 from a floating-point one.
    t.app.update();
    std::vector<std::vector<quarnel_ui::script::types::ScriptValue>> watched;
    for (auto& [name, args] : t.vm().take_tapped_events())
        if (name == "QUEST_WATCH_UPDATE") watched.push_back(std::move(args));
    EXPECT_EQ(watched, (std::vector<std::vector<quarnel_ui::script::types::ScriptValue>>{{int64_t{2}}}));
}

// Item objectives count what the player carries in the world's own objects.
TEST(QuestLogFeedHost, ItemObjectivesCountTheCarriedStacks) {
    LogHostApp t;
    namespace fw = quarnel_app::ui_items::feed_world;
    t.run("QUEST_ITEMS_NEEDED = '%s: %d/%d'");
    quarnel_protocol::messages::quest::QuestTemplate quest;
    quest.id = 42;
    quest.title = "Boars";
    quest.objectives[0] = {100, 10, 0, 0, {}};
    quest.objectives[1] = {0, 0, 777, 5, {}};
    // Replaces the template from the constructor under the same id, before any frame has run,
    // adding the item objective beside the creature.
    t.w.res_mut<QuestLog>()->insert_template(quest);
    quarnel_protocol::messages::items::ItemInfo pelt;
    pelt.name = "Pelt";
    t.w.init_resource<quarnel_app::items::Items>();
    t.w.res_mut<quarnel_app::items::Items>()->insert_template(777, pelt);
    constexpr uint64_t kPelts = 0x4000000000000077ull;
    // A stack of 3 in the world. It counts once the player's pack points to it, which the next
    // step sets up.
    fw::add_item(t.w, kPelts, fw::item_fields(777, 3));
    // The item's GUID takes two neighbouring 32-bit fields, low half first: 0x77, then 0x40000000.
    t.set(kMe, with(with(with_quest(3), fw::pack_field(0), uint32_t(kPelts)), uint16_t(fw::pack_field(0) + 1),
                    uint32_t(kPelts >> 32)));
    t.frame();
    const auto& entries = t.vm().model_mut()->quest_log->entries;
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_EQ(entries[1].objectives.size(), 2u);
    // The 3 is the stack's size, not the number of stacks, against the 5 that the template
    // requires.
    EXPECT_EQ(entries[1].objectives[1].text, "Pelt: 3/5");
}

}  // namespace
}  // namespace ui_quest_log_feed_host_test
