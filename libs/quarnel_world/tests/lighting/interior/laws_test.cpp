// Interior laws: the part law writer (tag bits, materials, fade twins, the selection highlight),
// re-dressing, the relationships and queue hooks, the residency, and the classification walking a
// unit into and out of the fixture installation's hut.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/lighting/entity_shade/shade.hpp"
#include "quarnel_world/lighting/interior/classify.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/lighting/interior/plugin.hpp"
#include "engine/app/app.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/placements/prop_light.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

namespace in = quarnel_world::lighting::interior;
namespace pp = quarnel_world::lighting::prop_probes;
namespace tag = quarnel_world::mesh_tag;
using quarnel_world::lighting::entity_shade::GroundShade;

struct Materials {
    engine::Assets<in::ModelMaterial> store;
    in::MaterialHandle base = store.add({}), baked = store.add({}), base_fade = store.add({}), baked_fade = store.add({});
};

TEST(PartLaw, TagBitsByLaw) {
    const uint32_t rig = 0x5u << tag::kRigShift;
    struct Case {
        uint32_t old_tag;
        uint16_t law, slot;
        uint8_t fog;
        uint32_t want;
    };
    const Case cases[] = {
        // Untagged alpha becomes 63; the bake law puts the slot in bits 6-18.
        {rig, in::kLawBake, 8191, 1, rig | (8191u << 6) | tag::kInteriorFog | 63},
        // Alpha 17 and the rig are kept; another law clears bits 6-18 (shade byte included).
        {rig | (200u << 6) | 17, in::kLawExterior, 9, 0, rig | 17},
        {rig | (0x1FFFu << 6) | tag::kInteriorFog | 5, in::kLawDayNight, 0, 0, rig | 5},
        // The selection highlight survives a law change.
        {tag::kHighlight | 30, in::kLawBake, 3, 0, tag::kHighlight | (3u << 6) | 30},
        {tag::kHighlight | tag::kInteriorFog | 1, in::kLawExterior, 0, 0, tag::kHighlight | 1},
    };
    for (const auto& c : cases) EXPECT_EQ(in::law_tag(c.old_tag, c.law, c.slot, c.fog), c.want) << std::hex << c.old_tag;
}

TEST(PartLaw, WritesOnceAndChoosesTheMaterialVariant) {
    Materials m;
    in::InteriorLit lit{glm::vec3(0, 1, 0), m.baked, m.base};
    in::MaterialHandle mat = m.base;
    uint32_t word = tag::kHighlight;
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 4, 1, lit, mat, word, false, nullptr));
    EXPECT_EQ(mat, m.baked);
    EXPECT_EQ(word & tag::kProbeMask, 4u << 6);
    EXPECT_TRUE(word & tag::kHighlight);  // a selected unit keeps its highlight
    // Same law, slot and fog: no write.
    const uint32_t before = word;
    EXPECT_FALSE(in::write_part_law(in::kLawBake, 4, 1, lit, mat, word, false, nullptr));
    EXPECT_EQ(word, before);
    // Another slot under the bake law, the fog flag, or force: a write.
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 5, 1, lit, mat, word, false, nullptr));
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 5, 0, lit, mat, word, false, nullptr));
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 5, 0, lit, mat, word, true, nullptr));
    // Out to the exterior law: bits 6-18 clear, base material back; while fading the base twin.
    const quarnel_world::model_mat::FadeMaterials fade{m.base, m.base_fade, m.baked_fade, std::nullopt};
    EXPECT_TRUE(in::write_part_law(in::kLawExterior, 0, 0, lit, mat, word, false, &fade));
    EXPECT_EQ(mat, m.base_fade);
    EXPECT_EQ(word & tag::kProbeMask, 0u);
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 2, 0, lit, mat, word, false, &fade));
    EXPECT_EQ(mat, m.baked_fade);
    const quarnel_world::model_mat::FadeMaterials base_only{m.base, m.base_fade, std::nullopt, std::nullopt};
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 3, 0, lit, mat, word, false, &base_only));
    EXPECT_EQ(mat, m.base_fade);
    EXPECT_TRUE(in::write_part_law(in::kLawExterior, 0, 0, lit, mat, word, false, nullptr));
    EXPECT_EQ(mat, m.base);

    // Without a bake point the bake law keeps the base material but carries the slot.
    in::InteriorLit plain{std::nullopt, m.baked, m.base};
    in::MaterialHandle pm = m.base;
    uint32_t pw = 0;
    EXPECT_TRUE(in::write_part_law(in::kLawBake, 7, 0, plain, pm, pw, false, nullptr));
    EXPECT_EQ(pm, m.base);
    EXPECT_EQ(pw, (7u << 6) | 63u);
    // Re-dressing ignores a baked handle without a bake point.
    EXPECT_EQ(plain.repoint(m.base_fade, m.baked_fade), m.base_fade);
    EXPECT_EQ(plain.baked_material, m.baked);
    lit.law = in::kLawBake;
    EXPECT_EQ(lit.repoint(m.base_fade, m.baked_fade), m.baked_fade);

    in::InteriorAnchor a;
    EXPECT_EQ(a.law_label(), "exterior");
    a.law = 1;
    EXPECT_EQ(a.law_label(), "interior day/night");
    a.law = 2, a.probe_slot = 41;
    EXPECT_EQ(a.law_label(), "interior bake (probe 41)");
}

