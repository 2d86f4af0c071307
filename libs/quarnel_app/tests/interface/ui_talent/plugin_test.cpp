// The talent plug-in's start-up load, which leaves the tables absent when they cannot be read, and
// its systems in one frame: the pages reach the interface and a learn call reaches the server.
#include "quarnel_app/interface/ui_talent/plugin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/tests/interface/ui_talent/talent_world.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_talent {
namespace {

using namespace talent_tables;
using quarnel_fixtures::log_lines_with;

TEST(UiTalentPlugin, TheTablesLoadOnceTheArchivesAreMountedOrStayAbsent) {
    quarnel_fixtures::MemoryChain full(talent_files());
    quarnel_fixtures::MemoryChain tabs_only({talent_files().front()});
    struct Case {
        const char* what;
        quarnel_fixtures::MemoryChain* chain;  // none: no game data mounted
        std::optional<size_t> talents;
        const char* line;
    };
    const Case cases[] = {
        {"no game data", nullptr, std::nullopt, ""},
        {"the tables read", &full, talent_rows().size(), "ui_talent: 9 talent(s) in the catalog"},
        {"Talent.dbc missing", &tabs_only, std::nullopt,
         "ui_talent: Talent.dbc failed to load — no talent window: reading Talent.dbc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const quarnel_fixtures::DebugLines log;
        engine::App app;
        app.world().init_resource<ui_action::PlayerActions>();  // the action bar's, read by the feed
        if (c.chain) app.world().insert_resource(quarnel_assets::WorldAssets(c.chain->shared()));
        app.add_plugin(UiTalentPlugin{});
        app.update();
        const auto* loaded = app.world().res<Talents>();
        EXPECT_EQ(loaded ? std::optional(loaded->catalog.len()) : std::nullopt, c.talents);
        if (*c.line) {
            EXPECT_EQ(log_lines_with(c.line), 1u);
        }
    }
}

// Start-up reads the tables; the frame after it pushes the pages, and a learn call the interface
// makes is sent on the next frame.
TEST(UiTalentPlugin, TheFramesFeedThePagesAndSendTheLearnCalls) {
    quarnel_fixtures::MemoryChain chain(talent_files());
    TalentWorld t;
    t.w.remove_resource<Talents>();
    t.w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    t.app.add_plugin(UiTalentPlugin{});
    t.app.update();
    EXPECT_EQ(t.events(), (std::vector<std::string>{"CHARACTER_POINTS_CHANGED 0 0"}));
    EXPECT_EQ(t.eval_text("return GetNumTalentTabs()"), "2");
    t.eval("LearnTalent(2, 1)");
    t.app.update();
    EXPECT_EQ(t.sent(), (std::vector<std::string>{"LearnTalent { talent_id: 10, rank: 0 }"}));
}

}  // namespace
}  // namespace quarnel_app::ui_talent
