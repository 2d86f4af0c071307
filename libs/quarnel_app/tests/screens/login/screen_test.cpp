// The login screen in scripted frames: its scale, when it is built and rebuilt (window size, late
// glue art), what it shows of the form and the realm-list address, how it leaves, the version
// line, and the screenshot instrument.
#include "quarnel_app/screens/login/screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "tests/fixtures/installation/glue_art_files.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::login::screen {
namespace {

using char_select::ClientState;
using engine::Entity;
using glue::edit_field::GlueFieldPart;

// The glue textures of the fixture installation, less the ones named (archive paths without the
// extension).
std::vector<quarnel_fixtures::NamedBytes> glue_art_without(const std::vector<std::string>& missing) {
    // A name must match the archive path exactly, with ".blp" added here; a misspelt one removes
    // nothing and leaves the set complete.
    auto files = quarnel_fixtures::installation::glue_art_files();
    std::erase_if(files, [&](const auto& f) {
        return std::ranges::any_of(missing, [&](const std::string& m) { return f.first == m + ".blp"; });
    });
    return files;
}

// With these four left out, the archive still mounts but the screen never counts its art as ready.
const std::vector<std::string> kPanelButtons = {
    "Interface\\Glues\\Common\\Glue-Panel-Button-Up", "Interface\\Glues\\Common\\Glue-Panel-Button-Down",
    "Interface\\Glues\\Common\\Glue-Panel-Button-Disabled", "Interface\\Glues\\Common\\Glue-Panel-Button-Highlight"};

// The screen's systems in their order, in Login only and before the glue drawing, as the login chain
// runs them.
engine::SystemConfigs screen_systems() {
    // The chain builds the screen before the three refreshes run over it. The state condition
    // covers the whole group, so outside Login nothing is built or refreshed.
    return engine::group(engine::system<&materialize_screen>("materialize_screen"), engine::system<&refresh_boxes>("refresh_boxes"),
                         engine::system<&refresh_checkbox>("refresh_checkbox"),
                         engine::system<&refresh_realmlist>("refresh_realmlist"))
        .chain()
        .before(glue::GlueVisuals)
        .run_if(engine::in_state(ClientState::Login));
}

// The glue plug-in over a primary window, the screen's systems chained in Login as the login
// plug-in runs them, and a frame clock the test moves.
struct ScreenApp {
    // Declared before the world reference, which is initialised from it; members are set up in
    // declaration order.
    engine::App app;
    engine::World& w = app.world();
    // Empty when the fixture is made without a size. Calling resize() then would dereference an
    // empty optional.
    std::optional<Entity> window;
    quarnel_fixtures::MemoryChain chain;
    double now = 0;
    size_t writes = 0;  // texts and visibilities written in the last frame

