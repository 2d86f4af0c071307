/*
 * Runs the character-select screen's systems in a small app without a window and checks the
 * entities, resources and change ticks they leave behind. Most tests follow one path: a Lifecycle
 * is built around one system or a chain, the test puts in the resources and entities that system
 * works on, one update runs one frame, and the world is read back. Further updates show what a
 * later frame changes or leaves alone. The build-or-keep decision is tested apart from this, as a
 * plain function over a table of cases.
 */
#include "quarnel_app/screens/char_select/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/screens/char_select/refresh.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::char_select::screen {
namespace {

using engine::Entity;
namespace booth = portrait::glue_booth;
using Tag = SelectAction::Tag;

// A fresh app for one test, with the given system or group in Update. Only the preview resource
// and the disconnect message are set up here; a test inserts whatever else its system needs before
// the first update.
struct Lifecycle {
    engine::App app;
    explicit Lifecycle(engine::SystemConfigs system) {
        app.init_resource<booth::GluePreview>();
        app.add_message<net::DisconnectedMessage>();
        app.add_systems(engine::Update, std::move(system));
        // Installed before a test spawns anything, so parent links are tracked from the first
        // entity on. The leaving test depends on such a link: its row is tied to the root by
        // ChildOf and has to go with it.
        engine::install_hierarchy_hooks(app.world());
    }
    engine::World& w() { return app.world(); }
};

// The yaw starts at 2.0 because a default preview could already face the front, and the reset
// would then go unseen.
TEST(CharSelectScreen, EnteringFacesTheModelFront) {
    Lifecycle l(engine::system<&enter_select>("t::enter_select"));
    l.w().res_mut<booth::GluePreview>()->yaw = 2.0f;
    l.app.update();
    EXPECT_EQ(l.w().res<booth::GluePreview>()->yaw, 0.0f);
    // Taken after the frame that did the reset. Writing 0.0 over 0.0 would leave the value equal
    // but move the tick, so only the tick can show a needless write.
    const auto written = l.w().res_changed_tick<booth::GluePreview>();
    l.app.update();
    EXPECT_EQ(l.w().res_changed_tick<booth::GluePreview>(), written) << "a front-facing model is not written again";
}

// The glue art is loaded in the first frame; later frames only look at it, so neither the art nor
// the assets it was loaded into are marked changed again.
TEST(CharSelectScreen, OnlyTheFirstFrameWritesTheGlueArtAndItsAssets) {
    Lifecycle l(engine::system<&materialize_screen>("t::materialize_screen"));
    l.w().insert_resource(glue::art::GlueArt{});
    l.w().insert_resource(quarnel_assets::WorldAssets{});
    l.w().init_resource<engine::Assets<engine::Image>>();
    l.w().init_resource<engine::Assets<glue::add_material::AddUiMaterial>>();
    l.w().insert_resource(engine::FrameTime{});
    l.app.update();
    // The test mounts no game data, yet the flag has to be set: it records that loading was done,
    // not that pictures were found. Without it each frame would have a reason to load again.
    EXPECT_TRUE(l.w().res<glue::art::GlueArt>()->loaded);
    // The three ticks are the baseline after the loading frame. Mutable access alone could mark a
    // resource changed, which comparing contents would miss.
    const auto art = l.w().res_changed_tick<glue::art::GlueArt>();
    const auto assets = l.w().res_changed_tick<quarnel_assets::WorldAssets>();
    const auto images = l.w().res_changed_tick<engine::Assets<engine::Image>>();
    l.app.update();
    EXPECT_EQ(l.w().res_changed_tick<glue::art::GlueArt>(), art);
    EXPECT_EQ(l.w().res_changed_tick<quarnel_assets::WorldAssets>(), assets);
    EXPECT_EQ(l.w().res_changed_tick<engine::Assets<engine::Image>>(), images);
}

// The screen hides while the loading cover is up and comes back when it drops, untouched in between.
TEST(CharSelectScreen, TheLoadingCoverHidesTheScreen) {
    Lifecycle l(engine::system<&hide_under_world_cover>("t::hide_under_world_cover"));
    const Entity root = l.w().spawn(CharSelectUi{}, engine::Visibility::Inherited);
    // The first frame runs before any LoadingScreen exists, so the system has to accept a missing
    // resource and leave the root as it was.
    l.app.update();
    EXPECT_EQ(*l.w().get<engine::Visibility>(root), engine::Visibility::Inherited) << "no cover resource";
    l.w().insert_resource(loading_screen::LoadingScreen{});
    l.w().res_mut<loading_screen::LoadingScreen>()->up = true;
    l.app.update();
    EXPECT_EQ(*l.w().get<engine::Visibility>(root), engine::Visibility::Hidden);
    l.w().res_mut<loading_screen::LoadingScreen>()->drop();
    l.app.update();
    EXPECT_EQ(*l.w().get<engine::Visibility>(root), engine::Visibility::Inherited);
}

// Leaving removes the whole tree, clears the preview and closes an open box.
TEST(CharSelectScreen, LeavingRemovesTheTreeAndClearsThePreview) {
    Lifecycle l(engine::system<&exit_select>("t::exit_select"));
    l.w().init_resource<glue::dialog::GlueDialog>();
    l.w().res_mut<glue::dialog::GlueDialog>()->open_error("Login failed");
    const Entity root = l.w().spawn(CharSelectUi{});
    const Entity child = l.w().spawn(SelectAction::row_at(0), engine::ChildOf{root});
    // Not linked to the root, so its survival shows that leaving removes the screen's tree and not
    // every entity with a visibility.
    const Entity other = l.w().spawn(engine::Visibility::Inherited);
    {
        // Both fields get a non-empty alternative first, so the empty ones found after the update
        // must come from exit_select. The inner block ends the mutable reference before the frame
        // runs.
        booth::GluePreview& p = *l.w().res_mut<booth::GluePreview>();
        p.look = booth::SelectLook{};
        p.scene = booth::RaceScene{4};
    }
    l.app.update();
    EXPECT_FALSE(l.w().alive(root));
    EXPECT_FALSE(l.w().alive(child));
    EXPECT_TRUE(l.w().alive(other));
    EXPECT_TRUE(std::holds_alternative<booth::NoLook>(l.w().res<booth::GluePreview>()->look));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(l.w().res<booth::GluePreview>()->scene));
    EXPECT_FALSE(l.w().res<glue::dialog::GlueDialog>()->kind.has_value());
}

