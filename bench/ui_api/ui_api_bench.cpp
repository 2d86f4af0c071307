// The cost per call of the interface getters a window reads every time it redraws its rows, each
// against its replay: a bare C function registered in the same interpreter that pushes what the
// getter returned for the same arguments (the same count, types and values), recorded before the
// timing (replay.hpp). Getter and replay are called by the very same Lua loop, one after the other
// in each iteration, so "ratio" (getter time / replay time) tells what the getter's argument rules,
// model borrow and row copy add to the pushes any getter has to make; "ns_per_call" and
// "bare_ns_per_call" are the two per call. The Time column is one timed loop of the getter.
//
// auction_page: a browse page of 50 rows read through GetAuctionItemInfo("list", i), 12 results
// each; every item has a template, so each row also runs the usability check.
// inbox_page: 50 letters read through GetInboxHeaderInfo(i), 13 results each.
// action getters: GetActionTexture, GetActionCount, GetActionCooldown and IsUsableAction over the
// 120 action slots (spells, items and macros, some slots empty, some cooling down), one benchmark
// each; container_item_info: GetContainerItemInfo over the backpack and four bags of 20 slots, a
// few of them empty (100 calls).
// frame: what action bars and bags read each redraw, 120 slots through the four action getters
// and the 100 bag slots, against the same frame of replays; "frame_us" and "bare_frame_us" are per
// frame, and its Time column is one timed loop of frames.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "bench/ui_api/replay.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/action/state.hpp"
#include "quarnel_ui/script/auction/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"

namespace bench_ui_api {

using bench_ui_host::FixedAdvanceMeasure;
using bench_ui_host::run_or_skip;
using bench_ui_host::timed_call;
using quarnel_ui::script::UiScript;
namespace action = quarnel_ui::script::action;
namespace auction = quarnel_ui::script::auction;
namespace container = quarnel_ui::script::container;
namespace item_stats = quarnel_ui::script::item_stats;
namespace mail = quarnel_ui::script::mail;

constexpr int kRounds = 200;  // pages read per timed loop
constexpr int kAuctionRows = 50;
constexpr int kLetters = 50;
constexpr size_t kAuctionResults = 12;
constexpr size_t kInboxResults = 13;

// Loops over a page of rows through any getter, so a getter and its replay run the same Lua code.
constexpr std::string_view kLoops = R"lua(
function bench_typed_rows(f, word, rows)
  return function(n)
    for round = 1, n do
      for i = 1, rows do f(word, i) end
    end
  end
end
function bench_rows(f, rows)
  return function(n)
    for round = 1, n do
      for i = 1, rows do f(i) end
    end
  end
end
function bench_bags(f, bags, slots)
  return function(n)
    for round = 1, n do
      for bag = 0, bags - 1 do
        for slot = 1, slots do f(bag, slot) end
      end
    end
  end
end
function bench_frame(texture, count, cooldown, usable, info, actions, bags, slots)
  return function(n)
    for round = 1, n do
      for slot = 1, actions do
        texture(slot) count(slot) cooldown(slot) usable(slot)
      end
      for bag = 0, bags - 1 do
        for slot = 1, slots do info(bag, slot) end
      end
    end
  end
end
)lua";

std::optional<UiScript> make_host(benchmark::State& state) {
    return bench_ui_host::make_measured_host(state, kLoops, std::make_shared<FixedAdvanceMeasure>());
}

// The two loops' seconds over all iterations, and the rounds they ran.
struct Totals {
    double real = 0;
    double bare = 0;
    double rounds = 0;
};

// Times the Lua loops `real` and `bare` (globals taking the round count) in the same iterations and
// sets "ratio"; none with the benchmark skipped on an error.
std::optional<Totals> time_against_bare(benchmark::State& state, UiScript& host, const char* real, const char* bare,
                                        int rounds = kRounds) {
    lua_State* L = host.lua();
    Totals totals;
    for (auto _ : state) {
        const std::optional<double> real_seconds = timed_call(state, L, real, rounds);
        if (!real_seconds) return std::nullopt;
        const std::optional<double> bare_seconds = timed_call(state, L, bare, rounds);
        if (!bare_seconds) return std::nullopt;
        totals.real += *real_seconds;
        totals.bare += *bare_seconds;
        state.SetIterationTime(*real_seconds);
    }
    if (auto errors = host.take_errors(); !errors.empty()) {
        state.SkipWithError(("script error: " + errors.front()).c_str());
        return std::nullopt;
    }
    totals.rounds = double(state.iterations()) * rounds;
    state.counters["ratio"] = totals.bare > 0 ? totals.real / totals.bare : 0.0;
    return totals;
}