    // Login is the initial state, so the first frame already runs the screen's systems. No game
    // data is mounted here; a test that wants art calls mount() before the frame that should see
    // it.
    explicit ScreenApp(std::optional<glm::uvec2> size = glm::uvec2{1024, 768}) {
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(glue::GluePlugin{});
        engine::install_node_hooks(w);
        engine::init_asset<engine::Image>(w);
        // The frame clock is a plain resource here and moves only through frame_at(), which makes
        // every wait in these tests exact.
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(LoginForm{});
        w.insert_resource(realmlist::Realmlist{});
        w.init_resource<portrait::glue_booth::GluePreview>();
        if (size) {
            engine::platform::Window win;
            win.physical = *size;
            window = w.spawn(win, engine::platform::PrimaryWindow{});
        }
        app.init_state(ClientState::Login);
        app.add_systems(engine::Update, screen_systems());
        app.add_systems(engine::OnExit(ClientState::Login), engine::system<&exit_login>("exit_login"));
        // Added on its own, outside the chained group and without its Login condition.
        app.add_systems(engine::Update, engine::system<&debug_login_shot>("debug_login_shot"));
        // Runs in Last, after the Update systems, so it sees what they changed in the same frame.
        // The count is replaced each frame, not added up. The lambda holds this object's address,
        // so a ScreenApp must stay where it was constructed.
        app.add_systems(engine::Last, engine::system("count_writes", [this](engine::Query<Entity, engine::Changed<engine::Text>> texts,
                                                                           engine::Query<Entity, engine::Changed<engine::Visibility>> shown) {
                            writes = texts.count() + shown.count();
                        }));
    }
    // Mounts the game data with these glue textures.
    void mount(std::vector<quarnel_fixtures::NamedBytes> art) {
        chain.archive("interface.MPQ", std::move(art));
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
    }
    // One frame at `secs` on the frame clock.
    void frame_at(double secs) {
        // Remembered so that frame() can step 50 ms on from here; the time itself is absolute, not
        // a step.
        now = secs;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs));
        app.update();
    }
    void frame() { frame_at(now + 0.05); }
    void resize(glm::uvec2 size) { w.get_mut<engine::platform::Window>(*window)->physical = size; }
    // The state change takes effect within the one frame run here, so the exit systems have run by
    // the time this returns.
    void go_to(ClientState s) {
        w.res_mut<engine::NextState<ClientState>>()->set(s);
        frame();
    }
    LoginForm& form() { return *w.res_mut<LoginForm>(); }

    // Finds the screen by its root component. Tests compare the entities themselves to tell a kept
    // screen from a rebuilt one.
    std::vector<Entity> roots() {
        std::vector<Entity> out;
        for (auto [e] : w.query<Entity, engine::With<LoginUi>>()) out.push_back(e);
        return out;
    }
    // Throws through at(0) when no screen has been built yet, so a test must first run a frame
    // that builds one.
    const LoginUi& ui() { return *w.get<LoginUi>(roots().at(0)); }
    // Several entities can carry the same action. The flag tells them apart: for RealmList, true
    // finds the glue button and false the address read-out; for Login, true finds the button with
    // the face.
    std::optional<Entity> action(LoginAction::Value v, bool with_glue_btn = false) {
        for (auto [e, a] : w.query<Entity, const LoginAction&>())
            if (a.v == v && with_glue_btn == w.has<glue::widgets::GlueBtn>(e)) return e;
        return std::nullopt;
    }
    template <class Marker>
    std::string shown(GlueFieldPart part) {
        for (auto [p, text] : w.query<const GlueFieldPart&, const engine::Text&, engine::With<Marker>>())
            if (p == part) return text.spans.empty() ? "" : text.spans[0].text;
        return "<none>";
    }
    // Returns one entry per marked entity, so comparing with a one-element list checks the number
    // of entities as well as their state. The list is empty when nothing carries the marker.
    template <class Marker>
    std::vector<engine::Visibility> visibilities() {
        std::vector<engine::Visibility> out;
        for (auto [v] : w.query<const engine::Visibility&, engine::With<Marker>>()) out.push_back(v);
        return out;
    }
    // The spans of each text are joined, so a phrase split over several spans is still found
    // whole.
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        for (auto [t] : w.query<const engine::Text&>()) {
            std::string joined;
            for (const auto& span : t.spans) joined += span.text;
            out.push_back(joined);
        }
        return out;
    }
};

// Takes the bare number and drops the unit, so it suits only nodes whose width is given in pixels.
float px_width(engine::World& w, Entity e) { return w.get<engine::Node>(e)->width.v; }

// The scale is the logical height over 768, with a cap of 2.2. A height of 600 gives 0.78125, and
// 2000 would give about 2.6 but stops at the cap. An override of 2 turns 1536 physical pixels into
// 768 logical ones, hence 1. Without a window the scale is 1.
TEST(LoginScreen, ScaleFollowsTheLogicalWindowHeightUpToTheCap) {
    struct Case {
        std::optional<glm::uvec2> size;
        std::optional<float> scale_override;
        float s;
    };
    const std::vector<Case> cases = {
        {glm::uvec2{1024, 768}, std::nullopt, 1.0f}, {glm::uvec2{2048, 1536}, std::nullopt, 2.0f},
        {glm::uvec2{2048, 2000}, std::nullopt, 2.2f}, {glm::uvec2{800, 600}, std::nullopt, 0.78125f},
        {glm::uvec2{2048, 1536}, 2.0f, 1.0f},         {std::nullopt, std::nullopt, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "height " << (c.size ? int(c.size->y) : -1));
        ScreenApp t(c.size);
        // Set before the first frame, so the screen is built at the overridden scale from the
        // start.
        if (c.scale_override) t.w.get_mut<engine::platform::Window>(*t.window)->scale_override = c.scale_override;
        // At 1.5 s the frame clock is past the one-second wait for art, so this single frame
        // builds the screen although no game data is mounted. Many tests below start this way.
        t.frame_at(1.5);
        ASSERT_EQ(t.roots().size(), 1u);
        EXPECT_FLOAT_EQ(t.ui().scale, c.s);
        // Every length goes through the scale: the field is 160 units wide.
        EXPECT_FLOAT_EQ(px_width(t.w, *t.action(LoginAction::Account)), 160 * c.s);
    }
}

