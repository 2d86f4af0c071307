// The node interface drawn on the software renderer and read back: nodes laid out by hand
// (ComputedNode) under a default interface camera that renders into a 32 × 32 image cleared to
// blue. Colours are 0 or 1 per channel so that the stored sRGB bytes are exact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/assets/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/render/gpu/testing/gpu_required.hpp"
#include "engine/render/plugin.hpp"
#include "engine/render/render_plugins.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/draw_items.hpp"
#include "engine/ui/material_node.hpp"
#include "engine/ui/plugin.hpp"
#include "engine/ui/render.hpp"
#include "engine/ui/text_backend.hpp"
#include "tests/fixtures/offscreen_window.hpp"
#include "tests/fixtures/screenshots.hpp"

namespace engine {
namespace {

using Px = std::array<uint8_t, 4>;
constexpr Px kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};
const glm::vec4 red(1, 0, 0, 1), green(0, 1, 0, 1), blue(0, 0, 1, 1), white(1), black(0, 0, 0, 1);

// An additive test material: adds its colour onto what lies below and keeps the destination alpha.
struct AddColourMaterial {
    glm::vec4 colour{0.0f};
    static std::string fragment() { return "embedded://test/ui_add_colour.glsl"; }
    std::vector<uint8_t> uniform() const {
        std::vector<uint8_t> b(16);
        std::memcpy(b.data(), &colour, 16);
        return b;
    }
    static void specialize(gpu::PipelineDesc& d) {
        d.targets[0].blend = gpu::Blend{{gpu::Factor::SrcAlpha, gpu::Factor::One}, {gpu::Factor::Zero, gpu::Factor::One}};
    }
};
constexpr const char* kAddColourShader = R"(
#ifdef FRAGMENT
layout(location = 0) in vec2 uv;
layout(std140, binding = 2) uniform Material { vec4 colour; } material;
layout(location = 0) out vec4 out_color;
void main() { out_color = material.colour; }
#endif
)";

// Lays out every span as one row of 2 × 2 glyph boxes from a 2 × 2 white sheet, one box per
// character, starting at the top left of the text's box.
struct FakeTextBackend final : TextBackend {
    Handle<Image> sheet;
    int layouts = 0;
    uint64_t rewinds = 0;
    uint64_t revision() override { return rewinds; }
    glm::vec2 measure(const Text& t, const TextFont&, const TextLayout&, float, std::optional<float>) override {
        size_t n = 0;
        for (const auto& s : t.spans) n += s.text.size();
        return {2.0f * float(n), 2.0f};
    }
    std::vector<PositionedGlyph> layout(const Text& t, const TextFont&, const TextLayout&, float, glm::vec2) override {
        ++layouts;
        std::vector<PositionedGlyph> out;
        float x = 0;
        for (const auto& s : t.spans)
            for (char c : s.text) {
                if (c != ' ') out.push_back(PositionedGlyph{sheet, URect{{0, 0}, {1, 1}}, URect{{x, 0}, {x + 2, 2}}, s.colour});
                x += 3;
            }
        return out;
    }
};

ImageNode image_node(Handle<Image> h, glm::vec4 colour = glm::vec4(1.0f), ImageMode mode = {}) {
    ImageNode n;
    n.image = std::move(h);
    n.colour = colour;
    n.mode = mode;
    return n;
}

// The stored byte of a linear channel value (exact sRGB curve, rounded).
uint8_t srgb_byte(float linear) {
    linear = std::clamp(linear, 0.0f, 1.0f);
    const float e = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return uint8_t(std::lround(e * 255.0f));
}
// A colour of linear channels over the blue clear at this coverage.
Px over_blue(glm::vec3 colour, float alpha) {
    const glm::vec3 c = colour * alpha + glm::vec3(0, 0, 1) * (1 - alpha);
    return {srgb_byte(c.r), srgb_byte(c.g), srgb_byte(c.b), 255};
}
// The grey a black-to-white mix in Oklab gives at weight w: its lightness is w, its linear value w³.
Px oklab_grey(float w) {
    const float v = w * w * w;
    return over_blue(glm::vec3(v), 1);
}

using quarnel_fixtures::Shots;

