// The bubble pass: one bubble per speaker that starts transparent, the reading time and the fade,
// the 20-yard range, the speakers refused (health plate, no body, gone), the sizes taken from the
// viewport, the box over the anchor with its frame, tail and text in depth order, and the stacking
// by camera distance. The drawing runs over the fixture installation's interface fonts and bubble
// art with an orthographic world camera, ten pixels to the yard, in an 800 × 600 window.
#include "quarnel_app/game/chat_bubble/drive.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/chat_bubble/bubbles.hpp"
#include "quarnel_app/game/chat_bubble/plugin.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/render2d/ui_text/layout.hpp"
#include "quarnel_app/render2d/ui_text/layout/measure.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "fmt/format.h"
#include "quarnel_assets/trace.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/bubble_art.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace chat_bubble_drive_test {
namespace {

namespace cb = quarnel_app::chat_bubble;
namespace gpu = quarnel_app::ui_text::engine::gpu;
namespace net = quarnel_app::net;
using quarnel_app::ui_chat::event::ChatEventKind;
using quarnel_app::ui_pass::UiQuad;
using quarnel_app::ui_pass::UiQuads;

// The own character, the unit that speaks in most tests and a second one. The own GUID matters
// because its lines stay up for a shorter time.
constexpr uint64_t kSelf = 0x10, kTalker = 0x20, kOther = 0x30;

// The expected values, in the order border, margin, font and wrap width, fit sizes that grow with
// the viewport but more slowly once its diagonal passes 1280. The wrap width is a fifth of the
// diagonal, with half of the part past 1280 counted: 1920 × 1080 has a diagonal of about 2203,
// counted as about 1741, which gives 348.
TEST(BubbleSizes, FollowTheViewportDiagonal) {
    struct Case {
        float w, h;
        cb::BubbleMetrics m;
    };
    const Case cases[] = {
        {1920, 1080, {24, 17, 17, 348}},
        {3840, 2160, {39, 28, 28, 569}},
        {800, 600, {13, 10, 10, 200}},    // d = 1000 below the knee; 12.5 rounds away from zero
        {1280, 0, {20, 13, 13, 256}},      // exactly at the knee
        {20, 10, {1, 0, 0, 4}},            // a tiny viewport: the border stays a pixel, no font
        {6000, 6000, {54, 49, 32, 977}},   // the font stops at 32
    };
    for (const Case& c : cases) EXPECT_EQ(cb::bubble_metrics(c.w, c.h), c.m) << c.w << " x " << c.h;
}

// The width of the text on a single row is held between two borders and the wrap width. With a
// border of 10, 19 is raised to 20 and 200.5 is cut to 200, while 120 passes unchanged.
TEST(BubbleSizes, TheTextWrapsOnlyPastTheWrapWidthAndIsNeverNarrowerThanTwoBorders) {
    const cb::BubbleMetrics m{10, 10, 10, 200};
    struct Case {
        float single, width;
    };
    const Case cases[] = {{250, 200}, {200.5f, 200}, {200, 200}, {120, 120}, {19, 20}, {3, 20}};
    for (const Case& c : cases) EXPECT_EQ(cb::text_width(c.single, m), c.width) << c.single;
}

// The box is the text plus a margin of 10 on each side, centred on the anchor with its bottom edge
// there. Text of 100 × 20 at (400, 293) gives 120 × 40, so the box runs from 340 to 460 and from
// 253 to 293.
TEST(BubbleSizes, TheBoxStandsOnTheAnchorOnPhysicalPixels) {
    struct Case {
        glm::vec2 anchor;
        float scale;
        glm::vec2 text;
        cb::BubbleBox box;
    };
    // In the second row the box would measure 119.2 × 39.1: it is widened to 120 × 40 and the
    // anchor goes to (400, 294). In the third, 400.3 at scale 2 is physical pixel 800.6, which
    // rounds to 801 and comes back as 400.5.
    const Case cases[] = {
        {{400, 293}, 1, {100, 20}, {340, 253, 460, 293}},
        {{400.4f, 293.6f}, 1, {99.2f, 19.1f}, {340, 254, 460, 294}},
        // At scale 2 the edges fall on half logical pixels.
        {{400.3f, 293.3f}, 2, {100, 20}, {340.5f, 253.5f, 460.5f, 293.5f}},
    };
    for (const Case& c : cases) EXPECT_EQ(cb::bubble_box(c.anchor, c.scale, c.text, 10), c.box) << c.anchor.x;
}

TEST(BubbleFade, InWithinRangeOutPastItAndForGoodAfterTheReadingTime) {
    struct Case {
        const char* what;
        float alpha, now, dt;
        // The squared distance from the speaker to the player's body: 400 is the 20-yard limit and
        // still in range. Empty means there is no body, which counts as out of range.
        std::optional<float> body_d2;
        // Empty means the bubble is to be removed. A zero is different: the bubble is invisible
        // but lives on and can fade back in.
        std::optional<float> next;
    };
    // Born at 10 with 2 s of reading time: fading out for good from 12.25 on.
    const Case cases[] = {
        {"fades in", 0, 10.1f, 0.1f, 100, 0.4f},
        {"stays full", 1, 11, 0.1f, 100, 1},
        {"at the range's edge", 0.5f, 11, 0.1f, 400, 0.9f},
        {"out of range fades", 0.5f, 11, 0.1f, 401, 0.1f},
        {"out of range stops at zero and lives", 0.1f, 11, 0.1f, 900, 0},
        {"without a body fades", 0.5f, 11, 0.1f, std::nullopt, 0.1f},
        {"just before the end", 1, 12.2f, 0.1f, 100, 1},
        {"the end fades even in range", 1, 12.25f, 0.1f, 100, 0.6f},
        {"the end removes at zero", 0.4f, 12.5f, 0.1f, 100, std::nullopt},
        {"a transparent bubble at the end goes at once", 0, 13, 0, 100, std::nullopt},
    };
    // One bubble serves all the rows; birth and reading time stay fixed and just the alpha is set
    // anew each time.
    cb::Bubble b;
    b.born = 10;
    b.duration = 2;
    for (const Case& c : cases) {
        b.alpha = c.alpha;
        const auto next = cb::next_alpha(b, c.now, c.dt, c.body_d2);
        ASSERT_EQ(next.has_value(), c.next.has_value()) << c.what;
        if (next) {
            EXPECT_NEAR(*next, *c.next, 1e-5f) << c.what;
        }
    }
}

// Farther bubbles come first so that nearer ones are drawn over them, and equal distances are
// settled by the lower GUID, which keeps the order steady from frame to frame.
TEST(BubbleStack, FarthestFirstThenByGuidAndDepthsStayIn16Bits) {
    std::vector<cb::Pending> pending(5);
    const float d2[] = {25, 400, 25, 100, 400};
    const uint64_t guids[] = {9, 3, 2, 7, 1};
    for (size_t i = 0; i < pending.size(); ++i) {
        pending[i].camera_distance_sq = d2[i];
        pending[i].guid = guids[i];
    }
    cb::stack_sort(pending);
    std::vector<uint64_t> order;
    for (const auto& p : pending) order.push_back(p.guid);
    // The two at 400 come out as 1 then 3, the one at 100 is 7, and the two at 25 are 2 then 9.
    EXPECT_EQ(order, (std::vector<uint64_t>{1, 3, 7, 2, 9}));

    // Each bubble takes four depths, one each for background, frame, tail and text, so neighbours
    // in the stack do not share any.
    EXPECT_EQ(cb::depth_base(0), 0u);
    EXPECT_EQ(cb::depth_base(1), 4u);
    // The last base that still fits: 16319 × 4 is 65276, and the text's offset of 259 brings it to
    // 65535, the largest 16-bit value. Higher places in the stack reuse this base instead of
    // wrapping round.
    EXPECT_EQ(cb::depth_base(16319), 65276u);
    EXPECT_EQ(cb::depth_base(50000), 65276u);
    EXPECT_LE(cb::depth_base(50000) + 259, 65535u);
}

// A world holding what the bubbles read: the fonts and the bubble art, the frame clock, the
// window, the world camera at the origin looking down −z, the player's body beside it and a talker
// ten yards ahead.
struct Scene {
    // Declared before the world and so destroyed after it; the assets in the world are read from
    // these archives.
    quarnel_fixtures::MemoryChain chain;
    engine::World w;
    engine::Entity camera, body, talker;

