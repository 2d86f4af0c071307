/*
 * Counts model parts by class in process-wide tables and logs the result. Each tally picks a row,
 * adds to that row's atomic counters and, when given a key, puts it in the row's set under a
 * mutex. The number of distinct keys stands for the blobs a row would make. A step run from the
 * world watches the sum of the counts and has the table built and logged once that sum has stood
 * still.
 */
#include "quarnel_world/placements/census.hpp"

#include <array>
#include <atomic>
#include <mutex>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::placements::census {

namespace {

struct Row {
    const char* label;
    bool merges;
};
// The order must match the indices that row_of returns. The merges flag decides which rows count
// towards the merge lanes total.
constexpr std::array<Row, kRows> kTable{{{"excluded: anim/billboard/mat-anim", false},
                                         {"interior prop", true},
                                         {"wmo order-free never-fade", false},
                                         {"wmo transparent", false},
                                         {"wmo FINITE-FADE (anomaly)", false},
                                         {"doodad order-free never-fade", true},
                                         {"doodad order-free fader", true},
                                         {"doodad transparent never-fade", false},
                                         {"doodad transparent fader", false}}};

// The counters are atomic, so a tally without a key takes no lock; the key sets may be touched
// only while holding it.
struct State {
    std::array<std::atomic<uint64_t>, kRows> counts{}, verts{};
    std::mutex lock;
    std::array<std::unordered_set<uint64_t>, kRows> keys;
};
State& state() {
    static State s;
    return s;
}

}  // namespace

bool parse_merge_census(std::optional<std::string_view> text) { return text && *text == "1"; }

bool census_enabled() {
    static const bool on = [] {
        const auto text = quarnel_world::switches::merge_census.var();
        return parse_merge_census(text ? std::optional<std::string_view>(*text) : std::nullopt);
    }();
    return on;
}

size_t row_of(bool animated, bool probe, bool opaque, bool big, bool wmo) {
    if (animated) return 0;
    if (probe) return 1;
    // A WMO part that is not big goes to row 4 whatever its opacity.
    if (wmo) return big ? (opaque ? 2 : 3) : 4;
    if (opaque) return big ? 5 : 6;
    return big ? 7 : 8;
}

void tally(bool animated, bool probe, bool opaque, bool big, bool wmo, uint64_t vertices, std::optional<uint64_t> key) {
    auto& s = state();
    const size_t r = row_of(animated, probe, opaque, big, wmo);
    s.counts[r].fetch_add(1, std::memory_order_relaxed);
    s.verts[r].fetch_add(vertices, std::memory_order_relaxed);
    if (key) {
        std::lock_guard g(s.lock);
        s.keys[r].insert(*key);
    }
}

// The mutex covers the key sets, not the counters, so a tally running at the same time may land
// before or after its row is zeroed.
void reset() {
    auto& s = state();
    std::lock_guard g(s.lock);
    for (size_t r = 0; r < kRows; ++r) {
        s.counts[r] = 0;
        s.verts[r] = 0;
        s.keys[r].clear();
    }
}

std::vector<std::string> census_lines() {
    auto& s = state();
    std::lock_guard g(s.lock);
    uint64_t total = 0, merged = 0;
    for (size_t r = 0; r < kRows; ++r) total += s.counts[r];
    if (total == 0) return {};
    std::vector<std::string> out;
    for (size_t r = 0; r < kRows; ++r) {
        const uint64_t n = s.counts[r], blobs = s.keys[r].size();
        if (kTable[r].merges) merged += n;
        // The minus sign is part of the text: 120 rows with 30 blobs print a net of -90. The
        // comparison keeps the unsigned subtraction from wrapping.
        out.push_back(fmt::format("[merge-census] {:<34} rows={:>7}  kverts={:>8}  blobs={:>6}  net=-{:>6}{}", kTable[r].label,
                                  n, s.verts[r] / 1000, blobs, n > blobs ? n - blobs : 0,
                                  kTable[r].merges ? "  <- merges" : ""));
    }
    out.push_back(fmt::format("[merge-census] merge lanes: {} of {} rows ({:.1f}%)", merged, total,
                              double(merged) * 100.0 / double(total)));
    return out;
}

bool CensusPrinter::step(double now) {
    uint64_t total = 0;
    for (size_t r = 0; r < kRows; ++r) total += state().counts[r];
    // Any change of the total, a reset included, restarts the wait and allows another print.
    if (total != last_total) {
        last_total = total;
        since = now;
        printed = false;
        return false;
    }
    // If the total last changed at 10.0, a step at 11.9 returns false and one at 12.0 prints.
    // After that the printed flag blocks repeats until the total changes.
    if (total == 0 || printed || now - since < 2.0) return false;
    printed = true;
    for (const auto& line : census_lines()) engine::log::info(engine::log::Target{"quarnel_world::static_merge"}, "{}", line);
    return true;
}

void log_merge_census(engine::World& w) {
    auto& printer = w.init_resource<CensusPrinter>();
    const auto* time = w.res<engine::FrameTime>();
    w.res_mut_untracked<CensusPrinter>()->step(time ? time->elapsed_secs_f64() : 0.0);
    (void)printer;
}

}  // namespace quarnel_world::placements::census
