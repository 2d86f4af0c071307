// The cover's node tree over a generated installation: what start-up spawns with and without the
// game's files, the art put on the backdrop once per load, the bar, and the blackout's looks.
#include <gtest/gtest.h>

#include <functional>

#include "quarnel_app/tests/screens/loading_screen/cover_app.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "tests/fixtures/installation/loading_art.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace loading_screen_cover_tree_test {
namespace {

using namespace quarnel_app::loading_screen;
using namespace quarnel_app::loading_screen::testing;
namespace inst = quarnel_fixtures::installation;
namespace net = quarnel_app::net;
using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::MemoryChain;
using quarnel_fixtures::NamedBytes;

// Builds an installation in memory from a chosen mix of four files, runs one frame so the plug-in
// spawns its nodes, and reads them back by their marker components. Installed does this for the
// later tests and puts a map catalog in first; the start-up test builds its own CoverApp because
// one of its rows has no chain. After that a test edits LoadingScreen or sends a message, runs a
// frame, and compares the nodes with the resource. The flags combine by OR, and All is 1 + 2 + 4 +
// 8 = 15.
enum Files : unsigned { Table = 1, Art = 2, Border = 4, Fill = 8, All = 15 };

std::vector<NamedBytes> files(unsigned which) {
    std::vector<NamedBytes> out;
    if (which & Table) out.push_back(inst::loading_screens_file());
    for (auto& [path, bytes] : inst::loading_art_files()) {
        // Whatever is neither the screen art nor the border counts as Fill, so a further file in
        // loading_art_files() would come and go with that flag.
        const unsigned kind = path == inst::kLoadingScreenArt ? Art : path == inst::kLoadingBarBorder ? Border : Fill;
        if (which & kind) out.emplace_back(path, bytes);
    }
    return out;
}

// Gives 0 instead of failing when nothing matches, which lets a test check that a node is absent.
template <class Marker>
size_t count(engine::World& w) {
    return w.query<engine::Entity, engine::With<Marker>>().count();
}

// Expects a lone match and hands out the component by reference; the tests read it before the next
// frame and fetch it again afterwards.
template <class C, class Marker>
const C& the(engine::World& w) {
    auto one = w.query<const C&, engine::With<Marker>>().single();
    EXPECT_TRUE(one.has_value());
    return std::get<0>(*one);
}
// The node's own setting, not what ends up on screen: a bar can read Inherited while the root is
// Hidden.
template <class Marker>
engine::Visibility visibility(engine::World& w) {
    return the<engine::Visibility, Marker>(w);
}
template <class Marker>
const engine::ImageNode& image(engine::World& w) {
    return the<engine::ImageNode, Marker>(w);
}
template <class Marker>
const engine::Node& node(engine::World& w) {
    return the<engine::Node, Marker>(w);
}
template <class Marker>
int32_t global_z(engine::World& w) {
    return the<engine::GlobalZIndex, Marker>(w).v;
}

// A cover over an installation with these files, the map catalog naming map 0's screen and map 5's
// missing one, started up.
struct Installed {
    // Must stay above c: members are initialised in declaration order, and c takes chain.shared().
    MemoryChain chain;
    CoverApp c;
    explicit Installed(unsigned which = All) : chain(files(which)), c(chain.shared()) {
        auto maps = std::make_shared<quarnel_formats::maps::MapCatalog>();
        // Map 5 points at screen 77, for which the table has no row, so the lookup fails with all
        // the files present.
        maps->loading_screens = {{0, inst::kLoadingScreenId}, {5, 77}};
        c.w.insert_resource(quarnel_world::terrain::MapCatalogRes{maps});
        // The first frame runs start-up, so the catalog has to be in the world before it.
        c.frame();
    }
};

TEST(LoadingCoverTree, StartUpSpawnsWhatTheInstallationAllows) {
    struct Case {
        const char* name;
        std::optional<unsigned> files;  // none: no installation
        // full_tree covers backdrop, tip, fill and border together. fill_texture is compared only
        // when the tree is full, which is why the row without a border says false although its
        // Fill file is there.
        bool full_tree, catalogued, fill_texture;
        const char* log;
    };
    const Case cases[] = {
        {"no installation", std::nullopt, false, false, false, nullptr},
        {"no bar border", Table | Art | Fill, false, true, false,
         "loading bar textures missing — plain black cover, no art"},
        {"no fill texture", Table | Art | Border, true, true, false, nullptr},
        {"no LoadingScreens.dbc", Art | Border | Fill, true, false, true,
         "LoadingScreens.dbc unavailable — plain black cover, no art: "},
        {"everything", All, true, true, true, "LoadingScreens.dbc: 1 screens catalogued"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The log is shared between rows, and the check below wants exactly one line from this
        // row.
        engine::log::clear_recent();
        std::optional<MemoryChain> chain;
        if (k.files) chain.emplace(files(*k.files));
        CoverApp c(chain ? chain->shared() : nullptr);
        c.frame();
        EXPECT_EQ(count<LoadingRoot>(c.w), 1u);
        EXPECT_EQ(visibility<LoadingRoot>(c.w), engine::Visibility::Hidden);
        EXPECT_EQ(global_z<LoadingRoot>(c.w), 1000);
        // All four or none: a missing border must not leave a partial tree behind.
        for (size_t n : {count<LoadingBackdrop>(c.w), count<LoadingTip>(c.w), count<LoadingBarFill>(c.w),
                         count<LoadingBarBorder>(c.w)})
            EXPECT_EQ(n, k.full_tree ? 1u : 0u);
        // The catalog does not depend on the tree: without the border it is still loaded, though
        // no node can show its art.
        EXPECT_EQ(c.w.res<LoadingScreenCatalogRes>() != nullptr, k.catalogued);
        if (k.full_tree) {
            EXPECT_EQ(image<LoadingBarFill>(c.w).image.valid(),
                      k.fill_texture)
                << "a missing fill texture leaves the plain white quad";
            EXPECT_EQ(image<LoadingBarFill>(c.w).colour, glm::vec4(1));
        }
        if (k.log) {
            EXPECT_EQ(log_lines_with(k.log), 1u);
        }
    }
}

TEST(LoadingCoverTree, MapArtShowsOncePerLoadAndAMissingOneStaysBlack) {
    Installed i;
    CoverApp& c = i.c;
    c.send(net::WorldportMessage{std::nullopt, 0, 0, 0, 0, 0, 0});
    c.frame();
    ASSERT_TRUE(c.cover().art_resolved);
    const auto& backdrop = image<LoadingBackdrop>(c.w);
    EXPECT_EQ(backdrop.colour, glm::vec4(1));
    // Asserted first because at() below throws for a missing path. The node must hold the very
    // handle kept in the map.
    ASSERT_EQ(c.cover().backdrops.count(std::string(inst::kLoadingScreenArt)), 1u);
    EXPECT_EQ(backdrop.image.id(), c.cover().backdrops.at(std::string(inst::kLoadingScreenArt)).id());
    EXPECT_EQ(visibility<LoadingRoot>(c.w), engine::Visibility::Visible);

    engine::log::clear_recent();
    c.edit_cover().drop();
    // The arguments used here are the reason, whether to wait for the snap, and the map to show.
    c.edit_cover().raise("test", false, 5, 0);
    for (int f = 0; f < 4; ++f) c.frame();
    EXPECT_EQ(log_lines_with("loading screen: no backdrop for map 5 — plain black this load"), 1u)
        << "once per load, not every frame";
    // Raised with map 5, the cover has given the map up after the failed lookup.
    EXPECT_EQ(c.cover().map, std::nullopt);
    EXPECT_EQ(image<LoadingBackdrop>(c.w).colour, glm::vec4(0, 0, 0, 1));
}

TEST(LoadingCoverTree, BarOnlyMovesForwardAndStandsStillAwaitingTheSnap) {
    Installed i;
    CoverApp& c = i.c;
    auto width = [&] { return node<LoadingBarFill>(c.w).width; };
    c.edit_cover().raise("test", false, std::nullopt, 0);
    // One tile of four gives 0.25. The full bar is 52.5 percent wide, so the fill gets 0.25 * 52.5
    // = 13.125 percent.
    c.world(false, 1, 4);
    c.frame();
    EXPECT_FLOAT_EQ(c.cover().shown, 0.25f);
    EXPECT_EQ(width(), engine::Val::percent(0.25f * 0.525f * 100.0f));
    // Progress falls to 0 of 4, yet the bar keeps its earlier 0.25.
    c.world(false, 0, 4);
    c.frame();
    EXPECT_FLOAT_EQ(c.cover().shown, 0.25f) << "never backwards";

    // The world's 4 of 4 fills its 0.8 share, and 0 of 10 interface steps add nothing to it.
    c.w.insert_resource(quarnel_app::ui_script::lifecycle::PendingEntryUiLoad{0, 10});
    c.world(true);
    c.frame();
    EXPECT_FLOAT_EQ(c.cover().shown, 0.8f) << "the pending interface load holds a fifth of the bar";
    // With this gone the world alone would fill the bar, so only the awaited snap can hold it at 0
    // below.
    c.w.remove_resource<quarnel_app::ui_script::lifecycle::PendingEntryUiLoad>();

    c.edit_cover().raise("test", true, std::nullopt, 0);
    c.frame();
    EXPECT_EQ(c.cover().shown, 0.0f) << "a new raise starts at 0 and the snap holds it there";
    EXPECT_EQ(width(), engine::Val::percent(0));
}

TEST(LoadingCoverTree, BlackoutHidesArtAndBarUnderAVisibleRoot) {
    Installed i;
    CoverApp& c = i.c;
    // The client has to be in the world first, since the blackout covers the way out of it.
    c.in_world(true);
    c.send(net::LoggedOutMessage{});
    c.frame();
    EXPECT_EQ(visibility<LoadingRoot>(c.w), engine::Visibility::Visible);
    // Each node is hidden by itself, because the root stays visible to keep the screen covered.
    for (auto v : {visibility<LoadingBackdrop>(c.w), visibility<LoadingBarFill>(c.w),
                   visibility<LoadingBarBorder>(c.w)})
        EXPECT_EQ(v, engine::Visibility::Hidden);
    EXPECT_FALSE(c.cover().art_resolved);

    c.in_world(false);
    c.frame();
    EXPECT_EQ(visibility<LoadingRoot>(c.w), engine::Visibility::Hidden);
    // The bar's own hiding is undone along with the blackout, so the next raise can show it.
    EXPECT_EQ(visibility<LoadingBarFill>(c.w), engine::Visibility::Inherited);
}

}  // namespace
}  // namespace loading_screen_cover_tree_test