TEST(PartLaw, ResidencyStepsOnlyOnRealChanges) {
    in::WmoResidency r;
    r.update(std::vector<uint64_t>{3, 1, 2});
    EXPECT_EQ(r.generation, 1u);
    r.update(std::vector<uint64_t>{2, 3, 1, 1});
    EXPECT_EQ(r.generation, 1u);
    r.update(std::vector<uint64_t>{2, 3});
    EXPECT_EQ(r.generation, 2u);
    r.generation = UINT32_MAX;
    r.update(std::vector<uint64_t>{});
    EXPECT_EQ(r.generation, 0u);  // wraps
}

TEST(PartLaw, RelationshipsQueueAndSeat) {
    engine::World w;
    w.init_resource<in::InteriorReauthor>();
    auto& probes = w.init_resource<pp::PropProbes>();
    in::install_interior_hooks(w);
    pp::install_slot_hooks(w);
    const auto a = w.spawn_empty(), b = w.spawn_empty();
    const auto p1 = w.spawn(in::ClassifiedBy{a}), p2 = w.spawn(in::ClassifiedBy{a});
    EXPECT_EQ(w.get<in::LitParts>(a)->list, (std::vector{p1, p2}));
    w.insert(p1, in::ClassifiedBy{b});
    EXPECT_EQ(w.get<in::LitParts>(a)->list, (std::vector{p2}));
    EXPECT_EQ(w.get<in::LitParts>(b)->list, (std::vector{p1}));
    w.despawn(p2);
    EXPECT_TRUE(w.get<in::LitParts>(a)->list.empty());
    const auto e = w.spawn(in::EmitterLitBy{b});
    EXPECT_EQ(w.get<in::LitEmitters>(b)->list, (std::vector{e}));
    // The add hook queues every new lit part.
    w.insert(p1, in::InteriorLit{});
    w.insert(p1, in::InteriorLit{});  // a replacement is not an addition
    EXPECT_EQ(w.res<in::InteriorReauthor>()->list, (std::vector{p1}));
    // A seat whose root is gone gives the slot back.
    const uint16_t slot = *probes.alloc_owned({});
    const auto gone = w.spawn_empty();
    w.despawn(gone);
    in::seat_probe_slot(w, gone, slot);
    EXPECT_EQ(w.res<pp::PropProbes>()->live(), 0u);
    const uint16_t kept = *w.res_mut<pp::PropProbes>()->alloc_owned({});
    in::seat_probe_slot(w, a, kept);
    EXPECT_EQ(w.get<pp::PropProbeSlot>(a)->slot, kept);
}

