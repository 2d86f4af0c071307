// Floating combat text: the four slots per unit, expiry by category, the size and fade rules, the
// placement that keeps texts apart with their shadows under them, the culling of a text that leaves
// the screen, and the interface's face choice. The drawing runs over the fixture installation's
// interface fonts with an orthographic world camera, ten pixels to the yard.
#include "quarnel_app/game/combat_text/float.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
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
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/view.hpp"
#include "tests/fixtures/installation/interface_fonts.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace combat_text_float_test {
namespace {

namespace ct = quarnel_app::combat_text;
namespace gpu = quarnel_app::ui_text::engine::gpu;
using quarnel_app::smart_rect::SmartBucket;
using quarnel_app::ui_pass::UiQuad;
using quarnel_app::ui_pass::UiQuads;
using quarnel_app::ui_pass::UiRect;
using quarnel_app::combat_text::CombatTextSpawn;

// Builds a text directly, without the spawn path, for the rules that work on a list alone. `born`
// is in seconds, while the tables below give ages in milliseconds.
ct::WorldText text_of(engine::Entity target, uint8_t category, double born, uint8_t slot = 0) {
    ct::WorldText t;
    t.text = "12";
    t.target = target;
    t.category = category;
    t.born = born;
    t.slot = slot;
    return t;
}

// A text is kept while its age is strictly below its lifetime: 1500 ms for categories 0 to 3, 4500
// ms for 4 and 5. At exactly the lifetime it is already gone.
TEST(CombatTextRules, ExpiryAtEachCategorysLifetime) {
    struct Case {
        uint8_t category;
        double age_ms;
        bool kept;
    };
    const Case cases[] = {
        {0, 1499, true}, {0, 1500, false}, {1, 1500, false}, {2, 1499.9, true}, {3, 1500, false},
        {4, 4499, true}, {4, 4500, false}, {5, 4499, true}, {5, 4500, false},
    };
    for (const Case& c : cases) {
        ct::WorldTexts texts;
        texts.texts.push_back(text_of({1, 0}, c.category, 10.0));
        // The birth at 10 s shows that age is counted from `born`, not from the clock's zero. The
        // boundary ages, 1.5 s and 4.5 s, are exact in binary, so rounding cannot blur the last
        // millisecond.
        ct::expire_texts(texts, 10.0 + c.age_ms / 1000.0);
        EXPECT_EQ(texts.texts.size(), c.kept ? 1u : 0u) << "category " << int(c.category) << " at " << c.age_ms << " ms";
    }
}

TEST(CombatTextRules, ScaleIsSteadyExceptTheCriticalPulse) {
    struct Case {
        uint8_t category;
        float t;
        float scale;
    };
    // Here `t` is the share of the life already spent. Category 2 rests at 0.0275 and pulses in
    // two straight ramps: from 0.1 to 2.0 times that size over the first tenth, then back to 1.0
    // by a fifth. Half way up is (0.1 + 2.0) / 2 = 1.05, half way down 1.5. A negative `t` gives
    // the resting size rather than running the first ramp backwards.
    const Case cases[] = {
        {0, 0.0f, 0.0183333f},
        {3, 0.7f, 0.0183333f},
        {4, 0.3f, 0.0183333f},
        {2, 0.0f, 0.1f * 0.0275f},   // a tenth of its size at spawn
        {2, 0.05f, 1.05f * 0.0275f},
        {2, 0.1f, 2.0f * 0.0275f},   // twice its size at a tenth of its life
        {2, 0.15f, 1.5f * 0.0275f},
        {2, 0.2f, 0.0275f},          // its own size from a fifth on
        {2, 0.9f, 0.0275f},
        {2, -0.1f, 0.0275f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ct::text_scale(c.category, c.t), c.scale, 1e-6f) << "category " << int(c.category) << " t " << c.t;
}

TEST(CombatTextRules, FadeInOverTheWholeLifeThenPlateauThenFadeOut) {
    struct Case {
        const char* what;
        uint8_t category;
        double age_ms;
        ct::Opacity opacity;
    };
    // Each pair is the text's alpha, then the shadow's, both rounded down. During the fade-in they
    // are 255 and 127 times age over the whole lifetime, not over the fade-in's own length. At 75
    // ms of 1500 that is 12.75 and 6.35, so 12 and 6; experience at 250 ms of 4500 gives 14 and 7.
    // This is why the alpha leaps from 25 to 255 when the plateau starts.
    const Case cases[] = {
        {"just born", 0, 0, {0, 0}},
        {"a clock behind the birth", 0, -20, {0, 0}},
        {"fade-in counts the whole life", 0, 75, {12, 6}},
        {"the last fade-in frame is only about a tenth opaque", 0, 149, {25, 12}},
        {"the plateau: shadow half opaque", 0, 150, {255, 127}},
        {"fade-out begins: the shadow jumps to the text's alpha", 0, 760, {255, 255}},
        {"half way out", 0, 1130, {127, 127}},
        {"an absorption at 150 ms is already fading out", 1, 150, {244, 244}},
        {"an absorption's fade-in wins over its fade-out", 1, 110, {18, 9}},
        {"experience rises slower", 4, 250, {14, 7}},
        {"experience half way out", 4, 3250, {127, 127}},
        {"past the end", 0, 1600, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(ct::text_opacity(c.category, c.age_ms), c.opacity) << c.what;
}

// Texts are grouped by target in ascending identifier order, and inside a group the highest slot
// comes first. Here {2, 0} gives index 3, then {7, 0} gives slots 2, 1, 0 at indices 2, 4, 0, and
// {2, 1} comes last with index 1.
TEST(CombatTextRules, VisitsByTargetFromTheTopSlotAndDropsKeepTheRestInOrder) {
    ct::WorldTexts texts;
    texts.texts = {text_of({7, 0}, 0, 0, 0), text_of({2, 1}, 0, 0, 0), text_of({7, 0}, 0, 0, 2),
                   text_of({2, 0}, 0, 0, 0), text_of({7, 0}, 0, 0, 1)};
    // Generation 1 of index 2 is a larger identifier than index 7 of generation 0.
    EXPECT_EQ(ct::visit_order(texts), (std::vector<size_t>{3, 2, 4, 0, 1}));

    // Each text is renamed to its own index, so the survivors can be told apart after the removal.
    for (size_t i = 0; i < texts.texts.size(); ++i) texts.texts[i].text = std::to_string(i);
    // The list is unsorted, names 1 twice and holds 9, which is past the end. The duplicate must
    // not take a second text with it, and the index out of range must be ignored.
    ct::drop_indices(texts, {4, 1, 1, 9});
    std::vector<std::string> left;
    for (const auto& t : texts.texts) left.push_back(t.text);
    EXPECT_EQ(left, (std::vector<std::string>{"0", "2", "3"}));
}

// Two glyphs side by side, 10 × 10 each, somewhere the placement will move them from.
std::vector<UiQuad> two_glyphs(glm::vec4 colour = {1, 0.5f, 0, 1}) {
    // Both glyphs stand on y = 100 and meet at x = 110, so the pair is 20 wide. The placement
    // checks below count on that width.
    std::vector<UiQuad> quads(2);
    quads[0].rect = {100, 90, 110, 100};
    quads[1].rect = {110, 88, 120, 100};
    for (UiQuad& q : quads) q.color = colour;
    return quads;
}

// The comparisons are strict, so two places that only share an edge do not count as overlapping.
bool overlaps(const quarnel_app::smart_rect::Rect& a, const quarnel_app::smart_rect::Rect& b) {
    return a.min_x < b.max_x && b.min_x < a.max_x && a.min_y < b.max_y && b.min_y < a.max_y;
}

// Screen y grows downwards, so a positive offset moves a rectangle right and down.
UiRect moved(UiRect r, glm::vec2 by) { return {r.min_x + by.x, r.min_y + by.y, r.max_x + by.x, r.max_y + by.y}; }

TEST(CombatTextPlacement, TheTextSitsOnItsPlaceOverItsShadow) {
    const ct::TextViewport viewport{1000, 500};
    // Later checks use the offset (2, 1) as plain numbers, so the test stops here if the viewport
    // gives another one.
    ASSERT_EQ(viewport.shadow_offset(), glm::vec2(2, 1));
    SmartBucket bucket;
    const auto drawn = ct::place_text(two_glyphs(), {400, 300}, 0.0183333f, {200, 100}, viewport, bucket);
    ASSERT_EQ(drawn.size(), 4u);
    ASSERT_EQ(bucket.placed().size(), 1u);
    const auto& place = bucket.placed()[0];
    // The text's horizontal middle and its bottom land on the centre of its place.
    EXPECT_FLOAT_EQ((drawn[2].rect.min_x + drawn[3].rect.max_x) / 2, (place.min_x + place.max_x) / 2);
    // The bottom edge, not the middle, lies on the place's vertical centre, so the glyphs stand in
    // the upper half of the space reserved for them.
    EXPECT_FLOAT_EQ(drawn[3].rect.max_y, (place.min_y + place.max_y) / 2);
    EXPECT_NEAR((place.min_x + place.max_x) / 2, 400, 1e-3f) << "an empty screen keeps the projected point";
    EXPECT_NEAR(place.max_x - place.min_x, (20 + 2) * viewport.diagonal() / 1000, 1e-3f);
    // The result holds all shadows first, then all glyphs in the same order, so shadow i belongs
    // to glyph i + 2 and the glyphs are listed after what they cover. A shadow is black whatever
    // the glyph's colour; a glyph keeps its red, green and blue and takes its alpha from the
    // opacity.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(drawn[i].color, glm::vec4(0, 0, 0, 100 / 255.0f)) << "shadow " << i;
        EXPECT_EQ(drawn[i].rect, moved(drawn[i + 2].rect, {2, 1})) << "shadow " << i;
        EXPECT_EQ(drawn[i + 2].color, glm::vec4(1, 0.5f, 0, 200 / 255.0f)) << "text " << i;
    }

    // Without shadow alpha only the text is drawn.
    EXPECT_EQ(ct::place_text(two_glyphs(), {400, 300}, 0.0183333f, {0, 0}, viewport, bucket).size(), 2u);
    // The alphas are not zero here, so the empty result comes from the missing glyphs alone.
    EXPECT_TRUE(ct::place_text({}, {400, 300}, 0.0183333f, {255, 127}, viewport, bucket).empty());
}

// The bucket carries the places taken from one call to the next. Both calls ask for the same
// point, so the second can only keep clear of the first through that shared state.
TEST(CombatTextPlacement, TextsOnOneSpotAreKeptApart) {
    const ct::TextViewport viewport{1000, 500};
    SmartBucket bucket;
    const auto first = ct::place_text(two_glyphs(), {400, 300}, 0.0183333f, {255, 127}, viewport, bucket);
    const auto second = ct::place_text(two_glyphs(), {400, 300}, 0.0183333f, {255, 127}, viewport, bucket);
    ASSERT_EQ(bucket.placed().size(), 2u);
    EXPECT_FALSE(overlaps(bucket.placed()[0], bucket.placed()[1]));
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(second[2].rect, first[2].rect);
    EXPECT_EQ(second[0].rect, moved(second[2].rect, {2, 1})) << "the shadow moves with its text";
}

// A place centred on x = 1000 would hang half its width over the right edge, so it has to be
// shifted to the left, and its glyphs with it.
TEST(CombatTextPlacement, AtTheEdgeThePlaceStaysOnScreen) {
    const ct::TextViewport viewport{1000, 500};
    SmartBucket bucket;
    const auto drawn = ct::place_text(two_glyphs(), {1000, 250}, 0.0183333f, {255, 127}, viewport, bucket);
    ASSERT_EQ(bucket.placed().size(), 1u);
    EXPECT_LE(bucket.placed()[0].max_x, 1000.0f);
    EXPECT_LE(drawn[3].rect.max_x, 1000.0f);
}

// ---- the system over a scene ------------------------------------------------------------------

// An 800 × 600 window and the world camera at the origin looking down -z, 80 × 60 yards across;
// the interface fonts as the font atlas; the unit 10 yards in front of the camera.
struct Scene {
    // Members are destroyed in reverse order, so the archive chain and the images outlive the
    // world that holds the text engine.
    quarnel_fixtures::MemoryChain chain;
    engine::Assets<engine::Image> images;
    engine::World w;
    engine::Entity camera, unit;

    Scene() {
        chain.archive("fonts.MPQ", quarnel_fixtures::installation::interface_font_files());
        auto atlas = gpu::start_engine(quarnel_assets::WorldAssets(chain.shared()), 1.0f, images);
        // GoogleTest's ASSERT macros return from the function, which a constructor does not allow,
        // so a missing engine is recorded as a failure and the set-up goes on.
        if (!atlas) ADD_FAILURE() << "no text engine over the fixture fonts";
        if (atlas) w.insert_resource(std::move(*atlas));
        // The tests call the system directly, with no app or plug-in around it, so the scene
        // itself provides the resources and the message queue.
        w.insert_resource(engine::FrameTime{});
        w.init_resource<ct::WorldTexts>();
        w.init_resource<ct::FloatTextPass>();
        w.init_resource<UiQuads>();
        w.add_message<CombatTextSpawn>();
        engine::platform::Window window;
        // 800 × 600 pixels over 80 × 60 yards gives ten pixels to the yard on both axes, which the
        // pixel positions in the tests rely on.
        window.physical = {800, 600};
        w.spawn(std::move(window), engine::platform::PrimaryWindow{});
        camera = w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{},
                         engine::Projection{engine::Ortho{glm::vec2(80, 60), -1000, 1000}}, engine::GlobalTransform{});
        // No transform propagation runs here. Tests therefore move a unit through its `Transform`,
        // but the camera through its `GlobalTransform`.
        unit = w.spawn(engine::Transform::from_xyz(0, 0, -10));
    }

    // This only queues a message; the text comes into being in the next `frame`. Leaving out the
    // colour lets the category's default apply.
    void spawn(std::string text, std::optional<engine::Entity> target = {}, uint8_t category = 0,
               std::optional<uint32_t> colour = {}) {
        w.write(CombatTextSpawn{std::move(text), colour, target.value_or(unit), category});
    }
    // One frame at `secs` on the frame clock; the overlay lane holds what it drew.
    const std::vector<UiQuad>& frame(double secs) {
        // `secs` is an absolute time, not a step. The overlay is cleared first because the world
        // keeps it between frames. The returned reference points into the world and its content
        // changes with the next call, so a test that compares two frames must copy the first.
        auto* time = w.res_mut<engine::FrameTime>();
        time->advance_to(engine::duration_from_secs(secs));
        w.res_mut<UiQuads>()->overlay.clear();
        ct::float_combat_text(w);
        return w.res<UiQuads>()->overlay;
    }
    const std::vector<ct::WorldText>& texts() { return w.res<ct::WorldTexts>()->texts; }
    // The pairs come in the order the texts are stored, not by slot number.
    std::vector<std::pair<std::string, int>> slots_of(engine::Entity target) {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& t : texts())
            if (t.target == target) out.emplace_back(t.text, t.slot);
        return out;
    }
};

using Slots = std::vector<std::pair<std::string, int>>;

TEST(FloatCombatText, AFullUnitDropsTheFifthTextAndAFreedSlotIsTakenAgain) {
    Scene s;
    const engine::Entity other = s.w.spawn(engine::Transform::from_xyz(5, 0, -10));
    const engine::Entity gone = s.w.spawn(engine::Transform::from_xyz(1, 0, -10));
    const engine::Entity bare = s.w.spawn_empty();
    s.w.despawn(gone);
    s.spawn("1");
    // The first text is born alone at 0 s and the others at 0.5 s, so at 1.5 s only the first has
    // reached its lifetime.
    s.frame(0.0);
    for (const char* t : {"2", "3", "4", "5"}) s.spawn(t);
    s.spawn("other", other);
    s.spawn("to the despawned", gone);
    s.spawn("to one without a position", bare);
    s.frame(0.5);
    EXPECT_EQ(s.slots_of(s.unit), (Slots{{"1", 0}, {"2", 1}, {"3", 2}, {"4", 3}}));
    EXPECT_EQ(s.slots_of(other), (Slots{{"other", 0}}));
    // Four on the full unit and one on the other: the fifth text, the one for the despawned entity
    // and the one for the entity without a position leave nothing behind.
    EXPECT_EQ(s.texts().size(), 5u);

    // In the frame the first text expires the unit is still full when the message is read.
    s.spawn("6");
    s.frame(1.5);
    EXPECT_EQ(s.slots_of(s.unit), (Slots{{"2", 1}, {"3", 2}, {"4", 3}}));
    s.spawn("7");
    s.frame(1.6);
    // The new text takes the freed slot 0 but is stored at the end of the list.
    EXPECT_EQ(s.slots_of(s.unit), (Slots{{"2", 1}, {"3", 2}, {"4", 3}, {"7", 0}}));
}

TEST(FloatCombatText, DrawsOverTheUnitWhereItWasStruckWithTheShadowFirst) {
    Scene s;
    // The colour's top byte, AA, does not show in the drawn quads: their alpha comes from the fade
    // rule alone.
    s.spawn("123", {}, 0, 0xAA00FF00u);
    s.frame(0.0);
    const std::vector<UiQuad> early = s.frame(0.12);
    ASSERT_FALSE(early.empty());
    ASSERT_EQ(early.size() % 2, 0u);
    const size_t n = early.size() / 2;
    // 0.12 s of 1.5: alpha ⌊255 × 0.08⌋ = 20, shadow ⌊127 × 0.08⌋ = 10.
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(early[i].color, glm::vec4(0, 0, 0, 10 / 255.0f)) << i;
        EXPECT_EQ(early[i].rect, moved(early[n + i].rect, {2, 1})) << i;
        EXPECT_EQ(early[n + i].color, glm::vec4(0, 1, 0, 20 / 255.0f)) << i;
        EXPECT_EQ(early[n + i].z, 0u);
    }
    // Takes the horizontal middle of the glyphs only, starting at n to leave out the shadows,
    // which lie 2 pixels further right.
    const auto middle = [n](const std::vector<UiQuad>& q) {
        float l = q[n].rect.min_x, r = q[n].rect.max_x;
        for (size_t i = n; i < q.size(); ++i) l = std::min(l, q[i].rect.min_x), r = std::max(r, q[i].rect.max_x);
        return (l + r) / 2;
    };
    EXPECT_NEAR(middle(early), 400, 1.0f);

