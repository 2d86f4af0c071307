// The start menu's widget tree on a headless app: one button for every action, the zone list's
// order, and the refresh that lights, greys, hides and re-seats the buttons, turns the race faces
// and names the pick and the rung's goal, writing only what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ui/tests/ui_app.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/glue_art_files.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace skarrow_menu_screen_test {
namespace {

namespace sk = quarnel_app::skarrow;
namespace menu = quarnel_app::skarrow::menu;
namespace widgets = quarnel_app::glue::widgets;
using quarnel_app::entities::Creatures;
using quarnel_app::glue::art::GlueArt;
using sk::MenuAction;
using sk::Selection;
using Kind = sk::MenuAction::Kind;

// Looks for three classes: Warrior human male and female, Hunter tauren male, Druid troll male.
Creatures catalog() {
    Creatures c;
    // One id serves as the display, as its extended info and as the key of the appearance, so the
    // lookup from a class look to its race and sex resolves. Looks that are not added here have no
    // race, which leaves their classes without a choice.
    auto add = [&](std::size_t cls, std::size_t at, std::uint8_t race, std::uint8_t sex) {
        const std::uint32_t id = sk::data::CLASSES[cls].looks[at];
        c.catalog.displays[id].extended_display_info_id = id;
        c.catalog.appearances[id].race = race;
        c.catalog.appearances[id].sex = sex;
    };
    add(0, 0, 1, 0);
    add(0, 1, 1, 1);
    add(2, 0, 6, 0);
    add(8, 0, 8, 0);
    return c;
}

// What the refresh wrote in the frame: counted after it, by a system that sees the changes.
struct Writes {
    int texts = 0, nodes = 0, locks = 0, greys = 0, visibility = 0, faces = 0;
    int total() const { return texts + nodes + locks + greys + visibility + faces; }
};
// Runs after the refresh in the chain, so it sees the changes of the same frame. The whole record
// is replaced each time, which means it tells about the latest frame only and does not add up.
// Images are counted only on race faces.
void count_writes(engine::ResMut<Writes> out, engine::Query<engine::Entity, engine::Changed<engine::Text>> texts,
                  engine::Query<engine::Entity, engine::Changed<engine::Node>> nodes,
                  engine::Query<engine::Entity, engine::Changed<widgets::LockHighlight>> locks,
                  engine::Query<engine::Entity, engine::Changed<widgets::GlueDisabled>> greys,
                  engine::Query<engine::Entity, engine::Changed<engine::Visibility>> visibility,
                  engine::Query<engine::Entity, engine::Changed<engine::ImageNode>, engine::With<menu::RaceFace>> faces) {
    *out = Writes{int(texts.count()), int(nodes.count()), int(locks.count()), int(greys.count()),
                  int(visibility.count()), int(faces.count())};
}

struct Screen {
    engine::App app;
    engine::World& w = app.world();

