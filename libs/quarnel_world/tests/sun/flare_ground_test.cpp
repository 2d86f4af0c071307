// The flare gate's ground over the fixture's distant terrain: without loaded tiles the height
// comes from the horizon heights, off their grid there is none; a body seen from under that ground
// keeps no glare, seen from high above it the glare rises.
#include <gtest/gtest.h>

#include <memory>

#include "engine/ecs/world.hpp"
#include "quarnel_formats/wdl.hpp"
#include "quarnel_world/sun/flare.hpp"
#include "quarnel_world/sun/plugin.hpp"
#include "quarnel_world/terrain/wdl.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_world;

TEST(SunGround, DistantTerrainBlocksTheGlare) {
    quarnel_fixtures::MemoryChain chain;
    for (auto& a : quarnel_fixtures::installation::archives()) chain.archive_files(a.name, a.files);
    auto wdl = quarnel_formats::wdl::WdlFile::load(*chain.shared(), std::string(quarnel_fixtures::installation::kMapDirectory));
    ASSERT_TRUE(wdl) << wdl.error().to_string();
    engine::World w;
    EXPECT_FALSE(sun::ground_height(w)) << "no terrain of any kind: no height callable";
    terrain::WdlStreamer streamer;
    streamer.horizon = std::make_shared<const quarnel_formats::wdl::WdlFile>(std::move(*wdl));
    w.insert_resource(std::move(streamer));
    const auto height = sun::ground_height(w);
    ASSERT_TRUE(height);
    const glm::vec3 here(-50.0f, 0.0f, -300.0f);  // game (300, 50)
    const auto ground = height(here);
    ASSERT_TRUE(ground);
    EXPECT_EQ(*ground, *w.res<terrain::WdlStreamer>()->horizon->height_at(300.0f, 50.0f));
    EXPECT_FALSE(height(glm::vec3(-40000.0f, 0.0f, -40000.0f))) << "off the grid";

    const glm::vec3 dir = glm::normalize(glm::vec3(0.3f, 0.2f, -1.0f));
    sun::follow::FlareInputs in{0.1f, false, 0.0f, height};
    sun::follow::FlareGate buried, high;
    for (int i = 0; i < 8; ++i) {
        buried.step(in, here + glm::vec3(0, *ground - 40.0f, 0), dir, 1.0f, 1.0f, 0.03f, 4.0f);
        high.step(in, here + glm::vec3(0, *ground + 3000.0f, 0), dir, 1.0f, 1.0f, 0.03f, 4.0f);
    }
    EXPECT_EQ(buried.visible, 0u);
    EXPECT_EQ(buried.envelope, 0.0f);
    EXPECT_EQ(high.visible, 0xFFFFu);
    EXPECT_NEAR(high.envelope, 1.0f, 1e-5f);
}

}  // namespace