TEST(LoginScreen, OneHeightPixelRebuildsAndKeepsTheFormWhileAWidthChangeDoesNot) {
    ScreenApp t;
    t.frame_at(1.5);
    // The typed values live in the form resource and not in the screen's entities, which is why
    // they can outlast the rebuild below.
    t.form().account.set_text("adventurer");
    t.form().password.set_text("secret");
    t.form().password_focused = true;
    t.frame();
    const Entity first = t.roots().at(0);

    // Only the width changes, and the scale depends on the height alone, so the same root entity
    // must survive.
    t.resize({1280, 768});
    t.frame();
    EXPECT_EQ(t.roots(), std::vector<Entity>{first}) << "a width change keeps the screen";

    // One pixel moves the scale from 1 to 767/768, about 0.9987. Even so small a step must replace
    // the tree, since its lengths were computed with the old scale.
    t.resize({1280, 767});
    t.frame();
    ASSERT_EQ(t.roots().size(), 1u);
    EXPECT_NE(t.roots()[0], first);
    // The old tree has to be despawned, not just left behind without its root component.
    EXPECT_FALSE(t.w.alive(first));
    EXPECT_FLOAT_EQ(t.ui().scale, 767.0f / 768.0f);
    // One more frame before reading the field texts, so that the refresh has run over the new
    // screen.
    t.frame();
    EXPECT_EQ(t.shown<AccountText>(GlueFieldPart::Before), "adventurer");
    EXPECT_EQ(t.shown<PasswordText>(GlueFieldPart::Before), "******");
    EXPECT_TRUE(t.form().password_focused);
}

