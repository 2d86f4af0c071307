// The item template and item set feeds against a recording script host: an asked template is asked
// of the server once and pushed when its answer arrives; the views whose spell texts depend on the
// player are pushed again when the skills or spell modifiers change, and every cached one when the
// bind location moves; a reloaded interface is told the bind location and then only what it asks.
// An asked set is pushed at once, again as its members' names arrive, and is no longer watched once
// all are named; sets with player-dependent bonuses come back when the skills change. Last, the two
// systems over the installed script host.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/tests/interface/ui_items/item_view_tables.hpp"
#include "quarnel_app/interface/ui_items/item_views.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/installation/item_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::ui_items::feed::item_feeds_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace item_view_tables;

// The sword has the lower entry, and that shows in the expectations: a run that pushes both
// templates lists 3101 before 3201, even when the draught was asked first.
constexpr uint32_t kDraught = 3201, kSword = 3101;

// A script host that writes down every push, one line each, and holds what the interface would.
struct RecordingPort final : ItemViewPort {
    // Raising this number between two runs is how a test plays a reloaded interface, while the
    // feed's own state lives on in `Feeds`.
    uint64_t number = 1;
    std::vector<uint32_t> stat_asks, set_asks;
    std::vector<std::string> calls;
    // These two maps keep just the latest view per id, since a later push overwrites the earlier
    // one; the history and order of pushes are in `calls`.
    std::map<uint32_t, ItemTemplateView> templates;
    std::map<uint32_t, ItemSetView> sets;

    uint64_t session() const override { return number; }
    // Taking empties the list, so an ask is handed over a single time. A feed that cannot answer
    // it in that run has to remember it by itself.
    std::vector<uint32_t> take_item_stat_asks() override { return std::exchange(stat_asks, {}); }
    void set_item_template(uint32_t id, ItemTemplateView view) override {
        calls.push_back(fmt::format("template {}", id));
        templates[id] = std::move(view);
    }
    void set_bind_location(std::string_view name) override { calls.push_back(fmt::format("bind '{}'", name)); }
    std::vector<uint32_t> take_item_set_asks() override { return std::exchange(set_asks, {}); }
    void set_item_set(uint32_t id, ItemSetView view) override {
        calls.push_back(fmt::format("set {}", id));
        sets[id] = std::move(view);
    }
    // No global string is known to this host, so no text that a test expects can have come from
    // here.
    std::optional<std::string> global_text(std::string_view) const override { return std::nullopt; }

    // Joins the lines with "; " and clears them. An empty result therefore means that nothing was
    // pushed since the last take, and each expectation covers one run alone.
    std::string take() { return fmt::format("{}", fmt::join(std::exchange(calls, {}), "; ")); }
};

// The item queries sent to the server since the last take, by entry.
struct Sent {
    // Declared ahead of `commands`, which is built from its sending half: members are initialised
    // in the order of their declaration.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{channel.first};
    std::vector<uint32_t> take() {
        std::vector<uint32_t> entries;
        // Drains what is queued without waiting for more. Commands of other kinds are dropped
        // along the way, so a test learns nothing of them from this list.
        while (auto c = channel.second.try_recv())
            if (const auto* query = c->get<qnet::ClientCommandKind::ItemQuery>()) entries.push_back(std::get<0>(*query));
        return entries;
    }
};

// An answer with a name and, per spell, a row of its index, its id and five zeros: `{kHealSpell}`
// becomes the single row 0, 2001, 0, 0, 0, 0, 0. What is not set here keeps its default.
items::ItemInfo named(std::string name, std::vector<uint32_t> spells = {}) {
    items::ItemInfo info;
    info.name = std::move(name);
    for (size_t i = 0; i < spells.size(); ++i) info.spells.push_back({uint8_t(i), spells[i], 0, 0, 0, 0, 0});
    return info;
}

