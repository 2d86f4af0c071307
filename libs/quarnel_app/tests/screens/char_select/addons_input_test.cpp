// The addon list's driver in scripted frames over addons and enable files in a temporary per-user
// folder: Okay, Cancel and their keys, the wheel, the scroll band, the out-of-date switch and its
// setting, the chooser, the tooltips and the rebuild at a new interface scale; and the toggles of
// one character saved to that character's enable file alone.
#include "quarnel_app/screens/char_select/addons_input.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::char_select::addons {
namespace {

using engine::Entity;
using engine::platform::KeyCode;
using engine::platform::MouseWheel;
using engine::platform::ScrollUnit;
using quarnel_app_test::slurp;
using quarnel_app_test::spit;
using Tag = AddonsAction::Tag;

// Fills in by hand the two values a layout pass would compute. The position is the top left
// corner: further down, a node 100 high at y 50 maps y 75 to the fraction 0.25.
engine::ComputedNode laid_out(glm::vec2 size, glm::vec2 position) {
    engine::ComputedNode n;
    n.size = size;
    n.position = position;
    return n;
}

// A script host whose copy of the version setting the test sets.
struct VersionHost : quarnel_app_test::QuietScriptHost {
    // Left empty, it makes the host answer as if it did not know the setting. The test holds the
    // host by shared pointer and changes this between frames, so the interface's value can differ
    // from the one in Cvars.
    std::optional<std::string> value;
    std::optional<std::string> cvar(std::string_view name) const override {
        // The name is compared without regard to ASCII case. Any other name gets the same empty
        // answer as an unset value.
        return cvars::ascii_iequals(name, kVersionSetting) ? value : std::nullopt;
    }
};

// The driver over a primary window, a per-user folder of addons and enable files, and the
// resources it reads, stepped by hand; clicks are put straight into the click buffer.
struct DriverApp {
    // The order of these members matters. The folder must exist before the environment names it,
    // and the environment must be set before a path is asked for. Destruction runs the other way,
    // so the environment scope ends while the folder object still lives.
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env{{{"QUARNEL_HOME", home.str()}}};
    engine::App app;
    // A reference into app, so it has to be declared after it.
    engine::World& w = app.world();
    Entity window;
    // Kept between calls of sounds(), so that a call returns just the sounds written since the one
    // before.
    engine::MessageCursor sound_cursor;