    // The unit walks off to the right; its text stays where it began and keeps climbing.
    s.w.get_mut<engine::Transform>(s.unit)->translation.x = 20;
    // A text that followed its unit would now be at 400 + 20 × 10 = 600 pixels.
    const std::vector<UiQuad> later = s.frame(0.5);
    ASSERT_EQ(later.size(), early.size());
    EXPECT_NEAR(middle(later), 400, 1.0f);
    EXPECT_LT(later[n].rect.max_y, early[n].rect.max_y);
}

TEST(FloatCombatText, ATextThatLeavesTheScreenIsGoneForGood) {
    Scene s;
    // The anchor 5 pixels under the top edge; a plain text climbs 20 pixels over its life.
    s.w.get_mut<engine::Transform>(s.unit)->translation.y = 29.5f + ct::kAnchorDrop;
    s.spawn("99");
    // At age 0 both alphas are 0, yet the glyph quads are still emitted. An empty overlay
    // therefore means that the text was culled, not that it is transparent.
    EXPECT_FALSE(s.frame(0.0).empty());
    EXPECT_TRUE(s.frame(0.5).empty());
    EXPECT_TRUE(s.texts().empty());
    // The camera rises so that the point would be on screen again: nothing comes back.
    s.w.get_mut<engine::GlobalTransform>(s.camera)->m[3][1] = 10;
    // With the camera 10 yards higher the anchor lies 19.5 yards above its centre, inside the 30
    // yards of half height. A text that had only been hidden would be drawn again.
    EXPECT_TRUE(s.frame(0.6).empty());
}

