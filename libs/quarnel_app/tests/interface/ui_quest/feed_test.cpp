// The quest-giver dialog over a real interpreter: each stage pushed with its event, items that wait
// for their templates, the completion sound and the queued messages shown once, one push per change,
// a giver switch, a reload that hears of the open dialog again, and closing. Beside it the reward
// spell as the dialog and the quest log's details show it, and the background of book and object
// givers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_quest/feed.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_app/interface/ui_quest/reward_spell.hpp"
#include "quarnel_app/interface/ui_quest_log/entries.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/sound/sound.hpp"

namespace interface_ui_quest_feed_test_file {

namespace {

using namespace quarnel_app::ui_unit::unit_app;
namespace uq = quarnel_app::ui_quest;
namespace qm = quarnel_protocol::messages::quest;
namespace qs = quarnel_ui::script::quest;
using Events = std::vector<std::string>;

// The tests feed these guids to code that sorts givers by kind. Both are creature guids: the name
// test takes a creature entry out of kBoar, and the background test expects no page material and
// no query for it.
constexpr uint64_t kBoar = 0xF130000100000001ull, kWolf = 0xF130000200000002ull;
// An object guid carries its template id inside it. Dropping the top 16 and the low 24 bits of
// kChest leaves 3, the id the chest's template is inserted under below. An item guid carries no
// such id, so kBook needs a callback that turns it into item 80.
constexpr uint64_t kChest = 0xF110000003000007ull, kBook = 0x4000000000000044ull;

// Passed to only() as a filter, so the tests can compare exact event lists while other events of
// the same frame are ignored. A quest event missing from this list would go unnoticed by every
// test that uses it.
const std::vector<std::string_view> kQuestEvents = {"QUEST_GREETING", "QUEST_DETAIL", "QUEST_PROGRESS",
                                                    "QUEST_COMPLETE", "QUEST_ITEM_UPDATE", "QUEST_FINISHED"};

// Quest ids are handed out from 100 in the order of the entries, so the first title is quest 100,
// the second 101. The plug-in test relies on that when it expects quest 100 to be queried. The
// pairs are taken by value so that their titles can be moved out.
qm::QuestGiverList greeting(uint64_t npc, std::vector<std::pair<uint32_t, std::string>> icons_titles) {
    qm::QuestGiverList g;
    g.npc = npc;
    g.greeting = "Well met, $N.";
    uint32_t quest = 100;
    for (auto& [icon, title] : icons_titles) g.entries.push_back({quest++, icon, 5, std::move(title)});
    return g;
}

// The reward spell 999 is in no spell table of these tests, so a pushed view can hold nothing but
// its id. The money is left to the caller because one test passes a word with all bits set.
qm::QuestDetails detail(uint64_t npc, uint32_t money) {
    qm::QuestDetails d;
    d.npc = npc;
    d.quest = 7;
    d.title = "Boar Hunt";
    d.details = "Slay them.";
    d.objectives = "Ten boars.";
    d.money = money;
    d.reward_spell = 999;
    return d;
}

// No spell word is set here, so a test that needs one sets it on the returned offer. The money of
// 250 is checked after the push.
qm::QuestOfferReward offer(uint64_t npc, std::vector<qm::QuestRewardItem> rewards) {
    qm::QuestOfferReward o;
    o.npc = npc;
    o.quest = 7;
    o.title = "Boar Hunt";
    o.offer_text = "Well done.";
    o.rewards = std::move(rewards);
    o.money = 250;
    return o;
}

// Runs the feed system alone, without the quest plug-in: state is written straight into the
// QuestGiver resource and nothing turns interface actions into commands. Tests change the giver,
// run a frame through quest_events(), then read shown().
struct QuestApp : UnitApp {
    // Both ends live in the fixture. As a member it is built before the constructor's body, which
    // hands a copy of the sender to the NetCommands resource, while the receiver stays here for
    // item_queries().
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    QuestApp() {
        w.init_resource<uq::QuestGiver>();
        w.init_resource<quarnel_app::items::Items>();
        w.insert_resource(qnet::NetCommands{channel.first});
        app.add_systems(engine::Update, engine::system<&uq::feed_quest>("quarnel_app::ui_quest::feed_quest"));
        globals();
    }
    // These strings live in the interpreter, not in the world, so they have to be set again after
    // install(). ERR_QUEST_NO_SUCH_GLOBAL is not among them, and the message test depends on that.
    void globals() {
        run("ERR_QUEST_LOG_FULL = 'Your quest log is full.' ERR_QUEST_ALREADY_ON = 'You are already on that quest.'");
    }
    uq::QuestGiver& giver() { return *w.res_mut<uq::QuestGiver>(); }
    void open(uint64_t npc, uq::QuestView view) { giver().open(npc, std::move(view)); }
    // This is the state last pushed to the interpreter, not the giver's own state. After a change
    // it is out of date until a frame has run, and it is empty while no dialog is shown, so check
    // it before dereferencing.
    const auto& shown() { return vm().model_mut()->quest; }
    // Every call runs one whole frame. Calling it twice in a row therefore tests that the second
    // frame pushes nothing.
    Events quest_events() { return only(frame(), kQuestEvents); }
    // The item queries sent since the last call (the giver's name is asked for beside them).
    std::vector<std::string> item_queries() {
        std::vector<std::string> out;
        // Draining removes commands of other kinds as well, so nothing sent before this call can
        // be looked at afterwards.
        while (auto c = channel.second.try_recv())
            if (c->kind() == qnet::ClientCommandKind::ItemQuery) out.push_back(c->debug());
        return out;
    }
};

// One giver is taken through all four stages. Each open() only replaces the stored view; the frame
// inside quest_events() is what compares and pushes it, so the checks on shown() have to follow
// that call.
TEST(QuestFeed, EachStageIsPushedWithItsEventAndClosingFinishesOnce) {
    QuestApp t;
    EXPECT_TRUE(t.quest_events().empty()) << "no dialog and nothing pushed before: nothing fires";

    // The icon decides the list: 3 and 4 go to the active titles, 2 and 5 to the available ones.
    // Each list keeps the order of the message, so Tusks comes before Bones although two active
    // quests stand between them.
    t.open(kBoar, greeting(kBoar, {{2, "Tusks"}, {3, "Hides"}, {4, "Snouts"}, {5, "Bones"}}));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_GREETING"});
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->active_titles, (std::vector<std::string>{"Hides", "Snouts"}));
    EXPECT_EQ(t.shown()->available_titles, (std::vector<std::string>{"Tusks", "Bones"}));
    // Searching backwards from position 0 makes this a prefix test, so whatever takes the place of
    // $N is not compared.
    EXPECT_EQ(t.shown()->greeting_text.rfind("Well met, ", 0), 0u);
    EXPECT_TRUE(t.quest_events().empty()) << "an unchanged dialog is not pushed again";

