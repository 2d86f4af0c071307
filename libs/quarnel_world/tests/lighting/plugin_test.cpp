// The lighting's start-up on an installation without Light.dbc: the neutral noon it falls back to
// is logged with its colours in their debug forms.
#include <string_view>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/plugin.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace lighting_plugin_test_file {
namespace {

TEST(LightingStartup, NoonLineWritesWholeChannelsWithTheirPoint) {
    quarnel_fixtures::MemoryChain chain;  // no Light.dbc: the neutral atmosphere
    chain.archive("patch.MPQ", {{"readme.txt", {uint8_t('x')}}});
    engine::World w;
    w.insert_resource(quarnel_assets::WorldAssets::open(chain.shared()));
    const engine::log::Filter before = engine::log::filter();
    engine::log::set_level(engine::log::Level::Info);
    constexpr std::string_view noon =
        "Elwynn noon lighting from Light.dbc: sun diffuse [1.0, 0.96, 0.86], ambient [0.45, 0.52, 0.65]";
    const size_t earlier = quarnel_fixtures::log_lines_with(noon);
    quarnel_world::lighting::setup_lighting(w);
    const size_t after = quarnel_fixtures::log_lines_with(noon);
    engine::log::set_filter(before);
    EXPECT_EQ(after, earlier + 1);
}

}  // namespace
}  // namespace lighting_plugin_test_file
