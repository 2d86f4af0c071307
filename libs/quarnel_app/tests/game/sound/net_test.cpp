/*
 * Feeds session events through the network apply step and checks the sound messages that come out.
 * The handlers are registered on the app, the receiving end of a channel becomes a world resource,
 * and one apply call drains what the sending end queued. Handlers, channel and GUID index must all
 * be in place before that call, because the messages are built during it.
 */
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/apply.hpp"
#include "quarnel_app/game/sound/net.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace game_sound_net_test_file {

namespace {

using quarnel_app::net::ServerSoundKind;
using quarnel_app::net::ServerSoundMessage;
using quarnel_protocol::events::SessionEvent;
using K = quarnel_protocol::events::SessionEventKind;
namespace msg = quarnel_protocol::messages;

// The server's three sound events become messages in arrival order; an object sound names the
// object's entity only when its GUID is known, and other events are not the sound handler's.
TEST(ServerSoundEvents, EachKindBecomesOneMessageInArrivalOrder) {
    engine::App app;
    app.add_message<ServerSoundMessage>();
    quarnel_app::sound::net::register_handlers(app);
    auto [tx, rx] = engine::unbounded<SessionEvent>();
    app.world().insert_resource(quarnel_app::net::NetEvents{rx});
    const engine::Entity chest = app.world().spawn();
    // The index knows a single GUID, ending in 42. The event ending in 43 therefore finds no
    // entity, yet its message is still written, with an empty entity.
    app.world().insert_resource(quarnel_app::net::GuidIndex{{{0xF110000000000042ull, chest}}});

    tx.send(SessionEvent(K::PlayMusic, msg::PlayMusic{2}));
    tx.send(SessionEvent(K::PlayObjectSound, msg::PlayObjectSound{3, 0xF110000000000042ull}));
    tx.send(SessionEvent(K::PlayObjectSound, msg::PlayObjectSound{4, 0xF110000000000043ull}));
    tx.send(SessionEvent(K::PlaySound, msg::PlaySound{1141}));
    quarnel_app::net::apply::apply_net_updates(app.world());

    const auto& out = *app.world().res<engine::Messages<ServerSoundMessage>>();
    ASSERT_EQ(out.len(), 4u);
    struct Want {
        std::optional<engine::Entity> entity;
        uint32_t sound;
        ServerSoundKind kind;
    };
    const Want want[] = {{std::nullopt, 2, ServerSoundKind::PlayMusic},
                         {chest, 3, ServerSoundKind::PlayObjectSound},
                         {std::nullopt, 4, ServerSoundKind::PlayObjectSound},
                         {std::nullopt, 1141, ServerSoundKind::PlaySound}};
    // Ids in a fresh message store start at 0 and rise by one per message, so id i is the i-th
    // arrival.
    for (uint64_t i = 0; i < 4; ++i) {
        const ServerSoundMessage* m = out.at_id(i);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->entity, want[i].entity) << i;
        EXPECT_EQ(m->sound, want[i].sound) << i;
        EXPECT_EQ(m->kind, want[i].kind) << i;
    }
}

}  // namespace
}  // namespace game_sound_net_test_file