    // The default height of 768 gives interface scale 1. The hierarchy and node hooks are
    // installed but no layout is, so computed nodes stay empty unless a test fills them in.
    explicit DriverApp(uint32_t height = 768) {
        app.add_plugin(engine::HierarchyPlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(glue::art::GlueArt{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(cvars::Cvars{});
        w.insert_resource(AddonsPanel{});
        app.add_message<MouseWheel>();
        app.add_message<sound::glue::GlueSound>();
        engine::platform::Window win;
        win.physical = {1024, height};
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        // The driver runs once per update, so one frame() is exactly one step of it.
        app.add_systems(engine::Update, engine::system<&drive_addons_panel>("drive_addons_panel"));
    }

    // The folder and its .toc file share one name, and the enable files use that same name as
    // their key.
    void addon(const std::string& name, const std::string& toc) { spit(home.path() / "AddOns" / name / (name + ".toc"), toc); }
    // `n` current addons "Addon00" … in order.
    void addons(size_t n) {
        // Two digits make name order equal number order: Addon02 sorts before Addon10, while
        // Addon2 would sort after it.
        for (size_t i = 0; i < n; ++i) addon(fmt::format("Addon{:02}", i), "## Interface: 11200\n");
    }
    std::filesystem::path enable_path(const std::string& character) {
        // The realm must match the one open() passes, or the panel would read other files than the
        // test wrote. The result is dereferenced unchecked, so this may be called only while the
        // environment scope above is alive.
        return *local_state::addons_state_path("Realm", character);
    }
    // open_for() only changes the panel's state; the frame after it spawns the tree. Without that
    // frame click() and hover() would find no nodes.
    void open(std::vector<std::string> characters = {}) {
        panel().open_for("Realm", characters);
        frame();
    }
    AddonsPanel& panel() { return *w.res_mut<AddonsPanel>(); }
    engine::platform::InputState& input() { return *w.res_mut<engine::platform::InputState>(); }

    // Clicks and keys are cleared after the run because nothing else here clears them; left in
    // place they would act again in the next frame. Mouse buttons and Interaction values are not
    // touched, so a held button or a hover lasts until a test changes it or the tree is rebuilt.
    void frame() {
        app.update();
        w.res_mut<glue::GlueClicks>()->entities.clear();
        input().keys.clear();
    }
    std::vector<Entity> with(const AddonsAction& a) {
        // The world is searched at every call because a rebuild replaces the entities, and a list
        // kept from an earlier frame may hold dead ones.
        std::vector<Entity> out;
        for (auto [e, action] : w.query<Entity, const AddonsAction&>())
            if (action == a) out.push_back(e);
        return out;
    }
    void click(const AddonsAction& a) {
        const std::vector<Entity> found = with(a);
        // A failed ASSERT in a helper leaves just the helper, so the test itself runs on without
        // the click.
        ASSERT_FALSE(found.empty()) << "no node for action " << int(a.tag);
        // Several nodes may carry the same action, such as the chooser's box and its arrow; the
        // first one found is used.
        w.res_mut<glue::GlueClicks>()->entities.insert(found[0]);
    }
    void press(KeyCode key) { input().keys.press(key); }
    void wheel(float y, ScrollUnit unit = ScrollUnit::Line) {
        // One call writes one message, so the number of calls before a frame is the number of
        // wheel steps the driver sees in it.
        w.res_mut<engine::Messages<MouseWheel>>()->write(MouseWheel{unit, 0, y});
    }
    void hover(const AddonsAction& a, engine::Interaction state = engine::Interaction::Hovered) {
        // Every other node with an action goes back to None, so at most one action is hovered or
        // pressed at a time. set_if_neq leaves nodes that already have the value unmarked as
        // changed.
        for (auto [e, action, interaction] : w.query<Entity, const AddonsAction&, engine::Mut<engine::Interaction>>())
            interaction.set_if_neq(action == a ? state : engine::Interaction::None);
    }
    std::vector<std::string> sounds() {
        std::vector<std::string> out;
        for (const auto* s : w.res<engine::Messages<sound::glue::GlueSound>>()->read(sound_cursor)) out.push_back(s->kit);
        return out;
    }
    // Lays the band out by hand (no layout runs here): 358 physical pixels high from y 100, and
    // puts the pointer at fraction `y` of it with the left button held or not.
    void point_at_band(float y, bool held) {
        // Call this again after a frame that scrolled: the rebuilt band is a new entity with an
        // empty computed node, and a band without height gives no fraction.
        for (auto [node] : w.query<engine::Mut<engine::ComputedNode>, engine::With<ScrollBand>>())
            node.set_if_neq(laid_out({16, 358}, {600, 100}));
        // x 608 is the middle of the band, which is 16 wide from 600. The fraction may lie outside
        // 0 to 1: 1.3 gives y 565.4, below the band's end at 458.
        w.get_mut<engine::platform::Window>(window)->cursor_physical = glm::dvec2(608, 100 + y * 358);
        // The button state outlives frame(), so a drag goes on over several frames until a call
        // with held false.
        if (held) input().mouse.press(engine::platform::MouseButton::Left);
        else input().mouse.release(engine::platform::MouseButton::Left);
    }
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        for (Entity d : engine::descendants(w, e))
            if (const engine::Text* t = w.get<engine::Text>(d); t && !w.get<glue::widgets::OutlineCopy>(d))
                out.push_back(t->spans.at(0).text);
        return out;
    }
};

TEST(AddonsInput, OkayAndCancelByClickAndKey) {
    struct Case {
        const char* what;
        std::vector<KeyCode> keys;
        std::vector<Tag> clicks;
        bool saved;
    };
    // The last row sends both ways out in the same frame: Okay wins over Escape, and the edit is
    // saved.
    const Case cases[] = {
        {"Escape", {KeyCode::Escape}, {}, false},
        {"Enter", {KeyCode::Enter}, {}, true},
        {"keypad Enter", {KeyCode::NumpadEnter}, {}, true},
        {"Cancel", {}, {Tag::Cancel}, false},
        {"Okay", {}, {Tag::Okay}, true},
        {"Okay and Escape", {KeyCode::Escape}, {Tag::Okay}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DriverApp d;
        d.addon("Meter", "## Interface: 11200\n");
        spit(d.enable_path("Ann"), "Meter: enabled\n");
        d.open({"Ann"});
        // The toggle leaves an unsaved edit, enabled to disabled, so that the file's content
        // afterwards tells saving from dropping.
        d.click(AddonsAction::toggle(0));
        d.frame();
        EXPECT_EQ(d.panel().box_state(0), BoxState::Unchecked);
        (void)d.sounds();
        // The root is copied out now because the panel forgets it once the tree is gone.
        ASSERT_TRUE(d.panel().root);
        const Entity root = *d.panel().root;

        for (KeyCode k : c.keys) d.press(k);
        for (Tag t : c.clicks) d.click(AddonsAction::of(t));
        d.frame();
        EXPECT_FALSE(d.panel().open);
        // Exactly one sound, even when Okay and Escape come together. The sounds up to the toggle
        // were drained above, so they cannot slip in here.
        EXPECT_EQ(d.sounds(), std::vector<std::string>{std::string(c.saved ? kOkaySound : kCancelSound)});
        EXPECT_EQ(slurp(d.enable_path("Ann")), c.saved ? "Meter: disabled\n" : "Meter: enabled\n");
        // Closing by button or key ends the panel's state at once but leaves the nodes for one
        // more run, so the root is checked both before and after the next frame.
        EXPECT_TRUE(d.w.alive(root)) << "the tree goes on the next run";
        d.frame();
        EXPECT_FALSE(d.w.alive(root));
        EXPECT_FALSE(d.panel().root);
    }
}

TEST(AddonsInput, WheelAndScrollButtonsMoveOneRowInsideTheList) {
    DriverApp d;
    d.addons(25);
    d.open();
    d.wheel(1.0f);
    d.frame();
    EXPECT_EQ(d.panel().scroll, 0u) << "the top stops the wheel";
    // Four messages of -250 pixels and four of -0.1 lines alternate. Eight steps down from 0 would
    // reach 8, but 25 rows with 19 shown stop the scroll at 6.
    for (int i = 0; i < 8; ++i) d.wheel(i % 2 ? -0.1f : -250.0f, i % 2 ? ScrollUnit::Line : ScrollUnit::Pixel);
    d.frame();
    EXPECT_EQ(d.panel().scroll, 6u) << "one row per message whatever its size, up to rows − 19";
    d.wheel(0.0f);
    // The 3.0 counts as one step up, from 6 to 5, and not as three; the zero message before it
    // adds no step.
    d.wheel(3.0f);
    d.frame();
    EXPECT_EQ(d.panel().scroll, 5u) << "a message without vertical amount does nothing";
    d.click(AddonsAction::of(Tag::ScrollUp));
    d.frame();
    EXPECT_EQ(d.panel().scroll, 4u);
    EXPECT_EQ(d.with(AddonsAction::row_strip(4)).size(), 1u) << "rebuilt from the new first row";
    EXPECT_TRUE(d.with(AddonsAction::row_strip(3)).empty());
    EXPECT_TRUE(d.sounds().empty()) << "scrolling is silent";

    // A closed list drops the wheel's messages.
    d.panel().close();
    // The frame runs with the list closed so that the driver reads the message and throws it away.
    // Were it kept, the reopened list would start at row 1.
    d.wheel(-1.0f);
    d.frame();
    d.open();
    EXPECT_EQ(d.panel().scroll, 0u);
}

TEST(AddonsInput, DraggingTheBand) {
    DriverApp d;
    d.addons(25);
    d.open();
    // A press on the empty band below the thumb takes the thumb by its middle.
    d.point_at_band(0.5f, true);
    d.hover(AddonsAction::of(Tag::Band), engine::Interaction::Pressed);
    d.frame();
    ASSERT_TRUE(d.panel().drag);
    EXPECT_FLOAT_EQ(*d.panel().drag, 8.0f / 358.0f);
    EXPECT_EQ(d.panel().scroll, 3u);
    // Held and moved past the bottom: the last page.
    d.point_at_band(1.3f, true);
    d.frame();
    EXPECT_EQ(d.panel().scroll, 6u);
    // Released: the drag ends and moving changes nothing.
    d.point_at_band(0.0f, false);
    d.frame();
    EXPECT_FALSE(d.panel().drag);
    EXPECT_EQ(d.panel().scroll, 6u);

    // A press on the thumb keeps the point it was taken by.
    d.hover(AddonsAction::of(Tag::Band), engine::Interaction::None);
    d.frame();
    // At the last page the thumb's top is at pixel 342. Four pixels further down is still inside
    // its 16, so the grip is 4/358 and not the middle's 8/358.
    const float thumb = 342.0f / 358.0f;
    d.point_at_band(thumb + 4.0f / 358.0f, true);
    d.hover(AddonsAction::of(Tag::Band), engine::Interaction::Pressed);
    d.frame();
    ASSERT_TRUE(d.panel().drag);
    // A tolerance is used because the fraction went to pixels and back, which can lose the last
    // float digits.
    EXPECT_NEAR(*d.panel().drag, 4.0f / 358.0f, 1e-5f);
    EXPECT_EQ(d.panel().scroll, 6u) << "taking the thumb does not move it";
    // The pointer leaving the window ends the drag.
    d.w.get_mut<engine::platform::Window>(d.window)->cursor_physical.reset();
    d.frame();
    EXPECT_FALSE(d.panel().drag);
}

TEST(AddonsInput, DragFractionsWithoutTheSystem) {
    // Fewer than 20 rows: the drag maps onto a list that cannot scroll.
    AddonsPanel p;
    // Ten rows fit into the 19 places, so the largest scroll is 0. dirty must stay false, or a
    // drag on such a list would ask for a rebuild for nothing.
    p.rows.resize(10);
    apply_drag(p, 0.9f, true, true);
    EXPECT_EQ(p.scroll, 0u);
    EXPECT_FALSE(p.dirty);
    // No pointer over a single band: nothing starts.
    AddonsPanel q;
    // Twenty-five rows could scroll, so the missing fraction is the one thing that keeps the drag
    // from starting.
    q.rows.resize(25);
    apply_drag(q, std::nullopt, true, true);
    EXPECT_FALSE(q.drag);

    const engine::ComputedNode band = laid_out({16, 0}, {0, 0});
    EXPECT_FALSE(band_fraction({0, 0}, band, nullptr)) << "a band without height maps nothing";
    engine::UiGlobalTransform flat;
    // The second column is zero, so the determinant is 0 and the matrix has no inverse to bring
    // the pointer back into the band.
    flat.linear = glm::mat2(1, 0, 0, 0);
    const engine::ComputedNode tall = laid_out({16, 100}, {0, 50});
    EXPECT_FALSE(band_fraction({0, 0}, tall, &flat)) << "a singular transform maps nothing";
    // Without a transform the node's own rectangle is used: (75 - 50) / 100 = 0.25.
    EXPECT_FLOAT_EQ(*band_fraction({0, 75}, tall, nullptr), 0.25f);
}

TEST(AddonsInput, ForceLoadWritesTheSettingAndTheBoxFollowsTheInterfacesCopy) {
    struct Flip {
        std::optional<std::string> before;
        std::string after;
    };
    // The switch reads the old value as a number: "0.0" and " 0 " count as zero and become "1".
    // Text that is no number, or no value at all, counts as on and becomes "0".
    for (const Flip& f : {Flip{"1", "0"}, Flip{"0.0", "1"}, Flip{" 0 ", "1"}, Flip{"yes", "0"}, Flip{std::nullopt, "0"}})
        EXPECT_EQ(flipped_version_value(f.before), f.after) << f.before.value_or("<none>");

    DriverApp d;
    d.addon("Old", "## Interface: 11100\n");
    d.open();
    ASSERT_EQ(d.w.res<cvars::Cvars>()->get(kVersionSetting), "1");
    // Frames of the open list that do not touch the switch leave the settings unwritten.
    const auto settings_written = d.w.res_changed_tick<cvars::Cvars>();
    d.click(AddonsAction::row_strip(0));
    d.frame();
    d.frame();
    EXPECT_EQ(d.w.res_changed_tick<cvars::Cvars>(), settings_written);
    d.click(AddonsAction::of(Tag::ForceLoad));
    d.frame();
    EXPECT_EQ(d.w.res<cvars::Cvars>()->get(kVersionSetting), "0");
    // The box shows the script host's copy and not Cvars, so the written "0" has no effect on it
    // yet, and the addon for 11100 keeps its red title.
    EXPECT_TRUE(d.panel().check_version) << "without a script host the box stays unchecked";
    EXPECT_EQ(d.panel().title_colour(0), kTitleRed);

    auto host = std::make_shared<VersionHost>();
    host->value = "0";
    d.w.insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    d.frame();
    EXPECT_FALSE(d.panel().check_version);
    EXPECT_EQ(d.panel().title_colour(0), kTitleGold);
    // The strip is looked up after the frame because the changed verdict rebuilt the tree.
    const std::vector<Entity> strip = d.with(AddonsAction::row_strip(0));
    ASSERT_EQ(strip.size(), 1u);
    EXPECT_EQ(d.texts_under(strip[0]), std::vector<std::string>{"Old"}) << "rebuilt without the status";
    EXPECT_TRUE(d.sounds().empty()) << "the switch is silent";
    // Only the host's copy changes here. The box compares the exact text, so "0.0" counts as
    // checking versions, although the switch above reads the same text as zero.
    host->value = "0.0";
    d.frame();
    EXPECT_TRUE(d.panel().check_version) << "only exactly \"0\" lets out-of-date addons load";
}

TEST(AddonsInput, ChooserPicksACharacterWithoutReadingAnyFile) {
    DriverApp d;
    d.addon("Meter", "## Interface: 11200\n");
    spit(d.enable_path("Ann"), "Meter: enabled\n");
    spit(d.enable_path("Bob"), "Meter: disabled\n");
    d.open({"Ann", "Bob"});
    // Ann has the addon on and Bob has it off, and the list opens on the view of all characters,
    // hence the half state.
    EXPECT_EQ(d.panel().box_state(0), BoxState::Partly);
    d.click(AddonsAction::of(Tag::Chooser));
    d.frame();
    EXPECT_TRUE(d.panel().chooser_open);
    EXPECT_EQ(d.with(AddonsAction::pick(AddonsView::character(1))).size(), 1u);

    // With the file gone, a fresh read would find no entry for Bob and fall back to enabled. The
    // unchecked box at the end therefore proves that the flags come from the panel's memory.
    std::filesystem::remove(d.enable_path("Bob"));
    d.click(AddonsAction::pick(AddonsView::character(1)));
    d.frame();
    // One sound for unfolding the list and one for the pick, as the cursor had not been read since
    // opening.
    EXPECT_EQ(d.sounds(), (std::vector<std::string>{std::string(kPickSound), std::string(kPickSound)}));
    EXPECT_FALSE(d.panel().chooser_open);
    EXPECT_TRUE(d.with(AddonsAction::pick(AddonsView::all())).empty()) << "the list is folded";
    EXPECT_EQ(d.panel().view, AddonsView::character(1));
    EXPECT_EQ(d.panel().box_state(0), BoxState::Unchecked) << "Bob's flag as read at opening";
}

TEST(AddonsInput, TooltipsFollowThePointer) {
    DriverApp d;
    d.addon("Meter", "## Interface: 11200\n## Notes: Counts.\n");
    d.addon("Other", "## Interface: 11200\n");
    spit(d.enable_path("Ann"), "Meter: enabled\n");
    spit(d.enable_path("Bob"), "Meter: disabled\n");
    d.open({"Ann", "Bob"});
    ASSERT_EQ(d.panel().box_state(0), BoxState::Partly);
    // Neither file names Other, and an addon without an entry counts as enabled for both
    // characters.
    ASSERT_EQ(d.panel().box_state(1), BoxState::Checked);

    d.hover(AddonsAction::toggle(0));
    d.frame();
    ASSERT_TRUE(d.panel().tooltip);
    EXPECT_EQ(d.panel().tooltip->kind, TooltipKind::PartlyEnabled);
    // Kept so that the next frame can tell a tooltip left alone from one spawned again with the
    // same text.
    const Entity partly = d.panel().tooltip->entity;
    EXPECT_EQ(d.w.get<engine::ChildOf>(partly)->parent, d.with(AddonsAction::row_strip(0)).at(0));
    EXPECT_EQ(d.texts_under(partly), std::vector<std::string>{"This addon is only enabled for some characters."});
    d.frame();
    EXPECT_EQ(d.panel().tooltip->entity, partly) << "the same wish keeps the shown tooltip";

    d.hover(AddonsAction::row_strip(0));
    d.frame();
    ASSERT_TRUE(d.panel().tooltip);
    // Moving from the box to its row changes the kind, so the old tooltip is despawned in the same
    // run that spawns the new one.
    EXPECT_FALSE(d.w.alive(partly));
    EXPECT_EQ(d.panel().tooltip->kind, TooltipKind::Details);
    EXPECT_EQ(d.texts_under(d.panel().tooltip->entity), (std::vector<std::string>{"Meter", "Counts."}));

    // Held by value, because the panel's tooltip is empty after the next frame.
    const Entity details = d.panel().tooltip->entity;
    d.hover(AddonsAction::toggle(1));
    d.frame();
    EXPECT_FALSE(d.panel().tooltip) << "a checked box shows none";
    EXPECT_FALSE(d.w.alive(details));
}

TEST(AddonsInput, InterfaceScaleAndRebuild) {
    struct Scale {
        std::optional<uint32_t> height;
        float factor;
        float scale;
    };
    // The scale is the height in logical pixels over 768: 1536 at factor 1 gives 2, at factor 2 it
    // gives 1, and 1700 / 768 = 2.21 comes out as 2.2. No window and a factor of 0 both give 1, so
    // neither divides by nothing.
    for (const Scale& c : {Scale{std::nullopt, 1, 1.0f}, Scale{768, 1, 1.0f}, Scale{1536, 1, 2.0f}, Scale{1536, 2, 1.0f},
                           Scale{1700, 1, 2.2f}, Scale{768, 0, 1.0f}}) {
        engine::platform::Window win;
        win.scale_factor = c.factor;
        if (c.height) win.physical.y = *c.height;
        EXPECT_FLOAT_EQ(panel_scale(c.height ? &win : nullptr), c.scale) << c.height.value_or(0) << " at " << c.factor;
    }

    DriverApp d;
    d.addons(2);
    d.open();
    const Entity first = *d.panel().root;
    EXPECT_EQ(d.panel().built_scale, 1.0f);
    d.frame();
    EXPECT_EQ(*d.panel().root, first) << "an unchanged list keeps its tree";
    // Twice the height doubles the scale, which the driver compares with built_scale. Unlike
    // closing, a rebuild removes the old tree in the same run.
    d.w.get_mut<engine::platform::Window>(d.window)->physical.y = 1536;
    d.frame();
    EXPECT_NE(*d.panel().root, first);
    EXPECT_FALSE(d.w.alive(first));
    EXPECT_EQ(d.panel().built_scale, 2.0f);
}

TEST(AddonsInput, TogglesOfOneCharacterAreSavedToItsFileAlone) {
    DriverApp d;
    d.addon("Meter", "## Interface: 11200\n");
    d.addon("Quest", "## Interface: 11200\n");
    spit(d.enable_path("Ann"), "Meter: enabled\nQuest: enabled\n");
    spit(d.enable_path("Bob"), "Meter: enabled\n");
    // Taken before the list opens, so that a rewrite with the same content would show as well.
    const auto bob_written = std::filesystem::last_write_time(d.enable_path("Bob"));
    d.open({"Ann", "Bob"});

    // Unfolding and picking need a frame each, since the pick nodes exist only once the unfolded
    // list is built.
    d.click(AddonsAction::of(Tag::Chooser));
    d.frame();
    d.click(AddonsAction::pick(AddonsView::character(0)));
    d.frame();
    d.click(AddonsAction::toggle(0));
    d.frame();
    EXPECT_EQ(d.panel().box_state(0), BoxState::Unchecked);
    d.click(AddonsAction::of(Tag::Okay));
    d.frame();
    EXPECT_FALSE(d.panel().open);
    // Quest was not touched in Ann's view and keeps its line as it was.
    EXPECT_EQ(slurp(d.enable_path("Ann")), "Meter: disabled\nQuest: enabled\n");
    EXPECT_EQ(slurp(d.enable_path("Bob")), "Meter: enabled\n");
    EXPECT_EQ(std::filesystem::last_write_time(d.enable_path("Bob")), bob_written) << "an unchanged character keeps its file";

    // Reopened: Ann's edit is read back; Disable All in view All then Cancel changes no file.
    d.open({"Ann", "Bob"});
    // Ann now has Meter off and Bob has it on. The half state also shows that the reopened list is
    // back at the view of all characters and not at Ann's.
    EXPECT_EQ(d.panel().box_state(0), BoxState::Partly);
    d.click(AddonsAction::of(Tag::DisableAll));
    d.frame();
    // Row 1 is Quest, which was on for both until now, so this edit is real and Cancel has
    // something to drop.
    EXPECT_EQ(d.panel().box_state(1), BoxState::Unchecked);
    d.click(AddonsAction::of(Tag::Cancel));
    d.frame();
    EXPECT_EQ(slurp(d.enable_path("Ann")), "Meter: disabled\nQuest: enabled\n");
    EXPECT_EQ(slurp(d.enable_path("Bob")), "Meter: enabled\n");
}

TEST(AddonsInput, LeavingTheCharacterListClosesTheListWithoutSaving) {
    DriverApp d;
    d.addon("Meter", "## Interface: 11200\n");
    spit(d.enable_path("Ann"), "Meter: enabled\n");
    const engine::ScheduleLabel leaving = engine::OnExit(ClientState::CharSelect);
    // The system is put into the exit schedule and that schedule is run by hand, so no state
    // change is needed.
    d.app.add_systems(leaving, engine::system<&leave_addons_panel>("leave_addons_panel"));
    d.open({"Ann"});
    // Without this unsaved edit the file would look the same whether or not leaving saved it.
    d.click(AddonsAction::toggle(0));
    d.frame();
    ASSERT_TRUE(d.panel().root);
    const Entity root = *d.panel().root;
    d.w.run_schedule(leaving);
    EXPECT_FALSE(d.panel().open);
    // No frame lies between the schedule and this check: leaving removes the tree itself and does
    // not wait for the driver's next run.
    EXPECT_FALSE(d.w.alive(root));
    EXPECT_FALSE(d.panel().root);
    EXPECT_EQ(slurp(d.enable_path("Ann")), "Meter: enabled\n");
}

}  // namespace
}  // namespace quarnel_app::char_select::addons