    t.open(kBoar, detail(kBoar, 0xFFFFFFFFu));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_DETAIL"});
    EXPECT_EQ(t.shown()->title, "Boar Hunt");
    EXPECT_EQ(t.shown()->objective_text, "Ten boars.");
    EXPECT_EQ(t.shown()->reward_money, 0u) << "a money word with every bit set is no reward";
    EXPECT_EQ(t.shown()->reward_spell, (qs::QuestRewardSpell{{}, {}, 999, false})) << "unknown spell: its id only";
    // The view is still the same giver's, but nothing of the greeting stage may be left in it.
    EXPECT_EQ(t.shown()->greeting_text, "");

    qm::QuestRequestItems progress;
    progress.npc = kBoar;
    progress.quest = 7;
    progress.title = "Boar Hunt";
    progress.request_text = "Any luck?";
    progress.required_money = 40;
    progress.completable = true;
    t.open(kBoar, progress);
    EXPECT_EQ(t.quest_events(), Events{"QUEST_PROGRESS"});
    EXPECT_EQ(t.shown()->text, "Any luck?");
    EXPECT_EQ(t.shown()->required_money, 40u);
    EXPECT_TRUE(t.shown()->completable);
    // The detail stage before this one showed spell 999, so an empty value proves that the reward
    // did not carry over.
    EXPECT_EQ(t.shown()->reward_spell, std::nullopt);

