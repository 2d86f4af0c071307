// The model loader on tiny synthetic files, one per branch of the load, and the whole road through
// an archive; plus the corrupt-file sweep that the sanitizer build runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/asset_app.hpp"
#include "engine/assets/plugin.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "tests/fixtures/alloc_budget.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace {

using namespace quarnel_assets;
using namespace quarnel_fixtures;
using m2::M2Model;

void init_types(engine::World& w) {
    engine::init_asset<M2Model>(w);
    engine::init_asset<engine::AnimationClip>(w);
    engine::init_asset<engine::AnimationGraph>(w);
    engine::init_asset<engine::SkinnedMeshInverseBindposes>(w);
    engine::init_asset<engine::Image>(w);
}

struct Loaded {
    engine::Result<M2Model> model;
    std::vector<std::string> labels;  // in the order they were added
    std::vector<std::string> deps;    // requested paths
};

// Runs the loader on the bytes with a live load context.
Loaded load(const std::vector<uint8_t>& bytes) {
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    init_types(world);
    engine::LoadContext ctx(server.state(), "mpq://t/x.m2");
    Loaded out{m2::load_m2_model(bytes, ctx), {}, {}};
    for (const auto& l : ctx.labeled()) out.labels.push_back(l.label);
    for (const auto& d : ctx.dependencies()) out.deps.push_back(server.path_of(d).value_or("?"));
    return out;
}

bool has(const std::vector<std::string>& v, std::string_view s) { return std::find(v.begin(), v.end(), s) != v.end(); }

M2Builder quad_model(std::vector<M2TextureSpec> textures = {{0, 3, "Tex\\Quad.BLP"}}) {
    M2Builder b;
    m2_add_quad(b, textures);
    return b;
}

M2BoneSpec bone(int16_t parent, int32_t key = -1, V3 pivot = {}, uint32_t flags = 0) {
    M2BoneSpec s;
    s.parent = parent;
    s.key_bone_id = key;
    s.pivot = pivot;
    s.flags = flags;
    return s;
}

TEST(M2Loader, OnlyUnreadableSubmeshesFailTheLoad) {
    auto bad = load({'n', 'o', 't', ' ', 'a', 'n', ' ', 'm', '2'});
    ASSERT_FALSE(bad.model);
    // The asset server's warning names the path; the error itself is the parse error alone.
    EXPECT_EQ(bad.model.error().to_string().find("x.m2"), std::string::npos) << bad.model.error().to_string();
    EXPECT_FALSE(bad.model.error().to_string().empty());
    EXPECT_TRUE(bad.labels.empty());

    // A header without the embedded skin: nothing to draw, and that is the one failing part.
    M2Builder bare;
    bare.bones({bone(-1)});
    auto skinless = load(bare.build());
    ASSERT_FALSE(skinless.model);
    EXPECT_EQ(skinless.model.error().to_string().rfind("embedded skin", 0), 0u) << skinless.model.error().to_string();

    // A drawable model with no bones is still a model.
    auto r = load(quad_model().build());
    ASSERT_TRUE(r.model) << r.model.error().to_string();
    EXPECT_EQ(r.model->submeshes.size(), 1u);
    EXPECT_TRUE(r.model->joints.empty());
    EXPECT_TRUE(r.model->attachments.empty());
    EXPECT_TRUE(r.model->markers.empty());
    EXPECT_EQ(r.labels, std::vector<std::string>{"inverse_bindposes"});
}

