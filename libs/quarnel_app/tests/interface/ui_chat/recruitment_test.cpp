// The guild recruitment cascade: a guildless character in a capital joins the recruitment channel
// once, a guilded one leaves it, the mode switched off only ends the pending work, and the work
// waits for the zone, the mask and a city name.
#include "quarnel_app/interface/ui_chat/recruitment.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace interface_ui_chat_recruitment_test_file {

namespace {

namespace ch = quarnel_app::ui_chat::channels;
namespace qnet = quarnel_app::net;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using Texts = std::vector<std::string>;

// Channel ids count from 1 and mask bits from 0, so id 25 sits at bit 24.
constexpr uint32_t kRecruitmentBit = 1u << 24;  // ChatChannels id 25
// The object field that join_guild writes and the cascade reads as the guild id; a player without
// it counts as guildless.
constexpr uint16_t kGuildField = 191;

// Starts where the cascade still has to wait: a guildless player in Elwynn, the recruitment bit
// set in the zone mask and the mode on. A test changes one of these, calls run() and then compares
// happened() and record().
struct CascadeWorld : ::testing::Test {
    engine::World w;
    // The sending end goes into NetCommands and the receiving end stays here, so happened() can
    // read what the cascade asked for without a connection.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity me{};
    engine::SystemId cascade;

    CascadeWorld() {
        ch::ChannelState state;
        state.channels.rows = {
            {"General - %s", "General", 1, 0x3},
            {"GuildRecruitment - %s", "GuildRecruitment", 25, 0x20032},
        };
        state.zone_mask = kRecruitmentBit;
        w.insert_resource(std::move(state));
        w.init_resource<ch::GuildRecruitmentCascade>();
        w.insert_resource(ch::ZoneChannelWalk{12, 12, true});
        // Elwynn (12) and the capital Stormwind (1519), which names the city channels.
        w.insert_resource(quarnel_app::area::AreaTableRes{AreaTableCatalog::from_rows({
            {12, AreaTableRow{.name = "Elwynn"}},
            {1519, AreaTableRow{.name = "Stormwind", .flags = 0x8 | 0x100 | 0x200}},
        })});
        w.insert_resource(qnet::NetCommands{channel.first});
        me = w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({})}, qnet::SelfPlayer{});
        auto vm = quarnel_ui::script::UiScript::create();
        // EXPECT and not ASSERT, because ASSERT returns from the function and a constructor does
        // not allow that.
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        // Without the tap, take_tapped_events would have no fired events to hand to happened().
        host().set_event_tap(true);
        host().set_guild_recruitment_mode(1);
        // Registered by hand, so that run() makes exactly one pass of the cascade and a test
        // decides what changes between two passes.
        cascade = w.register_system("cascade", &quarnel_app::ui_chat::recruitment::guild_recruitment_cascade);
    }
    // Looked up at each call, since a test may drop or replace the interpreter. It must not be
    // called while none is installed.
    quarnel_ui::script::UiScript& host() { return *quarnel_app::ui_script::installed_vm(w); }
    const ch::ChannelState& state() { return *w.res<ch::ChannelState>(); }
    const ch::GuildRecruitmentCascade& record() { return *w.res<ch::GuildRecruitmentCascade>(); }
    void run() { ASSERT_TRUE(w.run_system(cascade)); }
    void stand_in(uint32_t zone) { w.res_mut<ch::ZoneChannelWalk>()->current_zone = zone; }
    // Replaces the whole field set, so the guild id is the one field left. The player entity must
    // still exist.
    void join_guild(uint32_t guild) {
        w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs({{kGuildField, guild}});
    }
    // The join and leave commands and the fired events since the last call, in one list.
    Texts happened() {
        // Commands come first and events after them, whatever their order in time. Commands of
        // other kinds are taken off the queue and not reported.
        Texts out;
        while (auto command = channel.second.try_recv()) {
            if (const auto* leave = command->get<qnet::ClientCommandKind::LeaveChannel>())
                out.push_back("leave " + std::get<0>(*leave));
            if (const auto* join = command->get<qnet::ClientCommandKind::JoinChannel>())
                out.push_back("join " + std::get<0>(*join));
        }
        for (auto& [name, args] : host().take_tapped_events())
            if (name != "CHANNEL_UI_UPDATE") out.push_back(name);
        return out;
    }
};

// How many kept log lines end with `text`.
size_t told(std::string_view text) {
    size_t n = 0;
    for (const std::string& l : engine::log::recent()) n += l.ends_with(text) ? 1 : 0;
    return n;
}

