// Booth material variants: one per base material and rig, bound to the rig's buffer, the shading
// lane's marker and selector edits, parked bases, the rig's fallbacks and the reaping of variants
// whose base material went.
#include "quarnel_app/game/portrait/light/light.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace quarnel_app::portrait::light {
namespace {

namespace mm = quarnel_world::model_mat;
using Event = engine::AssetEvent<mm::ModelMaterial>;

// The argument lands in clutter_fade.z, the lane the marker edits work on, and sun_scale.x starts
// at selector 1. The other lanes of sun_scale all differ, so an edit that spills into a neighbour
// shows up in the comparisons.
mm::ModelMaterial world_material(float markers) {
    mm::ModelMaterial m;
    m.ext.clutter_fade = {1.0f, 2.0f, markers, 0.0f};
    m.ext.sun_scale = {1.0f, 7.0f, 0.25f, 0.5f};
    return m;
}

// Each call makes a separate empty buffer, so comparing pointers is enough to tell which rig a
// variant is bound to, without a GPU device.
LightBuffer buffer() { return std::make_shared<const engine::gpu::Buffer>(); }

// A world with the model-material store and a booth light whose two rigs have their buffers.
class BoothLightWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The parked materials are kept outside the world, as the argument-free reset shows, so
        // they are cleared before each test and again in TearDown; otherwise one test's entries
        // could reach the next.
        mm::parked::reset_for_tests();
        engine::init_asset<mm::ModelMaterial>(w);
        w.insert_resource(BoothLight{});
        light().portrait().light = buffer();
        light().model_pane().light = buffer();
        reap = w.register_system("reap_dead_variants", &reap_dead_variants);
    }
    void TearDown() override { mm::parked::reset_for_tests(); }

    mm::MaterialStore& store() { return *w.res_mut<mm::MaterialStore>(); }
    BoothLight& light() { return *w.res_mut<BoothLight>(); }
    const BoothLight& seen() { return *w.res<BoothLight>(); }  // a look that leaves the change ticks
    // The asset upkeep of one frame (dropped handles become Removed messages), then the reaper.
    void frame() {
        // The order matters: upkeep turns dropped handles into Removed messages, the reaper reads
        // them, and only then does update() age the message buffers.
        engine::asset_upkeep<mm::ModelMaterial>(w);
        // A failed ASSERT here returns from frame() only; the calling test carries on.
        ASSERT_TRUE(w.run_system(reap));
        if (auto* m = w.res_mut<engine::Messages<Event>>()) m->update();
    }

    engine::World w;
    engine::SystemId reap;
};

TEST_F(BoothLightWorld, OneVariantPerBaseAndRigBoundToTheRigsBuffer) {
    const MaterialHandle base = store().add(world_material(3.0f));
    const MaterialHandle a = light().portrait().variant(base, store());
    const MaterialHandle again = light().portrait().variant(base, store());
    const MaterialHandle other = light().model_pane().variant(base, store());

    EXPECT_NE(a.id(), base.id());
    EXPECT_EQ(again.id(), a.id()) << "the same base through one rig: the same variant";
    EXPECT_NE(other.id(), a.id()) << "the other rig makes its own";
    EXPECT_EQ(light().portrait().variants.size(), 1u);
    EXPECT_EQ(light().model_pane().variants.size(), 1u);
    ASSERT_TRUE(store().get(a) && store().get(other));
    EXPECT_EQ(store().get(a)->ext.light, light().portrait().light);
    EXPECT_EQ(store().get(other)->ext.light, light().model_pane().light);
    EXPECT_EQ(store().get(base)->ext.light, nullptr) << "the world material keeps the shared buffer";
    EXPECT_EQ(store().get(a)->ext.sun_scale, store().get(base)->ext.sun_scale) << "the booth rigs keep the base's lane";
    EXPECT_FALSE(light().portrait().missed);

    // A cached variant stands even when its base changes afterwards.
    store().get_mut(base)->ext.tint = {0.0f, 0.0f, 0.0f, 0.0f};
    // The cache goes by the base's id and not by its contents, so the tint edit neither yields a
    // new variant nor reaches the old one, which copied its values when it was made.
    EXPECT_EQ(light().portrait().variant(base, store()).id(), a.id());
    EXPECT_NE(store().get(a)->ext.tint, store().get(base)->ext.tint);
}