class UiRenderTest : public ::testing::Test {
protected:
    // Plug-ins a test adds besides the render side of the interface.
    virtual void add_more_plugins() {}
    void SetUp() override {
        app.add_plugins(render::window_render_plugins(quarnel_fixtures::offscreen_window(32, 32)));
        add_more_plugins();
        app.add_plugin(UiRenderPlugin{});
        app.add_plugin(UiMaterialPlugin<AddColourMaterial>{});
        app.init_resource<Shots>();
        app.world().res_mut<AssetServer>()->embed(AddColourMaterial::fragment(),
                                                   {reinterpret_cast<const uint8_t*>(kAddColourShader), strlen(kAddColourShader)});
        app.update();
        if (!app.world().res<render::RenderCaps>()) QUARNEL_NO_GPU("the render plug-in made none");
        target = app.world().res_mut<Assets<Image>>()->add(Image::render_target(32, 32));
        Camera cam;
        cam.target = RenderTarget::to_image(target);
        cam.clear = blue;
        camera = app.world().spawn(cam, Camera2d{}, IsDefaultUiCamera{}, Transform{}, GlobalTransform{});
    }

    static ComputedNode at(glm::vec2 pos, glm::vec2 size, uint32_t stack = 0) {
        ComputedNode n;
        n.position = pos;
        n.size = size;
        n.stack_index = stack;
        return n;
    }
    // An sRGB image of w × h texels, rows top first, sampled nearest.
    Handle<Image> texture(uint32_t w, uint32_t h, std::vector<Px> texels, bool repeat = false) {
        Image img;
        img.desc.w = w;
        img.desc.h = h;
        img.desc.fmt = gpu::Format::RGBA8Srgb;
        for (const Px& p : texels) img.data.insert(img.data.end(), p.begin(), p.end());
        gpu::SamplerDesc s;
        s.mag_linear = s.min_linear = false;
        if (repeat) s.u = s.v = gpu::SamplerDesc::Repeat;
        img.sampler = s;
        return app.world().res_mut<Assets<Image>>()->add(std::move(img));
    }
    // Runs frames until a capture of the camera's image arrives.
    const Image& capture() {
        World& w = app.world();
        w.res_mut<Shots>()->images.clear();
        Entity shot = w.spawn(Screenshot{RenderTarget::to_image(target)});
        w.observe(shot, "keep", [](Trigger<ScreenshotCaptured> t, ResMut<Shots> s) { s->images.push_back(t.event().image); });
        for (int i = 0; i < 6 && w.res<Shots>()->images.empty(); ++i) app.update();
        static const Image none;
        if (w.res<Shots>()->images.empty()) {
            ADD_FAILURE() << "no capture";
            return none;
        }
        for (const auto& e : app.render_app()->world().res_mut<render::RenderDevice>()->device.take_errors()) ADD_FAILURE() << "GL error: " << e;
        return w.res<Shots>()->images.back();
    }
    static Px px(const Image& img, uint32_t x, uint32_t y) {
        size_t i = (size_t(y) * img.desc.w + x) * 4;
        if (i + 4 > img.data.size()) return {0, 0, 0, 0};
        return {img.data[i], img.data[i + 1], img.data[i + 2], img.data[i + 3]};
    }
    struct Probe {
        uint32_t x, y;
        Px want;
        const char* what;
    };
    void expect_pixels(std::initializer_list<Probe> probes) {
        const Image& img = capture();
        for (const Probe& p : probes) EXPECT_EQ(px(img, p.x, p.y), p.want) << p.what << " at " << p.x << "," << p.y;
    }

    // The same within `tolerance` per channel, for blurred and mixed colours.
    void expect_near(std::initializer_list<Probe> probes, int tolerance = 2) {
        const Image& img = capture();
        for (const Probe& p : probes) {
            const Px got = px(img, p.x, p.y);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[k], p.want[k], tolerance) << p.what << " at " << p.x << "," << p.y << " channel " << k;
        }
    }

    App app;
    Handle<Image> target;
    Entity camera;
};