    // Without the art the archive is left out altogether, and the bubble art resource is then
    // missing from the world.
    explicit Scene(bool with_art = true) {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        if (with_art) chain.archive("texture.MPQ", quarnel_fixtures::installation::bubble_art_files());
        auto& images = w.init_resource<engine::Assets<engine::Image>>();
        auto atlas = gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1.0f, images);
        // Reported without ending the constructor, since the fatal assertions return from the
        // function and cannot be used in one.
        if (!atlas) ADD_FAILURE() << "no text engine over the fixture fonts";
        if (atlas) w.insert_resource(std::move(*atlas));
        // Must be in the world before the art is loaded, because the loader is handed nothing but
        // the world.
        w.insert_resource(quarnel_assets::WorldAssets(chain.shared()));
        cb::load_bubble_art(w);
        w.insert_resource(engine::FrameTime{});
        w.init_resource<cb::BubbleQueue>();
        w.init_resource<cb::Bubbles>();
        w.init_resource<cb::BubblesActive>();
        w.init_resource<UiQuads>();
        w.insert_resource(net::SelfGuid{kSelf});
        engine::platform::Window window;
        // Together with the camera's 80 × 60 yard view this gives ten pixels to the yard, with the
        // world's origin at pixel (400, 300).
        window.physical = {800, 600};
        w.spawn(std::move(window), engine::platform::PrimaryWindow{});
        camera = w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{},
                         engine::Projection{engine::Ortho{glm::vec2(80, 60), -1000, 1000}}, engine::GlobalTransform{});
        // The own body is an ordinary unit that also carries the marker; the tests for a missing
        // body take just the marker away.
        body = unit(kSelf, {0, 0, 0});
        w.insert(body, net::Embodied{});
        // Straight ahead of the camera, so its feet fall on the middle of the window and its 10
        // yards are well within range.
        talker = unit(kTalker, {0, 0, -10});
    }

    // Units have a local transform and the camera a global one, and nothing here derives one from
    // the other. Move a unit through the first and the camera through the second.
    engine::Entity unit(uint64_t guid, glm::vec3 at) {
        return w.spawn(net::Guid{guid}, net::NetEntity{}, engine::Transform::from_xyz(at.x, at.y, at.z));
    }
    // Puts the line straight into the queue, where the next frame picks it up; until then no
    // bubble exists for it.
    void say(uint64_t guid, std::string text, ChatEventKind kind = ChatEventKind::Say) {
        w.res_mut<cb::BubbleQueue>()->lines.push_back({guid, kind, std::move(text)});
    }
    // One frame at `secs` on the frame clock; the overlay lane holds what it drew.
    const std::vector<UiQuad>& frame(double secs) {
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(secs));
        // Cleared first because the pass adds to this list. The returned reference is to the same
        // list, so a test that wants to keep the quads must copy them before the next frame.
        w.res_mut<UiQuads>()->overlay.clear();
        cb::drive_bubbles(w);
        return w.res<UiQuads>()->overlay;
    }
    // Null when the speaker has no bubble. The pointer leads into the map, so look it up again
    // after each frame.
    const cb::Bubble* bubble(uint64_t guid) {
        const auto& map = w.res<cb::Bubbles>()->by_speaker;
        const auto it = map.find(guid);
        return it == map.end() ? nullptr : &it->second;
    }
    // Asks by entity, not by GUID, and is true for a living bubble even while it is transparent.
    bool active(engine::Entity e) { return w.res<cb::BubblesActive>()->shows(e); }
    void move(engine::Entity e, glm::vec3 to) { w.get_mut<engine::Transform>(e)->translation = to; }
    // Frames every 50 ms from `from` to `to`, both included.
    void run(double from, double to) {
        // Each time is worked out from the index so that rounding errors do not add up, and the
        // small allowance keeps the last frame in: 0.05 to 0.5 is ten frames.
        for (int i = 0; from + 0.05 * i <= to + 1e-9; ++i) frame(from + 0.05 * i);
    }
};

