// The glue behaviour systems: clicks from interaction states, button faces and captions by state,
// highlights, pressed art, outline copies, the pillarboxed canvas, drag yaw and the plug-in.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::glue {
namespace {

using engine::Interaction;
using namespace widgets;

// One-letter names keep the frame tables below readable as sequences of states.
constexpr Interaction N = Interaction::None, H = Interaction::Hovered, P = Interaction::Pressed;

TEST(GlueClicks, PressThenReleaseOverTheNodeClicksOnce) {
    struct Case {
        const char* name;
        std::vector<Interaction> frames;  // the node's state in each frame
        std::vector<bool> clicks;         // hit() in each frame
    };
    // A click is the step from Pressed to Hovered. {H, P, H, H} therefore clicks in the third
    // frame alone, and {P, H, P, H} clicks twice. A release away from the node goes from Pressed
    // to None, and the Hovered that follows it does not click. The clicks list must be as long as
    // the frames list, since one index walks both.
    const std::vector<Case> cases = {
        {"press, release over it", {H, P, H, H}, {false, false, true, false}},
        {"press, move off, release", {P, P, N, H}, {false, false, false, false}},
        {"press, off and back on, release", {P, P, P, H}, {false, false, false, true}},
        {"hover alone", {H, H, N}, {false, false, false}},
        {"two clicks", {P, H, P, H}, {false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        w.init_resource<GlueClicks>();
        const engine::Entity button = w.spawn(N);
        // Registered once and run for every frame of the case, because a click depends on the
        // state seen in the run before. The world is new for each case, so no press carries over
        // from one row to the next.
        const auto run = w.register_system("glue_clicks", &glue_clicks);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            *w.get_mut<Interaction>(button) = c.frames[f];
            ASSERT_TRUE(w.run_system(run));
            // Read after each run, as a hit lasts for that run only: in the first row it is true
            // in frame 2 and false again in frame 3.
            EXPECT_EQ(w.res<GlueClicks>()->hit(button), c.clicks[f]) << "frame " << f;
        }
    }
}

TEST(GlueClicks, AGoneOrStatelessNodeIsForgottenAndDisabledStillClicks) {
    engine::World w;
    w.init_resource<GlueClicks>();
    // All three start pressed, and the first run takes note of that. Each then loses something
    // different before the second run: its entity, its state component, or its enabled flag.
    const engine::Entity gone = w.spawn(P), stateless = w.spawn(P), disabled = w.spawn(P);
    const auto run = w.register_system("glue_clicks", &glue_clicks);
    ASSERT_TRUE(w.run_system(run));
    w.despawn(gone);
    w.remove<Interaction>(stateless);
    w.insert(disabled, GlueDisabled{true});
    // This run, with the entity gone and the component missing, is what has to drop the two
    // remembered presses.
    ASSERT_TRUE(w.run_system(run));
    // Back with a hovered state: the press was forgotten.
    w.insert(stateless, H);
    *w.get_mut<Interaction>(disabled) = H;
    // Both living nodes now read Hovered after an earlier press. If the press of the stateless
    // node were still remembered, this run would report a click for it.
    ASSERT_TRUE(w.run_system(run));
    EXPECT_FALSE(w.res<GlueClicks>()->hit(stateless));
    EXPECT_FALSE(w.res<GlueClicks>()->hit(gone));
    // GlueDisabled does not hold back the hit, so code that reacts to a hit has to look at the
    // flag itself.
    EXPECT_TRUE(w.res<GlueClicks>()->hit(disabled));
}

// A world with the image store and sized panel-button art (any of the three may be left out).
struct ArtWorld {
    engine::World w;
    art::GlueArt art;
    engine::Handle<engine::Image> up, down, disabled;
    // The image store must exist before the handles are made. All three images are added whatever
    // the flags say, so a test can compare against any handle; the flags decide just which of them
    // the GlueArt refers to.
    ArtWorld(bool with_up, bool with_down, bool with_disabled) {
        engine::install_hierarchy_hooks(w);
        engine::init_asset<engine::Image>(w);
        auto& images = *w.res_mut<engine::Assets<engine::Image>>();
        up = images.add(engine::Image::solid(1, 1, {255, 0, 0, 255}));
        down = images.add(engine::Image::solid(1, 1, {0, 255, 0, 255}));
        disabled = images.add(engine::Image::solid(1, 1, {0, 0, 255, 255}));
        // The pixel images are 1x1, so the sizes used for cropping come from SizedImage. The up
        // art is twice as large as the other two, which lets a test tell whose size a crop was
        // taken from.
        if (with_up) art.button_up = art::SizedImage{up, {128, 32}};
        if (with_down) art.button_down = art::SizedImage{down, {64, 16}};
        if (with_disabled) art.button_disabled = art::SizedImage{disabled, {64, 16}};
        w.insert_resource(art);
    }
};

TEST(GlueButtonVisuals, FacesTintsAndCaptionsFollowTheState) {
    struct Case {
        const char* name;
        bool up, down, disabled_art;
        bool disabled;
        Interaction state;
        int image;  // 0 up, 1 down, 2 disabled art, -1 untouched
        glm::vec4 tint;
        float fallback_alpha;  // background alpha; -1: untouched
        glm::vec4 caption;
    };
    const glm::vec4 white(1), grey = widgets::srgb(0.45f, 0.45f, 0.45f), dim = widgets::srgb(0.5f, 0.5f, 0.5f);
    // Disabled outranks hover: the "disabled" row is hovered and still gets the dim caption.
    // Without down art a pressed button keeps the up art untinted, while without disabled art the
    // up art is tinted grey. With no art at all the background alpha carries the state: 0.05 idle
    // or disabled, 0.14 when hot.
    const std::vector<Case> cases = {
        {"idle", true, true, true, false, N, 0, white, -1, kGlueGold},
        {"hovered keeps the face", true, true, true, false, H, 0, white, -1, white},
        {"pressed", true, true, true, false, P, 1, white, -1, white},
        {"pressed without down art", true, false, true, false, P, 0, white, -1, white},
        {"disabled", true, true, true, true, H, 2, white, -1, dim},
        {"disabled without its art greys the up art", true, true, false, true, N, 0, grey, -1, dim},
        {"no art, idle", false, false, false, false, N, -1, white, 0.05f, kGlueGold},
        {"no art, hot", false, false, false, false, P, -1, white, 0.14f, white},
        {"no art, disabled", false, false, false, true, H, -1, white, 0.05f, dim},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArtWorld a(c.up, c.down, c.disabled_art);
        engine::World& w = a.w;
        engine::ImageNode start;
        // The starting tint 0.25 and the background alpha 0.3 below are values that no row expects
        // to be written, so an untouched component can be told from a rewritten one.
        start.colour = glm::vec4(0.25f);
        const engine::Entity button = w.spawn(GlueBtn{}, GlueDisabled{c.disabled}, c.state, start,
                                              engine::BackgroundColor{glm::vec4(0.3f)}, FallbackFace{});
        // The caption hangs two levels below the button, so the system has to search deeper than
        // the direct children. The second text has no GlueCaption and must keep its gold in every
        // state.
        const engine::Entity wrapper = w.spawn(engine::ChildOf{button});
        const engine::Entity caption = w.spawn(engine::Text::plain("Okay", kGlueGold), GlueCaption{}, engine::ChildOf{wrapper});
        const engine::Entity plain = w.spawn(engine::Text::plain("other", kGlueGold), engine::ChildOf{wrapper});
        ASSERT_TRUE(w.run_system(w.register_system("visuals", &glue_button_visuals)));

        const engine::ImageNode& face = *w.get<engine::ImageNode>(button);
        const engine::Handle<engine::Image> images[] = {a.up, a.down, a.disabled};
        // Without art the whole ImageNode must stay as it was, including its colour and its unset
        // crop.
        if (c.image < 0) {
            EXPECT_EQ(face, start);
        } else {
            EXPECT_EQ(face.image, images[c.image]);
            EXPECT_EQ(face.colour, c.tint);
            // Cropped by the up art's size, whichever art is shown.
            EXPECT_EQ(face.rect, (engine::URect{{0, 0}, {74, 24}}));
        }
        const float alpha = w.get<engine::BackgroundColor>(button)->colour.a;
        // With art present the fallback background must keep the alpha 0.3 it was spawned with.
        EXPECT_FLOAT_EQ(alpha, c.fallback_alpha < 0 ? 0.3f : c.fallback_alpha);
        EXPECT_EQ(w.get<engine::Text>(caption)->spans[0].colour, c.caption);
        EXPECT_EQ(w.get<engine::Text>(plain)->spans[0].colour, kGlueGold);
    }
}

TEST(GlueButtonVisuals, ArtSwapButtonsAndCustomCoordinates) {
    ArtWorld a(true, true, true);
    engine::World& w = a.w;
    // This button is pressed and art is available, so it would get the down face if ArtSwap did
    // not exempt it.
    const engine::Entity swapped = w.spawn(GlueBtn{}, GlueDisabled{false}, P, engine::ImageNode{}, engine::BackgroundColor{},
                                           ArtSwap{});
    // The fractions are left, right, top and bottom of the up art, which is 128x32: 0.025 * 128 =
    // 3.2, 0.535 * 128 = 68.48 and 0.75 * 32 = 24.
    const engine::Entity cropped = w.spawn(GlueBtn{}, GlueDisabled{false}, N, engine::ImageNode{}, engine::BackgroundColor{},
                                           BtnTexCoords{0.025f, 0.535f, 0, 0.75f});
    ASSERT_TRUE(w.run_system(w.register_system("visuals", &glue_button_visuals)));
    EXPECT_EQ(*w.get<engine::ImageNode>(swapped), engine::ImageNode{});
    const engine::URect rect = *w.get<engine::ImageNode>(cropped)->rect;
    EXPECT_FLOAT_EQ(rect.min.x, 3.2f);
    EXPECT_FLOAT_EQ(rect.max.x, 68.48f);
    EXPECT_FLOAT_EQ(rect.max.y, 24);
}

TEST(GlueHilights, ShownWhileTheButtonIsEnabledAndHotOrLocked) {
    struct Case {
        const char* name;
        // nullopt leaves the component off the button, while false inserts it switched off. A
        // missing flag must act like false: no GlueDisabled means enabled, no LockHighlight means
        // not locked.
        std::optional<bool> disabled, lock;
        Interaction state;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"idle", false, std::nullopt, N, false},
        {"hovered", false, std::nullopt, H, true},
        {"pressed without a disabled flag", std::nullopt, std::nullopt, P, true},
        {"locked", false, true, N, true},
        {"lock off", false, false, N, false},
        {"disabled and locked", true, true, H, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::World w;
        engine::install_hierarchy_hooks(w);
        const engine::Entity button = w.spawn(engine::Button{}, c.state);
        if (c.disabled) w.insert(button, GlueDisabled{*c.disabled});
        if (c.lock) w.insert(button, LockHighlight{*c.lock});
        // A plain node between the button and its highlight.
        const engine::Entity between = w.spawn(engine::ChildOf{button});
        const engine::Entity hilight = w.spawn(Hilight{}, engine::Visibility::Hidden, engine::ChildOf{between});
        ASSERT_TRUE(w.run_system(w.register_system("hilights", &glue_hilights)));
        // Shown is written as Inherited, not as Visible, so a comparison with Visible would fail
        // even for a highlight that is on.
        EXPECT_EQ(*w.get<engine::Visibility>(hilight), c.shown ? engine::Visibility::Inherited : engine::Visibility::Hidden);
    }
    // No button above it: hidden.
    engine::World w;
    const engine::Entity orphan = w.spawn(engine::Node{});
    // Starts out Visible, so the Hidden expected below must have been written by the system and
    // cannot be left over from the spawn.
    const engine::Entity hilight = w.spawn(Hilight{}, engine::Visibility::Visible, engine::ChildOf{orphan});
    ASSERT_TRUE(w.run_system(w.register_system("hilights", &glue_hilights)));
    EXPECT_EQ(*w.get<engine::Visibility>(hilight), engine::Visibility::Hidden);
}

// Runs `system`, then counts the entities whose C changed during that run.
template <class C, class S>
size_t changes_of(engine::World& w, S system) {
    const auto id = w.register_system("system", system);
    size_t n = 0;
    // Assigned, not added to, so the second run replaces the number left by the first.
    const auto count = w.register_system("count", [&n](engine::Query<engine::Entity, engine::Changed<C>> q) { n = q.count(); });
    EXPECT_TRUE(w.run_system(count));
    EXPECT_TRUE(w.run_system(id));
    EXPECT_TRUE(w.run_system(count));
    return n;
}

TEST(GlueHilights, SteadyHighlightsAreNotRewritten) {
    engine::World w;
    const engine::Entity button = w.spawn(engine::Button{}, H);
    w.spawn(Hilight{}, engine::Visibility::Inherited, engine::ChildOf{button});
    w.spawn(Hilight{}, engine::Visibility::Hidden, engine::ChildOf{button});
    // The button is hovered, so both highlights should be Inherited. The first already is and must
    // not be written again; the second goes from Hidden to Inherited and is the one change.
    EXPECT_EQ(changes_of<engine::Visibility>(w, &glue_hilights), 1u);
}

TEST(GlueArtSwaps, ImageFollowsThePressedState) {
    engine::World w;
    engine::init_asset<engine::Image>(w);
    auto& images = *w.res_mut<engine::Assets<engine::Image>>();
    const auto idle = images.add(engine::Image::solid(1, 1, {1, 1, 1, 1}));
    const auto pressed = images.add(engine::Image::solid(1, 1, {2, 2, 2, 2}));
    engine::ImageNode shown;
    shown.image = idle;
    const engine::Entity arrow = w.spawn(ArtSwap{idle, pressed}, N, shown);
    // Pressed while showing the idle image, so it would be swapped at once if GlueBtn did not keep
    // art_swaps away from it.
    const engine::Entity panel = w.spawn(ArtSwap{idle, pressed}, P, shown, GlueBtn{});
    const auto run = w.register_system("swaps", &art_swaps);
    // Zero also covers the panel, which is pressed but left alone.
    EXPECT_EQ(changes_of<engine::ImageNode>(w, &art_swaps), 0u);  // idle already shows the idle image
    *w.get_mut<Interaction>(arrow) = P;
    ASSERT_TRUE(w.run_system(run));
    EXPECT_EQ(w.get<engine::ImageNode>(arrow)->image, pressed);
    EXPECT_EQ(w.get<engine::ImageNode>(panel)->image, idle) << "panel buttons are glue_button_visuals'";
    *w.get_mut<Interaction>(arrow) = H;
    ASSERT_TRUE(w.run_system(run));
    // Only Pressed shows the pressed image; a hovered arrow goes back to the idle one.
    EXPECT_EQ(w.get<engine::ImageNode>(arrow)->image, idle);
}

TEST(GlueOutlines, CopiesFollowTheTextAndSitOnePhysicalPixelAway) {
    engine::World w;
    engine::install_hierarchy_hooks(w);
    const engine::Entity window = w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
    // At two physical pixels per logical pixel, an offset of one physical pixel is 0.5 in layout
    // units.
    w.get_mut<engine::platform::Window>(window)->scale_override = 2.0f;
    const engine::Entity wrapper = w.spawn(engine::Node{});
    const engine::Entity copy =
        w.spawn(engine::Text::plain("old", kOutlineBlack), OutlineCopy{1, 1}, engine::Node{}, engine::ChildOf{wrapper});
    const engine::Entity copy2 =
        w.spawn(engine::Text::plain("old", kOutlineBlack), OutlineCopy{-1, 0}, engine::Node{}, engine::ChildOf{wrapper});
    // The sibling without an OutlineCopy is the source that the two copies take their text from.
    const engine::Entity main = w.spawn(engine::Text::plain("old", kGlueGold), engine::ChildOf{wrapper});
    const auto sync = w.register_system("sync", &sync_outlines);
    ASSERT_TRUE(w.run_system(sync));
    engine::Text changed;
    changed.spans = {{"Red", {1, 0, 0, 1}}, {" rest", kGlueGold}};
    *w.get_mut<engine::Text>(main) = changed;
    ASSERT_TRUE(w.run_system(sync));
    // The spans are joined into one, "Red" + " rest", and their colours dropped: a copy that kept
    // the red would show as a coloured fringe instead of an outline.
    for (engine::Entity c : {copy, copy2}) EXPECT_EQ(*w.get<engine::Text>(c), engine::Text::plain("Red rest", kOutlineBlack));
    EXPECT_EQ(*w.get<engine::Text>(main), changed);

    ASSERT_TRUE(w.run_system(w.register_system("seat", &seat_outline_copies)));
    // The OutlineCopy numbers are directions, divided by the scale factor: {1, 1} gives 0.5 and
    // 0.5, {-1, 0} gives -0.5 to the left.
    EXPECT_EQ(w.get<engine::Node>(copy)->left, engine::Val::px(0.5f));
    EXPECT_EQ(w.get<engine::Node>(copy)->top, engine::Val::px(0.5f));
    EXPECT_EQ(w.get<engine::Node>(copy2)->left, engine::Val::px(-0.5f));
    // The offsets already fit, so a second run must leave both nodes unwritten.
    EXPECT_EQ(changes_of<engine::Node>(w, &seat_outline_copies), 0u);
    // Without a window, or with a zero scale factor, the offsets are taken at scale 1.
    w.get_mut<engine::platform::Window>(window)->scale_override = 0.0f;
    // Both copies move, from 0.5 to 1 and from -0.5 to -1; dividing by the zero factor would give
    // infinite offsets.
    EXPECT_EQ(changes_of<engine::Node>(w, &seat_outline_copies), 2u);
    EXPECT_EQ(w.get<engine::Node>(copy)->left, engine::Val::px(1));
}

TEST(GlueCanvas, InsetsKeepTheCanvasWithinTheWidestAspect) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        uint32_t w, h;
        float scale;
        CanvasInsets insets;
    };
    // At a height of 1080 the canvas is at most 1806 pixels wide: 2560 - 1806 = 754, or 377 a
    // side, and 1920 - 1806 = 114, or 57 a side. 1680x1050 is narrower than the limit and gets no
    // bars. The split is made in whole physical pixels and then divided by the scale, hence 188.5
    // at scale 2. A scale of zero or NaN counts as 1.
    const std::vector<Case> cases = {
        {2560, 1080, 1, {377, 377}},
        {1920, 1080, 1, {57, 57}},
        {1680, 1050, 1, {0, 0}},
        {2561, 1080, 1, {377, 378}},  // the odd pixel goes right
        {2560, 1080, 2, {188.5f, 188.5f}},
        {2560, 1080, 0, {377, 377}},
        {2560, 1080, nan, {377, 377}},
        {100, 0, 1, {49, 49}},  // no height counts as one pixel: a canvas two pixels wide
        {0, 0, 1, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(canvas_insets(c.w, c.h, c.scale), c.insets) << c.w << "x" << c.h << " at " << c.scale;
}

TEST(GlueCanvas, FitWritesTheInsetsOnlyWhenTheyChange) {
    engine::World w;
    engine::Node zeros;
    // Zero is spelt in two different units on purpose: comparing them with px(0) by unit as well
    // as value would report a change that moves nothing.
    zeros.left = engine::Val::percent(0);
    zeros.right = engine::Val::vw(0);
    const engine::Entity canvas = w.spawn(zeros, GlueCanvas{});
    EXPECT_EQ(changes_of<engine::Node>(w, &fit_glue_canvas), 0u) << "no window: zero insets, and a zero in any unit is zero";
    engine::platform::Window win;
    win.physical = {2560, 1080};
    const engine::Entity window = w.spawn(win, engine::platform::PrimaryWindow{});
    // The bars go from zero to 377, one write for the one canvas; the same window size in the next
    // run must write nothing.
    EXPECT_EQ(changes_of<engine::Node>(w, &fit_glue_canvas), 1u);
    EXPECT_EQ(w.get<engine::Node>(canvas)->left, engine::Val::px(377));
    EXPECT_EQ(w.get<engine::Node>(canvas)->right, engine::Val::px(377));
    EXPECT_EQ(changes_of<engine::Node>(w, &fit_glue_canvas), 0u);
    w.get_mut<engine::platform::Window>(window)->physical = {1680, 1050};
    // 1680x1050 needs no bars, so the old insets have to be taken back to zero, not merely left
    // standing.
    EXPECT_EQ(changes_of<engine::Node>(w, &fit_glue_canvas), 1u);
    EXPECT_EQ(w.get<engine::Node>(canvas)->left, engine::Val::px(0));
}

TEST(GlueDragYaw, TurnsMoreOnLowerWindows) {
    engine::platform::Window win;
    win.physical = {800, 768};
    win.scale_override = 2.0f;  // 384 logical pixels high
    // The angle grows as 768 divided by the logical height. At 384 the factor is 2, so ten pixels
    // turn 0.209 radians (12 degrees); without a window the factor is 1 and they turn half of
    // that.
    EXPECT_NEAR(drag_yaw(10, &win), 0.2094395f, 1e-6f);
    EXPECT_NEAR(drag_yaw(10, nullptr), 0.104719764f, 1e-7f);
    win.physical = {800, 0};
    // The scale is still 2, so the limit of one holds for the logical height. Raising the physical
    // height to one instead would give half a logical pixel and twice this angle.
    EXPECT_NEAR(drag_yaw(1, &win), 768 * 0.0104719764f, 1e-4f) << "at least one pixel high";
}

TEST(GluePlugin, InsertsItsResourcesKeepingPresentOnesAndRunsItsFrame) {
    engine::App app;
    // Inserted before the plug-in is added, so a plug-in that overwrote resources already present
    // would lose the text.
    dialog::GlueDialog kept;
    kept.text = "kept";
    app.insert_resource(kept);
    GlueClicks stale;
    // An entity that was never spawned here, so nothing in the world can click it again and the
    // entry is bound to be a leftover.
    stale.entities.insert(engine::Entity{7, 0});
    app.insert_resource(stale);
    app.add_plugin(engine::HierarchyPlugin{}).add_plugin(GluePlugin{});
    // One update covers both the start-up systems, which create GlueStrings, and a first frame, in
    // which glue_clicks runs.
    app.update();
    engine::World& w = app.world();
    EXPECT_TRUE(w.has_resource<art::GlueArt>());
    EXPECT_TRUE(w.has_resource<dialog::GlueDialog>());
    EXPECT_TRUE(w.has_resource<glue_strings::GlueStrings>()) << "read at start-up, empty without game data";
    EXPECT_TRUE(w.has_resource<engine::Messages<dialog::GlueDialogAnswer>>());
    EXPECT_EQ(w.res<dialog::GlueDialog>()->text, "kept");
    EXPECT_TRUE(w.res<GlueClicks>()->entities.empty()) << "the click buffer was emptied by the frame's glue_clicks";
}

}  // namespace
}  // namespace quarnel_app::glue
