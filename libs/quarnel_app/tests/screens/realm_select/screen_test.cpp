// The realm-list dialog in scripted frames: building, waiting for the art and rebuilding, the rows
// a scroll shows, the highlight bar and OK, the tabs, the hover colours and the cell texts; and
// the dialog with two tabs over the fixture's glue art against its golden picture.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/realm_dialog_800x600.png and commit it.
#include "quarnel_app/screens/realm_select/screen.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/screens/realm_select/realm_rows.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::realm_select::screen {
namespace {

using engine::Entity;
using quarnel_formats::cfg_categories::RealmCategory;
using quarnel_protocol::RealmInfo;
using glue::widgets::GlueDisabled;

// The argument order differs from realm_named(), which takes the population second. A default
// realm is up, has no characters and has a population of 1.0.
RealmInfo make_realm(std::string name, uint8_t characters = 0, uint8_t flags = 0, uint32_t type = 0,
                     uint8_t category = 0, float population = 1.0f) {
    return realm_rows::realm_named(std::move(name), population, characters, flags, type, category);
}

// Realms "Realm 00" … in list order; equal in everything but the name, so they sort as listed.
std::vector<RealmInfo> numbered(size_t n) {
    std::vector<RealmInfo> out;
    // The two-digit padding makes order by name equal to order by number: "Realm 02" comes before
    // "Realm 10", where plain "Realm 2" would come after it. This holds up to 100 realms; "Realm
    // 100" would sort before "Realm 11".
    for (size_t i = 0; i < n; ++i) out.push_back(make_realm(fmt::format("Realm {:02}", i)));
    return out;
}

// The glue plug-in over a primary window with a hand-stepped frame clock, a realm list and the
// dialog's two systems.
struct ScreenApp {
    engine::App app;
    // Bound to the world inside app, so app has to be declared above it: members are initialised
    // in the order of declaration.
    engine::World& w = app.world();
    Entity window;

