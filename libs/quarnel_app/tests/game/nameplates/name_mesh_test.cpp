// The mesh of a name label from the interface fonts: lines one unit apart with the first on top,
// each centred on the vertical axis, four vertices and two triangles per glyph, and lines that lay
// out to nothing left out.
#include "quarnel_app/game/nameplates/name_mesh.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_nameplates_name_mesh_test_file {

namespace {

namespace np = quarnel_app::nameplates;
namespace te = quarnel_app::ui_text::engine;

struct Fonts {
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    std::optional<te::gpu::UiFontAtlas> atlas;
    explicit Fonts(float scale) {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        atlas = te::gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), scale, images);
    }
};

std::vector<glm::vec3> positions(const engine::Mesh& m) {
    const auto* bytes = m.bytes_of(engine::mesh_attr::POSITION);
    std::vector<glm::vec3> out(bytes ? bytes->size() / sizeof(glm::vec3) : 0);
    if (bytes && !out.empty()) std::memcpy(out.data(), bytes->data(), bytes->size());
    return out;
}

struct Span {
    float lo = 1e9f, hi = -1e9f, top = -1e9f, bottom = 1e9f;
};
Span span(const std::vector<glm::vec3>& p, size_t from, size_t to) {
    Span s;
    for (size_t i = from; i < to; ++i) {
        s.lo = std::min(s.lo, p[i].x);
        s.hi = std::max(s.hi, p[i].x);
        s.top = std::max(s.top, p[i].y);
        s.bottom = std::min(s.bottom, p[i].y);
    }
    return s;
}

TEST(NameMesh, LinesStackOneUnitApartCentredWithTheFirstOnTop) {
    for (const float scale : {1.0f, 1.5f}) {
        Fonts fonts(scale);
        ASSERT_TRUE(fonts.atlas);
        auto text = fonts.atlas->lock();
        const auto mesh = np::build_name_mesh(*text, {"Ogre", "<Bridge>"});
        const auto p = positions(mesh);
        ASSERT_EQ(p.size(), (4u + 8u) * 4u) << "four vertices per glyph";
        ASSERT_EQ(mesh.indices().size(), 12u * 6u);
        EXPECT_EQ(std::vector<uint32_t>(mesh.indices().begin(), mesh.indices().begin() + 6),
                  (std::vector<uint32_t>{0, 2, 1, 0, 3, 2}));
        EXPECT_EQ(mesh.indices()[6], 4u);
        const Span first = span(p, 0, 16), second = span(p, 16, p.size());
        EXPECT_NEAR(first.lo, -first.hi, 1e-5f) << "centred";
        EXPECT_NEAR(second.lo, -second.hi, 1e-5f) << "centred";
        EXPECT_GT(second.hi, first.hi) << "the longer line is wider";
        // Same glyph rows at the same heights: a letter's top sits one unit lower on the next line.
        EXPECT_NEAR(p[0].y - p[16 + 4].y, 1.0f, 0.3f);
        EXPECT_GT(first.bottom, second.bottom);
        EXPECT_GT(first.top, 2.0f);
        EXPECT_LT(first.top, 3.2f);
        for (const auto& v : p) EXPECT_EQ(v.z, 0.0f);
        // Glyph quads are upright: each quad's first vertex is its top-left corner.
        for (size_t q = 0; q < p.size(); q += 4) {
            EXPECT_LE(p[q].x, p[q + 1].x);
            EXPECT_GE(p[q].y, p[q + 3].y);
        }
    }
}

TEST(NameMesh, EmptyLinesAddNothingAndAllEmptyGivesAnEmptyMesh) {
    Fonts fonts(1.0f);
    ASSERT_TRUE(fonts.atlas);
    auto text = fonts.atlas->lock();
    const auto with_blank = np::build_name_mesh(*text, {"", "Ogre"});
    const auto alone = np::build_name_mesh(*text, {"Ogre"});
    ASSERT_EQ(positions(with_blank).size(), positions(alone).size());
    EXPECT_EQ(positions(with_blank), positions(alone)) << "the last line sits at the same height whatever stands above it";
    const auto empty = np::build_name_mesh(*text, {"", ""});
    EXPECT_TRUE(positions(empty).empty());
    EXPECT_TRUE(empty.indices().empty());
    EXPECT_TRUE(np::build_name_mesh(*text, {}).indices().empty());
}

}  // namespace
}  // namespace game_nameplates_name_mesh_test_file