// The first screen waits up to a second for the panel-button art; a screen built without it is
// replaced once when it arrives, and only then.
TEST(LoginScreen, BuildsWhenTheArtIsReadyOrAfterOneSecondAndOnceMoreForLateArt) {
    // The run covers 0.01 s to 3.01 s in steps of 50 ms. Art due at 2.0 s is mounted before the
    // frame at 2.01 s, by which time the plain screen from 1.01 s stands; the replacement makes
    // two distinct roots. Archives that lack the panel buttons wait just as long as no data at
    // all, and are never followed by a second build.
    struct Case {
        const char* name;
        std::optional<double> mount_at;  // none: no game data at all
        bool panel_art;
        double first_build_at;  // the frame that first shows a screen
        int builds;             // distinct roots over the run
        bool ready_at_end;
    };
    const std::vector<Case> cases = {
        {"art at once", 0.0, true, 0.01, 1, true},
        {"art after two seconds", 2.0, true, 1.01, 2, true},
        {"archives without panel buttons", 0.0, false, 1.01, 1, false},
        {"no game data", std::nullopt, true, 1.01, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenApp t;
        std::vector<Entity> seen;
        std::optional<double> first_build;
        bool mounted = false;
        for (int i = 0; i <= 60; ++i) {
            // The offset of 0.01 keeps the frames off the limits: the neighbours of the one-second
            // mark are 0.96 and 1.01, so rounding cannot decide which frame builds.
            const double at = 0.01 + 0.05 * i;
            // Mounted before the frame runs, so art due at 0.0 can already be used by the first
            // frame, at 0.01 s.
            if (c.mount_at && !mounted && at >= *c.mount_at) {
                mounted = true;
                t.mount(c.panel_art ? glue_art_without({}) : glue_art_without(kPanelButtons));
            }
            t.frame_at(at);
            const std::vector<Entity> roots = t.roots();
            // Checked in every frame: a replacement must never leave the old and the new screen
            // standing together.
            ASSERT_LE(roots.size(), 1u);
            if (roots.empty()) continue;
            if (!first_build) first_build = at;
            // Counts distinct root entities, so a screen that merely stays up adds nothing while
            // each rebuild adds one.
            if (std::ranges::find(seen, roots[0]) == seen.end()) seen.push_back(roots[0]);
        }
        ASSERT_TRUE(first_build);
        EXPECT_NEAR(*first_build, c.first_build_at, 1e-9);
        EXPECT_EQ(int(seen.size()), c.builds);
        EXPECT_EQ(t.ui().art_ready, c.ready_at_end);
        // The Login button shows the art's face when it was there, the plain face otherwise.
        EXPECT_EQ(t.w.has<glue::widgets::FallbackFace>(*t.action(LoginAction::Login, true)), !c.ready_at_end);
    }
}

TEST(LoginScreen, APinnedAddressDisablesTheRealmlistButtonButTheReadoutStillShowsAndActs) {
    for (bool pinned : {false, true}) {
        SCOPED_TRACE(pinned ? "pinned" : "free");
        ScreenApp t;
        *t.w.res_mut<realmlist::Realmlist>() = realmlist::Realmlist{"logon.example:3725", pinned};
        t.frame_at(1.5);
        const std::optional<Entity> button = t.action(LoginAction::RealmList, true);
        ASSERT_TRUE(button);
        // The component is present in both cases and its value carries the state, so a free
        // address means false and not a missing component.
        EXPECT_EQ(t.w.get<glue::widgets::GlueDisabled>(*button)->v, pinned);
        // The read-out's root carries the action and a button; its text is the address.
        const std::optional<Entity> readout = t.action(LoginAction::RealmList, false);
        ASSERT_TRUE(readout);
        EXPECT_TRUE(t.w.has<engine::Button>(*readout));
        std::vector<std::string> shown;
        // Collects every marked text, so the comparison below also fails if a second read-out
        // appears.
        for (auto [text] : t.w.query<const engine::Text&, engine::With<RealmlistReadout>>()) shown.push_back(text.spans.at(0).text);
        EXPECT_EQ(shown, std::vector<std::string>{"logon.example:3725"});
    }
}

// The address is shown as it stands, both when built and when it changes: a bar in it is no markup.
TEST(LoginScreen, TheReadoutShowsAnAddressWithBarsLiterally) {
    // Read as markup, the codes around "b" would be taken out of the text and the spans would no
    // longer hold the address as given. The first address goes through the build and the second
    // through the refresh, so both paths are covered.
    ScreenApp t;
    t.w.res_mut<realmlist::Realmlist>()->address = "a|cffff0000b|r";
    t.frame_at(1.5);
    t.frame();
    // Gathers every span, so an address split into coloured pieces would show up as extra entries.
    auto readouts = [&] {
        std::vector<std::string> out;
        for (auto [text] : t.w.query<const engine::Text&, engine::With<RealmlistReadout>>())
            for (const auto& span : text.spans) out.push_back(span.text);
        return out;
    };
    EXPECT_EQ(readouts(), std::vector<std::string>{"a|cffff0000b|r"});
    // If the build wrote the text in another form than the refresh compares with, this second
    // frame would write it again.
    EXPECT_EQ(t.writes, 0u) << "the built text already equals the address";
    t.w.res_mut<realmlist::Realmlist>()->address = "x|ny";
    t.frame();
    EXPECT_EQ(readouts(), std::vector<std::string>{"x|ny"});
}

// The login scene is drawn under the canvas when the booth image "glue" exists as a rendered image.
TEST(LoginScreen, TheGlueSceneImageFillsTheWindowBehindTheCanvasWhenItExists) {
    struct Case {
        const char* name;
        bool entry, rendered;
    };
    // Only an entry that holds a rendered image brings the scene in. An entry that names a texture
    // path counts the same as no entry: the root then has the canvas as its one child.
    for (const Case& c : {Case{"rendered", true, true}, Case{"texture path", true, false}, Case{"no entry", false, false}}) {
        SCOPED_TRACE(c.name);
        ScreenApp t;
        // An empty image is enough, because only the handle is compared.
        const engine::Handle<engine::Image> image = t.w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image{});
        portrait::PortraitImages portraits;
        if (c.entry && c.rendered) portraits.entries["glue"] = portrait::PortraitImage{image};
        if (c.entry && !c.rendered) portraits.entries["glue"] = portrait::PortraitTexture{"Interface\\Glues\\Scene"};
        // Inserted before the first frame, so the scene is there when the screen is built.
        t.w.insert_resource(std::move(portraits));
        t.frame_at(1.5);
        const Entity root = t.roots().at(0);
        std::vector<Entity> children;
        for (Entity child : *t.w.get<engine::Children>(root)) children.push_back(child);
        // Later children are drawn over earlier ones, so the scene has to be the first child and
        // the canvas the last.
        ASSERT_EQ(children.size(), c.rendered ? 2u : 1u);
        EXPECT_TRUE(t.w.has<glue::GlueCanvas>(children.back())) << "the canvas comes last";
        if (c.rendered) {
            EXPECT_EQ(t.w.get<engine::ImageNode>(children[0])->image, image);
            EXPECT_EQ(t.w.get<engine::Node>(children[0])->width, engine::Val::percent(100));
        }
    }
}

