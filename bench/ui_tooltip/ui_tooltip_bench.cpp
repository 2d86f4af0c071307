// The tooltip's cost from Lua and in the layout pass.
//
// GameTooltip:SetBagItem(0, 1) draws a whole weapon tooltip for the sword in the backpack's first
// slot: its name, binding, slot and kind, damage and speed, DPS, armour, five statistics, two
// resistances, durability, the required level, an equip effect and a four-piece set with its
// bonuses. In the same iterations a Lua loop draws the very same lines by hand: ClearLines, one
// AddLine per drawn line (its text, colour and wrapping), then Show. The "ratio" counter is
// SetBagItem time / AddLine time for the same line count (the "lines" counter; the two lines with
// a right column get their left text only), so it tells what the slot and template look-ups, the
// line texts and the set block add to plain line appends. Its Time column is one loop of 200
// SetBagItem calls; its CPU column covers both loops; "bag_us" and "add_lines_us" are per tooltip.
//
// layout_tooltips runs over two hosts that differ only in how many tooltips they show: one with
// GameTooltip alone, one with GameTooltip and nine more, each holding the same measured weapon
// tooltip anchored to its own owner. A steady pass (nothing moved since the last) is timed in both
// in the same iterations; "ratio" is ten tooltips' pass time / one tooltip's. Its Time column is a
// batch of 1000 passes in the larger host; "ten_pass_ns" and "one_pass_ns" are per pass.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace ui_tooltip_bench {

using Clock = std::chrono::steady_clock;
using quarnel_ui::script::UiScript;
namespace container = quarnel_ui::script::container;
namespace item_stats = quarnel_ui::script::item_stats;
namespace measure = quarnel_ui::script::measure;
namespace model = quarnel_ui::script::model;
namespace tooltip = quarnel_ui::script::tooltip;
namespace types = quarnel_ui::script::types;
namespace widget = quarnel_ui::widget;

constexpr int kDraws = 200;     // tooltips drawn per timed Lua loop
constexpr int kPasses = 1000;   // layout steps per timed batch
constexpr int kShownMany = 10;  // tooltips shown in the larger layout host
constexpr uint32_t kSwordId = 4711;
constexpr uint32_t kSetId = 77;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

using bench_ui_host::FixedAdvanceMeasure;
using bench_ui_host::run_or_skip;
using bench_ui_host::timed_call;

// The English texts the weapon tooltip reads, and the tooltip with an owner.
constexpr std::string_view kTooltipSetup = R"lua(
ITEM_BIND_ON_PICKUP = "Binds when picked up"
ITEM_BIND_ON_EQUIP = "Binds when equipped"
ITEM_SOULBOUND = "Soulbound"
ITEM_UNIQUE = "Unique"
INVTYPE_WEAPON = "One-Hand"
DAMAGE_TEMPLATE = "%d - %d Damage"
SINGLE_DAMAGE_TEMPLATE = "%d Damage"
DAMAGE_TEMPLATE_WITH_SCHOOL = "%d - %d %s Damage"
PLUS_DAMAGE_TEMPLATE = "+ %d - %d Damage"
PLUS_SINGLE_DAMAGE_TEMPLATE = "+ %d Damage"
PLUS_DAMAGE_TEMPLATE_WITH_SCHOOL = "+ %d - %d %s Damage"
SPEED = "Speed"
DPS_TEMPLATE = "(%.2f damage per second)"
ARMOR_TEMPLATE = "%d Armor"
ITEM_MOD_STRENGTH = "%s%d Strength"
ITEM_MOD_AGILITY = "%s%d Agility"
ITEM_MOD_STAMINA = "%s%d Stamina"
ITEM_MOD_INTELLECT = "%s%d Intellect"
ITEM_MOD_SPIRIT = "%s%d Spirit"
ITEM_RESIST_ALL = "%s%d to All Resistances"
ITEM_RESIST_SINGLE = "%s%d %s Resistance"
SPELL_SCHOOL1_CAP = "Holy"
SPELL_SCHOOL2_CAP = "Fire"
SPELL_SCHOOL3_CAP = "Nature"
SPELL_SCHOOL4_CAP = "Frost"
SPELL_SCHOOL5_CAP = "Shadow"
SPELL_SCHOOL6_CAP = "Arcane"
DURABILITY_TEMPLATE = "Durability %d / %d"
ITEM_MIN_LEVEL = "Requires Level %d"
ITEM_SPELL_TRIGGER_ONUSE = "Use:"
ITEM_SPELL_TRIGGER_ONEQUIP = "Equip:"
ITEM_SPELL_TRIGGER_ONPROC = "Chance on hit:"
ITEM_SET_NAME = "%s (%d/%d)"
ITEM_SET_BONUS = "Set: %s"
ITEM_SET_BONUS_GRAY = "(%d) Set: %s"
Owners, Tips = {}, {}
function bench_tooltip(i)
  local owner = CreateFrame("Frame", "BenchOwner" .. i, UIParent)
  owner:SetWidth(40) owner:SetHeight(40)
  owner:SetPoint("TOPLEFT", UIParent, "TOPLEFT", 60 * i, -40)
  local tip = i == 1 and GameTooltip or CreateFrame("GameTooltip", "BenchTip" .. i, UIParent)
  tip:SetOwner(owner, "ANCHOR_RIGHT")
  Owners[i], Tips[i] = owner, tip
  return tip