    // `atlas`: the races atlas is there (a 256 × 256 image).
    explicit Screen(bool atlas, bool creatures = true) {
        // The hooks go in before anything is spawned, since label() below relies on the Children
        // lists of the buttons.
        engine::install_hierarchy_hooks(w);
        GlueArt art;
        // Only a handle and a size are given, with no image behind them. The size is enough to
        // work out the rectangles of the faces.
        if (atlas) art.races = quarnel_app::glue::art::SizedImage{engine::Handle<engine::Image>::fixed(7), {256, 256}};
        app.insert_resource(std::move(art));
        app.insert_resource(Selection{});
        app.insert_resource(Writes{});
        if (creatures) app.insert_resource(catalog());
        // Calls the_screen directly, so these tests need neither game data nor loaded art. The
        // tree is built in Startup and is there when the refresh first runs.
        app.add_systems(engine::Startup, engine::system("build", [](engine::Commands commands, engine::Res<GlueArt> art) {
                            const engine::Entity root = commands.spawn(sk::hud::MenuRoot{}, engine::Node{}).id();
                            menu::the_screen(commands, root, *art, "font.ttf");
                        }));
        app.add_systems(engine::Update, std::move(engine::group(menu::make_refresh_menu_ui(),
                                                                engine::system<&count_writes>("count_writes"))
                                                      .chain()));
        // The first update both builds the tree and refreshes it once, so a test starts from a
        // screen that already shows the default selection.
        app.update();
    }
    Selection& selection() { return *w.res_mut<Selection>(); }
    // Looks up the position of the race and sex among the looks of the class, then sets it through
    // the menu's own function. A pair the class does not have in the catalog, such as class 0 with
    // race 6, makes value() throw.
    void pick(std::size_t cls, std::uint8_t race, std::uint8_t sex) {
        const auto looks = menu::all_looks(catalog().catalog);
        menu::set(selection(), looks, cls, menu::find(looks[cls], race, sex).value());
    }
    // Finds the button by comparing whole actions, kind and number together. If none matches, the
    // test fails and an empty entity is returned.
    engine::Entity button(MenuAction a) {
        for (auto [e, action] : w.query<engine::Entity, const MenuAction&>())
            if (action == a) return e;
        ADD_FAILURE() << "no button";
        return {};
    }
    bool lit(MenuAction a) { return w.get<widgets::LockHighlight>(button(a))->v; }
    bool greyed(MenuAction a) { return w.get<widgets::GlueDisabled>(button(a))->v; }
    engine::Visibility visibility(MenuAction a) { return *w.get<engine::Visibility>(button(a)); }
    const engine::Node& node(MenuAction a) { return *w.get<engine::Node>(button(a)); }
    // The caption is a child of the button, told apart from its other children by HoverLabel. Its
    // visibility is separate from that of the button.
    engine::Visibility label(MenuAction a) {
        for (const engine::Entity child : *w.get<engine::Children>(button(a)))
            if (w.get<widgets::HoverLabel>(child)) return *w.get<engine::Visibility>(child);
        ADD_FAILURE() << "no label";
        return {};
    }
    template <class Marker>
    const engine::TextSpan& text() {
        for (auto [t] : w.query<const engine::Text&, engine::With<Marker>>()) return t.spans.at(0);
        // Static, so that the reference returned when no text has the marker outlives the call.
        // Its odd wording makes such a comparison fail with a readable message.
        static const engine::TextSpan none{"<none>"};
        return none;
    }
    // Gives no value both when the race has no face and when its image has no rectangle, so a test
    // that expects a rectangle fails in either case.
    std::optional<engine::URect> face(std::uint8_t race) {
        for (auto [f, img] : w.query<const menu::RaceFace&, const engine::ImageNode&>())
            if (f.race == race) return img.rect;
        return std::nullopt;
    }
    const Writes& writes() { return *w.res<Writes>(); }
};

TEST(MenuScreen, HoldsOneButtonForEveryAction) {
    Screen s(false);
    std::map<std::pair<Kind, std::size_t>, int> seen;
    // Race and sex actions carry their number in payload and the others in index, so the key takes
    // whichever one tells the buttons of that kind apart.
    for (auto [a] : s.w.query<const MenuAction&>()) ++seen[{a.kind, a.kind == Kind::Race || a.kind == Kind::Sex ? a.payload : a.index}];
    std::map<std::pair<Kind, std::size_t>, int> want;
    for (std::size_t r = 1; r <= 8; ++r) want[{Kind::Race, r}] = 1;
    for (std::size_t x = 0; x < 2; ++x) want[{Kind::Sex, x}] = 1;
    for (std::size_t n = 0; n < 9; ++n) want[{Kind::Class, n}] = 1;
    for (std::size_t z = 0; z < 17; ++z) want[{Kind::Zone, z}] = 1;
    for (std::size_t d = 0; d < 4; ++d) want[{Kind::Rung, d}] = 1;
    want[{Kind::Randomize, 0}] = want[{Kind::Start, 0}] = 1;
    // Comparing the whole maps catches a missing button, an extra one and a doubled one, which
    // would count 2.
    EXPECT_EQ(seen, want);
    // The zone rows sit in the list's order.
    const auto order = menu::zone_order();
    // Rows are 36 px apart starting at 44: the first stands at 44 and the seventeenth at 44 + 36 ×
    // 16 = 620.
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(s.node(MenuAction::zone(order[i])).top, engine::Val::px(44 + 36 * float(i))) << i;
}

TEST(MenuScreen, ZonesAreListedByLowestLevelThenName) {
    const auto order = menu::zone_order();
    std::vector<std::size_t> sorted(order.begin(), order.end());
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the order must read 0, 1, 2 and so on, which proves that no zone is listed twice or
    // left out.
    for (std::size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i], i);
    // Starts from the largest value, so a zone with no foes would count as the highest and belong
    // at the end of the list.
    auto lowest = [](std::size_t z) {
        std::uint32_t lo = ~0u;
        for (const auto& f : sk::data::roster(z).foes) lo = std::min(lo, f.level);
        return lo;
    };
    for (std::size_t i = 1; i < order.size(); ++i) {
        const auto a = order[i - 1], b = order[i];
        // Neighbours must rise strictly: first by lowest level, then by name where the levels are
        // equal.
        EXPECT_TRUE(lowest(a) < lowest(b) || (lowest(a) == lowest(b) && sk::data::MAPS[a].name < sk::data::MAPS[b].name))
            << sk::data::MAPS[a].name << " before " << sk::data::MAPS[b].name;
    }
    const auto& foes = sk::data::roster(order[0]).foes;
    std::uint32_t hi = 0;
    for (const auto& f : foes) hi = std::max(hi, f.level);
    // A zone whose foes share one level shows just that number, otherwise both ends: levels 5 to 9
    // read "5-9". Two spaces set it apart from the region.
    const std::string range = hi == lowest(order[0]) ? std::to_string(hi) : std::to_string(lowest(order[0])) + "-" + std::to_string(hi);
    EXPECT_EQ(menu::zone_detail(order[0]), "Level " + range + "  " + std::string(sk::data::MAPS[order[0]].region));
}

