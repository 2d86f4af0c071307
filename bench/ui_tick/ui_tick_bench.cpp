// The script host's per-frame cost:
// - one rendered frame as the game side drives it (the tick, the layout and measure pass, the
//   error hand-off and both drains) with 500 frames running an "OnUpdate" handler and 20 chat
//   frames holding 128 lines each, beside the same 500 handler functions called from a plain Lua
//   loop in the same state, both timed in the same iterations so that they read as a ratio;
// - one typed character and one short paste into an edit box holding 4,000 characters, beside the
//   same insert into a box holding 40, both timed in the same iterations. Its Time column is one
//   insert into the long box; its CPU column covers the whole iteration (both batches and the
//   copies they start from), so read the counters.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/core.h>

#include "bench/shared/ui_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/host/budget.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/widget/kinds/messageframe.hpp"

namespace ui_tick_bench {

using Clock = std::chrono::steady_clock;
using quarnel_ui::script::UiScript;
namespace measure = quarnel_ui::script::measure;
namespace types = quarnel_ui::script::types;
using quarnel_ui::widget::kinds::EditBoxState;
using quarnel_ui::widget::kinds::ScrollingMessageState;

constexpr int kUpdateFrames = 500;
constexpr int kChatFrames = 20;
constexpr size_t kChatLines = 128;
constexpr float kFrameSeconds = 1.0f / 60.0f;

double nanos(Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count(); }

using bench_ui_host::FixedAdvanceMeasure;

// The update frames keep their handlers in `Handlers` (the very functions given to SetScript) so
// that the plain loop calls the same closures with the same `this` and `arg1`.
constexpr std::string_view kTickSetup = R"lua(
Calls = 0
Frames, Handlers = {}, {}
Root = CreateFrame("Frame", "BenchRoot")
Root:SetWidth(1000) Root:SetHeight(700)
Root:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
for i = 1, 500 do
  local f = CreateFrame("Frame", nil, Root)
  f:SetWidth(40) f:SetHeight(20)
  f:SetPoint("TOPLEFT", Root, "TOPLEFT", (i - math.floor(i / 25) * 25) * 40, -math.floor(i / 25) * 20)
  f.elapsed = 0
  local handler = function() Calls = Calls + 1 this.elapsed = this.elapsed + arg1 end
  f:SetScript("OnUpdate", handler)
  Frames[i], Handlers[i] = f, handler
end
for i = 1, 20 do
  local chat = CreateFrame("ScrollingMessageFrame", "BenchChat" .. i, Root)
  chat:SetWidth(400) chat:SetHeight(120)
  chat:SetPoint("BOTTOMLEFT", Root, "BOTTOMLEFT", (i - math.floor(i / 5) * 5) * 200, math.floor(i / 5) * 130)
end
function bench_bare(elapsed)
  local frames, handlers, saved_this, saved_arg1 = Frames, Handlers, this, arg1
  for i = 1, 500 do
    this, arg1 = frames[i], elapsed
    handlers[i]()
  end
  this, arg1 = saved_this, saved_arg1
end
)lua";

std::optional<UiScript> make_tick_host(benchmark::State& state) {
    auto host = bench_ui_host::make_measured_host(state, kTickSetup, std::make_shared<FixedAdvanceMeasure>());
    if (!host) return std::nullopt;
    // A chat window keeps a longer history than the default.
    for (int i = 1; i <= kChatFrames; ++i) {
        const std::string name = fmt::format("BenchChat{}", i);
        {
            auto model = host->model_mut();
            const auto frame = model->arena.lookup(name);
            auto* record = frame ? model->arena.frame_mut(*frame) : nullptr;
            auto* chat = record ? std::get_if<ScrollingMessageState>(&record->state) : nullptr;
            if (!chat) {
                state.SkipWithError(("no scrolling message frame " + name).c_str());
                return std::nullopt;
            }
            chat->set_max_lines(kChatLines);
        }
        for (size_t line = 0; line < kChatLines; ++line)
            host->add_chat_message(name, fmt::format("[{}] line {} of the chat history", i, line), 1, 1, 0.8f);
    }
    return std::move(*host);
}

// One rendered frame in the order the game side calls it; the time after the tick goes to `after`.
void run_frame(UiScript& host, Clock::duration& after) {
    host.tick(kFrameSeconds);
    const auto ticked = Clock::now();
    host.resolve_and_measure();
    host.dispatch_script_errors_to_handler();
    benchmark::DoNotOptimize(host.take_errors());
    benchmark::DoNotOptimize(host.take_warnings());
    after += Clock::now() - ticked;
}

