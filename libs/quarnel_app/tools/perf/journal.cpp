/*
 * Appends a comma-separated row on frame times, CPU and GPU cost and loaded assets to a file, at
 * most once a second while the journal is on. Each frame journal_fps settles whether it is on,
 * opens the file if needed, and gathers the frame's time and the new GPU measurements in the
 * FpsJournal resource. Once a second has passed, row_text turns what was gathered into text and
 * append writes it. The CPU readings and GPU sums in that resource carry over between frames and
 * are reset as a row is built, so row_text must run once per row. Its cells must stay in the order
 * of kHeader.
 */
#include "quarnel_app/tools/perf/journal.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/diagnostics.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/plugin.hpp"
#include "engine/ecs/query.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_app/tools/perf/clock.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/coords.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/doodad_anim/lanes.hpp"
#include "quarnel_world/terrain/art_scope.hpp"

namespace quarnel_app::perf::journal {

namespace {

const engine::env::Once<bool> kPassesArmed([] { return quarnel_app::switches::gpu_passes.present(); });

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

// Unknown parts become "?", so the line has the same fields whether or not the render capabilities
// are there yet.
std::string first_line(const engine::render::RenderCaps* caps) {
    if (!caps) return "# quarnel fps journal | gpu ? | backend ? | driver ? | gpu_spans ?";
    const auto& info = caps->info;
    std::string driver = trimmed(info.driver);
    if (driver.empty()) driver = "?";
    return fmt::format("# quarnel fps journal | gpu {} | backend {} | driver {} | gpu_spans {}",
                       info.name.empty() ? "?" : info.name, info.backend.empty() ? "?" : info.backend, driver,
                       info.timestamps ? "yes" : "no");
}

// Appends one row, creating the file when it is gone. A row that cannot be appended is lost without
// a message: the journal is a recorder for performance work, and the next row tries again.
void append(const Path& path, const std::string& row) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    if (!f) return;
    (void)std::fwrite(row.data(), 1, row.size(), f);
    std::fclose(f);
}

}  // namespace

bool passes_armed() { return kPassesArmed.get(); }

// The result is the index into GpuAccum's sums, which row_text writes in index order: renumbering
// a group moves its column. A pass not named here falls into the last group, 6, so its time still
// counts in the total.
size_t pass_group(std::string_view p) {
    if (p == "main_opaque_pass_3d") return 0;
    if (p == "static_gx") return 1;
    if (p == "main_transparent_pass_3d" || p == "main_transmissive_pass_3d") return 2;
    if (p.starts_with("ffx_glow")) return 3;
    if (p == "upscaling" || p == "tonemapping" || p == "msaa_writeback" || p == "postprocessing") return 4;
    if (p == "ui" || p == "ui_gamma_decode" || p == "main_opaque_pass_2d" || p == "main_transparent_pass_2d") return 5;
    return 6;
}

// Adds the measurements not yet counted. The store's history still holds older ones on later
// calls, so since remembers the newest time taken and anything up to it is skipped.
void GpuAccum::fold(const engine::DiagnosticsStore& store, bool armed) {
    std::set<double> instants;
    std::optional<double> newest;
    for (const auto& [path, history] : store.history) {
        constexpr std::string_view kHead = "render/", kTail = "/elapsed_gpu";
        // 19 is the length of head and tail together, 7 + 12. Without the check
        // "render/elapsed_gpu", 18 characters long, would match both through its one shared slash,
        // and the length computed below would wrap below zero.
        if (path.size() < 19 || !path.starts_with(kHead) || !path.ends_with(kTail)) continue;
        const std::string_view pass = std::string_view(path).substr(kHead.size(), path.size() - kHead.size() - kTail.size());
        if (pass.find('/') != std::string_view::npos) continue;  // spans nested in a pass
        const size_t group = pass_group(pass);
        for (const auto& m : history) {
            if (since && m.time <= *since) continue;
            sums[group] += m.value;
            if (armed) passes[std::string(pass)] += m.value;
            // Passes measured at the same time belong to one frame: three passes that share two
            // distinct times add 2 to frames, not the number of measurements.
            instants.insert(m.time);
            newest = newest ? std::max(*newest, m.time) : m.time;
        }
    }
    frames += uint32_t(instants.size());
    // Moved on only after all paths are read; doing it inside the loop would drop the measurements
    // of later passes that carry the same time.
    if (newest) since = newest;
}

// Gives each pass's mean over n frames, so n must not be zero: a sum of 6 over 4 frames reads
// "name=1.500".
std::vector<std::string> GpuAccum::columns(double n) const {
    std::vector<std::pair<std::string, double>> v(passes.begin(), passes.end());
    std::stable_sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return std::strong_order(a.second, b.second) > 0;  // largest first; equal sums keep name order
    });
    std::vector<std::string> out;
    for (const auto& [name, sum] : v) out.push_back(fmt::format("{}={:.3f}", name, sum / n));
    return out;
}

