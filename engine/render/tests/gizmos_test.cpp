// Debug lines: off, nothing is kept or drawn; on, the frame's strips are drawn by a 3-D camera
// into its picture; a strip lasts the frame it was added in.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gizmos.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/material.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/transform.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace engine::render {
namespace {

using quarnel_fixtures::Shots;
// How many frames from now still add the strip.
struct StripFrames {
    // Zero by default, so frames that a test runs without setting it add no strip.
    int left = 0;
};

// Runs once a frame in Update and uses up one count each time it adds the strip. Whether the strip
// is kept is up to Gizmos, so the system behaves the same with gizmos on or off.
void add_strip(ResMut<Gizmos> gizmos, ResMut<StripFrames> frames) {
    if (frames->left <= 0) return;
    --frames.edit().left;
    // The strip lies along y = 0, the camera's height, so it crosses the middle of the picture.
    const glm::vec3 points[3] = {{-16, 0, 0}, {0, 0, 0}, {16, 0, 0}};
    gizmos.edit().line_strip(points, glm::vec4(0, 1, 0, 1));
}

class GizmoTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(window_render_plugins(quarnel_fixtures::offscreen_window(16, 16)));
        app.init_resource<Shots>();
        app.init_resource<StripFrames>();
        app.add_systems(Update, system<&add_strip>());
        app.update();
        if (!app.world().res<RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        World& w = app.world();
        target = w.res_mut<Assets<Image>>()->add(Image::render_target(32, 32));
        Camera c;
        c.target = RenderTarget::to_image(target);
        w.spawn(c, Camera3d{}, Projection{Ortho{glm::vec2(32, 32), 0.1f, 100}},
                GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 10))});
    }

    // Runs frames that add the strip until a capture of the camera's picture arrives.
    Image capture() {
        World& w = app.world();
        // Counts from the shots already stored, so a second capture in the same test would wait
        // for its own picture.
        size_t before = w.res<Shots>()->images.size();
        Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
        w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 6 && w.res<Shots>()->images.size() == before; ++i) {
            // Set again before each update, because add_strip uses it up and the frame that gets
            // captured is not known beforehand. It is back at zero when the loop ends.
            w.res_mut<StripFrames>()->left = 1;
            app.update();
        }
        EXPECT_GT(w.res<Shots>()->images.size(), before) << "no capture";
        return w.res<Shots>()->images.empty() ? Image{} : w.res<Shots>()->images.back();
    }
    // Counts the line entities left in the main world after the last update, not those of all
    // frames together.
    size_t drawn_strips() {
        size_t n = 0;
        for (auto [line] : app.world().query<const GizmoLine&>()) (void)line, ++n;
        return n;
    }
    // The brightest green along the row through the strip.
    static int green_on_row(const Image& img, uint32_t row) {
        int best = 0;
        for (uint32_t x = 0; x < img.desc.w; ++x) {
            const size_t i = (size_t(row) * img.desc.w + x) * 4;
            // The size check keeps the loop inside the data when the image is empty or cut short;
            // the result is then 0. The green channel is the second of the four bytes.
            if (i + 4 <= img.data.size()) best = std::max(best, int(img.data[i + 1]));
        }
        return best;
    }
    int green_near_middle(const Image& img) {
        int best = 0;
        // The middle of 32 rows falls on the border between rows 15 and 16, so the line may land
        // on either. One more row on each side allows for its width.
        for (uint32_t row = 14; row <= 17; ++row) best = std::max(best, green_on_row(img, row));
        return best;
    }

    App app;
    Handle<Image> target;
};

TEST_F(GizmoTest, SwitchedOffNothingIsKeptOrDrawn) {
    if (!app.world().res<RenderCaps>()) return;
    Image img = capture();
    // The strip was offered in each captured frame, yet with gizmos left at their default no line
    // entity and no green pixel may result.
    EXPECT_TRUE(app.world().res<Gizmos>()->strips().empty());
    EXPECT_EQ(drawn_strips(), 0u);
    EXPECT_EQ(green_near_middle(img), 0);
}

TEST_F(GizmoTest, SwitchedOnTheFramesStripsAreDrawnAndLastOneFrame) {
    if (!app.world().res<RenderCaps>()) return;
    app.world().res_mut<Gizmos>()->enabled = true;
    Image img = capture();
    // Several frames may have run by now, each adding a strip. A count of one shows that the lines
    // of earlier frames were removed.
    EXPECT_EQ(drawn_strips(), 1u);
    EXPECT_GT(green_near_middle(img), 200);
    EXPECT_EQ(green_on_row(img, 2), 0) << "only the strip's row is drawn";
    EXPECT_TRUE(app.world().res<Gizmos>()->strips().empty()) << "the flush empties the frame's list";

    // Frames that add nothing draw nothing.
    app.update();
    EXPECT_EQ(drawn_strips(), 0u);
}

TEST(Gizmos, DropsStripsOfFewerThanTwoPoints) {
    Gizmos g;
    // Switched on, so that it is the number of points and not the switch that drops the strips.
    // One point and an empty list both lack the two ends a segment needs.
    g.enabled = true;
    const glm::vec3 one[1] = {{1, 2, 3}};
    g.line_strip(one, glm::vec4(1));
    g.line_strip({}, glm::vec4(1));
    EXPECT_TRUE(g.strips().empty());
}

}  // namespace
}  // namespace engine::render