TEST(M2Loader, TexturesAreDependentLoadsWithTheirWrapMarkers) {
    struct Case {
        const char* name;
        std::vector<M2TextureSpec> textures;
        std::optional<std::string> dep;
    };
    const Case cases[] = {
        {"repeat both", {{0, 3, "Tex\\Quad.BLP"}}, "mpq://tex/quad.blp"},
        {"repeat U only", {{0, 1, "Tex\\Quad.BLP"}}, "mpq://tex/quad@rc.blp"},
        {"clamp both", {{0, 0, "Tex\\Quad.BLP"}}, "mpq://tex/quad@cc.blp"},
        {"no textures", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = load(quad_model(c.textures).build());
        ASSERT_TRUE(r.model) << c.name << ": " << r.model.error().to_string();
        ASSERT_EQ(r.model->submeshes.size(), 1u) << c.name;
        const auto& s = r.model->submeshes[0];
        EXPECT_EQ(s.texture.has_value(), c.dep.has_value()) << c.name;
        EXPECT_EQ(r.deps, c.dep ? std::vector<std::string>{*c.dep} : std::vector<std::string>{}) << c.name;
        EXPECT_EQ(s.slot_d, 255);
        EXPECT_EQ(s.submesh->positions.size(), 4u);
        // the kept submesh builds a mesh on demand
        EXPECT_TRUE(model::submesh_to_static_mesh(*s.submesh)) << c.name;
    }
}

TEST(M2Loader, ModelWithoutAnimationKeepsNone) {
    M2Builder b = quad_model();
    b.bones({bone(-1, 0, {1, 2, 3}), bone(0, -1, {1, 2, 4})});
    b.attachments({{5, 1, {1, 2, 5}}, {6, 9, {}}});
    b.u16_array(m2_header::attachment_lookup, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 1});
    b.events({{{'$', 'C', 'C', 'H'}, 0, 1, {0, 0, 1}, {}}, {{'$', 'W', 'T', 'T'}, 0, 0, {0, 0, 2}, {}}});
    const uint32_t pe = b.particle_emitters(1);
    b.put_u16(pe + 0x14, 1);
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    const auto& m = *r.model;
    EXPECT_FALSE(m.animations);
    EXPECT_FALSE(m.first_sequence_seconds);
    EXPECT_TRUE(m.sequences.empty());
    EXPECT_FALSE(has(r.labels, "anim_graph"));
    ASSERT_EQ(m.emitters.size(), 1u);
    EXPECT_EQ(m.emitters[0].idle_sequence, 0u);
    EXPECT_EQ(m.emitters[0].bone_pivot, (quarnel_m2::Vec3{1, 2, 4}));
    ASSERT_EQ(m.joints.size(), 2u);
    EXPECT_EQ(m.joints[1].rest_translation, glm::vec3(0, 1, 0));
    ASSERT_EQ(m.attachments.size(), 1u);  // the one on bone 9 is dropped
    EXPECT_EQ(m.attachments[0].offset, glm::vec3(0, 1, 0));
    ASSERT_TRUE(m.cch_point);
    EXPECT_EQ(*m.cch_point, glm::vec3(0, 1, 0));
    EXPECT_FALSE(m.string_anchors);  // $WTT without $WTB
    EXPECT_EQ(m.header_flags, 0u);
}

TEST(M2Loader, HullCamerasAnchorsAndHeaderFlags) {
    struct Case {
        const char* name;
        std::vector<uint16_t> triangles;
        bool hull;
    };
    const Case cases[] = {{"triangles", {0, 1, 2}, true}, {"vertices only", {}, false}};
    for (const auto& c : cases) {
        M2Builder b = quad_model();
        b.put_u32(16, 0x28);  // global flags
        const uint32_t v = b.array(m2_header::collision_vertices, 3, 12);
        b.put_vec3(v + 12, {1, 0, 0});
        b.put_vec3(v + 24, {0, 1, 0});
        if (!c.triangles.empty()) b.u16_array(m2_header::collision_triangles, c.triangles);
        M2CameraSpec cam;
        cam.position_base = {1, 2, 3};
        b.cameras({cam});  // no camera lookup: no portrait camera
        b.events({{{'$', 'W', 'T', 'T'}, 0, 0, {0, 0, 2}, {}}, {{'$', 'W', 'T', 'B'}, 0, 0, {0, 0, -2}, {}}});
        b.bones({bone(-1)});
        b.bbox({0, 0, 0}, {2, 4, 6}, 5);
        b.particle_emitters(1);
        auto r = load(b.build());
        ASSERT_TRUE(r.model) << c.name;
        const auto& m = *r.model;
        EXPECT_EQ(m.collision.has_value(), c.hull) << c.name;
        EXPECT_EQ(m.header_flags, 0x28u);
        EXPECT_FALSE(m.portrait_camera);
        ASSERT_TRUE(m.camera0);
        EXPECT_EQ(m.camera0->position, glm::vec3(-2, 3, -1));
        EXPECT_FALSE(m.camera1);
        ASSERT_EQ(m.pane_cameras.size(), 1u);
        ASSERT_TRUE(m.string_anchors);
        EXPECT_EQ(m.string_anchors->first.position, glm::vec3(0, 2, 0));
        EXPECT_EQ(m.string_anchors->second.position, glm::vec3(0, -2, 0));
        ASSERT_TRUE(m.bounds);
        EXPECT_FLOAT_EQ(m.bounds->bounding_radius, 5);
        ASSERT_EQ(m.emitters.size(), 1u);
        EXPECT_EQ(m.emitters[0].model_center, glm::vec3(-2, 3, -1));  // the box's middle, mapped
        EXPECT_FLOAT_EQ(m.emitters[0].model_radius, 5);
    }
}