TEST(LoginScreen, ThePasswordIsDrawnAsOneStarPerCharacterAndNeverAsText) {
    struct Case {
        const char* password;
        const char* stars;
    };
    // The count goes by characters and not by bytes: the second password has five bytes but four
    // characters, and the third is a single character of three bytes.
    const std::vector<Case> cases = {{"abcd", "****"}, {"p\xC3\xA4ss", "****"}, {"\xE2\x82\xAC", "*"}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        ScreenApp t;
        t.frame_at(1.5);
        t.form().password.set_text(c.password);
        t.frame();
        std::string drawn;
        for (GlueFieldPart part : {GlueFieldPart::Before, GlueFieldPart::SelectedBefore, GlueFieldPart::SelectedAfter,
                                   GlueFieldPart::After})
            drawn += t.shown<PasswordText>(part);
        EXPECT_EQ(drawn, c.stars);
        // An empty string is found at position 0 of any text, so the search would always fail for
        // the empty password.
        if (*c.password) {
            for (const std::string& text : t.texts()) EXPECT_EQ(text.find(c.password), std::string::npos) << text;
        }
    }
}

TEST(LoginScreen, TheFocusedFieldShowsItsCaretAndTheOtherDoesNot) {
    ScreenApp t;
    t.frame_at(1.5);
    // The marker appears in no argument and cannot be deduced, hence the explicit operator() calls
    // below.
    auto caret_of = [&]<class Marker>() {
        for (auto [p, v] : t.w.query<const GlueFieldPart&, const engine::Visibility&, engine::With<Marker>>())
            if (p == GlueFieldPart::Caret) return v;
        // Stands for a caret that was not found; it equals neither of the two values expected
        // below.
        return engine::Visibility::Visible;
    };
    t.frame();
    // The form starts with the focus in the account field. A shown caret is Inherited and not
    // Visible, so it still disappears with a hidden parent.
    EXPECT_EQ(caret_of.operator()<AccountText>(), engine::Visibility::Inherited);
    EXPECT_EQ(caret_of.operator()<PasswordText>(), engine::Visibility::Hidden);
    t.form().password_focused = true;
    t.frame();
    EXPECT_EQ(caret_of.operator()<AccountText>(), engine::Visibility::Hidden);
    EXPECT_EQ(caret_of.operator()<PasswordText>(), engine::Visibility::Inherited);
}

// With the check-box art the mark is an image under an art-swapping box with a highlight; without
// it a gold "x" on a plain box. Either way the mark follows the form.
TEST(LoginScreen, TheCheckMarkFollowsRememberAndTheHighlightThePointer) {
    // In the second pass only the box texture is missing. The panel-button art is still there, so
    // the screen is built in the first frame at 0.05 s in both passes, without the one-second
    // wait.
    for (bool art : {true, false}) {
        SCOPED_TRACE(art ? "check-box art" : "no art");
        ScreenApp t;
        t.mount(art ? glue_art_without({}) : glue_art_without({"Interface\\Buttons\\UI-CheckBox-Up"}));
        t.frame_at(0.05);
        const Entity box = *t.action(LoginAction::Remember);
        EXPECT_EQ(t.w.has<glue::widgets::ArtSwap>(box), art);
        EXPECT_EQ(t.visibilities<CheckMark>(), std::vector{engine::Visibility::Hidden});
        t.form().remember = true;
        t.frame();
        EXPECT_EQ(t.visibilities<CheckMark>(), std::vector{engine::Visibility::Inherited});
        if (!art) {
            // The plain box has no highlight entity at all, so the pointer steps further down
            // apply only to the pass with art.
            EXPECT_TRUE(t.visibilities<CheckHilight>().empty());
            std::vector<std::string> marks;
            for (auto [text] : t.w.query<const engine::Text&, engine::With<CheckMark>>()) marks.push_back(text.spans.at(0).text);
            EXPECT_EQ(marks, std::vector<std::string>{"x"});
            continue;
        }
        EXPECT_EQ(t.visibilities<CheckHilight>(), std::vector{engine::Visibility::Hidden});
        // A pressed box stays lit like a hovered one. The last step goes back to None to show that
        // the highlight is also taken away again.
        for (auto [state, lit] : {std::pair{engine::Interaction::Hovered, engine::Visibility::Inherited},
                                  {engine::Interaction::Pressed, engine::Visibility::Inherited},
                                  {engine::Interaction::None, engine::Visibility::Hidden}}) {
            *t.w.get_mut<engine::Interaction>(box) = state;
            t.frame();
            EXPECT_EQ(t.visibilities<CheckHilight>(), std::vector{lit}) << int(state);
        }
    }
}

