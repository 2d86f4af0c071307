// Typing 10,000 keys into a focused multi-line edit box through the host's input entry points
// (a line break every 64 keys), each key followed by what the painter asks of the box in a frame:
// its glyph-advance request, measured and handed back, and its caret and selection. Beside it, in
// the same iterations, the same keys inserted straight into a bare edit state, so the counters
// read as a ratio: us_per_key (routed, with the handlers and the painter's exchange),
// bare_us_per_key and routed_over_bare.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "bench/shared/ui_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace typing_bench {

using Clock = std::chrono::steady_clock;
using quarnel_ui::script::UiScript;
namespace measure = quarnel_ui::script::measure;
namespace types = quarnel_ui::script::types;
using quarnel_ui::widget::kinds::EditBoxState;

constexpr size_t kKeys = 10'000;
constexpr size_t kLine = 64;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Six units per byte, a row after each line break, twelve units per row.
class FixedAdvanceMeasure final : public measure::TextMeasure {
public:
    measure::TextSize measure(const types::MeasureRequest& request) override {
        const float width = 6.0f * float(request.text.size());
        return {width, 12.0f, width};
    }
    measure::EditBoxAdvances editbox_advances(const types::EditBoxAdvanceRequest& request) override {
        measure::EditBoxAdvances out;
        out.advances.reserve(request.text.size() + 1);
        out.row_starts.push_back(0);
        for (size_t i = 0; i <= request.text.size(); ++i) {
            out.advances.push_back(6.0f * float(i));
            if (i < request.text.size() && request.text[i] == '\n') out.row_starts.push_back(i + 1);
        }
        out.line_height = 12.0f;
        return out;
    }
};

constexpr const char* kSetup = R"lua(
Typed = 0
local box = CreateFrame("EditBox", "TypingBox")
box:SetWidth(400) box:SetHeight(300)
box:SetPoint("TOPLEFT", nil, "TOPLEFT", 0, 0)
box:SetScript("OnChar", function() Typed = Typed + 1 end)
box:SetScript("OnCursorChanged", function() end)
box:SetScript("OnTextChanged", function() end)
)lua";

std::optional<UiScript> make_host(benchmark::State& state) {
    auto host = bench_ui_host::make_measured_host(state, kSetup, std::make_shared<FixedAdvanceMeasure>());
    if (!host) return std::nullopt;
    if (!host->focus_editbox("TypingBox")) {
        state.SkipWithError("no edit box to focus");
        return std::nullopt;
    }
    {
        auto model = host->model_mut();
        const auto frame = model->arena.lookup("TypingBox");
        auto* box = frame ? std::get_if<EditBoxState>(&model->arena.frame_mut(*frame)->state) : nullptr;
        if (!box) {
            state.SkipWithError("TypingBox is not an edit box");
            return std::nullopt;
        }
        box->multi_line = true;
    }
    return std::move(*host);
}

void clear_box(UiScript& host) {
    auto model = host.model_mut();
    const auto frame = model->arena.lookup("TypingBox");
    if (auto* box = frame ? std::get_if<EditBoxState>(&model->arena.frame_mut(*frame)->state) : nullptr)
        box->set_text("");
}

// One key and the painter's look at the box afterwards.
void type_key(UiScript& host, size_t i) {
    if (i % kLine == kLine - 1)
        (void)host.key_input("ENTER");
    else
        (void)host.char_input(std::string(1, char('a' + i % 26)));
    if (auto request = host.editbox_advances_request()) {
        FixedAdvanceMeasure measurer;
        measure::EditBoxAdvances answer = measurer.editbox_advances(*request);
        host.set_editbox_advances(request->script_id, request->key, std::move(answer.advances),
                                  std::move(answer.row_starts), answer.line_height);
    }
    benchmark::DoNotOptimize(host.focused_editbox_text_ui());
}

void BM_TypingIntoAMultiLineBox(benchmark::State& state) {
    std::optional<UiScript> host = make_host(state);
    if (!host) return;
    double routed = 0;
    double bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear_box(*host);
        host->tick(0.0f);
        state.ResumeTiming();
        const auto start = Clock::now();
        for (size_t i = 0; i < kKeys; ++i) type_key(*host, i);
        const auto middle = Clock::now();
        EditBoxState plain;
        plain.multi_line = true;
        for (size_t i = 0; i < kKeys; ++i)
            benchmark::DoNotOptimize(plain.insert(i % kLine == kLine - 1 ? std::string("\n") : std::string(1, char('a' + i % 26))));
        const auto end = Clock::now();
        routed += micros(middle - start);
        bare += micros(end - middle);
    }
    const double iterations = double(state.iterations());
    state.counters["us_per_key"] = routed / iterations / double(kKeys);
    state.counters["bare_us_per_key"] = bare / iterations / double(kKeys);
    state.counters["routed_over_bare"] = bare > 0 ? routed / bare : 0;
}
BENCHMARK(BM_TypingIntoAMultiLineBox)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace typing_bench

BENCHMARK_MAIN();
