// Diagnostics: a store of named measurements with their recent history (main world), and the
// render-diagnostics plug-in that records the GPU time of every render pass there, under
// "render/<pass>/elapsed_gpu" in milliseconds. Off unless the plug-in is added (it costs a timer
// query per pass); silent on a device without timer queries.
#pragma once

#include <deque>
#include <map>
#include <string>

#include "engine/app/plugin.hpp"

namespace engine {

struct DiagnosticsStore {
    struct Measurement {
        double time = 0;  // seconds since the store's start
        double value = 0;
    };
    std::map<std::string, std::deque<Measurement>> history;
    size_t max_history = 120;

    void add(const std::string& path, double time, double value) {
        auto& h = history[path];
        h.push_back({time, value});
        while (h.size() > max_history) h.pop_front();
    }
};

struct RenderDiagnosticsPlugin final : Plugin {
    std::string name() const override { return "engine::RenderDiagnosticsPlugin"; }
    void build(App& app) override;
    void finish(App& app) override;
};

}  // namespace engine
