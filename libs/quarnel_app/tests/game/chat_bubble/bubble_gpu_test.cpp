// A bubble's art on the headless driver: the viewer's world over the generated fixture
// installation, the player-UI pass, the text engine and the chat-bubble plug-in. A line said by a
// unit in front of the camera puts the installation's slate fill, gold frame and gold tail into the
// window's picture exactly where the bubble's quads lie, over a world that had none of them there.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/chat_bubble/plugin.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/tests/game/golden_picture.hpp"
#include "quarnel_app/tests/game/overlay_viewer.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/worldview/worldview.hpp"
#include "tests/fixtures/installation/bubble_art.hpp"

namespace chat_bubble_bubble_gpu_test {
namespace {

namespace golden = quarnel_app::testing::golden;
namespace cb = quarnel_app::chat_bubble;
namespace net = quarnel_app::net;
using quarnel_app::ui_pass::UiQuad;
using quarnel_app::ui_pass::UiRect;

constexpr uint32_t kW = 640, kH = 360;
constexpr uint64_t kSpeaker = 0xF130000042000001ull;

class BubbleArtScene : public golden::InstalledScene<BubbleArtScene> {
public:
    static constexpr const char* kFolder = "quarnel-bubble-scene";
};

bool near_colour(const golden::Picture& p, uint32_t x, uint32_t y, const std::array<uint8_t, 4>& want) {
    if (x >= p.w || y >= p.h) return false;
    const uint8_t* px = golden::pixel(p, x, y);
    for (size_t k = 0; k < 3; ++k)
        if (std::abs(int(px[k]) - int(want[k])) > 16) return false;
    return true;
}

// The share of the pixels well inside `r` that show the colour.
double share(const golden::Picture& p, const UiRect& r, const std::array<uint8_t, 4>& want) {
    size_t hits = 0, all = 0;
    for (uint32_t y = uint32_t(std::ceil(r.min_y)) + 1; float(y) + 1 < r.max_y; ++y)
        for (uint32_t x = uint32_t(std::ceil(r.min_x)) + 1; float(x) + 1 < r.max_x; ++x) {
            ++all;
            hits += near_colour(p, x, y, want);
        }
    return all ? double(hits) / double(all) : 0.0;
}

TEST_F(BubbleArtScene, TheFillFrameAndTailReachThePicture) {
    using quarnel_fixtures::installation::kBubbleFill;
    using quarnel_fixtures::installation::kBubbleFrame;
    golden::OverlayViewer viewer(*data_, std::make_unique<cb::ChatBubblePlugin>());
    engine::App& app = viewer.app;
    app.update();
    if (app.world().res<engine::render::RenderCaps>() == nullptr) QUARNEL_NO_GPU("the render plug-in made none");
    ASSERT_NE(app.world().res<cb::BubbleArt>(), nullptr) << "the installation's bubble art loaded";
    ASSERT_TRUE(golden::settle_world(app)) << "the world around the camera did not finish loading";

    // The speaker stands 12 yards ahead of the camera, three yards below its eye line; the player's
    // body stands at the camera.
    auto camera = app.world().query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>>().single();
    ASSERT_TRUE(camera);
    const engine::GlobalTransform& eye = std::get<0>(*camera);
    const glm::vec3 ahead = -glm::normalize(glm::vec3(eye.m[2]));
    const glm::vec3 at = eye.translation() + ahead * 12.0f - glm::vec3(0, 3, 0);
    app.world().spawn(net::Guid{kSpeaker}, net::NetEntity{}, engine::Transform::from_xyz(at.x, at.y, at.z));
    const glm::vec3 self = eye.translation();
    app.world().spawn(net::Embodied{}, engine::Transform::from_xyz(self.x, self.y, self.z));

    const auto before = golden::shoot_primary(app, kW, kH);
    ASSERT_TRUE(before);
    {
        auto* queue = app.world().res_mut<cb::BubbleQueue>();
        queue->push(*app.world().res<cb::BubbleConfig>(), kSpeaker, quarnel_app::ui_chat::event::ChatEventKind::Say,
                    "Well met, traveller");
    }
    // 50 ms frames: fully faded in after five.
    for (int i = 0; i < 8; ++i) app.update();
    const auto after = golden::shoot_primary(app, kW, kH);
    ASSERT_TRUE(after);
    const std::vector<UiQuad> quads = app.world().res<quarnel_app::ui_pass::UiQuads>()->overlay;

    // The box is the span of the frame's pieces.
    const auto* art = app.world().res<cb::BubbleArt>();
    std::optional<UiRect> box, tail;
    for (const UiQuad& q : quads) {
        if (q.texture == art->tail) tail = q.rect;
        if (q.texture != art->border) continue;
        if (!box) box = q.rect;
        box->min_x = std::min(box->min_x, q.rect.min_x), box->max_x = std::max(box->max_x, q.rect.max_x);
        box->min_y = std::min(box->min_y, q.rect.min_y), box->max_y = std::max(box->max_y, q.rect.max_y);
    }
    ASSERT_TRUE(box && tail) << quads.size() << " quads";
    EXPECT_NEAR((box->min_x + box->max_x) / 2, kW / 2.0f, 40.0f) << "the bubble stands over the speaker";
    const uint32_t l = uint32_t(box->min_x), t = uint32_t(box->min_y), r = uint32_t(box->max_x) - 1,
                   b = uint32_t(box->max_y) - 1;

    // The gold line runs along the box's top row.
    const UiRect top_row{box->min_x + 2, box->min_y - 1, box->max_x - 2, box->min_y + 2};
    EXPECT_GT(share(*after, top_row, kBubbleFrame), 0.9);
    EXPECT_LT(share(*before, top_row, kBubbleFrame), 0.1);
    // Inside the line, in each corner clear of the text, the slate.
    for (auto [x, y] : {std::pair{l + 5, t + 5}, std::pair{r - 5, t + 5}, std::pair{l + 5, b - 5}, std::pair{r - 5, b - 5}}) {
        EXPECT_TRUE(near_colour(*after, x, y, kBubbleFill)) << x << "," << y;
        EXPECT_FALSE(near_colour(*before, x, y, kBubbleFill)) << x << "," << y;
    }
    EXPECT_TRUE(near_colour(*after, l, t, kBubbleFrame)) << "the top-left corner's gold";
    EXPECT_TRUE(near_colour(*after, r, b, kBubbleFrame)) << "the bottom-right corner's gold";
    // Half way down the tail its triangle is still a few pixels wide about its middle.
    const uint32_t tx = uint32_t((tail->min_x + tail->max_x) / 2), ty = uint32_t((tail->min_y + tail->max_y) / 2);
    EXPECT_TRUE(near_colour(*after, tx, ty, kBubbleFrame)) << tx << "," << ty;
    EXPECT_FALSE(near_colour(*after, uint32_t(tail->min_x) + 1, uint32_t(tail->max_y) - 1, kBubbleFrame))
        << "the tail's corners stay clear";
}

}  // namespace
}  // namespace chat_bubble_bubble_gpu_test
