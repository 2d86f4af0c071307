// The probe table: sharing by exact bits, reference counts, the free list, a full table, the
// release hook, and the publish/upload hand-over against a recording writer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ecs/world.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"

namespace {

namespace pp = quarnel_world::lighting::prop_probes;
namespace sh = quarnel_world::lighting::sh;

sh::Probe probe(float v) {
    sh::Probe p{};
    p[0] = glm::vec4(v, 0, 0, 1);
    return p;
}

TEST(ProbeCoeffs, AmbientAloneAndZeroDirection) {
    const auto none = sh::prop_probe_coeffs({0.1f, 0.2f, 0.3f}, {});
    sh::Probe want{};
    want[0].w = 0.1f, want[1].w = 0.2f, want[2].w = 0.3f, want[6].w = 1.0f;
    EXPECT_EQ(none, want);

    const sh::LightSample zero{{0, 0, 0}, {1, 2, 4}};
    const auto p = sh::prop_probe_coeffs({0, 0, 0}, std::span(&zero, 1));
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(p[c].w, 0.375f * 0.23529412f * zero.colour[c]);
        EXPECT_EQ(glm::vec3(p[c]), glm::vec3(0));
        EXPECT_EQ(p[3 + c], glm::vec4(0, 0, -0.0f, 0));
    }
    // A light straight up (unnormalised): linear band along y, quadratic term ny² in the xy band.
    const sh::LightSample up{{0, 5, 0}, {1, 0, 0}};
    const auto q = sh::prop_probe_coeffs({0, 0, 0}, std::span(&up, 1));
    EXPECT_FLOAT_EQ(q[0].y, 0.47058824f);
    EXPECT_FLOAT_EQ(q[0].w, 0.23529412f * (0.9375f + 0.375f));
    EXPECT_FLOAT_EQ(q[6].x, -0.22058824f);
    EXPECT_FLOAT_EQ(q[3].z, 0.44117647f * -0.5f);
}

TEST(PropProbes, SharesByExactBitsAndFreesOnLastRelease) {
    pp::PropProbes t;
    const auto a = t.alloc(probe(1));
    const auto gen = t.generation;
    EXPECT_EQ(t.alloc(probe(1)), a);
    EXPECT_EQ(t.generation, gen);  // sharing changes nothing else
    sh::Probe neg = probe(1);
    neg[3].x = -0.0f;
    const auto b = t.alloc(neg);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    t.release(*a);
    EXPECT_EQ(t.row(*a), probe(1));
    t.release(*a);
    EXPECT_EQ(t.row(*a), sh::Probe{});
    EXPECT_EQ(t.live(), 1u);
    t.release(*a);  // already free: ignored
    t.release(9000);
    EXPECT_EQ(t.live(), 1u);
    // The most recently freed slot is reused first; owned slots never share.
    EXPECT_EQ(t.alloc(probe(5)), a);
    const auto o1 = t.alloc_owned(probe(5)), o2 = t.alloc_owned(probe(5));
    ASSERT_TRUE(o1 && o2);
    EXPECT_NE(*o1, *o2);
    t.update_owned(*o1, probe(6));
    EXPECT_EQ(t.row(*o1), probe(6));
    const auto before = t.generation;
    t.update_owned(*a, probe(7));  // shared, not owned: refused
    EXPECT_EQ(t.generation, before);
    EXPECT_EQ(t.row(*a), probe(5));
    EXPECT_EQ(t.peak, 4u);
}

TEST(PropProbes, FullTableRefusesUntilASlotIsFreed) {
    pp::PropProbes t;
    for (uint32_t i = 0; i < pp::MAX_PROP_PROBES; ++i) ASSERT_TRUE(t.alloc(probe(float(i))));
    const auto gen = t.generation;
    EXPECT_FALSE(t.alloc(probe(-1)));
    EXPECT_FALSE(t.alloc_owned(probe(-1)));
    EXPECT_EQ(t.generation, gen);
    EXPECT_EQ(t.alloc(probe(17)), uint16_t(17));  // still shared
    t.release(300);
    EXPECT_EQ(t.alloc(probe(-1)), uint16_t(300));
}

TEST(PropProbes, SlotComponentReleasesOnReplaceRemoveAndDespawn) {
    engine::World w;
    auto& t = w.init_resource<pp::PropProbes>();
    pp::install_slot_hooks(w);
    const uint16_t a = *t.alloc_owned(probe(1)), b = *t.alloc_owned(probe(2)), c = *t.alloc_owned(probe(3));
    const auto e = w.spawn(pp::PropProbeSlot{a});
    w.insert(e, pp::PropProbeSlot{b});  // replacing gives `a` back
    EXPECT_EQ(w.res<pp::PropProbes>()->slots[a].state, pp::PropProbes::State::Free);
    w.remove<pp::PropProbeSlot>(e);
    EXPECT_EQ(w.res<pp::PropProbes>()->slots[b].state, pp::PropProbes::State::Free);
    const auto f = w.spawn(pp::PropProbeSlot{c});
    w.despawn(f);
    EXPECT_EQ(w.res<pp::PropProbes>()->live(), 0u);
}

struct Recorder {
    std::vector<pp::SlotRange> writes;
    pp::BufferWrite fn() {
        return [this](uint64_t offset, std::span<const uint8_t> bytes) {
            EXPECT_EQ((offset - pp::kProbeRegionOffset) % pp::kProbeBytes, 0u);
            const auto low = uint32_t((offset - pp::kProbeRegionOffset) / pp::kProbeBytes);
            writes.push_back({low, low + uint32_t(bytes.size() / pp::kProbeBytes)});
        };
    }
};

TEST(PropProbes, PublishAndUploadHandOver) {
    pp::PropProbes t;
    pp::PropProbeExtract ex;
    std::optional<uint64_t> uploaded;
    Recorder rec;
    auto frame = [&] {
        pp::publish_prop_probes(t, ex);
        return pp::upload_prop_probes(ex, uploaded, rec.fn());
    };
    // First publish: everything up to the high-water mark.
    t.alloc(probe(1));
    t.alloc(probe(2));
    t.alloc(probe(3));
    EXPECT_EQ(t.dirty, (pp::SlotRange{0, 3}));
    EXPECT_EQ(frame(), (pp::SlotRange{0, 3}));
    EXPECT_FALSE(t.dirty);
    // Unchanged: nothing published, nothing written.
    EXPECT_EQ(frame(), std::nullopt);
    // One change: exactly that slot.
    t.release(1);
    EXPECT_EQ(frame(), (pp::SlotRange{1, 2}));
    // Two changes in one frame are two generations: the range is not trusted, all slots go.
    t.alloc(probe(4));
    t.alloc(probe(5));
    EXPECT_EQ(t.dirty, (pp::SlotRange{1, 4}));
    EXPECT_EQ(frame(), (pp::SlotRange{0, 4}));
    // The render side holds the rows it extracted: the next write copies, the extract keeps its own.
    const auto held = ex.rows;
    t.alloc_owned(probe(9));
    EXPECT_NE(t.rows.get(), held.get());
    EXPECT_EQ((*held)[4], sh::Probe{});
    EXPECT_EQ(frame(), (pp::SlotRange{4, 5}));
    // Without a render-side reference the table writes in place.
    ex.rows.reset();
    const auto* in_place = t.rows.get();
    t.release(4);
    EXPECT_EQ(t.rows.get(), in_place);
    ASSERT_EQ(rec.writes.size(), 4u);
    EXPECT_EQ(rec.writes.back(), (pp::SlotRange{4, 5}));
}

}  // namespace