TEST(M2Loader, GlobalSequenceBonesKeepAnimationsWithoutClips) {
    M2Builder b = quad_model();
    b.u32_array(m2_header::global_sequences, {1500});
    auto spin = bone(-1);
    spin.rotation = M2TrackSpec::quat({{0, {0, 0, 0, 1}}, {750, {0, 0, 1, 0}}}).global(0);
    b.bones({spin});
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    ASSERT_TRUE(r.model->animations);
    const auto& a = *r.model->animations;
    EXPECT_TRUE(a.clips.empty());
    ASSERT_EQ(a.global_bones.size(), 1u);
    ASSERT_TRUE(a.global_bones[0].rotation);
    EXPECT_FLOAT_EQ(a.global_bones[0].rotation->period, 1.5f);
    EXPECT_TRUE(has(r.labels, "anim_graph"));
    EXPECT_FALSE(a.idle_seq());
}

TEST(M2Loader, SequencesBecomeClipsNodesAndTheIdleOfTheLookup) {
    M2Builder b = quad_model();
    // 0 root (lower spine), 1 right shoulder, 2 right hand, 3 left shoulder, 4 left hand
    std::vector<M2BoneSpec> bones = {bone(-1, 4), bone(0, 2), bone(1), bone(0, 3), bone(3)};
    bones[2].translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {500, {1, 0, 0}}, {1500, {2, 0, 0}}, {1900, {0, 0, 0}}})
                               .with_ranges({{0, 0}, {1, 1}, {2, 3}, {0, 0}, {0, 0}, {0, 0}});
    b.bones(bones);
    b.attachments({{1, 2, {}}, {2, 4, {}}});
    b.u16_array(m2_header::attachment_lookup, {0xFFFF, 0, 1});
    std::vector<M2SequenceSpec> seqs(6);
    const uint16_t ids[] = {0, 0, 89, 5, 5, 5};
    for (uint32_t i = 0; i < 6; ++i) {
        seqs[i].id = ids[i];
        seqs[i].start = i * 1000;
        seqs[i].end = i * 1000 + 800;
        seqs[i].frequency = int16_t(i);
    }
    seqs[5].end = 4000;  // ends before it starts: not a sequence the format layer keeps
    b.sequences(seqs);
    b.playable_animations({{0, 0}});
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    const auto& m = *r.model;
    ASSERT_TRUE(m.animations);
    const auto& a = *m.animations;
    ASSERT_EQ(a.clips.size(), 5u);
    EXPECT_TRUE(has(r.labels, "clip4"));
    EXPECT_FALSE(has(r.labels, "clip5"));
    // the first stand clip is the idle clip even though it is a rest pose (the lookup decides)
    EXPECT_EQ(a.idle_seq(), 0u);
    EXPECT_TRUE(a.clips[1].moves);
    // arms only for 89/90, upper body for every clip
    EXPECT_FALSE(a.clips[0].arm_nodes);
    ASSERT_TRUE(a.clips[2].arm_nodes);
    EXPECT_TRUE(a.clips[2].upper_node);
    // the node table follows the graph's numbering
    ASSERT_TRUE(a.pose);
    const auto& node = a.pose->nodes.at(a.clips[2].arm_nodes->second);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->clip, 2u);
    EXPECT_EQ(node->mask, 2u);
    EXPECT_FALSE(a.pose->nodes.at(0));  // the root plays nothing
    // joint masks: the right hand is outside the left arm and outside nothing of the upper body
    EXPECT_EQ(a.pose->joint_masks.at(2), 2u);
    EXPECT_EQ(a.pose->joint_masks.at(0), 3u);
    EXPECT_EQ(m.sequences.at(1).duration, 800u);
    ASSERT_TRUE(m.first_sequence_seconds);
    EXPECT_FLOAT_EQ(*m.first_sequence_seconds, 0.8f);
}