TEST_F(UiRenderTest, SolidNodeFillsItsRectangleAndKeepsWhatTheCameraDrew) {
    app.world().spawn(at({4, 6}, {8, 5}), BackgroundColor{red});
    app.world().spawn(at({16, 16}, {12, 12}), BackgroundColor{green}, BorderRadius::all(4));
    // The same picture whatever the camera's main texture: plain, multisampled or HDR.
    struct Variant {
        uint32_t msaa;
        bool hdr;
    };
    for (const Variant v : {Variant{1, false}, Variant{4, false}, Variant{1, true}}) {
        SCOPED_TRACE(testing::Message() << "msaa " << v.msaa << " hdr " << v.hdr);
        Camera& cam = *app.world().get_mut<Camera>(camera);
        cam.msaa = v.msaa;
        cam.hdr = v.hdr;
        expect_pixels({{16, 16, kBlue, "rounded corner cut away"},
                       {20, 16, kGreen, "top edge past the corner's arc"},
                       {27, 22, kGreen, "right edge"},
                       {4, 6, kRed, "top-left pixel"},
                       {11, 10, kRed, "bottom-right pixel"},
                       {3, 6, kBlue, "left of the node"},
                       {12, 8, kBlue, "right of the node"},
                       {6, 5, kBlue, "above the node"},
                       {6, 11, kBlue, "below the node"},
                       {14, 20, kBlue, "the camera's clear elsewhere"}});
    }
}

TEST_F(UiRenderTest, BordersTakeTheirSidesColourAndTheBackgroundStaysInside) {
    ComputedNode n = at({2, 2}, {12, 12});
    n.border = BorderRect::all(2);
    app.world().spawn(n, BackgroundColor{white}, BorderColor{red, green, black, glm::vec4(0)});
    expect_pixels({{2, 8, kRed, "left border"},
                   {13, 8, kGreen, "right border"},
                   {8, 2, kBlack, "top border"},
                   {8, 13, kBlue, "a transparent bottom border shows what lies below"},
                   {8, 8, kWhite, "background inside the border"},
                   {4, 8, kWhite, "first pixel inside the left border"}});
}

TEST_F(UiRenderTest, HigherStackIndexDrawsOverLowerWhateverTheSpawnOrder) {
    app.world().spawn(at({8, 8}, {8, 8}, 1), BackgroundColor{green});
    app.world().spawn(at({4, 4}, {8, 8}, 0), BackgroundColor{red});
    app.world().spawn(at({14, 14}, {6, 6}, 2), image_node(Handle<Image>{}));
    expect_pixels({{5, 5, kRed, "lower node alone"},
                   {10, 10, kGreen, "overlap: the higher node"},
                   {15, 15, kWhite, "an image node without an image is a plain quad above both"},
                   {13, 13, kGreen, "the middle node where the top one does not reach"}});
}

TEST_F(UiRenderTest, TexturedNodeShowsItsSourceRectangleTintedFlippedAndClipped) {
    Handle<Image> tex = texture(4, 1, {kRed, kGreen, kBlue, kWhite});
    ImageNode plain = image_node(tex);
    plain.rect = URect{{1, 0}, {2, 1}};
    app.world().spawn(at({0, 0}, {8, 8}), plain);
    ImageNode tinted = image_node(tex, red);
    tinted.rect = URect{{3, 0}, {4, 1}};
    app.world().spawn(at({16, 0}, {8, 8}), tinted);
    ImageNode flipped = image_node(tex);
    flipped.rect = URect{{0, 0}, {2, 1}};
    flipped.flip_x = true;
    app.world().spawn(at({0, 16}, {8, 8}), flipped);
    // Four texels of four pixels each, clipped to the middle two: the texels stay where they were.
    ComputedNode clipped = at({12, 24}, {16, 4});
    clipped.clip = URect{{16, 20}, {24, 32}};
    app.world().spawn(clipped, image_node(texture(4, 1, {kWhite, kGreen, kRed, kWhite})));
    expect_pixels({{14, 25, kBlue, "clipped away on the left"},
                   {16, 25, kGreen, "first pixel inside the clip: still texel 1"},
                   {23, 27, kRed, "texel 2 stays in place"},
                   {24, 25, kBlue, "clipped away on the right"},
                   {0, 0, kGreen, "source texel 1 over the whole node"},
                   {7, 7, kGreen, "source texel 1 at the far corner"},
                   {20, 4, kRed, "white texel tinted red"},
                   {1, 20, kGreen, "flipped: texel 1 on the left"},
                   {6, 20, kRed, "flipped: texel 0 on the right"}});
}

