// The tabard designer over a real script host: the save's local checks in their order, the vendor's
// designer opening and closing, the save's results with their lines and events, the eviction of the
// saved guild's record, the reset at world entry and the preview on the own tabard.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/sent_commands.hpp"
#include "quarnel_app/tests/game/world_calls.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/game/ui_tabard/design.hpp"
#include "quarnel_app/interface/ui_tabard/feed.hpp"
#include "quarnel_app/interface/ui_tabard/plugin.hpp"
#include "quarnel_app/interface/ui_tabard/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/unit/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_tabard_tabard_test_file {

namespace {

namespace qnet = ::quarnel_app::net;
namespace tb = quarnel_app::ui_tabard;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::guild;
using K = ev::SessionEventKind;
using Kind = qnet::ClientCommandKind;
using tb::GuildEmblem;

constexpr uint64_t kSelf = 0x10, kVendor = 0xF130000000000042ull;
constexpr uint32_t kGuild = 5;
constexpr uint16_t kGuildIdField = 191, kGuildRankField = 192, kMoneyField = 1176;
const GuildEmblem kCurrent{1, 2, 3, 4, 5};

// (preflight case, design, facts, refusal key or none)
struct PreflightCase {
    const char* what;
    GuildEmblem design;
    tb::SaverFacts facts;
    std::optional<std::string_view> want;
};

tb::SaverFacts master(uint32_t money = 100000) { return {kCurrent, money, 0}; }

TEST(TabardPreflight, ChecksRunInOrderAndTheFirstFailureNamesTheRefusal) {
    const PreflightCase cases[] = {
        {"every part at its largest", {169, 16, 5, 16, 50}, master(), std::nullopt},
        {"emblem style 170", {170, 0, 0, 0, 0}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"emblem colour 17", {0, 17, 0, 0, 0}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"border style 6", {0, 0, 6, 0, 0}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"border colour 17", {0, 0, 0, 17, 0}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"background 51", {0, 0, 0, 0, 51}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"an unset part", {0, 0, 0, -1, 0}, master(), "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"colours before the guild", {-1, 0, 0, 0, 0}, {std::nullopt, 0, 1}, "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS"},
        {"no guild record", {0, 0, 0, 0, 0}, {std::nullopt, 100000, 0}, "ERR_GUILDEMBLEM_NOGUILD"},
        {"the same design", kCurrent, master(), "ERR_GUILDEMBLEM_SAME"},
        {"the same design by a member", kCurrent, {kCurrent, 100000, 3}, "ERR_GUILDEMBLEM_SAME"},
        {"a member", {0, 0, 0, 0, 0}, {kCurrent, 100000, 3}, "ERR_GUILDEMBLEM_NOTGUILDMASTER"},
        {"one copper short", {0, 0, 0, 0, 0}, master(99999), "ERR_NOT_ENOUGH_MONEY"},
        {"money unknown", {0, 0, 0, 0, 0}, {kCurrent, std::nullopt, 0}, "ERR_NOT_ENOUGH_MONEY"},
        {"exactly the price", {0, 0, 0, 0, 0}, master(100000), std::nullopt},
    };
    for (const PreflightCase& c : cases) EXPECT_EQ(tb::preflight(c.design, c.facts), c.want) << c.what;
}

struct TabardApp {
    engine::App app;
    engine::World& w = app.world();
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    quarnel_app::testing::NamedSystems systems{w};
    engine::Entity me;

    explicit TabardApp(uint32_t rank = 0, uint32_t money = 200000) {
        app.add_plugin(tb::TabardUiPlugin{});
        w.insert_resource(qnet::NetCommands{channel.first});
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
        ui().set_event_tap(true);
        quarnel_ui::script::unit::UnitState player{};
        player.exists = true;
        ui().set_unit("player", player);
        eval("ERR_GUILDEMBLEM_SUCCESS = 'saved' ERR_GUILDEMBLEM_SAME = 'same' "
             "ERR_GUILDEMBLEM_NOTGUILDMASTER = 'not master' ERR_NOT_ENOUGH_MONEY = 'poor' "
             "T = CreateFrame('Frame', 'TabardFrame') M = CreateFrame('TabardModel', 'TabardModel', T)");
        me = w.spawn(qnet::SelfPlayer{}, qnet::Guid{kSelf},
                     qnet::ObjectStore{qnet::ObjectFields::from_pairs(
                         {{2, 0x19}, {kGuildIdField, kGuild}, {kGuildRankField, rank}, {kMoneyField, money}})},
                     engine::Transform{});
        auto& guilds = *w.res_mut<quarnel_app::ui_guild::GuildState>();
        guilds.guild_id = kGuild;
        guilds.apply_query_response(answer());
    }
    static msg::GuildQueryResponse answer() {
        msg::GuildQueryResponse a;
        a.id = kGuild;
        a.name = "Wardens";
        a.emblem_style = 1, a.emblem_color = 2, a.border_style = 3, a.border_color = 4, a.background_color = 5;
        return a;
    }
    quarnel_ui::script::UiScript& ui() { return *quarnel_app::ui_script::installed_vm(w); }
    template <auto F>
    void run(const char* name) {
        systems.run<F>(name);
    }
    void feed() { run<&tb::feed_tabard>("feed"); }
    void drain() { run<&tb::drain_tabard>("drain"); }
    void world_entered() {
        w.write(qnet::EnteredWorldMessage{});
        run<&tb::reset_on_world_enter>("reset");
    }
    void eval(std::string_view code) { ::quarnel_app::testing::expect_eval(ui(), code); }
    template <class T>
    void send(K kind, T payload) {
        ::quarnel_app::testing::dispatch_event(w, kind, std::move(payload));
    }
    void open() { send(K::TabardVendorActivate, msg::TabardVendorActivate{kVendor}); }
    // The fired events, each as its name with its first text argument.
    std::vector<std::string> events() {
        std::vector<std::string> out;
        for (auto& [name, args] : ui().take_tapped_events()) {
            std::string line = name;
            if (!args.empty())
                if (const auto* text = std::get_if<std::string>(&args.front().value)) line += " " + *text;
            out.push_back(std::move(line));
        }
        return out;
    }
    std::vector<qnet::ClientCommand> sent() { return app_test::take_sent(channel.second); }
    tb::TabardOpen& state() { return *w.res_mut<tb::TabardOpen>(); }
};

using Lines = std::vector<std::string>;

// A save with no designer open does nothing; the current emblem saved again is refused as the same
// with nothing sent; a changed design goes out with the vendor and the five parts, and the save is
// pending.
TEST(TabardDrain, ASaveIsSentOnlyFromAnOpenDesignerAfterItsChecks) {
    TabardApp t;
    t.feed();  // the designer learns the guild's emblem
    t.events();
    t.eval("M:InitializeTabardColors() M:Save()");
    t.drain();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.events(), Lines{});

    t.open();
    t.eval("M:Save()");
    {
        const quarnel_fixtures::DebugLines debug;
        t.drain();
        EXPECT_EQ(quarnel_fixtures::log_lines_with("save refused"), 0u) << "the refusal is its line alone";
    }
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.events(), (Lines{"UI_ERROR_MESSAGE same"}));

