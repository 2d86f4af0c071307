// The tile quads: one per frame with both a cell and a request, sampling its cell of the atlas,
// ordered by draw key, appended after the overlay quads already there.
#include "quarnel_app/interface/ui_models/compose.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"

namespace quarnel_app::ui_models {
namespace {

using ui_pass::UiCorners;
using ui_pass::UiQuad;
using ui_pass::UiRect;

// A fixed handle is enough, because the tests compare the atlas by handle and never look at an
// image behind it.
const engine::Handle<engine::Image> kAtlas = engine::Handle<engine::Image>::fixed(41);

// The key and alpha are the values the tests vary. The rect is the same for all, so quads built
// from two requests differ by key, alpha or cell.
TileRequest request(uint64_t key, float alpha = 1.0f) {
    TileRequest r;
    r.file = "Creature\\Cat\\Cat.mdx";
    r.rect = UiRect{10, 20, 110, 220};
    r.order_key = key;
    r.alpha = alpha;
    return r;
}

// Starts with no cells and no requests, so each test adds exactly the pairs it needs.
UiModelTiles atlas_of(uint32_t side) {
    UiModelTiles t;
    t.atlas = kAtlas;
    t.width = t.height = side;
    return t;
}

TEST(TileQuad, TextureCoordinatesAreTheCellOverTheAtlas) {
    struct Case {
        Cell cell;
        uint32_t side;
        UiCorners uvs;
    };
    // Corners run top left, top right, bottom right, bottom left. In the second case u goes from
    // 256/512 = 0.5 to (256+256)/512 = 1 and v from 0 to 128/512 = 0.25. The sides are powers of
    // two, so the quotients are exact and can be compared with ==.
    const Case cases[] = {
        {{{0, 0}, {512, 512}}, 512, {glm::vec2{0, 0}, glm::vec2{1, 0}, glm::vec2{1, 1}, glm::vec2{0, 1}}},
        {{{256, 0}, {256, 128}}, 512, {glm::vec2{0.5f, 0}, glm::vec2{1, 0}, glm::vec2{1, 0.25f}, glm::vec2{0.5f, 0.25f}}},
        {{{1024, 3072}, {1024, 1024}}, 4096,
         {glm::vec2{0.25f, 0.75f}, glm::vec2{0.5f, 0.75f}, glm::vec2{0.5f, 1}, glm::vec2{0.25f, 1}}},
        {{{1, 3}, {2, 1}}, 4, {glm::vec2{0.25f, 0.75f}, glm::vec2{0.75f, 0.75f}, glm::vec2{0.75f, 1}, glm::vec2{0.25f, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell.origin[0] << "," << c.cell.origin[1] << " " << c.cell.size[0] << "x"
                                        << c.cell.size[1] << " of " << c.side);
        const UiQuad q = tile_quad(kAtlas, float(c.side), float(c.side), c.cell, request(5));
        EXPECT_EQ(q.uvs, c.uvs);
    }
}

TEST(TileQuad, EveryOtherFieldComesFromTheRequestOrStaysDefault) {
    TileRequest r = request(77, 0.5f);
    r.clip = UiRect{0, 0, 50, 60};
    const UiQuad q = tile_quad(kAtlas, 512, 512, Cell{{0, 0}, {512, 512}}, r);
    // The cell covers the whole atlas, so its corners are expected to equal the default uvs, which
    // is why they are not set here. Starting from a default quad also catches a field that
    // tile_quad fills in without being meant to.
    UiQuad want;
    want.texture = kAtlas;
    want.rect = r.rect;
    want.z = 77;
    want.color = glm::vec4(1, 1, 1, 0.5f);
    want.clip = r.clip;
    want.premultiplied = true;
    EXPECT_EQ(q, want);
}

// Cells and requests are two maps that can disagree, so a frame may be in one and not in the
// other. Of the five frames, three are in both, and their keys are added out of order to make the
// sort visible.
TEST(TileQuads, OnlyFramesWithACellAndARequestInKeyOrder) {
    UiModelTiles t = atlas_of(512);
    t.cells[{1, 0}] = Cell{{0, 0}, {128, 128}};
    t.requests[{1, 0}] = request(30);
    t.cells[{2, 0}] = Cell{{128, 0}, {128, 128}};  // not extracted this frame: no request
    t.requests[{3, 0}] = request(5);                // not packed: no cell
    t.cells[{4, 1}] = Cell{{256, 0}, {128, 128}};
    t.requests[{4, 1}] = request(10);
    t.cells[{5, 0}] = Cell{{384, 0}, {128, 128}};
    t.requests[{5, 0}] = request(20);
    const std::vector<UiQuad> quads = tile_quads(t);
    std::vector<uint64_t> keys;
    std::vector<float> left_u;
    // The left edge tells which cell went with which key: 10 has 256/512 = 0.5, 20 has 384/512 =
    // 0.75 and 30 has 0.
    for (const UiQuad& q : quads) keys.push_back(q.z), left_u.push_back(q.uvs[0].x);
    EXPECT_EQ(keys, (std::vector<uint64_t>{10, 20, 30}));
    EXPECT_EQ(left_u, (std::vector<float>{0.5f, 0.75f, 0.0f}));
}

TEST(TileQuads, NothingWithoutAnAtlasOrWithAZeroSide) {
    struct Case {
        const char* what;
        bool atlas;
        uint32_t w, h;
    };
    // Every case has a matching cell and request, so an empty result can come from the missing
    // atlas or zero side alone. A zero side would otherwise be a divisor in the texture
    // coordinates.
    const Case cases[] = {{"no atlas", false, 512, 512}, {"zero width", true, 0, 512}, {"zero height", true, 512, 0}};
    for (const Case& c : cases) {
        UiModelTiles t = atlas_of(512);
        if (!c.atlas) t.atlas.reset();
        t.width = c.w;
        t.height = c.h;
        t.cells[{1, 0}] = Cell{{0, 0}, {128, 128}};
        t.requests[{1, 0}] = request(1);
        EXPECT_TRUE(tile_quads(t).empty()) << c.what;
    }
}

TEST(ComposeTiles, AppendsAfterTheOverlayQuadsAlreadyThere) {
    engine::World w;
    UiModelTiles t = atlas_of(256);
    t.cells[{1, 0}] = Cell{{0, 0}, {256, 256}};
    t.requests[{1, 0}] = request(3);
    w.insert_resource(std::move(t));
    ui_pass::UiQuads quads;
    UiQuad earlier;
    earlier.z = 1000;  // later in draw order, yet first in the list: the mesh builder sorts, not this
    quads.overlay.push_back(earlier);
    w.insert_resource(std::move(quads));
    const engine::SystemId compose = w.register_system("compose_tiles", &compose_tiles);
    ASSERT_TRUE(w.run_system(compose));
    // Both resources were moved into the world, so the result has to be read back from there and
    // not from the locals.
    const auto& overlay = w.res<ui_pass::UiQuads>()->overlay;
    ASSERT_EQ(overlay.size(), 2u);
    EXPECT_EQ(overlay[0], earlier);
    EXPECT_EQ(overlay[1].z, 3u);
    EXPECT_EQ(overlay[1].texture, std::optional(kAtlas));
    EXPECT_TRUE(w.res<ui_pass::UiQuads>()->base.empty()) << "the script lane is not touched";
}

}  // namespace
}  // namespace quarnel_app::ui_models
