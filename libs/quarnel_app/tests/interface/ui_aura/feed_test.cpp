// The player's aura list over a small world and a real interpreter: an aura keeps its place while
// its spell stays in its slot, the events fire only on a visible change, duration messages join the
// auras they belong to, the tracking ability stands beside the list, and leaving the world forgets
// everything.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/channel.hpp"
#include "quarnel_app/session/net/io/writer.hpp"

#include "quarnel_app/tests/interface/ui_aura/aura_app.hpp"

namespace quarnel_app::ui_aura::feed_test {
namespace {

using namespace aura_app;
using Events = std::vector<std::string>;

constexpr uint64_t kMe = 0x10;
const Events kChanged = {"UNIT_AURA player", "PLAYER_AURAS_CHANGED"};

struct PlayerApp : AuraApp {
    PlayerApp() { spawn(kMe, unit_pairs(kMe, true, 100, 60), true); }
    void auras(const std::vector<Slot>& slots) { set(kMe, with_auras(unit_pairs(kMe, true, 100, 60), slots)); }
    std::vector<uint32_t> shown(bool helpful = true) { return vm().aura_spell_ids("player", helpful); }
    double time_left(int index) {
        const auto left = vm().eval_string("return tostring(GetPlayerBuffTimeLeft(" + std::to_string(index) + "))");
        return left ? std::stod(*left) : -1;
    }
};

TEST(PlayerAuras, AnAuraKeepsItsPlaceInItsSlotAndAMovedSpellComesBackAtTheEnd) {
    PlayerApp t;
    t.auras({{0, 100}, {1, 101}, {2, 102}});
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.shown(), (std::vector<uint32_t>{100, 101, 102}));

    // Spell 100 moves to slot 5 and a new aura takes slot 0: both go to the end, newest last.
    t.wait(2);
    t.auras({{0, 103}, {1, 101}, {2, 102}, {5, 100}});
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.shown(), (std::vector<uint32_t>{101, 102, 103, 100}));
    ASSERT_EQ(t.cache().size(), 4u);
    EXPECT_DOUBLE_EQ(t.cache()[0].seen_at, 0);
    EXPECT_DOUBLE_EQ(t.cache()[3].seen_at, 2);
    EXPECT_EQ(t.cache()[3].slot, 5);

    // The same spell refreshed in its slot, with a new duration: same place, same seen time, a
    // running timer and no event.
    t.wait(1);
    t.duration(1, 30000);
    t.auras({{0, 103}, {1, 101, 0x9, 0, 7}, {2, 102}, {5, 100}});
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.shown(), (std::vector<uint32_t>{101, 102, 103, 100}));
    EXPECT_DOUBLE_EQ(t.cache()[0].seen_at, 0);
    EXPECT_EQ(t.cache()[0].level, 7);
    t.vm().set_now(50);
    t.wait(10);
    (void)t.frame();
    EXPECT_NEAR(t.time_left(0), 20.0, 1e-6) << "the stamp's remaining time on the script clock";
}

TEST(PlayerAuras, OnlyAVisibleChangeFiresTheEvents) {
    struct Case {
        const char* what;
        Slot after;
        bool fires;
    };
    const Slot before{3, 200, 0x9, 1, 10};
    const std::vector<Case> cases = {
        {"a stack count change", {3, 200, 0x9, 2, 10}, true},
        {"the cancelable bit", {3, 200, 0x8, 1, 10}, true},
        {"another spell in the slot", {3, 201, 0x9, 1, 10}, true},
        {"a level change", {3, 200, 0x9, 1, 11}, false},
        {"flag bits 1 to 3", {3, 200, 0xF, 1, 10}, false},
    };
    for (const Case& c : cases) {
        PlayerApp t;
        t.auras({before});
        EXPECT_EQ(t.frame(), kChanged) << c.what;
        EXPECT_EQ(t.frame(), Events{}) << c.what << ": an unchanged list";
        t.auras({c.after});
        EXPECT_EQ(t.frame(), c.fires ? kChanged : Events{}) << c.what;
    }
}

TEST(PlayerAuras, ADurationMessageJoinsOnlyAnAuraThatShowedWithinASecond) {
    struct Case {
        double early;  // how long before the aura showed the message came
        double duration;
    };
    for (const Case c : {Case{0.9, 60}, Case{1.5, 0}}) {
        PlayerApp t;
        (void)t.frame();
        t.wait(5);
        t.duration(0, 60000);
        t.wait(c.early);
        t.auras({{0, 100}});
        (void)t.frame();
        const auto total = t.vm().eval_string("local i = GetPlayerBuff(0, \"HELPFUL\") return tostring(GetPlayerBuffTimeLeft(i))");
        ASSERT_TRUE(total.has_value());
        EXPECT_NEAR(std::stod(*total), c.duration > 0 ? c.duration - c.early : 0, 1e-6) << c.early;
    }
}

