// Opening the character selection screen's addon list over 500 installed addons for a realm with
// ten characters (the folder scan, the ten enable files, the enable table, then every row's load
// verdict and check-box state, as the panel's rows read them), against reading the same ten enable
// files alone. A fifth of the addons depend on one or two others, so the gate walks chains.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_script/addons/enable_store.hpp"

namespace {

namespace ad = quarnel_app::char_select::addons;
namespace us = quarnel_app::ui_script::addons;
namespace fs = std::filesystem;

constexpr size_t kAddons = 500;
constexpr size_t kCharacters = 10;
constexpr const char* kRealm = "Bench Realm";

void write_text(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    (void)quarnel_app::local_state::write_atomic(path, text);
}

// A per-user folder laid out once for the whole run.
struct BenchHome {
    fs::path root;
    std::vector<std::string> characters;
    engine::env::ScopedEnv env;

    BenchHome()
        : root(fs::temp_directory_path() / fmt::format("quarnel-addon-rows-{}", std::random_device{}())),
          env({{"QUARNEL_HOME", root.string()}}) {
        uint32_t seed = 4242;
        auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
        for (size_t i = 0; i < kAddons; ++i) {
            const std::string name = fmt::format("Addon{:03}", i);
            std::string toc = fmt::format("## Interface: {}\n## Title: {} Tools\n## Notes: Bench addon\n",
                                          next() % 10 == 0 ? 11100 : 11200, name);
            if (i > 2 && next() % 5 == 0)
                toc += fmt::format("## Dependencies: Addon{:03}, Addon{:03}\n", next() % i, next() % i);
            write_text(root / "AddOns" / name / (name + ".toc"), toc);
        }
        for (size_t c = 0; c < kCharacters; ++c) {
            characters.push_back(fmt::format("Hero{}", c));
            std::string text;
            for (size_t i = 0; i < kAddons; ++i)
                text += fmt::format("Addon{:03}: {}\n", i, next() % 7 == 0 ? "disabled" : "enabled");
            write_text(*quarnel_app::local_state::addons_state_path(kRealm, characters.back()), text);
        }
    }
    ~BenchHome() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

BenchHome& bench_home() {
    static BenchHome home;
    return home;
}

void BM_OpenAddonList(benchmark::State& state) {
    BenchHome& home = bench_home();
    size_t loadable = 0;
    for (auto _ : state) {
        ad::AddonsPanel panel;
        panel.open_for(kRealm, home.characters);
        loadable = 0;
        const auto verdicts = panel.verdicts();
        for (size_t a = 0; a < panel.rows.size(); ++a) {
            loadable += verdicts[a].loadable();
            benchmark::DoNotOptimize(panel.box_state(a));
        }
        benchmark::DoNotOptimize(loadable);
    }
    state.counters["loadable"] = double(loadable);
}

void BM_ReadEnableFiles(benchmark::State& state) {
    BenchHome& home = bench_home();
    for (auto _ : state) {
        us::EnableStore store = us::EnableStore::load(kRealm, home.characters);
        benchmark::DoNotOptimize(store.characters.data());
    }
}

}  // namespace

BENCHMARK(BM_OpenAddonList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEnableFiles)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