TEST(LoginScreen, TheReadoutFollowsTheAddressAndAnIdleScreenWritesNothing) {
    ScreenApp t;
    t.frame_at(1.5);
    t.frame();
    t.frame();
    // The refresh systems run in every Login frame, so zero here means they write a component only
    // when its value differs. An unconditional write would mark it changed each time.
    EXPECT_EQ(t.writes, 0u) << "an idle screen writes no text and no visibility";
    t.w.res_mut<realmlist::Realmlist>()->address = "127.0.0.1:3724";
    t.frame();
    EXPECT_GT(t.writes, 0u);
    std::vector<std::string> shown;
    for (auto [text] : t.w.query<const engine::Text&, engine::With<RealmlistReadout>>()) shown.push_back(text.spans.at(0).text);
    EXPECT_EQ(shown, std::vector<std::string>{"127.0.0.1:3724"});
    // The new address costs writes in one frame only; the next is idle again.
    t.frame();
    EXPECT_EQ(t.writes, 0u);
}

TEST(LoginScreen, LeavingLoginRemovesTheScreenStopsTheSceneAndClosesTheDialog) {
    ScreenApp t;
    t.frame_at(1.5);
    *t.w.res_mut<portrait::glue_booth::GluePreview>() = {portrait::glue_booth::NoLook{}, 0.3f, portrait::glue_booth::MainMenu{}};
    // Opened so that the exit has something to close. No frame runs between this and the count
    // below, so the dialog adds no drawn entities to it.
    t.w.res_mut<glue::dialog::GlueDialog>()->open_status("Connecting");
    // Taken while the screen still stands, as the base for the size check after the exit.
    const size_t before = t.w.entity_count();
    const Entity root = t.roots().at(0);
    t.go_to(ClientState::CharSelect);
    EXPECT_TRUE(t.roots().empty());
    EXPECT_FALSE(t.w.alive(root));
    // More than fifty entities must have gone. Removing the root alone would lower the count by
    // one and leave its children orphaned.
    EXPECT_LT(t.w.entity_count() + 50, before) << "the whole tree went";
    const auto& preview = *t.w.res<portrait::glue_booth::GluePreview>();
    // The empty alternative of the variant: no scene is asked of the booth any more.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(preview.scene));
    EXPECT_FALSE(t.w.res<glue::dialog::GlueDialog>()->kind);
    t.frame();
    EXPECT_TRUE(t.roots().empty()) << "nothing is built outside Login";
    // The frame clock is still past the first second, so the return does not wait for art again.
    t.go_to(ClientState::Login);
    t.frame();
    EXPECT_EQ(t.roots().size(), 1u) << "a fresh screen on return";
}

// Five values are handed out in order: the word "Version", the number, the build, the build type
// and the date. A template with fewer holes drops the rest, and a sixth hole stays as "%s". Only
// "%s" counts as a hole, so "%d" and a lone percent sign pass through.
TEST(LoginScreen, VersionLineFillsThePlaceholdersFromTheLeft) {
    struct Case {
        const char* template_text;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"%s %s (%s) (%s)\n%s", "Version 1.12.1 (5875) (Release)\nSep 19 2006"},
        {"%s %s (%s) (%s)", "Version 1.12.1 (5875) (Release)"},
        {"%s %s (%s) (%s) %s %s", "Version 1.12.1 (5875) (Release) Sep 19 2006 %s"},
        {"build %s", "build Version"},
        {"no holes", "no holes"},
        {"%d %s%", "%d Version%"},
    };
    for (const Case& c : cases) EXPECT_EQ(version_line(c.template_text), c.line) << c.template_text;
}

