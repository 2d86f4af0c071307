// Drift motes: the seeded scatter, verdict changes, camera shift and wrap, the teleport re-scatter,
// gusts, the quad cap and the status words.
#include <gtest/gtest.h>

#include "engine/core/env.hpp"
#include "quarnel_world/liquid/drift.hpp"

namespace {

using namespace quarnel_world::liquid::drift;

// Two separately built clouds must match bit for bit, so the scatter may not depend on the
// instance or on any state outside it.
TEST(DriftMotes, ScatterIsSeededAndInsideTheBox) {
    engine::env::ScopedEnv env({});
    DriftCloud a, b;
    a.scatter(DriftMode::Water);
    b.scatter(DriftMode::Water);
    EXPECT_EQ(a.motes, b.motes);
    for (const auto& m : a.motes) {
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::fabs(m[i]), 15.0f);
        EXPECT_GE(m.w, 0.5f / 36.0f);
        EXPECT_LE(m.w, 1.5f / 36.0f);
    }
    DriftCloud magma;
    magma.scatter(DriftMode::Magma);
    // The same mote is compared in both clouds: water sizes alone may differ by a factor of three
    // (0.5/36 to 1.5/36), so two different motes would prove nothing.
    EXPECT_GT(magma.motes[0].w, a.motes[0].w * 3.0f);
}

TEST(DriftMotes, VerdictShiftWrapAndTeleport) {
    engine::env::ScopedEnv env({});
    DriftCloud c;
    c.simulate(Submersion::Dry, {}, 0.1f);
    EXPECT_FALSE(c.mode);
    // A zero time step here and below leaves the camera shift as the only thing that can move a
    // mote.
    c.simulate(Submersion::Ocean, {100, 0, 0}, 0.0f);
    ASSERT_EQ(c.mode, DriftMode::Water);
    const auto before = c.motes;
    c.simulate(Submersion::Ocean, {101, 0, 0}, 0.0f);  // the camera moved 1 yd: motes stay in the world
    for (size_t i = 0; i < 10; ++i) {
        float x = before[i].x - 1.0f;
        // The box is 30 yd wide: a mote at -14.5 shifts to -15.5 and comes back in at 14.5.
        if (x < -15.0f) x += 30.0f;
        EXPECT_FLOAT_EQ(c.motes[i].x, x);
    }
    EXPECT_GT(c.wrapped, 0u);
    const auto kept = c.motes;
    c.simulate(Submersion::Ocean, {200, 0, 0}, 0.0f);  // a jump of more than 30 yd: new motes
    EXPECT_NE(c.motes, kept);

    c.simulate(Submersion::Slime, {200, 0, 0}, 0.1f);
    EXPECT_FALSE(c.mode);
    // Slime cleared the mode, so this call starts a magma cloud; its zero step gives a height to
    // measure the next second's sinking from.
    c.simulate(Submersion::Magma, {200, 0, 0}, 0.0f);
    const float y = c.motes[0].y;
    c.simulate(Submersion::Magma, {200, 0, 0}, 1.0f);
    EXPECT_NEAR(c.motes[0].y, y - 0.02f, 1e-6f);
}

TEST(DriftMotes, GustsRenewAfterHalfAWave) {
    engine::env::ScopedEnv env({});
    DriftCloud c;
    c.simulate(Submersion::Water, {}, 0.0f);
    c.simulate(Submersion::Water, {}, 41.0f);  // past 0.5 / 0.0125 s: a new gust
    // The timer restarts at zero; the second left over past 40 s is not carried into the new gust.
    EXPECT_EQ(c.gust_time, 0.0f);
    EXPECT_GE(c.gust_rate, 0.0125f);
    // With rates from 0.0125 up to 0.025, half a wave lasts between 20 and 40 s.
    EXPECT_LT(c.gust_rate, 0.025f);
    EXPECT_GE(c.gust_dir.y, 0.0f);
    EXPECT_NEAR(glm::length(c.gust_dir), 1.0f, 1e-5f);
}

TEST(DriftMotes, QuadCapCullAndStatus) {
    engine::env::ScopedEnv env({});
    DriftCloud c;
    c.scatter(DriftMode::Water);
    // The view below looks along -z, so z = -5 is in front of the eye and the later z = 5 behind
    // it.
    for (auto& m : c.motes) m = {0, 0, -5, 0.1f};  // all straight ahead
    std::vector<quarnel_world::particles::quads::Vertex> out;
    const DriftView view = drift_view({1, 0, 0}, {0, 1, 0}, {0, 0, -1}, std::pair{1.0f, 2.0f});
    EXPECT_FLOAT_EQ(view.ty, 1.0f);
    EXPECT_EQ(push_motes(c, view, out), kQuadCap);
    EXPECT_EQ(out.size(), 4 * kQuadCap);
    // Each quad takes four vertices, so index 4 is the first corner of the second mote.
    EXPECT_FLOAT_EQ(out[4].uv.x, kCell);  // mote 1: cell (1, 0)
    for (auto& m : c.motes) m = {0, 0, 5, 0.1f};
    out.clear();
    EXPECT_EQ(push_motes(c, view, out), 0u);
    EXPECT_EQ(status(Submersion::Water, c, true, true, 0), "submerged, but every mote culled");
    EXPECT_EQ(status(Submersion::Dry, c, true, true, 0), "dry (the eye is not in a liquid)");
    EXPECT_EQ(status(Submersion::Water, c, false, true, 0), "no texture resource yet");
    // Finding the text at position 0 makes this a prefix test: whatever follows the phase is not
    // compared. The phase's 40.0 s is 0.5 / 0.0125.
    EXPECT_EQ(dump_line("drawing", c).rfind("drift: drawing \u2014 mode Some(Water) submitted 0/4000 (cap 666) wrapped 0 | gust dir [1.000 0.000 0.000] elev 0.0\u00b0 freq 0.0125 amp 0.0050 phase 0.0/40.0s", 0), 0u);

    engine::env::ScopedEnv off({{"QUARNEL_NO_PARTICLES", "1"}});
    DriftCloud none;
    none.simulate(Submersion::Water, {}, 0.1f);
    // The same arguments gave the culled message above, so here the switch decides the wording.
    EXPECT_EQ(status(Submersion::Water, none, true, true, 0), "off ($QUARNEL_NO_PARTICLES)");
}

}  // namespace