TEST(FloatCombatText, WithoutACameraNothingIsDrawnOrCulledButTextsStillExpire) {
    Scene s;
    s.w.get_mut<engine::Transform>(s.unit)->translation.y = 100;  // far above the screen
    s.w.despawn(s.camera);
    s.spawn("5");
    EXPECT_TRUE(s.frame(0.1).empty());
    ASSERT_EQ(s.texts().size(), 1u);
    // The anchor is fixed when the message is read, with or without a camera.
    EXPECT_EQ(s.texts()[0].anchor, glm::vec3(0, 100 - ct::kAnchorDrop, -10));
    EXPECT_EQ(s.texts()[0].colour, 0xFFFFFFFFu);
    EXPECT_TRUE(s.frame(1.0).empty());
    EXPECT_EQ(s.texts().size(), 1u) << "an off-screen text is culled only while there is a camera";
    // Born at 0.1 s, the text completes its 1.5 s at 1.6 s.
    s.frame(1.6);
    EXPECT_TRUE(s.texts().empty());
}

TEST(FloatCombatText, EachCategoryTakesItsDefaultColour) {
    Scene s;
    struct Case {
        uint8_t category;
        std::optional<uint32_t> colour;
        uint32_t kept;
    };
    // The last case shows that a colour given in the message wins over the category's default,
    // even when its top byte is zero.
    const Case cases[] = {{0, {}, 0xFFFFFFFFu}, {4, {}, 0x8094008Bu}, {5, {}, 0xFFE0CA0Au}, {4, 0x00FF8400u, 0x00FF8400u}};
    for (const Case& c : cases) {
        // A new target for each case starts with free slots, and since the clock stays at 0
        // nothing expires, so the last text in the list is the one just asked for.
        const engine::Entity target = s.w.spawn(engine::Transform::from_xyz(0, 0, -10));
        s.spawn("x", target, c.category, c.colour);
        s.frame(0.0);
        ASSERT_FALSE(s.texts().empty());
        EXPECT_EQ(s.texts().back().colour, c.kept) << "category " << int(c.category);
    }
}

