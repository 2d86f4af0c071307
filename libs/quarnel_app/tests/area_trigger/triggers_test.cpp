// The area triggers: entry edges through spheres and boxes (once per entry, again after leaving,
// the first of two overlapping ones, a map change, a trigger gone from the catalog), the frame's
// wiring to the player, the map and the command channel, and the table's start-up load.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/condition.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area_trigger/plugin.hpp"
#include "quarnel_app/game/area_trigger/triggers.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/installation/area_triggers.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::area_trigger {
namespace {

using quarnel_formats::area_trigger::AreaTriggerRow;

// Pi over two in radians, the facing of box 2 in the catalog, which makes the box's length run
// along y instead of x.
constexpr float kQuarterTurn = 1.5707964f;

// Map 0: a sphere whose box fields say something else, a box turned a quarter, a box overlapping
// the sphere, a flat box; map 1: a sphere at the same place as map 0's.
AreaTriggerCatalog catalog() {
    AreaTriggerCatalog c;
    // The sphere wins over the box fields: with radius 5 a point at (3, 3, 0), about 4.24 away, is
    // inside, though a box of side 1 would end at 0.5.
    c.add(AreaTriggerRow{1, 0, 0, 0, 0, 5, 1, 1, 1, 0});
    // The lengths are full sizes, halved around the centre. Turned a quarter, this box reaches 2
    // along y and 1 along x, so (20, 1.5, 0) is inside and (21.5, 0, 0) is not.
    c.add(AreaTriggerRow{2, 0, 20, 0, 0, 0, 4, 2, 2, kQuarterTurn});
    // This box spans x from 4 to 8 and the sphere ends at 5, so x = 4.5 lies in both and x = 6 in
    // the box alone.
    c.add(AreaTriggerRow{3, 0, 6, 0, 0, 0, 4, 4, 4, 0});
    c.add(AreaTriggerRow{4, 0, 50, 0, 0, 0, 10, 10, 0, 0});
    c.add(AreaTriggerRow{7, 1, 0, 0, 0, 5, 0, 0, 0, 0});
    return c;
}

TEST(EnteredTrigger, EachEntryIsReportedOnce) {
    struct Step {
        const char* what;
        uint32_t map;
        Point at;
        std::optional<uint32_t> entered;
        InsideTrigger after;
    };
    // The steps share one InsideTrigger, so their order matters: each expectation depends on what
    // the step before left behind. Staying inside returns nothing but keeps the memory, and
    // leaving resets it to the default, which is what lets the next entry count again.
    const std::vector<Step> walk{
        {"outside everything", 0, {100, 0, 0}, {}, {}},
        {"into the sphere (its box fields do not count)", 0, {3, 3, 0}, 1, {true, 0, 1}},
        {"still in it", 0, {0, 0, 4.9f}, {}, {true, 0, 1}},
        {"out again", 0, {100, 0, 0}, {}, {}},
        {"back in: reported again", 0, {1, 0, 0}, 1, {true, 0, 1}},
        {"where the sphere and the third box overlap: the sphere, first in the list", 0, {4.5f, 0, 0}, {}, {true, 0, 1}},
        {"out of the sphere, still in the box: now the box", 0, {6, 0, 0}, 3, {true, 0, 3}},
        {"into the turned box along its length", 0, {20, 1.5f, 0}, 2, {true, 0, 2}},
        {"across its width it is narrower", 0, {21.5f, 0, 0}, {}, {}},
        {"on its end face: outside", 0, {20, 2, 0}, {}, {}},
        {"a box without height holds nothing", 0, {50, 0, 0}, {}, {}},
        {"into map 0's sphere", 0, {0, 0, 0}, 1, {true, 0, 1}},
        {"the map changes under the player: map 1's trigger at once", 1, {0, 0, 0}, 7, {true, 1, 7}},
    };
    const AreaTriggerCatalog triggers = catalog();
    InsideTrigger inside;
    for (const Step& s : walk) {
        // The call both returns the entry and updates inside, so the memory can only be compared
        // after it.
        EXPECT_EQ(entered_trigger(triggers, s.map, s.at, inside), s.entered) << s.what;
        EXPECT_EQ(inside, s.after) << s.what;
    }
    // A remembered trigger the catalog no longer holds is forgotten.
    inside = {true, 0, 99};
    // Id 99 is not on map 0, so it cannot hold back a new entry: the origin lies in sphere 1,
    // which is reported as if nothing had been remembered.
    EXPECT_EQ(entered_trigger(triggers, 0, {0, 0, 0}, inside), 1u);
}

TEST(EnteredTrigger, TheEnginePositionIsTurnedIntoServedAxes) {
    // Served x is minus engine z, served y is minus engine x and served z is engine y.
    // Checks::stand_at applies the inverse, so both must change together.
    EXPECT_EQ(served_point({1, 2, 3}), (Point{-3, -1, 2}));
}

// The plug-in in a world with the triggers, the map, the player (active, on map 0 outside every
// trigger) and the command channel recorded.
struct Checks {
    engine::App app;
    // Both ends are kept here: the plug-in gets a copy of the sender as a resource, and frame()
    // reads the receiver.
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
        engine::unbounded<net::ClientCommand>();
    engine::World& w() { return app.world(); }
    explicit Checks(char_select::ClientState state = char_select::ClientState::InWorld) {
        engine::init_state(w(), state);
        // The run condition belongs to the set and not to the plug-in, so the harness has to
        // configure it; without it the CharSelect case would not be held back.
        app.configure_sets(engine::Update, engine::sets({char_select::InWorldGated})
                                               .run_if(engine::in_state(char_select::ClientState::InWorld)));
        app.add_plugin(AreaTriggerPlugin{});
        w().insert_resource(AreaTriggers{catalog()});
        w().insert_resource(quarnel_world::terrain::CurrentMap{0});
        player::Player p;
        p.inactive = false;
        stand_at(p, {100, 0, 0});
        w().insert_resource(p);
        w().insert_resource(net::NetCommands{channel.first});
    }
    // Places the player at a served point.
    static void stand_at(player::Player& p, Point served) { p.position = {-served[1], served[2], -served[0]}; }
    void walk_to(Point served) { stand_at(*w().res_mut<player::Player>(), served); }
    // The trigger ids sent by one frame.
    std::vector<uint32_t> frame() {
        // One update, then the queue is drained, so a call returns just what was sent since the
        // last one. Commands of other kinds are taken out too, but not returned.
        app.update();
        std::vector<uint32_t> ids;
        while (auto c = channel.second.try_recv())
            if (const auto* args = c->get<net::ClientCommandKind::AreaTrigger>()) ids.push_back(std::get<0>(*args));
        return ids;
    }
};

TEST(CheckAreaTriggers, SendsOneCommandPerEntryAndLogsIt) {
    using Ids = std::vector<uint32_t>;
    // The log's recent lines outlive a single test, so they are cleared before an exact count is
    // made.
    engine::log::clear_recent();
    Checks t;
    EXPECT_EQ(t.frame(), Ids{});
    t.walk_to({3, 3, 0});
    EXPECT_EQ(t.frame(), Ids{1});
    EXPECT_EQ(quarnel_fixtures::log_lines_with("area_trigger: entered 1 on map 0 at [3.00, 3.00, 0.00]"), 1u);
    EXPECT_EQ(t.frame(), Ids{});
    t.walk_to({100, 0, 0});
    EXPECT_EQ(t.frame(), Ids{});
    // The memory is emptied on the way out; the same point could not be reported a second time
    // otherwise.
    EXPECT_FALSE(t.w().res<InsideTrigger>()->inside);
    t.walk_to({3, 3, 0});
    EXPECT_EQ(t.frame(), Ids{1});
}

TEST(CheckAreaTriggers, NothingWhileThePlayerIsInactiveThenAtOnce) {
    using Ids = std::vector<uint32_t>;
    Checks t;
    t.w().res_mut<player::Player>()->inactive = true;
    t.walk_to({0, 0, 0});
    EXPECT_EQ(t.frame(), Ids{});
    // The inactive frame must not remember the trigger. If it did, the player would count as
    // already inside once active, and the entry at the origin would never be sent.
    EXPECT_FALSE(t.w().res<InsideTrigger>()->inside);
    t.w().res_mut<player::Player>()->inactive = false;
    EXPECT_EQ(t.frame(), Ids{1});
}

TEST(CheckAreaTriggers, NothingOutsideTheWorldOrWithoutWhatItNeeds) {
    using Ids = std::vector<uint32_t>;
    {
        Checks t(char_select::ClientState::CharSelect);
        // The origin lies inside sphere 1, so in each of these blocks a command would go out if
        // the one missing condition were met.
        t.walk_to({0, 0, 0});
        EXPECT_EQ(t.frame(), Ids{}) << "not in the world";
    }
    {
        Checks t;
        t.w().remove_resource<quarnel_world::terrain::CurrentMap>();
        t.walk_to({0, 0, 0});
        EXPECT_EQ(t.frame(), Ids{}) << "no map shown";
    }
    {
        Checks t;
        t.w().remove_resource<AreaTriggers>();
        t.walk_to({0, 0, 0});
        EXPECT_EQ(t.frame(), Ids{}) << "no catalog";
    }
}

// Flattens the fixture's dbc.MPQ archive into name and data pairs for a MemoryChain, leaving out
// the archive's own list and, on request, the trigger table.
std::vector<quarnel_fixtures::NamedBytes> installation_tables(bool with_triggers) {
    std::vector<quarnel_fixtures::NamedBytes> out;
    for (auto& a : quarnel_fixtures::installation::archives())
        if (a.name == "dbc.MPQ")
            for (auto& f : a.files)
                if (f.name != "(listfile)" && (with_triggers || f.name != "DBFilesClient\\AreaTrigger.dbc"))
                    out.emplace_back(f.name, f.data);
    return out;
}

TEST(LoadAreaTriggers, InsertsTheTriggersOrWarnsOnceAndInsertsNothing) {
    struct Case {
        const char* what;
        // game_data decides whether WorldAssets is inserted at all, with_table whether the trigger
        // table is in it, and loaded whether AreaTriggers must exist afterwards.
        bool game_data, with_table, loaded;
        std::string line;
    };
    const std::vector<Case> cases{
        {"the installation's table", true, true, true, "area_trigger: 1 triggers"},
        {"no AreaTrigger.dbc", true, false, false, "area_trigger: AreaTrigger.dbc failed to load: "},
        {"no game data", false, false, false, ""},
    };
    for (const Case& c : cases) {
        engine::log::clear_recent();
        auto data = std::make_shared<quarnel_fixtures::MemoryChain>(installation_tables(c.with_table));
        engine::App app;
        // The inserted pointer shares ownership of the whole MemoryChain while pointing at the
        // chain inside it, so the bytes live as long as the resource does.
        if (c.game_data)
            app.world().insert_resource(
                quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        app.add_plugin(AreaTriggerPlugin{});
        app.update();
        const auto* loaded = app.world().res<AreaTriggers>();
        EXPECT_EQ(loaded != nullptr, c.loaded) << c.what;
        // Counts every line with the plug-in's prefix, so a second message of any wording fails
        // here. The next check then looks at the wording, without the reason that follows a failed
        // load.
        EXPECT_EQ(quarnel_fixtures::log_lines_with("area_trigger: "), c.line.empty() ? 0u : 1u) << c.what;
        if (!c.line.empty()) {
            EXPECT_EQ(quarnel_fixtures::log_lines_with(c.line), 1u) << c.what;
        }
        if (loaded) {
            const auto& rows = loaded->catalog.on_map(quarnel_fixtures::installation::kMapId);
            // A fatal check, because rows[0] is read right after it.
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].id, quarnel_fixtures::installation::kHutTriggerId);
        }
    }
}

}  // namespace
}  // namespace quarnel_app::area_trigger
