// The object store as a hostile server fills it: update-object messages (plain or compressed) and
// destroys, each through the protocol's reader and decoder and then the network plug-in's handlers,
// so creations, value updates merged into existing stores and teardowns all meet one world. Then
// every stored object is read the way the entity display reads replicated fields.
// Input: records of a kind byte, a u16 little-endian body length and the body.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/parse.hpp"
#include "tests/fuzz/app/display_reads.hpp"

namespace {

using namespace quarnel_app;
namespace ev = quarnel_protocol::events;

// Update object, compressed update object, destroy object.
constexpr uint16_t kOpcodes[] = {0x0A9, 0x1F6, 0x0AA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::App app;
    app.add_plugin(net::NetPlugin(false));
    engine::World& w = app.world();
    auto channel = engine::unbounded<net::ClientCommand>();
    w.insert_resource(net::NetCommands{channel.first});
    w.res_mut<net::SelfGuid>()->guid = 1;
    w.insert_resource(engine::RealTime{});

    std::span<const uint8_t> in(data, size);
    while (in.size() >= 3) {
        const uint16_t opcode = kOpcodes[in[0] % 3];
        const size_t length = std::min<size_t>(in[1] | in[2] << 8, in.size() - 3);
        const auto body = in.subspan(3, length);
        in = in.subspan(3 + length);
        auto parsed = quarnel_protocol::messages::parse::parse_server_with_tail(opcode, body);
        if (!parsed) continue;
        net::handlers::dispatch(w, ev::decode::decode(std::move(parsed->first)));
        while (channel.second.try_recv()) {
        }
    }

    // The index holds live entities under their own GUIDs.
    for (const auto& [guid, entity] : w.res<net::GuidIndex>()->map) {
        if (!w.alive(entity)) __builtin_trap();
        const auto* g = w.get<net::Guid>(entity);
        if (!g || g->value != guid) __builtin_trap();
        const auto* store = w.get<net::ObjectStore>(entity);
        const auto* body = w.get<net::NetEntity>(entity);
        if (store && body) quarnel_fuzz::read_like_the_display(*body, *store);
    }
    return 0;
}
