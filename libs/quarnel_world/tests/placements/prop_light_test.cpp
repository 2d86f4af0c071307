// The interior light of props: lobes from a group's references, the probe fold, the colour raised
// by the nearest lights, and the inspector texts.
#include <gtest/gtest.h>

#include <cmath>

#include "quarnel_world/placements/prop_light.hpp"

namespace {

using namespace quarnel_world::placements;
namespace sh = quarnel_world::lighting::sh;

PropLobeLight light(glm::vec3 at, float inner, float reach, glm::vec3 colour = glm::vec3(1.0f)) {
    return {at, colour, inner, reach};
}

const glm::vec3 kUp(-0.30822f, 0.9f, -0.30822f);

void expect_probe(const sh::Probe& got, const sh::Probe& want) {
    for (size_t r = 0; r < 7; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[r][k], want[r][k]) << "row " << r << " component " << k;
}

TEST(PropLightFold, WeighsEachLightByItsAttenuationBand) {
    const glm::vec3 base(0.1f, 0.2f, 0.3f), lead(0.5f), at(0.0f);
    const std::vector<PropLobeLight> lights{
        light({0, 0, 2}, 3, 10),           // within inner: full weight
        light({4, 0, 0}, 2, 6, {2, 2, 2}),  // halfway through its band: weight 0.5
        light({0, 9, 0}, 1, 8),             // beyond reach: nothing
        light({0, -1, 0}, 5, 5),            // inner = reach, prop within: full weight
        light({0, 0, -8}, 7, 7),            // inner = reach, prop outside: nothing
    };
    const std::vector<sh::LightSample> want{{kUp, lead}, {{0, 0, 1}, {1, 1, 1}}, {{1, 0, 0}, {1, 1, 1}}, {{0, -1, 0}, {1, 1, 1}}};
    expect_probe(fold_interior_probe(base, lead, at, lights), sh::prop_probe_coeffs(base, want));
    // No lights: the single fixed lobe.
    const std::vector<sh::LightSample> lone{{kUp, lead}};
    expect_probe(fold_interior_probe(base, lead, at, {}), sh::prop_probe_coeffs(base, lone));
}

TEST(PropLightFold, LightUpTakesTheThreeNearestLightsAbove) {
    const glm::vec3 base(0.1f), lead(0.2f), at(0.0f);
    const float factor = 0.9000004f;
    EXPECT_EQ(interior_light_up(base, lead, at, {}), base + factor * lead);
    auto gain = [](float d, float up) { return (up / d) / (0.03f * d * d + 0.7f * d); };
    const std::vector<PropLobeLight> lights{
        light({0, 4, 0}, 0, 50),  // fourth nearest: left out
        light({0, 1, 0}, 0, 50),
        light({0, -2, 0}, 0, 50),  // below: adds nothing, but takes a place
        light({0, 3, 0}, 0, 50),
        light({0, 9, 0}, 0, 2),  // out of reach
    };
    const glm::vec3 got = interior_light_up(base, lead, at, lights);
    const float want = base.x + factor * lead.x + gain(1, 1) + gain(3, 3);
    EXPECT_NEAR(got.x, want, 1e-6f);
}

TEST(PropLightFold, LobesKeepOmniLightsInRangeAndPlaceThem) {
    using quarnel_m2::models::records::WmoLight;
    WmoLight omni;
    omni.color = {1, 0.5f, 0};
    omni.position = {1, 2, 3};  // game axes
    omni.intensity = 2;
    omni.attenuation_start = 1;
    omni.attenuation_end = 9;
    WmoLight spot = omni;
    spot.kind = 1;
    WmoLight dark = omni;
    dark.intensity = -1;
    const std::vector<WmoLight> lights{omni, spot, dark};
    PlacementFrame frame;
    frame.translation = {10, 0, 0};
    frame.scale = glm::vec3(2.0f);
    const std::vector<uint16_t> refs{0, 1, 7, 2};
    const auto lobes = lobe_lights(refs, lights, frame);
    ASSERT_EQ(lobes.size(), 2u);
    EXPECT_EQ(lobes[0].position, glm::vec3(10 - 4, 6, -2));
    EXPECT_EQ(lobes[0].colour, glm::vec3(2, 1, 0));
    EXPECT_EQ(lobes[0].inner, 1.0f);
    EXPECT_EQ(lobes[0].reach, 9.0f);
    EXPECT_EQ(lobes[1].colour, glm::vec3(0.0f));
}

TEST(PropLightFold, HexWordsAndInspectorLabels) {
    EXPECT_EQ(hex_word({1, 0.5f, 0}), "#ff8000");
    EXPECT_EQ(hex_word({-1, -0.2f, -5}), "#000000");
    EXPECT_EQ(hex_word({1.5f, 7, 255}), "#ffffff");
    EXPECT_EQ(PropLight{}.inspector_label(), "sky-lit");
    PropLight lit;
    lit.lit = true;
    lit.ambient = {1, 0, 0};
    lit.diffuse = {0, 0, 1};
    lit.lobes.resize(3);
    EXPECT_EQ(lit.inspector_label(), "interior amb #ff0000 dif #0000ff \u00b7 3 MOLR");
}

}  // namespace