    // The dialog's scale follows the window height: the default 768 gives scale 1 and 1536 gives
    // scale 2, as the rebuild test checks. No default plug-ins are added here, so the constructor
    // itself supplies the clock, the realm list and the primary window.
    explicit ScreenApp(uint32_t height = 768) {
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(glue::GluePlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(Realms{});
        engine::platform::Window win;
        win.physical = {1024, height};
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        app.add_systems(engine::Update, engine::system<&drive_screen>("drive_screen"));
        // The order is fixed so that refresh_list works on what drive_screen left in the same
        // update, and a frame gives the same result on each run.
        app.add_systems(engine::Update, engine::system<&refresh_list>("refresh_list").after<&drive_screen>());
    }
    Realms& realms() { return *w.res_mut<Realms>(); }
    // An image for the highlight bar, so that it takes the selected row's tint.
    void give_bar_art() {
        // The image store is created here because this app has no render plug-in. GlueArt is
        // written directly, which works before the first frame, once the glue plug-in has been
        // added. The image has no picture in it; what counts is that title_hilight is set.
        w.init_resource<engine::Assets<engine::Image>>();
        w.res_mut<glue::art::GlueArt>()->title_hilight = w.res_mut<engine::Assets<engine::Image>>()->add(engine::Image{});
    }
    // Moves the clock first and then runs one update, so systems see the new time within that same
    // frame. No real time is involved: frame(0.0) is an update in which no time passes.
    void frame(double seconds = 0.1) {
        w.res_mut<engine::FrameTime>()->advance_by(engine::duration_from_secs(seconds));
        app.update();
    }
    // Opens the dialog past the art's grace time and lets it build and fill.
    void open(std::vector<RealmInfo> list, size_t scroll = 0, std::optional<std::string> highlight = std::nullopt) {
        // Sets the list, scroll and highlight before the first frame, so the dialog is built from
        // a complete state. The jump of 1.5 s makes it build even without the panel art, and the
        // second frame gives the new tree time to be filled. Sort order, categories and current
        // tab are left alone, so a test that needs them sets them before calling this.
        Realms& r = realms();
        r.realms = std::move(list);
        r.is_open = true;
        r.scroll = scroll;
        r.highlight = std::move(highlight);
        frame(1.5);
        frame();
    }
    // Returns every dialog root, so a test can tell one dialog from an old tree left beside a new
    // one, and can compare entities to see whether a rebuild took place.
    std::vector<Entity> roots() {
        std::vector<Entity> out;
        for (auto [e, ui] : w.query<Entity, const RealmListUi&>()) out.push_back(e);
        return out;
    }
    std::optional<RealmListUi> root_ui() {
        for (auto [ui] : w.query<const RealmListUi&>()) return ui;
        return std::nullopt;
    }
    // Looks the cell up afresh on each call, since a rebuild replaces the entities. The reference
    // points into the world's storage, so use it before the next frame. A missing cell throws,
    // which fails the test instead of comparing against nothing.
    const engine::Text& cell(size_t slot, Column column) {
        for (auto [of, c, text] : w.query<const RowOf&, const Column&, const engine::Text&>())
            if (of.slot == slot && c == column) return text;
        throw std::runtime_error("no such cell");
    }
    std::string cell_text(size_t slot, Column column) { return cell(slot, column).spans.at(0).text; }
    glm::vec4 cell_colour(size_t slot, Column column) { return cell(slot, column).spans.at(0).colour; }
    // The cells carry RowOf too, so the Button filter is what singles out the row itself.
    Entity row_button(size_t slot) {
        for (auto [e, of] : w.query<Entity, const RowOf&, engine::With<engine::Button>>())
            if (of.slot == slot) return e;
        throw std::runtime_error("no such row");
    }
    // Reads the button's own Visibility, not one worked out from its parents.
    bool row_shown(size_t slot) { return *w.get<engine::Visibility>(row_button(slot)) != engine::Visibility::Hidden; }
    // Writes the state straight onto the button in place of pointer input. It stays until the next
    // call, and the colours follow only once a frame has run.
    void hover_row(size_t slot, engine::Interaction state) { *w.get_mut<engine::Interaction>(row_button(slot)) = state; }
    // A copy of the bar's state by value, so it stays usable after later frames change or rebuild
    // the tree.
    struct Bar {
        bool shown;
        engine::Val top;
        glm::vec4 colour;
    };
    Bar bar() {
        for (auto [node, visibility, image] :
             w.query<const engine::Node&, const engine::Visibility&, const engine::ImageNode&, engine::With<RowHighlight>>())
            return {visibility != engine::Visibility::Hidden, node.top, image.colour};
        throw std::runtime_error("no bar");
    }
    bool ok_disabled() {
        for (auto [d] : w.query<const GlueDisabled&, engine::With<OkButton>>()) return d.v;
        throw std::runtime_error("no OK");
    }
    struct Tab {
        bool shown, disabled;
        std::string label;
        glm::vec4 colour;
    };
    // Two passes over entities that share a TabOf number. The buttons give visibility and the
    // disabled state, then the text entities add label and colour. The button pass has to come
    // first because it assigns the whole entry and would wipe a label already stored. Tab images
    // have neither Button nor Text, so neither pass picks them up. Keys are the tab numbers, which
    // start at 1.
    std::map<size_t, Tab> tabs() {
        std::map<size_t, Tab> out;
        for (auto [of, visibility, disabled] :
             w.query<const TabOf&, const engine::Visibility&, const GlueDisabled&, engine::With<engine::Button>>())
            out[of.tab] = {visibility != engine::Visibility::Hidden, disabled.v, "", glm::vec4(0.0f)};
        for (auto [of, text] : w.query<const TabOf&, const engine::Text&>()) {
            out[of.tab].label = text.spans.at(0).text;
            out[of.tab].colour = text.spans.at(0).colour;
        }
        return out;
    }
    // The label and the images of a tab carry TabOf as well; the Button filter leaves only the
    // part that can be hovered.
    Entity tab_button(size_t k) {
        for (auto [e, of] : w.query<Entity, const TabOf&, engine::With<engine::Button>>())
            if (of.tab == k) return e;
        throw std::runtime_error("no such tab");
    }
};

TEST(RealmDialog, BuildsWhenOpenWaitsForTheArtAndGoesWhenClosed) {
    ScreenApp s;
    s.frame();
    EXPECT_TRUE(s.roots().empty()) << "closed: nothing";
    s.realms().is_open = true;
    s.frame(0.5);
    EXPECT_TRUE(s.roots().empty()) << "without the panel art the dialog waits for it";
    // The clock has now moved 1.1 s since the list was opened, and the dialog is built without the
    // art instead of waiting on.
    s.frame(0.6);
    ASSERT_EQ(s.roots().size(), 1u);
    const Entity root = s.roots()[0];
    EXPECT_EQ(s.w.get<engine::GlobalZIndex>(root)->v, 1250);
    EXPECT_EQ(*s.root_ui(), (RealmListUi{1.0f, false}));
    s.frame();
    // Comparing the entity, not just the count, shows that the tree was kept and not torn down and
    // built again.
    EXPECT_EQ(s.roots(), std::vector<Entity>{root}) << "an unchanged dialog stays";

    s.realms().is_open = false;
    s.frame();
    EXPECT_TRUE(s.roots().empty());
    // An empty query alone would also result from removing the RealmListUi component; this checks
    // that the root entity itself is gone.
    EXPECT_FALSE(s.w.alive(root));
}

TEST(RealmDialog, RebuildsOnANewScaleAndOnLateArt) {
    ScreenApp s(1536);
    s.open(numbered(3));
    ASSERT_EQ(s.roots().size(), 1u);
    const Entity first = s.roots()[0];
    EXPECT_EQ(*s.root_ui(), (RealmListUi{2.0f, false}));

    // Halving the height from 1536 to 768 takes the scale from 2 to 1. The old root must be
    // despawned and a different one stand in its place, since the scale is recorded in the root
    // when it is built.
    s.w.get_mut<engine::platform::Window>(s.window)->physical.y = 768;
    s.frame();
    ASSERT_EQ(s.roots().size(), 1u);
    const Entity resized = s.roots()[0];
    EXPECT_NE(resized, first);
    EXPECT_FALSE(s.w.alive(first));
    EXPECT_EQ(*s.root_ui(), (RealmListUi{1.0f, false}));

    // The panel set arrives after the plain build.
    s.w.res_mut<glue::art::GlueArt>()->help_frame = glue::art::HelpFrameArt{};
    s.frame();
    ASSERT_EQ(s.roots().size(), 1u);
    EXPECT_NE(s.roots()[0], resized);
    EXPECT_EQ(*s.root_ui(), (RealmListUi{1.0f, true}));
    const Entity with_art = s.roots()[0];
    s.frame();
    // The art triggers one rebuild only. Once the root records with_art as true, a further frame
    // keeps the same entity.
    EXPECT_EQ(s.roots(), std::vector<Entity>{with_art});
    s.frame();
    EXPECT_EQ(s.cell_text(2, Column::Name), "Realm 02") << "the new tree is filled";
}

TEST(RealmDialog, WithThePanelArtItBuildsAtOnce) {
    ScreenApp s;
    s.w.res_mut<glue::art::GlueArt>()->help_frame = glue::art::HelpFrameArt{};
    s.realms().is_open = true;
    // With no time passing, the build cannot be put down to the wait running out; the art alone
    // must cause it.
    s.frame(0.0);
    EXPECT_EQ(s.roots().size(), 1u);
}

TEST(RealmDialog, WithoutArtTheCloseButtonReadsXAndTheBarStaysAFlatGold) {
    ScreenApp s;
    // The realm has characters, so its name colour is green. That makes the colour check at the
    // end meaningful: a bar that took the row's tint would come out green, not gold.
    s.open({make_realm("A", 2)}, 0, "A");
    std::optional<Entity> close;
    for (auto [e, action] : s.w.query<Entity, const RealmAction&>())
        if (action == RealmAction::close()) close = e;
    ASSERT_TRUE(close);
    bool x_found = false;
    for (auto [text, of] : s.w.query<const engine::Text&, const engine::ChildOf&>()) {
        Entity up = of.parent;
        // Climbs from the text's parent towards the close button, by at most four further links,
        // and stops early at an entity without a parent. The X may thus sit up to five levels
        // below the button. A text elsewhere in the dialog ends on some other entity and is not
        // counted.
        for (int depth = 0; depth < 4 && up != *close; ++depth) {
            const engine::ChildOf* link = s.w.get<engine::ChildOf>(up);
            if (!link) break;
            up = link->parent;
        }
        x_found = x_found || (up == *close && text.spans.at(0).text == "X");
    }
    EXPECT_TRUE(x_found);
    const ScreenApp::Bar bar = s.bar();
    EXPECT_TRUE(bar.shown);
    EXPECT_EQ(bar.colour, glue::widgets::srgb(1.0f, 0.78f, 0.0f, 0.25f)) << "a flat bar is not tinted green";
}

TEST(RealmDialog, SlotsShowTheRowsFromTheScrollAndHideThePastTheEnd) {
    struct Case {
        size_t realms, scroll;
    };
    for (const Case c : {Case{25, 7}, Case{12, 0}, Case{3, 0}, Case{0, 0}}) {
        SCOPED_TRACE(::testing::Message() << c.realms << " realms, scroll " << c.scroll);
        ScreenApp s;
        s.open(numbered(c.realms), c.scroll);
        for (size_t slot = 0; slot < kVisibleRows; ++slot) {
            // With 25 realms and a scroll of 7, slot 0 shows Realm 07 and slot 17 would be the
            // last one filled, as 7 + 17 = 24. With 3 realms only slots 0 to 2 are filled, and an
            // empty list hides every slot.
            const bool filled = c.scroll + slot < c.realms;
            EXPECT_EQ(s.row_shown(slot), filled) << slot;
            if (filled) {
                EXPECT_EQ(s.cell_text(slot, Column::Name), fmt::format("Realm {:02}", c.scroll + slot)) << slot;
            }
        }
    }
}

TEST(RealmDialog, HighlightBarAndOkFollowTheHighlightedRealm) {
    struct Case {
        const char* what;
        std::optional<std::string> highlight;
        size_t scroll;
        bool bar;
        size_t bar_slot;
        bool ok_disabled;
    };
    // Realm 02 is down; there are 25 realms, so a scroll of 7 leaves Realm 03 out of view.
    const Case cases[] = {
        {"a visible realm", "Realm 05", 0, true, 5, false},
        {"a realm scrolled into view", "Realm 20", 7, true, 13, false},
        {"a realm scrolled out of view", "Realm 03", 7, false, 0, false},
        {"a down realm", "Realm 02", 0, false, 0, true},
        {"no highlight", std::nullopt, 0, false, 0, true},
        {"a name only in another case", "realm 05", 0, false, 0, true},
    };
    // The bar needs the highlighted realm to be in view, while OK does not: Realm 03 under a
    // scroll of 7 has no bar, yet OK stays enabled. A down realm, no highlight or a name that
    // differs in case gives neither. With a scroll of 7, Realm 20 lands in slot 20 - 7 = 13.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<RealmInfo> list = numbered(25);
        list[2].flags = kRealmDown;
        list[5].characters = 1;  // green name: the bar takes its unlit colour
        // Keep the server's order: down and character realms would otherwise sort first.
        ScreenApp s(1536);
        s.give_bar_art();
        // With Name at the head of the sort keys, Realm n stays at index n, which the expected
        // slots rely on. It is set before open() so that the first build already uses it.
        s.realms().sort = {{{SortColumn::Name, false}, {SortColumn::Type, false}, {SortColumn::Load, false},
                            {SortColumn::Characters, false}}};
        s.open(std::move(list), c.scroll, c.highlight);
        const ScreenApp::Bar bar = s.bar();
        EXPECT_EQ(bar.shown, c.bar);
        EXPECT_EQ(s.ok_disabled(), c.ok_disabled);
        if (!c.bar) continue;
        // Rows start 56 units down and are 20 units high, doubled by the scale of 2 that the 1536
        // high window gives. Slot 5 is at (56 + 100) * 2 = 312 px and slot 13 at (56 + 260) * 2 =
        // 632 px.
        EXPECT_EQ(bar.top, engine::Val::px((56.0f + 20.0f * float(c.bar_slot)) * 2.0f));
        EXPECT_EQ(s.cell_colour(c.bar_slot, Column::Name), palette::kWhite) << "the selected row is lit";
        EXPECT_EQ(s.cell_colour(c.bar_slot, Column::Type), palette::kWhite);
        EXPECT_EQ(s.cell_colour(c.bar_slot, Column::Load), palette::kWhite);
        // The bar takes the colour the name would have if it were not selected: green for Realm 05
        // with its one character, gold for Realm 20 with none. The name itself is white meanwhile.
        EXPECT_EQ(bar.colour, c.highlight == "Realm 05" ? palette::kGreen : palette::kGold);
    }
}

TEST(RealmDialog, TabsShowOnlyForTwoOrMoreCategories) {
    const std::vector<RealmCategory> categories = {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}};
    struct Case {
        std::vector<uint8_t> realm_categories;
        size_t shown;
    };
    // What counts is the number of different categories among the realms, not the three that are
    // defined: {1, 2, 2} gives two tabs. {3, 1, 2} also checks that tabs follow the category
    // order, since Alpha stays tab 1 although a Gamma realm is listed first.
    const Case cases[] = {{{1, 1, 1}, 0}, {{1, 2, 2}, 2}, {{3, 1, 2}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.shown << " tabs");
        std::vector<RealmInfo> list;
        for (uint8_t category : c.realm_categories)
            list.push_back(make_realm(fmt::format("R{}", list.size()), 0, 0, 0, category));
        ScreenApp s;
        s.realms().categories = categories;
        s.realms().tab = 2;
        s.open(list);
        const auto tabs = s.tabs();
        // All kMaxTabs buttons exist in every case; the ones not needed are hidden, not left out.
        ASSERT_EQ(tabs.size(), kMaxTabs);
        for (const auto& [k, tab] : tabs) {
            EXPECT_EQ(tab.shown, k <= c.shown) << k;
            // This holds for a hidden tab too: in the one-category case tab 2 is still the current
            // one and still disabled.
            EXPECT_EQ(tab.disabled, k == 2) << "the current tab cannot be clicked";
        }
        if (c.shown == 0) {
            // Tab 2 is current, but all three realms are in category 1. Seeing R2 in the third row
            // shows that the tab does not filter the list when there is just one category.
            EXPECT_EQ(s.cell_text(2, Column::Name), "R2") << "one category lists on one page";
            continue;
        }
        EXPECT_EQ(tabs.at(1).label, "Alpha");
        EXPECT_EQ(tabs.at(2).label, "Beta");
        EXPECT_EQ(tabs.at(1).colour, palette::kGold);
        EXPECT_EQ(tabs.at(2).colour, palette::kWhite);
    }
}