// A speaker has at most one bubble. A new line starts it over with its own text, birth time and
// zero alpha, and does not take over the old one's visibility.
TEST(DriveBubbles, ASecondLineReplacesTheFirstAndFadesInFromTransparent) {
    Scene s;
    s.say(kTalker, "hello there");
    EXPECT_TRUE(s.frame(0).empty()) << "a new bubble is transparent in its first frame";
    ASSERT_NE(s.bubble(kTalker), nullptr);
    EXPECT_TRUE(s.active(s.talker)) << "a transparent bubble is alive all the same";
    // Each 50 ms frame adds 0.2, so the alpha reaches 1 at 0.25 and the remaining frames show that
    // it stops there.
    s.run(0.05, 0.5);
    EXPECT_EQ(s.bubble(kTalker)->alpha, 1.0f);

    s.say(kTalker, "and again");
    // The clock has not advanced since the last frame, so nothing fades in and the new bubble's
    // alpha is exactly 0.
    s.frame(0.5);
    ASSERT_NE(s.bubble(kTalker), nullptr);
    EXPECT_EQ(s.bubble(kTalker)->text, "and again");
    EXPECT_EQ(s.bubble(kTalker)->alpha, 0.0f);
    EXPECT_EQ(s.bubble(kTalker)->born, 0.5f);
    EXPECT_EQ(s.w.res<cb::Bubbles>()->by_speaker.size(), 1u);
    s.frame(0.6);
    EXPECT_NEAR(s.bubble(kTalker)->alpha, 0.4f, 1e-5f);
}

