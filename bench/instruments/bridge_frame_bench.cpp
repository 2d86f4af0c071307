// The automation bridge's frame publication as a share of the fixture frame. The viewer boots over
// the fixture installation at 640 × 360 on the headless driver; once the world has loaded, 64 units
// are placed within the bridge's radius of the player and 192 more outside it (so the nearby choice
// also has to pass over units it does not list), each with its update fields, movement, name and a
// faction the reaction ring reads. The bridge is attached with no frame pacing, so every run builds
// and hands on a whole snapshot; its trace channel is off, as in a normal session.
//
// Each iteration times a block of viewer frames and then a block of publish_frame runs in the same
// world. Reported: the median of each, their ratio, the units a snapshot lists and the machine's
// one-minute load average at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/shared/fixture_bench.hpp"
#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/zone_events.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/tools/webbridge/frame.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace {

namespace fs = std::filesystem;
namespace wb = quarnel_app::webbridge;
namespace qnet = quarnel_app::net;

constexpr int kLoadFrames = 2000;  // at most, until the world around the camera has loaded
constexpr int kBlock = 48;         // timed runs per block
constexpr int kNear = 64, kFar = 192;
constexpr uint32_t kHostileTemplate = 2, kPlayerTemplate = 3;

using bench_fixture::median;

using bench_fixture::timed_ms;

using bench_fixture::load_average;

const fs::path& installation(benchmark::State& state) { return bench_fixture::installation(state, "quarnel-bridge-bench"); }

qnet::ObjectStore unit_fields(uint32_t n) {
    return qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x9},
                                                             {16, n % 3 == 0 ? 0x11u : 0u},
                                                             {22, 100 + n},
                                                             {28, 200},
                                                             {34, 1 + n % 60},
                                                             {35, kHostileTemplate},
                                                             {46, n % 2 ? 0x80000u : 0u}})};
}

// The player at the origin of the bridge's view with its own entity, the units around it, and the
// tables the unit records read.
void seat_bridge(engine::World& w) {
    w.init_resource<wb::BridgeConfig>().frame_rate = 0.0f;
    w.init_resource<wb::BridgeOutbox>();
    w.init_resource<wb::BridgeMemo>().attached = true;
    w.insert_resource(engine::State<quarnel_app::char_select::ClientState>{
        quarnel_app::char_select::ClientState::InWorld});
    const glm::vec3 centre{0.0f, 40.0f, 0.0f};
    quarnel_app::player::Player player;
    player.position = centre;
    w.insert_resource(std::move(player));
    w.insert_resource(qnet::SelfGuid{0x11});
    qnet::NetEntity body;
    body.kind = qnet::EntityKind::Player;
    w.spawn(qnet::Guid{0x11}, body, engine::Transform::from_translation(centre),
            qnet::ObjectStore{qnet::ObjectFields::from_pairs({{2, 0x19}, {35, kPlayerTemplate}})}, qnet::SelfPlayer{});

    quarnel_app::names::NameCache names;
    quarnel_app::target::relations::Factions factions;
    using quarnel_formats::factions::FactionTemplate;
    factions.catalog.templates[kHostileTemplate] = FactionTemplate{.faction = 200, .faction_group = 1, .enemy_group = 4};
    factions.catalog.templates[kPlayerTemplate] = FactionTemplate{.faction = 300, .faction_group = 4};
    for (uint32_t n = 0; n < uint32_t(kNear + kFar); ++n) {
        const uint32_t entry = 0x100 + n;
        const uint64_t guid = (0xF130ull << 48) | (uint64_t(entry) << 24) | n;
        quarnel_app::names::CreatureRecord record;
        record.name = "Grey Wolf " + std::to_string(n);
        names.creatures.insert(entry, std::move(record));
        // Near units on rings inside 60 yards, far ones beyond it.
        const float angle = float(n) * 0.7f;
        const float radius = n < uint32_t(kNear) ? 5.0f + float(n % 50) : 70.0f + float(n % 100);
        qnet::NetEntity unit;
        unit.kind = qnet::EntityKind::Unit;
        unit.display = 600 + n % 7;
        w.spawn(qnet::Guid{guid}, unit,
                engine::Transform::from_translation(centre + glm::vec3{radius * std::cos(angle), 0.0f,
                                                                      radius * std::sin(angle)}),
                unit_fields(n),
                quarnel_app::creature_anim::MovementState{.speed = 2.5f, .flags = n % 4 == 0 ? 0x1u : 0u});
    }
    w.insert_resource(std::move(names));
    w.insert_resource(std::move(factions));
    w.insert_resource(qnet::Reputations{});
}

// The units one snapshot lists, through the system's own work short of the sink.
struct Listed {
    size_t units = 0;
};
void count_listed(wb::BridgeReadout readout, engine::Res<wb::BridgeConfig> config, engine::ResMut<wb::BridgeMemo> memo,
                  engine::ResMut<wb::BridgeOutbox> outbox, wb::HostParam host, wb::ChatParam chat, wb::ZoneParam zone,
                  wb::MapChanges map_changes, engine::ResMut<Listed> listed) {
    const auto out = wb::collect_frame(readout, *config, memo, outbox, host, chat, zone, map_changes);
    if (!out.frame) return;
    for (const auto& [key, value] : std::get<wb::PlainValue::Map>(out.frame->value))
        if (key == "units") listed->units = std::get<wb::PlainValue::List>(value.value).size();
}

void BM_PublishFrameShareOfFixtureFrame(benchmark::State& state) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::log::set_level(engine::log::Level::Warn);
    const fs::path& data = installation(state);
    if (data.empty()) return;
    engine::env::ScopedEnv env(bench_fixture::viewer_vars(data));
    engine::App app;
    bench_fixture::boot_viewer(app);
    engine::World& w = app.world();
    int ready = 0;
    for (int i = 0; i < kLoadFrames && ready < 10; ++i) {
        app.update();
        ready = quarnel_world::worldview::world_loaded(w) ? ready + 1 : 0;
    }
    if (ready < 10) {
        state.SkipWithError("the world never loaded");
        return;
    }
    seat_bridge(w);
    w.init_resource<Listed>();
    const engine::SystemId count = w.register_system("count_listed", &count_listed);
    const engine::SystemId publish = w.register_system("publish_frame", &wb::publish_frame);
    if (!w.run_system(count) || w.res<Listed>()->units != size_t(kNear)) {
        state.SkipWithError("the snapshot does not list the 64 near units");
        return;
    }

    std::vector<double> frame_ms, publish_ms;
    for (auto _ : state) {
        for (int i = 0; i < kBlock; ++i) frame_ms.push_back(timed_ms([&] { app.update(); }));
        for (int i = 0; i < kBlock; ++i) publish_ms.push_back(timed_ms([&] { (void)w.run_system(publish); }));
    }
    const double frame = median(frame_ms), bridge = median(publish_ms);
    state.counters["fixture_frame_ms"] = frame;
    state.counters["publish_frame_ms"] = bridge;
    state.counters["publish_share_of_frame"] = bridge / std::max(1e-9, frame);
    state.counters["units_listed"] = double(w.res<Listed>()->units);
    state.counters["seq"] = double(w.res<wb::BridgeMemo>()->seq);
    state.counters["load_1min"] = load_average();
    quarnel_world::worldview::clear_faults();
}
BENCHMARK(BM_PublishFrameShareOfFixtureFrame)->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
