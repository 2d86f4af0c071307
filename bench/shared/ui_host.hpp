// What the interface script benchmarks share: a script host on the 1024x768 screen they run on,
// its text measured by the benchmark's own stand-in, that has run the benchmark's set-up chunk.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/types.hpp"

namespace bench_ui_host {

// Six units per byte and twelve per line, caret stops every six units: enough for the measure pass
// to store sizes.
class FixedAdvanceMeasure final : public quarnel_ui::script::measure::TextMeasure {
public:
    quarnel_ui::script::measure::TextSize measure(const quarnel_ui::script::types::MeasureRequest& request) override {
        const float width = 6.0f * float(request.text.size());
        return {width, 12.0f, width};
    }
    quarnel_ui::script::measure::EditBoxAdvances editbox_advances(
        const quarnel_ui::script::types::EditBoxAdvanceRequest& request) override {
        quarnel_ui::script::measure::EditBoxAdvances out;
        out.advances.reserve(request.text.size() + 1);
        for (size_t i = 0; i <= request.text.size(); ++i) out.advances.push_back(6.0f * float(i));
        out.row_starts.push_back(0);
        return out;
    }
};

// The host, or none with the benchmark skipped when it cannot be made or the set-up fails.
inline std::optional<quarnel_ui::script::UiScript> make_measured_host(
    benchmark::State& state, std::string_view setup, std::shared_ptr<quarnel_ui::script::measure::TextMeasure> measurer) {
    auto host = quarnel_ui::script::UiScript::create();
    if (!host) {
        state.SkipWithError(("host: " + host.error().message).c_str());
        return std::nullopt;
    }
    host->set_screen_size(1024, 768);
    host->set_text_measurer(std::move(measurer));
    if (auto ran = host->run(setup); !ran) {
        state.SkipWithError(("setup: " + ran.error().message).c_str());
        return std::nullopt;
    }
    return std::move(*host);
}

}  // namespace bench_ui_host
