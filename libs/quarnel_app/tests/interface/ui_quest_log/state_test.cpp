// The template cache over a session: asked once, answered, replaced, asked again after a world
// login, and forgotten with the bookkeeping and the collapses at the session's end.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/tests/interface/ui_quest_log/log_app.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace interface_ui_quest_log_state_test_file {

namespace {

using namespace quest_log_test;

TEST(QuestLogTemplates, AskedOnceAnsweredReplacedAndForgottenAtSessionEnd) {
    LogApp t;
    Commands c;
    EXPECT_EQ(t.log().template_of(7, &c.net), nullptr);
    EXPECT_EQ(t.log().template_of(7, &c.net), nullptr);
    EXPECT_EQ(c.sent(), std::vector<std::string>{"QuestQuery { quest: 7 }"}) << "one question per quest";

    t.send(ev::SessionEvent(K::QuestTemplate, quest(7, "Old")));
    t.send(ev::SessionEvent(K::QuestTemplate, quest(7, "New")));
    const QuestTemplate* got = t.log().template_of(7, &c.net);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->title, "New") << "a second answer replaces the first";
    EXPECT_FALSE(t.log().template_answered_unknown(7));
    EXPECT_TRUE(c.sent().empty());

    // A question left open at a world login goes out again; a cached answer stays.
    EXPECT_EQ(t.log().template_of(8, &c.net), nullptr);
    t.log().clear_pending();
    EXPECT_EQ(t.log().template_of(8, &c.net), nullptr);
    EXPECT_NE(t.log().template_of(7, &c.net), nullptr);
    EXPECT_EQ(c.sent(), (std::vector<std::string>{"QuestQuery { quest: 8 }", "QuestQuery { quest: 8 }"}));

    t.log().collapsed.insert("Ashfield");
    t.log().shown_slots = {{7, 2}};
    t.log().entry_headers = {std::string("Ashfield"), std::nullopt};
    t.send(ev::SessionEvent(K::Disconnected));
    EXPECT_TRUE(t.log().collapsed.empty());
    EXPECT_TRUE(t.log().shown_slots.empty());
    EXPECT_TRUE(t.log().entry_headers.empty());
    EXPECT_EQ(t.log().template_of(7, &c.net), nullptr) << "the next session asks afresh";
    EXPECT_EQ(c.sent(), std::vector<std::string>{"QuestQuery { quest: 7 }"});
}

// The quest log's lines go out under its own target: a template question at debug, and the header
// names' warning when the archives lack AreaTable.dbc.
TEST(QuestLogLines, TheTemplateQuestionAndTheHeaderNamesWarningCarryTheQuestLogTarget) {
    const quarnel_fixtures::TargetLines lines("quarnel_app::ui_quest_log", engine::log::Level::Debug);
    LogApp t;
    Commands c;
    EXPECT_EQ(t.log().template_of(9, &c.net), nullptr);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("quarnel_app::ui_quest_log: ui_quest_log: asking quest template (quest 9)"), 1u);

    quarnel_fixtures::MemoryChain data({{"DBFilesClient\\QuestSort.dbc", quarnel_fixtures::text_bytes("x")}});
    engine::App app;
    app.world().insert_resource(quarnel_assets::WorldAssets(data.shared()));
    app.add_systems(engine::Startup, engine::system<&quarnel_app::ui_quest::load_quest_header_names>("test::header_names"));
    app.update();
    EXPECT_EQ(quarnel_fixtures::log_lines_with(
                  "quarnel_app::ui_quest_log: ui_quest_log: quest header names failed to load: "),
              1u);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("AreaTable.dbc"), 1u);
}

}  // namespace
}  // namespace interface_ui_quest_log_state_test_file
