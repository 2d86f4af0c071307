// On-demand loading of one addon of 200 Lua files from a temporary AddOns folder (each file reached
// through the case-insensitive folder reader, run under its addon chunk name, the load log closed),
// against running the same 200 texts straight from memory in the same kind of host. The "ratio"
// counter is the loader's time over the plain runs'.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon/list.hpp"

namespace {

namespace fs = std::filesystem;
using quarnel_ui::script::UiScript;

constexpr int kFiles = 200;

std::string file_text(int i) {
    std::string text = "local M = {}\n";
    for (int j = 0; j < 20; ++j)
        text += "function M.f" + std::to_string(j) + "(x) return x * " + std::to_string(j + i) + " + 1 end\n";
    text += "BenchModules = BenchModules or {}; BenchModules[" + std::to_string(i + 1) + "] = M\n";
    return text;
}

UiScript load_bench_host() {
    auto host = UiScript::create();
    if (!host) {
        std::fprintf(stderr, "bench host failed: %s\n", host.error().message.c_str());
        std::abort();
    }
    return std::move(*host);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_AddonLoad200Files(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / ("quarnel-addon-load-bench-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "AddOns" / "Bench" / "Files");
    std::vector<std::string> texts;
    quarnel_ui::script::addon::AddOnInfo row;
    row.name = "Bench";
    row.load_on_demand = true;
    row.enabled = true;
    row.interface_version = 11200;
    for (int i = 0; i < kFiles; ++i) {
        texts.push_back(file_text(i));
        const std::string name = "File" + std::to_string(i) + ".lua";
        // Listed in other letter case than stored, so every piece goes through the folder match.
        std::ofstream(root / "AddOns" / "Bench" / "Files" / name) << texts.back();
        row.files.push_back("files\\" + name);
    }

    double load_total = 0.0;
    double plain_total = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        UiScript loading = load_bench_host();
        UiScript plain = load_bench_host();
        loading.register_addons({row}, root / "AddOns", std::nullopt, std::nullopt);
        loading.note_addon_info_reply({});
        state.ResumeTiming();

        auto start = std::chrono::steady_clock::now();
        auto loaded = loading.eval_string("tostring(LoadAddOn('Bench'))");
        const double load_seconds = seconds_since(start);

        state.PauseTiming();
        if (!loaded || *loaded != "1" || !loading.take_errors().empty()) {
            std::fprintf(stderr, "the bench addon did not load cleanly\n");
            std::abort();
        }
        start = std::chrono::steady_clock::now();
        for (const std::string& text : texts)
            if (!plain.run(text)) std::abort();
        plain_total += seconds_since(start);
        load_total += load_seconds;
        state.ResumeTiming();
    }
    fs::remove_all(root);
    state.counters["ratio"] = plain_total > 0 ? load_total / plain_total : 0.0;
    state.counters["files"] = kFiles;
}
BENCHMARK(BM_AddonLoad200Files)->Unit(benchmark::kMillisecond);

}  // namespace