    t.eval("M:CycleVariation(3, 1) M:Save()");
    t.drain();
    const auto sent = t.sent();
    ASSERT_EQ(sent.size(), 1u);
    const auto* save = sent[0].get<Kind::SaveGuildEmblem>();
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(std::get<0>(*save), kVendor);
    const auto& d = std::get<1>(*save);
    EXPECT_EQ((std::vector<uint32_t>{d.emblem_style, d.emblem_color, d.border_style, d.border_color, d.background_color}),
              (std::vector<uint32_t>{1, 2, 4, 4, 5}));
    EXPECT_TRUE(t.state().save_pending);
    EXPECT_EQ(t.events(), (Lines{"TABARD_SAVE_PENDING"}));
}

// A member who is not the guild master is refused after the sameness check.
TEST(TabardDrain, AMemberIsRefusedAsNotTheGuildMaster) {
    TabardApp t(2);
    t.feed();
    t.open();
    t.eval("M:InitializeTabardColors() M:CycleVariation(3, 1) M:Save()");
    t.events();
    t.drain();
    EXPECT_TRUE(t.sent().empty());
    EXPECT_EQ(t.events(), (Lines{"UI_ERROR_MESSAGE not master"}));
}

// Result 3 shows its line, ends the pending save and lets the designer try again; 5 shows nothing
// but counts as failed; a code above 5 is ignored; 0 shows success and drops the guild's record,
// which the next feed run notices and asks for again, and the answer is noticed once more.
TEST(TabardResults, ResultsShowLinesAndASavedEmblemIsAskedAgain) {
    TabardApp t;
    t.feed();
    t.events();
    t.state().save_pending = true;
    t.send(K::SaveGuildEmblemResult, msg::SaveGuildEmblem{3});
    EXPECT_FALSE(t.state().save_pending);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TABARD_SAVE_PENDING", "UI_ERROR_MESSAGE not master"}));

    t.state().save_pending = true;
    t.send(K::SaveGuildEmblemResult, msg::SaveGuildEmblem{6});
    EXPECT_TRUE(t.state().save_pending);
    t.send(K::SaveGuildEmblemResult, msg::SaveGuildEmblem{5});
    EXPECT_FALSE(t.state().save_pending);
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TABARD_SAVE_PENDING"}));
    t.sent();

    t.send(K::SaveGuildEmblemResult, msg::SaveGuildEmblem{0});
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TABARD_CANSAVE_CHANGED", "UI_ERROR_MESSAGE saved"}));
    const auto asked = t.sent();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind(), Kind::GuildQuery);
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
    EXPECT_TRUE(t.sent().empty()) << "the guild is asked once";
    t.w.res_mut<quarnel_app::ui_guild::GuildState>()->apply_query_response(TabardApp::answer());
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"TABARD_CANSAVE_CHANGED"}));
}