// Both feeds over the shared tables, a template cache and a player whose sword skill can change.
struct Feeds : ViewTables {
    RecordingPort port;
    Sent sent;
    items::Items cache;
    spell::mods::SpellModifiers mods;
    // Skill 50 counts as level 50 / 5 = 10 for the healing spell, which restores 100 at level 0
    // and one more per level. Hence the 110 that the tests see first.
    qnet::ObjectFields player = qnet::ObjectFields::from_pairs(skill_slot(kSwordSkill, 50, 0, 0));
    std::optional<std::string> bind_location;
    // Nothing here sets it back, so each run after a test has raised it reports changed modifiers
    // again. A test that goes on to expect a quiet run must lower it first.
    bool modifiers_changed = false;
    bool with_sets = true;
    // The two states are what the feeds remember from run to run, such as asks that still wait for
    // an answer. A fresh `Feeds` per test keeps one test's asks out of the next.
    TemplateFeedState templates_state;
    SetFeedState sets_state;

    // Points into this object and is built anew for each run, so a change to the player, the
    // modifiers or the flag is seen by the next run without further wiring.
    PlayerTexts texts() const { return {&player, &spell_table, &mods, modifiers_changed, &lines}; }
    // One answer of the server, as the network handler stores it.
    void answer(uint32_t entry, items::ItemInfo info) {
        // Storing a template also notes it in `cache.arrived`, which `stats()` hands to the
        // template feed. The set feed gets no such list, just the cache.
        cache.insert_template(entry, std::move(info));
    }
    std::string stats() {
        // The arrivals are moved out before the feed runs, so each one is reported to a single
        // run, and the feed finds them in its inputs while `cache.arrived` is already empty.
        TemplateFeedInputs in{&cache, &sent.commands, std::exchange(cache.arrived, {}), bind_location, catalogs(), texts()};
        run_item_stats(templates_state, in, port);
        return port.take();
    }
    std::string item_sets() {
        // A null table stands for item sets that are not loaded yet.
        const SetFeedInputs in{with_sets ? &sets : nullptr, &cache, &sent.commands, texts()};
        run_item_sets(sets_state, in, port);
        return port.take();
    }
    // Replaces the player's fields as a whole and leaves `modifiers_changed` alone, so the feed
    // has to notice the new skill from the fields themselves.
    void raise_swords(uint16_t to) { player = qnet::ObjectFields::from_pairs(skill_slot(kSwordSkill, to, 0, 0)); }
};

TEST(ItemTemplateFeed, AnAskIsSentOnceAndAnsweredWhenTheTemplateArrives) {
    Feeds t;
    t.port.stat_asks = {kSword};
    EXPECT_EQ(t.stats(), "");
    EXPECT_EQ(t.sent.take(), std::vector<uint32_t>{kSword});
    EXPECT_EQ(t.stats(), "") << "still waiting";
    EXPECT_TRUE(t.sent.take().empty()) << "asked once";

    t.answer(kSword, named("Tideforged Blade"));
    EXPECT_EQ(t.stats(), fmt::format("template {}", kSword));
    EXPECT_EQ(t.port.templates.at(kSword).name, "Tideforged Blade");
    EXPECT_EQ(t.stats(), "") << "answered once";

    // A cached template is answered in the run that takes the ask.
    t.port.stat_asks = {kSword};
    EXPECT_EQ(t.stats(), fmt::format("template {}", kSword));
    EXPECT_TRUE(t.sent.take().empty());

    // An item the server does not know is never pushed, and asking again sends nothing more.
    t.port.stat_asks = {4444};
    t.stats();
    // An empty answer is stored too, and it is what keeps the second ask from sending another
    // query. The single 4444 taken at the end covers all three runs.
    t.cache.insert_template(4444, std::nullopt);
    EXPECT_EQ(t.stats(), "");
    t.port.stat_asks = {4444};
    EXPECT_EQ(t.stats(), "");
    EXPECT_EQ(t.sent.take(), std::vector<uint32_t>{4444});
}