TEST_F(UiRenderTest, NineSliceKeepsCornersAtTexelSizeAndStretchesTheRest) {
    // 4 × 4: corners red, sides green, centre 2 × 2 blue-white; one-texel borders.
    const Px R = kRed, G = kGreen, W = kWhite;
    Handle<Image> tex = texture(4, 4, {R, G, G, R, G, W, W, G, G, W, W, G, R, G, G, R});
    TextureSlicer s;
    s.border = BorderRect::all(1);
    app.world().spawn(at({0, 0}, {20, 16}), image_node(tex, white, ImageMode::sliced(s)));
    // At two physical pixels per logical one the corners are two pixels wide.
    ComputedNode doubled = at({22, 0}, {10, 10});
    doubled.inverse_scale_factor = 0.5f;
    app.world().spawn(doubled, image_node(tex, white, ImageMode::sliced(s)));
    expect_pixels({{23, 1, kRed, "doubled: top-left corner's last pixel"},
                   {24, 0, kGreen, "doubled: top side"},
                   {22, 2, kGreen, "doubled: left side"},
                   {30, 8, kRed, "doubled: bottom-right corner's first pixel"},
                   {0, 0, kRed, "top-left corner"},
                   {1, 0, kGreen, "top side right after the one-pixel corner"},
                   {0, 1, kGreen, "left side right below the corner"},
                   {19, 15, kRed, "bottom-right corner"},
                   {18, 15, kGreen, "bottom side"},
                   {10, 8, kWhite, "stretched centre"},
                   {1, 1, kWhite, "centre starts inside the corner"}});
}

TEST_F(UiRenderTest, TiledImageRepeatsAtItsTexelSize) {
    Handle<Image> tex = texture(2, 1, {kRed, kGreen}, true);
    TiledMode t;
    t.tile_y = false;
    app.world().spawn(at({0, 0}, {8, 2}), image_node(tex, white, ImageMode::tiles(t)));
    t.stretch_value = 2;
    app.world().spawn(at({0, 4}, {8, 2}), image_node(tex, white, ImageMode::tiles(t)));
    expect_pixels({{0, 0, kRed, "tile 1"},
                   {1, 0, kGreen, "tile 1"},
                   {2, 0, kRed, "tile 2"},
                   {7, 1, kGreen, "tile 4"},
                   {1, 4, kRed, "double-size tiles: first texel twice"},
                   {2, 4, kGreen, "double-size tiles"},
                   {4, 5, kRed, "double-size tiles: second tile"}});
}

TEST_F(UiRenderTest, TextNodeDrawsItsGlyphsOverTheirShadow) {
    auto backend = std::make_shared<FakeTextBackend>();
    backend->sheet = texture(2, 2, {kWhite, kWhite, kWhite, kWhite});
    app.world().insert_resource(UiTextBackend{backend});
    Text text;
    text.spans = {TextSpan{"a", white}, TextSpan{" b", green}};
    // A zero or non-finite scale factor counts as 1: the shadow stays one pixel off.
    for (float inverse_scale : {1.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(inverse_scale);
        ComputedNode n = at({4, 4}, {16, 8});
        n.padding = BorderRect::all(1);
        n.inverse_scale_factor = inverse_scale;
        Entity e = app.world().spawn(n, BackgroundColor{red}, text, TextShadow{{1, 1}, black});
        // Glyph boxes (text box at 5, 5): "a" 5–6, "b" 11–12; shadows one pixel right and down.
        expect_pixels({{5, 5, kWhite, "first glyph in its span's colour"},
                       {11, 6, kGreen, "second glyph in its span's colour"},
                       {7, 7, kBlack, "shadow below and right of the first glyph"},
                       {8, 5, kRed, "background between the glyphs"},
                       {4, 4, kRed, "padding"}});
        const int layouts = backend->layouts;
        capture();
        EXPECT_EQ(backend->layouts, layouts) << "unchanged text is not laid out again";
        ++backend->rewinds;
        capture();
        EXPECT_EQ(backend->layouts, layouts + 1) << "a rewound sheet lays the unchanged text out again";
        app.world().despawn(e);
    }
}

TEST_F(UiRenderTest, AdditiveMaterialNodeAddsOntoTheNodesBelowInStackOrder) {
    World& w = app.world();
    // Linear 0.25 is stored as 137, 0.5 as 188.
    w.spawn(at({0, 0}, {16, 16}, 0), BackgroundColor{glm::vec4(0.25f, 0, 0, 1)});
    Handle<AddColourMaterial> add = w.res_mut<Assets<AddColourMaterial>>()->add(AddColourMaterial{glm::vec4(0.25f, 0, 0, 1)});
    w.spawn(at({4, 4}, {8, 8}, 1), MaterialNode<AddColourMaterial>{add});
    w.spawn(at({10, 10}, {4, 4}, 2), BackgroundColor{green});
    const Image& img = capture();
    for (const Probe& c : {Probe{2, 2, {137, 0, 0, 255}, "background alone"}, Probe{6, 6, {188, 0, 0, 255}, "material added onto it"},
                           Probe{11, 11, kGreen, "a later node over the material"}, Probe{20, 20, kBlue, "outside"}}) {
        Px got = px(img, c.x, c.y);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.want[k], 1) << c.what << " channel " << k;
    }
}