TEST(M2Loader, TheMovingStandClipIsTheFirstStandClipThatMovesABone) {
    // Stand sequence 0 holds the bone at rest with one key; stand sequence 1 moves it.
    auto moving = bone(-1);
    moving.translation = M2TrackSpec::vec3({{0, {0, 0, 0}}, {1000, {0, 0, 0}}, {1500, {1, 0, 0}}});
    std::vector<M2SequenceSpec> seqs(2);
    seqs[0].end = 800;
    seqs[1].start = 1000;
    seqs[1].end = 1800;
    for (const size_t count : {2u, 1u}) {
        SCOPED_TRACE(count);
        M2Builder b = quad_model();
        b.bones({moving});
        b.sequences(std::vector<M2SequenceSpec>(seqs.begin(), seqs.begin() + ptrdiff_t(count)));
        b.playable_animations({{0, 0}});
        auto r = load(b.build());
        ASSERT_TRUE(r.model);
        ASSERT_TRUE(r.model->animations);  // the rest pose's key still animates its joint
        const auto& a = *r.model->animations;
        ASSERT_EQ(a.clips.size(), count);
        EXPECT_TRUE(a.clips[0].moves);
        EXPECT_EQ(a.idle_seq(), 0u);
        EXPECT_EQ(a.moving_stand, count == 2 ? std::optional<size_t>(1) : std::nullopt);
    }
}

TEST(M2Loader, BillboardsAndEmitterAnchors) {
    M2Builder b;
    m2_add_quad(b, {{0, 3, "Tex\\Quad.BLP"}}, 1);
    b.bones({bone(-1), bone(0, -1, {1, 0, 0}, 0x8), bone(1, -1, {2, 0, 0})});
    const uint32_t pe = b.particle_emitters(2);
    b.put_u16(pe + 0x14, 2);        // under the billboarded bone
    b.put_u16(pe + 504 + 0x14, 9);  // past the bones
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    const auto& m = *r.model;
    ASSERT_EQ(m.emitters.size(), 2u);
    EXPECT_EQ(m.emitters[0].anchor_bone, 1);
    EXPECT_EQ(m.emitters[0].anchor_kind, 0);  // spherical
    EXPECT_EQ(m.emitters[0].host_pivot, (quarnel_m2::Vec3{1, 0, 0}));
    EXPECT_EQ(m.emitters[1].anchor_kind, 255);
    EXPECT_EQ(m.emitters[1].bone_pivot, (quarnel_m2::Vec3{0, 0, 0}));
    EXPECT_FALSE(m.emitters[1].host_pivot);
    ASSERT_EQ(m.joints.size(), 3u);
    EXPECT_EQ(m.joints[1].billboard, model::BillboardKind::Spherical);
    for (const auto& s : m.submeshes) {
        if (s.billboard) {
            EXPECT_EQ(s.billboard->bone, 1);
        }
    }
}

TEST(M2Loader, CyclicParentChainLoadsAndEnds) {
    M2Builder b = quad_model();
    // 1 and 2 name each other as parents; the hands hang in the cycle
    b.bones({bone(-1, 4), bone(2, -1, {}, 0), bone(1, -1), bone(4, 13), bone(3, -1, {}, 0x10)});
    b.attachments({{1, 1, {}}, {2, 2, {}}});
    b.u16_array(m2_header::attachment_lookup, {0xFFFF, 0, 1});
    const uint32_t pe = b.particle_emitters(1);
    b.put_u16(pe + 0x14, 2);
    b.sequences({M2SequenceSpec{}});
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.model->joints.size(), 5u);
    EXPECT_EQ(r.model->emitters.at(0).anchor_kind, 255);
}

// Every bone a finger root on one long chain: mask groups and grip bones stay linear in the bones.
TEST(M2Loader, ManyFingerRootsOnALongChain) {
    M2Builder b = quad_model();
    std::vector<M2BoneSpec> bones;
    for (int i = 0; i < 6000; ++i) bones.push_back(bone(int16_t(i - 1), i % 2 ? 13 : 8));
    b.bones(bones);
    b.sequences({M2SequenceSpec{}});
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    EXPECT_EQ(r.model->joints.size(), 6000u);
}

