// A QUARNEL_WEATHER script over the fixture world with the whole world group: rain falls on the
// streamed ground and the lane receives streak, splash and mist draws with the installation's
// weather textures; the script's later step turns it to snow and flakes are drawn.
#include <gtest/gtest.h>

#include "engine/assets/server.hpp"
#include "engine/core/env.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/weather/precip_systems.hpp"
#include "quarnel_world/tests/weather_fixture_world.hpp"

namespace {

using namespace quarnel_world::weather;
using namespace quarnel_world::weather::precip;
namespace lane = quarnel_world::lane;

const lane::EffectDraw* find(const lane::EffectQuads& q, const engine::Handle<engine::Image>& texture) {
    for (const auto& d : q.draws)
        if (d.texture == texture.id()) return &d;
    return nullptr;
}

TEST(WeatherWorld, ScriptedRainThenSnowOverTheFixtureGround) {
    engine::env::ScopedEnv env({{"QUARNEL_WEATHER", "1,1;2,1@5"}});
    weather_fixture::FixtureWorld fw("weather");
    ASSERT_TRUE(fw.boot(520, 520));
    // Down to 2 yd above the ground, looking level.
    const glm::vec3 at = fw.world().get<engine::Transform>(fw.camera)->translation;
    std::optional<float> ground;
    ASSERT_TRUE(fw.run_until([&] { return (ground = fw.ground_under(at)).has_value(); }, 60));
    fw.place_camera({at.x, *ground + 2, at.z});

    ASSERT_TRUE(fw.world().res<PrecipAssets>());
    const PrecipAssets assets = *fw.world().res<PrecipAssets>();
    ASSERT_TRUE(fw.run_until([&] { return find(fw.lane(), assets.streak) && find(fw.lane(), assets.splash); }, 30))
        << "rain streaks and splashes";
    const auto* streaks = find(fw.lane(), assets.streak);
    EXPECT_EQ(streaks->blend, lane::EffectBlend::Mod2x);
    EXPECT_EQ(streaks->fog, lane::EffectFog::Rain);
    EXPECT_TRUE(streaks->tris);
    // The splashes lie on the fixture's rolling ground (within the slope across one ground cell).
    const Precip& p = *fw.world().res<Precip>();
    ASSERT_FALSE(p.rain.patters.empty());
    for (size_t i = 0; i < p.rain.patters.size(); i += 97) {
        const glm::vec3 s = p.rain.patters[i].position;
        const auto under = fw.ground_under(s);
        ASSERT_TRUE(under);
        EXPECT_NEAR(s.y - 0.02f, *under, 1.0f);
    }
    // The installation's weather textures load.
    const auto& server = *fw.world().res<engine::AssetServer>();
    fw.run_until([&] { return server.load_state(assets.streak) == engine::LoadState::Loaded; }, 10);
    EXPECT_EQ(server.load_state(assets.streak), engine::LoadState::Loaded);
    EXPECT_EQ(server.load_state(assets.flake), engine::LoadState::Loaded);

    // Heavy rain brings fog-coloured mist.
    ASSERT_TRUE(fw.run_until([&] { return find(fw.lane(), assets.mist) != nullptr; }, 10));
    const auto* mist = find(fw.lane(), assets.mist);
    const glm::vec3 fog = fw.world().res<quarnel_world::lighting::GameLighting>()->fog_color;
    EXPECT_EQ(glm::vec3(fw.lane().vertices[mist->start].color), fog);

    // Five seconds in, the script's second step: snow, drawn as camera-relative flakes.
    ASSERT_TRUE(fw.run_until([&] { return find(fw.lane(), assets.flake) != nullptr; }, 30)) << "snow flakes";
    EXPECT_EQ(fw.world().res<WeatherState>()->kind, Snow);
    const auto* flakes = find(fw.lane(), assets.flake);
    EXPECT_TRUE(flakes->no_rebase);
    EXPECT_FALSE(flakes->tris);
    EXPECT_EQ(flakes->blend, lane::EffectBlend::Alpha);
}

}  // namespace