TEST_F(UiRenderTest, ReplacedNodeShaderDrawsInPlaceOfTheEngines) {
    // A node shader of the program's own with the engine's interface: paints every node white.
    const char* src = R"(
#ifdef VERTEX
layout(location = 0) in vec3 position;
layout(std140, binding = 0) uniform View { mat4 clip_from_world; vec4 camera; } view;
void main() { gl_Position = view.clip_from_world * vec4(position, 1.0); }
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 out_color;
void main() { out_color = vec4(1.0); }
#endif
)";
    app.world().res_mut<AssetServer>()->embed("embedded://test/white_node.glsl", {reinterpret_cast<const uint8_t*>(src), strlen(src)});
    app.render_app()->world().res_mut<UiPipelineShaders>()->node.path = "embedded://test/white_node.glsl";
    app.world().spawn(at({4, 4}, {4, 4}), BackgroundColor{red});
    expect_pixels({{5, 5, kWhite, "drawn by the replacement"}, {9, 9, kBlue, "outside"}});
}

// The whole interface: nodes laid out by the layout step land where it put them.
class UiLayoutRenderTest : public UiRenderTest {
protected:
    void add_more_plugins() override { app.add_plugin(HierarchyPlugin{}).add_plugin(VisibilityPlugin{}).add_plugin(UiPlugin{}); }
};

TEST_F(UiLayoutRenderTest, LaidOutNodesDrawWhereTheLayoutPutsThem) {
    World& w = app.world();
    Node panel;
    panel.position = PositionType::Absolute;
    panel.left = Val::px(3);
    panel.top = Val::px(2);
    panel.width = Val::px(12);
    panel.height = Val::px(10);
    panel.padding = UiRect::all(Val::px(2));
    Entity parent = w.spawn(panel, BackgroundColor{red});
    Node child;
    child.width = Val::px(4);
    child.height = Val::px(4);
    Entity inner = w.spawn(child, BackgroundColor{green});
    w.insert(inner, ChildOf{parent});
    Node hidden = child;
    Entity gone = w.spawn(hidden, BackgroundColor{white}, Visibility::Hidden);
    w.insert(gone, ChildOf{parent});
    expect_pixels({{3, 2, kRed, "panel's top-left pixel"},
                   {14, 11, kRed, "panel's bottom-right pixel"},
                   {15, 11, kBlue, "right of the panel"},
                   {5, 4, kGreen, "child inside the padding"},
                   {8, 7, kGreen, "child's last pixel"},
                   {9, 4, kRed, "a hidden sibling draws nothing"}});
}