    qm::QuestOfferReward done = offer(kBoar, {});
    // Two different ids tell the two words apart: a view built from reward_spell would show 998
    // and fail the check for 997.
    done.reward_spell = 998;
    done.spell_cast = 997;
    t.open(kBoar, done);
    EXPECT_EQ(t.quest_events(), Events{"QUEST_COMPLETE"});
    EXPECT_EQ(t.shown()->stage, 3u);
    EXPECT_EQ(t.shown()->reward_money, 250u);
    EXPECT_EQ(t.shown()->reward_spell, (qs::QuestRewardSpell{{}, {}, 997, false})) << "the offer's second spell word";

    // No event is queued by hand here. The feed has to notice that a dialog it pushed earlier is
    // gone, which is also why the very first frame of this test, with nothing pushed yet, fires
    // nothing.
    t.giver().clear();
    EXPECT_EQ(t.quest_events(), Events{"QUEST_FINISHED"});
    EXPECT_EQ(t.shown(), std::nullopt);
    EXPECT_TRUE(t.quest_events().empty()) << "closed stays closed without a second QUEST_FINISHED";
}

TEST(QuestFeed, AnItemWaitsForItsTemplateAndIsPushedAgainWhenItArrives) {
    QuestApp t;
    // The reward is item 50, twice. Both numbers come from the message and are shown at once; the
    // name, link and the rest need the item's template.
    t.open(kBoar, offer(kBoar, {{50, 2, 0}}));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_COMPLETE"});
    ASSERT_EQ(t.shown()->rewards.size(), 1u);
    EXPECT_EQ(t.shown()->rewards[0], (qs::QuestItemView{{}, {}, {}, 2, 1, 50, true}));
    // The query is sent during the frame above, so the order matters: first quest_events(), then
    // item_queries(). The next pair repeats this to show that an unanswered query is not sent
    // again on each frame.
    EXPECT_EQ(t.item_queries().size(), 1u) << "the item is asked for";
    EXPECT_TRUE(t.quest_events().empty());
    EXPECT_TRUE(t.item_queries().empty()) << "and asked for once";

    quarnel_app::items::ItemInfo tusk;
    tusk.name = "Tusk";
    tusk.quality = 7;
    // Writing into the cache stands for the server's answer. The giver's view is untouched, so the
    // feed must find the change by building the dialog again from view and cache.
    t.w.res_mut<quarnel_app::items::Items>()->cache.insert(50, tusk);
    // The stage is the same as before, so the event is the item update and not a second
    // QUEST_COMPLETE.
    EXPECT_EQ(t.quest_events(), Events{"QUEST_ITEM_UPDATE"});
    EXPECT_EQ(t.shown()->rewards[0].name, "Tusk");
    EXPECT_EQ(t.shown()->rewards[0].quality, 7u);
    EXPECT_EQ(t.shown()->rewards[0].link, "|cffffffff|Hitem:50:0:0:0|h[Tusk]|h|r") << "quality 7 has no own colour";
    EXPECT_TRUE(t.quest_events().empty());
}

TEST(QuestFeed, TheGiversNameArrivingRefreshesTheDialog) {
    QuestApp t;
    t.open(kBoar, detail(kBoar, 10));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_DETAIL"});
    quarnel_app::names::CreatureRecord boar;
    boar.name = "Old Tusker";
    // Names are cached by creature entry and not by guid, so the entry is taken out of the giver's
    // guid first. With the raw guid as key the dialog would never find the name.
    t.w.res_mut<quarnel_app::names::NameCache>()->creatures.insert(*qnet::guid_creature_entry(kBoar), boar);
    // Neither the stage nor an item has changed. The name alone is enough for a new push, and it
    // is reported by the same event as an item's template.
    EXPECT_EQ(t.quest_events(), Events{"QUEST_ITEM_UPDATE"});
    EXPECT_TRUE(t.quest_events().empty());
}

// Three messages take three ways: the full log goes to the error event, the key without a global
// string vanishes, and the quest already taken becomes a chat line. The filter includes
// UI_INFO_MESSAGE, so the exact list also shows that the third raises no such event.
TEST(QuestFeed, TheCompletionSoundAndTheQueuedMessagesAreShownOnce) {
    QuestApp t;
    t.giver().completed = true;
    t.giver().push_message({{}, "ERR_QUEST_LOG_FULL"});
    t.giver().push_message({{}, "ERR_QUEST_NO_SUCH_GLOBAL"});
    t.giver().push_message({{}, "ERR_QUEST_ALREADY_ON"});
    EXPECT_EQ(only(t.frame(), {"UI_ERROR_MESSAGE", "UI_INFO_MESSAGE"}),
              Events{"UI_ERROR_MESSAGE Your quest log is full."});
    EXPECT_EQ(t.chat_lines(), std::vector<std::string>{"You are already on that quest."});
    const auto kit = quarnel_ui::script::sound::SoundRequest::kit("QUESTCOMPLETED");
    // Taking the sounds empties the interpreter's list, so the result is kept in a variable here,
    // and the count after the second frame covers only what that frame added.
    const auto sounds = t.vm().take_sounds();
    EXPECT_EQ(std::ranges::count(sounds, kit), 1);
    // The feed itself has to reset the flag and empty the queue; otherwise the next frame would
    // play and print everything again.
    EXPECT_FALSE(t.giver().completed);
    EXPECT_TRUE(t.giver().messages.empty());

    EXPECT_TRUE(only(t.frame(), {"UI_ERROR_MESSAGE"}).empty());
    EXPECT_EQ(std::ranges::count(t.vm().take_sounds(), kit), 0);
}

TEST(QuestFeed, ANewInterpreterHearsOfTheOpenDialogAgain) {
    QuestApp t;
    t.open(kBoar, detail(kBoar, 10));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_DETAIL"});
    // The interpreter is replaced and its model starts empty, while the QuestGiver resource stays
    // in the world with the dialog still open.
    t.install();
    t.globals();
    EXPECT_EQ(t.shown(), std::nullopt);
    // The new interpreter gets the full stage event, although the giver's view has not changed
    // since the last push.
    EXPECT_EQ(t.quest_events(), Events{"QUEST_DETAIL"});
    ASSERT_TRUE(t.shown());
    EXPECT_EQ(t.shown()->title, "Boar Hunt");
}

TEST(QuestFeed, AnotherGiverFinishesTheOldDialogAndDropsItsQueuedActions) {
    QuestApp t;
    t.open(kBoar, greeting(kBoar, {{2, "Tusks"}}));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_GREETING"});
    t.open(kBoar, detail(kBoar, 10));
    EXPECT_EQ(t.quest_events(), Events{"QUEST_DETAIL"}) << "same giver: the new stage's event alone";

    t.open(kWolf, detail(kWolf, 10));
    // This runs before the next frame, while the interpreter still shows the boar's dialog. The
    // queued decline therefore belongs to the old giver, and the feed must drop it when it pushes
    // the wolf's. With a frame in between, the decline would be the wolf's.
    t.run("DeclineQuest()");
    // The finish comes first, so the interface closes the old dialog before it opens the new one.
    EXPECT_EQ(t.quest_events(), (Events{"QUEST_FINISHED", "QUEST_DETAIL"}));
    EXPECT_TRUE(t.vm().take_quest_actions().empty()) << "the decline was meant for the boar";
}

// Follows the whole way through the plug-in: the event is dispatched to its handler, which opens
// the giver; the feed pushes the dialog; the script picks a quest; the input side sends the query.
TEST(QuestPlugin, AServerGreetingReachesTheInterfaceAndItsSelectionTheServer) {
    UnitApp t;
    auto [to_server, from_client] = engine::unbounded<qnet::ClientCommand>();
    t.w.insert_resource(qnet::NetCommands{to_server});
    t.app.add_plugin(uq::UiQuestPlugin{});
    // The feed is ordered before the input within a frame, so actions are handled against a dialog
    // that is already up to date.
    t.app.configure_sets(engine::Update, engine::sets({quarnel_app::UiFeed, quarnel_app::UiInput}).chain());
    std::vector<quarnel_protocol::events::SessionEvent> events;
    events.emplace_back(quarnel_protocol::events::SessionEventKind::QuestGreeting, greeting(kBoar, {{2, "Tusks"}}));
    quarnel_app::net::handlers::dispatch(t.w, std::move(events));
    EXPECT_EQ(only(t.frame(), kQuestEvents), Events{"QUEST_GREETING"});

    // The script counts the available titles from 1. Index 1 is Tusks, the first entry of
    // greeting(), and so quest 100.
    t.run("SelectAvailableQuest(1)");
    // The script call only queues the action; it takes another frame for the input system to turn
    // it into a command.
    t.frame();
    std::vector<std::string> sent;
    while (auto c = from_client.try_recv())
        if (c->kind() == qnet::ClientCommandKind::QuestgiverQuery) sent.push_back(c->debug());
    EXPECT_EQ(sent, std::vector{qnet::ClientCommand::make<qnet::ClientCommandKind::QuestgiverQuery>(kBoar, 100u).debug()});
}

TEST(QuestFeed, BooksAndObjectsShowTheirPageMaterial) {
    namespace ent = quarnel_app::entities;
    // Everything the lookup reads is local here and handed over by pointer through
    // MaterialSources, so these objects must live as long as the struct is used.
    quarnel_app::go_templates::GameObjectTemplates objects;
    std::array<int32_t, 24> data{};
    data[2] = 4;
    objects.insert(3, 2, "Chest", data);  // a quest giver object's page material is its third value
    const std::array<quarnel_formats::page_text_material::PageTextMaterialCatalog::Pair, 2> rows = {
        std::pair{4u, std::string("Parchment")}, std::pair{5u, std::string("Bronze")}};
    const ent::PageMaterials pages{quarnel_formats::page_text_material::PageTextMaterialCatalog::from_rows(rows)};
    quarnel_app::items::Items items;
    quarnel_app::items::ItemInfo book;
    book.page_material = 5;
    items.cache.insert(80, book);

    uq::MaterialSources from;
    from.objects = &objects;
    from.pages = &pages;
    from.items = &items;
    // Knows one item only. For any other item guid it returns nothing, which gives the fourth case
    // below an item giver without an entry.
    from.item_entry = [](uint64_t guid) -> std::optional<uint32_t> {
        return guid == kBook ? std::optional<uint32_t>(80) : std::nullopt;
    };
    struct Case {
        uint64_t giver;
        std::optional<std::string> material;
    };
    // The chest goes from guid to template 3, whose value 4 names the row Parchment. The book goes
    // from guid to item 80, whose page material 5 names Bronze. A creature and an unknown item end
    // without a material.
    for (const Case& c : {Case{kChest, "Parchment"}, Case{kBook, "Bronze"}, Case{kBoar, std::nullopt},
                          Case{0x4000000000000055ull, std::nullopt}})
        EXPECT_EQ(uq::background_material(c.giver, from), c.material) << std::hex << c.giver;
    from.pages = nullptr;
    EXPECT_EQ(uq::background_material(kChest, from), std::nullopt) << "without the page materials";

    // The giver's template is asked for even while the page materials are not loaded.
    auto [to_server, from_client] = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{to_server};
    const quarnel_app::go_templates::GameObjectTemplates no_objects;
    const quarnel_app::items::Items no_items;
    // Both tables are now empty and the page materials are still null, so each lookup fails twice
    // over and only the query it sends can be observed.
    from.objects = &no_objects;
    from.items = &no_items;
    from.commands = &commands;
    // The channel is drained for each giver, so the comparison shows that each sends exactly one
    // query and that it is of the kind that fits its guid.
    for (const auto& [giver, query] : {std::pair{kChest, qnet::ClientCommandKind::GameObjectQuery},
                                       std::pair{kBook, qnet::ClientCommandKind::ItemQuery}}) {
        EXPECT_EQ(uq::background_material(giver, from), std::nullopt);
        std::vector<qnet::ClientCommandKind> sent;
        while (auto c = from_client.try_recv()) sent.push_back(c->kind());
        EXPECT_EQ(sent, std::vector{query}) << std::hex << giver;
    }
}

TEST(QuestFeed, ACreatureGiverAsksForNoItemTemplate) {
    QuestApp t;
    t.open(kBoar, detail(kBoar, 10));
    t.frame();
    EXPECT_EQ(t.shown()->background_material, std::nullopt);
    // detail() has no reward items, so an item query here could only come from looking up the
    // background for a giver that is not an item.
    EXPECT_TRUE(t.item_queries().empty());
}

TEST(QuestRewardSpell, TheSpellTablesNameAndIconAndTheTradeSkillBit) {
    quarnel_formats::spells::Displays displays;
    quarnel_formats::spells::SpellDisplay smelt;
    smelt.id = 2656;
    smelt.name = "Smelting";
    smelt.icon = "Interface\\Icons\\Spell_Fire_FlameBlades";
    // The only attribute set in either spell, and what makes the last field of the view true for
    // 2656 and false for 133.
    smelt.attributes = 0x20;
    displays.insert(2656, smelt);
    quarnel_formats::spells::SpellDisplay bolt;
    bolt.id = 133;
    bolt.name = "Fireball";
    displays.insert(133, bolt);
    const quarnel_app::ui_action::Spells spells{quarnel_formats::spells::SpellCatalog::from_displays(displays), {}};

    struct Case {
        uint32_t id;
        const quarnel_app::ui_action::Spells* table;
        std::optional<qs::QuestRewardSpell> view;
    };
    // Id 0 means no reward and gives no view at all. An id missing from the table and a missing
    // table give the same view, with the id alone, so the interface still learns that there is a
    // spell.
    const std::vector<Case> cases = {
        {0, &spells, std::nullopt},
        {2656, &spells, qs::QuestRewardSpell{"Smelting", "Interface\\Icons\\Spell_Fire_FlameBlades", 2656, true}},
        {133, &spells, qs::QuestRewardSpell{"Fireball", std::nullopt, 133, false}},
        {77, &spells, qs::QuestRewardSpell{std::nullopt, std::nullopt, 77, false}},
        {133, nullptr, qs::QuestRewardSpell{std::nullopt, std::nullopt, 133, false}},
    };
    for (const Case& c : cases) EXPECT_EQ(uq::reward_spell_view(c.id, c.table), c.view) << c.id;

    // The quest log's detail shows the same view of its template's reward spell, through its feed too.
    UnitApp log_app;
    log_app.app.add_plugin(quarnel_app::ui_quest_log::UiQuestLogPlugin{});
    log_app.w.init_resource<quarnel_app::items::Items>();
    log_app.w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(displays), {}});
    // The value 42 at index 198 of the player's fields puts quest 42 into the log, matching the
    // template inserted below.
    log_app.spawn(0x10, with(with(unit_pairs(0x10, true, 100, 60), 198, 42u), 199, 0u), true);
    qm::QuestTemplate logged;
    logged.id = 42;
    logged.title = "Smelt";
    logged.reward_spell = 2656;
    log_app.w.res_mut<quarnel_app::ui_quest_log::QuestLog>()->insert_template(logged);
    log_app.frame();
    const auto& entries = log_app.vm().model_mut()->quest_log->entries;
    // One quest gives two rows, and it is the second that carries the detail. The size is asserted
    // first because the next lines index into the list.
    ASSERT_EQ(entries.size(), 2u);
    ASSERT_TRUE(entries[1].detail);
    EXPECT_EQ(entries[1].detail->reward_spell, uq::reward_spell_view(2656, &spells));

    qm::QuestTemplate t;
    t.reward_spell = 2656;
    const quarnel_app::items::Items items;
    const quarnel_app::world_state::WorldStates states;
    // The sources passed as null are not needed for the reward spell; the spell table alone
    // decides it.
    const auto d = quarnel_app::ui_quest_log::build_detail(t, states, nullptr, items, nullptr, &spells, nullptr);
    EXPECT_EQ(d.reward_spell, uq::reward_spell_view(2656, &spells));
    t.reward_spell = 0;
    EXPECT_EQ(quarnel_app::ui_quest_log::build_detail(t, states, nullptr, items, nullptr, &spells, nullptr).reward_spell,
              std::nullopt);
}

}  // namespace
}  // namespace interface_ui_quest_feed_test_file