// The getter's loop against its replay's, with the cost per call of both; `calls` make one round.
void per_call_against_bare(benchmark::State& state, UiScript& host, const char* real, const char* bare, int calls) {
    const std::optional<Totals> totals = time_against_bare(state, host, real, bare);
    if (!totals) return;
    state.counters["ns_per_call"] = 1e9 * totals->real / (totals->rounds * calls);
    state.counters["bare_ns_per_call"] = 1e9 * totals->bare / (totals->rounds * calls);
}

// Whether every recorded call (keys 1 on) returned `count` values with a text at `text_at` (0-based):
// the rows were found, not answered with the nil of a missing row.
bool whole_rows(benchmark::State& state, const Replay& replay, const char* getter, size_t count, size_t text_at) {
    for (size_t key = 1; key < replay.by_key.size(); ++key) {
        const Results& results = replay.by_key[key];
        if (results.size() != count || !std::holds_alternative<std::string>(results[text_at])) {
            state.SkipWithError(fmt::format("{} row {}: {} results, not a whole row", getter, key, results.size()).c_str());
            return false;
        }
    }
    return true;
}

// ---- auction_page ----

constexpr uint32_t kFirstAuctionItem = 2000;

// A browse page as a search for bracers shows it: mixed qualities, stacks, levels and bids, a third
// of the auctions bid on by the player.
auction::AuctionState auction_page() {
    auction::AuctionListState list;
    for (int i = 1; i <= kAuctionRows; ++i) {
        const uint32_t n = uint32_t(i);
        auction::AuctionItemRow row;
        row.name = fmt::format("Runed Bracers of the {} Watch", i);
        row.texture = "Interface\\Icons\\INV_Bracer_07";
        row.owner = fmt::format("Seller{}", i % 7);
        row.link = fmt::format("|cff1eff00|Hitem:{}:0:0:0|h[{}]|h|r", kFirstAuctionItem + n, *row.name);
        if (i % 3 == 0) row.high_bidder = auction::bidder::Player{};
        row.quality = n % 5;
        row.auction_id = 90000 + n;
        row.item_id = kFirstAuctionItem + n;
        row.count = 1 + n % 20;
        row.required_level = 10 + n;
        row.min_bid = 1000 * n;
        row.min_increment = 50 * n;
        row.buyout = i % 4 == 0 ? 0 : 2500 * n;
        row.bid = i % 3 == 0 ? 1200 * n : 0;
        row.time_left = 1 + n % 4;
        list.rows.push_back(std::move(row));
    }
    list.sorts = {{"quality", false}, {"level", true}};
    list.total = 431;
    auction::AuctionState house;
    house.lists[0] = std::move(list);
    house.deposit_percent = 5;
    return house;
}

std::optional<UiScript> make_auction_host(benchmark::State& state) {
    auto host = make_host(state);
    if (!host) return std::nullopt;
    for (int i = 1; i <= kAuctionRows; ++i) {
        item_stats::ItemTemplateView item;
        item.name = fmt::format("Runed Bracers of the {} Watch", i);
        item.quality = uint32_t(i % 5);
        item.klass = 4;
        item.subclass = 2;
        item.inventory_type = 9;
        item.required_level = uint32_t(10 + i);
        item.allowable_class = ~0u;
        item.allowable_race = ~0u;
        host->set_item_template(kFirstAuctionItem + uint32_t(i), std::move(item));
    }
    item_stats::PlayerReqState player;
    player.level = 40;
    player.klass = 1;
    player.race = 1;
    player.proficiencies[4] = 0x7f;
    host->set_player_req_state(std::move(player));
    host->set_auction(auction_page());
    return host;
}