// Another's line is read for 2 seconds and 0.75 more per word: four words give 5 s. The same words
// from the own character give 3 s. The fade-out starts a quarter second after the reading time.
TEST(DriveBubbles, AFourWordLineLastsFiveSecondsAndTheOwnThree) {
    struct Case {
        uint64_t speaker;
        float duration;
    };
    for (const Case& c : {Case{kTalker, 5.0f}, Case{kSelf, 3.0f}}) {
        Scene s;
        s.say(c.speaker, "four words right here");
        // Stops at 0.2 s past the reading time, the last frame before the fade begins.
        s.run(0, c.duration + 0.2);
        ASSERT_NE(s.bubble(c.speaker), nullptr);
        EXPECT_EQ(s.bubble(c.speaker)->duration, c.duration);
        EXPECT_EQ(s.bubble(c.speaker)->alpha, 1.0f) << "full until the reading time and its quarter second are over";
        s.frame(c.duration + 0.25);
        // One 50 ms step into the fade-out takes 0.2 off the full alpha.
        EXPECT_NEAR(s.bubble(c.speaker)->alpha, 0.8f, 1e-4f);
        // From 0.8 the alpha reaches zero at 0.45 s past the reading time, and reaching zero after
        // the end removes the bubble. The frame at 0.5 leaves room for rounding.
        s.run(c.duration + 0.3, c.duration + 0.5);
        EXPECT_EQ(s.bubble(c.speaker), nullptr) << "faded out for good";
    }
}

TEST(DriveBubbles, WhichLinesMakeABubble) {
    struct Case {
        const char* what;
        uint64_t guid;
        std::string text;
        std::optional<std::string> shown;
    };
    // A line needs visible text and a unit with the sender's GUID. Markup is taken off before the
    // text is judged, so a line of colour codes counts as empty just like one of spaces.
    const Case cases[] = {
        {"an item link in colour keeps its visible text", kTalker, "|cff1eff00|Hitem:4242:0:0:0|h[Lantern]|h|r",
         "[Lantern]"},
        {"spaces only", kTalker, "   \t ", std::nullopt},
        {"markup only", kTalker, "|cffffffff|r", std::nullopt},
        {"a sender no unit stands for", 0x999, "hello", std::nullopt},
    };
    for (const Case& c : cases) {
        Scene s;
        s.say(c.guid, c.text);
        s.frame(0);
        const cb::Bubble* b = s.bubble(c.guid);
        ASSERT_EQ(b != nullptr, c.shown.has_value()) << c.what;
        if (b) {
            EXPECT_EQ(b->text, *c.shown) << c.what;
            // The link counts as one word once its markup is gone: 2 + 0.75.
            EXPECT_EQ(b->duration, 2.75f) << c.what;
        }
    }
}