// Leaves since alone; clearing it would make the next fold count again what the history still
// holds.
void GpuAccum::clear_sums() {
    sums = {};
    passes.clear();
    frames = 0;
}

// Needs at least one sample, since size() - 1 would wrap on an empty list. The percentile is the
// sample at the nearest rank, without interpolation: for 60 samples 59 * 0.95 = 56.05, so index 56
// of the sorted list.
std::pair<float, float> mean_p95(std::vector<float> samples) {
    // strong_order ranks every float, NaN included; a plain < would break the ordering std::sort
    // relies on once a NaN came in.
    std::sort(samples.begin(), samples.end(), [](float a, float b) { return std::strong_order(a, b) < 0; });
    float sum = -0.0f;
    for (float s : samples) sum += s;
    const float n = float(samples.size());
    const size_t at = size_t(std::lround(float(samples.size() - 1) * 0.95f));
    return {sum / n, samples[std::min(at, samples.size() - 1)]};
}

namespace {

void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<FpsJournalSetting> setting) {
    if (ev.event().is("fpsJournal")) setting.edit().on = ev.event().flag();
}

template <class A>
size_t asset_count(const engine::World& w) {
    const auto* store = w.res<engine::Assets<A>>();
    return store ? store->len() : 0;
}

// The local player's position in the served game's axes; zeros without an active player.
quarnel_assets::coords::GameVec3 player_position(const engine::World& w) {
    const auto* p = w.res<player::Player>();
    return p && !p->inactive ? quarnel_assets::coords::engine_to_game(p->position) : quarnel_assets::coords::GameVec3{0, 0, 0};
}

// The residency columns: model materials, the two animated-material lanes and the art caches.
struct Residency {
    size_t model_materials = 0, uv = 0, tint = 0;
    std::array<uint64_t, 6> census{};  // pmat, emat, skin, cmat, tex, cgeo
    uint64_t evicted = 0;
    std::optional<glm::vec3> focus;
};

// A resource that is absent leaves its columns at zero; only the focus tells unknown apart, by
// staying empty.
Residency residency(const engine::World& w) {
    namespace lanes = quarnel_world::doodad_anim;
    namespace terrain = quarnel_world::terrain;
    Residency r;
    r.model_materials = asset_count<quarnel_assets::world_assets::ModelMaterial>(w);
    if (const auto* uv = w.res<lanes::UvAnimMaterials>()) r.uv = uv->entries.size();
    if (const auto* tint = w.res<lanes::TintAnimMaterials>()) r.tint = tint->entries.size();
    if (const auto* census = w.res<terrain::ArtCensus>()) {
        r.census = census->live;
        r.evicted = census->dropped_total();
    }
    if (const auto* scope = w.res<terrain::ArtScopeState>(); scope && scope->known) r.focus = scope->focus;
    return r;
}

// Builds the row and also starts the next interval: it replaces both CPU readings and clears the
// GPU sums. A value that is not known leaves an empty cell, so that later columns keep their
// place.
std::string row_text(engine::World& w, FpsJournal& j, float elapsed, std::vector<float> samples) {
    // Taken before the samples are moved away; the CPU columns divide by it.
    const size_t n = samples.size();
    const auto [mean, p95] = mean_p95(std::move(samples));
    const auto at = player_position(w);
    const size_t streamed = w.query<const net::NetEntity&>().count();
    const Residency res = residency(w);

    std::string cpu;
    const auto process = clock::process_cpu_secs();
    // CPU milliseconds per frame since the last reading: 0.5 s used over 100 frames gives 5.00.
    // The cell needs both readings, so one failed reading blanks this row's cell and the next
    // row's.
    if (process && j.process_cpu.valid) cpu = fmt::format("{:.2f}", (*process - j.process_cpu.secs) * 1000 / double(n));
    j.process_cpu = {process.has_value(), process.value_or(0)};

    std::string row = fmt::format("{:.1f},{:.1f},{:.1f},{:.1f},{:.2f},{:.2f},{},{},{},{},{},{},{},{},{}", elapsed, at[0],
                                  at[1], at[2], mean, p95, streamed, w.entity_count(), cpu, res.model_materials,
                                  asset_count<engine::Mesh>(w), asset_count<engine::Image>(w),
                                  asset_count<quarnel_assets::m2::M2Model>(w), res.uv, res.tint);
    for (uint64_t c : res.census) row += fmt::format(",{}", c);
    row += fmt::format(",{}", res.evicted);
    if (res.focus)
        row += fmt::format(",{:.1f},{:.1f},{:.1f}", res.focus->x, res.focus->y, res.focus->z);
    else
        row += ",,,";

    const auto thread = clock::main_thread_cpu_secs();
    if (thread && j.thread_cpu.valid)
        row += fmt::format(",{:.2f}", (*thread - j.thread_cpu.secs) * 1000 / double(n));
    else
        row += ",";
    j.thread_cpu = {thread.has_value(), thread.value_or(0)};

    // GPU times are divided by the frames that were measured, not by the number of samples, as the
    // two counts can differ within an interval.
    if (j.gpu.frames > 0) {
        const double f = j.gpu.frames;
        double total = 0;
        for (double s : j.gpu.sums) total += s;
        row += fmt::format(",{:.2f}", total / f);
        for (double s : j.gpu.sums) row += fmt::format(",{:.2f}", s / f);
        if (passes_armed() && !j.gpu.passes.empty()) {
            std::string line = fmt::format("GPU_PASSES frames={}", j.gpu.frames);
            for (const std::string& c : j.gpu.columns(f)) line += " " + c;
            std::fprintf(stderr, "%s\n", line.c_str());
        }
    } else {
        // Stands for the total and the group cells of the branch above; a new group needs one more
        // comma here.
        row += ",,,,,,,,";
    }
    j.gpu.clear_sums();
    row += ",\n";
    return row;
}