void BM_AuctionPageAgainstBare(benchmark::State& state) {
    Replay replay{ReplayKey{2, 0, 0}, {}};  // outlives the host, which holds it
    auto host = make_auction_host(state);
    if (!host) return;
    lua_State* L = host->lua();
    for (int i = 1; i <= kAuctionRows; ++i)
        if (!record(state, L, replay, "GetAuctionItemInfo", "list", {i})) return;
    if (!whole_rows(state, replay, "GetAuctionItemInfo", kAuctionResults, 0)) return;
    install_replay(L, "BareAuctionItemInfo", replay);
    if (!run_or_skip(state, *host,
                     fmt::format("BenchAuction = bench_typed_rows(GetAuctionItemInfo, 'list', {0}) "
                                 "BenchBareAuction = bench_typed_rows(BareAuctionItemInfo, 'list', {0})",
                                 kAuctionRows)))
        return;
    per_call_against_bare(state, *host, "BenchAuction", "BenchBareAuction", kAuctionRows);
}

// ---- inbox_page ----

// An inbox of auction-house letters and letters from players: some with money, an item or cash on
// delivery, some read, one returned.
mail::MailState inbox() {
    mail::MailState box;
    for (int i = 1; i <= kLetters; ++i) {
        const uint32_t n = uint32_t(i);
        mail::MailInboxRow row;
        const bool from_house = i % 2 == 0;
        row.subject = from_house ? fmt::format("Auction successful: Runed Bracers of the {} Watch", i)
                                 : fmt::format("About the raid on day {}", i);
        row.stationery_texture = "Interface\\Stationery\\StationeryTest";
        row.inbox_icon = from_house ? "Interface\\Icons\\INV_Misc_Coin_01" : "Interface\\Icons\\INV_Letter_15";
        row.sender = from_house ? std::optional<std::string>("Auction House") : fmt::format("Friend{}", i % 9);
        if (i % 3 == 0) {
            row.item_id = 3000 + n;
            row.item_count = 1 + n % 5;
            row.package_icon = "Interface\\Icons\\INV_Box_01";
            row.cod = i % 6 == 0 ? 500 * n : 0;
        }
        row.money = from_house ? 10000 + 77 * n : 0;
        row.days_left = 29.5f - 0.5f * float(i);
        row.was_read = i % 4 == 0;
        row.was_returned = i == 17;
        row.can_reply = !from_house;
        row.is_invoice = from_house;
        row.can_delete = true;
        box.inbox.push_back(std::move(row));
    }
    return box;
}

void BM_InboxPageAgainstBare(benchmark::State& state) {
    Replay replay{ReplayKey{1, 0, 0}, {}};  // outlives the host, which holds it
    auto host = make_host(state);
    if (!host) return;
    host->set_mail(inbox());
    lua_State* L = host->lua();
    for (int i = 1; i <= kLetters; ++i)
        if (!record(state, L, replay, "GetInboxHeaderInfo", nullptr, {i})) return;
    // The package icon leads and is nil without an item; the subject shows the letter was found.
    if (!whole_rows(state, replay, "GetInboxHeaderInfo", kInboxResults, 3)) return;
    install_replay(L, "BareInboxHeaderInfo", replay);
    if (!run_or_skip(state, *host,
                     fmt::format("BenchInbox = bench_rows(GetInboxHeaderInfo, {0}) "
                                 "BenchBareInbox = bench_rows(BareInboxHeaderInfo, {0})",
                                 kLetters)))
        return;
    per_call_against_bare(state, *host, "BenchInbox", "BenchBareInbox", kLetters);
}

// ---- action getters, container_item_info, frame ----

constexpr int kActionSlots = 120;
constexpr int kBags = 5;  // the backpack and four bags
constexpr int kBagSlots = 20;
constexpr lua_Integer kBagStride = 32;  // replay key: bag * stride + slot
constexpr double kNow = 100;            // the script clock, seconds
constexpr uint32_t kFirstBagItem = 5000;