TEST(ItemTemplateFeed, PlayerDependentTextsArePushedAgainWhenSkillsOrModifiersChange) {
    Feeds t;
    t.answer(kDraught, named("Tidewater Draught", {kHealSpell}));
    t.answer(kSword, named("Tideforged Blade", {kPlainSpell}));
    t.port.stat_asks = {kDraught, kSword};
    EXPECT_EQ(t.stats(), fmt::format("template {}; template {}", kSword, kDraught));
    EXPECT_EQ(t.port.templates.at(kDraught).spells.at(0).text, "Restores 110 health.");

    // Level 100 / 5 = 20 now, so the text goes from 110 to 120. The sword's spell has no tokens,
    // and its view stays as pushed.
    t.raise_swords(100);
    EXPECT_EQ(t.stats(), fmt::format("template {}", kDraught)) << "only the view with tokens";
    EXPECT_EQ(t.port.templates.at(kDraught).spells.at(0).text, "Restores 120 health.");
    EXPECT_EQ(t.stats(), "") << "the same skills again";

    // The bonus of 30 comes on top of the raised skill: 120 + 30 = 150.
    t.mods = heal_bonus(30);
    t.modifiers_changed = true;
    EXPECT_EQ(t.stats(), fmt::format("template {}", kDraught));
    EXPECT_EQ(t.port.templates.at(kDraught).spells.at(0).text, "Restores 150 health.");
}

TEST(ItemTemplateFeed, ANewBindLocationIsToldAndEveryCachedTemplatePushedAgain) {
    Feeds t;
    t.answer(kDraught, named("Hearthstone", {kHomeSpell}));
    t.answer(kSword, named("Tideforged Blade"));
    // With the arrivals dropped and nothing asked, the pushes below can come from the bind
    // location alone.
    t.cache.arrived.clear();
    EXPECT_EQ(t.stats(), "") << "no bind point yet, nothing asked";

    t.bind_location = "Green Hollow";
    EXPECT_EQ(t.stats(), fmt::format("bind 'Green Hollow'; template {}; template {}", kSword, kDraught));
    EXPECT_EQ(t.port.templates.at(kDraught).spells.at(0).text, "Returns you to Green Hollow.");
    EXPECT_EQ(t.stats(), "");

    t.bind_location = "Pond Shore";
    EXPECT_EQ(t.stats(), fmt::format("bind 'Pond Shore'; template {}; template {}", kSword, kDraught));
    EXPECT_EQ(t.port.templates.at(kDraught).spells.at(0).text, "Returns you to Pond Shore.");

    // Losing the bind point is told as an empty name, and it re-queues the cached templates just
    // as a new name does.
    t.bind_location.reset();
    EXPECT_EQ(t.stats(), fmt::format("bind ''; template {}; template {}", kSword, kDraught));
}

TEST(ItemTemplateFeed, AReloadedInterfaceHearsTheBindLocationAndThenOnlyWhatItAsks) {
    Feeds t;
    t.bind_location = "Green Hollow";
    t.answer(kSword, named("Tideforged Blade"));
    t.port.stat_asks = {kSword};
    t.stats();
    t.port.number = 2;
    EXPECT_EQ(t.stats(), fmt::format("bind 'Green Hollow'; template {}", kSword))
        << "the bind location re-queues the cached templates";
    t.port.number = 3;
    // Cleared before the new session's first run, since a run in between would tell it "Green
    // Hollow". This session has heard no name, so there is none to take back with an empty one.
    t.bind_location.reset();
    EXPECT_EQ(t.stats(), "") << "no bind location: the new interface hears nothing until it asks";
    t.port.stat_asks = {kSword};
    EXPECT_EQ(t.stats(), fmt::format("template {}", kSword));
}

