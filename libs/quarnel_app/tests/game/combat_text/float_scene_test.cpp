// Floating combat text end to end on the headless driver: the viewer's world over the generated
// fixture installation, the player-UI pass, the text engine and the combat-text plug-in. A magenta
// number asked for over a unit in front of the camera shows in the window's picture, near the
// unit's place on the screen and above the world that was there before.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/combat_text/float.hpp"
#include "quarnel_app/game/combat_text/plugin.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/overlay_viewer.hpp"

namespace combat_text_float_scene_test {
namespace {

namespace golden = quarnel_app::testing::golden;

constexpr uint32_t kW = 640, kH = 360;

class CombatTextScene : public golden::InstalledScene<CombatTextScene> {
public:
    static constexpr const char* kFolder = "quarnel-fct-scene";
};

bool magenta(const golden::Picture& p, uint32_t x, uint32_t y) {
    const uint8_t* px = golden::pixel(p, x, y);
    return px[0] > 170 && px[2] > 170 && px[1] < 90;
}

// The pixels that turned plainly magenta between two pictures, and the horizontal span they cover.
struct Marks {
    size_t count = 0;
    uint32_t min_x = kW, max_x = 0;
};

Marks new_marks(const golden::Picture& before, const golden::Picture& after) {
    Marks g;
    for (uint32_t y = 0; y < after.h; ++y)
        for (uint32_t x = 0; x < after.w; ++x) {
            if (!magenta(after, x, y) || magenta(before, x, y)) continue;
            ++g.count;
            g.min_x = std::min(g.min_x, x);
            g.max_x = std::max(g.max_x, x);
        }
    return g;
}

TEST_F(CombatTextScene, AMagentaNumberShowsOverTheUnit) {
    golden::OverlayViewer viewer(*data_, std::make_unique<quarnel_app::combat_text::CombatTextPlugin>());
    engine::App& app = viewer.app;
    app.update();
    if (app.world().res<engine::render::RenderCaps>() == nullptr) QUARNEL_NO_GPU("the render plug-in made none");
    ASSERT_TRUE(golden::settle_world(app)) << "the world around the camera did not finish loading";

    // The unit stands 12 yards ahead of the camera, two yards below its eye line.
    auto camera = app.world().query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>>().single();
    ASSERT_TRUE(camera);
    const engine::GlobalTransform& eye = std::get<0>(*camera);
    const glm::vec3 ahead = -glm::normalize(glm::vec3(eye.m[2]));
    const glm::vec3 at = eye.translation() + ahead * 12.0f - glm::vec3(0, 2, 0);
    const engine::Entity unit = app.world().spawn(engine::Transform::from_xyz(at.x, at.y, at.z));

    const auto before = golden::shoot_primary(app, kW, kH);
    ASSERT_TRUE(before);
    app.world().write(quarnel_app::combat_text::CombatTextSpawn{"8888", 0x00FF00FFu, unit, 0});
    // 50 ms frames: past the fade-in (150 ms) and well before the fade-out (760 ms).
    for (int i = 0; i < 5; ++i) app.update();
    ASSERT_EQ(app.world().res<quarnel_app::combat_text::WorldTexts>()->texts.size(), 1u);
    const auto after = golden::shoot_primary(app, kW, kH);
    ASSERT_TRUE(after);

    const Marks is = new_marks(*before, *after);
    EXPECT_GE(is.count, 30u) << "the number's glyphs reach the picture";
    // The camera looks straight at the unit: the number sits about the picture's middle.
    EXPECT_GT(is.min_x, kW / 2 - 80);
    EXPECT_LT(is.max_x, kW / 2 + 80);
}

}  // namespace
}  // namespace combat_text_float_scene_test
