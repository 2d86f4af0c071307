// Model materials: the key's marker bits and extension vectors, sharing through the cache, the
// pre-fill twin, the batch variants, and the parking store's life cycle on a store of its own.
#include <gtest/gtest.h>

#include <set>

#include "engine/app/app.hpp"
#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/batch.hpp"
#include "quarnel_world/model_mat/parked.hpp"

namespace {

namespace mm = quarnel_world::model_mat;
namespace marker = quarnel_assets::materials::marker;
using mm::BlendClass;

// Every call adds a fresh blank image, so two calls give two different handles. The sharing test
// relies on that when it asks for another texture.
engine::Handle<engine::Image> texture(engine::Assets<engine::Image>& images) { return images.add(engine::Image{}); }

// The parts of a built material that the tests compare, copied out by value so that nothing refers
// back to the temporary material.
struct Built {
    uint32_t markers;
    engine::AlphaMode alpha;
    float bias;
    glm::vec4 model_flags, sun_scale, tint;
};
// Goes straight from facts to key to material with no cache, store or texture in between, so each
// call builds anew. An environment switch under test must therefore still be in scope when this is
// called.
Built build(const mm::MatFacts& f) {
    const auto m = mm::build_material(mm::MatKey::of(f, std::nullopt, 0), std::nullopt);
    return {m.ext.markers(), m.base.alpha, m.base.depth_bias, m.ext.model_flags, m.ext.sun_scale, m.ext.tint};
}

TEST(ModelMaterialKey, MarkerBitsAndExtensionVectors) {
    engine::env::ScopedEnv env({});
    const uint32_t opaque = marker::opaque;
    struct Case {
        const char* name;
        mm::MatFacts f;
        uint32_t markers;
        engine::AlphaMode alpha;
        float bias;
        glm::vec4 flags;
    };
    // Starts from default facts and applies one edit, so a row below names just the fields that
    // differ from the default. The comma operators in the edits pack several assignments into one
    // statement.
    auto facts = [](auto edit) {
        mm::MatFacts f;
        edit(f);
        return f;
    };
    // Fog policies sit from bit 4 upwards: Black adds 16, White 32, Grey 48 and Unfogged 64. A
    // blended batch gets a thousandth of bias per order, so order 3 gives 0.003, while order 1000
    // would give 1.0 and is held at 0.9. Sky depth uses steps of 1/64 instead, so order 2 gives
    // 0.03125 - 60000.99. In the flags, x marks a WMO, y a cut-out twin, z an interior and w an
    // unlit batch.
    const Case cases[] = {
        {"opaque", {}, opaque, engine::AlphaMode::Opaque, 0, {0, 0, 0, 0}},
        {"alpha-keyed", facts([](auto& f) { f.blend = BlendClass::AlphaKey; }), opaque, engine::AlphaMode::Mask, 0, {0, 0, 0, 0}},
        {"alpha-keyed fade twin discards its cut-out",
         facts([](auto& f) { f.blend = BlendClass::AlphaKey, f.fade_twin = true; }), marker::twin_cutout,
         engine::AlphaMode::Blend, 0, {0, 1, 0, 0}},
        {"additive opaque is blended, no opaque intent",
         facts([](auto& f) { f.additive = true, f.fog = mm::FogPolicy::Black; }), marker::additive | 1u << 4,
         engine::AlphaMode::Blend, 0, {0, 0, 0, 0}},
        {"Mod on an M2 is unlit", facts([](auto& f) { f.blend = BlendClass::Mod, f.fog = mm::FogPolicy::White; }),
         marker::mod | 2u << 4, engine::AlphaMode::Blend, 0, {0, 0, 0, 1}},
        {"Mod on a WMO is lit", facts([](auto& f) { f.blend = BlendClass::Mod, f.wmo = true; }), marker::mod,
         engine::AlphaMode::Blend, 0, {1, 0, 0, 0}},
        {"Mod2x greys its fog", facts([](auto& f) { f.blend = BlendClass::Mod2x, f.fog = mm::FogPolicy::Grey; }),
         marker::mod2x | 3u << 4, engine::AlphaMode::Blend, 0, {0, 0, 0, 1}},
        {"order 1000 caps the bias at 0.9", facts([](auto& f) { f.blend = BlendClass::Alpha, f.order = 1000; }), 0,
         engine::AlphaMode::Blend, 0.9f, {0, 0, 0, 0}},
        {"order 3 on a blended batch", facts([](auto& f) { f.blend = BlendClass::Alpha, f.order = 3; }), 0,
         engine::AlphaMode::Blend, 0.003f, {0, 0, 0, 0}},
        {"sky depth", facts([](auto& f) { f.blend = BlendClass::Alpha, f.sky_depth = true, f.order = 2, f.no_depth_write = true; }),
         marker::skybox | marker::no_depth_write, engine::AlphaMode::Blend, 2.0f / 64.0f - 60000.99f, {0, 0, 0, 0}},
        {"depth always, env-mapped, unfogged",
         facts([](auto& f) { f.depth_always = true, f.env_mapped = true, f.fog = mm::FogPolicy::Unfogged; }),
         opaque | marker::no_depth_test | marker::env_map | 4u << 4, engine::AlphaMode::Opaque, 0, {0, 0, 0, 0}},
        {"interior unlit", facts([](auto& f) { f.interior = true, f.unlit = true; }), opaque, engine::AlphaMode::Opaque, 0,
         {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // The trace puts the row's name into a failure message, and the checks are non-fatal, so
        // one bad row does not hide the rows after it.
        SCOPED_TRACE(c.name);
        const Built b = build(c.f);
        EXPECT_EQ(b.markers, c.markers);
        EXPECT_EQ(b.alpha, c.alpha);
        // Floats near 60000 lie 1/256 apart, so the four-step tolerance here is about 0.016. The
        // sky row's order term of 0.03125 is eight steps and still tells order 2 from order 0.
        EXPECT_FLOAT_EQ(b.bias, c.bias);
        EXPECT_EQ(b.model_flags, c.flags);
    }
}

TEST(ModelMaterialKey, SwitchesShadesTintsAndWmoOrder) {
    {
        engine::env::ScopedEnv env({{"QUARNEL_NO_ALPHATEST", ""}});
        mm::MatFacts f;
        f.blend = BlendClass::AlphaKey;
        EXPECT_EQ(build(f).alpha, engine::AlphaMode::Opaque) << "even an empty value switches alpha testing off";
        // The cut-out twin depends on alpha testing as well: with testing switched off, the same
        // keyed batch as a fade twin must not carry the cut-out bit.
        f.fade_twin = true;
        EXPECT_EQ(build(f).markers & marker::twin_cutout, 0u);
    }
    mm::MatFacts wmo;
    // Order 7 should arrive unscaled in sun_scale.y, unlike the thousandths of depth bias that a
    // blended batch gets.
    wmo.wmo = true, wmo.order = 7, wmo.interior = true, wmo.wmo_class = mm::WmoBatchClass::Int;
    // Values that merely look like zero or false leave the WMO order in place; of the values tried
    // here, a plain "0" is the one that switches it off.
    for (const char* v : {"00", "false", ""}) {
        // Scoped to the loop body, so each value is undone before the next one is set.
        engine::env::ScopedEnv env({{"QUARNEL_WMO_BIAS", v}});
        EXPECT_FLOAT_EQ(build(wmo).sun_scale.y, 7.0f) << v;
    }
    {
        engine::env::ScopedEnv env({{"QUARNEL_WMO_BIAS", "0"}});
        EXPECT_FLOAT_EQ(build(wmo).sun_scale.y, 0.0f);
    }
    engine::env::ScopedEnv env({});
    EXPECT_FLOAT_EQ(build(wmo).tint.w, 1.0f);
    // The copy keeps order and the WMO flag, so the change in tint.w comes from the interior flag
    // and the class alone.
    mm::MatFacts exterior = wmo;
    exterior.interior = false, exterior.wmo_class = mm::WmoBatchClass::Trans;
    EXPECT_FLOAT_EQ(build(exterior).tint.w, 0.0f) << "only interior WMO batches carry their class";
    // The shade travels as a plain number in sun_scale.x. Rig is 2.0, outside the 0 to 1 range
    // that the other three shades use.
    const std::pair<mm::ShadeSel, float> shades[] = {
        {mm::ShadeSel::Lit, 1.0f}, {mm::ShadeSel::Matte, 0.6f}, {mm::ShadeSel::Shadowed, 0.2f}, {mm::ShadeSel::Rig, 2.0f}};
    for (auto [s, v] : shades) {
        mm::MatFacts f;
        f.shade = s;
        EXPECT_FLOAT_EQ(build(f).sun_scale.x, v);
    }
    mm::MatFacts animated;
    // A single key at time 0 makes the seed unambiguous: the offset must land in sun_scale.z and
    // w, and the colour in the first three parts of the tint. The tint's fourth part stays 0
    // because this is no interior WMO batch.
    auto uv = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>>();
    uv->keys = {{0.0f, {0.25f, 0.5f}}};
    auto colour = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec3>>();
    colour->keys = {{0.0f, {0.5f, 0.25f, 1.0f}}};
    animated.uv_track = uv, animated.colour_track = colour;
    const Built b = build(animated);
    EXPECT_EQ(glm::vec2(b.sun_scale.z, b.sun_scale.w), glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(b.tint, glm::vec4(0.5f, 0.25f, 1.0f, 0.0f));
}

// Parked values live outside the store object, in state shared by the whole process, so they are
// cleared on both sides of each test. The constructor body runs after the members are made and the
// destructor body before they go, so both resets happen while the store exists.
struct Stores {
    Stores() { mm::parked::reset_for_tests(); }
    ~Stores() { mm::parked::reset_for_tests(); }
    engine::Assets<engine::Image> images;
    mm::MaterialStore store;
    mm::ModelMaterials cache;
};

TEST(ModelMaterialCache, SharesEqualKeysOnly) {
    engine::env::ScopedEnv env({});
    Stores s;
    auto tex = texture(s.images);
    mm::MatFacts f;
    f.blend = BlendClass::Alpha;
    const auto a = mm::model_material(s.cache, s.store, tex, f, {1});
    // Asking again with the same texture, facts and light must hit the cache. This call adds no
    // entry, which the count of four below depends on.
    EXPECT_EQ(mm::model_material(s.cache, s.store, tex, f, {1}), a);
    EXPECT_NE(mm::model_material(s.cache, s.store, tex, f, {2}), a) << "a rebuilt light buffer";
    mm::MatFacts owned = f;
    // An owner is part of the key, so a part with an owner gets a material of its own even when
    // all its other facts match.
    owned.owner = engine::Entity{4, 0};
    EXPECT_NE(mm::model_material(s.cache, s.store, tex, owned, {1}), a);
    EXPECT_NE(mm::model_material(s.cache, s.store, texture(s.images), f, {1}), a) << "another texture";
    // Zero messages must leave the cache alone and report that nothing was evicted.
    EXPECT_FALSE(mm::evict_model_materials(s.cache, 0));
    // The four entries are the first material, the one for light 2, the owned one and the one for
    // the other texture.
    EXPECT_EQ(s.cache.size(), 4u);
    EXPECT_TRUE(mm::evict_model_materials(s.cache, 3)) << "one eviction however many messages";
    EXPECT_TRUE(s.cache.empty());
    EXPECT_NE(mm::model_material(s.cache, s.store, tex, f, {1}), a) << "a map change ends the sharing";

    // The art radius: entries seen unused are stamped, and dropped once far and 30 seconds old.
    s.cache.scope({0, 0, 0}, 0.0f, 100.0f);
    // The entry was stamped at the origin at time 0. It is now 500 away with a radius of 100,
    // which is far enough, but at 29 seconds it is still one second too young to drop.
    s.cache.scope({500, 0, 0}, 29.0f, 100.0f);
    EXPECT_EQ(s.cache.size(), 1u);
    const auto again = mm::model_material(s.cache, s.store, tex, f, {1});  // a hit clears the stamp
    // Without the hit just above, the stamp from time 0 would be 30 seconds old and the entry
    // would go here. With the stamp cleared, this call stamps it at x = 500 and time 30.
    s.cache.scope({500, 0, 0}, 30.0f, 100.0f);
    EXPECT_EQ(s.cache.size(), 1u) << "used since: stamped afresh instead";
    // Measured from the new stamp, the view is 500 away and 60 - 30 = 30 seconds have passed. The
    // age limit is inclusive, so exactly 30 is enough to drop the entry.
    s.cache.scope({0, 0, 0}, 60.0f, 100.0f);
    EXPECT_TRUE(s.cache.empty());
    EXPECT_TRUE(again.is_strong()) << "the part's handle outlives the entry";
}

// A key that remembered only a track's address would hand a later track allocated in the freed
// one's place the first track's material, seeded from the wrong animation.
TEST(ModelMaterialCache, AKeyHoldsItsTracksSoAFreedAddressIsNeverMatched) {
    engine::env::ScopedEnv env({});
    Stores s;
    using Track = quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>;
    mm::MatFacts f;
    f.blend = BlendClass::Alpha;
    const void* first_address = nullptr;
    mm::MaterialHandle first;
    {
        auto t = std::make_shared<Track>();
        t->keys = {{0.0f, {0.1f, 0.1f}}};
        first_address = t.get();
        f.uv_track = t;
        first = mm::model_material(s.cache, s.store, std::nullopt, f, {0});
        f.uv_track.reset();
        // The facts gave up their reference on the line above, so the two left are the local
        // pointer and the cache key. After this block the key alone keeps the track alive.
        EXPECT_EQ(t.use_count(), 2) << "the cache key keeps the track";
    }
    // An allocator often hands a freed block straight to the next request of the same size, so
    // many tracks of the same type are tried. Each one is kept by its own cache entry too, so all
    // the addresses stay distinct.
    for (int i = 0; i < 64; ++i) {
        auto t = std::make_shared<Track>();
        t->keys = {{0.0f, {0.9f, 0.9f}}};
        // Holds because the first track is still alive inside its key. If the key let go of it,
        // this is where a reused address would show.
        ASSERT_NE(static_cast<const void*>(t.get()), first_address);
        f.uv_track = t;
        const auto h = mm::model_material(s.cache, s.store, std::nullopt, f, {0});
        EXPECT_NE(h, first);
        auto ext = mm::parked::with_material(s.store, h.id());
        ASSERT_TRUE(ext);
        // The seed must come from this track's 0.9 and not from the first track's 0.1, which shows
        // that the material was built from the right animation as well as given a new handle.
        EXPECT_FLOAT_EQ(ext->sun_scale.z, 0.9f);
    }
}

TEST(ModelMaterialCache, PrefillTwinIsDepthOnlyAndKeyedApart) {
    engine::env::ScopedEnv env({});
    Stores s;
    auto tex = texture(s.images);
    for (bool keyed : {false, true}) {
        const auto h = mm::zfill_material(s.cache, s.store, tex, true, keyed, {0});
        EXPECT_EQ(mm::zfill_material(s.cache, s.store, tex, true, keyed, {0}), h);
        // The cache hands out parked materials, which the store does not list yet. Without this
        // step the lookup below would find nothing.
        mm::parked::realize(s.store, h.id());
        const auto* m = s.store.get(h.id());
        ASSERT_NE(m, nullptr);
        // The keyed twin adds one bit to the plain one: 1536 is 512 + 1024.
        EXPECT_EQ(m->ext.markers(), keyed ? 1536u : 512u);
        EXPECT_FLOAT_EQ(m->base.depth_bias, -8.0f);
        EXPECT_EQ(m->base.alpha, engine::AlphaMode::Blend);
        EXPECT_FALSE(m->base.cull_back);
        EXPECT_EQ(m->ext.model_flags, glm::vec4(0.0f));
        // These facts describe a colour batch as close to the pre-fill twin as possible, with the
        // same texture, sides, blend and light. The handles must still differ, or a part would
        // draw its colour pass with the depth-only material.
        mm::MatFacts same;
        same.blend = keyed ? BlendClass::AlphaKey : BlendClass::Alpha;
        same.two_sided = true, same.fade_twin = keyed;
        EXPECT_NE(mm::model_material(s.cache, s.store, tex, same, {0}), h);
    }
}

TEST(ParkedMaterials, LifeCycle) {
    engine::env::ScopedEnv env({});
    mm::parked::reset_for_tests();
    // A whole world is needed here, because binding looks at the entities that wear a material and
    // at their visibility.
    engine::World w;
    auto& store = w.init_resource<mm::MaterialStore>();
    // Later counts are taken relative to this one, so the test does not assume an empty parking
    // store.
    const auto base = mm::parked::pending_len();
    auto a = mm::parked::defer(store, mm::ModelMaterial{});
    auto b = mm::parked::defer(store, mm::ModelMaterial{});
    auto c = mm::parked::defer(store, mm::ModelMaterial{});
    const auto copy = a;
    EXPECT_EQ(copy, a);
    EXPECT_FALSE(store.contains(a.id()));
    EXPECT_TRUE(mm::parked::holds(store, a.id()));
    EXPECT_EQ(mm::parked::pending_len(), base + 3);

    // An edit reaches a parked value without making it live, and a live one with a Modified event.
    EXPECT_TRUE(mm::parked::with_material_mut(store, a.id(), [](auto& m) { m.ext.anim_slots.x = 5; }));
    EXPECT_FALSE(store.contains(a.id()));
    EXPECT_TRUE(mm::parked::realize(store, b.id()));
    // Realizing is idempotent: an id that is already live answers true, so callers need not check
    // first.
    EXPECT_TRUE(mm::parked::realize(store, b.id())) << "a live id";
    // Empties the queue of whatever going live put there, so that the next batch holds nothing but
    // the event from the edit.
    store.take_events();
    EXPECT_TRUE(mm::parked::with_material_mut(store, b.id(), [](auto& m) { m.ext.anim_slots.y = 6; }));
    const auto events = store.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, engine::AssetEvent<mm::ModelMaterial>::Modified);
    EXPECT_FALSE(mm::parked::realize(store, mm::MaterialId{999, 0}));

    // A hidden user keeps its material parked; a user the views saw gets it live; a material whose
    // every handle went is dropped unprepared.
    engine::Entity hidden = w.spawn(engine::MeshMaterial3d<mm::ModelMaterial>{a}, engine::ViewVisibility{false});
    // This user has no ViewVisibility component at all. It counts as one that needs its material,
    // so c goes live on the first pass.
    w.spawn(engine::MeshMaterial3d<mm::ModelMaterial>{c});
    auto d = mm::parked::defer(store, mm::ModelMaterial{});
    const auto d_id = d.id();
    // Drops the sole handle to d while the plain id remains, so the test can still ask after the
    // value once the pass has discarded it.
    d = {};
    mm::parked::realize_bound(w);
    EXPECT_FALSE(store.contains(a.id()));
    EXPECT_TRUE(store.contains(c.id()));
    EXPECT_FALSE(mm::parked::holds(store, d_id));
    EXPECT_FALSE(store.contains(d_id));
    w.get_mut<engine::ViewVisibility>(hidden)->v = true;
    mm::parked::realize_bound(w);
    ASSERT_TRUE(store.contains(a.id()));
    // The 5 was written while the value was parked, so it must survive the move into the store.
    EXPECT_FLOAT_EQ(store.get(a.id())->ext.anim_slots.x, 5.0f);
    // All have left the parking store by now: b by its id, c and a through their users, and d by
    // being dropped.
    EXPECT_EQ(mm::parked::pending_len(), base);
}

TEST(ParkedMaterials, AStoreMadeWhereAnotherLivedFindsNoneOfItsValues) {
    mm::parked::reset_for_tests();
    mm::MaterialId id;
    {
        // The inner scope ends this store before the second is made, and the second may well be
        // given the same stack address. Parked values looked up by address alone would then seem
        // to belong to it.
        mm::MaterialStore first;
        id = mm::parked::defer(first, mm::ModelMaterial{}).id();
    }
    mm::MaterialStore second;
    EXPECT_FALSE(mm::parked::holds(second, id));
    // Realizing must fail as well, or a value from the dead store would go live in the new one.
    EXPECT_FALSE(mm::parked::realize(second, id));
    mm::parked::reset_for_tests();
}

// Plain lane tables with no world around them. The registrar writes into them, and the test then
// reads the entries directly.
struct FakeLanes {
    quarnel_world::doodad_anim::UvAnimMaterials uv;
    quarnel_world::mat_anim_table::MatAnimTable table;
};

// Makes a submesh with the given blend number and hands it to the edit for the rest. In the tests
// below 0 is opaque, 2 is alpha and 3 is Mod.
quarnel_assets::model::ModelSubmesh batch(uint8_t blend, auto edit) {
    quarnel_assets::model::ModelSubmesh b;
    b.flags.blend_mode = blend;
    edit(b);
    return b;
}

TEST(BatchVariants, SlotsTwinsPrefillAndLanes) {
    engine::env::ScopedEnv env({});
    Stores s;
    // With no light binding there is nothing to build against, so each of the builders below
    // answers empty instead of making a half-bound material.
    mm::M2BatchMaterials none(s.cache, s.store, std::nullopt);
    auto tex = texture(s.images);
    EXPECT_FALSE(none.entity_variants(batch(0, [](auto&) {}), tex, 0, nullptr));
    EXPECT_FALSE(none.char_variants(tex, BlendClass::Opaque, false));
    EXPECT_FALSE(none.steady(batch(0, [](auto&) {}), tex, 0));
    EXPECT_FALSE(none.skybox(batch(0, [](auto&) {}), tex, 1));
    EXPECT_FALSE(none.pieces());
    EXPECT_EQ(tex.is_strong(), true);

    mm::M2BatchMaterials m(s.cache, s.store, mm::LightBinding{0});
    auto opaque = m.entity_variants(batch(0, [](auto&) {}), tex, 0, nullptr);
    ASSERT_TRUE(opaque);
    // Collecting the ids in a set removes duplicates, so a size of five proves that no two colour
    // slots share a material.
    const std::set<mm::MaterialId> distinct{opaque->base.id(), opaque->matte.id(), opaque->interior.id(),
                                            opaque->interior_blend.id(), opaque->blend.id()};
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_TRUE(opaque->prefill);

    auto alpha = m.entity_variants(batch(2, [](auto&) {}), tex, 0, nullptr);
    // An alpha batch is blended already, so its fade twins would equal the originals, and the
    // slots share handles instead.
    EXPECT_EQ(alpha->base, alpha->blend);
    EXPECT_EQ(alpha->interior, alpha->interior_blend);
    EXPECT_TRUE(alpha->prefill);
    auto additive = m.entity_variants(batch(0, [](auto& b) { b.flags.additive = 1; }), tex, 0, nullptr);
    EXPECT_NE(additive->base, additive->blend) << "the twin rule reads the blend class only";
    EXPECT_TRUE(additive->prefill);
    EXPECT_FALSE(m.entity_variants(batch(3, [](auto&) {}), tex, 0, nullptr)->prefill) << "Mod";
    // The same Mod blend does get a pre-fill on the character path, so the two builders follow
    // different rules.
    EXPECT_TRUE(m.char_variants(tex, BlendClass::Mod, false)->prefill);
    EXPECT_FALSE(m.entity_variants(batch(0, [](auto& b) { b.flags.no_depth_write = 1; }), tex, 0, nullptr)->prefill);

    // Texture-coordinate animation arms a UV lane on each of the five colour slots, not the
    // pre-fill; a scroll loop of length 0 alone arms none.
    FakeLanes lanes;
    mm::ParkedLaneMaterials lm(s.store);
    mm::UvRegistrar reg{lanes.uv, lanes.table, lm, std::nullopt};
    auto still = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>>();
    still->keys = {{0.0f, {0.5f, 0.0f}}};
    m.entity_variants(batch(1, [&](auto& b) { b.uv_offset_global = still; }), tex, 5, &reg);
    EXPECT_TRUE(lanes.uv.entries.empty());
    auto scroll = std::make_shared<quarnel_m2::models::key_anim::KeyAnim<quarnel_m2::Vec2>>(*still);
    scroll->keys.push_back({1.0f, {1.0f, 0.0f}});
    scroll->loop_len = 2.0f;
    // The blend number is 1, whose five slots are separate materials, hence five lanes. For an
    // alpha batch, shared slots would lead to fewer distinct ids.
    auto v = m.entity_variants(batch(1, [&](auto& b) { b.uv_offset_global = scroll; }), tex, 5, &reg);
    EXPECT_EQ(lanes.uv.entries.size(), 5u);
    EXPECT_FALSE(lanes.uv.entries.contains(mm::lane_id(v->prefill->id())));
    auto ext = mm::parked::with_material(s.store, v->base.id());
    ASSERT_TRUE(ext);
    EXPECT_GT(ext->anim_slots.x, 0.0f) << "the lane's row is named in the material";
    // The seed is the offset of the track's first key, 0.5, so the material starts where the
    // animation does.
    EXPECT_FLOAT_EQ(lanes.uv.entries.at(mm::lane_id(v->base.id())).seed.x, 0.5f);

    auto sky = m.skybox(batch(2, [](auto&) {}), tex, mm::skybox_order(0));
    ASSERT_TRUE(sky);
    EXPECT_EQ(sky->first, sky->second);
    EXPECT_NE(m.skybox(batch(0, [](auto&) {}), tex, 1)->second, m.skybox(batch(0, [](auto&) {}), tex, 1)->first);
    // The order is one higher in 16 bits: 65534 gives 65535, and 65535 wraps round to 0.
    EXPECT_EQ(mm::skybox_order(65534), 65535);
    EXPECT_EQ(mm::skybox_order(65535), 0);
}

}  // namespace