// Range is judged twice with different results: a speaker beyond 20 yards gets no bubble, but an
// existing bubble is merely faded and kept for the speaker's return.
TEST(DriveBubbles, ASpeakerOutOfRangeIsRefusedButOneWhoWalksAwayFadesAndComesBack) {
    Scene s;
    const engine::Entity far = s.unit(kOther, {0, 0, -25});
    s.say(kOther, "too far to hear");
    s.frame(0);
    EXPECT_EQ(s.bubble(kOther), nullptr);
    EXPECT_FALSE(s.active(far));

    s.say(kTalker, "I will be back soon enough");  // six words: 6.5 s
    // The reading time outlasts the whole test, so each change of alpha from here on comes from
    // the distance.
    s.run(0.05, 0.5);
    s.move(s.talker, {0, 0, -21});
    // Zero is reached after five of these frames; the other five show that an invisible bubble out
    // of range is not dropped.
    s.run(0.55, 1.0);
    ASSERT_NE(s.bubble(kTalker), nullptr);
    EXPECT_EQ(s.bubble(kTalker)->alpha, 0.0f);
    EXPECT_TRUE(s.active(s.talker));
    EXPECT_TRUE(s.frame(1.05).empty());
    s.move(s.talker, {0, 0, -20});  // exactly 20 yards is in range
    // The fade-in starts again from zero and needs five frames, so the bubble is full well before
    // 1.5.
    s.run(1.1, 1.5);
    EXPECT_EQ(s.bubble(kTalker)->alpha, 1.0f);
    EXPECT_FALSE(s.frame(1.55).empty());
}

TEST(DriveBubbles, NoBubbleForAPlatedSpeakerWithoutABodyOrAfterTheSpeakerIsGone) {
    {
        Scene s;
        quarnel_app::vplates::VPlates plates;
        // The plate is registered for the speaker's entity, and the line is refused when it is
        // taken from the queue.
        plates.plates.insert(s.talker);
        s.w.insert_resource(std::move(plates));
        s.say(kTalker, "hello");
        s.frame(0);
        EXPECT_EQ(s.bubble(kTalker), nullptr) << "a speaker with a health plate";
    }
    {
        Scene s;
        // The unit itself remains; without the marker there is no body to measure the range from,
        // so a new line is refused.
        s.w.remove<net::Embodied>(s.body);
        s.say(kTalker, "hello");
        s.frame(0);
        EXPECT_EQ(s.bubble(kTalker), nullptr) << "no body";
    }
    {
        Scene s;
        s.say(kTalker, "hello");
        s.run(0, 0.3);
        s.w.despawn(s.talker);
        // The bubble was at full alpha, and an ordinary fade would leave 0.8 after this one frame.
        // A vanished speaker's bubble is removed at once instead.
        s.frame(0.35);
        EXPECT_EQ(s.bubble(kTalker), nullptr) << "the speaker despawned";
        EXPECT_TRUE(s.w.res<cb::BubblesActive>()->speakers.empty());
    }
}

