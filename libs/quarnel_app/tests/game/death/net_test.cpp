// The death and resurrection handlers keep their state in DeathNet; the own mover's mode switches
// become movement-mode messages for the player.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/player/server_moves.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace death_net_test {
namespace {

using namespace quarnel_app;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace prog = quarnel_protocol::messages::progression;
using K = ev::SessionEventKind;

// Sends session events one at a time through the registered handlers and reads the resulting state
// from DeathNet. The clock and the net plugin go in before the death handlers, and SelfGuid is
// fetched, not inserted, so it must already exist when the own guid is set to 7. The test keeps
// one world throughout, so its later steps rely on the counts and messages left by earlier ones.
struct Death : ::testing::Test {
    engine::App app;
    engine::World& w = app.world();
    Death() {
        w.insert_resource(engine::RealTime{});
        app.add_plugin(net::NetPlugin(false));
        death::net::register_handlers(app);
        w.res_mut<net::SelfGuid>()->guid = 7;
    }
    void send(ev::SessionEvent e) {
        std::vector<ev::SessionEvent> v;
        v.push_back(std::move(e));
        net::handlers::dispatch(w, std::move(v));
    }
    const death::DeathNet& d() { return *w.res<death::DeathNet>(); }
};

TEST_F(Death, HandlersKeepTheState) {
    send({K::CorpseQuery, prog::CorpseQuery{prog::CorpseLocation{1, {2, 3, 4}, 5}}});
    EXPECT_TRUE(d().corpse_found);
    EXPECT_EQ(d().corpse_position, glm::vec3(2, 3, 4));
    // An answer without a location clears the found flag, while map 1 from the first answer is
    // kept.
    send({K::CorpseQuery, prog::CorpseQuery{}});
    EXPECT_FALSE(d().corpse_found);
    EXPECT_EQ(d().corpse_map, 1u) << "the map ids stay";

    send({K::CorpseReclaimDelay, prog::CorpseReclaimDelay{30000}});
    ASSERT_TRUE(d().reclaim_at);
    // The delay of 30000 milliseconds becomes a moment on the real clock in seconds. That clock
    // has barely run, so the moment lies near 30, with 0.5 allowed for time passed.
    EXPECT_NEAR(*d().reclaim_at, 30.0, 0.5);
    EXPECT_EQ(d().reclaim_count, 1u);

    send({K::ResurrectRequest, prog::ResurrectRequest{9, "Bea", true, false}});
    send({K::ResurrectRequest, prog::ResurrectRequest{9, "Bea", true, false}});
    EXPECT_EQ(d().resurrect_count, 2u) << "a repeat from the same caster still counts";
    EXPECT_EQ(d().resurrect, (death::ResurrectOffer{"Bea", 9, true, false}));
    send({K::SpiritHealerConfirm, prog::SpiritHealerConfirm{0xF13000000000AAAAull}});
    EXPECT_EQ(d().spirit_healer, std::optional<uint64_t>(0xF13000000000AAAAull));

    send({K::MoveMode, msg::MoveToggle{8, 1, msg::MoveToggleKind::WaterWalk, true}});
    EXPECT_EQ(w.res<engine::Messages<player::MoveModeMessage>>()->len(), 0u) << "another unit's mode";
    EXPECT_FALSE(d().water_walk);
    send({K::MoveMode, msg::MoveToggle{7, 2, msg::MoveToggleKind::WaterWalk, true}});
    EXPECT_TRUE(d().water_walk);
    ASSERT_EQ(w.res<engine::Messages<player::MoveModeMessage>>()->len(), 1u);
    // The other unit's switch wrote nothing, so this message has id 0. Its counter of 2 comes from
    // the event and is no count of messages.
    const auto* m = w.res<engine::Messages<player::MoveModeMessage>>()->at_id(0);
    EXPECT_EQ(m->counter, 2u);
    EXPECT_EQ(m->mode, player::MoveMode::WaterWalk);
    EXPECT_TRUE(m->applied);

    w.init_resource<net::OwnCorpse>();
    w.res_mut<net::OwnCorpse>()->guid = 0xF000000000000042ull;
    send({K::Disconnected, ev::Disconnected{"gone"}});
    EXPECT_FALSE(d().reclaim_at || d().spirit_healer || d().resurrect || d().corpse_found || d().water_walk);
    EXPECT_FALSE(w.res<net::OwnCorpse>()->guid) << "the own corpse is forgotten with the session";
    // Counts cannot be negative, so a sum of 0 means each one was reset; two offers and one delay
    // had been counted before.
    EXPECT_EQ(d().resurrect_count + d().reclaim_count + d().healer_count, 0u);
}

}  // namespace
}  // namespace death_net_test