TEST_F(BoothLightWorld, ShadingLanesSetTheRigSelectorAndTheFogPolicy) {
    struct Case {
        ShadingLane lane;
        float markers, want_markers, want_selector;
    };
    // RigUnfogged turns the marker into an integer from 0 to 65535, clears bits 0x30 and sets bit
    // 0x40. So 0x7F loses 0x30 and becomes 0x4F, while 1.0e6 is clamped to 0xFFFF and ends as
    // 0xFFCF, its 0x40 bit being set already. Keep and RigFogged leave the marker alone; both Rig
    // lanes set the selector to 2.
    const Case cases[] = {
        {ShadingLane::Keep, 127.0f, 127.0f, 1.0f},
        {ShadingLane::RigUnfogged, 0x7F, 0x4F, 2.0f},
        {ShadingLane::RigUnfogged, 0x30, 0x40, 2.0f},
        {ShadingLane::RigUnfogged, 0x20F, 0x24F, 2.0f},    // higher bits kept
        {ShadingLane::RigUnfogged, -5.0f, 0x40, 2.0f},     // clamped to 0
        {ShadingLane::RigUnfogged, std::nanf(""), 0x40, 2.0f},  // no bits
        {ShadingLane::RigUnfogged, 1.0e6f, 0xFFCF, 2.0f},  // clamped to 65535
        {ShadingLane::RigFogged, 0x7F, 0x7F, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "lane " << int(c.lane) << ", markers " << c.markers);
        VariantCache cache;
        const MaterialHandle base = store().add(world_material(c.markers));
        const auto v = material_variant(cache, light().portrait().light, base, store(), c.lane);
        ASSERT_TRUE(v);
        const auto& ext = store().get(*v)->ext;
        EXPECT_EQ(ext.clutter_fade.z, c.want_markers);
        EXPECT_EQ(ext.sun_scale.x, c.want_selector);
        EXPECT_EQ(glm::vec3(ext.sun_scale.y, ext.sun_scale.z, ext.sun_scale.w), glm::vec3(7.0f, 0.25f, 0.5f));
        EXPECT_EQ(ext.clutter_fade.x, 1.0f);
    }
}

TEST_F(BoothLightWorld, AParkedBaseIsRealisedFirst) {
    // defer() hands out a handle whose value is not in the store yet. A variant can only copy a
    // base that is there, so variant() has to bring the parked one live first, under the same id.
    const MaterialHandle base = mm::parked::defer(store(), world_material(0.0f));
    ASSERT_FALSE(store().contains(base.id()));
    const MaterialHandle v = light().portrait().variant(base, store());
    EXPECT_NE(v.id(), base.id());
    EXPECT_TRUE(store().contains(base.id())) << "the parked base went live";
    ASSERT_TRUE(store().get(v));
    EXPECT_EQ(store().get(v)->ext.light, light().portrait().light);
}

TEST_F(BoothLightWorld, WithoutABufferOrABaseTheRigFallsBackToTheBase) {
    // This id is neither in the store nor parked, so there is nothing to copy: the caller gets its
    // own handle back, nothing is cached, and the miss is recorded.
    const MaterialHandle unknown = store().reserve_handle();  // a handle with no value yet
    EXPECT_EQ(light().portrait().variant(unknown, store()).id(), unknown.id());
    EXPECT_TRUE(light().portrait().missed) << "the booth retries later";
    EXPECT_TRUE(light().portrait().variants.empty());

    BoothRig bare;
    const MaterialHandle base = store().add(world_material(0.0f));
    engine::env::ScopedEnv env({{"QUARNEL_BOOTH_LOG", ""}});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(bare.variant(base, store()).id(), base.id());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[booth] variant NO-BUFFER -> world lane (unlit in a booth)\n");
    EXPECT_FALSE(bare.missed) << "no buffer yet is not a miss";
    EXPECT_TRUE(bare.variants.empty());
}

TEST_F(BoothLightWorld, RemovingTheBaseReapsItsVariantsInBothRigs) {
    std::optional<MaterialHandle> base = store().add(world_material(0.0f));
    const MaterialHandle keep = store().add(world_material(0.0f));
    // Only the id is stored, because a handle kept here would hold the variant alive and the check
    // that it was freed could not pass.
    const MaterialId first = light().portrait().variant(*base, store()).id();
    (void)light().model_pane().variant(*base, store());
    (void)light().portrait().variant(keep, store());
    frame();
    ASSERT_EQ(seen().portrait().variants.size(), 2u);

    // One watcher, so every look after its first compares with the one before.
    auto seen_change = std::make_shared<bool>(false);
    const engine::SystemId watch = w.register_system("booth_light_watch", [seen_change](engine::Res<BoothLight> l) {
        *seen_change = l.is_changed();
    });
    // The first run has no earlier look to compare with, so its result is not checked; it only
    // sets the mark for the runs below.
    ASSERT_TRUE(w.run_system(watch));
    frame();
    ASSERT_TRUE(w.run_system(watch));
    EXPECT_FALSE(*seen_change) << "a frame without removals leaves the light alone";

    const MaterialId gone = base->id();
    base.reset();
    frame();
    EXPECT_FALSE(seen().portrait().variants.contains(gone));
    EXPECT_FALSE(seen().model_pane().variants.contains(gone));
    EXPECT_TRUE(seen().portrait().variants.contains(keep.id()));
    ASSERT_TRUE(w.run_system(watch));
    EXPECT_TRUE(*seen_change) << "reaping marks the light changed";
    // Reaping drops the cache's handle after that frame's upkeep has run, so the variant itself
    // leaves the store only in the upkeep of the next frame.
    frame();
    EXPECT_FALSE(store().contains(first)) << "the reaped variant was freed";

    const MaterialHandle fresh = store().add(world_material(0.0f));
    const MaterialHandle v = light().portrait().variant(fresh, store());
    EXPECT_NE(v.id(), first);
    EXPECT_EQ(light().portrait().variants.size(), 2u);
}

}  // namespace
}  // namespace quarnel_app::portrait::light
