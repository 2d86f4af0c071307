// The quest log feed's cost when one quest progressed and when nothing did, each over the cost of
// the snapshot comparison alone.
//
// The player's log is full: twenty quests in five zones, each with two kill objectives, one item
// objective, two reward items, three choice items and a reward spell, every template cached (quests,
// items, creatures, spells). Each iteration raises one kill counter of one quest and runs
// `feed_quest_log` into a script host: the snapshot is rebuilt, differs from the memo, and is pushed
// with "QUEST_LOG_UPDATE", the progress line and "QUEST_WATCH_UPDATE". In the same iteration the feed
// runs once more with nothing changed: the snapshot is rebuilt, compared equal and not pushed.
//
// The baseline is the comparison alone: a second system builds the log's snapshot with the feed's own
// `build_snapshot` and `build_detail` from the same world and compares it with the last one it built,
// with nothing of the script host in it (the interface's four objective texts are read once up
// front). It runs once untimed after each change, so the timed run compares two equal snapshots in
// full, as the feed's unchanged frame does.
//
// "changed_ratio" and "unchanged_ratio" are the two feed runs over the comparison; "ratio" is the
// changed run over the unchanged one: what one push costs over a quiet frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest_log/feed.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/strings.hpp"

namespace feed_quest_log_bench {

namespace net = ::quarnel_app::net;
namespace items = quarnel_app::items;
namespace log_feed = quarnel_app::ui_quest_log;
using quarnel_protocol::messages::quest::QuestTemplate;

constexpr uint32_t kQuests = 20;
constexpr uint32_t kFirstQuest = 1000, kFirstCreature = 3000, kFirstItem = 5000, kFirstSpell = 7000;
constexpr uint16_t kQuestLogField = 198;
constexpr std::string_view kObjectiveKeys[] = {"QUEST_MONSTERS_KILLED", "QUEST_OBJECTS_FOUND", "QUEST_ITEMS_NEEDED"};

QuestTemplate quest(uint32_t n) {
    QuestTemplate t;
    t.id = kFirstQuest + n;
    t.level = 10 + n % 7;
    t.zone_or_sort = 1 + n % 5;
    t.title = "Quest number " + std::to_string(n);
    t.details_text = "Go out, $N, and bring back what the $C needs.$B$BHurry.";
    t.objectives_text = "Slay the beasts and gather their hides.";
    t.reward_spell = kFirstSpell + n;
    t.money = 100 * n;
    t.objectives[0] = {kFirstCreature + n, 10, kFirstItem + n, 6, {}};
    t.objectives[1] = {kFirstCreature + kQuests + n, 8, 0, 0, {}};
    t.reward_items = {kFirstItem + 100 + n, 1, kFirstItem + 200 + n, 5, 0, 0, 0, 0};
    t.choice_items = {kFirstItem + 300 + n, 1, kFirstItem + 400 + n, 1, kFirstItem + 500 + n, 1, 0, 0, 0, 0, 0, 0};
    return t;
}

items::ItemInfo item(uint32_t entry) {
    items::ItemInfo i;
    i.name = "Item " + std::to_string(entry);
    i.quality = entry % 5;
    return i;
}

struct Bench {
    engine::World w;
    engine::SystemId feed;
    engine::SystemId comparison;
    engine::Entity self{};
    // The comparison's side: the interface's texts as read once, the last snapshot built and whether
    // the latest build equalled it.
    std::map<std::string, std::string, std::less<>> globals;
    quarnel_ui::script::quest::QuestLogState last;
    bool unchanged = false;
    std::vector<uint8_t> kills = std::vector<uint8_t>(kQuests, 0);