// A lost connection's error box stays for the login screen; a plain disconnect closes the box.
TEST(CharSelectScreen, LeavingKeepsOnlyTheLostConnectionsError) {
    // The box survives only when both conditions hold: the disconnect message asks for a dialog
    // and the open box is an error. The third case has the request but a "Connecting" status box,
    // which is closed all the same.
    struct Case {
        bool show_dialog;
        bool error_box;
        bool kept;
    };
    for (const Case& c : std::vector<Case>{{true, true, true}, {false, true, false}, {true, false, false}}) {
        // A new app for each case keeps the message and dialog of one case out of the next.
        Lifecycle l(engine::system<&exit_select>("t::exit_select"));
        l.w().init_resource<glue::dialog::GlueDialog>();
        auto& d = *l.w().res_mut<glue::dialog::GlueDialog>();
        if (c.error_box) d.open_error("Disconnected from server");
        else d.open_status("Connecting");
        net::DisconnectedMessage m;
        m.show_dialog = c.show_dialog;
        l.w().write(std::move(m));
        l.app.update();
        EXPECT_EQ(l.w().res<glue::dialog::GlueDialog>()->kind.has_value(), c.kept)
            << "dialog asked " << c.show_dialog << ", error box " << c.error_box;
    }
}

TEST(CharSelectScreen, TheTreeIsBuiltKeptAndRebuiltByScaleAndArt) {
    struct Case {
        std::optional<CharSelectUi> root;
        bool art_ready;
        float scale;
        double elapsed;
        SelectStep want;
    };
    // The sixth case is the one-way rule: a tree built with art is kept when the art reads as not
    // ready, so it never falls back to the artless look.
    const std::vector<Case> cases = {
        {std::nullopt, false, 1.0f, 0.5, SelectStep::Wait},
        {std::nullopt, false, 1.0f, 1.01, SelectStep::Build},
        {std::nullopt, true, 1.0f, 0.0, SelectStep::Build},
        {CharSelectUi{1.40625f, false}, false, 1.40625f, 9, SelectStep::Keep},
        {CharSelectUi{1.40625f, false}, true, 1.40625f, 9, SelectStep::Rebuild},
        {CharSelectUi{1.40625f, true}, false, 1.40625f, 9, SelectStep::Keep},
        {CharSelectUi{1.40625f, true}, true, 2.2f, 9, SelectStep::Rebuild},
    };
    for (const Case& c : cases)
        EXPECT_EQ(select_screen_step(c.root, c.art_ready, c.scale, c.elapsed), c.want)
            << "art " << c.art_ready << " scale " << c.scale << " at " << c.elapsed;
}

// A system takes its arguments from the world, so the test's choice reaches build_once as a
// resource.
struct BuildInput {
    bool with_strings = false;
};
// Calls spawn_screen from inside a system, where commands are available. The Local flag lasts
// across frames, so a test may update several times and still have a single tree.
void build_once(engine::Commands commands, engine::Res<glue::art::GlueArt> art, engine::Res<BuildInput> in,
                engine::Local<bool> done) {
    if (*done) return;
    *done = true;
    // Holds the single key BACK, so one build shows both a found caption and the fallbacks. It is
    // a local, and the pointer passed on is good only until this function returns.
    glue_strings::GlueStrings strings;
    strings.texts["BACK"] = "Return";
    spawn_screen(commands, nullptr, art.get(), nullptr, in->with_strings ? &strings : nullptr, false);
}