TEST(LoginScreen, GlueStringsWordTheScreenAndFallbacksStandIn) {
    for (bool strings : {false, true}) {
        ScreenApp t;
        // Has to come first: strings inserted before the start-up would be replaced by it. The
        // clock still stands at zero and there is no art, so this frame builds no screen that
        // would need rewording.
        t.app.update();  // the start-up inserts the glue strings of the (absent) game data
        if (strings) {
            glue_strings::GlueStrings glue;
            // The one-hole template "v%s" takes just the first value, which gives the "vVersion"
            // expected below.
            glue.texts = {{"ACCOUNT_NAME", "Konto"}, {disclaimer_key(), "Notice of the test"}, {"VERSION_TEMPLATE", "v%s"}};
            t.w.insert_resource(glue);
        } else {
            t.w.remove_resource<glue_strings::GlueStrings>();
        }
        t.frame_at(1.5);
        const std::vector<std::string> texts = t.texts();
        auto has = [&](const std::string& s) { return std::ranges::find(texts, s) != texts.end(); };
        EXPECT_EQ(has("Konto"), strings);
        EXPECT_EQ(has("Account Name"), !strings);
        EXPECT_EQ(has("Notice of the test"), strings);
        EXPECT_EQ(has(std::string(kDisclaimerFallback)), !strings);
        EXPECT_EQ(has("vVersion"), strings);
        EXPECT_EQ(has("Version 1.12.1 (5875) (Release)\nSep 19 2006"), !strings);
        // The test's strings have no entry for these two, so the fallback wording shows in both
        // passes: a table that lacks a key falls back for that key alone.
        EXPECT_TRUE(has("Remember Account Name"));
        EXPECT_TRUE(has("Realmlist"));
    }
}