// The hut of the fixture installation placed at the origin: room 0 spans file x 0..10, y 0..10.
engine::Handle<quarnel_assets::wmo::WmoModel> load_hut(engine::Assets<quarnel_assets::wmo::WmoModel>& store) {
    namespace inst = quarnel_fixtures::installation;
    static const auto files = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const auto& a : inst::archives())
            for (const auto& f : a.files) out[quarnel_assets::wmo_url(f.name)] = f.data;
        return out;
    }();
    auto model = quarnel_assets::wmo::load_wmo_model(
        files.at(quarnel_assets::wmo_url(inst::kWmoPath)), quarnel_assets::wmo_url(inst::kWmoPath),
        [&](std::string_view url) -> std::optional<std::vector<uint8_t>> {
            auto it = files.find(std::string(url));
            if (it == files.end()) return std::nullopt;
            return it->second;
        },
        [](std::string_view) { return engine::Handle<engine::Image>{}; });
    EXPECT_TRUE(model) << (model ? "" : model.error().to_string());
    return store.add(std::move(*model));
}

struct Hut : ::testing::Test {
    engine::World w;
    Materials m;
    engine::Entity hut, root, part;
    const glm::vec3 inside{-5, 0.5f, -5}, outside{40, 0.5f, 40};

    void SetUp() override {
        auto& models = w.init_resource<engine::Assets<quarnel_assets::wmo::WmoModel>>();
        const auto h = load_hut(models);
        hut = w.spawn(quarnel_world::wmo_portal::WmoPortalInstance::spawned({}, h, 2));
        w.init_resource<in::InteriorReauthor>();
        w.init_resource<in::WmoResidency>();
        w.init_resource<pp::PropProbes>();
        auto& lighting = w.init_resource<quarnel_world::lighting::GameLighting>();
        lighting.ambient = {0.2f, 0.3f, 0.4f};
        in::install_interior_hooks(w);
        pp::install_slot_hooks(w);
        root = w.spawn(engine::GlobalTransform{}, GroundShade{}, in::BodyBakeCenter{{0, 1, 0}});
        part = spawn_part(root, glm::vec3(0, 1, 0));
    }
    engine::Entity spawn_part(engine::Entity of, std::optional<glm::vec3> bake) {
        return w.spawn(in::InteriorLit{bake, m.baked, m.base}, engine::MeshMaterial3d<in::ModelMaterial>{m.base},
                       engine::MeshTag{tag::kHighlight | (0x3u << tag::kRigShift)}, in::ClassifiedBy{of});
    }
    void place(engine::Entity e, glm::vec3 at) { w.get_mut<engine::GlobalTransform>(e)->m[3] = glm::vec4(at, 1); }
    uint32_t word(engine::Entity e) { return w.get<engine::MeshTag>(e)->v; }
    in::MaterialHandle material(engine::Entity e) { return w.get<engine::MeshMaterial3d<in::ModelMaterial>>(e)->h; }
};

TEST_F(Hut, WalkingInBakesAProbeAndWalkingOutRestoresTheExteriorLaw) {
    place(root, inside);
    auto counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.resolved, 1u);
    const auto* anchor = w.get<in::InteriorAnchor>(root);
    ASSERT_NE(anchor, nullptr);
    ASSERT_EQ(anchor->law, in::kLawBake) << anchor->law_label();
    EXPECT_EQ(anchor->wmo, hut);
    EXPECT_EQ(anchor->group, 0u);
    const uint16_t slot = anchor->probe_slot;
    EXPECT_EQ(w.get<pp::PropProbeSlot>(root)->slot, slot);
    EXPECT_TRUE(w.has<in::BakeState>(root) && w.has<in::ParticleLight>(root) && w.has<in::NodeAmbient>(root));
    EXPECT_EQ(w.get<in::NodeAmbient>(root)->colour, glm::vec3(0.2f, 0.3f, 0.4f));  // the time-of-day ambient
    EXPECT_TRUE(w.get<GroundShade>(root)->indoor);
    EXPECT_EQ(material(part), m.baked);
    EXPECT_EQ((word(part) & tag::kProbeMask) >> 6, slot);
    EXPECT_TRUE(word(part) & tag::kHighlight);
    EXPECT_EQ(tag::rig_slot(word(part)), 3u);
    EXPECT_EQ(w.res<pp::PropProbes>()->live(), 1u);

    // Standing still: nothing resolves, the queue has been drained.
    counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.resolved, 0u);
    EXPECT_TRUE(w.res<in::InteriorReauthor>()->list.empty());

    // The portal pass draws the room with the interior fog: the parts follow without a resolve.
    w.get_mut<quarnel_world::wmo_portal::WmoPortalInstance>(hut)->interior_fog[0] = true;
    counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.resolved, 0u);
    EXPECT_EQ(counts.parts_written, 1u);
    EXPECT_TRUE(word(part) & tag::kInteriorFog);

    place(root, outside);
    counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.resolved, 1u);
    EXPECT_EQ(w.get<in::InteriorAnchor>(root)->law, in::kLawExterior);
    EXPECT_FALSE(w.has<pp::PropProbeSlot>(root) || w.has<in::BakeState>(root) || w.has<in::ParticleLight>(root) ||
                 w.has<in::NodeAmbient>(root));
    EXPECT_EQ(w.res<pp::PropProbes>()->live(), 0u);
    EXPECT_FALSE(w.get<GroundShade>(root)->indoor);
    EXPECT_EQ(material(part), m.base);
    EXPECT_EQ(word(part) & (tag::kProbeMask | tag::kInteriorFog), 0u);
    EXPECT_TRUE(word(part) & tag::kHighlight);

    // Placing or releasing a building makes every root resolve again, even at rest.
    w.res_mut<in::WmoResidency>()->update(std::vector<uint64_t>{7});
    EXPECT_EQ(in::classify_entity_interior(w).resolved, 1u);
    EXPECT_EQ(in::classify_entity_interior(w).resolved, 0u);
}

