// The trade among the NPC windows: the partner counts as the NPC only while the window is open, it
// ranks between the auction house and the tabard designer, and the window's close keeps what the
// feed still owes the interface.
#include "quarnel_app/interface/ui_trade/state.hpp"

#include <gtest/gtest.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"

namespace interface_ui_trade_state_test_file {

namespace {

using namespace quarnel_app::ui_trade;
using quarnel_app::ui_session::InteractNpc;
using Session = quarnel_app::ui_session::NpcSession<TradeSession>;

constexpr uint64_t kPartner = 0x20, kTabardVendor = 0xF130'0000'0303'0003;

TEST(TradeNpcSession, ThePartnerIsTheNpcWhileTheWindowIsOpen) {
    TradeSession t;
    t.begin(kPartner);
    t.initiated = true;
    EXPECT_FALSE(Session::npc(t)) << "a request in flight is no window";
    t.window_open = true;
    EXPECT_EQ(Session::npc(t), kPartner);

    t.owe_named_line(OwedLine{"ERR_PLAYER_BUSY_S", kPartner, true});
    t.cancel_pending = true;
    t.player.gold = 10;
    t.player_accepted = true;
    Session::close(t);
    EXPECT_FALSE(Session::npc(t));
    EXPECT_FALSE(t.partner || t.window_open || t.initiated || t.player_accepted);
    EXPECT_EQ(t.player.gold, 0u);
    EXPECT_EQ(t.owed_lines.size(), 1u);
    EXPECT_TRUE(t.cancel_pending);
}

TEST(TradeNpcSession, AnOpenTradeRanksAboveTheTabardDesigner) {
    engine::World w;
    w.insert_resource(quarnel_app::net::GuidIndex{});
    w.init_resource<InteractNpc>();
    w.init_resource<TradeSession>();
    w.init_resource<quarnel_app::ui_tabard::TabardOpen>();
    const auto id = w.register_system("feed_interact_npc", &quarnel_app::ui_session::feed_interact_npc);
    auto run = [&] { ASSERT_TRUE(w.run_system(id)); };

    w.res_mut<quarnel_app::ui_tabard::TabardOpen>()->vendor = kTabardVendor;
    w.res_mut<TradeSession>()->begin(kPartner);
    run();
    EXPECT_EQ(w.res<InteractNpc>()->guid, kTabardVendor) << "no trade window yet";
    w.res_mut<TradeSession>()->window_open = true;
    run();
    EXPECT_EQ(w.res<InteractNpc>()->guid, kPartner);
    w.res_mut<TradeSession>()->close_window();
    run();
    EXPECT_EQ(w.res<InteractNpc>()->guid, kTabardVendor);
}

}  // namespace
}  // namespace interface_ui_trade_state_test_file