// Checks the geometry of a whole bubble at full alpha. The depth offsets are 256 for the
// background, 257 for the frame, 258 for the tail and 259 for the text.
TEST(DriveBubbles, TheBoxStandsOverTheHeadWithFrameTailAndTextInDepthOrder) {
    Scene s;
    s.w.insert(s.talker, quarnel_app::dressing::StandBoxHeight{2.0f});
    // The height is scaled with the unit: 2 × 1.5 is 3 yards, and the fixed 0.7 above it makes
    // 3.7. At ten pixels to the yard the anchor lies 37 pixels above the feet at 300, which is
    // 263.
    s.w.get_mut<engine::Transform>(s.talker)->scale.y = 1.5f;
    s.say(kTalker, "For the gate!", ChatEventKind::Yell);
    s.run(0, 0.3);
    const std::vector<UiQuad> quads = s.frame(0.35);
    // Background, eight frame pieces and tail make ten quads, so at least two more must be glyphs.
    // It also guards the fixed indexes used below.
    ASSERT_GT(quads.size(), 11u);
    const auto& art = *s.w.res<cb::BubbleArt>();
    EXPECT_EQ(art.border_width, 128u);
    EXPECT_EQ(art.border_height, 16u);

    // 800 × 600: border 13, margin and font 10. The anchor 3 + 0.7 yards over the feet: y 263.
    std::vector<UiQuad> background, border, tail, text;
    for (const UiQuad& q : quads) {
        if (q.z == 256) background.push_back(q);
        if (q.z == 257) border.push_back(q);
        if (q.z == 258) tail.push_back(q);
        if (q.z == 259) text.push_back(q);
    }
    ASSERT_EQ(background.size(), 1u);
    ASSERT_EQ(border.size(), 8u);
    ASSERT_EQ(tail.size(), 1u);
    ASSERT_FALSE(text.empty());
    // No quad lies at a depth other than these four.
    EXPECT_EQ(background.size() + border.size() + tail.size() + text.size(), quads.size());
    EXPECT_EQ(quads.front().z, 256u);
    EXPECT_EQ(quads[9].z, 258u) << "the tail follows the nine frame pieces";

    // The box's outline is found from the frame pieces; the background lies inside them and so is
    // a harmless starting value.
    float left = quads[0].rect.min_x, right = quads[0].rect.max_x, top = quads[0].rect.min_y, bottom = quads[0].rect.max_y;
    for (const UiQuad& q : border) {
        left = std::min(left, q.rect.min_x), right = std::max(right, q.rect.max_x);
        top = std::min(top, q.rect.min_y), bottom = std::max(bottom, q.rect.max_y);
        EXPECT_EQ(q.texture, art.border);
        EXPECT_EQ(q.color, glm::vec4(1, 1, 1, 1));
    }
    EXPECT_EQ(bottom, 263.0f);
    EXPECT_NEAR((left + right) / 2, 400.0f, 0.5f);
    // The background is set in by the border's width on each side, which puts its edge at the
    // inner side of the frame.
    EXPECT_EQ(background[0].rect, (quarnel_app::ui_pass::UiRect{left + 13, top + 13, right - 13, bottom - 13}));
    EXPECT_EQ(background[0].texture, art.background);
    const float cx = (left + right) / 2;
    // The tail is a square of one border, 13 pixels, with its right edge on the box's middle. A
    // quarter of it, 3.25, overlaps the box so that no gap shows, and 9.75 hangs below.
    EXPECT_EQ(tail[0].rect, (quarnel_app::ui_pass::UiRect{cx - 13, 263 - 3.25f, cx, 263 + 9.75f}));
    EXPECT_EQ(tail[0].texture, art.tail);
    for (const UiQuad& q : text) {
        EXPECT_EQ(q.color, glm::vec4(1, 64 / 255.0f, 64 / 255.0f, 1)) << "the yell's colour";
        // The glyphs keep the margin of 10 on each side; the one pixel allowed covers glyph edges
        // that reach slightly past the measured text.
        EXPECT_GE(q.rect.min_x, left + 10 - 1);
        EXPECT_LE(q.rect.max_x, right - 10 + 1);
        EXPECT_GE(q.rect.min_y, top + 10 - 1);
        EXPECT_LE(q.rect.max_y, bottom - 10 + 1);
    }
}