// The baked probe and the particle colour are the prop-lighting kernels over the room's lights:
// one within its inner radius, one whose inner radius passes its reach, one beyond its reach
// straight above (it raises nothing), and one at the edge of its reach.
TEST_F(Hut, BakeTakesThePropLightingKernels) {
    auto* model = w.res_mut<engine::Assets<quarnel_assets::wmo::WmoModel>>()->get_mut(
        w.get<quarnel_world::wmo_portal::WmoPortalInstance>(hut)->model.id());
    ASSERT_TRUE(model);
    // The bake point, inside + (0, 1, 0), is the file point (5, 5, 1.5).
    auto light = [](std::array<float, 3> at, float inner, float reach, std::array<float, 3> colour) {
        quarnel_m2::models::records::WmoLight l;
        l.position = at;
        l.color = colour;
        l.intensity = 1;
        l.attenuation_start = inner;
        l.attenuation_end = reach;
        return l;
    };
    model->lights = {light({5, 5, 4.5f}, 4, 8, {1, 0, 0}), light({9, 5, 1.5f}, 5, 3, {0, 1, 0}),
                     light({5, 5, 11.5f}, 2, 8, {0, 0, 1}), light({5, 11, 1.5f}, 2, 6, {1, 1, 1})};
    model->group_lights.resize(std::max<size_t>(model->group_lights.size(), 1));
    model->group_lights[0] = {0, 1, 2, 3};
    place(root, inside);
    in::classify_entity_interior(w);
    const auto* anchor = w.get<in::InteriorAnchor>(root);
    ASSERT_TRUE(anchor && anchor->law == in::kLawBake);
    const auto* bake = w.get<in::BakeState>(root);
    ASSERT_TRUE(bake);
    const glm::vec3 at = inside + glm::vec3(0, 1, 0);
    const std::vector<quarnel_world::placements::PropLobeLight> lights{
        {{-5, 4.5f, -5}, {1, 0, 0}, 4, 8}, {{-5, 1.5f, -9}, {0, 1, 0}, 5, 3},
        {{-5, 11.5f, -5}, {0, 0, 1}, 2, 8}, {{-11, 1.5f, -5}, {1, 1, 1}, 2, 6}};
    EXPECT_EQ(bake->lights, lights);
    EXPECT_EQ(bake->bake_position, at);
    const glm::vec3 ambient(0.2f, 0.3f, 0.4f);
    const glm::vec3 floor = bake->floor * (2.5f - 2.0f * w.get<GroundShade>(root)->shade);
    const auto want = quarnel_world::placements::fold_interior_probe(ambient, floor, at, lights);
    const auto& got = w.res<pp::PropProbes>()->row(anchor->probe_slot);
    for (size_t r = 0; r < want.size(); ++r)
        for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(got[r][k], want[r][k]) << "row " << r << " component " << k;
    const glm::vec3 particle = w.get<in::ParticleLight>(root)->colour;
    const glm::vec3 lit = quarnel_world::placements::interior_light_up(ambient, floor, at, lights);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(particle[k], lit[k]) << k;
}

