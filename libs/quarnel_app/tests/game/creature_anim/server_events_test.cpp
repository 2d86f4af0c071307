// The creature reactions the server reports, as the sound side receives them: the reacting unit's
// entity and whether it is the aggro reaction; other kinds and units out of view give nothing.
#include "quarnel_app/game/creature_anim/server_events.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_protocol/messages/combat.hpp"

namespace game_creature_anim_server_events_test_file {
namespace {

namespace qnet = quarnel_app::net;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;

TEST(CreatureServerEvents, AReactionReachesTheSoundSideAsItsUnitAndWhetherItIsAggro) {
    engine::App app;
    engine::World& w = app.world();
    w.init_resource<qnet::GuidIndex>();
    quarnel_app::creature_anim::net::register_handlers(app);
    constexpr uint64_t kWolf = 0xF130000000000044ull;
    const engine::Entity wolf = w.spawn(qnet::Guid{kWolf});
    w.res_mut<qnet::GuidIndex>()->map[kWolf] = wolf;

    std::vector<ev::SessionEvent> events;
    for (const auto& [unit, kind] : std::vector<std::pair<uint64_t, uint32_t>>{
             {kWolf, 0}, {kWolf, 1}, {kWolf, 2}, {kWolf, 3}, {0xF130000000000099ull, 2}})
        events.emplace_back(K::AiReaction, quarnel_protocol::messages::combat::AiReaction{unit, kind});
    qnet::handlers::dispatch(w, std::move(events));

    std::vector<std::pair<engine::Entity, bool>> written;
    engine::MessageCursor cursor;
    for (const auto* m : w.res<engine::Messages<qnet::AiReactionMessage>>()->read(cursor))
        written.emplace_back(m->entity, m->aggro);
    EXPECT_EQ(written, (std::vector<std::pair<engine::Entity, bool>>{{wolf, false}, {wolf, true}}))
        << "the alert and the aggro of the wolf; kinds 1 and 3 and a unit out of view give nothing";
}

}  // namespace
}  // namespace game_creature_anim_server_events_test_file
