/*
 * Checks the character-select screen's enter, cover and exit systems one at a time, each alone in
 * a small headless app. A test seeds resources and entities through the world, runs one update,
 * then reads the same world back. State lives in that world, so whatever a system should react to
 * must be in place before the update that is meant to see it.
 */
#include "quarnel_app/char_select/screen.hpp"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/glue/dialog.hpp"
#include "quarnel_app/loading_screen.hpp"
#include "quarnel_app/net/messages.hpp"
#include "quarnel_app/portrait/glue_booth.hpp"

namespace quarnel_app::char_select::screen {
namespace {

using engine::Entity;
namespace booth = portrait::glue_booth;

struct Lifecycle {
    engine::App app;
    // The preview resource and the disconnect message are registered for every test, while the
    // dialog and loading cover are left to the tests that need them. The hierarchy hooks go in
    // before any test spawns, so a ChildOf link is made with them already installed.
    explicit Lifecycle(engine::SystemConfigs system) {
        app.init_resource<booth::GluePreview>();
        app.add_message<net::DisconnectedMessage>();
        app.add_systems(engine::Update, std::move(system));
        engine::install_hierarchy_hooks(app.world());
    }
    engine::World& w() { return app.world(); }
};

TEST(CharSelectScreen, EnteringFacesTheModelFront) {
    Lifecycle l(engine::system<&enter_select>("t::enter_select"));
    // A non-zero turn, so the 0 expected below can only come from the system.
    l.w().res_mut<booth::GluePreview>()->yaw = 2.0f;
    l.app.update();
    EXPECT_EQ(l.w().res<booth::GluePreview>()->yaw, 0.0f);
    // Taken after the first update has set yaw to 0. The second update finds it already 0, and an
    // unconditional write would move the tick.
    const auto written = l.w().res_changed_tick<booth::GluePreview>();
    l.app.update();
    EXPECT_EQ(l.w().res_changed_tick<booth::GluePreview>(), written) << "a front-facing model is not written again";
}

// The screen hides while the loading cover is up and comes back when it drops, untouched in between.
TEST(CharSelectScreen, TheLoadingCoverHidesTheScreen) {
    Lifecycle l(engine::system<&hide_under_world_cover>("t::hide_under_world_cover"));
    const Entity root = l.w().spawn(CharSelectUi{}, engine::Visibility::Inherited);
    l.app.update();
    EXPECT_EQ(*l.w().get<engine::Visibility>(root), engine::Visibility::Inherited) << "no cover resource";
    // The first update ran without this resource, so the system has to accept its absence as no
    // cover.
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
    // A root without CharSelectUi, which must outlive the cleanup.
    const Entity other = l.w().spawn(engine::Visibility::Inherited);
    {
        // Both fields get a non-empty alternative first, so finding NoLook and monostate
        // afterwards shows they were reset.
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
    struct Case {
        bool show_dialog;
        bool error_box;
        bool kept;
    };
    // An error box survives only if the message also asks for a dialog: {true, false, false} has
    // the request but a status box, which closes. Each row builds a fresh app, so no message or
    // box carries over.
    for (const Case& c : std::vector<Case>{{true, true, true}, {false, true, false}, {true, false, false}}) {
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

}  // namespace
}  // namespace quarnel_app::char_select::screen