TEST(RealmDialog, TabArtMarksTheCurrentTabAndAHoveredLabelTurnsWhite) {
    ScreenApp s;
    s.realms().categories = std::vector<RealmCategory>{{"Alpha", 1}, {"Beta", 2}};
    s.open({make_realm("A", 0, 0, 0, 1), make_realm("B", 0, 0, 0, 2)});
    // Tab images stand in for the art; refresh_list shows the active one on the current tab only.
    for (size_t k = 1; k <= 2; ++k)
        for (bool active : {true, false})
            s.w.spawn(TabOf{k}, TabArt{active}, engine::Visibility::Inherited);
    *s.w.get_mut<engine::Interaction>(s.tab_button(2)) = engine::Interaction::Hovered;
    s.frame();
    // Each of the two tabs has an active and an inactive image, and exactly one of them may show.
    // Tab 1 is current, so it shows its active image and tab 2 its inactive one; hovering tab 2
    // does not change that.
    for (auto [of, art, visibility] : s.w.query<const TabOf&, const TabArt&, const engine::Visibility&>())
        EXPECT_EQ(visibility != engine::Visibility::Hidden, art.active == (of.tab == 1)) << of.tab << " " << art.active;
    EXPECT_EQ(s.tabs().at(2).colour, palette::kWhite);
    *s.w.get_mut<engine::Interaction>(s.tab_button(2)) = engine::Interaction::None;
    s.frame();
    // Tab 2 is not the current tab, so without the hover its label goes back to gold. The label of
    // a current tab would be white either way.
    EXPECT_EQ(s.tabs().at(2).colour, palette::kGold);
}