end
GameTooltip = CreateFrame("GameTooltip", "GameTooltip", UIParent)
bench_tooltip(1)
function bench_bag(n)
  local tip = GameTooltip
  for i = 1, n do tip:SetBagItem(0, 1) end
end
function bench_add_lines(n)
  local tip, lines, count = GameTooltip, BenchLines, table.getn(BenchLines)
  for i = 1, n do
    tip:ClearLines()
    for j = 1, count do
      local line = lines[j]
      tip:AddLine(line[1], line[2], line[3], line[4], line[5])
    end
    tip:Show()
  end
end
)lua";

item_stats::ItemTemplateView bench_sword() {
    item_stats::ItemTemplateView view;
    view.name = "Blade of the Long Watch";
    view.quality = 4;
    view.klass = 2;
    view.subclass = 7;
    view.inventory_type = 13;
    view.subclass_display_name = "Sword";
    view.bonding = 1;
    view.damages = {{10, 20, 0}};
    view.delay_ms = 1960;
    view.armor = 40;
    view.stats = {{4, 12}, {3, 9}, {7, 15}, {5, 4}, {6, 3}};
    view.resistances = {0, 0, 7, 0, 5, 0};
    view.max_durability = 90;
    view.required_level = 58;
    view.spells = {{1, 18384, "Improves your chance to get a critical strike by 1%."}};
    view.item_set = kSetId;
    view.sell_price = 21345;
    return view;
}

item_stats::ItemSetView bench_set() {
    item_stats::ItemSetView set;
    set.name = "Watchman's Arms";
    set.items = {{kSwordId, "Blade of the Long Watch"}, {4712, "Guard of the Long Watch"},
                 {4713, "Helm of the Long Watch"}, {4714, "Boots of the Long Watch"}};
    set.bonuses = {{2, "Increases your attack power by 20."}, {4, "Restores 4 health every 5 sec."}};
    return set;
}

container::ContainerState bench_backpack() {
    container::ContainerSlot slot;
    slot.item_id = kSwordId;
    slot.link = fmt::format("|cffa335ee|Hitem:{}:0:0:0|h[Blade of the Long Watch]|h|r", kSwordId);
    slot.quality = 4;
    slot.count = 1;
    slot.texture = "Interface\\Icons\\INV_Sword_39";
    slot.durability = std::pair<uint32_t, uint32_t>{61, 90};
    slot.bound = true;
    container::ContainerState bag;
    bag.slots[1] = std::move(slot);
    return bag;
}

std::optional<UiScript> make_tooltip_host(benchmark::State& state) {
    auto host = bench_ui_host::make_measured_host(state, kTooltipSetup, std::make_shared<FixedAdvanceMeasure>());
    if (!host) return std::nullopt;
    host->set_item_template(kSwordId, bench_sword());
    host->set_item_set(kSetId, bench_set());
    item_stats::PlayerReqState player;
    player.level = 60;
    host->set_player_req_state(player);
    host->set_container(0, bench_backpack());
    return host;
}

// One drawn line of a tooltip, read from the model.
struct DrawnLine {
    std::string text;
    float r = 1, g = 1, b = 1;
    bool wrap = false;
    bool right = false;
};

std::vector<DrawnLine> drawn_lines(UiScript& host, const char* tooltip_name) {
    std::vector<DrawnLine> out;
    const model::ModelMut m = host.model_mut();
    const std::optional<widget::FrameHandle> frame = m->arena.lookup(tooltip_name);
    if (!frame) return out;
    auto tip = tooltip::tip_mut(*m, *frame);
    if (!tip) return out;
    for (size_t i = 0; i < (*tip)->line_count; ++i) {
        const types::RegionData& left = m->region_data[(*tip)->left_cells[i]];
        const types::RegionData& right = m->region_data[(*tip)->right_cells[i]];
        out.push_back(DrawnLine{left.text.value_or(""), left.text_color.r, left.text_color.g, left.text_color.b,
                                left.wrap_width.has_value(), !right.hidden && right.text.has_value()});
    }
    return out;
}

// Hands the drawn lines to Lua as BenchLines = {{text, r, g, b, wrap}, ...}.
void publish_lines(lua_State* L, const std::vector<DrawnLine>& lines) {
    quarnel_ui::script::host::LuaEntry entry(L);
    lua_createtable(L, int(lines.size()), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const DrawnLine& line = lines[i];
        lua_createtable(L, 5, 0);
        lua_pushlstring(L, line.text.data(), line.text.size());
        lua_rawseti(L, -2, 1);
        lua_pushnumber(L, line.r);
        lua_rawseti(L, -2, 2);
        lua_pushnumber(L, line.g);
        lua_rawseti(L, -2, 3);
        lua_pushnumber(L, line.b);
        lua_rawseti(L, -2, 4);
        lua_pushboolean(L, line.wrap);
        lua_rawseti(L, -2, 5);
        lua_rawseti(L, -2, int(i + 1));
    }
    lua_setglobal(L, "BenchLines");
}