TEST(M2Loader, EmitterAndRibbonRequestTheirTexturesAndModels) {
    M2Builder b = quad_model({{0, 3, "Tex\\Quad.BLP"}, {0, 0, "Spells\\Glow.BLP"}});
    b.bones({bone(-1)});
    b.sequences({M2SequenceSpec{}});
    const uint32_t pe = b.particle_emitters(1);
    b.put_u16(pe + 0x16, 1);
    const std::string geo = "Spells\\Orb.MDX";
    b.ref(pe + 0x18, uint32_t(geo.size()), b.append(std::span(reinterpret_cast<const uint8_t*>(geo.data()), geo.size())));
    const uint32_t re = b.ribbon_emitters(1);
    b.ref(re + 0x14, 1, b.append_u16s({1}));
    auto r = load(b.build());
    ASSERT_TRUE(r.model);
    const auto& m = *r.model;
    ASSERT_EQ(m.emitters.size(), 1u);
    EXPECT_TRUE(m.emitters[0].texture);
    EXPECT_TRUE(m.emitters[0].model_at_24);
    EXPECT_FALSE(m.emitters[0].model_at_32);
    ASSERT_EQ(m.ribbons.size(), 1u);
    EXPECT_TRUE(m.ribbons[0].texture);
    // effect textures repeat on both axes: no marker, whatever the texture's own flags
    EXPECT_TRUE(has(r.deps, "mpq://spells/glow.blp"));
    EXPECT_TRUE(has(r.deps, "mpq://spells/orb.m2"));
    // a clip and emitters: the model keeps its (motionless) animation data
    ASSERT_TRUE(m.animations);
    EXPECT_EQ(m.emitters[0].idle_sequence, m.animations->idle_seq().value());
}

TEST(M2Loader, ThroughTheArchiveIntoItsAssets) {
    const auto bytes = m2_sample_model();
    MemoryChain data;
    data.archive("model.MPQ", {{"Creature\\Sample\\Sample.m2", bytes}});
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    init_types(world);
    auto chain = data.shared();
    server.register_source("mpq", [chain] { return std::make_unique<MpqAssetReader>(chain); });
    server.register_loader(m2::M2ModelLoader{});
    const auto h = server.load<M2Model>(m2_url("Creature\\Sample\\Sample.mdx"));
    server.wait_idle();
    server.apply(world);
    ASSERT_EQ(server.load_state(h), engine::LoadState::Loaded) << server.load_error(h.id().untyped()).value_or("");
    const auto* m = world.res<engine::Assets<M2Model>>()->get(h);
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->submeshes.empty());
    EXPECT_EQ(m->joints.size(), 6u);
    const auto* ibp = world.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>()->get(m->inverse_bindposes);
    ASSERT_NE(ibp, nullptr);
    EXPECT_EQ(ibp->matrices.size(), 6u);
    ASSERT_TRUE(m->animations);
    EXPECT_EQ(m->animations->clips.size(), 3u);
    const auto* graph = world.res<engine::Assets<engine::AnimationGraph>>()->get(m->animations->graph);
    ASSERT_NE(graph, nullptr);
    EXPECT_GT(graph->nodes.size(), 3u);
    const auto clip = server.get_handle<engine::AnimationClip>("mpq://creature/sample/sample.m2#clip1");
    ASSERT_NE(world.res<engine::Assets<engine::AnimationClip>>()->get(clip), nullptr);
    EXPECT_TRUE(m->camera0);
    EXPECT_TRUE(m->string_anchors);
    EXPECT_EQ(m->emitters.size(), 1u);
    EXPECT_EQ(m->ribbons.size(), 1u);
    for (const auto& s : m->submeshes) EXPECT_TRUE(model::submesh_to_skinned_mesh(*s.submesh));
}

TEST(M2Loader, RegisteredForItsExtensionWithItsSubAssetTypes) {
    MemoryChain data;
    data.archive("model.MPQ", {{"A.m2", m2_sample_model()}});
    engine::App app;
    ASSERT_TRUE(register_mpq_source(app, data.folder()));
    app.add_plugin(engine::AssetPlugin{});
    register_asset_loaders(app);
    auto* server = app.world().res_mut<engine::AssetServer>();
    EXPECT_TRUE(server->knows_type(engine::type_index<engine::AnimationGraph>()));
    const auto h = server->load<M2Model>("mpq://a.m2");
    server->wait_idle();
    server->apply(app.world());
    EXPECT_EQ(server->load_state(h), engine::LoadState::Loaded);
}