bool call_bare(benchmark::State& state, lua_State* L) {
    quarnel_ui::script::host::LuaEntry entry(L);
    lua_getglobal(L, "bench_bare");
    lua_pushnumber(L, kFrameSeconds);
    if (lua_pcall(L, 1, 0, 0) == 0) return true;
    state.SkipWithError((std::string("bench_bare: ") + lua_tostring(L, -1)).c_str());
    lua_pop(L, 1);
    return false;
}

void BM_TickOverBareLoop(benchmark::State& state) {
    auto host = make_tick_host(state);
    if (!host) return;
    lua_State* L = host->lua();
    // The first frame lays everything out and measures; it is not what a steady frame costs.
    host->tick(kFrameSeconds);
    host->resolve_and_measure();
    host->dispatch_script_errors_to_handler();
    if (auto errors = host->take_errors(); !errors.empty()) {
        state.SkipWithError(("first frame: " + errors.front()).c_str());
        return;
    }
    const auto calls_before = host->eval_integer("Calls");
    const uint64_t rounds_before = host->layout_rounds();

    Clock::duration frame{}, after_tick{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run_frame(*host, after_tick);
        const auto t1 = Clock::now();
        if (!call_bare(state, L)) return;
        const auto t2 = Clock::now();
        frame += t1 - t0;
        bare += t2 - t1;
    }

    const double iterations = double(state.iterations());
    state.counters["frame_us"] = nanos(frame) / iterations / 1000.0;
    state.counters["after_tick_us"] = nanos(after_tick) / iterations / 1000.0;
    state.counters["bare_us"] = nanos(bare) / iterations / 1000.0;
    state.counters["frame_over_bare"] = double(frame.count()) / double(bare.count());
    state.counters["layout_rounds"] = double(host->layout_rounds() - rounds_before);
    // Both paths call every handler once per iteration; anything else means the tick skipped some.
    const auto calls_after = host->eval_integer("Calls");
    if (calls_before && calls_after)
        state.counters["handler_calls_per_iter"] = double(*calls_after - *calls_before) / iterations;
}

// A long box and a short one: plain words, the caret in the middle.
EditBoxState make_box(size_t letters) {
    constexpr std::string_view words = "the caravan waits by the gate while the rain keeps falling ";
    EditBoxState box;
    std::string text;
    while (text.size() < letters) text += words;
    text.resize(letters);
    box.set_text(text);
    box.caret = box.selection_start = box.selection_end = letters / 2;
    box.pending = 0;
    return box;
}

// Inserts into a batch of copies prepared outside the clock; the clock reads once per batch.
constexpr size_t kBatch = 64;

Clock::duration time_inserts(std::array<EditBoxState, kBatch>& boxes, const EditBoxState& base, std::string_view what,
                             bool as_paste) {
    for (EditBoxState& box : boxes) box = base;
    const auto t0 = Clock::now();
    for (EditBoxState& box : boxes) {
        if (as_paste)
            benchmark::DoNotOptimize(box.paste(what));
        else
            benchmark::DoNotOptimize(box.insert(what));
    }
    const auto t1 = Clock::now();
    benchmark::ClobberMemory();
    return t1 - t0;
}

// Argument 0: one typed character; 1: a pasted phrase of 24 characters.
void BM_EditBoxInsert4000Over40(benchmark::State& state) {
    const bool as_paste = state.range(0) == 1;
    const std::string_view what = as_paste ? std::string_view("meet me at the old mill ") : std::string_view("x");
    const EditBoxState long_box = make_box(4000);
    const EditBoxState short_box = make_box(40);
    auto boxes = std::make_unique<std::array<EditBoxState, kBatch>>();

    Clock::duration long_total{}, short_total{};
    for (auto _ : state) {
        const Clock::duration long_time = time_inserts(*boxes, long_box, what, as_paste);
        if (boxes->front().text.size() != long_box.text.size() + what.size()) {
            state.SkipWithError("the long box did not take the insert");
            return;
        }
        const Clock::duration short_time = time_inserts(*boxes, short_box, what, as_paste);
        if (boxes->front().text.size() != short_box.text.size() + what.size()) {
            state.SkipWithError("the short box did not take the insert");
            return;
        }
        long_total += long_time;
        short_total += short_time;
        state.SetIterationTime(std::chrono::duration<double>(long_time).count() / double(kBatch));
    }

    const double inserts = double(state.iterations()) * double(kBatch);
    state.counters["long_ns"] = nanos(long_total) / inserts;
    state.counters["short_ns"] = nanos(short_total) / inserts;
    state.counters["long_over_short"] = double(long_total.count()) / double(short_total.count());
    state.counters["inserted_bytes"] = double(what.size());
}

}  // namespace ui_tick_bench

BENCHMARK(ui_tick_bench::BM_TickOverBareLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(ui_tick_bench::BM_EditBoxInsert4000Over40)
    ->ArgName("paste")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
