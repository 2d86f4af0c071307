// The pipeline cache: keys, states, failure logs, descriptions, entry points and specialisation.
#include "engine/render/gpu/tests/gpu_fixture.hpp"
#include "engine/render/shaders/shaders.hpp"

namespace engine::gpu::testing {
namespace {

// Holds two entry points in one source. GLSL has only main, so the entry name arrives as a macro
// ENTRY_<name> that keeps one of the two bodies. The tint body also needs a TINT definition.
const char* entry_fs = R"(
layout(location = 0) out vec4 out_color;
#ifdef ENTRY_red
void main() { out_color = vec4(1, 0, 0, 1); }
#endif
#ifdef ENTRY_tint
void main() { out_color = vec4(0, TINT, 0, 1); }
#endif
)";

// Describes a fullscreen draw with the chosen entry point and definitions. Calling it twice with
// the same arguments gives equal descriptions, which the key tests below depend on.
PipelineDesc fullscreen(std::string fs_entry, std::vector<std::string> defs = {}) {
    PipelineDesc d;
    d.label = "fs " + fs_entry;
    d.vs.path = std::string(render::shaders::fullscreen_vertex);
    d.fs.path = shader("entries.fs", entry_fs);
    d.fs_entry = std::move(fs_entry);
    d.defs = std::move(defs);
    d.targets = {ColorTarget{Format::RGBA8}};
    return d;
}

class PipelineTest : public GpuTest {};

TEST_F(PipelineTest, SameKeySameIdAndQueuedUntilProcessed) {
    PipelineCache cache(device(), resolver());
    PipelineId a = cache.queue(fullscreen("red"));
    PipelineDesc relabelled = fullscreen("red");
    relabelled.label = "another name";
    EXPECT_EQ(cache.queue(relabelled), a) << "the label is not part of the key";
    PipelineId b = cache.queue(fullscreen("tint", {"TINT=1.0"}));
    PipelineId c = cache.queue(fullscreen("tint", {"TINT=0.0"}));
    PipelineDesc blended = fullscreen("red");
    // The shaders are the same as for a, so only the blend state can make this a separate
    // pipeline.
    blended.targets[0].blend = Blend{{Factor::SrcAlpha, Factor::OneMinusSrcAlpha}, {Factor::One, Factor::Zero}};
    PipelineId d = cache.queue(blended);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, d);
    // Five descriptions were queued, but the relabelled one shares the entry of a, which leaves
    // four.
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.state(a), PipelineState::Queued);
    EXPECT_EQ(cache.get(a), nullptr);
    // Settled counts pipelines that are ready or failed, so it is 0 until process() has run.
    EXPECT_EQ(cache.settled(), 0u);
    EXPECT_NE(cache.describe(a).find(": queued"), std::string::npos) << cache.describe(a);
    // process() returns how many pipelines it handled; a second call finds nothing queued and
    // returns 0.
    EXPECT_EQ(cache.process(), 4u);
    EXPECT_EQ(cache.process(), 0u);
    for (PipelineId id : {a, b, c, d}) EXPECT_EQ(cache.state(id), PipelineState::Ready) << cache.error(id);
    EXPECT_EQ(cache.settled(), 4u);
    EXPECT_EQ(cache.describe(b), "fs tint (embedded://engine/render/shaders/fullscreen_vertex.glsl | test://entries.fs#tint [TINT=1.0]): ready");

    // The entry point and the definition choose what is drawn.
    Texture t = target(1, 1);
    TextureView v = view_of(t);
    // The last case expects opaque black over a transparent clear, so its alpha of 255 shows that
    // the draw with TINT=0.0 took place.
    for (auto [id, expect] : {std::pair{a, std::array<uint8_t, 4>{255, 0, 0, 255}}, {b, {0, 255, 0, 255}}, {c, {0, 0, 0, 255}}}) {
        Encoder enc = device().encoder();
        ColorAttachment ca{&v, nullptr, glm::vec4(0)};
        auto pass = enc.begin_pass("entry", {&ca, 1});
        ASSERT_TRUE(pass);
        pass->set_pipeline(*cache.get(id));
        pass->draw(3);
        enc.end_pass(*pass);
        EXPECT_EQ(px(read(t), 1, 0, 0), expect);
    }
}

