// The object store over damaged update messages: well-formed creations and value updates,
// truncated, bit-flipped and given lying words, go through the protocol's reader and decoder and
// the object handlers into one world, and every stored object is then read the way the entity
// display reads replicated fields. Nothing may crash, the index keeps live entities under their
// own GUIDs, and what one message builds stays within its allocation budget.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/chunk_writer.hpp"
#include "tests/fixtures/world_packets.hpp"
#include "tests/fuzz/app/display_reads.hpp"

namespace game_net_objects_mutation_test_file {

namespace {

using namespace quarnel_app::net;
namespace fx = quarnel_fixtures::world;

constexpr uint64_t kCreature = 0xF130000100000005ull, kCorpse = 0xF101000000000021ull;

struct Store {
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<ClientCommand>, engine::Receiver<ClientCommand>> channel = engine::unbounded<ClientCommand>();
    Store() {
        app.add_plugin(NetPlugin(false));
        w.insert_resource(NetCommands{channel.first});
        w.res_mut<SelfGuid>()->guid = 1;
        w.insert_resource(engine::RealTime{});
    }
    void apply(uint16_t opcode, const fx::Bytes& body) {
        auto parsed = quarnel_protocol::messages::parse::parse_server_with_tail(opcode, body);
        if (!parsed) return;
        handlers::dispatch(w, quarnel_protocol::events::decode::decode(std::move(parsed->first)));
        while (channel.second.try_recv()) {
        }
    }
    void check() {
        for (const auto& [guid, entity] : w.res<GuidIndex>()->map) {
            ASSERT_TRUE(w.alive(entity));
            const auto* g = w.get<Guid>(entity);
            ASSERT_TRUE(g && g->value == guid);
            const auto* store = w.get<ObjectStore>(entity);
            const auto* body = w.get<NetEntity>(entity);
            if (store && body) quarnel_fuzz::read_like_the_display(*body, *store);
        }
    }
};

TEST(ObjectsMutation, DamagedUpdatesStayWithinTheirBudget) {
    fx::MovementPart living;
    living.update_flags = 0x20 | 0x40;
    fx::MovementPart still;
    still.update_flags = 0x40;
    const fx::Bytes created =
        fx::UpdateObject{}
            .create(1, 4, living, {{0, 1}, {2, 0x19}, {4, 0x3F800000}, {36, 0x01020304}, {131, 49}, {1281, 7}})
            .create(kCreature, 3, still, {{0, 5}, {2, 0x09}, {131, 100}, {133, 101}})
            .create(kCorpse, 7, still, {{0, 0x21}, {2, 0x81}, {12, 300}, {32, 2u << 8}, {35, 1}})
            .body();
    const fx::Bytes updated =
        fx::UpdateObject{}.values(kCreature, {{131, 7}, {36, 1}}).values(kCorpse, {{35, 0}}).out_of_range({1}).body();
    // A creation and then an update of the same objects: the damage reaches both the new stores
    // and the merge into stores that exist.
    for (const auto& m : quarnel_fixtures::mutations(created, 0x0b5, 150)) {
        Store s;
        quarnel_fixtures::AllocationBudget budget(m.size(), size_t(4) << 20);
        s.apply(0x0A9, m);
        s.apply(0x0A9, updated);
        s.check();
    }
    for (const auto& m : quarnel_fixtures::mutations(updated, 0x0b6, 150)) {
        Store s;
        s.apply(0x0A9, created);
        quarnel_fixtures::AllocationBudget budget(m.size());
        s.apply(0x0A9, m);
        s.check();
    }
}

}  // namespace
}  // namespace game_net_objects_mutation_test_file