TEST(ItemSetFeed, ASetIsPushedAsItsMembersNamesArriveAndThenUnwatched) {
    Feeds t;
    t.port.set_asks = {kTideSet};
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kTideSet)) << "at once, with nameless members";
    // Reads the set as last pushed, with "?" for a member whose name was still absent in that
    // push.
    const auto names = [&] {
        std::vector<std::string> out;
        for (const auto& m : t.port.sets.at(kTideSet).items) out.push_back(m.name.value_or("?"));
        return fmt::format("{}", fmt::join(out, ", "));
    };
    EXPECT_EQ(names(), "?, ?");
    EXPECT_EQ(t.sent.take(), (std::vector<uint32_t>{kTideHelm, kTideBoots}));
    EXPECT_EQ(t.item_sets(), "") << "nothing new";
    EXPECT_TRUE(t.sent.take().empty()) << "each member asked once";

    t.answer(kTideHelm, named("Tidecaller's Helm"));
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kTideSet));
    EXPECT_EQ(names(), "Tidecaller's Helm, ?");
    t.answer(kTideBoots, named("Tidecaller's Boots"));
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kTideSet));
    EXPECT_EQ(names(), "Tidecaller's Helm, Tidecaller's Boots");
    // A set leaves the watch list with its last name, so later arrivals no longer bring it back.
    EXPECT_TRUE(t.sets_state.memo.value().watched.empty()) << "every member named";
    EXPECT_EQ(t.item_sets(), "");
}

TEST(ItemSetFeed, ASetWithItsMembersCachedIsPushedOnceAndAMissingOneNever) {
    Feeds t;
    t.answer(kPlainRing, named("Plain Band"));
    // 404 is in no table row. The empty watch list below shows that it is not kept waiting either.
    t.port.set_asks = {kPlainSet, 404};
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kPlainSet));
    EXPECT_TRUE(t.sets_state.memo.value().watched.empty());
    EXPECT_EQ(t.item_sets(), "");
}

TEST(ItemSetFeed, AskedSetsWaitForTheTable) {
    Feeds t;
    t.with_sets = false;
    t.answer(kPlainRing, named("Plain Band"));
    t.port.set_asks = {kPlainSet};
    EXPECT_EQ(t.item_sets(), "");
    // The ask is not repeated, so the push that follows proves that it outlived the run without a
    // table.
    t.with_sets = true;
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kPlainSet));
}

TEST(ItemSetFeed, SetsWithPlayerDependentBonusesComeBackWhenTheSkillsChange) {
    Feeds t;
    // All members are named beforehand, so no later push can be due to an arriving name.
    t.answer(kTideHelm, named("Tidecaller's Helm"));
    t.answer(kTideBoots, named("Tidecaller's Boots"));
    t.answer(kPlainRing, named("Plain Band"));
    t.port.set_asks = {kTideSet, kPlainSet};
    EXPECT_EQ(t.item_sets(), fmt::format("set {}; set {}", kTideSet, kPlainSet));
    const auto bonuses = [&] {
        std::vector<std::string> out;
        for (const auto& b : t.port.sets.at(kTideSet).bonuses) out.push_back(fmt::format("{}: {}", b.pieces, b.text));
        return fmt::format("{}", fmt::join(out, " | "));
    };
    // All three bonus spells need two pieces, but the third has no description and yields no line.
    EXPECT_EQ(bonuses(), "2: Increases your stamina. | 2: Restores 110 health.") << "the silent bonus left out";

    t.raise_swords(100);
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kTideSet)) << "the plain set stays as it was";
    EXPECT_EQ(bonuses(), "2: Increases your stamina. | 2: Restores 120 health.");
    t.mods = heal_bonus(30);
    t.modifiers_changed = true;
    EXPECT_EQ(t.item_sets(), fmt::format("set {}", kTideSet));
    EXPECT_EQ(bonuses(), "2: Increases your stamina. | 2: Restores 150 health.");
}

