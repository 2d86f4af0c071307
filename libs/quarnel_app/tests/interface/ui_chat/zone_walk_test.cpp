// The zone channel walk: the plans for held and wanted zone channels from zone to zone, and the
// system that arms on world entry, finds the zone, hands the interface its catalogue and carries the
// plan out as slot changes and join and leave commands.
#include "quarnel_app/interface/ui_chat/zone_walk.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_ui_chat_zone_walk_test_file {

namespace {

namespace ch = quarnel_app::ui_chat::channels;
namespace qnet = quarnel_app::net;
using ch::ChannelSlot;
using ch::ChannelState;
using ch::SlotState;
using ch::WalkStep;
using ch::ZonePlace;
using quarnel_fixtures::log_lines_with;
using quarnel_formats::area_table::AreaTableCatalog;
using quarnel_formats::area_table::AreaTableRow;
using Steps = std::vector<WalkStep>;
using Sent = std::vector<std::string>;

// The join and leave commands received so far, a join's password (if any) after a slash.
Sent drain(engine::Receiver<qnet::ClientCommand>& rx) {
    // Empties the receiver without waiting, so a second call returns just what was sent in
    // between. Commands of other kinds are taken out too and leave no entry.
    Sent out;
    while (auto command = rx.try_recv()) {
        if (const auto* leave = command->get<qnet::ClientCommandKind::LeaveChannel>())
            out.push_back("leave " + std::get<0>(*leave));
        if (const auto* join = command->get<qnet::ClientCommandKind::JoinChannel>())
            out.push_back("join " + std::get<0>(*join) + (std::get<1>(*join).empty() ? "" : "/" + std::get<1>(*join)));
    }
    return out;
}

// General (zone named, id 1), Trade (zone and city named, city only, id 2), LocalDefense (zone
// named, id 22), WorldDefense (one name everywhere, id 23) and a custom-looking row past the mask.
ChannelState zone_channels(std::vector<std::optional<ChannelSlot>> slots, std::optional<uint32_t> mask) {
    // A channel's bit in the mask is its id minus one: 0x1 wants General, 0x2 Trade, and 1 << 22
    // wants WorldDefense with id 23. An empty mask value means the wishes are not known yet, which
    // differs from 0, where nothing is wanted.
    ChannelState state;
    state.channels.rows = {
        {"General - %s", "General", 1, 0x3},
        {"Trade - %s", "Trade", 2, 0x32},
        {"LocalDefense - %s", "LocalDefense", 22, 0x10002},
        {"WorldDefense", "WorldDefense", 23, 0x10000},
    };
    state.slots = std::move(slots);
    state.zone_mask = mask;
    return state;
}

// Joined is the default because most cases start from channels the server has already confirmed.
ChannelSlot slot(std::string name, SlotState state = SlotState::Joined) { return {std::move(name), state}; }

// A place is the zone's name, the city's name and whether the zone is a city. The city name is
// given outside the city too, so Trade can be called "Trade - Stormwind" while the player is in
// Elwynn.
const ZonePlace kElwynn{"Elwynn", "Stormwind", false};
const ZonePlace kWestfall{"Westfall", "Stormwind", false};
const ZonePlace kStormwind{"Stormwind", "Stormwind", true};

// The plan is only computed and compared here. Carrying it out is tested separately, so no world
// or sender is needed.
TEST(ZoneChannelPlan, SlotsFollowTheZoneAndWantedChannelsAreTakenUp) {
    struct Case {
        const char* what;
        ChannelState state;
        ZonePlace place;
        Steps steps;
    };
    // Held slots are handled first, in slot order, and then the wanted channels that are not held,
    // in row order. A move is leave, rename, join: the leave carries the old name and the join the
    // new one. Held zone channels move even with a mask of 0, as the LocalDefense case shows, but
    // with no mask at all even they stay put.
    const Case cases[] = {
        {"a zone channel moves to the new zone's name under the same slot",
         zone_channels({slot("General - Elwynn")}, 0x1),
         kWestfall,
         {WalkStep::leave("General - Elwynn"), WalkStep::rename("General - Elwynn", "General - Westfall"),
          WalkStep::join("General - Westfall")}},
        {"the held name of this zone, in any case, needs nothing", zone_channels({slot("general - elwynn")}, 0x1),
         kElwynn, {}},
        {"a renamed slot awaiting its confirmation is not joined again",
         zone_channels({slot("General - Elwynn", SlotState::Renamed)}, 0x1), kElwynn, {}},
        {"leaving the city leaves and suspends the city-only channel",
         zone_channels({slot("General - Stormwind"), slot("Trade - Stormwind")}, 0x3),
         kElwynn,
         {WalkStep::leave("General - Stormwind"), WalkStep::rename("General - Stormwind", "General - Elwynn"),
          WalkStep::join("General - Elwynn"), WalkStep::leave("Trade - Stormwind"),
          WalkStep::suspend("Trade - Stormwind")}},
        {"entering the city again confirms and joins it",
         zone_channels({slot("General - Elwynn"), slot("Trade - Stormwind", SlotState::Suspended)}, 0x3),
         kStormwind,
         {WalkStep::leave("General - Elwynn"), WalkStep::rename("General - Elwynn", "General - Stormwind"),
          WalkStep::join("General - Stormwind"), WalkStep::confirm("Trade - Stormwind"),
          WalkStep::join("Trade - Stormwind")}},
        {"a suspended city-only channel stays suspended outside a city",
         zone_channels({slot("Trade - Stormwind", SlotState::Suspended)}, 0x2), kWestfall, {}},
        {"a suspended zone channel is renamed and joined without a leave",
         zone_channels({slot("LocalDefense - Elwynn", SlotState::Suspended)}, 0),
         kWestfall,
         {WalkStep::rename("LocalDefense - Elwynn", "LocalDefense - Westfall"),
          WalkStep::join("LocalDefense - Westfall")}},
        {"a zone without a name leaves and suspends the zone-named channels only",
         zone_channels({slot("General - Elwynn"), slot("WorldDefense")}, 0x1),
         ZonePlace{"", "Stormwind", false},
         {WalkStep::leave("General - Elwynn"), WalkStep::suspend("General - Elwynn")}},
        {"wanted channels not held are claimed and joined in row order; city-only ones outside a city are "
         "claimed suspended",
         zone_channels({slot("Raiders")}, 0x3 | (1u << 22)),
         kElwynn,
         {WalkStep::claim("General - Elwynn"), WalkStep::join("General - Elwynn"), WalkStep::claim("Trade - Stormwind"),
          WalkStep::suspend("Trade - Stormwind"), WalkStep::claim("WorldDefense"), WalkStep::join("WorldDefense")}},
        {"a wanted channel already held is not claimed again; a custom channel is left alone",
         zone_channels({slot("Raiders"), slot("General - Elwynn")}, 0x1), kWestfall,
         {WalkStep::leave("General - Elwynn"), WalkStep::rename("General - Elwynn", "General - Westfall"),
          WalkStep::join("General - Westfall")}},
        {"a wanted city-named channel is not joinable without a city",
         zone_channels({}, 0x2), ZonePlace{"Westfall", std::nullopt, false}, {}},
        {"nothing is planned before the mask is seated", zone_channels({slot("General - Elwynn")}, std::nullopt),
         kWestfall, {}},
    };
    // The state in each case is const, so planning leaves the slots as they are.
    for (const Case& c : cases) EXPECT_EQ(ch::plan_walk(c.state, c.place), c.steps) << c.what;
}

TEST(ZoneChannelPlan, CarryingOutRenamesClaimsAndSuspendsAndSaysWhenTheSlotsChanged) {
    // Lives until the end of the test and is not used by name; the counts are read through
    // log_lines_with.
    const quarnel_fixtures::DebugLines debug;
    ChannelState state = zone_channels({slot("General - Elwynn"), slot("Trade - Stormwind")}, 0x1);
    // The receiver stays with the test, so what carry_out sends can be read back in order.
    auto [tx, rx] = engine::unbounded<qnet::ClientCommand>();
    qnet::NetCommands commands{std::move(tx)};

    // The result is false although the Trade slot was suspended. It reports changes to the slots'
    // names, as made by a rename or a claim, and not a change of state.
    EXPECT_FALSE(ch::carry_out({WalkStep::suspend("Trade - Stormwind"), WalkStep::suspend("Nowhere")}, state, &commands));
    EXPECT_EQ(state.slot_state("Trade - Stormwind"), SlotState::Suspended);
    EXPECT_EQ(log_lines_with("chat: zone channel slot 2 (\"Trade - Stormwind\") suspended — not eligible here"), 1u);
    EXPECT_EQ(log_lines_with("suspended"), 1u) << "an unknown name is skipped silently";

    // The rename makes the result true. The leave and the join only send commands, and they go out
    // in the order of the steps.
    EXPECT_TRUE(ch::carry_out({WalkStep::leave("General - Elwynn"),
                               WalkStep::rename("General - Elwynn", "General - Westfall"),
                               WalkStep::join("General - Westfall")},
                              state, &commands));
    // The slot keeps its position and waits as Renamed. The log counts slots from 1, so index 0
    // appears there as slot 1.
    EXPECT_EQ(state.slots[0], slot("General - Westfall", SlotState::Renamed));
    EXPECT_EQ(log_lines_with("chat: zone channel slot 1 renamed \"General - Elwynn\" → \"General - Westfall\""), 1u);
    EXPECT_EQ(log_lines_with("chat: leaving zone channel \"General - Elwynn\""), 1u);
    EXPECT_EQ(log_lines_with("chat: joining zone channel \"General - Westfall\""), 1u);
    EXPECT_EQ(drain(rx), (Sent{"leave General - Elwynn", "join General - Westfall"}));

    // The new channel becomes slot 3 because the suspended Trade channel still occupies slot 2.
    // Suspending does not free a slot.
    EXPECT_TRUE(ch::carry_out({WalkStep::claim("LocalDefense - Westfall")}, state, &commands));
    EXPECT_EQ(log_lines_with("chat: zone channel \"LocalDefense - Westfall\" registered as slot 3"), 1u);

    // All ten slots taken: the claim warns, the join still goes to the server.
    for (int i = 0; i < 7; ++i) state.claim_slot("Custom" + std::to_string(i));
    // Three slots were in use and the loop added seven, which makes ten. The failed claim leaves
    // the slots unchanged, hence false, but it does not stop the steps after it.
    EXPECT_FALSE(ch::carry_out({WalkStep::claim("WorldDefense"), WalkStep::join("WorldDefense")}, state, &commands));
    EXPECT_EQ(log_lines_with("chat: no free slot for zone channel \"WorldDefense\" — all 10 are taken"), 1u);
    EXPECT_EQ(log_lines_with("chat: joining zone channel \"WorldDefense\""), 1u);
    // The claim of LocalDefense further up has sent nothing either: claiming is local, and only
    // leave and join steps reach the server.
    EXPECT_EQ(drain(rx), (Sent{"join WorldDefense"}));
    // Without a command sender the slot work is done all the same.
    EXPECT_TRUE(ch::carry_out({WalkStep::rename("General - Westfall", "General - Elwynn")}, state, nullptr));
}

// A world in which the player stands somewhere, with the walk's resources and an interpreter.
struct ZoneChannelWalkWorld : ::testing::Test {
    engine::World w;
    // The fixture keeps both ends. The world gets a copy of the sender, and sent() reads from the
    // receiver.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::SystemId walk_id;