TEST_F(Hut, PartsWithoutBakePointsAndAFullTableTakeTheDayNightLaw) {
    const auto plain = w.spawn(engine::GlobalTransform{}, GroundShade{});
    const auto plain_part = spawn_part(plain, std::nullopt);
    place(plain, inside);
    place(root, inside);
    // Fill the table: the first bake that finds it full warns and falls back.
    auto* table = w.res_mut<pp::PropProbes>();
    for (uint32_t i = 0; i < pp::MAX_PROP_PROBES; ++i) ASSERT_TRUE(table->alloc_owned({}));
    in::classify_entity_interior(w);
    EXPECT_EQ(w.get<in::InteriorAnchor>(plain)->law, in::kLawDayNight);
    EXPECT_EQ(w.get<in::InteriorAnchor>(root)->law, in::kLawDayNight);
    EXPECT_FALSE(w.has<pp::PropProbeSlot>(root));
    EXPECT_EQ(material(part), m.base);
    EXPECT_EQ(material(plain_part), m.base);
    EXPECT_EQ(word(plain_part) & tag::kProbeMask, 0u);
    EXPECT_TRUE(w.get<GroundShade>(plain)->indoor);

    // A root with emitters but no readable part is classified with its body centre.
    const auto emitter_root = w.spawn(engine::GlobalTransform{}, in::BodyBakeCenter{{0, 1, 0}});
    w.spawn(in::EmitterLitBy{emitter_root});
    place(emitter_root, inside);
    const auto bare = w.spawn(engine::GlobalTransform{});
    w.spawn(in::ClassifiedBy{bare});  // no drawable part yet
    const auto counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.fade_blocked, 1u);
    EXPECT_EQ(w.get<in::InteriorAnchor>(emitter_root)->law, in::kLawDayNight);  // table still full
    EXPECT_TRUE(w.get<in::InteriorAnchor>(emitter_root)->has_bake_point);
    EXPECT_FALSE(w.has<in::InteriorAnchor>(bare));
}

TEST_F(Hut, QueuedPartsAreRewrittenWithTheirRootsLaw) {
    place(root, inside);
    in::classify_entity_interior(w);
    ASSERT_EQ(w.get<in::InteriorAnchor>(root)->law, in::kLawBake);
    // A new part (law 65535) of the settled root: written by the queue although the root is at rest.
    const auto late = spawn_part(root, glm::vec3(0, 1, 0));
    EXPECT_EQ(w.get<in::InteriorLit>(late)->law, in::kNoLaw);
    const auto counts = in::classify_entity_interior(w);
    EXPECT_EQ(counts.resolved, 0u);
    EXPECT_EQ(w.get<in::InteriorLit>(late)->law, in::kLawBake);
    EXPECT_EQ(material(late), m.baked);
}

}  // namespace

namespace {

TEST(InteriorPlugin, FadeLatchQueuesThePartAgain) {
    engine::App app;
    app.add_plugin(in::InteriorPlugin{});
    auto& w = app.world();
    const auto lit = w.spawn(in::InteriorLit{}, quarnel_world::model_mat::RenderFade{});
    const auto other = w.spawn(quarnel_world::model_mat::RenderFade{});
    EXPECT_EQ(w.res<in::InteriorReauthor>()->list, (std::vector{lit}));  // the add hook
    w.res_mut<in::InteriorReauthor>()->list.clear();
    w.remove<quarnel_world::model_mat::RenderFade>(lit);
    w.remove<quarnel_world::model_mat::RenderFade>(other);
    w.flush();
    EXPECT_EQ(w.res<in::InteriorReauthor>()->list, (std::vector{lit}));
    app.update();  // the classification drains the queue (the part has no root: dropped)
    EXPECT_TRUE(w.res<in::InteriorReauthor>()->list.empty());
}

}  // namespace