// An emitter whose model is the model itself: the load settles instead of waiting on itself.
TEST(M2Loader, EmitterNamingItsOwnModel) {
    M2Builder b = quad_model({});
    b.bones({bone(-1)});
    const uint32_t pe = b.particle_emitters(1);
    const std::string self = "Self.mdx";
    b.ref(pe + 0x18, uint32_t(self.size()), b.append(std::span(reinterpret_cast<const uint8_t*>(self.data()), self.size())));
    MemoryChain data;
    data.archive("model.MPQ", {{"Self.m2", b.build()}});
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    init_types(world);
    auto chain = data.shared();
    server.register_source("mpq", [chain] { return std::make_unique<MpqAssetReader>(chain); });
    server.register_loader(m2::M2ModelLoader{});
    const auto h = server.load<M2Model>("mpq://self.m2");
    for (int i = 0; i < 3; ++i) {
        server.wait_idle();
        server.apply(world);
    }
    EXPECT_EQ(server.load_state(h), engine::LoadState::Loaded);
    const auto* m = world.res<engine::Assets<M2Model>>()->get(h);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->emitters.at(0).model_at_24->id(), h.id());
}

// Models whose records all point at the same bytes: every reader of the load draws on the one
// budget of the file, so the whole load stays within the file's allocation budget (each reader
// alone already stayed within its own).
TEST(M2Loader, ReadersOfOneLoadShareTheFilesBudget) {
    constexpr size_t kLoadSetup = size_t(2) << 20;
    struct Case {
        M2SharedBytes kind;
        uint32_t records, shared;
    } cases[] = {
        {M2SharedBytes::Colors, 4000, 8000},          {M2SharedBytes::Transparencies, 8000, 20000},
        {M2SharedBytes::TextureTransforms, 2000, 4000}, {M2SharedBytes::TextureNames, 12000, 100000},
        {M2SharedBytes::Cameras, 2000, 2000},          {M2SharedBytes::BoneTracks, 2000, 4000},
        {M2SharedBytes::GlobalBoneTracks, 2000, 4000}, {M2SharedBytes::EventTimes, 4000, 20000},
        {M2SharedBytes::Batches, 8000, 60000},         {M2SharedBytes::ParticleTracks, 256, 20000},
        {M2SharedBytes::RibbonTracks, 256, 20000},     {M2SharedBytes::LightChain, 4000, 8000},
        {M2SharedBytes::SequenceSlots, 4000, 20000},   {M2SharedBytes::BillboardCards, 8000, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        const auto file = m2_shared_bytes_model(c.kind, c.records, c.shared);
        AllocationBudget budget(file.size(), kLoadSetup);
        auto r = load(file);
        if (!r.model) continue;
        for (const auto& s : r.model->submeshes) (void)model::submesh_to_skinned_mesh(*s.submesh);
    }
}

// Memory running out inside the load is an error of the load, not an exception out of it.
TEST(M2Loader, RunningOutOfMemoryIsALoadError) {
    const auto file = quad_model().build();
    engine::World world;
    auto& server = world.insert_resource(engine::AssetServer());
    init_types(world);
    engine::LoadContext ctx(server.state(), "mpq://t/x.m2");
    AllocationCount count;
    count.stop_at = 1024;
    begin_allocation_count(count);
    auto m = m2::load_m2_model(file, ctx);
    end_allocation_count(count);
    EXPECT_TRUE(count.stopped);
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().to_string(), "loading M2 mpq://t/x.m2: out of memory");
}

// Every truncation and a sweep of bit flips and lying header fields: the load either fails or
// gives a model whose meshes build or are refused, never a crash (run under the sanitizers).
TEST(M2Loader, CorruptFilesNeverCrash) {
    // Each load makes its own world and asset server and builds meshes and clips; a fixed allowance
    // covers that, so what grows with a hostile file still counts against the file's budget.
    constexpr size_t kLoadSetup = size_t(2) << 20;
    size_t loaded = 0, failed = 0;
    for (uint32_t version : {256u, 263u}) {
        M2SampleSize small;
        small.quads = 2;
        for_each_m2_mutation(m2_sample_model(version, small), 7 + version, 150, [&](const std::vector<uint8_t>& file) {
            auto r = load(file);
            if (!r.model) {
                ++failed;
                return;
            }
            ++loaded;
            for (const auto& s : r.model->submeshes) {
                (void)model::submesh_to_skinned_mesh(*s.submesh);
            }
        }, kLoadSetup);
    }
    EXPECT_GT(loaded, 0u);
    EXPECT_GT(failed, 0u);
}

}  // namespace