    ZoneChannelWalkWorld() {
        // The walk starts with no slots and only General wanted, so a first visit to a zone should
        // give exactly one join.
        w.insert_resource(zone_channels({}, 0x1));
        w.init_resource<ch::ZoneChannelWalk>();
        w.add_message<qnet::EnteredWorldMessage>();
        // Elwynn (12) with its village Goldshire (87), Westfall (40), and the city Stormwind (1519)
        // that names the city channels.
        w.insert_resource(quarnel_app::area::AreaTableRes{AreaTableCatalog::from_rows({
            {12, AreaTableRow{.name = "Elwynn"}},
            {87, AreaTableRow{.name = "Goldshire", .parent_id = 12}},
            {40, AreaTableRow{.name = "Westfall"}},
            {1519, AreaTableRow{.name = "Stormwind", .flags = 0x8 | 0x200}},
            {77, AreaTableRow{}},  // a zone whose name the table leaves empty
        })});
        quarnel_app::player::Player player;
        player.inactive = false;
        w.insert_resource(std::move(player));
        // The player starts in the village and not in the zone itself, so the first walk has to go
        // up to the parent, 12.
        w.insert_resource(quarnel_world::terrain::CurrentArea{87});
        w.insert_resource(qnet::NetCommands{channel.first});
        install();
        walk_id = w.register_system("walk", &ch::auto_join_zone_channels);
    }
    // A function of its own because ASSERT_TRUE returns from the function around it and cannot be
    // used in a constructor. Tests call it again to swap in a fresh interpreter.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(w, std::move(*vm));
    }
    // Dereferences the installed interpreter, so install() must have succeeded first.
    quarnel_ui::script::UiScript& vm() { return *quarnel_app::ui_script::installed_vm(w); }
    // Results come back as strings, numbers included. An error in the script is recorded as a test
    // failure and gives an empty list, so the test goes on.
    std::vector<std::string> eval(std::string_view code) {
        auto r = vm().eval(code);
        EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().message);
        return r ? *r : std::vector<std::string>{};
    }
    // A failure here ends run() alone; the calling test continues with its next line.
    void run() { ASSERT_TRUE(w.run_system(walk_id)); }
    // Changes the area in place, as if the player had walked there. Nothing happens until the next
    // run().
    void stand_in(uint32_t area) { w.res_mut<quarnel_world::terrain::CurrentArea>()->id = area; }
    const ChannelState& state() { return *w.res<ChannelState>(); }
    const ch::ZoneChannelWalk& walk() { return *w.res<ch::ZoneChannelWalk>(); }
    // Each call empties the channel, so a later check does not see commands from an earlier zone.
    Sent sent() { return drain(channel.second); }
};

