// Cutting border strips into their eight images, spawning the border pieces and fitting them to the
// node and the window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/plugin.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/blp_writer.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::glue::backdrop {
namespace {

using engine::Image;
using engine::gpu::SamplerDesc;

// The same path serves as the archive entry's name and as the lookup key. Storing the strip under
// another name therefore tests a missing file.
constexpr std::string_view kStripPath = "Interface\\Glues\\Common\\TestBorder.blp";

// The strip source pixel (X, Y) an output pixel (x, y) of each image comes from, for cell size h.
glm::uvec2 source_of(size_t image, uint32_t x, uint32_t y, uint32_t h) {
    // Side pieces are copied upright, while Top and Bottom are stored in the strip turned by a
    // quarter. The default covers the corners, whose image index is also their cell number: with h
    // = 16, image 5 starts at strip column 80.
    switch (image) {
        case BackdropEdges::Left: return {x, y};
        case BackdropEdges::Right: return {h + x, y};
        // Walking right in the output walks up the strip's rows, and walking down walks right
        // through the cell. With h = 16, output (0, 0) comes from (32, 15), output (15, 0) from
        // (32, 0) and output (0, 15) from (47, 15).
        case BackdropEdges::Top: return {2 * h + y, h - 1 - x};
        case BackdropEdges::Bottom: return {3 * h + y, h - 1 - x};
        default: return {uint32_t(image) * h + x, y};
    }
}

TEST(BackdropEdges, CutsEightCellStripsAndRefusesOtherShapes) {
    struct Case {
        uint32_t width, height;
        bool cut;
    };
    // The raw test strip stores blue = column and green = row, so every output pixel names its source.
    for (const Case c : {Case{128, 16, true}, Case{8, 1, true}, Case{128, 15, false}, Case{16, 16, false}}) {
        // A strip must be exactly eight times as wide as it is high. 128x16 gives 16-pixel cells
        // and 8x1 is the smallest strip, with one pixel per cell. 128x15 fails because 8 × 15 is
        // 120, and 16x16 holds a single cell.
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        quarnel_fixtures::MemoryChain chain;
        chain.archive("interface.MPQ",
                      {{std::string(kStripPath), quarnel_fixtures::BlpWriter::raw_bgra(c.width, c.height, false).bytes()}});
        const quarnel_assets::WorldAssets assets(chain.shared());
        engine::World w;
        engine::init_asset<Image>(w);
        auto& images = *w.res_mut<engine::Assets<Image>>();
        // The recent log lines outlive a loop pass, so they are dropped here to make the count
        // below belong to this shape alone.
        engine::log::clear_recent();
        const auto edges = backdrop_edges(kStripPath, assets, images);
        const std::string warning = fmt::format("glue art: {} is {}x{}, not an 8-cell edge strip", kStripPath, c.width, c.height);
        // A refused shape must warn exactly once, and a strip that was cut must not warn about its
        // size.
        EXPECT_EQ(quarnel_fixtures::log_lines_with(warning), c.cut ? 0u : 1u);
        ASSERT_EQ(edges.has_value(), c.cut);
        // A refused strip has no images, and reading the empty optional below would be undefined.
        if (!c.cut) continue;
        const uint32_t h = c.height;
        for (size_t i = 0; i < 8; ++i) {
            const Image* image = images.get(edges->images[i]);
            ASSERT_TRUE(image);
            EXPECT_EQ(image->size(), glm::uvec2(h, h));
            // This relies on the four sides coming before TopLeft in the index order. Sides repeat
            // because they are tiled along the border, while corners are drawn once and clamp.
            const SamplerDesc::Addr wrap = i < BackdropEdges::TopLeft ? SamplerDesc::Repeat : SamplerDesc::Clamp;
            ASSERT_TRUE(image->sampler);
            EXPECT_EQ(image->sampler->u, wrap) << i;
            EXPECT_EQ(image->sampler->v, wrap) << i;
            // Four bytes per pixel with no row padding. The offset arithmetic below depends on
            // this, so a wrong size has to stop the test before any pixel is read.
            ASSERT_EQ(image->data.size(), size_t(h) * h * 4);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < h; ++x) {
                    const glm::uvec2 src = source_of(i, x, y, h);
                    const uint8_t* p = image->data.data() + (size_t(y) * h + x) * 4;
                    // Blue is byte 2 and green is byte 1, so the pair reads back as (column, row).
                    // The largest column is 127, which fits a byte. An assert is used so that one
                    // wrong turn does not report up to 2048 pixels.
                    ASSERT_EQ(glm::uvec2(p[2], p[1]), src) << "image " << i << " at " << x << "," << y;
                }
        }
        // A top edge drawn dark at the top of its cell and light at the bottom runs light to dark
        // from left to right once turned.
        const Image* top = images.get(edges->images[BackdropEdges::Top]);
        // Byte 1 is the green of the top left pixel, and the next check reads the green of the
        // last pixel in the same row. For h = 16 they hold source rows 15 and 0. For h = 1 both
        // are the same byte and both expect 0.
        EXPECT_EQ(top->data[1], h - 1);
        EXPECT_EQ(top->data[size_t(h - 1) * 4 + 1], 0);
    }
    // A file that is not there gives nothing, without the strip warning.
    quarnel_fixtures::MemoryChain chain;
    // The archive holds a well-formed strip under another name, so the empty result can only come
    // from the path lookup.
    chain.archive("interface.MPQ", {{"Interface\\Other.blp", quarnel_fixtures::BlpWriter::raw_bgra(8, 1, false).bytes()}});
    const quarnel_assets::WorldAssets assets(chain.shared());
    engine::World w;
    engine::init_asset<Image>(w);
    engine::log::clear_recent();
    EXPECT_FALSE(backdrop_edges(kStripPath, assets, *w.res_mut<engine::Assets<Image>>()));
    // Only the fixed part of the warning is searched for, since a file that was not found has no
    // size to put in the message.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("8-cell edge strip"), 0u);
}

