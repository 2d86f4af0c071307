// The world-state interface feed: which held channels count as a defence channel, which catalogue
// rows the current scope shows, and the plug-in on the fixture installation's readouts: loaded at
// start-up, pushed when the values or the defence answer change, and pushed again into a reloaded
// interface.
#include "quarnel_app/interface/world_state_ui/feed.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/installation/chat_tables.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/world_state_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_world_state_ui_feed_test_file {

namespace {

namespace wsu = quarnel_app::world_state_ui;
namespace ch = quarnel_app::ui_chat::channels;
namespace inst = quarnel_fixtures::installation;
using quarnel_app::world_state::WorldStates;
using quarnel_fixtures::log_lines_with;
using Texts = std::vector<std::string>;

// Reduces the rows to their texts and keeps their order, so one comparison checks both which rows
// are shown and in what sequence.
Texts texts_of(const std::vector<wsu::WorldStateUiView>& rows) {
    Texts out;
    for (const auto& row : rows) out.push_back(row.text);
    return out;
}

// A held channel counts only if its name fits a defence row whose pattern has a place for a zone.
// WorldDefense is such a channel by its row but has no zone in its name, so it does not count.
TEST(WorldStateUiDefense, OnlyAHeldZoneNamedDefenceChannelCounts) {
    ch::ChannelState base;
    base.channels.rows = {
        {"General - %s", "General", 1, 0x3},
        {"LocalDefense - %s", "LocalDefense", 22, 0x10002},
        {"WorldDefense", "WorldDefense", 23, 0x10000},
    };
    struct Case {
        std::vector<std::string> joined;
        std::vector<std::string> left;
        bool want;
    };
    // "Raiders" fits no row and merely occupies the first slot. Names match regardless of case.
    // After Raiders leaves, its slot is empty while the defence channel remains in the second one,
    // so the search must not stop at the first gap.
    const Case cases[] = {
        {{}, {}, false},
        {{"General - Vale"}, {}, false},
        {{"WorldDefense"}, {}, false},  // a defence channel, but not one named for a zone
        {{"Raiders", "localdefense - vale"}, {}, true},
        {{"Raiders", "LocalDefense - Vale"}, {"Raiders"}, true},  // behind an emptied slot
        {{"LocalDefense - Vale"}, {"LocalDefense - Vale"}, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a copy holding the rows but no slots. All joins come before the
        // departures, which is how the gap in front of a held channel arises.
        ch::ChannelState state = base;
        for (const auto& name : c.joined) state.claim_slot(name);
        for (const auto& name : c.left) state.free_slot(name);
        EXPECT_EQ(wsu::in_defense_channel(state), c.want) << (c.joined.empty() ? "" : c.joined.back());
    }
    ch::ChannelState no_rows;
    no_rows.claim_slot("LocalDefense - Vale");
    EXPECT_FALSE(wsu::in_defense_channel(no_rows)) << "without ChatChannels every name is a custom channel";
}

// A row is shown if its map, its area and its type all agree with the current state. The result
// keeps the order of the table; a closer match is not moved to the front.
TEST(WorldStateUiRows, ScopeAndTypeChooseTheRowsInTableOrder) {
    auto row = [](uint32_t map, uint32_t area, uint32_t type, std::string text) {
        wsu::WorldStateUiRow out;
        out.text = std::move(text);
        out.map_id = map;
        out.area_id = area;
        out.display_type = type;
        return out;
    };
    wsu::WorldStateUiCatalog catalog;
    // Map 0xFFFFFFFF stands for every map and area 0 for every area. Type 0 is shown without a
    // further condition, type 1 only while a defence channel is held, and type 2 in none of the
    // cases.
    catalog.list = {{1, row(0xFFFFFFFFu, 0, 0, "everywhere")}, {2, row(30, 0, 0, "map 30")},
                    {3, row(30, 2597, 0, "area 2597")},       {4, row(0xFFFFFFFFu, 2597, 0, "area 2597 anywhere")},
                    {5, row(30, 2597, 1, "defence")},         {6, row(0xFFFFFFFFu, 0, 2, "type 2")},
                    {7, row(0xFFFFFFFFu, 0, 1, "defence everywhere")}};
    struct Case {
        std::optional<std::pair<uint32_t, uint32_t>> scope;
        bool defense;
        Texts want;
    };
    // No scope at all shows nothing, even with the defence answer set, while 0/0 is a scope like
    // any other and gets the row meant for everywhere. On map 31 in area 2597 the rows bound to
    // map 30 drop out, but the area row for every map stays.
    const Case cases[] = {
        {std::nullopt, true, {}},
        {std::pair{0u, 0u}, false, {"everywhere"}},
        {std::pair{30u, 1u}, false, {"everywhere", "map 30"}},
        {std::pair{30u, 2597u}, false, {"everywhere", "map 30", "area 2597", "area 2597 anywhere"}},
        {std::pair{30u, 2597u}, true,
         {"everywhere", "map 30", "area 2597", "area 2597 anywhere", "defence", "defence everywhere"}},
        {std::pair{31u, 2597u}, true, {"everywhere", "area 2597 anywhere", "defence everywhere"}},
    };
    for (const Case& c : cases) {
        WorldStates values;
        if (c.scope) values.init_scope(c.scope->first, c.scope->second);
        EXPECT_EQ(texts_of(wsu::shown_rows(catalog, values, c.defense)), c.want)
            << (c.scope ? c.scope->first : 0) << "/" << (c.scope ? c.scope->second : 0) << " defence " << c.defense;
    }
}

// The plug-in over the fixture installation's WorldStateUI and ChatChannels tables, with the world
// states of the network session and the channel record of the chat.
struct WorldStateUiFeedApp : ::testing::Test {
    // Declared before the app so that the file data outlives the world, whose asset resource is
    // built from it.
    quarnel_fixtures::MemoryChain data;
    engine::App app;

    // The default argument and the derived fixture both build their file list before any member
    // exists, which is why tables and broken are static functions.
    explicit WorldStateUiFeedApp(std::vector<std::pair<std::string, std::vector<uint8_t>>> files = tables()) : data(std::move(files)) {
        engine::log::clear_recent();
        app.world().insert_resource(quarnel_assets::WorldAssets(data.shared()));
        app.world().init_resource<WorldStates>();
        ch::ChannelState channels;
        auto rows = quarnel_formats::chat_channels::load_chat_channels_catalog(*data.shared());
        // The error text is only evaluated if the check fails, so error() is not called on a good
        // result. The catalogue is then moved only if it was read; otherwise the channels stay
        // without rows.
        EXPECT_TRUE(rows) << rows.error().to_string();
        if (rows) channels.channels = std::move(*rows);
        app.world().insert_resource(std::move(channels));
        app.add_plugin(wsu::WorldStateUiPlugin{});
    }
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> tables() {
        auto files = inst::chat_tables();
        files.push_back(inst::world_state_ui_file());
        return files;
    }

    // Calling it again installs another interpreter in place of the previous one, which is how a
    // reload is imitated. Use the newly returned reference from then on.
    quarnel_ui::script::UiScript& install() {
        auto vm = quarnel_ui::script::UiScript::create();
        EXPECT_TRUE(vm.has_value());
        quarnel_app::ui_script::install_vm(app.world(), std::move(*vm));
        return *quarnel_app::ui_script::installed_vm(app.world());
    }
    WorldStates& states() { return *app.world().res_mut<WorldStates>(); }
    ch::ChannelState& channels() { return *app.world().res_mut<ch::ChannelState>(); }
    static Texts shown(quarnel_ui::script::UiScript& vm) { return texts_of(vm.model_mut()->world_state_ui->rows); }
    // The "UPDATE_WORLD_STATES" events queued since the last count (nothing ticks the host here).
    static size_t updates(quarnel_ui::script::UiScript& vm) {
        // Empties the whole queue, events of other names included, so each call reports only what
        // came after the one before. Calling it twice in a row gives 0 the second time.
        auto& queued = vm.model_mut()->queued_events;
        size_t n = 0;
        for (const auto& [name, args] : queued) n += name == "UPDATE_WORLD_STATES" ? 1 : 0;
        queued.clear();
        return n;
    }
};

const std::string kBanners150 = "Banners: 150 / 2000";
// The tests write no value for this readout or the next, and a state without a value reads as 0 in
// the text.
const std::string kWardens = "Wardens on watch: 0";
const std::string kRaiders = "Raiders near the hollow: 0";

TEST_F(WorldStateUiFeedApp, LoadsTheTableAtStartUpAndShowsTheRowsOfTheScope) {
    auto& vm = install();
    // The table is loaded in the first frame, not when the plug-in is added. The resource checked
    // below exists only from here on.
    app.update();
    ASSERT_TRUE(app.world().res<wsu::WorldStateUiRes>());
    EXPECT_EQ(log_lines_with("world-state UI: 5 rows in WorldStateUI.dbc"), 1u);
    EXPECT_TRUE(shown(vm).empty()) << "nothing shows before the scope is known";

    states().init_scope(inst::kMapId, inst::kHollowZone);
    // Two values written before one frame lead to a single event, because the feed compares the
    // state once per frame and does not answer each write.
    states().write({{inst::kBannerState, 150}, {inst::kFarState, 9}});
    app.update();
    EXPECT_EQ(shown(vm), (Texts{kBanners150, kWardens}));
    EXPECT_EQ(updates(vm), 1u);
    const auto& banner = vm.model_mut()->world_state_ui->rows.at(0);
    EXPECT_EQ(banner.icon, inst::kBannerIcon);
    EXPECT_EQ(banner.tooltip, "Banners raised so far");
    EXPECT_EQ(banner.state, 150);

    states().write({{inst::kBannerState, 151}});
    app.update();
    EXPECT_EQ(shown(vm), (Texts{"Banners: 151 / 2000", kWardens}));
    EXPECT_EQ(updates(vm), 1u);

    // Another zone of the same map keeps only the readout of every map.
    states().init_scope(inst::kMapId, inst::kHollowZone + 1);
    // Setting a scope again also drops the old values: the banner count was 151 and now reads 0.
    // The warden readout is bound to the zone left behind and disappears.
    app.update();
    EXPECT_EQ(shown(vm), (Texts{"Banners: 0 / 2000"}));
}

TEST_F(WorldStateUiFeedApp, HoldingTheWatchChannelShowsTheDefenceRowWithoutAnyWorldStateChange) {
    auto& vm = install();
    states().init_scope(inst::kMapId, inst::kHollowZone);
    states().write({{inst::kBannerState, 150}});
    app.update();
    ASSERT_EQ(shown(vm), (Texts{kBanners150, kWardens}));
    (void)updates(vm);
    // Kept to prove below that the extra row appears through the channel alone. A feed that only
    // looked at this revision would miss the change.
    const uint64_t revision = states().revision;

    channels().claim_slot("Commons - Green Hollow");
    app.update();
    EXPECT_EQ(updates(vm), 0u) << "a channel that is not a defence channel changes nothing";

    // The fixture's channel table supplies the names here, so the defence channel is recognised by
    // its row and not by a fixed word in the code.
    channels().claim_slot("Watch - Green Hollow");
    app.update();
    EXPECT_EQ(states().revision, revision);
    EXPECT_EQ(shown(vm), (Texts{kBanners150, kWardens, kRaiders}));
    EXPECT_EQ(updates(vm), 1u);
    EXPECT_EQ(vm.model_mut()->world_state_ui->rows.at(2).state, 1) << "the defence row has no state variable";

    // Losing the channel has to be noticed just like gaining it: the row goes away and the
    // interface is told once.
    channels().free_slot("Watch - Green Hollow");
    app.update();
    EXPECT_EQ(shown(vm), (Texts{kBanners150, kWardens}));
    EXPECT_EQ(updates(vm), 1u);
}

TEST_F(WorldStateUiFeedApp, ANewInterfaceIsFedAgainAndSeesChannelsJoinedBeforeIt) {
    states().init_scope(inst::kMapId, inst::kHollowZone);
    states().write({{inst::kBannerState, 150}});
    channels().claim_slot("Watch - Green Hollow");
    // This frame consumes the channel change while there is no interpreter to feed. The defence
    // answer has to be remembered, since nothing about the channels changes again before the first
    // interface arrives.
    app.update();  // no interface yet: the channel is noted all the same

    auto& first = install();
    app.update();
    EXPECT_EQ(shown(first), (Texts{kBanners150, kWardens, kRaiders}));

    auto& reloaded = install();
    // A new interpreter starts without rows. Neither the values nor the channel have changed, so
    // the next frame must recognise the interpreter itself as new and push everything again.
    EXPECT_TRUE(shown(reloaded).empty());
    app.update();
    EXPECT_EQ(shown(reloaded), (Texts{kBanners150, kWardens, kRaiders}));
    EXPECT_EQ(updates(reloaded), 1u);
}

struct WorldStateUiBrokenTable : WorldStateUiFeedApp {
    WorldStateUiBrokenTable() : WorldStateUiFeedApp(broken()) {}
    static std::vector<std::pair<std::string, std::vector<uint8_t>>> broken() {
        auto files = inst::chat_tables();
        // Six bytes hold the file's magic and little more, far less than the header of the format,
        // so reading fails. The chat tables stay intact, which confines the failure to this one
        // table.
        files.emplace_back("DBFilesClient\\WorldStateUI.dbc", std::vector<uint8_t>{'W', 'D', 'B', 'C', 1, 0});
        return files;
    }
};

TEST_F(WorldStateUiBrokenTable, ATableThatDoesNotReadWarnsOnceAndFeedsNothing) {
    auto& vm = install();
    states().init_scope(inst::kMapId, inst::kHollowZone);
    app.update();
    // The second frame would show a repeated attempt as a second warning. The interface gets no
    // event either, although a scope is set, because without the table there are no rows to choose
    // from.
    app.update();
    EXPECT_FALSE(app.world().res<wsu::WorldStateUiRes>());
    EXPECT_EQ(log_lines_with("world-state UI: WorldStateUI.dbc failed — no readout: "), 1u);
    EXPECT_EQ(updates(vm), 0u);
}

}  // namespace
}  // namespace interface_world_state_ui_feed_test_file