TEST(RealmDialog, HoveringLightsANameAndLeavingRestoresIt) {
    struct Case {
        const char* what;
        RealmInfo realm;
        glm::vec4 idle, hovered;
    };
    const Case cases[] = {
        {"no characters", make_realm("A"), palette::kGold, palette::kWhite},
        {"characters", make_realm("A", 3), palette::kGreen, palette::kWhite},
        {"red flag", make_realm("A", 3, kRealmRed), palette::kRed, palette::kLightRed},
        {"down", make_realm("A", 3, kRealmDown | kRealmRed), palette::kGrey, palette::kGrey},
    };
    // The cases build up an order of precedence: having characters turns gold to green, the red
    // flag overrides the characters, and down overrides the red flag. A down realm stays grey
    // under the pointer. No realm is highlighted, so a white name can come only from the hover.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenApp s;
        s.open({c.realm});
        EXPECT_EQ(s.cell_colour(0, Column::Name), c.idle);
        s.hover_row(0, engine::Interaction::Hovered);
        s.frame();
        EXPECT_EQ(s.cell_colour(0, Column::Name), c.hovered);
        // Pressing must look like hovering, or the name would flicker back to its idle colour
        // during a click.
        s.hover_row(0, engine::Interaction::Pressed);
        s.frame();
        EXPECT_EQ(s.cell_colour(0, Column::Name), c.hovered);
        s.hover_row(0, engine::Interaction::None);
        s.frame();
        EXPECT_EQ(s.cell_colour(0, Column::Name), c.idle);
    }
}

