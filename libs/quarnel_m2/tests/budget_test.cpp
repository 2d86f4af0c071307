// The work budget of the M2 readers: hostile models whose records all point at the same bytes
// (tracks, names, indices, a bone chain) must not make a reader build more than a fixed multiple
// of the file. Heap allocations are counted (by the fixtures' counting allocator where they have
// one, else by the one here), so the bound covers temporaries as well as results.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_m2/model.hpp"
#include "quarnel_m2/models/anim/animations.hpp"
#include "quarnel_m2/models/anim/global_bones.hpp"
#include "quarnel_m2/models/anim_summary.hpp"
#include "quarnel_m2/models/bounds.hpp"
#include "quarnel_m2/models/m2_batches.hpp"
#include "quarnel_m2/models/records.hpp"
#include "quarnel_m2/particles.hpp"
#include "quarnel_m2/ribbons.hpp"
#include "tests/fixtures/m2_builder.hpp"

#if __has_include("tests/fixtures/alloc_budget.hpp")
// The fixtures' counting allocator, where the fixtures have one.
#include "tests/fixtures/alloc_budget.hpp"

namespace {

uint64_t allocated_by(const std::function<void()>& run) {
    quarnel_fixtures::AllocationCount count;
    quarnel_fixtures::begin_allocation_count(count);
    run();
    quarnel_fixtures::end_allocation_count(count);
    return count.total;
}

}  // namespace
#else
namespace {
std::atomic<uint64_t> g_allocated_bytes{0};
}

// Weak, so that another counting allocator linked into this binary takes precedence (the
// self-check below then says so instead of passing without counting).
[[gnu::weak]] void* operator new(std::size_t size) {
    g_allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::weak]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::weak]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Bytes allocated while `run` runs.
uint64_t allocated_by(const std::function<void()>& run) {
    const uint64_t before = g_allocated_bytes.load();
    run();
    return g_allocated_bytes.load() - before;
}

}  // namespace
#endif