// Three bars of spells with a few macros, a bar of items (some of them used up), and the last
// twelve slots empty; a third of the actions not usable, every fifth cooling down.
void seed_actions(UiScript& host) {
    for (uint32_t slot = 1; slot <= uint32_t(kActionSlots - 12); ++slot) {
        action::ActionSlot held;
        if (slot > 72 && slot <= 96) {
            held.kind = action::kItem;
            held.id = 6000 + slot;
            held.count = slot % 9 == 0 ? 0 : 1 + slot % 20;
            held.consumable = true;
            held.texture = fmt::format("Interface\\Icons\\INV_Potion_{}", slot % 60);
        } else if (slot % 11 == 0) {
            held.kind = action::kMacro;
            held.id = slot % 18 + 1;
            held.texture = "Interface\\Icons\\INV_Misc_QuestionMark";
        } else {
            held.kind = action::kSpell;
            held.id = 10000 + slot;
            held.texture = fmt::format("Interface\\Icons\\Spell_Holy_Heal{:02}", slot % 30);
        }
        host.set_action(slot, std::move(held));
        action::ActionState fed;
        fed.usable = slot % 3 != 0;
        fed.no_mana = slot % 7 == 0;
        fed.has_range = slot % 2 == 0;
        fed.in_range = slot % 2 == 0 ? std::optional<bool>(slot % 4 == 0) : std::nullopt;
        if (slot % 5 == 0) fed.cooldown = action::Cooldown{int64_t(90000 + 100 * slot), 30000, true};
        host.set_action_state(slot, fed);
    }
}

// The backpack and four bags of 20 slots, every seventh slot empty.
void seed_bags(UiScript& host) {
    for (int bag = 0; bag < kBags; ++bag) {
        container::ContainerState state;
        state.size = kBagSlots;
        if (bag > 0) state.name = fmt::format("Traveler's Bag {}", bag);
        for (uint32_t slot = 1; slot <= uint32_t(kBagSlots); ++slot) {
            if ((uint32_t(bag) * kBagSlots + slot) % 7 == 0) continue;
            const uint32_t item = kFirstBagItem + uint32_t(bag) * 100 + slot;
            container::ContainerSlot held;
            held.item_id = item;
            held.count = slot % 4 == 0 ? 1 + slot : 1;
            held.quality = slot % 5;
            held.texture = fmt::format("Interface\\Icons\\INV_Misc_Gem_{:02}", slot);
            held.link = fmt::format("|cffffffff|Hitem:{}:0:0:0|h[Bag Item {}]|h|r", item, item);
            held.readable = slot == 3;
            held.locked = slot == 9;
            state.slots[slot] = std::move(held);
        }
        host.set_container(bag, std::move(state));
    }
}

std::optional<UiScript> make_frame_host(benchmark::State& state) {
    auto host = make_host(state);
    if (!host) return std::nullopt;
    host->set_now(kNow);
    seed_actions(*host);
    seed_bags(*host);
    return host;
}

// A getter of the action bars and its replay's name.
struct ActionGetter {
    const char* getter;
    const char* bare;
};
constexpr ActionGetter kActionTexture{"GetActionTexture", "BareActionTexture"};
constexpr ActionGetter kActionCount{"GetActionCount", "BareActionCount"};
constexpr ActionGetter kActionCooldown{"GetActionCooldown", "BareActionCooldown"};
constexpr ActionGetter kUsableAction{"IsUsableAction", "BareUsableAction"};

// Records the getter over every action slot and installs its replay.
bool replay_action_getter(benchmark::State& state, lua_State* L, Replay& replay, const ActionGetter& getter) {
    replay.key = ReplayKey{1, 0, 0};
    for (int slot = 1; slot <= kActionSlots; ++slot)
        if (!record(state, L, replay, getter.getter, nullptr, {slot})) return false;
    install_replay(L, getter.bare, replay);
    return true;
}