TEST_F(PipelineTest, BrokenShaderFailsWithItsLog) {
    PipelineCache cache(device(), resolver());
    PipelineDesc d = fullscreen("red");
    d.label = "broken";
    d.fs.path = shader("broken.fs", "layout(location = 0) out vec4 c;\nvoid main() { c = undefined_thing; }\n");
    // This shader has a plain main without the ENTRY_ blocks, so no entry point is named.
    d.fs_entry.clear();
    PipelineId id = cache.queue(d);
    PipelineDesc missing = fullscreen("red");
    missing.vs.path = "embedded://engine/render/shaders/no_such.glsl";
    PipelineId gone = cache.queue(missing);
    // Neither failure throws or stops the other: both pipelines are handled in one call and keep
    // their own error.
    cache.process();
    EXPECT_EQ(cache.state(id), PipelineState::Failed);
    EXPECT_EQ(cache.get(id), nullptr);
    EXPECT_NE(cache.error(id).find("test://broken.fs (fragment)"), std::string::npos) << cache.error(id);
    EXPECT_NE(cache.error(id).find("undefined_thing"), std::string::npos) << cache.error(id);
    // Line numbers refer to the file itself, not to the lines put in front of it.
    EXPECT_NE(cache.error(id).find("0:2("), std::string::npos) << cache.error(id);
    std::string desc = cache.describe(id);
    // rfind with position 0 matches only at the start, so this checks that the description begins
    // with the label.
    EXPECT_EQ(desc.rfind("broken (", 0), 0u) << desc;
    EXPECT_NE(desc.find(": failed: "), std::string::npos) << desc;
    EXPECT_EQ(cache.state(gone), PipelineState::Failed);
    EXPECT_EQ(cache.error(gone), "no shader source at \"embedded://engine/render/shaders/no_such.glsl\"");
    EXPECT_EQ(cache.settled(), 2u);
}

// The function that makes a description runs only for a key not seen before. Key 1 is asked for
// twice and key 0 once, so it runs twice. Nothing is processed here, as ids exist from the moment
// of queueing.
TEST_F(PipelineTest, SpecializedMakesOneDescriptionPerKey) {
    PipelineCache cache(device(), resolver());
    Specialized<int> spec;
    int made = 0;
    auto make = [&](const int& k) {
        ++made;
        return fullscreen("tint", {k ? "TINT=1.0" : "TINT=0.5"});
    };
    PipelineId one = spec.get(cache, 1, make);
    EXPECT_EQ(spec.get(cache, 1, make), one);
    PipelineId zero = spec.get(cache, 0, make);
    EXPECT_NE(zero, one);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(spec.size(), 2u);
}

TEST_F(PipelineTest, EngineShadersAreEmbedded) {
    auto src = render::shaders::find(render::shaders::fullscreen_vertex);
    ASSERT_TRUE(src);
    EXPECT_NE(src->find("gl_VertexID"), std::string_view::npos);
    EXPECT_FALSE(render::shaders::find("embedded://engine/render/shaders/missing.glsl"));
    // Compares the last five characters of each embedded path, the length of ".glsl".
    for (const auto& f : render::shaders::embedded_files()) EXPECT_EQ(f.path.substr(f.path.size() - 5), ".glsl");
}

TEST_F(PipelineTest, DeviceReportsItsCaps) {
    const Caps& c = device().caps();
    EXPECT_GE(c.max_layers, 256u);
    // The draw tests place their uniform slots at multiples of this value; with 0 all slots would
    // fall on the same bytes.
    EXPECT_GE(c.ubo_align, 1u);
    // BC1 is a compressed format and cannot be multisampled, so a single sample is the whole list.
    EXPECT_EQ(c.samples(Format::BC1), std::vector<uint32_t>{1});
    for (Format f : {Format::RGBA8Srgb, Format::RGBA16F, Format::Depth32F}) EXPECT_EQ(c.samples(f).front(), 1u);
    EXPECT_EQ(device().info().backend, "Gl");
    EXPECT_FALSE(device().info().name.empty());
}

}  // namespace
}  // namespace engine::gpu::testing