namespace {

using namespace quarnel_m2;
using quarnel_fixtures::M2SharedBytes;
using quarnel_fixtures::m2_shared_bytes_model;

// What any reader may allocate for one file: a fixed multiple of its size (the budget's 4 units a
// byte, each unit at most a key, an index with its vertex, or a name byte, plus growth), with an
// allowance for small files.
uint64_t allowed(size_t file_size) { return 256 * uint64_t(file_size) + (16u << 20); }

TEST(WorkBudget, TakesUntilSpentAndScalesWithTheInput) {
    quarnel_bytes::Budget b(10);
    EXPECT_TRUE(b.take(4));
    EXPECT_EQ(b.remaining(), 6u);
    EXPECT_FALSE(b.take(7));  // not enough: refused, and nothing is left
    EXPECT_TRUE(b.exhausted());
    EXPECT_EQ(quarnel_bytes::Budget::for_input(1000).remaining(), 4 * 1000u + 65536);
    // The counting allocator of this binary is the one in use.
    EXPECT_GE(allocated_by([] { ::operator delete(::operator new(1 << 20)); }), 1u << 20);
}

// Inside a load every reader's budget is the load's: what one reader spends the next cannot, and
// the load grows only with content it has not read before. Closing a load restores the outer one.
TEST(WorkBudget, ReadersInsideALoadShareItsBudget) {
    const std::vector<uint8_t> a(1000, 1), b(1000, 2);
    {
        quarnel_bytes::LoadBudget load;
        EXPECT_TRUE(load.add_input(a));
        EXPECT_FALSE(load.add_input(a));
        EXPECT_TRUE(load.add_input(b));
        EXPECT_EQ(load.input_bytes(), 2000u);
        auto first = quarnel_bytes::Budget::for_input(1 << 20);
        EXPECT_EQ(first.remaining(), 4 * 2000u + 65536);
        EXPECT_TRUE(first.take(8000));
        auto second = quarnel_bytes::Budget::for_input(1 << 20);
        EXPECT_EQ(second.remaining(), 65536u);
        {
            quarnel_bytes::LoadBudget inner;
            EXPECT_EQ(quarnel_bytes::Budget::for_input(1 << 20).remaining(), 65536u);
        }
        EXPECT_FALSE(second.take(65537));
        EXPECT_TRUE(first.exhausted());
        EXPECT_TRUE(quarnel_bytes::Budget::for_input(1 << 20).exhausted());
    }
    EXPECT_EQ(quarnel_bytes::Budget::for_input(1000).remaining(), 4 * 1000u + 65536);
}

// Every reader of a model that shares its bytes stays within the allowance.
TEST(WorkBudget, ReadersOfSharedBytesStayProportionalToTheFile) {
    const std::vector<std::optional<std::string>> skins{std::string("Skin")};
    const std::vector<uint16_t> many_fingers(5000, 0);
    struct Case {
        const char* name;
        M2SharedBytes kind;
        uint32_t records, shared;
        std::function<void(Bytes)> read;
    } cases[] = {
        {"parse_m2 colours", M2SharedBytes::Colors, 4000, 8000, [](Bytes b) { (void)parse_m2(b); }},
        {"parse_m2 transparencies", M2SharedBytes::Transparencies, 8000, 20000, [](Bytes b) { (void)parse_m2(b); }},
        {"parse_m2 texture transforms", M2SharedBytes::TextureTransforms, 2000, 4000,
         [](Bytes b) { (void)parse_m2(b); }},
        {"parse_m2 texture names", M2SharedBytes::TextureNames, 12000, 100000, [](Bytes b) { (void)parse_m2(b); }},
        {"emitter texture names", M2SharedBytes::TextureNames, 12000, 100000,
         [](Bytes b) { (void)particles::texture_names(b); }},
        {"bounds", M2SharedBytes::Colors, 4000, 8000, [](Bytes b) { (void)models::bounds::parse_m2_bounds(b); }},
        {"cameras", M2SharedBytes::Cameras, 2000, 2000,
         [](Bytes b) { (void)models::records::parse_m2_pane_cameras(b); }},
        {"animations", M2SharedBytes::BoneTracks, 2000, 4000,
         [](Bytes b) { (void)models::anim::parse_m2_animations(b); }},
        {"bone spins", M2SharedBytes::BoneTracks, 2000, 4000, [](Bytes b) { (void)models::anim::m2_bone_spins(b); }},
        {"finger poses", M2SharedBytes::BoneTracks, 1, 20000,
         [&](Bytes b) { (void)models::anim::hand_grip_finger_poses(b, many_fingers); }},
        {"event times", M2SharedBytes::EventTimes, 4000, 20000,
         [](Bytes b) { (void)models::anim::parse_m2_animations(b); }},
        {"global-sequence bones", M2SharedBytes::GlobalBoneTracks, 2000, 4000,
         [](Bytes b) { (void)models::anim::parse_m2_global_sequence_bones(b); }},
        {"animation summary", M2SharedBytes::GlobalBoneTracks, 2000, 4000,
         [](Bytes b) { (void)models::anim_summary::parse_m2_animation_summary(b); }},
        {"render submeshes", M2SharedBytes::Batches, 8000, 60000,
         [&](Bytes b) { (void)models::m2_batches::parse_m2_render_submeshes(b, "dir", skins); }},
        {"visible textures", M2SharedBytes::Batches, 8000, 60000,
         [](Bytes b) { (void)models::m2_batches::m2_sequence_visible_textures(b, 0); }},
        {"particle emitters", M2SharedBytes::ParticleTracks, 256, 20000,
         [](Bytes b) { (void)particles::parse_m2_particle_emitters(b); }},
        {"ribbon emitters", M2SharedBytes::RibbonTracks, 256, 20000,
         [](Bytes b) { (void)ribbons::parse_m2_ribbon_emitters(b); }},
        {"lights", M2SharedBytes::LightChain, 4000, 8000, [](Bytes b) { (void)models::records::parse_m2_lights(b); }},
        {"slots over long curves: submeshes", M2SharedBytes::SequenceSlots, 4000, 20000,
         [&](Bytes b) { (void)models::m2_batches::parse_m2_render_submeshes(b, "", skins); }},
        {"billboard cards", M2SharedBytes::BillboardCards, 8000, 20000,
         [&](Bytes b) { (void)models::m2_batches::parse_m2_render_submeshes(b, "", skins); }},
        {"slots over long curves: emitters", M2SharedBytes::SequenceSlots, 4000, 20000,
         [](Bytes b) { (void)particles::parse_m2_particle_emitters(b); }},
    };
    for (const auto& c : cases) {
        const auto file = m2_shared_bytes_model(c.kind, c.records, c.shared);
        const uint64_t bytes = allocated_by([&] { c.read(file); });
        EXPECT_LE(bytes, allowed(file.size())) << c.name << ": " << bytes << " bytes for a " << file.size()
                                               << "-byte file";
    }
}

// What parse_m2 keeps of a model whose records share one key block or one name: whole records up
// to the budget, then the lists end (textures) or the tracks read empty (colours), and the sum
// stays within the budget.
TEST(WorkBudget, ParseM2EndsListsAtTheBudget) {
    const auto colors = m2_shared_bytes_model(M2SharedBytes::Colors, 4000, 8000);
    const uint64_t units = quarnel_bytes::Budget::for_input(colors.size()).remaining();
    auto m = parse_m2(colors);
    ASSERT_TRUE(m);
    ASSERT_EQ(m->colors.size(), 4000u);  // records keep their places (batches index them)
    EXPECT_EQ(m->colors.front().keys.size(), 8000u);
    EXPECT_EQ(m->color_alphas.front().keys.size(), 8000u);
    EXPECT_TRUE(m->colors.back().keys.empty());
    uint64_t keys = 0;
    for (size_t i = 0; i < m->colors.size(); ++i) keys += m->colors[i].keys.size() + m->color_alphas[i].keys.size();
    EXPECT_GT(keys, units / 2);
    EXPECT_LE(keys, units);

    const auto names = m2_shared_bytes_model(M2SharedBytes::TextureNames, 12000, 100000);
    auto t = parse_m2(names);
    ASSERT_TRUE(t);
    ASSERT_FALSE(t->textures.empty());
    EXPECT_LT(t->textures.size(), 12000u);
    EXPECT_EQ(t->textures.front().file_name.size(), 100000u);
    uint64_t name_bytes = 0;
    for (const auto& tex : t->textures) name_bytes += tex.file_name.size();
    EXPECT_LE(name_bytes, quarnel_bytes::Budget::for_input(names.size()).remaining());
}

// The other list readers end their lists at the budget rather than failing: the first records
// come out whole.
TEST(WorkBudget, ReadersKeepTheRecordsBeforeTheBudget) {
    const auto batches = m2_shared_bytes_model(M2SharedBytes::Batches, 8000, 60000);
    auto subs = models::m2_batches::parse_m2_render_submeshes(batches, "", {});
    ASSERT_TRUE(subs);
    ASSERT_FALSE(subs->empty());
    EXPECT_LT(subs->size(), 8000u);
    EXPECT_EQ(subs->front().indices.size(), 60000u);
    const auto visible = models::m2_batches::m2_sequence_visible_textures(batches, 0);
    ASSERT_TRUE(visible);
    EXPECT_FALSE(visible->empty());
    EXPECT_LT(visible->size(), 8000u);

    const auto bones = m2_shared_bytes_model(M2SharedBytes::GlobalBoneTracks, 2000, 4000);
    const auto global = models::anim::parse_m2_global_sequence_bones(bones);
    ASSERT_FALSE(global.empty());
    EXPECT_LT(global.size(), 2000u);
    ASSERT_TRUE(global.front().rotation);
    EXPECT_EQ(global.front().rotation->keys.size(), 4000u);

    const auto lights = models::records::parse_m2_lights(m2_shared_bytes_model(M2SharedBytes::LightChain, 4000, 8000));
    EXPECT_FALSE(lights.empty());
    EXPECT_LT(lights.size(), 4000u);
}

}  // namespace
