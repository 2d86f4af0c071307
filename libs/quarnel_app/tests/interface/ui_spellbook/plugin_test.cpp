// The spellbook plug-in's wiring: the learned-spell list kept when it exists, the feed before the
// cooldown events; and the start-up load of the skill lines, which leaves the resource absent when
// the tables cannot be read.
#include "quarnel_app/interface/ui_spellbook/plugin.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/ui_spellbook/learned_in_tab.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_spellbook {
namespace {

// Does nothing when run; it marks a place in the schedule whose position can be compared with the
// feed's.
void order_probe() {}

TEST(UiSpellbookPlugin, KeepsTheLearnedSpellsAndFeedsBeforeTheCooldownEvents) {
    engine::App app;
    // Inserted before the plug-in is added, so a plug-in that overwrote the resource with an empty
    // list would lose spell 133 and fail below.
    app.world().insert_resource(LearnedInTab{{133}});
    // The probe joins the set that the cooldown events run in. It is registered ahead of the
    // plug-in, so the feed has to come first by its ordering and not by having been added earlier.
    app.add_systems(engine::Update,
                    engine::system<&order_probe>("probe cooldown events").in_set(UnitFeed).in_set(ui_action::CooldownEvents));
    app.add_plugin(UiSpellbookPlugin{});
    app.update();
    ASSERT_NE(app.world().res<LearnedInTab>(), nullptr);
    EXPECT_EQ(app.world().res<LearnedInTab>()->spells, std::vector<uint32_t>{133}) << "no script host: it waits";
    const std::vector<std::string> order = app.world().schedules().entry(engine::Update).order(app.world());
    // Gives the position of the first system whose name contains the part. When none matches, it
    // records a failure and returns the length of the order, one past the last valid position, so
    // the comparison below still has a number to work with.
    auto at = [&order](std::string_view part) {
        const auto it = std::find_if(order.begin(), order.end(),
                                     [part](const std::string& name) { return name.find(part) != std::string::npos; });
        EXPECT_NE(it, order.end()) << part;
        return it - order.begin();
    };
    EXPECT_LT(at("ui_spellbook::feed_spellbook"), at("probe cooldown events"));
}

std::vector<uint8_t> icon_table() {
    quarnel_fixtures::DbcWriter w(2);
    w.row({1u, "Interface\\Icons\\Spell_Frost"});
    return w.bytes();
}

TEST(UiSpellbookPlugin, TheSkillLinesLoadOnceTheArchivesAreMountedOrStayAbsent) {
    using quarnel_fixtures::log_lines_with;
    auto files = quarnel_fixtures::installation::skill_tables();
    // The full chain needs the icon table beside the skill tables. The other chain holds the icon
    // table alone, so there the load fails on the skill lines.
    files.emplace_back(quarnel_fixtures::dbc_path("SpellIcon.dbc"), icon_table());
    quarnel_fixtures::MemoryChain full(files);
    quarnel_fixtures::MemoryChain without_lines({{quarnel_fixtures::dbc_path("SpellIcon.dbc"), icon_table()}});
    struct Case {
        const char* what;
        quarnel_fixtures::MemoryChain* chain;  // none: no game data mounted
        std::optional<size_t> lines;
        const char* line;
    };
    const Case cases[] = {
        {"no game data", nullptr, std::nullopt, ""},
        {"the tables read", &full, 7, "ui_spellbook: 7 skill line(s) in the tab catalog"},
        {"SkillLine.dbc missing", &without_lines, std::nullopt,
         "ui_spellbook: SkillLine.dbc failed to load — every spell falls into one fallback tab: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quarnel_fixtures::DebugLines log;
        engine::App app;
        // The assets go in before the first update, which is when the start-up load looks for
        // them.
        if (c.chain) app.world().insert_resource(quarnel_assets::WorldAssets(c.chain->shared()));
        app.add_plugin(UiSpellbookPlugin{});
        app.update();
        const auto* loaded = app.world().res<SkillLines>();
        // Comparing optionals keeps an absent resource apart from a catalog that loaded with 0
        // lines.
        EXPECT_EQ(loaded ? std::optional(loaded->catalog.lines().size()) : std::nullopt, c.lines);
        // The row without game data has an empty text and checks no log line. The others match
        // part of a line, so the failure's reason after the colon is left open.
        if (*c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u);
        }
    }
}

}  // namespace
}  // namespace quarnel_app::ui_spellbook
