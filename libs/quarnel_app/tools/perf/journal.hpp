// The frame-time journal: while on, one CSV row per second of real time with frame-time statistics,
// the player's position, entity, asset and art-cache counts, CPU time per frame of the process and of
// the main thread, and GPU time per frame in seven groups of render passes.
//
// Files:
//   clock     the CPU clocks of the journal: process and thread CPU time
//   journal   this plug-in: the journal's rows, its file and its cvar
// Systems, in order: Update journal_fps.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"

namespace engine {
struct DiagnosticsStore;
class World;
}

namespace quarnel_app::perf::journal {

using Path = std::filesystem::path;

inline constexpr std::string_view kHeader =
    "t,x,y,z,mean_ms,p95_ms,streamed,entities,cpu_ms,mats,meshes,images,m2,uv,tint,pmat,emat,skin,cmat,tex,cgeo,"
    "evicted,fx,fy,fz,main_ms,gpu_ms,gpu_opaque,gpu_static,gpu_transp,gpu_glow,gpu_post,gpu_ui,gpu_other,rss_mb";

struct FpsJournalSetting {
    bool on = false;
};

struct GpuAccum {
    std::optional<double> since;  // newest measurement time already counted
    std::array<double, 7> sums{};  // opaque, static, transp, glow, post, ui, other
    std::map<std::string, double> passes;
    uint32_t frames = 0;

    void fold(const engine::DiagnosticsStore& store, bool passes_armed);
    // "name=ms" per pass, largest sum first (equal sums in name order).
    [[nodiscard]] std::vector<std::string> columns(double frames) const;
    void clear_sums();
};

// The group a render pass's GPU time counts toward (index into GpuAccum::sums).
size_t pass_group(std::string_view pass);

struct CpuReading {
    bool valid = false;
    double secs = 0;
};

struct FpsJournal {
    std::optional<Path> env_path;
    std::optional<Path> open_path;
    std::vector<float> samples;
    CpuReading process_cpu, thread_cpu;
    float last_row_secs = 0;
    GpuAccum gpu;
};

// The statistics of one row's frame times: mean and the 95th percentile, by the journal's rules.
std::pair<float, float> mean_p95(std::vector<float> samples);

// QUARNEL_GPU_PASSES present (any value), read once.
bool passes_armed();

// The journal's step of one frame (main thread).
void journal_fps(engine::World& world);

struct FpsJournalPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::perf::journal::FpsJournalPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::perf::journal