// The bubble's text is laid out with `unsnapped` set: its top stays where the frame's middle puts
// it, even on a fractional pixel, as the name labels and floating combat text have it.
TEST(DriveBubbles, TheTextIsLaidOutUnsnappedInItsBox) {
    // Lays the same text out a second time by hand and compares glyph by glyph with what the
    // bubble produced.
    Scene s;
    const cb::Bubble bubble{"Well met, traveller.", {1, 1, 1}, 0, 5, 2, 1};
    cb::Pending pending;
    pending.viewport = {800, 600};
    pending.screen = {400.25f, 300.5f};
    const auto atlas = s.w.res<gpu::UiFontAtlas>();
    ASSERT_NE(atlas, nullptr);
    // Held to the end of the test, so the bubble and the comparison are laid out by the same
    // engine.
    const auto engine = atlas->lock();
    cb::BubbleBox box;
    const auto& art = *s.w.res<cb::BubbleArt>();
    const std::vector<UiQuad> quads = cb::bubble_quads(*engine, bubble, pending, 0, 1.5f, art, &box);
    std::vector<UiQuad> text;
    for (const UiQuad& q : quads)
        if (q.z == 259) text.push_back(q);
    ASSERT_FALSE(text.empty());

    namespace layout = quarnel_app::ui_text::layout;
    layout::FontSpec font;
    font.size = 10;
    // Measured twice, as the width must be known first: once without wrapping for the width, then
    // wrapped at that width for the height.
    const float t = layout::measure::measure_text(*engine, bubble.text, false, 0.0f, font).width;
    const float h = layout::measure::measure_text(*engine, bubble.text, true, t, font).height;
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const layout::Box text_box{cx - t / 2, cy - h / 2, cx + t / 2, cy + h / 2};
    // With a whole-pixel top, snapped and unsnapped layout would agree and the comparison below
    // would prove nothing.
    ASSERT_NE(text_box.top, std::floor(text_box.top)) << "the case needs a text box with a fractional top";
    // The depth of 259 is the text's offset on a base of 0, matching the base handed to the bubble
    // above.
    const auto expected = layout::layout_text_quads_inner(*engine, bubble.text, text_box, {1, 1, 1, 1},
                                                          quarnel_ui::justify::Horizontal::Center,
                                                          quarnel_ui::justify::Vertical::Middle, 259, font, true, nullptr);
    ASSERT_EQ(text.size(), expected.size());
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i].rect, expected[i].rect) << "glyph " << i;
}

// Past the wrap width a line grows downwards: the box stops at 220 pixels, 200 of text and 10 of
// margin on each side.
TEST(DriveBubbles, ALongLineWrapsAtTheWrapWidth) {
    Scene s;
    s.say(kTalker, "a rather long line that is certain to run well past two hundred pixels in one row of text");
    s.run(0, 0.3);
    const std::vector<UiQuad> quads = s.frame(0.35);
    ASSERT_FALSE(quads.empty());
    float left = quads[0].rect.min_x, right = quads[0].rect.max_x;
    float text_top = 1e9f, text_bottom = -1e9f;
    // The tail is included in the outline but lies within the box's width, so it does not change
    // left or right.
    for (const UiQuad& q : quads) {
        left = std::min(left, q.rect.min_x), right = std::max(right, q.rect.max_x);
        if (q.z == 259) text_top = std::min(text_top, q.rect.min_y), text_bottom = std::max(text_bottom, q.rect.max_y);
    }
    EXPECT_EQ(right - left, 200.0f + 2 * 10) << "the wrap width and two margins";
    EXPECT_GT(text_bottom - text_top, 2 * 10.0f) << "more than one row";
}

TEST(DriveBubbles, NearerBubblesStackOverFartherOnes) {
    Scene s;
    // About 5.8 yards from the camera against the talker's 10, and within range of the body.
    s.unit(kOther, {3, 0, -5});
    s.say(kTalker, "far");
    s.say(kOther, "near");
    s.run(0, 0.3);
    const std::vector<UiQuad> quads = s.frame(0.35);
    // The farther bubble's pieces come first with depth base 0, the nearer one's with base 4.
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().z, 256u);
    EXPECT_EQ(quads.back().z, 4u + 259u);
    // The farther bubble ends at 259 and the nearer one begins at 4 + 256 = 260, so the whole list
    // rises in depth.
    EXPECT_TRUE(std::is_sorted(quads.begin(), quads.end(), [](const UiQuad& a, const UiQuad& b) { return a.z < b.z; }));
}

// Bubbles keep their state without the art: they age, fade and count as active. Not even the text
// is drawn.
TEST(DriveBubbles, WithoutTheArtBubblesLiveButNothingIsDrawn) {
    Scene s(false);
    EXPECT_EQ(s.w.res<cb::BubbleArt>(), nullptr);
    s.say(kTalker, "unseen words");
    s.run(0, 0.3);
    EXPECT_TRUE(s.frame(0.35).empty());
    ASSERT_NE(s.bubble(kTalker), nullptr);
    EXPECT_EQ(s.bubble(kTalker)->alpha, 1.0f);
    EXPECT_TRUE(s.active(s.talker));
}