TEST(RealmDialog, TypeAndLoadLooks) {
    struct TypeCase {
        uint32_t type;
        CellLook look;
    };
    const TypeCase types[] = {{0, {"GAMETYPE_NORMAL", palette::kYellow}}, {1, {"PVP_PARENTHESES", palette::kRed}},
                              {2, {"GAMETYPE_NORMAL", palette::kYellow}}, {3, {"PVP_PARENTHESES", palette::kRed}},
                              {4, {"GAMETYPE_NORMAL", palette::kYellow}}, {5, {"PVP_PARENTHESES", palette::kRed}},
                              {6, {"RP_PARENTHESES", palette::kGreen}},   {7, {"RP_PARENTHESES", palette::kGreen}},
                              {8, {"RPPVP_PARENTHESES", palette::kYellow}}, {9, {"GAMETYPE_NORMAL", palette::kYellow}}};
    // type_look() and load_look() are called directly, without an app or a world. Type 9 checks
    // the fallback: a number with no look of its own reads as a normal realm.
    for (const TypeCase& c : types) EXPECT_EQ(type_look(c.type), c.look) << c.type;

    // Mean 1.0 and spread 0 (one realm's statistics): the population's side of 1.0 decides.
    const LoadStats stats{1.0f, 0.0f};
    struct LoadCase {
        uint8_t flags;
        float population;
        CellLook look;
    };
    // The flagged rows drop the strongest flag one after another, which fixes the order down,
    // recommended, new, full. A population of 0.1 on the full realm would read as low if the flag
    // did not win. Without flags, 0.5 is low, 1.5 is high and exactly 1.0 is medium.
    const LoadCase loads[] = {
        {kRealmDown | kRealmRecommended, 1.0f, {"REALM_DOWN", palette::kGrey}},
        {kRealmRecommended | kRealmNew | kRealmFull, 1.0f, {"LOAD_RECOMMENDED", palette::kBlue}},
        {kRealmNew | kRealmFull, 1.0f, {"LOAD_NEW", palette::kGreen}},
        {kRealmFull, 0.1f, {"LOAD_FULL", palette::kRed}},
        {0, 0.5f, {"LOAD_LOW", palette::kGreen}},
        {0, 1.5f, {"LOAD_HIGH", palette::kRed}},
        {0, 1.0f, {"LOAD_MEDIUM", palette::kYellow}},
    };
    // The cast makes the flags print as a number; a uint8_t would be streamed as a character.
    for (const LoadCase& c : loads)
        EXPECT_EQ(load_look(make_realm("A", 0, c.flags, 0, 0, c.population), stats), c.look) << int(c.flags);
}