TEST_F(ZoneChannelWalkWorld, WorldEntryArmsTheWalkWhichPlansOncePerZone) {
    run();
    // The area is already known at this point, so it is the missing entry message that holds the
    // walk back.
    EXPECT_EQ(walk(), ch::ZoneChannelWalk{}) << "not armed before the world entry";
    EXPECT_TRUE(sent().empty());

    w.write(qnet::EnteredWorldMessage{});
    run();
    // The area is 87, but 12 is recorded both as the current zone and as the last one planned for,
    // and the walk is armed.
    EXPECT_EQ(walk(), (ch::ZoneChannelWalk{12, 12, true})) << "a sub-area counts as its zone";
    EXPECT_EQ(sent(), (Sent{"join General - Elwynn"}));
    // The script sees the slot straight after the walk, as its number and its name.
    EXPECT_EQ(eval("return GetChannelList()"), (std::vector<std::string>{"1", "General - Elwynn"}));

    // First the same area again, then the move from the village to the open zone. Both resolve to
    // zone 12, which equals the last zone, so neither run plans anything.
    run();
    stand_in(12);
    run();
    EXPECT_TRUE(sent().empty()) << "the same zone plans nothing";

    stand_in(40);
    run();
    EXPECT_EQ(sent(), (Sent{"leave General - Elwynn", "join General - Westfall"}));
    // The slot stays Renamed because no server answer is fed into this world.
    EXPECT_EQ(state().slots[0], slot("General - Westfall", SlotState::Renamed));
    EXPECT_EQ(eval("return GetChannelList()"), (std::vector<std::string>{"1", "General - Westfall"}));

    // A zone with an empty name is still a zone: its channels have no name to join, so the old
    // zone's slot is suspended (a join the server had not yet confirmed is not left).
    stand_in(77);
    run();
    // The zone counts as visited because the table has a row for it, even with an empty name. An
    // id without a row leaves the last zone untouched.
    EXPECT_EQ(walk().last_zone, 77u);
    EXPECT_EQ(state().slots[0], slot("General - Westfall", SlotState::Suspended));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ZoneChannelWalkWorld, NothingIsPlannedWhileTheZoneIsUnknown) {
    w.write(qnet::EnteredWorldMessage{});
    run();
    // Throws away the join for Elwynn so that the checks below start from an empty channel.
    sent();
    // Area 40 would normally cause a leave and a join. Here the current zone must be empty while
    // the last zone stays 12, so the move to Westfall is postponed and not forgotten.
    const auto expect_unknown = [&](const char* what) {
        stand_in(40);
        run();
        EXPECT_EQ(walk().current_zone, std::nullopt) << what;
        EXPECT_EQ(walk().last_zone, 12u) << what;
        EXPECT_TRUE(sent().empty()) << what;
    };

    quarnel_app::cinematic::Cinematic plays;
    plays.playing.emplace();
    w.insert_resource(std::move(plays));
    expect_unknown("a cinematic plays");
    // A Cinematic with nothing playing replaces the first one, so the next case is held back by
    // snap_hold alone.
    w.insert_resource(quarnel_app::cinematic::Cinematic{});
    w.res_mut<quarnel_app::player::Player>()->snap_hold = true;
    expect_unknown("held after a world port");
    w.res_mut<quarnel_app::player::Player>()->snap_hold = false;
    w.res_mut<quarnel_world::terrain::CurrentArea>()->id.reset();
    run();
    // With no area there is no zone to compare, and 12 remains the last one planned for.
    EXPECT_EQ(walk().last_zone, 12u) << "no area";
    stand_in(999);
    run();
    EXPECT_EQ(walk().last_zone, 12u) << "an area the table does not know";
    EXPECT_TRUE(sent().empty());

    stand_in(40);
    run();
    // The leave still names Elwynn: the slot and the last zone were kept through all the unknown
    // phases, so the postponed move comes out complete.
    EXPECT_EQ(sent(), (Sent{"leave General - Elwynn", "join General - Westfall"})) << "once the zone is known again";

    // The session's end disarms the walk: nothing until the next entry.
    w.insert_resource(ch::ZoneChannelWalk{});
    // Zone 12 differs from the last one visited, so an armed walk would send something. The entry
    // message from the start of the test was read long ago and does not arm it again.
    stand_in(12);
    run();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ZoneChannelWalkWorld, TheCatalogueFollowsTheZoneOncePerInterpreter) {
    // Asks the interpreter itself, so the check covers the list that scripts get to see.
    const auto listed = [&] { return eval("return EnumerateServerChannels()"); };
    w.write(qnet::EnteredWorldMessage{});
    run();
    // Trade is missing because Elwynn is no city. LocalDefense and WorldDefense are listed
    // although the mask wants only General: the catalogue shows what the place offers, not what is
    // wanted.
    EXPECT_EQ(listed(), (std::vector<std::string>{"General", "LocalDefense", "WorldDefense"}));
    stand_in(1519);
    run();
    EXPECT_EQ(listed(), (std::vector<std::string>{"General", "Trade", "LocalDefense", "WorldDefense"}));

    // The same place is not handed over again; a new interpreter gets it at once.
    vm().set_zone_channel_catalog({});
    // The catalogue was emptied by hand just before, so a list that stays empty proves that this
    // run did not hand it over again.
    run();
    EXPECT_TRUE(listed().empty());
    // The place has not changed, so only the new interpreter can cause the next handover. If the
    // zone alone were remembered, the new one would stay without channels.
    install();
    run();
    EXPECT_EQ(listed().size(), 4u);

    // Before the world entry the catalogue is handed over for no zone.
    w.insert_resource(ch::ZoneChannelWalk{});
    run();
    // The player still stands in the city, but the unarmed walk knows no zone, so the city-only
    // Trade is left out.
    EXPECT_EQ(listed(), (std::vector<std::string>{"General", "LocalDefense", "WorldDefense"}));
}

}  // namespace
}  // namespace interface_ui_chat_zone_walk_test_file