TEST(PlayerAuras, TrackingStandsBesideTheListAndFiresWhenItStartsOrStops) {
    PlayerApp t;
    auto herbs = spell_row(2383, "Find Herbs");
    herbs.effect_aura_kinds[0] = 45;
    auto minerals = spell_row(2580, "Find Minerals");
    minerals.effect_aura_kinds[1] = 44;
    auto hidden = spell_row(300, "Hidden");
    hidden.attributes = 0x80;
    auto hidden_ex = spell_row(301, "Hidden too");
    hidden_ex.attributes_ex = 0x10000000;
    t.w.insert_resource(spells_of({herbs, minerals, hidden, hidden_ex, spell_row(100, "Mark")}));
    t.auras({{0, 100}});
    EXPECT_EQ(t.frame(), kChanged);

    // Hidden spells never enter the list nor count as a change.
    t.auras({{0, 100}, {1, 300}, {2, 301}});
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.shown(), std::vector<uint32_t>{100});

    // Tracking starts without a visible aura changing; two tracking auras give the higher slot.
    t.auras({{0, 100}, {4, 2383}, {9, 2580, 0x8}});
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.shown(), std::vector<uint32_t>{100});
    EXPECT_EQ(t.vm().eval_string("return GetTrackingTexture() and 'some' or 'none'").value_or("?"), "none")
        << "no icon on the row";
    EXPECT_EQ(t.frame(), Events{});
    t.auras({{0, 100}, {4, 2383}});
    EXPECT_EQ(t.frame(), kChanged) << "another tracking spell";
    t.auras({{0, 100}});
    EXPECT_EQ(t.frame(), kChanged) << "tracking stopped";
}

TEST(PlayerAuras, ANewInterpreterHearsTheListOnceEvenWhenEmpty) {
    PlayerApp t;
    EXPECT_EQ(t.frame(), kChanged);
    EXPECT_EQ(t.frame(), Events{});
    t.install();
    EXPECT_EQ(t.frame(), kChanged);
}

TEST(PlayerAuras, LeavingTheWorldForgetsTheCacheTheStampsAndTheInterfacesLists) {
    PlayerApp t;
    t.auras({{0, 100}});
    t.duration(0, 10000);
    (void)t.frame();
    ASSERT_EQ(t.shown(), std::vector<uint32_t>{100});

    const auto leave = t.w.register_system("end_session_aura_state", &end_session_aura_state);
    ASSERT_TRUE(t.w.run_system(leave));
    EXPECT_TRUE(t.cache().empty());
    EXPECT_TRUE(t.w.res<AuraDurations>()->by_slot.empty());
    EXPECT_EQ(t.shown(), std::vector<uint32_t>{});

    // Entering again: the aura is new, seen now, without the old stamp.
    t.wait(30);
    (void)t.frame();
    ASSERT_EQ(t.cache().size(), 1u);
    EXPECT_DOUBLE_EQ(t.cache()[0].seen_at, 30);
    EXPECT_EQ(t.time_left(0), 0);
}

TEST(AuraCancels, EachQueuedCancelIsOneCommandInQueueOrder) {
    PlayerApp t;
    t.auras({{0, 100}, {1, 101}});
    (void)t.frame();
    auto channel = engine::unbounded<net::ClientCommand>();
    t.w.insert_resource(net::NetCommands{channel.first});
    const auto drain = t.w.register_system("drain_aura_cancels", &drain_aura_cancels);
    const auto sent = [&] {
        std::vector<std::string> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    };
    t.run("CancelPlayerBuff(1) CancelPlayerBuff(0) CancelPlayerBuff(1)");
    ASSERT_TRUE(t.w.run_system(drain));
    EXPECT_EQ(sent(), (std::vector<std::string>{"CancelAura { spell_id: 101 }", "CancelAura { spell_id: 100 }",
                                                "CancelAura { spell_id: 101 }"}));
    ASSERT_TRUE(t.w.run_system(drain));
    EXPECT_EQ(sent(), std::vector<std::string>{});
}

}  // namespace
}  // namespace quarnel_app::ui_aura::feed_test