TEST(RealmDialog, CellsShowGlueStringsOrTheirKeys) {
    for (bool with_strings : {false, true}) {
        SCOPED_TRACE(with_strings ? "with glue strings" : "without");
        ScreenApp s;
        s.frame();  // start-up inserts the (here empty) glue strings
        // These strings must go in after the first frame, or start-up would put its empty set in
        // their place. PVP_PARENTHESES is not among them, so realm B shows the bare key in both
        // rounds.
        if (with_strings) {
            glue_strings::GlueStrings strings;
            strings.texts["REALM_DOWN"] = "Offline";
            strings.texts["RP_PARENTHESES"] = "(RP)";
            s.w.insert_resource(std::move(strings));
        }
        // Realm A is down and has characters, so sorting by name first is what keeps it in slot 0
        // and B in slot 1.
        s.realms().sort = {{{SortColumn::Name, false}, {SortColumn::Type, false}, {SortColumn::Load, false},
                            {SortColumn::Characters, false}}};
        s.open({make_realm("A", 12, kRealmDown, 6), make_realm("B", 0, 0, 1)});
        EXPECT_EQ(s.cell_text(0, Column::Type), with_strings ? "(RP)" : "RP_PARENTHESES");
        EXPECT_EQ(s.cell_colour(0, Column::Type), palette::kGreen);
        EXPECT_EQ(s.cell_text(0, Column::Load), with_strings ? "Offline" : "REALM_DOWN");
        EXPECT_EQ(s.cell_colour(0, Column::Load), palette::kGrey);
        EXPECT_EQ(s.cell_text(0, Column::Characters), "(12)");
        EXPECT_EQ(s.cell_colour(0, Column::Characters), palette::kWhite);
        EXPECT_EQ(s.cell_text(1, Column::Type), "PVP_PARENTHESES");
        // A realm without characters gets an empty cell, not "(0)".
        EXPECT_EQ(s.cell_text(1, Column::Characters), "");
    }
}

