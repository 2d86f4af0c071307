// The addon list's widget tree built from hand-made panel states: the check box's looks, the rows,
// the scroll bar and its thumb, the unfolded chooser, the tooltips and the doubled lengths at
// scale 2; and the list of 25 addons with its scroll bar over the fixture's glue art against its
// golden picture.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/addon_list_800x600.png and commit it.
#include "quarnel_app/screens/char_select/addons_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/char_select/addons_input.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/tests/mount_data_folder.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/boot.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/offscreen_window.hpp"

namespace quarnel_app::char_select::addons {
namespace {

using engine::Entity;
using Tag = AddonsAction::Tag;
namespace widgets = glue::widgets;

// The defaults describe an addon that loads: current version and no dependencies. title, notes and
// url stay unset, so its row shows the name.
ui_script::addons::InstalledAddOn addon(std::string name, uint32_t version = 11200, std::vector<std::string> deps = {}) {
    ui_script::addons::InstalledAddOn a;
    a.name = std::move(name);
    a.interface_version = version;
    a.dependencies = std::move(deps);
    return a;
}

// An open panel over `n` addons "Addon 00" …, each enabled by default, with no character.
AddonsPanel panel_of(size_t n, uint32_t scroll = 0) {
    // No file is read here. reread() must come after the rows are filled in, since it works out
    // the state that belongs to them. scroll is stored as given, even past the last page, which
    // the row test uses.
    AddonsPanel p;
    for (size_t i = 0; i < n; ++i) p.rows.push_back(addon(fmt::format("Addon {:02}", i)));
    p.reread();
    p.open = true;
    p.scroll = scroll;
    return p;
}

// A world with the hierarchy that builders spawn into through hand-applied commands.
struct Tree {
    engine::World w;
    // Builders only record into this queue; nothing they spawn is in the world until it is
    // applied. commands refers to both the world and the queue and so is declared after them.
    engine::CommandQueue queue;
    engine::Commands commands{w, queue};
    glue::art::GlueArt art;
    // These two stores are not resources of the world. They just hand out handles, which is enough
    // for tests that compare handles and draw nothing.
    engine::Assets<engine::Image> images;
    engine::Assets<glue::add_material::AddUiMaterial> overlays;
    std::string font{kAddonsFont};

    // The hooks keep the parent and child links in step, which the searches through descendants
    // depend on.
    Tree() { engine::install_hierarchy_hooks(w); }
    // Each call adds a new image, so two pieces of art get different handles even though both
    // images are empty.
    engine::Handle<engine::Image> image() { return images.add(engine::Image{}); }
    glue::art::OverlayHandle overlay() { return overlays.add(glue::add_material::AddUiMaterial{}); }
    void give_check_art(bool grey) {
        art.check = glue::art::CheckboxArt{image(), image(), image(), overlay()};
        // The grey check is optional art. Without it a half state must be shown by tinting the
        // normal check.
        if (grey) art.grey_check = image();
    }
    // Applies the queue before it returns, so the root can be queried at once. Without strings the
    // builder uses its built-in English texts.
    Entity build(const AddonsPanel& p, float s = 1.0f, const glue_strings::GlueStrings* strings = nullptr) {
        const Entity root = spawn_panel(commands, art, strings, font, s, p);
        queue.apply(w);
        return root;
    }
    // For tests that call a single builder with commands instead of going through build().
    void apply() { queue.apply(w); }