// Without any art: ten hidden rows with three empty lines each, text arrows, a flat frame, the
// English captions (a present key wins, a missing one falls back) and no AddOns button.
TEST(CharSelectScreen, WithoutArtTheTreeUsesItsFallbacks) {
    Lifecycle l(engine::system<&build_once>("t::build_once"));
    l.w().init_resource<glue::art::GlueArt>();
    l.w().insert_resource(BuildInput{true});
    l.app.update();
    engine::World& w = l.w();
    std::vector<uint32_t> rows;
    std::vector<Tag> tags;
    for (auto [e, a] : w.query<Entity, const SelectAction&>()) {
        tags.push_back(a.tag);
        if (a.tag != Tag::Row) continue;
        rows.push_back(a.row);
        EXPECT_EQ(*w.get<engine::Visibility>(e), engine::Visibility::Hidden) << "row " << a.row;
    }
    // Sorted so that the comparison does not depend on query order; a missing or doubled row index
    // still fails it.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(std::count(tags.begin(), tags.end(), Tag::AddOns), 0);
    for (Tag t : {Tag::ModelDrag, Tag::EnterWorld, Tag::Back, Tag::Delete, Tag::CreateNew, Tag::ChangeRealm,
                  Tag::RotateLeft, Tag::RotateRight})
        EXPECT_EQ(std::count(tags.begin(), tags.end(), t), 1) << int(t);
    size_t row_texts = 0;
    for ([[maybe_unused]] auto [t] : w.query<const RowText&>()) ++row_texts;
    // Ten rows of three lines each, counted although the rows are hidden.
    EXPECT_EQ(row_texts, 30u);
    EXPECT_EQ((w.query<Entity, engine::With<SelectedName>>().count()), 1u);
    EXPECT_EQ((w.query<Entity, engine::With<RealmBanner>>().count()), 1u);
    EXPECT_EQ((w.query<Entity, engine::With<glue::widgets::Hilight>>().count()), 0u) << "no highlight art";
    std::vector<std::string> texts;
    // Texts that have no content yet hold no span, so reading spans[0] without this check would go
    // out of bounds.
    for (auto [t] : w.query<const engine::Text&>())
        if (!t.spans.empty()) texts.push_back(t.spans[0].text);
    for (const char* want : {"<", ">", "Enter World", "Return", "Delete Character", "Change Realm", "Create New Character"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // Counted because the expectations inside the loop would pass unnoticed if no root existed.
    size_t roots = 0;
    for (auto [ui] : w.query<const CharSelectUi&>()) {
        ++roots;
        EXPECT_EQ(ui.scale, 1.0f);
        EXPECT_FALSE(ui.art_ready);
    }
    EXPECT_EQ(roots, 1u);
}

// The built tree carries the markers the refresh fills: two listed characters show two rows, their
// names and the realm banner.
TEST(CharSelectScreen, TheBuiltTreeIsFilledByTheRefresh) {
    // Chained so that the build comes before both refresh systems in a frame.
    Lifecycle l(engine::group(engine::system<&build_once>("t::build_once"),
                              engine::system<&refresh::refresh_list>("t::refresh_list"),
                              engine::system<&refresh::refresh_banner_and_buttons>("t::refresh_banner_and_buttons"))
                    .chain());
    l.w().init_resource<glue::art::GlueArt>();
    l.w().insert_resource(BuildInput{});
    l.w().init_resource<Roster>();
    Roster& r = *l.w().res_mut<Roster>();
    r.characters.resize(2);
    r.characters[0].name = "Aldra";
    r.characters[1].name = "Brim";
    // The realm is optional and needs a value before its name can be set.
    r.realm = quarnel_protocol::RealmInfo{};
    r.realm->name = "Alpha";
    r.assign_selection(1);
    l.app.update();
    // build_once does nothing in this second frame, so the refresh gets a pass over a tree that
    // already stands.
    l.app.update();
    engine::World& w = l.w();
    for (auto [e, a] : w.query<Entity, const SelectAction&>()) {
        if (a.tag != Tag::Row) continue;
        // With two characters, rows 0 and 1 are shown and rows 2 to 9 stay hidden.
        EXPECT_EQ(*w.get<engine::Visibility>(e), a.row < 2 ? engine::Visibility::Inherited : engine::Visibility::Hidden) << a.row;
    }
    std::vector<std::string> texts;
    for (auto [t] : w.query<const engine::Text&>())
        if (!t.spans.empty()) texts.push_back(t.spans[0].text);
    // At least one, not exactly one: Brim is the selected character, and that name may stand both
    // in its row and in the selected-name text.
    for (const char* want : {"Aldra", "Brim", "Alpha"})
        EXPECT_GE(std::count(texts.begin(), texts.end(), want), 1) << want;
}

}  // namespace
}  // namespace quarnel_app::char_select::screen