TEST(FloatCombatText, TracesEachSpawnWithItsAnchor) {
    namespace eq = quarnel_app::entities::equipment;
    // The process id keeps test processes running side by side from writing to the same file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-fct-trace-" + std::to_string(::getpid()));
    Scene s;
    s.w.insert(s.unit, eq::OverheadFallback{1.2f});
    const engine::Entity marked = s.w.spawn(engine::Transform::from_xyz(2, 0, -10));
    eq::BoneAttach bones;
    // A default point is enough: the entry under 18 is what turns `attach18` to true in the trace
    // line.
    bones.attachments[18] = eq::JointPoint{};
    s.w.insert(marked, std::move(bones));
    std::string text;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "fct"}});
        // The reset comes after the environment is set, so that the trace starts afresh with these
        // variables.
        quarnel_assets::trace::reset_for_tests();
        s.spawn("120", {}, 2);
        s.spawn("Miss", marked, 3);
        s.frame(0.0);
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    // By now the scoped environment has been restored, so this reset keeps the traced run from
    // carrying over into later tests.
    quarnel_assets::trace::reset_for_tests();
    // The fallback height 1.2 × 1.25, lowered by a third of a yard.
    for (const std::string& want :
         {fmt::format("spawn \"120\" cat=2 anchor={}v0 pos=(0.000,1.167,-10.000) attach18=false\n", s.unit.index),
          fmt::format("spawn \"Miss\" cat=3 anchor={}v0 pos=(2.000,-0.333,-10.000) attach18=true\n", marked.index)})
        EXPECT_NE(text.find(want), std::string::npos) << want << " in\n" << text;
}

