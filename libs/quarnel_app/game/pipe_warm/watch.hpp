// The pipeline cache watch: every frame the render world counts its cached pipelines and how many
// have settled, hands both numbers to the main world through one shared record, and reports each
// pipeline it sees for the first time, quietly while the loading cover is up and as a warning
// ("LIVE") while the player sees the world, since that compile is a hitch the warm-up missed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/gpu/pipeline.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/loading_screen.hpp"

namespace quarnel_app::pipe_warm {

// Shared by the main and the render world; each field has one writer and is read without locks by
// the other side (a value one frame old is fine).
struct PipeShared {
    std::atomic<uint64_t> total{0};    // written by watch_pipelines
    std::atomic<uint64_t> settled{0};  // neither queued nor being built (ready or failed)
    std::atomic<bool> covered{true};   // written by publish_cover
};

// A resource in both worlds, pointing at the one record.
struct PipeWatch {
    std::shared_ptr<PipeShared> shared = std::make_shared<PipeShared>();
    bool compiling() const {
        return shared->total.load(std::memory_order_relaxed) > shared->settled.load(std::memory_order_relaxed);
    }
    // total − settled, never below 0.
    uint64_t pending() const;
};

// One line naming everything that makes a pipeline distinct (shaders, defines, layouts, state).
std::string describe(const engine::gpu::PipelineDesc& d);
// The defines as one sorted text: "NAME" or "NAME=VALUE", in ascending byte order, joined by "+".
std::string describe_defs(const std::vector<std::string>& defs);

// What the watch remembers between frames.
struct WatchMemo {
    uint64_t seen = 0, last_settled = 0;
};

// One frame of the watch over `count` cached pipelines; `settled(i)` tells whether pipeline i is
// no longer queued, `describe_at(i)` gives its description (asked only for pipelines not reported
// before). Returns at once when the cache did not grow and everything was settled last time.
void watch_cache(uint64_t count, const std::function<bool(uint64_t)>& settled,
                 const std::function<std::string(uint64_t)>& describe_at, PipeShared& shared, WatchMemo& memo);

// Render world, cleanup step (a render world without a device has no cache to watch).
void watch_pipelines(engine::Option<engine::Res<engine::gpu::PipelineCache>> cache, engine::Res<PipeWatch> watch,
                     engine::Local<WatchMemo> memo);

// Last stage of the frame: covered while the loading cover is up or the client is not in the world.
void publish_cover(engine::Res<PipeWatch> watch, engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                   engine::Option<engine::Res<engine::State<char_select::ClientState>>> state);

}  // namespace quarnel_app::pipe_warm