    std::vector<Entity> with_action(const AddonsAction& a) {
        std::vector<Entity> out;
        for (auto [e, action] : w.query<Entity, const AddonsAction&>())
            if (action == a) out.push_back(e);
        return out;
    }
    size_t count_tag(Tag t) {
        size_t n = 0;
        // Compares the tag alone, so rows with different indices count together; the comparison
        // adds 0 or 1.
        for (auto [action] : w.query<const AddonsAction&>()) n += action.tag == t;
        return n;
    }
    // The main texts (not their outline copies) under `e`, depth first.
    std::vector<std::string> texts_under(Entity e) {
        std::vector<std::string> out;
        for (Entity d : engine::descendants(w, e)) {
            const engine::Text* t = w.get<engine::Text>(d);
            // Outline copies are left out so that each string is listed once, and a text without
            // spans is passed over.
            if (t && !w.get<widgets::OutlineCopy>(d) && !t->spans.empty()) {
                std::string joined;
                for (const auto& span : t->spans) joined += span.text;
                out.push_back(joined);
            }
        }
        return out;
    }
    // The entity must have a Node; the pointer is dereferenced unchecked.
    const engine::Node& node(Entity e) { return *w.get<engine::Node>(e); }
};

TEST(AddonsPanelTree, CheckBoxLooksByStateAndArt) {
    enum class Mark { None, Check, Grey, TintedCheck };
    struct Case {
        const char* art;
        BoxState state;
        std::optional<glm::vec4> plain;  // the face colour without art
        Mark mark;
    };
    // Without art the state shows in the face colour alone. The half state's colour is the middle
    // of the other two: (0.5 + 1) / 2 = 0.75, (0.5 + 0.78) / 2 = 0.64 and (0.5 + 0) / 2 = 0.25.
    const Case cases[] = {
        {"none", BoxState::Unchecked, widgets::srgb(0.5f, 0.5f, 0.5f), Mark::None},
        {"none", BoxState::Checked, widgets::srgb(1.0f, 0.78f, 0.0f), Mark::None},
        {"none", BoxState::Partly, widgets::srgb(0.75f, 0.64f, 0.25f), Mark::None},
        {"check", BoxState::Unchecked, std::nullopt, Mark::None},
        {"check", BoxState::Checked, std::nullopt, Mark::Check},
        {"check", BoxState::Partly, std::nullopt, Mark::TintedCheck},
        {"check+grey", BoxState::Partly, std::nullopt, Mark::Grey},
        {"check+grey", BoxState::Checked, std::nullopt, Mark::Check},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} state {}", c.art, int(c.state)));
        Tree t;
        if (std::string_view(c.art) != "none") t.give_check_art(std::string_view(c.art) == "check+grey");
        const Entity parent = t.w.spawn();
        // Row 3 needs no panel behind it: the builder just stores the action it is given on the
        // button.
        const Entity box = checkbox_button(t.commands, parent, t.art, AddonsAction::toggle(3), c.state,
                                           widgets::sized_node(32, 32));
        t.apply();
        EXPECT_EQ(*t.w.get<AddonsAction>(box), AddonsAction::toggle(3));
        EXPECT_TRUE(t.w.get<engine::Button>(box));
        const engine::BackgroundColor* face = t.w.get<engine::BackgroundColor>(box);
        // A plain box has neither image nor mark, so the checks on art below do not apply to it.
        if (c.plain) {
            ASSERT_TRUE(face);
            EXPECT_EQ(face->colour, *c.plain);
            EXPECT_FALSE(t.w.get<engine::ImageNode>(box));
            continue;
        }
        EXPECT_FALSE(face);
        ASSERT_TRUE(t.w.get<engine::ImageNode>(box));
        EXPECT_EQ(t.w.get<engine::ImageNode>(box)->image, t.art.check->up);
        // The pressed look is a swap of the image on the button itself, not a further child.
        EXPECT_EQ(t.w.get<widgets::ArtSwap>(box)->pressed, t.art.check->down);
        std::vector<engine::ImageNode> marks;
        // last_is_highlight is overwritten for every child, so after the loop it speaks of the
        // last one. That child is drawn on top of the check mark.
        size_t highlights = 0, last_is_highlight = 0;
        for (Entity child : engine::descendants(t.w, box)) {
            // The highlight has no ImageNode and so does not count as a mark; an unchecked box has
            // one highlight and no marks.
            if (const engine::ImageNode* img = t.w.get<engine::ImageNode>(child)) marks.push_back(*img);
            last_is_highlight = t.w.get<widgets::Hilight>(child) ? 1 : 0;
            highlights += last_is_highlight;
        }
        EXPECT_EQ(highlights, 1u);
        EXPECT_EQ(last_is_highlight, 1u) << "the highlight is the last child";
        switch (c.mark) {
            case Mark::None: EXPECT_TRUE(marks.empty()); break;
            case Mark::Check:
                ASSERT_EQ(marks.size(), 1u);
                EXPECT_EQ(marks[0].image, t.art.check->check);
                EXPECT_EQ(marks[0].colour, widgets::kFaceWhite);
                break;
            case Mark::Grey:
                ASSERT_EQ(marks.size(), 1u);
                EXPECT_EQ(marks[0].image, *t.art.grey_check);
                break;
            // The same image as a full check, told apart only by its half grey colour. This is the
            // way out when the grey check's art is missing.
            case Mark::TintedCheck:
                ASSERT_EQ(marks.size(), 1u);
                EXPECT_EQ(marks[0].image, t.art.check->check);
                EXPECT_EQ(marks[0].colour, widgets::srgb(0.5f, 0.5f, 0.5f));
                break;
        }
    }
}

TEST(AddonsPanelTree, RowsScrollBarAndThumbByListLength) {
    struct Case {
        size_t rows;
        uint32_t scroll;
        size_t shown;           // rows drawn
        bool bar;               // scroll bar built
        float thumb;            // the thumb's top at scale 1
        const char* first_row;  // the first drawn title
    };
    // At most 19 rows are drawn, and the bar appears from 20 on. The thumb's top is 342 * scroll /
    // (rows - 19): for 25 rows at 3 that is 342 * 3 / 6 = 171. A scroll of 22 is held at 342, and
    // the rows left are 25 - 22 = 3.
    const Case cases[] = {
        {0, 0, 0, false, 0, nullptr},
        {19, 0, 19, false, 0, "Addon 00"},
        {20, 0, 19, true, 0, "Addon 00"},
        {20, 1, 19, true, 342, "Addon 01"},
        {25, 3, 19, true, 171, "Addon 03"},
        {25, 22, 3, true, 342, "Addon 22"},  // a scroll past the last page still shows what is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} rows at {}", c.rows, c.scroll));
        Tree t;
        const Entity root = t.build(panel_of(c.rows, c.scroll));
        EXPECT_TRUE(t.w.get<AddonsUi>(root));
        EXPECT_EQ(t.w.get<engine::GlobalZIndex>(root)->v, 1200);
        // The number of strips and of boxes must agree, as each drawn row has one of both.
        EXPECT_EQ(t.count_tag(Tag::Row), c.shown);
        EXPECT_EQ(t.count_tag(Tag::Toggle), c.shown);
        EXPECT_EQ(t.count_tag(Tag::Band), c.bar ? 1u : 0u);
        EXPECT_EQ(t.count_tag(Tag::ScrollUp), c.bar ? 1u : 0u);
        EXPECT_EQ(t.count_tag(Tag::ScrollDown), c.bar ? 1u : 0u);
        // Always there: close and Cancel (one action), the chooser, the force-load box, the bottom row.
        EXPECT_EQ(t.count_tag(Tag::Cancel), 2u);
        EXPECT_EQ(t.count_tag(Tag::Chooser), 2u) << "the box and its arrow";
        EXPECT_EQ(t.count_tag(Tag::ForceLoad), 1u);
        EXPECT_EQ(t.count_tag(Tag::Okay) + t.count_tag(Tag::EnableAll) + t.count_tag(Tag::DisableAll), 3u);
        EXPECT_EQ(t.count_tag(Tag::Pick), 0u) << "the chooser list is folded";
        if (c.bar) {
            const Entity band = t.with_action(AddonsAction::of(Tag::Band)).at(0);
            EXPECT_TRUE(t.w.get<ScrollBand>(band));
            // The thumb is the band's one descendant, so index 0 is the thumb.
            const std::vector<Entity> kids = engine::descendants(t.w, band);
            ASSERT_EQ(kids.size(), 1u);
            EXPECT_EQ(t.node(kids[0]).top, engine::Val::px(c.thumb));
        }
        if (c.first_row) {
            // A strip's action holds the index in the whole list and not its place on the screen,
            // so the first drawn strip has the index of the scroll.
            const std::vector<Entity> strips = t.with_action(AddonsAction::row_strip(c.scroll));
            ASSERT_EQ(strips.size(), 1u);
            // The first drawn row sits at 80 for any scroll: the rows are placed by where they
            // appear, and the list moves by drawing others.
            EXPECT_EQ(t.node(strips[0]).top, engine::Val::px(80));
            EXPECT_EQ(t.texts_under(strips[0]), std::vector<std::string>{c.first_row}) << "a loadable row has no status";
        }
    }
}

TEST(AddonsPanelTree, RowsShowStatusAndTitleColourOfTheirVerdict) {
    Tree t;
    AddonsPanel p;
    // Nothing in the list is named Absent, so the first row lacks its dependency; the second is
    // older than the 11200 the others have.
    p.rows = {addon("Needy", 11200, {"Absent"}), addon("Old", 11100), addon("Fine")};
    p.rows[2].title = "Fine Title";
    // Comes after the last change to the rows, as the verdicts are worked out here and not while
    // building.
    p.reread();
    p.open = true;
    t.build(p);
    struct Want {
        uint32_t row;
        std::vector<std::string> texts;
        glm::vec4 colour;
    };
    // A title, where given, replaces the name in the row. The third row has no second text because
    // it loads.
    const Want wants[] = {{0, {"Needy", "Dependency missing"}, kTitleRed},
                          {1, {"Old", "Out of date"}, kTitleRed},
                          {2, {"Fine Title"}, kTitleGold}};
    for (const Want& want : wants) {
        const Entity strip = t.with_action(AddonsAction::row_strip(want.row)).at(0);
        EXPECT_EQ(t.texts_under(strip), want.texts);
        for (Entity d : engine::descendants(t.w, strip)) {
            const engine::Text* text = t.w.get<engine::Text>(d);
            // Only the title is compared. The status text and the outline copies may have colours
            // of their own.
            if (!text || t.w.get<widgets::OutlineCopy>(d) || text->spans.at(0).text != want.texts[0]) continue;
            EXPECT_EQ(text->spans[0].colour, widgets::srgb(want.colour.r, want.colour.g, want.colour.b));
        }
    }
}

// A title longer than its 220-wide box is cut at the box: the layout clips the title's texts to it,
// while the status beside it is not clipped.
TEST(AddonsPanelTree, ALongTitleIsClippedToItsBox) {
    Tree t;
    AddonsPanel p;
    p.rows = {addon("Needy", 11200, {"Absent"})};
    // Eighty wide letters run well past the box's 220 pixels, and nothing in the text would let it
    // break.
    p.rows[0].title = std::string(80, 'W');
    p.reread();
    p.open = true;
    t.build(p);
    // Clips exist only after a layout, which is run here directly on the world for a window of 800
    // by 600 at scale 1.
    engine::layout_ui(t.w, engine::UiViewport{{0, 0}, {800, 600}, 1.0f, true});
    const Entity strip = t.with_action(AddonsAction::row_strip(0)).at(0);
    // Outline copies are not skipped here, so they too must be clipped; otherwise a title's
    // outline would run on past its cut. The counts at the end keep the test from passing because
    // no text matched.
    size_t titles = 0, statuses = 0;
    for (Entity d : engine::descendants(t.w, strip)) {
        const engine::Text* text = t.w.get<engine::Text>(d);
        const engine::ComputedNode* node = t.w.get<engine::ComputedNode>(d);
        if (!text || !node || text->spans.empty()) continue;
        if (text->spans[0].text == *p.rows[0].title) {
            ++titles;
            ASSERT_TRUE(node->clip);
            EXPECT_EQ(node->clip->size(), glm::vec2(220, 16));
        } else if (text->spans[0].text == "Dependency missing") {
            ++statuses;
            EXPECT_FALSE(node->clip);
        }
    }
    EXPECT_GT(titles, 0u);
    EXPECT_GT(statuses, 0u);
}

TEST(AddonsPanelTree, UnfoldedChooserListsAllAndEachCharacterWithTheCurrentOneMarked) {
    Tree t;
    // The check's handle is how the marked entry is recognised further down, so some art is
    // needed.
    t.give_check_art(false);
    AddonsPanel p = panel_of(2);
    p.characters = {"Ann", "Bob"};
    // The characters must be in place before this call, which fills in the flags for them.
    p.reread();
    p.view = AddonsView::character(1);
    p.chooser_open = true;
    glue_strings::GlueStrings strings;
    // Only this one string is replaced, which shows that the first entry takes its name from the
    // strings.
    strings.texts["ALL"] = "Everyone";
    t.build(p, 1.0f, &strings);

    EXPECT_EQ(t.count_tag(Tag::Chooser), 3u) << "box, arrow and the click-catcher";
    // Of the nodes with the chooser's action, the catcher is the one with a global z index of its
    // own, and that is how the query below finds it.
    std::optional<Entity> catcher;
    for (auto [e, action, z] : t.w.query<Entity, const AddonsAction&, const engine::GlobalZIndex&>())
        if (action.tag == Tag::Chooser) catcher = e;
    ASSERT_TRUE(catcher);
    EXPECT_EQ(t.w.get<engine::GlobalZIndex>(*catcher)->v, 1205);
    // The catcher reaches from 100 percent of the window's width left of its parent to 200 percent
    // right of it, so it covers the full width wherever in the window the parent's left edge lies.
    // Its 1205 puts it above the panel's 1200.
    EXPECT_EQ(t.node(*catcher).width, engine::Val::vw(300));
    EXPECT_EQ(t.node(*catcher).left, engine::Val::vw(-100));

    const std::vector<std::pair<AddonsView, std::string>> entries = {
        {AddonsView::all(), "Everyone"}, {AddonsView::character(0), "Ann"}, {AddonsView::character(1), "Bob"}};
    for (const auto& [view, name] : entries) {
        const std::vector<Entity> found = t.with_action(AddonsAction::pick(view));
        ASSERT_EQ(found.size(), 1u) << name;
        EXPECT_EQ(t.texts_under(found[0]), std::vector<std::string>{name});
        size_t checks = 0;
        for (Entity d : engine::descendants(t.w, found[0])) {
            const engine::ImageNode* img = t.w.get<engine::ImageNode>(d);
            checks += img && img->image == t.art.check->check;
        }
        // The view is character 1, so Bob's entry has the one check mark, while the other two have
        // none.
        EXPECT_EQ(checks, view == p.view ? 1u : 0u) << name;
    }
}

TEST(AddonsPanelTree, TooltipLines) {
    ui_script::addons::InstalledAddOn bare = addon("Bare");
    ui_script::addons::InstalledAddOn full = addon("Full", 11200, {"Lib", "Core"});
    full.title = "Full Title";
    full.notes = "Does things.";
    full.url = "example.invalid/full";
    struct Case {
        const ui_script::addons::InstalledAddOn* addon;
        TooltipKind kind;
        bool partly;
        std::vector<std::string> lines;
    };
    // Lines for values that are not set are left out. The last row asks for the half state's
    // tooltip when the addon is not partly enabled: the box is still spawned, but without text.
    const Case cases[] = {
        {&bare, TooltipKind::Details, false, {"Bare"}},
        {&full, TooltipKind::Details, false, {"Full Title", "Does things.", "Dependencies: Lib, Core", "example.invalid/full"}},
        {&bare, TooltipKind::PartlyEnabled, true, {"This addon is only enabled for some characters."}},
        {&bare, TooltipKind::PartlyEnabled, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.empty() ? "no line" : c.lines[0]);
        Tree t;
        // A bare entity is enough as the row, since the tooltip just needs a parent.
        const Entity row = t.w.spawn();
        const Entity tip = spawn_tooltip(t.commands, row, t.art, nullptr, t.font, *c.addon, c.kind, c.partly, 1.0f);
        t.apply();
        EXPECT_EQ(t.w.get<engine::ChildOf>(tip)->parent, row);
        EXPECT_EQ(t.w.get<engine::GlobalZIndex>(tip)->v, 1220);
        // 220 wide from -234 ends at -14, so the tooltip stands left of the row with a gap of 14.
        EXPECT_EQ(t.node(tip).left, engine::Val::px(-234));
        EXPECT_EQ(t.node(tip).width, engine::Val::px(220));
        EXPECT_TRUE(t.w.get<engine::BackgroundColor>(tip)) << "the plain face without tooltip art";
        EXPECT_EQ(t.texts_under(tip), c.lines);
    }
}

TEST(AddonsPanelTree, AtScaleTwoEveryLengthDoubles) {
    Tree t;
    // Twenty rows at scroll 1 is the last page, so the thumb is at its lowest and row 2 is the
    // second one drawn.
    const AddonsPanel p = panel_of(20, 1);
    t.build(p, 2.0f);
    const Entity strip = t.with_action(AddonsAction::row_strip(2)).at(0);
    EXPECT_EQ(t.node(strip).left, engine::Val::px(74));
    // At scale 1 the second row is at 100, 20 below the first row's 80.
    EXPECT_EQ(t.node(strip).top, engine::Val::px(200));
    EXPECT_EQ(t.node(strip).width, engine::Val::px(1040));
    const Entity box = t.with_action(AddonsAction::toggle(2)).at(0);
    EXPECT_EQ(t.node(box).top, engine::Val::px(184));
    const Entity band = t.with_action(AddonsAction::of(Tag::Band)).at(0);
    EXPECT_EQ(t.node(band).height, engine::Val::px(716));
    // The thumb's lowest place, 342, doubled. The band of 716 less this leaves 32 for the thumb,
    // twice its 16.
    EXPECT_EQ(t.node(engine::descendants(t.w, band).at(0)).top, engine::Val::px(684));
    // The title's font: its size at scale 1 times the scale.
    for (Entity d : engine::descendants(t.w, strip)) {
        const engine::Text* text = t.w.get<engine::Text>(d);
        if (text && !t.w.get<widgets::OutlineCopy>(d)) {
            // 15 at scale 1. The font has to grow with the boxes, or the titles would look small
            // in them.
            EXPECT_EQ(t.w.get<engine::TextFont>(d)->font_size, 30.0f);
        }
    }
}

// --- the picture -----------------------------------------------------------------------------------

constexpr uint32_t kShotW = 800, kShotH = 600;


// Loads the glue art once the game data is mounted, as the character list does.
void load_art(screen::SelectArt art) {
    // This runs in every frame, and the world assets may not be there yet; then the frame is
    // passed over.
    if (art.world_assets) art.art->ensure_loaded(**art.world_assets, *art.images, *art.overlays);
}

// Passes itself to the base as a template argument, so that the base can reach kFolder. data_ and
// update_, which the test uses, come from that base.
class AddonListShot : public quarnel_app::testing::golden::InstalledScene<AddonListShot> {
public:
    static constexpr const char* kFolder = "quarnel-addon-list";
};

TEST_F(AddonListShot, TwentyFiveAddonsWithAScrollBarMatchTheGoldenPicture) {
    namespace golden = quarnel_app::testing::golden;
    // Declared before the environment scope that names it, so it outlives that scope at the end of
    // the test.
    quarnel_app_test::TempDir home;
    // The lambda adds the home folder to the variables the graphics side needs, so that a single
    // scope sets them together. The enable file's path below depends on it.
    engine::env::ScopedEnv env([&] {
        golden::EnvVars vars = golden::gpu_passthrough();
        vars.emplace_back("QUARNEL_HOME", home.str());
        return vars;
    }());
    // Twenty-five addons: a few with a missing dependency, one out of date, one disabled by default,
    // and a split between the two characters.
    for (int i = 0; i < 25; ++i) {
        std::string toc = fmt::format("## Title: Addon {:02}\n## Interface: {}\n", i, i == 4 ? 11100 : 11200);
        if (i == 2) toc += "## Dependencies: Absent\n";
        if (i == 6) toc += "## DefaultState: disabled\n";
        quarnel_app_test::spit(home.path() / "AddOns" / fmt::format("Addon{:02}", i) / fmt::format("Addon{:02}.toc", i),
                               toc);
    }
    // Bob has no file and falls back to enabled, so this addon shows the half state.
    quarnel_app_test::spit(*local_state::addons_state_path("Realm", "Ann"), "Addon08: disabled\n");

    engine::App app;
    const bool mounted = bool(quarnel_assets_test::mount_data_folder(app, *data_));
    ASSERT_TRUE(mounted) << "the fixture installation did not mount";
    app.add_plugins(quarnel_world::boot::tuned_default_plugins(quarnel_fixtures::offscreen_window(kShotW, kShotH)));
    shaders::plugin(app);
    app.add_plugin(ui_pass::PlayerUiPlugin{});
    app.add_plugin(std::make_unique<ui_text::engine::gpu::UiTextPlugin>());
    app.add_plugin(glue::GluePlugin{});
    app.world().insert_resource(AddonsPanel{});
    app.add_systems(engine::Update, engine::system<&load_art>("addons_panel_test::load_art"));
    // Runs after the art is loaded, so that the tree is not built without art that the same frame
    // brings in.
    app.add_systems(engine::Update, engine::system<&drive_addons_panel>("addons_panel_test::drive_addons_panel")
                                        .after<&load_art>());
    // One update before the checks: it makes the render resources and loads the art, on which the
    // next two depend.
    app.update();
    if (!app.world().res<engine::render::RenderCaps>()) {
        // A return inside the lambda would leave just the lambda, so the test returns by itself on
        // the next line.
        [&] { QUARNEL_NO_GPU("the render plug-in made none"); }();
        return;
    }
    engine::World& w = app.world();
    // Without the art the panel would be drawn with plain faces, and the comparison would fail for
    // a reason hard to see in the picture.
    ASSERT_TRUE(w.res<glue::art::GlueArt>()->help_frame) << "the fixture holds the panel art";
    w.res_mut<AddonsPanel>()->open_for("Realm", {"Ann", "Bob"});
    // Set after open_for(), because opening puts the scroll back to 0.
    w.res_mut<AddonsPanel>()->scroll = 2;
    ASSERT_EQ(w.res<AddonsPanel>()->rows.size(), 25u);
    // The tree is built in the first of these updates; the picture is taken only after several
    // more have laid it out and drawn it.
    for (int i = 0; i < 5; ++i) app.update();
    ASSERT_TRUE(w.res<AddonsPanel>()->root);

    const std::optional<engine::Image> captured = golden::capture_primary(app);
    ASSERT_TRUE(captured) << "no capture";
    const engine::Image& shot = *captured;
    // Checked before the comparison, so that a wrong size is reported as such and not as differing
    // pixels.
    ASSERT_EQ(std::pair(shot.desc.w, shot.desc.h), std::pair(kShotW, kShotH));
    golden::match_golden(golden::rgb_of(shot), "addon_list_800x600.png", update_);
}

}  // namespace
}  // namespace quarnel_app::char_select::addons
