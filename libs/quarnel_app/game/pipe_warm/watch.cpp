/*
 * Follows the render pipeline cache as it grows, logs each new pipeline as covered or live, and
 * publishes how many exist and how many have left the queue. publish_cover sets the covered flag,
 * watch_pipelines adapts the cache to the two callbacks of watch_cache, and watch_cache does the
 * counting and logging. The results travel through the atomics in PipeShared, from which pending
 * derives the backlog the warm-up pass reports. The text helpers turn a pipeline description into
 * one line that can be compared between runs.
 */
#include "quarnel_app/game/pipe_warm/watch.hpp"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::pipe_warm {

namespace gpu = engine::gpu;

// The two loads are independent and may straddle an update, so settled can briefly appear larger
// than total. With 40 and 37 the result is 3; with 40 and 41 it is 0, where a plain unsigned
// subtraction would wrap to a huge number.
uint64_t PipeWatch::pending() const {
    uint64_t total = shared->total.load(std::memory_order_relaxed);
    uint64_t settled = shared->settled.load(std::memory_order_relaxed);
    return total > settled ? total - settled : 0;
}

namespace watch_text {

std::string_view cull_name(gpu::Cull c) {
    switch (c) {
        case gpu::Cull::None: return "none";
        case gpu::Cull::Front: return "front";
        case gpu::Cull::Back: return "back";
    }
    // Reached only by a value outside the listed enumerators; the other name functions end the
    // same way.
    return "?";
}

std::string_view compare_name(gpu::Compare c) {
    switch (c) {
        case gpu::Compare::Never: return "never";
        case gpu::Compare::Less: return "less";
        case gpu::Compare::Equal: return "equal";
        case gpu::Compare::LessEqual: return "less-equal";
        case gpu::Compare::Greater: return "greater";
        case gpu::Compare::NotEqual: return "not-equal";
        case gpu::Compare::GreaterEqual: return "greater-equal";
        case gpu::Compare::Always: return "always";
    }
    return "?";
}

std::string_view factor_name(gpu::Factor f) {
    switch (f) {
        case gpu::Factor::Zero: return "zero";
        case gpu::Factor::One: return "one";
        case gpu::Factor::Src: return "src";
        case gpu::Factor::OneMinusSrc: return "1-src";
        case gpu::Factor::SrcAlpha: return "src-alpha";
        case gpu::Factor::OneMinusSrcAlpha: return "1-src-alpha";
        case gpu::Factor::Dst: return "dst";
        case gpu::Factor::OneMinusDst: return "1-dst";
        case gpu::Factor::DstAlpha: return "dst-alpha";
        case gpu::Factor::OneMinusDstAlpha: return "1-dst-alpha";
    }
    return "?";
}

std::string_view op_name(gpu::BlendOp o) {
    switch (o) {
        case gpu::BlendOp::Add: return "add";
        case gpu::BlendOp::Subtract: return "sub";
        case gpu::BlendOp::ReverseSubtract: return "rev-sub";
        case gpu::BlendOp::Min: return "min";
        case gpu::BlendOp::Max: return "max";
    }
    return "?";
}

// Source factor, destination factor, then operation: ordinary alpha blending reads
// "src-alpha*1-src-alpha:add".
std::string blend_comp(const gpu::BlendComp& c) {
    return fmt::format("{}*{}:{}", factor_name(c.src), factor_name(c.dst), op_name(c.op));
}

// Describes the first colour target only, so pipelines that differ in a later target alone produce
// the same text here. The mask is printed in hex, 15 as 0xf.
std::string blend_part(const std::vector<gpu::ColorTarget>& targets) {
    if (targets.empty()) return "none";
    const gpu::ColorTarget& t = targets.front();
    std::string blend = t.blend ? fmt::format("{}/{}", blend_comp(t.blend->color), blend_comp(t.blend->alpha)) : "none";
    return fmt::format("blend={} mask={:#x}", blend, t.write_mask);
}

// A buffer with stride 32 and attributes at locations 0, 1 and 2 reads "stride32@[0,1,2]"; several
// buffers are joined with semicolons. Attribute formats and offsets are not shown.
std::string buffers(const std::vector<gpu::VertexLayout>& layouts) {
    std::string out;
    for (size_t i = 0; i < layouts.size(); ++i) {
        if (i) out += ';';
        out += fmt::format("stride{}@[", layouts[i].stride);
        for (size_t a = 0; a < layouts[i].attrs.size(); ++a) {
            if (a) out += ',';
            out += fmt::format("{}", layouts[i].attrs[a].location);
        }
        out += ']';
    }
    return out;
}

// An entry point is part of what the cache compiles, so it is named with its shader.
std::string shader(const gpu::ShaderRef& ref, const std::string& entry) {
    return entry.empty() ? ref.path : fmt::format("{}#{}", ref.path, entry);
}

// The trace file named by QUARNEL_PIPE_TRACE, read once.
std::optional<std::string> read_trace_path() { return quarnel_app::switches::pipe_trace.var(); }
const engine::env::Once<std::optional<std::string>> trace_path{&read_trace_path};

// Best effort: a file that cannot be opened or written loses the line.
void append_trace(const std::string& path, uint64_t index, bool covered, const std::string& description) {
    // Opened in append mode and closed again for every line, so earlier lines are kept and each
    // one has left the program's buffer before the next pipeline is described.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::string line = fmt::format("[{}] {} {}\n", index, covered ? "covered" : "LIVE", description);
    (void)std::fwrite(line.data(), 1, line.size(), f);
    (void)std::fclose(f);
}

}  // namespace watch_text