TEST(MenuScreen, MirrorsAPickInLightsNameColourAndGoal) {
    Screen s(false);
    // Before a pick there is a zone and a rung, both the first, but no class. Start therefore
    // stays grey and the name is empty in its default gold.
    EXPECT_TRUE(s.greyed(MenuAction::start()));
    EXPECT_EQ(s.text<menu::PickName>().text, "");
    EXPECT_EQ(s.text<menu::PickName>().colour, widgets::kGlueGold);
    EXPECT_EQ(s.text<menu::RungBlurb>().text, "Survive fifteen minutes.");
    EXPECT_EQ(s.text<menu::RungBlurb>().colour, widgets::srgb(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(s.lit(MenuAction::zone(0)));
    EXPECT_TRUE(s.lit(MenuAction::rung(0)));
    EXPECT_FALSE(s.lit(MenuAction::class_(0)));

    s.pick(0, 1, 0);
    s.selection().map = 4;
    s.selection().difficulty = 2;
    s.app.update();
    EXPECT_FALSE(s.greyed(MenuAction::start()));
    EXPECT_FALSE(s.greyed(MenuAction::randomize()));
    EXPECT_EQ(s.text<menu::PickName>().text, "Human Warrior");
    // The colour is packed with red in the high byte, then green, then blue, and each byte is
    // divided by 255. 0xFF8000, for instance, gives 1, about 0.5 and 0.
    const std::uint32_t c = sk::data::CLASSES[0].colour;
    EXPECT_EQ(s.text<menu::PickName>().colour,
              widgets::srgb(float(c >> 16 & 0xFF) / 255, float(c >> 8 & 0xFF) / 255, float(c & 0xFF) / 255));
    EXPECT_EQ(s.text<menu::RungBlurb>().text, sk::data::DIFFICULTIES[2].goal);
    EXPECT_EQ(s.text<menu::RungBlurb>().colour, widgets::srgb(0.5f, 0.5f, 0.5f));
    const MenuAction on[] = {MenuAction::race(1), MenuAction::sex(0), MenuAction::class_(0), MenuAction::zone(4),
                             MenuAction::rung(2)};
    // Zone 0 and rung 0 were lit before the pick, so these also check that the refresh puts out
    // the old lights and does not merely add new ones.
    const MenuAction off[] = {MenuAction::race(2), MenuAction::sex(1), MenuAction::class_(1), MenuAction::zone(0),
                              MenuAction::rung(0)};
    for (const MenuAction& a : on) EXPECT_TRUE(s.lit(a)) << int(a.kind);
    for (const MenuAction& a : off) EXPECT_FALSE(s.lit(a)) << int(a.kind);

    // Quiet frames write nothing.
    s.app.update();
    s.app.update();
    // The counts cover the second quiet frame alone. The refresh has to compare before it writes,
    // as touching a widget with the value it already has could mark it as changed.
    EXPECT_EQ(s.writes().total(), 0);
}

TEST(MenuScreen, ARaceHidesTheClassesWithoutItAndTheGridClosesUp) {
    Screen s(false);
    // Where a class button sits in the grid, or nothing when it is taken out of the layout.
    auto seat = [&](std::size_t n) -> std::optional<std::pair<float, float>> {
        const engine::Node& node = s.node(MenuAction::class_(n));
        if (node.display == engine::Display::None) return std::nullopt;
        return std::pair{node.left.v, node.top.v};
    };
    // Three columns at a pitch of 52 px. Class 5, for example, is in column 5 % 3 = 2 and row 5 /
    // 3 = 1, which puts it at (104, 52).
    for (std::size_t n = 0; n < 9; ++n) EXPECT_EQ(seat(n), (std::pair{float(n % 3) * 52, float(n / 3) * 52})) << n;
    // Races no class offers are hidden: the catalog has humans, taurens and trolls only.
    for (std::uint8_t r = 1; r <= 8; ++r)
        EXPECT_EQ(s.visibility(MenuAction::race(r)), r == 1 || r == 6 || r == 8 ? engine::Visibility::Inherited
                                                                                  : engine::Visibility::Hidden)
            << int(r);

    s.pick(2, 6, 0);
    s.app.update();
    // Only class 2 has a tauren look in the catalog, so it alone remains and moves from its usual
    // (104, 0) to the first seat.
    for (std::size_t n = 0; n < 9; ++n) EXPECT_EQ(seat(n).has_value(), n == 2) << n;
    EXPECT_EQ(seat(2), (std::pair{0.0f, 0.0f}));

    s.pick(8, 8, 0);
    // The pick goes straight from one race to another, so class 8 has to come back and class 2 has
    // to leave in the same refresh. Class 8 moves from (104, 104) to the first seat.
    s.app.update();
    EXPECT_EQ(seat(8), (std::pair{0.0f, 0.0f}));
    EXPECT_FALSE(seat(0));
}

TEST(MenuScreen, WithoutTheCatalogNothingIsHidden) {
    Screen s(false, false);
    s.selection().class_ = 0;
    // There is no catalog to take looks from, so the selection is filled in by hand, and its
    // revision is raised along with it.
    s.selection().looks = {{1, 6, 0}};
    s.selection().look = 0;
    s.selection().revision += 1;
    s.app.update();
    // Without a catalog nothing is known of which class offers which race. All buttons therefore
    // stay, even though a class and a look are chosen.
    for (std::uint8_t r = 1; r <= 8; ++r) EXPECT_EQ(s.visibility(MenuAction::race(r)), engine::Visibility::Inherited);
    for (std::size_t n = 0; n < 9; ++n) EXPECT_EQ(s.node(MenuAction::class_(n)).display, engine::Display::Flex);
}

TEST(MenuScreen, FacesFollowTheSexAndLabelsTheHover) {
    Screen s(true);
    // The atlas is cut into cells of 64 px, four to a row. The human female lies 128 px, two rows,
    // below the human male, and the orc female fills the last cell of the last row.
    const engine::URect human_male{{0, 0}, {64, 64}}, human_female{{0, 128}, {64, 192}}, orc_female{{192, 192}, {256, 256}};
    EXPECT_EQ(s.face(1), human_male);
    EXPECT_EQ(s.label(MenuAction::race(1)), engine::Visibility::Hidden);

    s.pick(0, 1, 1);
    s.app.update();
    EXPECT_EQ(s.face(1), human_female);
    // Faces turn to the chosen sex for the other races too, not only for the one picked.
    EXPECT_EQ(s.face(2), orc_female);
    EXPECT_EQ(s.label(MenuAction::race(1)), engine::Visibility::Inherited) << "the selected icon shows its caption";
    EXPECT_EQ(s.label(MenuAction::race(6)), engine::Visibility::Hidden);

    *s.w.get_mut<engine::Interaction>(s.button(MenuAction::race(6))) = engine::Interaction::Hovered;
    s.app.update();
    EXPECT_EQ(s.label(MenuAction::race(6)), engine::Visibility::Inherited);
    *s.w.get_mut<engine::Interaction>(s.button(MenuAction::race(6))) = engine::Interaction::None;
    s.app.update();
    EXPECT_EQ(s.label(MenuAction::race(6)), engine::Visibility::Hidden);

    s.pick(0, 1, 0);
    s.app.update();
    EXPECT_EQ(s.face(1), human_male);

    // Without the atlas the icons have no faces to tell them apart, so an icon neither selected
    // nor hovered still shows its caption.
    Screen bare(false);
    EXPECT_EQ(bare.label(MenuAction::race(6)), engine::Visibility::Inherited) << "captions stay without the atlas";
}

// At the design height the zone list's header stands centred over the list, and every zone row,
// the seventeenth too, lies inside the frame clear of its bottom border.
TEST(MenuScreen, TheZoneFrameCentresItsHeaderAndHoldsEveryRow) {
    engine::ui_test::UiApp ui({1024, 768});
    ui.w.insert_resource(GlueArt{});
    ui.app.add_systems(engine::Startup, engine::system("build", [](engine::Commands commands, engine::Res<GlueArt> art) {
                           // The root has to span the window, or the screen below it would not be
                           // laid out at the full design height.
                           engine::Node cover;
                           cover.position = engine::PositionType::Absolute;
                           cover.width = cover.height = engine::Val::percent(100);
                           const engine::Entity root = commands.spawn(sk::hud::MenuRoot{}, cover).id();
                           menu::the_screen(commands, root, *art, "font.ttf");
                       }));
    ui.app.update();
    // Packs the computed box into one vector: x and y are the top left corner, z the width and w
    // the height. The checks below add w to y to get a bottom edge.
    const auto rect = [&](engine::Entity e) {
        const auto& c = ui.node(e);
        return glm::vec4(c.position, c.size);
    };
    std::optional<engine::Entity> frame;
    std::vector<glm::vec4> rows;
    for (auto [e, action, parent] : ui.w.query<engine::Entity, const MenuAction&, const engine::ChildOf&>())
        if (action.kind == Kind::Zone) {
            // The rows hang directly under the frame, so the parent of a row is the frame to
            // measure.
            frame = parent.parent;
            rows.push_back(rect(e));
        }
    ASSERT_TRUE(frame);
    ASSERT_EQ(rows.size(), sk::data::MAPS.size());
    const glm::vec4 box = rect(*frame);
    for (const glm::vec4& r : rows) {
        EXPECT_GE(r.y, box.y);
        // The bottom 9 px of the frame belong to its border. The last row is the one most likely
        // to reach them.
        EXPECT_LE(r.y + r.w, box.y + box.w - 9) << "a row runs into the frame's bottom border";
    }
    std::optional<glm::vec4> header;
    for (auto [e, t] : ui.w.query<engine::Entity, const engine::Text&, engine::With<engine::TextShadow>>())
        if (!t.spans.empty() && t.spans[0].text == "Choose a Zone") header = rect(e);
    ASSERT_TRUE(header);
    // A text that was not measured would have no width, and its middle would then say nothing
    // about the centring.
    EXPECT_GT(header->z, 0.0f);
    // Compares the two middles, x plus half the width, and lets them differ by one pixel for
    // rounding.
    EXPECT_NEAR(header->x + header->z / 2, box.x + box.z / 2, 1.0f);
}

// The build system over the fixture installation's glue art: once, for one root, with game data.
TEST(MenuScreen, BuildsOnceUnderTheOneRootWhenThereIsGameData) {
    struct Case {
        const char* name;
        bool data;
        int roots;
        bool built;
    };
    // The system must hold back both when there is no game data and when the root is not the only
    // one. In the last case the data is there, so the second root alone stops it.
    const Case cases[] = {{"one root", true, 1, true}, {"no game data", false, 1, false}, {"two roots", true, 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        quarnel_fixtures::MemoryChain chain;
        chain.archive("interface.MPQ", quarnel_fixtures::installation::glue_art_files());
        engine::App app;
        engine::World& w = app.world();
        engine::install_hierarchy_hooks(w);
        // Both asset stores are set up before the system runs, since the art comes in as images
        // and the highlights are drawn with the additive material.
        engine::init_asset<engine::Image>(w);
        engine::init_asset<quarnel_app::glue::add_material::AddUiMaterial>(w);
        if (k.data) app.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        app.insert_resource(GlueArt{});
        app.insert_resource(sk::hud::HudFont{"font.ttf"});
        for (int i = 0; i < k.roots; ++i) w.spawn(sk::hud::MenuRoot{}, engine::Node{});
        app.add_systems(engine::Update, menu::make_build_menu());
        app.update();
        // The second update is there to catch a repeated build, which would leave 84 buttons
        // instead of 42.
        app.update();
        // 8 races, 2 sexes, 9 classes, 17 zones, 4 rungs, and the randomize and start buttons make
        // 42.
        EXPECT_EQ(w.query<const MenuAction&>().count(), k.built ? 42u : 0u);
        EXPECT_EQ((w.query<engine::Entity, engine::With<menu::MenuBuilt>>().count()), k.built ? 1u : 0u);
        // A build that is held back must not load the art either, so the flag follows the outcome.
        EXPECT_EQ(w.res<GlueArt>()->loaded, k.built);
        if (!k.built) continue;
        // The art is in: pictures on the icons, the zone rows' highlights, the framed zone list.
        for (auto [f, img] : w.query<const menu::RaceFace&, const engine::ImageNode&>()) EXPECT_TRUE(img.rect) << int(f.race);
        using Overlay = engine::MaterialNode<quarnel_app::glue::add_material::AddUiMaterial>;
        // The terms of the sum below are zones, races, sexes, classes, rungs and the two glue
        // buttons. Asking for the material as well as the marker leaves out a highlight whose
        // picture did not load.
        const auto hilights = w.query<engine::Entity, engine::With<widgets::Hilight>, engine::With<Overlay>>().count();
        EXPECT_EQ(hilights, 17u + 8 + 2 + 9 + 4 + 2)
            << "17 zone rows, the icons' and the glue buttons' highlights";
        EXPECT_EQ(w.query<const quarnel_app::glue::backdrop::BackdropRig&>().count(), 1u);
    }
}

}  // namespace
}  // namespace skarrow_menu_screen_test