// The installation's item set: its two members are the scenes' blade and ring, its bonus spell has a
// description, so the game's tooltips have set lines to show.
TEST(ItemSetFeed, TheInstallationsSetNamesItsMembersAndItsBonus) {
    namespace inst = quarnel_fixtures::installation;
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (auto& f : inst::spell_tables()) files.emplace_back(std::move(f));
    for (auto& f : inst::item_tables()) files.emplace_back(std::move(f));
    quarnel_fixtures::MemoryChain chain(std::move(files));
    auto table = quarnel_formats::itemsets::load_item_sets(chain.chain());
    ASSERT_TRUE(table.has_value()) << table.error().to_string();
    auto spells = ui_action::read_spells(chain.chain());
    ASSERT_TRUE(spells.has_value()) << spells.error().to_string();
    items::Items cache;
    cache.insert_template(inst::kSetBladeEntry, named("Emberforged Blade"));
    cache.insert_template(inst::kSetRingEntry, named("Band of the Tide"));
    SpellTextSources text;
    // `text` only points at the spells, which must stay alive until the view is built.
    text.spells = &*spells;
    const ItemSetView view = item_set_view(*table, inst::kFixtureItemSet, cache, nullptr, nullptr, text);
    EXPECT_EQ(view.name, inst::kFixtureItemSetName);
    EXPECT_EQ(view.items, (std::vector<quarnel_ui::script::item_stats::ItemSetMember>{
                              {inst::kSetBladeEntry, "Emberforged Blade"}, {inst::kSetRingEntry, "Band of the Tide"}}));
    EXPECT_EQ(view.bonuses, (std::vector<quarnel_ui::script::item_stats::ItemSetBonus>{
                                {inst::kSetBonusPieces, std::string(inst::kSetBonusText)}}));
}

// The systems over the installed script host: the interface reads the asked template through
// GetItemInfo and the bind location through GetBindLocation; without a host nothing runs.
TEST(ItemViewSystems, TheSystemsFeedTheInstalledScriptHost) {
    engine::World w;
    w.init_resource<items::Items>();
    w.insert_resource(qnet::HomeBind{1});
    quarnel_formats::quest_headers::QuestHeaderNames names;
    // The key matches the 1 in `HomeBind` above; through this pair the script later reads "Green
    // Hollow".
    names.area_names[1] = "Green Hollow";
    w.insert_resource(ui_quest::QuestHeaderNamesRes{std::move(names)});
    w.insert_resource(ItemSets{item_sets()});
    w.res_mut<items::Items>()->insert_template(kSword, named("Tideforged Blade"));
    w.res_mut<items::Items>()->insert_template(kPlainRing, named("Plain Band"));
    const auto stats = w.register_system("feed_item_stats", &feed_item_stats);
    const auto sets = w.register_system("feed_item_sets", &feed_item_sets);
    ASSERT_TRUE(w.run_system(stats));
    ASSERT_TRUE(w.run_system(sets));
    // Had the systems taken the arrivals without a host to push to, they would be lost for the one
    // installed later.
    EXPECT_FALSE(w.res<items::Items>()->arrived.empty()) << "no host: the arrivals wait";

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    ui_script::install_vm(w, std::move(*vm));
    // The script host was moved into the world, so from here on it is reached through the world
    // and no longer through `vm`.
    auto& host = *ui_script::installed_vm(w);
    host.ask_item_templates(std::vector<uint32_t>{kSword});
    ASSERT_TRUE(w.run_system(stats));
    ASSERT_TRUE(w.run_system(sets));
    // A script error comes back as text, so a failed expectation shows its message.
    const auto read = [&host](std::string_view code) {
        auto text = host.eval_string(code);
        return text ? *text : "error: " + text.error().message;
    };
    // The inner parentheses cut the call's results down to the first, the name.
    EXPECT_EQ(read(fmt::format("return (GetItemInfo({}))", kSword)), "Tideforged Blade");
    EXPECT_EQ(read("return GetBindLocation()"), "Green Hollow");
    EXPECT_TRUE(w.res<items::Items>()->arrived.empty());
}

}  // namespace
}  // namespace quarnel_app::ui_items::feed::item_feeds_test
