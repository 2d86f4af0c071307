/*
 * Checks the arithmetic that places model tiles, using plain numbers and no world or GPU. Pane
 * sizes first go through the packer, which yields an atlas side and one cell per pane that fits. A
 * cell then feeds either the orthographic path, which sets a root transform under one shared
 * camera, or the perspective path, which gives a pane its own eye, viewport and projection. The
 * last test covers the clock handed to a pane's camera.
 */
#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/interface/ui_models/layout.hpp"

namespace quarnel_app::ui_models {
namespace {

using Size = std::array<uint32_t, 2>;

// One row of the packing table. The cells are expected in the order of the sizes, and there are
// fewer of them than sizes when something does not fit.
struct PackCase {
    const char* name;
    std::vector<Size> sizes;
    uint32_t side;
    std::vector<Cell> cells;
};

// Cells keep 2 pixels from the edge and from each other, so after a 200 wide pane the next starts
// at 2 + 200 + 2 = 204. A side of 512 therefore holds at most 508. Two panes 300 and 250 wide
// would need 556, so the second drops to y = 2 + 100 + 2 = 104.
TEST(TileLayout, PacksShelvesIntoTheSmallestSide) {
    const std::vector<PackCase> cases{
        {"nothing ready", {}, 0, {}},
        {"one pane", {{100, 100}}, 512, {Cell{{2, 2}, {100, 100}}}},
        {"two side by side", {{200, 50}, {100, 80}}, 512, {Cell{{2, 2}, {200, 50}}, Cell{{204, 2}, {100, 80}}}},
        {"second starts a shelf below the tallest",
         {{300, 100}, {250, 100}},
         512,
         {Cell{{2, 2}, {300, 100}}, Cell{{2, 104}, {250, 100}}}},
        {"shelf height is the tallest of the row",
         {{100, 40}, {100, 90}, {400, 10}},
         512,
         {Cell{{2, 2}, {100, 40}}, Cell{{104, 2}, {100, 90}}, Cell{{2, 94}, {400, 10}}}},
        {"exactly the side less the gaps", {{508, 508}}, 512, {Cell{{2, 2}, {508, 508}}}},
        {"509 wide needs 1024", {{509, 10}}, 1024, {Cell{{2, 2}, {509, 10}}}},
        {"a tall one needs 1024 too", {{10, 509}}, 1024, {Cell{{2, 2}, {10, 509}}}},
        {"packing restarts at the larger side",
         {{300, 300}, {300, 300}},
         1024,
         {Cell{{2, 2}, {300, 300}}, Cell{{304, 2}, {300, 300}}}},
        {"beyond 4096 only what fits", {{4092, 4092}, {10, 10}}, 4096, {Cell{{2, 2}, {4092, 4092}}}},
        {"larger than the largest atlas", {{5000, 10}, {10, 10}}, 4096, {}},
        {"no wrap on huge sizes", {{0xFFFFFFFFu, 0xFFFFFFFFu}}, 4096, {}},
    };
    for (const auto& c : cases) {
        // Two 300 squares show the restart: at 512 the second would end at 304 + 300 = 604, so
        // both are placed again at 1024, where they share a row.
        const AtlasPacking p = pack_atlas(c.sizes);
        EXPECT_EQ(p.side, c.side) << c.name;
        EXPECT_EQ(p.cells, c.cells) << c.name;
    }
}

TEST(TileLayout, PackingIsStableForTheSameSizes) {
    const std::vector<Size> sizes{{120, 60}, {60, 200}, {300, 30}, {90, 90}};
    EXPECT_EQ(pack_atlas(sizes).cells, pack_atlas(sizes).cells);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation.
void expect_quat(const glm::quat& q, float x, float y, float z, float w, const char* what) {
    EXPECT_NEAR(q.x, x, 1e-6f) << what;
    EXPECT_NEAR(q.y, y, 1e-6f) << what;
    EXPECT_NEAR(q.z, z, 1e-6f) << what;
    EXPECT_NEAR(q.w, w, 1e-6f) << what;
}

TEST(TileLayout, OrthographicFraming) {
    const float h = std::sqrt(2.0f) / 2.0f;
    expect_quat(ortho_rotation(0.0f), 0.5f, -0.5f, -0.5f, 0.5f, "facing 0");
    expect_quat(ortho_rotation(float(M_PI) / 2.0f), h, 0.0f, 0.0f, h, "facing pi/2");
    // The fixed turn after a turn about the model's own Y axis.
    const float f = 0.7f;
    // The glm constructor takes w first, while expect_quat takes it last.
    const glm::quat composed =
        glm::quat(0.5f, 0.5f, -0.5f, -0.5f) * glm::angleAxis(f, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat got = ortho_rotation(f);
    expect_quat(got, composed.x, composed.y, composed.z, composed.w, "composition");

    TileRequest r;
    r.position = {1, 2, 3};
    r.pos_px_per_unit = 10;
    r.px_per_unit = 40;
    // The cell ends 104 + 100 = 204 below the top, so its bottom is at 512 - 204 = 308. The
    // position is multiplied by 10 and the model by 40, two separate scales.
    const engine::Transform t = ortho_root(Cell{{2, 104}, {250, 100}}, 512, r);
    // The cell's bottom-left corner in world units, y growing up from the atlas's bottom edge.
    EXPECT_EQ(t.translation, glm::vec3(2 + 10, (512 - 204) + 20, 30));
    EXPECT_EQ(t.scale, glm::vec3(40));

    EXPECT_EQ(atlas_camera_transform(1024).translation, glm::vec3(512, 512, 1000));
    const engine::Ortho o = atlas_projection(1024);
    EXPECT_EQ(o.area, glm::vec2(1024, 1024));
    EXPECT_FLOAT_EQ(o.near, 0.1f);
    EXPECT_FLOAT_EQ(o.far, 2000.0f);
}

TEST(TileLayout, PerspectiveFraming) {
    TileRequest r;
    r.size_px = {200, 100};
    r.facing = float(M_PI) / 2.0f;
    r.cam_position = {1, 2, 3};  // served-game axes
    r.cam_scale = 2;
    quarnel_assets::m2::CameraPose pose;
    pose.position = {0, 0, 5};
    pose.target = {0, 0, 0};
    pose.fov = 0.9f;
    pose.near_clip = 0.2f;
    pose.far_clip = 50;
    const PaneFraming f = frame_perspective(pose, r, Cell{{10, 20}, {200, 100}});
    EXPECT_FLOAT_EQ(f.aspect, 2.0f);
    // The axes turn (x, y, z) into (-y, z, -x), so (1, 2, 3) becomes (-2, 3, -1).
    EXPECT_EQ(f.root.translation, glm::vec3(-2, 3, -1));
    // (0, 0, 5) scaled by 2, turned a quarter about +Y to (10, 0, 0), then moved.
    EXPECT_NEAR(f.eye.x, 8.0f, 1e-4f);
    EXPECT_NEAR(f.eye.y, 3.0f, 1e-4f);
    EXPECT_NEAR(f.eye.z, -1.0f, 1e-4f);
    EXPECT_NEAR(f.forward.x, -1.0f, 1e-4f);
    EXPECT_EQ(f.viewport.pos, glm::uvec2(10, 20));
    EXPECT_EQ(f.viewport.size, glm::uvec2(200, 100));
    EXPECT_EQ(f.projection, portrait::framing::GamePortraitProjection(0.9f, 0.2f, 50.0f, 2.0f));

    TileRequest flat = r;
    flat.size_px = {50, 0};
    // A height of zero counts as 1, giving 50 / 1 instead of a division by zero.
    EXPECT_FLOAT_EQ(frame_perspective(pose, flat, Cell{}).aspect, 50.0f);

    const auto [m00, m11] = projection_terms(0.9f, 2.0f);
    // The field of view is divided by the square root of 1 + aspect squared, here 1 + 4 = 5,
    // before it is halved.
    EXPECT_FLOAT_EQ(m11, 1.0f / std::tan(0.9f / (2.0f * std::sqrt(5.0f))));
    EXPECT_FLOAT_EQ(m00, m11 / 2.0f);
}

TEST(TileLayout, PaneCameraTimeStartsAtTheSequenceRecord) {
    Tile tile;
    tile.seq_nodes[4] = {7, 2};
    tile.seq_nodes[9] = {8, 5};  // a record index beyond the model's list
    // Sequence 1 had no duration and is not in the list: sequence 2 is its second record.
    std::vector<quarnel_assets::m2::M2SequenceInfo> seqs(2);
    seqs[0].start = 1000;
    seqs[1].sequence = 2;
    seqs[1].start = 3000;
    // The record is found by its sequence number, not its position: 2 would lie past a list of
    // two. Its start gives 3000 + 250. An unknown node or record leaves the plain 250.
    EXPECT_EQ(pane_camera_time(tile, seqs, 4, 250), 3250u);
    EXPECT_EQ(pane_camera_time(tile, seqs, 9, 250), 250u);
    EXPECT_EQ(pane_camera_time(tile, seqs, 2, 250), 250u);
    EXPECT_EQ(pane_camera_time(tile, seqs, std::nullopt, 0), 0u);
}

}  // namespace
}  // namespace quarnel_app::ui_models