TEST_F(UiRenderTest, BoxShadowFadesAroundItsMovedBoxUnderTheBackground) {
    // A black shadow 4 px right of a 16 × 16 node at (8, 8), blurred by 8 px (deviation 4): at a
    // pixel d px outside the moved box its coverage is ½ erfc(d / (4 √2)).
    auto cover = [](float d) { return 0.5f * std::erfc(d / (4.0f * std::sqrt(2.0f))); };
    // The same picture at two physical pixels per logical one with every length halved.
    for (float inverse_scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(inverse_scale);
        ComputedNode n = at({8, 8}, {16, 16});
        n.inverse_scale_factor = inverse_scale;
        const float k = inverse_scale;
        Entity e = app.world().spawn(n, BackgroundColor{red}, BoxShadow{{ShadowStyle{black, 4 * k, 0, 0, 8 * k}}});
        expect_near({{16, 16, kRed, "the background over its shadow"},
                     {24, 16, over_blue(glm::vec3(0), cover(-3.5f)), "just right of the node, inside the moved box"},
                     {27, 16, over_blue(glm::vec3(0), cover(-0.5f)), "the moved box's last column"},
                     {28, 16, over_blue(glm::vec3(0), cover(0.5f)), "just outside it"},
                     {31, 16, over_blue(glm::vec3(0), cover(3.5f)), "further out"},
                     {7, 16, over_blue(glm::vec3(0), cover(4.5f)), "left of the node: 4.5 px outside the moved box"},
                     {16, 3, over_blue(glm::vec3(0), cover(4.5f)), "above the node"}});
        app.world().despawn(e);
    }
    // Without blur the edge is sharp, and the spread grows the box and its rounded corners with it.
    app.world().spawn(at({8, 8}, {16, 16}), BorderRadius::all(6), BoxShadow{{ShadowStyle{black, 0, 0, 2, 0}}});
    expect_pixels({{6, 16, kBlack, "the spread's first column"},
                   {5, 16, kBlue, "outside the spread"},
                   {16, 25, kBlack, "the spread's last row"},
                   {6, 6, kBlue, "the corner, rounded by 8 px"},
                   {9, 9, kBlack, "inside the rounded corner"}});
}

TEST_F(UiRenderTest, LinearGradientMixesItsStopsAlongItsLine) {
    World& w = app.world();
    auto stop = [](glm::vec4 c, Val at, float hint = 0.5f) { return ColorStop{c, at, hint}; };
    // Toward the right over 32 px: black up to 8 px, white from 75 % (24 px); between them Oklab
    // lightness rises with the position, linear grey as its cube.
    w.spawn(at({0, 0}, {32, 4}), BackgroundColor{red},
            BackgroundGradient{{LinearGradient{glm::half_pi<float>(), {stop(black, Val::px(8)), stop(white, Val::percent(75))}}}});
    // Full length with the hint at a quarter: the mix is half and half at 8 px, w = f^½.
    w.spawn(at({0, 6}, {32, 4}), BackgroundGradient{{LinearGradient{glm::half_pi<float>(), {stop(black, {}, 0.25f), stop(white, {})}}}});
    // Toward the top over a 16 px high node: black up to the middle, the automatic middle stop halfway
    // to the last one (12 px), white beyond.
    w.spawn(at({0, 12}, {8, 16}),
            BackgroundGradient{{LinearGradient{0, {stop(black, Val::percent(50)), stop(white, {}), stop(white, Val::percent(100))}}}});
    // Toward the bottom right of a 16 × 8 node: the line is 16 sin 45° + 8 cos 45° long, so that its
    // ends pass through the top-left and bottom-right corners.
    w.spawn(at({16, 16}, {16, 8}), BackgroundGradient{{LinearGradient{0.75f * glm::pi<float>(), {stop(black, {}), stop(white, {})}}}});
    const float diagonal = (16 + 8) * std::sqrt(0.5f);
    auto along = [&](float x, float y) {  // pixel centre relative to the node (16, 16)'s centre
        return ((x + 0.5f - 24) + (y + 0.5f - 20)) * std::sqrt(0.5f) / diagonal + 0.5f;
    };
    expect_near({{3, 1, kBlack, "before the first stop"},
                 {28, 1, kWhite, "after the last stop"},
                 {15, 1, oklab_grey(7.5f / 16), "between the stops"},
                 {20, 1, oklab_grey(12.5f / 16), "between the stops"},
                 {7, 7, oklab_grey(std::sqrt(7.5f / 32)), "hinted, just before the hint"},
                 {24, 7, oklab_grey(std::sqrt(24.5f / 32)), "hinted"},
                 {4, 13, kWhite, "top: the far end"},
                 {4, 26, oklab_grey(0.0f), "bottom half: black up to the middle"},
                 {4, 18, oklab_grey((9.5f - 8) / 4), "between the middle and the automatic stop"},
                 {4, 15, kWhite, "beyond the automatic stop"},
                 {16, 16, oklab_grey(along(16, 16)), "diagonal: top-left pixel"},
                 {31, 23, oklab_grey(along(31, 23)), "diagonal: bottom-right pixel"},
                 {24, 17, oklab_grey(along(24, 17)), "diagonal"}});
}