// The texts written in each frame, seen at its end.
struct Written {
    std::vector<Entity> texts;
};
void note_written(engine::Query<Entity, engine::Changed<engine::Text>> changed, engine::ResMut<Written> written) {
    // Cleared on every run, so the list covers a single frame. Without this, the writes from
    // building the dialog would still be there when the test looks for an unchanged cell.
    written.edit().texts.clear();
    for (auto [e] : changed) written.edit().texts.push_back(e);
}

TEST(RealmDialog, CellsAreWrittenOnlyWhenTheirContentChanges) {
    ScreenApp s;
    s.w.init_resource<Written>();
    // Last runs after Update, so the texts that refresh_list writes are seen in the same frame.
    s.app.add_systems(engine::Last, engine::system<&note_written>("note_written"));
    s.open(numbered(3));
    auto name_cell = [&](size_t slot) {
        for (auto [e, of, c] : s.w.query<Entity, const RowOf&, const Column&>())
            if (of.slot == slot && c == Column::Name) return e;
        return Entity{};
    };
    auto written = [&](Entity e) {
        const auto& texts = s.w.res<Written>()->texts;
        return std::find(texts.begin(), texts.end(), e) != texts.end();
    };
    s.frame();
    EXPECT_FALSE(written(name_cell(0))) << "an unchanged cell is left alone";
    // The new name still sorts before "Realm 01", so no row moves and only the name cell of slot 0
    // has new content. A name that sorted later would shift the rows and rewrite slot 1 as well.
    s.realms().realms[0].name = "Realm 00 renamed";
    s.frame();
    EXPECT_TRUE(written(name_cell(0)));
    EXPECT_FALSE(written(name_cell(1)));
}