std::string describe_defs(const std::vector<std::string>& defs) {
    // A sorted copy makes the text independent of the order in which the defines were given: B, A
    // and A, B both read "A+B".
    std::vector<std::string> sorted = defs;
    std::sort(sorted.begin(), sorted.end());
    return fmt::format("{}", fmt::join(sorted, "+"));
}

std::string describe(const gpu::PipelineDesc& d) {
    using namespace watch_text;
    std::string label = d.label.empty() ? "?" : d.label;
    // Without a depth state the line shows bias 0, no depth write and "none" as comparison.
    int32_t bias = d.depth ? d.depth->bias : 0;
    bool write = d.depth && d.depth->write;
    std::string_view cmp = d.depth ? compare_name(d.depth->cmp) : "none";
    // An empty fragment path stands for a pipeline without a fragment stage; its blend state and
    // write mask are then left out too.
    std::string frag = d.fs.path.empty()
                           ? std::string("frag=none")
                           : fmt::format("fs={} fs_defs=[{}] {}", shader(d.fs, d.fs_entry), describe_defs(d.defs), blend_part(d.targets));
    return fmt::format("label={} vs={} vs_defs=[{}] bufs=[{}] cull={} bias={} depth_write={} cmp={} {} samples={}", label,
                       shader(d.vs, d.vs_entry), describe_defs(d.defs), buffers(d.vertex), cull_name(d.cull), bias, write, cmp,
                       frag, d.samples);
}

void watch_cache(uint64_t count, const std::function<bool(uint64_t)>& settled,
                 const std::function<std::string(uint64_t)>& describe_at, PipeShared& shared, WatchMemo& memo) {
    // Read once, so all pipelines found by this call carry the same label even if the flag changes
    // meanwhile.
    bool covered = shared.covered.load(std::memory_order_relaxed);
    // Skips the scan only when nothing was added and everything had settled. While a pipeline is
    // still queued the scan repeats on each call, because its state can change without the count
    // changing.
    if (count == memo.seen && count == memo.last_settled) return;
    uint64_t settled_count = 0;
    std::optional<std::string> trace = watch_text::trace_path.get();
    // Describing a pipeline costs more than counting it: only when someone reads the line.
    const bool wanted = !covered || trace || engine::log::enabled(engine::log::Level::Debug);
    for (uint64_t i = 0; i < count; ++i) {
        // Settled entries are recounted from index 0 each time, since an old pipeline may settle
        // late, but only new ones are described. With 40 seen and 43 present, all 43 are counted
        // and 40, 41 and 42 are logged.
        settled_count += settled(i);
        if (i < memo.seen || !wanted) continue;
        std::string description = describe_at(i);
        if (covered)
            engine::log::debug("pipeline compiled (covered) [{}] {}", i, description);
        else
            engine::log::warn("pipeline compiled LIVE [{}] {}", i, description);
        if (trace) watch_text::append_trace(*trace, i, covered, description);
    }
    // Advances even when nobody wanted the descriptions, so pipelines passed over now are not
    // logged later.
    memo.seen = count;
    memo.last_settled = settled_count;
    shared.total.store(count, std::memory_order_relaxed);
    shared.settled.store(settled_count, std::memory_order_relaxed);
}

void watch_pipelines(engine::Option<engine::Res<gpu::PipelineCache>> cache, engine::Res<PipeWatch> watch,
                     engine::Local<WatchMemo> memo) {
    // Without a cache the published counts keep their last values.
    if (!cache) return;
    const gpu::PipelineCache& c = **cache;
    watch_cache(
        c.size(), [&](uint64_t i) { return c.state(gpu::PipelineId(i)) != gpu::PipelineState::Queued; },
        [&](uint64_t i) {
            const gpu::PipelineDesc* d = c.desc(gpu::PipelineId(i));
            return d ? describe(*d) : std::string("?");
        },
        *watch->shared, *memo);
}

// Covered means that the loading screen is up or the client is not in the world. A missing state
// resource counts as not in the world, so pipelines compiled before it exists are logged as
// covered rather than live.
void publish_cover(engine::Res<PipeWatch> watch, engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                   engine::Option<engine::Res<engine::State<char_select::ClientState>>> state) {
    bool up = cover && (*cover)->up;
    bool in_world = state && (*state)->current == char_select::ClientState::InWorld;
    watch->shared->covered.store(up || !in_world, std::memory_order_relaxed);
}

}  // namespace quarnel_app::pipe_warm