    Bench() {
        auto host = quarnel_ui::script::UiScript::create();
        if (!host) {
            std::fprintf(stderr, "feed_quest_log bench: host: %s\n", host.error().message.c_str());
            std::abort();
        }
        auto words = host->eval(
            "QUEST_MONSTERS_KILLED = '%s slain: %d/%d' QUEST_OBJECTS_FOUND = '%s: %d/%d' "
            "QUEST_ITEMS_NEEDED = '%s: %d/%d' ERR_QUEST_OBJECTIVE_COMPLETE_S = '%s completed.'");
        if (!words) std::abort();
        quarnel_app::ui_script::install_vm(w, std::move(*host));
        w.init_resource<quarnel_app::ui_quest_log::QuestLog>();
        w.init_resource<quarnel_app::ui_quest::lines::QuestLines>();
        w.init_resource<quarnel_app::ui_chat::feed::ChatLog>();
        w.init_resource<quarnel_app::sound::message::MessageSounds>();
        w.init_resource<quarnel_app::world_state::WorldStates>();
        w.init_resource<net::GuidIndex>();
        w.init_resource<quarnel_app::names::NameCache>();
        w.init_resource<items::Items>();
        auto& names = *w.res_mut<quarnel_app::names::NameCache>();
        auto& templates = *w.res_mut<items::Items>();
        auto& log = *w.res_mut<quarnel_app::ui_quest_log::QuestLog>();
        quarnel_formats::spells::Displays spells;
        for (uint32_t n = 0; n < kQuests; ++n) {
            const QuestTemplate t = quest(n);
            log.insert_template(t);
            for (const uint32_t creature : {kFirstCreature + n, kFirstCreature + kQuests + n})
                {
                quarnel_app::names::CreatureRecord record;
                record.name = "Beast " + std::to_string(creature);
                names.creatures.insert(creature, record);
            }
            for (const uint32_t entry : {t.objectives[0].item_id, t.reward_items[0], t.reward_items[2], t.choice_items[0],
                                         t.choice_items[2], t.choice_items[4]})
                templates.insert_template(entry, item(entry));
            quarnel_formats::spells::SpellDisplay spell;
            spell.id = t.reward_spell;
            spell.name = "Spell " + std::to_string(spell.id);
            spell.icon = "Interface\\Icons\\Spell_Holy_Heal";
            spells.insert(spell.id, spell);
        }
        w.insert_resource(quarnel_app::ui_action::Spells{
            quarnel_formats::spells::SpellCatalog::from_displays(std::move(spells)), {}});

        self = w.spawn(net::Guid{0x10}, net::ObjectStore{fields()}, net::SelfPlayer{});
        w.res_mut<net::GuidIndex>()->map[0x10] = self;
        feed = w.register_system("feed_quest_log", &quarnel_app::ui_quest_log::feed_quest_log);
        for (const std::string_view key : kObjectiveKeys)
            if (auto text = quarnel_ui::strings::global(quarnel_app::ui_script::installed_vm(w)->lua(), key))
                globals.emplace(key, std::move(*text));
        comparison = w.register_system(
            "compare_quest_log_snapshot",
            [this](engine::Query<const net::ObjectStore&, const net::Guid&, engine::With<net::SelfPlayer>> me,
                   engine::Res<log_feed::QuestLog> log, log_feed::QuestLogSources sources,
                   engine::Option<engine::ResMut<net::NetCommands>> commands) {
                compare_snapshot(me, *log, sources, commands ? &(*commands).bypass_change_detection() : nullptr);
            });
        run();  // the first run tells the new interface everything
        check_one_push_per_change();
        check_comparison_builds_the_pushed_log();
    }
    // The baseline does the feed's work up to the comparison: it builds what the feed pushed, and
    // a second build over the same world compares equal.
    void check_comparison_builds_the_pushed_log() {
        compare();
        compare();
        const bool as_pushed =
            last == quarnel_ui::script::model::borrow(quarnel_app::ui_script::installed_vm(w)->lua())->quest_log;
        if (!unchanged || !as_pushed || last.quest_count != kQuests) {
            std::fprintf(stderr, "feed_quest_log bench: the comparison built %u quests, %s, %s the pushed log\n",
                         last.quest_count, unchanged ? "unchanged" : "changed", as_pushed ? "equal to" : "unlike");
            std::abort();
        }
    }
    // The feed's snapshot of the same world, built by its own functions and compared with the last.
    void compare_snapshot(
        engine::Query<const net::ObjectStore&, const net::Guid&, engine::With<net::SelfPlayer>>& me,
        const log_feed::QuestLog& log, log_feed::QuestLogSources& sources, net::NetCommands* sender) {
        const auto& player = [&]() -> const net::ObjectStore& {
            for (const auto& [store, guid] : me) return store;
            std::abort();
        }().fields;
        const auto& names = **sources.names;
        const auto& templates = **sources.items;
        const net::Objects objects(**sources.index, sources.stores, sources.me);
        log_feed::ObjectiveSources objective;
        objective.global = [this](std::string_view key) -> std::optional<std::string> {
            const auto it = globals.find(key);
            return it == globals.end() ? std::nullopt : std::optional<std::string>(it->second);
        };
        objective.creature_name = [&](uint32_t entry) -> std::optional<std::string> {
            const auto* record = names.resolve_creature(entry, 0, sender);
            return record ? std::optional<std::string>(record->name) : std::nullopt;
        };
        objective.item_name = [&](uint32_t entry) -> std::optional<std::string> {
            const auto* info = templates.template_of(entry, 0, sender);
            return info ? std::optional<std::string>(info->name) : std::nullopt;
        };
        objective.carried = [&](uint32_t entry) {
            return quarnel_app::ui_items::count_of(player, objects, entry,
                                                   quarnel_app::ui_items::Scope::everywhere());
        };
        const auto identity = quarnel_app::npc_text::player_identity(me, names, sender);
        const auto detail = [&](const QuestTemplate& t) {
            return log_feed::build_detail(t, **sources.states, identity ? &*identity : nullptr, templates,
                                          sources.displays ? &**sources.displays : nullptr, &**sources.spells, sender);
        };
        log_feed::Snapshot snap = log_feed::build_snapshot(
            log_feed::rows_of(player), log, sender, sources.headers ? &**sources.headers : nullptr,
            sources.tags ? &sources.tags->names : nullptr, objective, detail);
        unchanged = snap.state == last;
        if (!unchanged) last = std::move(snap.state);
    }
    // The timed pair measures what it claims: a progressed quest is pushed, an unchanged log is not.
    void check_one_push_per_change() {
        auto& vm = *quarnel_app::ui_script::installed_vm(w);
        vm.set_event_tap(true);
        const auto updates = [&vm] {
            size_t n = 0;
            for (const auto& [name, args] : vm.take_tapped_events()) n += name == "QUEST_LOG_UPDATE";
            return n;
        };
        progress(0);
        run();
        const size_t pushed = updates();
        run();
        const size_t quiet = updates();
        vm.set_event_tap(false);
        if (pushed != 1 || quiet != 0) {
            std::fprintf(stderr, "feed_quest_log bench: %zu pushes on a change, %zu unchanged\n", pushed, quiet);
            std::abort();
        }
    }
    net::ObjectFields fields() const {
        std::vector<std::pair<uint16_t, uint32_t>> pairs = {{0, 0x10}, {1, 0}, {2, 0x19}, {34, 60}};
        for (uint32_t n = 0; n < kQuests; ++n) {
            const auto base = static_cast<uint16_t>(kQuestLogField + 3 * n);
            pairs.emplace_back(base, kFirstQuest + n);
            pairs.emplace_back(base + 1, uint32_t(kills[n]));
        }
        return net::ObjectFields::from_pairs(pairs);
    }
    void run() {
        if (!w.run_system(feed)) std::abort();
    }
    void compare() {
        if (!w.run_system(comparison)) std::abort();
    }
    // One more kill for one quest; the counters go round below the required ten.
    void progress(uint32_t n) {
        kills[n] = uint8_t((kills[n] + 1) % 10);
        w.get_mut<net::ObjectStore>(self)->fields = fields();
    }
};

void BM_OneProgressedQuestAgainstAnUnchangedLog(benchmark::State& state) {
    Bench b;
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double>(to - from).count();
    };
    double changed_total = 0, unchanged_total = 0, comparison_total = 0;
    uint32_t n = 0;
    for (auto _ : state) {
        b.progress(n = (n + 7) % kQuests);
        const auto start = Clock::now();
        b.run();
        const double changed = seconds(start, Clock::now());
        b.compare();  // takes in the change, so the timed comparison below finds two equal snapshots
        const auto quiet = Clock::now();
        b.run();
        const auto compared = Clock::now();
        b.compare();
        const auto end = Clock::now();
        if (!b.unchanged) std::abort();
        changed_total += changed;
        unchanged_total += seconds(quiet, compared);
        comparison_total += seconds(compared, end);
        state.SetIterationTime(changed);
    }
    const auto per_run = [&](double total) { return 1e6 * total / double(state.iterations()); };
    const auto over = [](double total, double base) { return base > 0 ? total / base : 0.0; };
    state.counters["changed_us"] = per_run(changed_total);
    state.counters["unchanged_us"] = per_run(unchanged_total);
    state.counters["comparison_us"] = per_run(comparison_total);
    state.counters["changed_ratio"] = over(changed_total, comparison_total);
    state.counters["unchanged_ratio"] = over(unchanged_total, comparison_total);
    state.counters["ratio"] = over(changed_total, unchanged_total);
    state.counters["quests"] = double(kQuests);
}

BENCHMARK(BM_OneProgressedQuestAgainstAnUnchangedLog)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace feed_quest_log_bench

BENCHMARK_MAIN();