TEST_F(UiRenderTest, ConicGradientTurnsClockwiseFromItsStartAroundItsCentre) {
    // Four hard quarters clockwise from the start: red, green, white, black.
    const float q = glm::half_pi<float>();
    std::vector<AngularColorStop> quarters;
    for (auto [c, from] : {std::pair{red, 0.0f}, {green, q}, {white, 2 * q}, {black, 3 * q}}) {
        quarters.push_back({c, from, 0.5f});
        quarters.push_back({c, from + q, 0.5f});
    }
    Entity e = app.world().spawn(at({0, 0}, {32, 32}), BorderRadius::all(8), BackgroundGradient{{ConicGradient{{0.5f, 0.5f}, 0, quarters}}});
    expect_pixels({{24, 6, kRed, "top right"},
                   {24, 26, kGreen, "bottom right"},
                   {6, 26, kWhite, "bottom left"},
                   {6, 6, kBlack, "top left"},
                   {0, 0, kBlue, "cut by the rounded corner"}});
    app.world().despawn(e);
    // Started a quarter later around (8, 8): the quarters turn with the start.
    app.world().spawn(at({0, 0}, {32, 32}), BackgroundGradient{{ConicGradient{{0.25f, 0.25f}, q, quarters}}});
    expect_pixels({{28, 4, kBlack, "just above the centre's right: the last quarter"},
                   {28, 12, kRed, "right, below the centre"},
                   {4, 28, kGreen, "below the centre"},
                   {2, 4, kWhite, "left, above the centre"}});
}

// Every point of a gradient's box lies in the quad of the segment that paints it (by the shader's
// rule), and a gradient of many stops covers its box a few times in all rather than once per
// segment. The pictures stay those of the tests above; this pins the work.
TEST_F(UiRenderTest, GradientSegmentsCoverOnlyThePartOfTheBoxTheyPaint) {
    const float turn = glm::two_pi<float>();
    std::vector<AngularColorStop> rays, halves;
    for (int i = 0; i < 24; ++i) rays.push_back({i % 2 == 0 ? red : green, float(i) * turn / 24, 0.5f});
    for (float a : {0.0f, 0.4f * turn, 0.9f * turn}) halves.push_back({white, a, 0.5f});
    std::vector<ColorStop> bands;
    for (int i = 0; i < 6; ++i) bands.push_back({i % 2 == 0 ? red : blue, Val::percent(float(10 + 16 * i)), 0.5f});
    struct Case {
        const char* what;
        Gradient gradient;
        float most_boxes;  // the segments' quads together, in boxes
    };
    const std::vector<Case> cases{
        {"24 conic stops around an off-centre point, started late", ConicGradient{{0.3f, 0.65f}, 0.4f, rays}, 7},
        {"24 conic stops around the centre", ConicGradient{{0.5f, 0.5f}, 0, rays}, 7},
        {"conic wedges wider than half a turn", ConicGradient{{0.5f, 0.5f}, 1, halves}, 2},
        {"six linear stops across a slant", LinearGradient{0.7f, bands}, 4},
        {"six linear stops top to bottom", LinearGradient{glm::pi<float>(), bands}, 3},
    };
    World& w = app.world();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Larger than the view, as the arena's rays are: the quads are cut where the segments paint.
        Entity e = w.spawn(at({-120, -100}, {290, 270}), BackgroundGradient{{c.gradient}});
        capture();
        const auto* out = app.render_app()->world().res<ui_draw::ExtractedUi>();
        ASSERT_NE(out, nullptr);
        float area = 0;
        std::vector<std::pair<URect, ui_draw::Look>> segments;
        for (const ui_draw::Item& it : out->items)
            if (it.kind == ui_draw::ItemKind::Look) {
                segments.emplace_back(it.rect, out->looks[it.look]);
                area += it.rect.size().x * it.rect.size().y;
            }
        ASSERT_FALSE(segments.empty());
        const URect box = segments.front().second.box;
        EXPECT_LE(area, c.most_boxes * box.size().x * box.size().y);
        const glm::vec2 centre = 0.5f * (box.min + box.max);
        for (float y = box.min.y + 0.5f; y < box.max.y; y += 1)
            for (float x = box.min.x + 0.5f; x < box.max.x; x += 1) {
                const glm::vec2 p(x, y);
                for (const auto& [rect, look] : segments) {
                    const glm::vec2 coord = look.coord_linear * (p - centre) + look.coord_offset;
                    float pos = coord.x;
                    if ((look.flags & ui_draw::kLookConic) != 0) {
                        const float a = coord == glm::vec2(0) ? 0.0f : std::atan2(coord.x, -coord.y) - look.params.w;
                        pos = a - turn * std::floor(a / turn);
                    }
                    const bool paints = ((look.flags & ui_draw::kLookFirst) != 0 || pos >= look.params.x) &&
                                        ((look.flags & ui_draw::kLookLast) != 0 || pos < look.params.y);
                    if (paints) {
                        EXPECT_TRUE(rect.contains(p)) << "point " << x << "," << y << " of the segment from " << look.params.x;
                    }
                }
            }
        w.despawn(e);
    }
}