// Whether the weapon tooltip came out whole: the DPS line, the set name and a set bonus.
bool whole_weapon_tooltip(const std::vector<DrawnLine>& lines) {
    bool dps = false, set_name = false, bonus = false;
    for (const DrawnLine& line : lines) {
        dps = dps || line.text == "(7.65 damage per second)";
        set_name = set_name || line.text.starts_with("Watchman's Arms (");
        bonus = bonus || line.text == "(2) Set: Increases your attack power by 20.";
    }
    return dps && set_name && bonus;
}

void BM_SetBagItemAgainstAddLine(benchmark::State& state) {
    auto host = make_tooltip_host(state);
    if (!host) return;
    lua_State* L = host->lua();
    if (!run_or_skip(state, *host, "GameTooltip:SetBagItem(0, 1) assert(GameTooltip:IsShown())")) return;
    const std::vector<DrawnLine> lines = drawn_lines(*host, "GameTooltip");
    if (!whole_weapon_tooltip(lines)) {
        state.SkipWithError(fmt::format("the weapon tooltip is not whole ({} lines)", lines.size()).c_str());
        return;
    }
    publish_lines(L, lines);
    size_t doubles = 0;
    for (const DrawnLine& line : lines) doubles += line.right ? 1 : 0;

    double bag_total = 0, add_total = 0;
    for (auto _ : state) {
        const std::optional<double> bag = timed_call(state, L, "bench_bag", kDraws);
        if (!bag) return;
        const std::optional<double> add = timed_call(state, L, "bench_add_lines", kDraws);
        if (!add) return;
        bag_total += *bag;
        add_total += *add;
        state.SetIterationTime(*bag);
    }
    if (auto errors = host->take_errors(); !errors.empty()) {
        state.SkipWithError(("script error: " + errors.front()).c_str());
        return;
    }
    const double draws = double(state.iterations()) * kDraws;
    state.counters["ratio"] = add_total > 0 ? bag_total / add_total : 0.0;
    state.counters["lines"] = double(lines.size());
    state.counters["double_lines"] = double(doubles);
    state.counters["bag_us"] = 1e6 * bag_total / draws;
    state.counters["add_lines_us"] = 1e6 * add_total / draws;
}

// A host showing `shown` measured weapon tooltips, each beside its own owner.
std::optional<UiScript> make_layout_host(benchmark::State& state, int shown) {
    auto host = make_tooltip_host(state);
    if (!host) return std::nullopt;
    const std::string fill = fmt::format(
        "for i = 2, {} do bench_tooltip(i) end "
        "for i = 1, {} do Tips[i]:SetBagItem(0, 1) assert(Tips[i]:IsShown()) end",
        shown, shown);
    if (!run_or_skip(state, *host, fill)) return std::nullopt;
    // Measures every cell, then lays out again so every size and right offset is settled.
    host->resolve_and_measure();
    host->resolve_and_measure();
    if (auto errors = host->take_errors(); !errors.empty()) {
        state.SkipWithError(("set-up: " + errors.front()).c_str());
        return std::nullopt;
    }
    int sized = 0;
    {
        const model::ModelMut m = host->model_mut();
        for (const widget::FrameHandle frame : m->arena.tooltips) {
            const widget::Frame* record = m->arena.frame(frame);
            const auto input = m->layout_inputs.find(frame);
            if (record && record->shown && input != m->layout_inputs.end() && input->second.width > 0 &&
                input->second.height > 0)
                ++sized;
        }
    }
    if (sized != shown) {
        state.SkipWithError(fmt::format("{} sized tooltips shown, not {}", sized, shown).c_str());
        return std::nullopt;
    }
    return host;
}

Clock::duration time_passes(UiScript& host) {
    const model::ModelMut m = host.model_mut();
    const auto start = Clock::now();
    for (int i = 0; i < kPasses; ++i) tooltip::layout_tooltips(*m);
    return Clock::now() - start;
}

void BM_LayoutTenTooltipsAgainstOne(benchmark::State& state) {
    auto one = make_layout_host(state, 1);
    if (!one) return;
    auto ten = make_layout_host(state, kShownMany);
    if (!ten) return;
    Clock::duration one_total{}, ten_total{};
    for (auto _ : state) {
        const Clock::duration single = time_passes(*one);
        const Clock::duration many = time_passes(*ten);
        one_total += single;
        ten_total += many;
        state.SetIterationTime(seconds(many));
    }
    const double passes = double(state.iterations()) * kPasses;
    state.counters["ratio"] = one_total.count() > 0 ? seconds(ten_total) / seconds(one_total) : 0.0;
    state.counters["ten_pass_ns"] = 1e9 * seconds(ten_total) / passes;
    state.counters["one_pass_ns"] = 1e9 * seconds(one_total) / passes;
}

BENCHMARK(BM_SetBagItemAgainstAddLine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutTenTooltipsAgainstOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace ui_tooltip_bench

BENCHMARK_MAIN();
