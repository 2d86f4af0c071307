// What the interface script benchmarks share: a script host on the 1024x768 screen they run on,
// its text measured by the benchmark's own stand-in, that has run the benchmark's set-up chunk.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/measure.hpp"

namespace bench_ui_host {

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
