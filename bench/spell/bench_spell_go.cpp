// The spell-go handler's cost per call for the player's own spell hitting 20 units, against
// decoding that message alone (parsing the body and turning it into its session event). The
// handler runs on the decoded event through the registry, as the session delivers it; the frame's
// message swap after each call keeps the buffers from growing.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/spell/net.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/world_packets.hpp"

namespace {

namespace qnet = quarnel_app::net;
namespace wp = quarnel_fixtures::world;
namespace inflight = quarnel_app::spell::inflight;
// The same value is the message's caster and the world's SelfGuid, and that match is what makes
// the cast the player's own. Change it in one place only and the benchmark measures someone else's
// spell.
constexpr uint64_t kMe = 0x10;
constexpr uint32_t kSpell = 133;
constexpr int kTargets = 20;

wp::Bytes body() {
    wp::SpellCast c;
    c.caster = kMe;
    c.spell = kSpell;
    // The hit guids count up from one base, so hit 0 ends in 0x100 and hit 19 in 0x113. The
    // handler benchmark spawns its units with the same expression; both must change together, or
    // the hits name units the index doesn't hold.
    for (int i = 0; i < kTargets; ++i) c.hits.push_back(0xF130000000000100ull + uint64_t(i));
    c.unit_target = c.hits.front();
    return wp::spell_go(c);
}

std::vector<quarnel_protocol::events::SessionEvent> decode(const wp::Bytes& b) {
    auto packet = quarnel_protocol::messages::parse::parse_server(wp::kSpellGoOpcode, b);
    return quarnel_protocol::events::decode::decode(std::move(*packet));
}

void BM_DecodeSpellGo(benchmark::State& state) {
    // The bytes are built once outside the loop, so only parsing and decoding are timed.
    const wp::Bytes b = body();
    for (auto _ : state) benchmark::DoNotOptimize(decode(b));
}

void BM_SpellGoHandler(benchmark::State& state) {
    engine::App app;
    engine::World& w = app.world();
    // The local pair keeps the channel's other end alive until the function returns, while the
    // world holds the sending side in NetCommands.
    auto channel = engine::unbounded<qnet::ClientCommand>();
    w.insert_resource(qnet::SelfGuid{kMe});
    w.insert_resource(qnet::GuidIndex{});
    w.insert_resource(qnet::NetCommands{channel.first});
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::SpellDisplay bolt;
    bolt.id = kSpell;
    bolt.recovery_ms = 8000;
    d.insert(kSpell, bolt);
    w.insert_resource(quarnel_app::ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
    w.init_resource<quarnel_app::ui_cast::CastBarFeed>();
    w.init_resource<inflight::PendingCast>();
    w.init_resource<inflight::QueuedMeleeSpell>();
    w.init_resource<inflight::ActiveChannel>();
    w.init_resource<inflight::AutoRepeatActive>();
    w.init_resource<quarnel_app::spell::cooldowns::Cooldowns>();
    w.init_resource<quarnel_app::spell::mods::SpellModifiers>();
    w.init_resource<quarnel_app::ui_pet::PetBar>();
    w.init_resource<quarnel_app::creature_anim::PlaySeq>();
    w.init_resource<quarnel_app::ui_loot::LootLatch>();
    w.init_resource<quarnel_app::items::Items>();
    quarnel_app::spell::net::register_handlers(app);
    // Each unit carries its guid as a component and is also entered here, since the message names
    // its targets by guid and not by entity.
    auto& index = w.res_mut<qnet::GuidIndex>()->map;
    index[kMe] = w.spawn(qnet::Guid{kMe}, qnet::ObjectStore{}, qnet::SelfPlayer{});
    for (int i = 0; i < kTargets; ++i) {
        const uint64_t g = 0xF130000000000100ull + uint64_t(i);
        index[g] = w.spawn(qnet::Guid{g}, qnet::ObjectStore{});
    }
    // Decoding happens before the timed loop, so its cost stays out of this result. The same
    // events are dispatched again in each iteration, and the world isn't reset: from the second
    // pass on, the handler meets the cooldown and cast state left by the one before.
    const auto events = decode(body());
    for (auto _ : state) {
        qnet::handlers::dispatch(w, events);
        w.update_messages();
    }
}

}  // namespace

BENCHMARK(BM_DecodeSpellGo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SpellGoHandler)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