// In the second case the first Login frame is at 2.0 s, so 9.99 s is too early and 10.0 s is due;
// the frame at 30.0 s must not shoot again. In the third the wait began at 1.0 s and ran out at
// 9.0 s while the player was elsewhere, so the shot falls to 13.0 s.
TEST(LoginShot, WaitsEightSecondsFromTheFirstLoginFrameAndActsOnce) {
    struct Step {
        double now;
        bool in_login;
        bool shoots;
    };
    struct Case {
        const char* name;
        std::optional<std::string> out;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, {{0.0, true, false}, {9.0, true, false}, {20.0, true, false}}},
        {"set", "/tmp/shot.png", {{2.0, true, false}, {9.99, true, false}, {10.0, true, true}, {30.0, true, false}}},
        // Leaving Login does not restart the wait: the shot comes in the first Login frame after it.
        {"left and back", "/tmp/shot.png", {{1.0, true, false}, {5.0, false, false}, {12.0, false, false}, {13.0, true, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, since it carries the start of the wait and the done mark from one
        // step to the next.
        ShotMemo memo;
        for (const Step& s : c.steps) {
            std::optional<std::string> path;
            // The function is asked only in Login and only until the memo is done. It has no view
            // of the state itself, so the caller must keep to this condition.
            if (!memo.done && s.in_login) path = shot_due(memo, s.now, c.out);
            EXPECT_EQ(path.has_value(), s.shoots) << s.now;
            if (path) {
                EXPECT_EQ(*path, *c.out);
            }
        }
    }
}

TEST(LoginShot, TheSystemAsksForOneScreenshotOnlyWhenTheVariableIsSet) {
    for (bool set : {false, true}) {
        SCOPED_TRACE(set ? "set" : "unset");
        // Must be in place before the app runs its frames, and it lasts until the end of this
        // pass, so the variable cannot leak into the next one.
        std::optional<engine::env::ScopedEnv> env;
        if (set)
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{
                {"QUARNEL_LOGIN_SHOT_OUT", "/nonexistent/login.png"}});
        else
            env.emplace(std::initializer_list<std::pair<std::string_view, std::string_view>>{});
        ScreenApp t;
        size_t asked = 0;
        auto count = [&] {
            for (auto [e] : t.w.query<Entity, engine::With<engine::Screenshot>>()) {
                // Each request is despawned once counted; one left standing would be counted again
                // in the next frame.
                ++asked;
                t.w.despawn(e);
            }
        };
        // The first Login frame, which starts the wait: the shot is due at 0.5 + 8 = 8.5 s. Steps
        // of 0.5 are exact in binary, so the bound in the loop needs no tolerance.
        t.frame_at(0.5);
        for (double at = 1.0; at <= 20.0; at += 0.5) {
            t.frame_at(at);
            count();
            if (at < 8.5) {
                EXPECT_EQ(asked, 0u) << at;
            }
        }
        // The loop goes on to 20 s, well past a second span of eight seconds, so a repeating shot
        // would be noticed.
        EXPECT_EQ(asked, set ? 1u : 0u);
    }
}

// --- the picture -----------------------------------------------------------------------------------

namespace golden_picture = quarnel_app::testing::golden;

// Half of 1024 by 768, so the screen is built at a scale of 384 / 768 = 0.5, which the test checks
// before it compares pictures.
constexpr uint32_t kShotW = 512, kShotH = 384;


// The login screen on the headless driver over the fixture installation: the node interface, the
// player-UI camera, the text engine, the glue plug-in and the screen's systems, with a typed account
// name, a password in the focused field and the remember box ticked.
class LoginRun {
public:
    explicit LoginRun(const std::filesystem::path& data) : env_(golden_picture::gpu_passthrough()) {
        // Kept as a flag because a constructor cannot end a test; the test asserts it before the
        // first frame.
        mounted = bool(quarnel_assets_test::mount_data_folder(app, data));
        app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kShotW, kShotH)));
        shaders::plugin(app);
        app.add_plugin(ui_pass::PlayerUiPlugin{});
        app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
        app.add_plugin(glue::GluePlugin{});
        LoginForm form;
        form.account.set_text("adventurer");
        form.password.set_text("secret");
        form.password_focused = true;
        form.remember = true;
        app.insert_resource(std::move(form));
        app.insert_resource(realmlist::Realmlist{});
        app.init_resource<portrait::glue_booth::GluePreview>();
        app.init_state(ClientState::Login);
        app.add_systems(engine::Update, screen_systems());
    }
    // Has an answer only after the first update, so the test runs one frame before asking.
    bool has_gpu() { return app.world().res<engine::render::RenderCaps>() != nullptr; }

    std::optional<engine::Image> screenshot() { return golden_picture::capture_primary(app); }

    // Declared before the app, so the environment is set before the app is constructed and
    // restored only after it is destroyed.
    engine::env::ScopedEnv env_;
    engine::App app;
    bool mounted = false;
};

// The base takes this class as its own template argument and supplies the data folder and the
// update flag the test uses.
class LoginScreenPicture : public golden_picture::InstalledScene<LoginScreenPicture> {
public:
    static constexpr const char* kFolder = "quarnel-login-screen";
};

// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/login_screen_512x384.png and commit it.
TEST_F(LoginScreenPicture, TheScreenOverTheFixtureArtMatchesItsGoldenPicture) {
    LoginRun run(*data_);
    ASSERT_TRUE(run.mounted) << "the fixture installation did not mount";
    run.app.update();
    if (!run.has_gpu()) {
        // A return inside the macro would leave only this lambda, so the test ends through its own
        // return on the next line.
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    // Four more frames let the picture settle before the capture.
    for (int i = 0; i < 4; ++i) run.app.update();
    const std::vector<Entity> roots = [&] {
        std::vector<Entity> out;
        for (auto [e] : run.app.world().query<Entity, engine::With<LoginUi>>()) out.push_back(e);
        return out;
    }();
    // Must hold before the two reads below, which index the first root.
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_TRUE(run.app.world().get<LoginUi>(roots[0])->art_ready) << "built over the art at once";
    EXPECT_FLOAT_EQ(run.app.world().get<LoginUi>(roots[0])->scale, 0.5f);
    auto shot = run.screenshot();
    ASSERT_TRUE(shot) << "no capture";
    // The size is settled first, so a wrong capture size is reported as such and not as a picture
    // that differs.
    ASSERT_EQ(std::pair(shot->desc.w, shot->desc.h), std::pair(kShotW, kShotH));
    golden_picture::match_golden(golden_picture::rgb_of(*shot), "login_screen_512x384.png", update_);
}

}  // namespace
}  // namespace quarnel_app::login::screen
