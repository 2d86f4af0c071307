// Effect diagnostics: the three settings' readings, frame arming, the emitter line and the depth
// dump's lines.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/env.hpp"
#include "quarnel_world/particles/dumps.hpp"

namespace {

using namespace quarnel_world::particles;
using namespace quarnel_world::particles::dumps;

// Checks the diagnostic helpers from text setting to printed line. Text settings become a depth
// window, a bone list and an emitter filter, and these decide whether a frame or a moment is due.
// Two formatters then turn emitter state into text that is compared literally. The frame counter
// and the emit clock carry state between calls, so the order of the calls in those checks matters.
TEST(EffectDumps, SettingReadings) {
    EXPECT_EQ(parse_depth_window("12.5"), (DepthWindow{12.5f, 8}));
    EXPECT_EQ(parse_depth_window(" 12.5 , 3 "), (DepthWindow{12.5f, 3}));
    // An unreadable count falls back to 8 and keeps the start time, whereas an unreadable start
    // time discards the whole setting.
    EXPECT_EQ(parse_depth_window("12.5,x"), (DepthWindow{12.5f, 8}));
    EXPECT_EQ(parse_depth_window("soon,3"), std::nullopt);
    EXPECT_EQ(parse_depth_window("+12.5,+3"), (DepthWindow{12.5f, 3}));
    // One leading plus is accepted, but a plus followed by a minus is not a number.
    EXPECT_EQ(parse_depth_window("+-12.5"), std::nullopt);
    EXPECT_EQ(parse_emit_filter("tree,+0.5"), (EmitFilter{"tree", 0.5f}));
    EXPECT_EQ(parse_bones("3, 7 ,x"), (std::vector<uint32_t>{3, 7}));
    EXPECT_TRUE(parse_bones("a,b").empty());
    EXPECT_EQ(parse_emit_filter("TORCH,0.5"), (EmitFilter{"torch", 0.5f}));
    EXPECT_EQ(parse_emit_filter(" Torch "), (EmitFilter{"torch", 2.0f}));
    // The text after the comma is not a number, so the comma stays in the name and the interval
    // keeps its default of 2 seconds.
    EXPECT_EQ(parse_emit_filter("a,b"), (EmitFilter{"a,b", 2.0f}));
    // Intervals have a floor: 0.01 is raised to 0.1.
    EXPECT_EQ(parse_emit_filter("x,0.01"), (EmitFilter{"x", 0.1f}));
    EXPECT_EQ(parse_emit_filter(",1"), (EmitFilter{"", 1.0f}));

    engine::env::ScopedEnv env({{"QUARNEL_PARTICLE_DEPTHDUMP", "12.5,3"}, {"QUARNEL_EMIT_DUMP", "Fire"}});
    EXPECT_EQ(depth_window(), (DepthWindow{12.5f, 3}));
    // No bone setting is among the two given here, and that reads as an empty list, which
    // bone_selected treats as every bone.
    EXPECT_TRUE(depth_bones().empty());
    EXPECT_EQ(emit_filter(), (EmitFilter{"fire", 2.0f}));
}

TEST(EffectDumps, FrameArmingAndBones) {
    uint32_t counter = 0;
    const std::optional<DepthWindow> window = DepthWindow{12.5f, 3};
    // Time 12.0 lies before the 12.5 start. The call must leave the counter alone, or the frames
    // collected below would not begin at 0.
    EXPECT_FALSE(frame(window, 12.0f, counter).armed);
    std::vector<uint32_t> frames;
    // Five calls past the start arm three times, because the window's count is 3 and each armed
    // call uses up one.
    for (int i = 0; i < 5; ++i)
        if (auto a = frame(window, 13.0f, counter); a.armed) frames.push_back(a.frame);
    EXPECT_EQ(frames, (std::vector<uint32_t>{0, 1, 2}));
    uint32_t never = 0;
    EXPECT_FALSE(frame(DepthWindow{0, 0}, 99.0f, never).armed);
    EXPECT_FALSE(frame(std::nullopt, 99.0f, never).armed);
    EXPECT_TRUE(bone_selected({}, 9));
    EXPECT_TRUE(bone_selected({3, 7}, 7));
    EXPECT_FALSE(bone_selected({3, 7}, 4));

    EmitDumpClock clock;
    const std::optional<EmitFilter> every{EmitFilter{"", 1.0f}};
    EXPECT_FALSE(clock.due(every, 0.5f));
    // Being due restarts the interval: at 1.5 just 0.5 of the 1.0 second has passed since this
    // call, so the next one is refused.
    EXPECT_TRUE(clock.due(every, 1.0f));
    EXPECT_FALSE(clock.due(every, 1.5f));
    EXPECT_FALSE(clock.due(std::nullopt, 10.0f));
}

TEST(EffectDumps, EmitterLine) {
    ParticleEmitterDef d;
    d.bone = 12;
    d.over_life.scales = {0.5f, 1.0f, 0.25f};
    quarnel_m2::emit_timing::EmitSample p;
    p.lifespan = 1.5f;
    p.speed = 2.0f;
    p.speed_var = 0.1f;
    p.gravity = -1.0f;
    p.area_length = 0.5f;
    p.area_width = 0.25f;
    // The snapshot points at d and p instead of holding copies, so both must outlive it.
    EmitSnapshot s{std::nullopt, &d, &p, 37, 1.25f, 20.0f, {1, 2, 3}, true};
    // The filter matches part of the name regardless of case, and the name is printed in lower
    // case. A missing sequence prints as a dash.
    EXPECT_EQ(emit_line({"torch", 2.0f}, "BigTorch01", s),
              "emit bigtorch01 bone 12  seq - t=1.250s \u00b7 rate 20.00/s ON  \u00b7 live 37   \u00b7 life 1.50 speed "
              "2.000\u00b10.10 lat 0.000 lon 0.000 grav -1.00 area 0.500x0.250 \u00b7 size 0.500/1.000/0.250 \u00b7 at "
              "[1.00,2.00,3.00]");
    EXPECT_FALSE(emit_line({"lamp", 2.0f}, "BigTorch01", s));
    s.sequence = 4;
    s.emitting = false;
    EXPECT_NE(emit_line({"", 2.0f}, "", s)->find("seq 4 t=1.250s \u00b7 rate 20.00/s off"), std::string::npos);
}

TEST(EffectDumps, DepthLinesSampleAndProject) {
    ParticleEmitterDef d;
    d.over_life.scales = {1, 1, 1};
    d.over_life.colors = {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}};
    d.twinkle_percent = 1.0f;
    std::vector<Particle> particles(40);
    for (size_t i = 0; i < particles.size(); ++i) {
        particles[i].position = {0, 0, -10.0f - float(i)};
        particles[i].lifespan = 1.0f;
    }
    // Index 10 is the second sampled position, so this particle must turn up as p1 below.
    particles[10].position = {0, 0, 10};  // behind the camera
    DepthEmitter e;
    e.def = &d;
    e.particles = &particles;
    DepthCamera cam;
    EXPECT_TRUE(depth_lines(e, cam).empty());  // no viewport, no lines
    cam.viewport = glm::uvec2(200, 100);
    cam.clip_from_view = glm::perspective(1.0f, 2.0f, 0.1f, 1000.0f);
    const auto lines = depth_lines(e, cam);
    ASSERT_EQ(lines.size(), 6u);  // stream, emitter, then positions 0, 10, 20, 30
    EXPECT_EQ(lines[0], "PARTICLE_DEPTHDUMP f=0 stream EMPTY (0 verts \u2014 pool live, nothing pushed)");
    // Searching backwards from position 0 makes this a prefix test, so whatever follows on the
    // line is left unchecked.
    EXPECT_EQ(lines[1].rfind("PARTICLE_DEPTHDUMP f=0 emitter bone=0 pos=(0.000,0.000,0.000) blend=Opaque pool=40 "
                             "tex_resident=false stream_verts=0",
                             0),
              0u);
    EXPECT_NE(lines[2].find(" p0 age=0.000 center=(0.0000,0.0000,-10.0000) half=1.0000 viewz=10.0000"),
              std::string::npos);
    // The particle lies on the view axis, so it lands in the middle of the 200 by 100 viewport.
    EXPECT_NE(lines[2].find("px=(100.0,50.0)"), std::string::npos);
    EXPECT_EQ(lines[3], "PARTICLE_DEPTHDUMP f=0 p1 behind the camera");

    // Seven particles are few enough to be sampled one after another, but the listing stops at
    // six, so the last gets no line.
    std::vector<Particle> few(7, particles[0]);
    e.particles = &few;
    // Corners 0 and 2 are opposite ends of a unit square, which gives the diagonal of 1.4142
    // expected below.
    quads::Vertex quad[4] = {{{0, 0, 0}, {}, {}}, {{1, 0, 0}, {}, {}}, {{1, 1, 0}, {}, {}}, {{0, 1, 0}, {}, {}}};
    e.vertices = quad;
    e.vertex_count = 4;
    const auto seven = depth_lines(e, cam);
    EXPECT_EQ(seven.size(), 2u + 6u);  // positions 0 to 5
    EXPECT_EQ(seven[0], "PARTICLE_DEPTHDUMP f=0 stream quads=1 diag_min=1.4142 diag_max=1.4142 "
                        "first=(0.0000,0.0000,0.0000) last=(0.0000,1.0000,0.0000)");
}

}  // namespace