// Opens the journal when it is wanted and closed; false when it stays closed this frame.
bool ensure_open(engine::World& w, FpsJournal& j, float elapsed) {
    if (j.open_path) return true;
    std::optional<Path> path = j.env_path ? j.env_path : local_state::fps_journal_path();
    if (!path) return false;
    std::error_code ec;
    // An existing file is kept and gets more rows without a second header. symlink_status does not
    // follow links, so a link whose target is missing also counts as existing and is not replaced.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
        const std::string head = first_line(w.res<engine::render::RenderCaps>()) + "\n" + std::string(kHeader) + "\n";
        if (auto r = local_state::write_atomic(*path, head); !r) {
            engine::log::warn("fps journal: cannot create {}: {}", path->string(), r.error().message());
            return false;  // the next frame tries again
        }
    }
    engine::log::info("fps journal: writing {}", path->string());
    // Counts the first interval from the opening, so the first row comes a second later and its
    // CPU columns start from the readings taken below.
    j.last_row_secs = elapsed;
    const auto p = clock::process_cpu_secs();
    const auto t = clock::main_thread_cpu_secs();
    j.process_cpu = {p.has_value(), p.value_or(0)};
    j.thread_cpu = {t.has_value(), t.value_or(0)};
    // Starts from the newest measurement in the store, so that GPU time from before the opening is
    // not charged to the first row.
    j.gpu.since = 0;
    if (const auto* store = w.res<engine::DiagnosticsStore>())
        for (const auto& [name, h] : store->history)
            if (!h.empty()) j.gpu.since = std::max(*j.gpu.since, h.back().time);
    j.gpu.passes.clear();
    // Set last: until then each frame comes back here, and afterwards the check at the top returns
    // at once.
    j.open_path = path;
    return true;
}

}  // namespace

void journal_fps(engine::World& w) {
    auto* j = w.res_mut_untracked<FpsJournal>();
    const auto* real = w.res<engine::RealTime>();
    if (!j || !real) return;
    const float d = real->delta_secs();
    const float e = real->elapsed_secs();
    const auto* setting = w.res<FpsJournalSetting>();
    // A path from the environment keeps the journal on whatever the setting says; the setting
    // decides only without one.
    if (!j->env_path && !(setting && setting->on)) {
        if (j->open_path) {
            engine::log::info("fps journal: off");
            // Drops the unfinished interval, so that switching on again opens the file anew and
            // mixes in no old samples.
            j->open_path.reset();
            j->samples.clear();
            j->gpu = GpuAccum{};
        }
        return;
    }
    if (!ensure_open(w, *j, e)) return;
    j->samples.push_back(d * 1000.0f);
    if (const auto* store = w.res<engine::DiagnosticsStore>()) j->gpu.fold(*store, passes_armed());
    if (e - j->last_row_secs < 1.0f) return;
    // Set to the current time rather than one second further, so a frame that took three seconds
    // yields one row and no extra rows to catch up.
    j->last_row_secs = e;
    std::vector<float> samples = std::exchange(j->samples, {});
    if (samples.empty()) return;
    const std::string row = row_text(w, *j, e, std::move(samples));
    append(*j->open_path, row);
}

void FpsJournalPlugin::build(engine::App& app) {
    if (!app.is_plugin_added<engine::RenderDiagnosticsPlugin>()) app.add_plugin(engine::RenderDiagnosticsPlugin{});
    app.init_resource<FpsJournalSetting>();
    app.add_observer("fps_journal::on_cvar", &on_cvar);
    FpsJournal j;
    // An empty variable counts as unset, which leaves the choice to the setting. No file is
    // touched here; the first update that wants the journal opens it.
    if (auto v = quarnel_app::switches::fps_journal.var(); v && !v->empty()) j.env_path = Path(*v);
    app.insert_resource(std::move(j));
    app.add_systems(engine::Update, engine::system<&journal_fps>());
}

}  // namespace quarnel_app::perf::journal