// Records GetContainerItemInfo over every bag slot and installs its replay; false when the
// occupied slots did not all answer their five values.
bool replay_container_item_info(benchmark::State& state, lua_State* L, Replay& replay) {
    replay.key = ReplayKey{1, 2, kBagStride};
    size_t occupied = 0, answered = 0;
    for (int bag = 0; bag < kBags; ++bag)
        for (int slot = 1; slot <= kBagSlots; ++slot) {
            if (!record(state, L, replay, "GetContainerItemInfo", nullptr, {bag, slot})) return false;
            occupied += (bag * kBagSlots + slot) % 7 != 0 ? 1 : 0;
            const Results& results = replay.by_key[size_t(bag * kBagStride + slot)];
            answered += results.size() == 5 && std::holds_alternative<std::string>(results[0]) ? 1 : 0;
        }
    if (answered != occupied) {
        state.SkipWithError(fmt::format("GetContainerItemInfo answered {} of {} items", answered, occupied).c_str());
        return false;
    }
    install_replay(L, "BareContainerItemInfo", replay);
    return true;
}

void BM_ActionGetterAgainstBare(benchmark::State& state, const ActionGetter& getter) {
    Replay replay;  // outlives the host, which holds it
    auto host = make_frame_host(state);
    if (!host) return;
    if (!replay_action_getter(state, host->lua(), replay, getter)) return;
    if (!run_or_skip(state, *host,
                     fmt::format("BenchAction = bench_rows({0}, {2}) BenchBareAction = bench_rows({1}, {2})",
                                 getter.getter, getter.bare, kActionSlots)))
        return;
    per_call_against_bare(state, *host, "BenchAction", "BenchBareAction", kActionSlots);
}

void BM_ContainerItemInfoAgainstBare(benchmark::State& state) {
    Replay replay;  // outlives the host, which holds it
    auto host = make_frame_host(state);
    if (!host) return;
    if (!replay_container_item_info(state, host->lua(), replay)) return;
    if (!run_or_skip(state, *host,
                     fmt::format("BenchBags = bench_bags(GetContainerItemInfo, {0}, {1}) "
                                 "BenchBareBags = bench_bags(BareContainerItemInfo, {0}, {1})",
                                 kBags, kBagSlots)))
        return;
    per_call_against_bare(state, *host, "BenchBags", "BenchBareBags", kBags * kBagSlots);
}

constexpr int kFrameRounds = 20;  // frames per timed loop

void BM_FrameAgainstBare(benchmark::State& state) {
    Replay texture, count, cooldown, usable, info;  // outlive the host, which holds them
    auto host = make_frame_host(state);
    if (!host) return;
    lua_State* L = host->lua();
    if (!replay_action_getter(state, L, texture, kActionTexture) ||
        !replay_action_getter(state, L, count, kActionCount) ||
        !replay_action_getter(state, L, cooldown, kActionCooldown) ||
        !replay_action_getter(state, L, usable, kUsableAction) || !replay_container_item_info(state, L, info))
        return;
    if (!run_or_skip(state, *host,
                     fmt::format("BenchFrame = bench_frame(GetActionTexture, GetActionCount, GetActionCooldown, "
                                 "IsUsableAction, GetContainerItemInfo, {0}, {1}, {2}) "
                                 "BenchBareFrame = bench_frame(BareActionTexture, BareActionCount, "
                                 "BareActionCooldown, BareUsableAction, BareContainerItemInfo, {0}, {1}, {2})",
                                 kActionSlots, kBags, kBagSlots)))
        return;
    const std::optional<Totals> totals = time_against_bare(state, *host, "BenchFrame", "BenchBareFrame", kFrameRounds);
    if (!totals) return;
    state.counters["frame_us"] = 1e6 * totals->real / totals->rounds;
    state.counters["bare_frame_us"] = 1e6 * totals->bare / totals->rounds;
    state.counters["calls"] = double(4 * kActionSlots + kBags * kBagSlots);
}

BENCHMARK(BM_AuctionPageAgainstBare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InboxPageAgainstBare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ActionGetterAgainstBare, GetActionTexture, kActionTexture)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ActionGetterAgainstBare, GetActionCount, kActionCount)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ActionGetterAgainstBare, GetActionCooldown, kActionCooldown)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ActionGetterAgainstBare, IsUsableAction, kUsableAction)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContainerItemInfoAgainstBare)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameAgainstBare)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace bench_ui_api

BENCHMARK_MAIN();