// --- the dialog over the fixture's glue art --------------------------------------------------------

constexpr uint32_t kShotW = 800, kShotH = 600;


// Three realms in two categories: a recommended one and a down one in the first, a PvP one with
// characters in the second; the first tab shown with the recommended realm highlighted.
void open_two_tab_list(engine::ResMut<Realms> realms) {
    Realms& r = realms.edit();
    r.categories = std::vector<RealmCategory>{{"Development", 1}, {"United States", 2}};
    r.realms = {make_realm("Stormcrag", 0, kRealmRecommended, 0, 1, 0.8f), make_realm("Duskwatch", 0, kRealmDown, 6, 1),
                make_realm("Ironmere", 4, 0, 1, 2, 1.4f)};
    r.highlight = "Stormcrag";
    r.is_open = true;
}

// The class hands itself to its base as the template argument. The members data_ and update_ that
// the test uses come from that base.
class RealmDialogShot : public quarnel_app::testing::golden::InstalledScene<RealmDialogShot> {
public:
    static constexpr const char* kFolder = "quarnel-realm-dialog";
};

TEST_F(RealmDialogShot, TwoTabsOverTheGlueArtMatchTheGoldenPicture) {
    namespace golden = quarnel_app::testing::golden;
    // Declared before the app and so destroyed after it, which keeps these environment settings in
    // force for the app's whole life.
    engine::env::ScopedEnv env(golden::gpu_passthrough());
    engine::App app;
    const bool mounted = bool(quarnel_assets_test::mount_data_folder(app, *data_));
    ASSERT_TRUE(mounted) << "the fixture installation did not mount";
    app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kShotW, kShotH)));
    shaders::plugin(app);
    app.add_plugin(ui_pass::PlayerUiPlugin{});
    app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
    app.add_plugin(glue::GluePlugin{});
    app.init_resource<Realms>();
    // Startup runs ahead of the first Update, so drive_screen finds the list filled and open from
    // its first run.
    app.add_systems(engine::Startup, engine::system<&open_two_tab_list>("screen_test::open_two_tab_list"));
    app.add_systems(engine::Update, engine::system<&drive_screen>("screen_test::drive_screen"));
    app.add_systems(engine::Update, engine::system<&refresh_list>("screen_test::refresh_list").after<&drive_screen>());
    app.update();
    if (!app.world().res<engine::render::RenderCaps>()) {
        // A return inside the macro would leave only the lambda, so the return below is what ends
        // the test when there are no RenderCaps.
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    // The art arrives over several frames, and the dialog is rebuilt once it is there. The checks
    // below confirm that this many updates were enough before a picture is taken.
    for (int i = 0; i < 5; ++i) app.update();
    engine::World& w = app.world();
    ASSERT_TRUE(w.res<glue::art::GlueArt>()->help_frame) << "the fixture holds the panel art";
    std::optional<RealmListUi> ui;
    for (auto [u] : w.query<const RealmListUi&>()) ui = u;
    ASSERT_TRUE(ui);
    // Having the art loaded is not sufficient: the tree on screen could still be the plain one
    // built without it. The root's own record shows which of the two is about to be captured.
    EXPECT_TRUE(ui->with_art);

    const std::optional<engine::Image> captured = golden::capture_primary(app);
    ASSERT_TRUE(captured) << "no capture";
    const engine::Image& shot = *captured;
    // Stops on a wrong size before the pixels are compared, so a window problem is not reported as
    // a difference in the picture.
    ASSERT_EQ(std::pair(shot.desc.w, shot.desc.h), std::pair(kShotW, kShotH));
    golden::match_golden(golden::rgb_of(shot), "realm_dialog_800x600.png", update_);
}

}  // namespace
}  // namespace quarnel_app::realm_select::screen