TEST(DamageTextFont, ReadsTheGlobalOnlyWhenItIsAString) {
    struct Case {
        const char* what;
        const char* script;
        std::optional<std::string> face;
    };
    // The font path's backslash is escaped twice, for C++ and for Lua: four in the source, two in
    // the script, one in the value. The number matters because Lua readily converts numbers to
    // strings, and here 12 must not pass for a face name.
    const Case cases[] = {
        {"absent", "", std::nullopt},
        {"a string", "DAMAGE_TEXT_FONT = 'Fonts\\\\FRIZQT__.TTF'", "Fonts\\FRIZQT__.TTF"},
        {"a number", "DAMAGE_TEXT_FONT = 12", std::nullopt},
        {"a table", "DAMAGE_TEXT_FONT = {}", std::nullopt},
        {"a read that fails", "setmetatable(_G, {__index = function() error('no') end})", std::nullopt},
    };
    for (const Case& c : cases) {
        // Globals and the metatable set on `_G` last as long as the interpreter, so each case gets
        // its own.
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm) << vm.error().message;
        // The script has to succeed in the failing case too: it only installs the handler, and the
        // error is raised later, when the missing global is read. The reader must turn that error
        // into no face.
        ASSERT_TRUE(vm->run(c.script)) << c.what;
        EXPECT_EQ(ct::read_damage_text_font(*vm), c.face) << c.what;
    }
}

}  // namespace
}  // namespace combat_text_float_test