TEST(BackdropEdges, TiledBackgroundDrawsTilesAtTheFactorsOverSixtyFour) {
    // The expected stretch of 0.5 is 16 × 2 / 64. The colour has three different channel values so
    // that a swapped channel would show.
    const engine::ImageNode node = tiled_bg_node(engine::Handle<Image>{}, 16, 2, glm::vec4(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(node.mode.kind, engine::ImageMode::Tiled);
    EXPECT_TRUE(node.mode.tiled.tile_x);
    EXPECT_TRUE(node.mode.tiled.tile_y);
    EXPECT_FLOAT_EQ(node.mode.tiled.stretch_value, 0.5f);
    EXPECT_EQ(node.colour, glm::vec4(1, 0.5f, 0.25f, 1));
    // With no source rectangle and no flip, the whole image is the tile.
    EXPECT_FALSE(node.rect);
    EXPECT_FALSE(node.flip_x || node.flip_y);
}

// A parent node with a border spawned under it, a primary window, and the fit as a system.
struct BorderWorld {
    engine::World w;
    // The rig is filled in by the spawn system and not by the constructor itself, so it is valid
    // only after that system has run.
    engine::Entity window, parent, rig, stranger;
    engine::SystemId fit;
    BackdropEdges edges;

    explicit BorderWorld(float edge) {
        engine::init_asset<Image>(w);
        auto& images = *w.res_mut<engine::Assets<Image>>();
        // Each image is added on its own, although the pixels are identical, so that a piece
        // showing the wrong image can be told by its handle.
        for (auto& h : edges.images) h = images.add(Image::solid(16, 16, {255, 255, 255, 255}));
        window = w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{});
        parent = w.spawn(engine::Node{});
        // The border is built through Commands, so it needs a system to run in. The lambda keeps a
        // pointer to this object inside the world, so a BorderWorld must stay where it was
        // constructed. The edge is copied because the parameter ends with the constructor.
        const auto spawn = w.register_system("spawn", [this, edge](engine::Commands commands) {
            rig = backdrop_border(commands, parent, edges, edge, glm::vec4(0.5f, 0.5f, 0.5f, 1));
        });
        EXPECT_TRUE(w.run_system(spawn));
        // Something else under the rig, which the fit leaves alone.
        stranger = w.spawn(engine::Node{}, engine::ImageNode{});
        // Attached after the pieces, so it becomes the ninth child and the pieces keep child
        // positions 0 to 7. It has a Node and an ImageNode but no BackdropPiece.
        w.insert(stranger, engine::ChildOf{rig});
        fit = w.register_system("fit", &fit_backdrop_borders);
    }
    void set_window(uint32_t physical_height, std::optional<float> scale) {
        auto* win = w.get_mut<engine::platform::Window>(window);
        win->physical = {1024, physical_height};
        win->scale_override = scale;
    }
    // Stands in for the layout pass by writing its result straight onto the rig. The size is in
    // physical pixels, and inverse_scale turns physical pixels into logical ones.
    void lay_out(glm::vec2 size, float inverse_scale) {
        engine::ComputedNode computed;
        computed.size = size;
        computed.inverse_scale_factor = inverse_scale;
        w.insert(rig, computed);
    }
    void run() { EXPECT_TRUE(w.run_system(fit)); }
    // The pieces' geometry in physical pixels as (left, top, width, height), in piece order.
    std::vector<glm::vec4> geometry(float inverse_scale) const {
        // No expected value is negative, so a piece that is absent stands out as -1 instead of
        // passing for an empty one.
        std::vector<glm::vec4> out(8, glm::vec4(-1));
        for (engine::Entity child : *w.get<engine::Children>(rig)) {
            const auto* piece = w.get<BackdropPiece>(child);
            // Skips the stranger, which has no slot in the result.
            if (!piece) continue;
            const engine::Node& n = *w.get<engine::Node>(child);
            // Nodes hold logical pixels, so dividing by the inverse scale gives physical ones: 16
            // logical at 0.5 is 32 physical.
            out[piece->v] = glm::vec4(n.left.v, n.top.v, n.width.v, n.height.v) / inverse_scale;
        }
        return out;
    }
    engine::Entity piece(uint8_t v) const {
        for (engine::Entity child : *w.get<engine::Children>(rig))
            if (const auto* p = w.get<BackdropPiece>(child); p && p->v == v) return child;
        // Reached only when no child carries this number. The callers pass 0 to 7, which the
        // constructor has spawned.
        return engine::Entity::PLACEHOLDER;
    }
};

TEST(BackdropBorder, SpawnsACoveringRigWithEightTintedPiecesInOrder) {
    BorderWorld b(16);
    EXPECT_EQ(b.w.get<engine::ChildOf>(b.rig)->parent, b.parent);
    const BackdropRig* rig = b.w.get<BackdropRig>(b.rig);
    ASSERT_TRUE(rig);
    // The edge size is stored at once, while the other two values stay zero until a fit has run.
    EXPECT_EQ(*rig, (BackdropRig{16, glm::vec2(0.0f), 0}));
    const engine::Node& cover = *b.w.get<engine::Node>(b.rig);
    EXPECT_EQ(cover.position, engine::PositionType::Absolute);
    // Zero offsets on all four sides stretch the absolute node over its parent without giving it a
    // size.
    for (engine::Val v : {cover.left, cover.right, cover.top, cover.bottom}) EXPECT_EQ(v, engine::Val::px(0));

    const std::vector<engine::Entity> children = b.w.get<engine::Children>(b.rig)->to_vector();
    ASSERT_EQ(children.size(), 9u);  // the eight pieces, then the stranger
    // Pieces are numbered corners first and images sides first, so the two orders need this table.
    // Piece 0, for example, shows the TopLeft image, which comes after the four sides in
    // BackdropEdges.
    const BackdropEdges::Index shown[] = {BackdropEdges::TopLeft, BackdropEdges::TopRight, BackdropEdges::BottomLeft,
                                          BackdropEdges::BottomRight, BackdropEdges::Left, BackdropEdges::Right,
                                          BackdropEdges::Top, BackdropEdges::Bottom};
    for (uint8_t v = 0; v < 8; ++v) {
        ASSERT_EQ(b.w.get<BackdropPiece>(children[v])->v, v);
        const engine::ImageNode& image = *b.w.get<engine::ImageNode>(children[v]);
        EXPECT_EQ(image.image, b.edges[shown[v]]) << int(v);
        EXPECT_EQ(image.colour, glm::vec4(0.5f, 0.5f, 0.5f, 1));
        // Spawning leaves all pieces on Auto. The sides turn to Tiled only when a fit sets their
        // tile size.
        EXPECT_EQ(image.mode.kind, engine::ImageMode::Auto);
        EXPECT_EQ(b.w.get<engine::Node>(children[v])->position, engine::PositionType::Absolute);
    }
}

TEST(BackdropBorder, EdgeThicknessFollowsTheWindowHeightAndScales) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        uint32_t physical_height;
        std::optional<float> scale;
        std::optional<float> ui_scale;
        float inverse_scale;
        float e;  // physical pixels
    };
    // The thickness is 16 × min(logical height / 768, 2.2), in whole physical pixels and at least
    // 1. A height of 2160 would give a factor of 2.81, is capped at 2.2, and 35.2 becomes 35. A
    // height of 1 gives about 0.02, which is raised to 1.
    const std::vector<Case> cases = {
        {"768 high", 768, 1.0f, std::nullopt, 1, 16},
        {"twice as high", 1536, 1.0f, std::nullopt, 1, 32},
        {"capped at 2.2", 2160, 1.0f, std::nullopt, 1, 35},
        {"shorter window", 384, 1.0f, std::nullopt, 1, 8},
        {"scale factor 2: logical height counts, physical pixels double", 1536, 2.0f, std::nullopt, 0.5f, 32},
        {"zero scale factor counts as 1", 1536, 0.0f, std::nullopt, 1, 32},
        {"non-finite scale factor counts as 1", 1536, nan, std::nullopt, 1, 32},
        {"interface scale 2 keeps the net thickness", 768, 1.0f, 2.0f, 0.5f, 16},
        {"at least one pixel", 1, 1.0f, std::nullopt, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps an earlier fit or interface scale from leaking into the
        // next one.
        BorderWorld b(16);
        b.set_window(c.physical_height, c.scale);
        // The resource is absent in the other cases, so those also cover a world without an
        // interface scale.
        if (c.ui_scale) b.w.insert_resource(engine::UiScale{*c.ui_scale});
        b.lay_out({200, 100}, c.inverse_scale);
        b.run();
        const std::vector<glm::vec4> g = b.geometry(c.inverse_scale);
        const float e = c.e;
        EXPECT_EQ(g[BackdropPiece::TopLeft], glm::vec4(0, 0, e, e));
        EXPECT_EQ(g[BackdropPiece::BottomRight], glm::vec4(200 - e, 100 - e, e, e));
        // The top side spans the gap between the corners: with e = 35 it starts at 35 and is 200 -
        // 70 = 130 wide.
        EXPECT_EQ(g[BackdropPiece::Top], glm::vec4(e, 0, 200 - 2 * e, e));
        const engine::ImageNode& top = *b.w.get<engine::ImageNode>(b.piece(BackdropPiece::Top));
        // The tile is scaled from the 16-pixel image to the logical thickness. With e = 35 that is
        // 35 / 16 = 2.1875, and with e = 32 at an inverse scale of 0.5 it is 1.
        EXPECT_FLOAT_EQ(top.mode.tiled.stretch_value, e * c.inverse_scale / 16);
    }
    // Without a window the scale is 1.
    BorderWorld b(16);
    b.w.despawn(b.window);
    b.lay_out({200, 100}, 1);
    b.run();
    EXPECT_EQ(b.geometry(1)[BackdropPiece::TopLeft], glm::vec4(0, 0, 16, 16));
}