// An activation and a close between two feed runs fire both events, opening first; a world login
// empties the designer without a close event; walking away or closing twice closes once.
TEST(TabardOpenClose, OpenAndCloseEventsFollowTheVendor) {
    TabardApp t;
    t.feed();
    t.events();
    t.open();
    t.eval("CloseTabardCreation() CloseTabardCreation()");
    t.drain();
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"OPEN_TABARD_FRAME", "CLOSE_TABARD_FRAME"}));

    t.open();
    t.state().messages.push_back("ERR_GUILDEMBLEM_SUCCESS");
    t.world_entered();
    EXPECT_FALSE(t.state().vendor.has_value());
    EXPECT_TRUE(t.state().messages.empty());
    t.feed();
    EXPECT_EQ(t.events(), Lines{});
}

// Walking away from the vendor (here: a vendor the client does not see) closes the designer
// without telling the server, and the interface hears of it; while it is open the vendor is the NPC
// the player deals with.
TEST(TabardOpenClose, WalkingAwayClosesWithoutTellingTheServer) {
    TabardApp t;
    t.w.insert_resource(qnet::GuidIndex{});
    t.w.init_resource<quarnel_app::ui_session::InteractNpc>();
    t.feed();
    t.events();
    t.open();
    t.run<&quarnel_app::ui_session::feed_interact_npc>("interact");
    EXPECT_EQ(t.w.res<quarnel_app::ui_session::InteractNpc>()->guid, kVendor);
    t.run<&quarnel_app::ui_session::close_npc_session_out_of_range<tb::TabardOpen>>("walk_away");
    EXPECT_FALSE(t.state().vendor.has_value());
    EXPECT_TRUE(t.sent().empty());
    t.feed();
    EXPECT_EQ(t.events(), (Lines{"OPEN_TABARD_FRAME", "CLOSE_TABARD_FRAME"}));
}

// While the designer is open and shown, the own tabard wears the design being edited and the
// paper-doll model takes the model frame's facing; hiding the frame gives the tabard back.
TEST(TabardPreview, TheEditedDesignIsWornOnlyWhileTheDesignerIsShown) {
    TabardApp t;
    t.feed();
    t.eval("M:InitializeTabardColors() M:SetFacing(1.25)");
    t.feed();
    EXPECT_FALSE(t.w.res<tb::TabardDesign>()->design.has_value()) << "no vendor: no preview";

    t.open();
    t.feed();
    EXPECT_EQ(t.w.res<tb::TabardDesign>()->design, kCurrent);
    EXPECT_FLOAT_EQ(t.w.res<quarnel_app::portrait::PaperDollBooth>()->facing, 1.25f);
    t.eval("M:CycleVariation(1, 1)");
    t.feed();
    EXPECT_EQ(t.w.res<tb::TabardDesign>()->design, (GuildEmblem{2, 2, 3, 4, 5}));

    t.eval("T:Hide()");
    t.feed();
    EXPECT_FALSE(t.w.res<tb::TabardDesign>()->design.has_value());
    t.eval("T:Show()");
    t.feed();
    EXPECT_TRUE(t.w.res<tb::TabardDesign>()->design.has_value());
    t.world_entered();
    EXPECT_FALSE(t.w.res<tb::TabardDesign>()->design.has_value());
}

}  // namespace
}  // namespace interface_ui_tabard_tabard_test_file