TEST_F(UiRenderTest, NodesWithEmptyLooksDrawTheSamePicture) {
    World& w = app.world();
    Handle<Image> tex = texture(2, 1, {kRed, kGreen});
    ComputedNode framed = at({2, 2}, {14, 12});
    framed.border = BorderRect::all(2);
    Entity a = w.spawn(framed, BackgroundColor{glm::vec4(0.3f, 0.6f, 0.1f, 0.8f)}, BorderRadius{5, 1, 3, 0}, BorderColor::all(white));
    Entity b = w.spawn(at({12, 10}, {17, 19}, 1), image_node(tex, glm::vec4(1, 1, 1, 0.7f)), BorderRadius::all(6));
    const std::vector<uint8_t> before = capture().data;
    for (Entity e : {a, b}) w.insert(e, BoxShadow{}), w.insert(e, BackgroundGradient{}), w.insert(e, UiGlobalTransform{});
    EXPECT_TRUE(capture().data == before);
}

TEST_F(UiLayoutRenderTest, TransformedNodeAndItsSubtreeDrawWhereTheTransformPutsThem) {
    World& w = app.world();
    // A 16 × 8 red node at (8, 12) with a green 4 × 8 child at its left end, halved along x, grown
    // half again along y, turned a quarter clockwise and moved 2 px right: drawn 12 × 8 around
    // (18, 16), its left end (the child) at the top.
    Node panel;
    panel.position = PositionType::Absolute;
    panel.left = Val::px(8);
    panel.top = Val::px(12);
    panel.width = Val::px(16);
    panel.height = Val::px(8);
    Entity parent = w.spawn(panel, BackgroundColor{red}, UiTransform{{2, 0}, {0.5f, 1.5f}, glm::half_pi<float>()});
    Node end;
    end.width = Val::px(4);
    Entity child = w.spawn(end, BackgroundColor{green});
    w.insert(child, ChildOf{parent});
    expect_pixels({{18, 12, kGreen, "the child turned to the top"},
                   {18, 13, kGreen, "the child's second row"},
                   {18, 14, kRed, "the parent below it"},
                   {18, 19, kRed, "the parent's last row"},
                   {12, 16, kRed, "the parent's first column"},
                   {23, 16, kRed, "the parent's last column"},
                   {11, 16, kBlue, "left of it"},
                   {24, 16, kBlue, "right of it"},
                   {18, 11, kBlue, "above it"},
                   {18, 20, kBlue, "below it"},
                   {9, 13, kBlue, "where the layout put the node"}});
}

}  // namespace
}  // namespace engine