TEST(DriveBubbles, ABubbleOffTheScreenIsSkippedThatFrameOnly) {
    Scene s;
    s.say(kTalker, "over here");
    s.run(0, 0.3);
    // Moves the camera 100 yards to the right in a view 80 yards wide, which puts the talker at
    // about pixel −600. The range is measured from the body, which has not moved, so the bubble
    // keeps its alpha.
    s.w.get_mut<engine::GlobalTransform>(s.camera)->m[3][0] = 100;
    EXPECT_TRUE(s.frame(0.35).empty());
    EXPECT_TRUE(s.active(s.talker));
    s.w.get_mut<engine::GlobalTransform>(s.camera)->m[3][0] = 0;
    // Drawn again as soon as the anchor is back on the screen, with no new fade-in.
    EXPECT_FALSE(s.frame(0.4).empty());
}

TEST(DriveBubbles, RefusalsAndDrawnBubblesAreTraced) {
    // The process id keeps test runs that share the temporary folder from writing to the same
    // file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-bub-drive-trace-" + std::to_string(::getpid()));
    Scene s;
    s.unit(kOther, {0, 0, -25});
    const engine::Entity plated = s.unit(0x40, {1, 0, -10});
    quarnel_app::vplates::VPlates plates;
    plates.plates.insert(plated);
    s.w.insert_resource(std::move(plates));
    std::string text, printed, quiet;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "bub"},
                                    {"QUARNEL_BUBBLE_TRACE", "1"}});
        // Reset once the variables are set, so that the trace takes its settings from them and not
        // from an earlier test.
        quarnel_assets::trace::reset_for_tests();
        s.say(kOther, "too far");
        s.say(0x40, "plated");
        s.say(kTalker, " \t ");
        s.say(0x999, "nobody");
        // The talker's blank line was refused just before; a refusal does not stop the same
        // speaker's next line in that frame.
        s.say(kTalker, "hello");
        s.run(0, 0.25);
        ::testing::internal::CaptureStderr();
        // The sixth 50 ms step after the bubble's birth, so it is at full alpha and its printed
        // line can be checked for 1.00.
        s.frame(0.3);
        printed = ::testing::internal::GetCapturedStderr();
        s.w.remove<net::Embodied>(s.body);
        // This speaker is also out of range, but the missing body is what gets reported: that
        // check comes first.
        s.say(kOther, "no body to hear");
        s.frame(0.35);
        quarnel_assets::trace::reset_for_tests();
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    {
        // Any text is not enough to switch the printing on: 1 does and true does not. The bubble
        // is still drawn in this frame, down to alpha 0.6 since the body went, so the silence is
        // due to the setting.
        engine::env::ScopedEnv env({{"QUARNEL_BUBBLE_TRACE", "true"}});
        ::testing::internal::CaptureStderr();
        s.frame(0.4);
        quiet = ::testing::internal::GetCapturedStderr();
    }
    quarnel_assets::trace::reset_for_tests();
    // Each refusal names the speaker's GUID in hexadecimal and one reason. The last entry is the
    // drawn bubble: the talker has no height set, so the anchor is 0.7 yards over its feet, seven
    // pixels above 300, at 293.
    for (const std::string& want : {std::string("refuse guid=0x30 out-of-range dist=25.0yd\n"),
                                    std::string("refuse guid=0x40 v-plate-on-speaker\n"),
                                    std::string("refuse guid=0x20 empty-text\n"),
                                    std::string("refuse guid=0x999 sender-not-a-live-unit\n"),
                                    std::string("refuse guid=0x30 no-local-player\n"),
                                    fmt::format("e={} vp=(800.00,600.00) anchor=[0.0000,0.7000,-10.0000] "
                                                "cam=[0.0000,0.0000,0.0000] fwd=[0.0000,0.0000,-1.0000] "
                                                "pos=[0.0000,0.0000,-10.0000] scr=(400.000,293.000) frame=(",
                                                s.talker.index)})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
    EXPECT_NE(printed.find("bubble-trace: viewport=800x600 frame=("), std::string::npos) << printed;
    // The frame's bottom edge is the anchor's 293, and 13 is the border for 800 × 600.
    EXPECT_NE(printed.find(",293.0) border=13.0 alpha=1.00 text=\"hello\""), std::string::npos) << printed;
    EXPECT_EQ(quiet.find("bubble-trace"), std::string::npos) << quiet;
}

}  // namespace
}  // namespace chat_bubble_drive_test