TEST(BackdropBorder, PiecesFrameTheNodeAndSmallNodesGetEmptyEdges) {
    BorderWorld b(16);
    b.set_window(768, 1.0f);
    // Two 16-pixel corners need 32 pixels. The width of 40 leaves 8 for the top and bottom sides,
    // while the height of 30 falls short by 2, so the left and right sides are held at 0 instead
    // of going negative.
    b.lay_out({40, 30}, 1);
    b.run();
    const std::vector<glm::vec4> expected = {
        {0, 0, 16, 16},  {24, 0, 16, 16}, {0, 14, 16, 16}, {24, 14, 16, 16},  // corners overlap
        {0, 16, 16, 0},  {24, 16, 16, 0}, {16, 0, 8, 16},  {16, 14, 8, 16},   // inner 8 × 0
    };
    EXPECT_EQ(b.geometry(1), expected);
    for (uint8_t v = 0; v < 8; ++v) {
        const engine::ImageMode& mode = b.w.get<engine::ImageNode>(b.piece(v))->mode;
        SCOPED_TRACE(int(v));
        if (v < BackdropPiece::Left) {
            EXPECT_EQ(mode.kind, engine::ImageMode::Auto);
        } else {
            EXPECT_EQ(mode.kind, engine::ImageMode::Tiled);
            // A side repeats only along its length: Top and Bottom across, Left and Right down.
            EXPECT_EQ(mode.tiled.tile_x, v >= BackdropPiece::Top);
            EXPECT_EQ(mode.tiled.tile_y, v < BackdropPiece::Top);
        }
    }
    // The fit picks children by BackdropPiece, so the stranger's node still has its default
    // values.
    EXPECT_EQ(*b.w.get<engine::Node>(b.stranger), engine::Node{});
}