TEST_F(CascadeWorld, GuildlessInACapitalJoinsOnceAndJoiningAGuildLeaves) {
    // The log outlives a single test, so the counts from told() have to start from an empty one.
    engine::log::clear_recent();
    run();
    EXPECT_TRUE(happened().empty()) << "guildless outside a capital";
    EXPECT_TRUE(record().pending) << "the check repeats every frame";

    stand_in(1519);
    run();
    EXPECT_EQ(happened(), (Texts{"join GuildRecruitment - Stormwind", "UPDATE_CHAT_WINDOWS"}));
    // The channel took the first slot, and GetChannelList below gives the same number to scripts.
    EXPECT_EQ(state().number_of("GuildRecruitment - Stormwind"), 1u);
    EXPECT_EQ(host().eval("return GetChannelList()").value(), (Texts{"1", "GuildRecruitment - Stormwind"}));
    EXPECT_EQ(host().eval("return GetChatWindowChannels(1)").value(), (Texts{"GuildRecruitment - Stormwind", "25"}));
    EXPECT_FALSE(record().pending);
    run();
    EXPECT_TRUE(happened().empty()) << "done once";
    EXPECT_EQ(told("chat: guild recruitment cascade \u2014 unguilded in a capital, joining GuildRecruitment - Stormwind"), 1u);

    // The work was finished for guild 0, and the new guild id is what opens it again. Leaving
    // needs no capital: the player is back in Elwynn.
    join_guild(7);
    stand_in(12);
    run();
    EXPECT_EQ(happened(), (Texts{"leave GuildRecruitment - Stormwind", "UPDATE_CHAT_WINDOWS"}));
    // Bit 24 was the only one set, so clearing it leaves an empty mask.
    EXPECT_EQ(state().zone_mask, 0u) << "the zone walk does not join it again";
    EXPECT_EQ(record(), (ch::GuildRecruitmentCascade{7, false}));
    EXPECT_EQ(told("chat: guild recruitment cascade \u2014 guilded, leaving \"GuildRecruitment - Stormwind\""), 1u);
}

TEST_F(CascadeWorld, TheModeSwitchedOffOnlyEndsThePendingWork) {
    host().set_guild_recruitment_mode(0);
    stand_in(1519);
    run();
    // A guildless player in a capital would join with the mode on. With it off the pending flag is
    // cleared and nothing is sent.
    EXPECT_EQ(record(), (ch::GuildRecruitmentCascade{0, false}));
    join_guild(7);
    run();
    // The guild change is still noted while the mode is off, but it opens no work.
    EXPECT_EQ(record(), (ch::GuildRecruitmentCascade{7, false}));
    EXPECT_TRUE(happened().empty());
    EXPECT_TRUE(state().slots.empty());

    // The interface switching the mode back on starts the work again.
    ASSERT_TRUE(host().eval("SetGuildRecruitmentMode(1)"));
    run();
    // The leave goes out although no slot was held a moment ago, and the guild id has not changed
    // since it was noted. The mode alone brought the work back.
    EXPECT_EQ(happened(), (Texts{"leave GuildRecruitment - Stormwind", "UPDATE_CHAT_WINDOWS"}));
}

TEST_F(CascadeWorld, TheWorkWaitsForTheZoneTheMaskAndACityName) {
    stand_in(1519);
    // Undoes the zone just set, so the first pass has a mask but no zone. The second pass has the
    // zone back and lacks the mask.
    w.res_mut<ch::ZoneChannelWalk>()->current_zone.reset();
    run();
    w.res_mut<ch::ChannelState>()->zone_mask.reset();
    stand_in(1519);
    run();
    EXPECT_TRUE(happened().empty());
    EXPECT_TRUE(record().pending);
    // Restored so that the passes below stop for their own reason and not for the missing mask.
    w.res_mut<ch::ChannelState>()->zone_mask = kRecruitmentBit;

    // Without a local player nothing is read; without an interface nothing is even noted.
    w.despawn(me);
    run();
    EXPECT_TRUE(happened().empty());
    quarnel_app::ui_script::drop_installed(w);
    run();
    // happened() would ask the installed interpreter for its events, and there is none now, so the
    // command queue is read directly.
    EXPECT_FALSE(channel.second.try_recv().has_value());
    EXPECT_TRUE(record().pending);

    // No city to name the channel: the work ends without a join.
    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    quarnel_app::ui_script::install_vm(w, std::move(*vm));
    host().set_guild_recruitment_mode(1);
    me = w.spawn(qnet::ObjectStore{qnet::ObjectFields::from_pairs({})}, qnet::SelfPlayer{});
    // The Stormwind row lacks 0x200 here, the one flag that differs from the fixture's row, so no
    // area supplies a city name. Unlike the waits above, this ends the work: pending turns false
    // and no later frame tries again.
    w.insert_resource(quarnel_app::area::AreaTableRes{AreaTableCatalog::from_rows({
        {1519, AreaTableRow{.name = "Stormwind", .flags = 0x8 | 0x100}},
    })});
    run();
    EXPECT_FALSE(record().pending);
    EXPECT_TRUE(happened().empty());
}

}  // namespace
}  // namespace interface_ui_chat_recruitment_test_file