TEST(BackdropBorder, RefitsOnlyWhenTheNodeOrTheScaleChanges) {
    BorderWorld b(16);
    b.set_window(768, 1.0f);
    // Not laid out yet: nothing is fitted.
    b.lay_out({0, 0}, 1);
    b.run();
    // The z component is the width, which is still as spawned.
    EXPECT_EQ(b.geometry(1)[BackdropPiece::TopLeft].z, 0);
    b.lay_out({200, 100}, 1);
    b.run();
    ASSERT_EQ(b.geometry(1)[BackdropPiece::TopLeft], glm::vec4(0, 0, 16, 16));

    // A mark on a piece survives a frame in which nothing changed.
    const engine::Entity corner = b.piece(BackdropPiece::TopLeft);
    // 99 is a width the fit would never compute here, so finding it again proves that the piece
    // was not written.
    b.w.get_mut<engine::Node>(corner)->width = engine::Val::px(99);
    b.run();
    EXPECT_EQ(b.w.get<engine::Node>(corner)->width, engine::Val::px(99));

    // A taller window refits.
    b.set_window(1536, 1.0f);
    // The node size is unchanged, so the window's scale alone has to trigger this fit, which also
    // overwrites the 99.
    b.run();
    EXPECT_EQ(b.geometry(1)[BackdropPiece::TopLeft], glm::vec4(0, 0, 32, 32));
    // With e = 32 the right side starts at 200 - 32 = 168 and is 100 - 64 = 36 high.
    EXPECT_EQ(b.geometry(1)[BackdropPiece::Right], glm::vec4(168, 32, 32, 36));
    // So does a new node size.
    b.lay_out({300, 100}, 1);
    b.run();
    // Only the left offset moves, to 300 - 32 = 268, since height and scale stayed the same.
    EXPECT_EQ(b.geometry(1)[BackdropPiece::Right], glm::vec4(268, 32, 32, 36));
}

}  // namespace
}  // namespace quarnel_app::glue::backdrop
