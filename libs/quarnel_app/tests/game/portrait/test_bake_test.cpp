// The portrait bake test over a model file served from an in-memory archive: the once-only pass
// over the portrait booths and the paper doll, its lights, forms, skin and log line, and the
// warnings for a model or skin that does not load.
#include "quarnel_app/game/portrait/test_bake.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/anim/clip.hpp"
#include "engine/anim/graph.hpp"
#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gpu/resources.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"
#include "quarnel_app/tests/game/portrait/booth_world.hpp"
#include "quarnel_assets/mpq_source.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "tests/fixtures/m2_builder.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::portrait::test_bake {
namespace {

namespace mm = quarnel_world::model_mat;
namespace pl = quarnel_world::placements;
using quarnel_assets::m2::M2Model;

// Drives sync_test_portraits frame by frame over a small world and checks what it builds under the
// booth stages, how it aims the cameras and what it logs. Bench sets the environment switches,
// serves one sample model from memory and registers the booths, but leaves the booth lights out.
// The bake waits for both the model and the lights, and the tests use that gap: loaded() runs
// frames until the model is in, the test edits it, light_up() supplies the lights, and the next
// frame() bakes. Results are read back through parts_of(), material_of(), the cameras map and the
// recent log lines.
constexpr const char* kModel = "Creature\\Test\\Test.mdx";

// Counts lines, not occurrences: a line holding the text twice counts once.
size_t lines_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// A world with the booths, their cameras, the model caches and an archive holding the sample model.
struct Bench {
    explicit Bench(std::initializer_list<std::pair<std::string_view, std::string_view>> vars) : env(vars) {
        // The recent lines are shared by the whole process, so they are cleared here for each test
        // to count only its own.
        engine::log::clear_recent();
        // The hooks go in before any entity is spawned; parts_of() later walks the hierarchy under
        // the stages.
        engine::install_hierarchy_hooks(w);
        booth_testing::add_model_asset_stores(w);
        w.init_resource<mm::ModelMaterials>();
        w.init_resource<pl::ModelForms>();
        w.init_resource<quarnel_world::rig_palette::RigPalettes>();
        // The archive holds the file as .m2 while the switch names it .mdx; m2_url() turns the one
        // into the other.
        data.archive("model.MPQ", {{"Creature\\Test\\Test.m2", quarnel_fixtures::m2_sample_model()}});
        auto chain = data.shared();
        // The factory holds its own copy of the chain handle, so a reader can be made whenever the
        // server wants one.
        server().register_source("mpq", [chain] { return std::make_unique<quarnel_assets::MpqAssetReader>(chain); });
        server().register_loader(quarnel_assets::m2::M2ModelLoader{});
        Booths booths;
        // The fourteen portraits take layers 2 to 15, which leaves 16 free for the paper doll.
        uint32_t layer = 2;
        for (const std::string_view name : kPortraitNames) add_booth(booths, name, layer++);
        add_booth(booths, kPaperDoll, 16);
        // A booth that is neither a portrait nor the paper doll, there to show that the bake
        // leaves it empty.
        add_booth(booths, "dressup", 21);
        w.insert_resource(std::move(booths));
        w.init_resource<light::BoothLight>();
    }
    void add_booth(Booths& booths, std::string_view name, uint32_t layer) {
        Booth b;
        b.stage = w.spawn(engine::Transform{}, engine::GlobalTransform{});
        b.layers = engine::RenderLayers::only(layer);
        booths.map.emplace(std::string(name), std::move(b));
        cameras[std::string(name)] = w.spawn(BoothCam{std::string(name)}, engine::Transform{}, engine::Projection{});
    }
    // Until this is called the bake holds back, so changes to the model have to be made before it.
    void light_up() {
        auto& light = *w.res_mut<light::BoothLight>();
        light.portrait().light = portrait_light;
        light.model_pane().light = pane_light;
    }

    engine::AssetServer& server() { return *w.res_mut<engine::AssetServer>(); }
    // The booth must be registered, as the result of find() is dereferenced at once.
    engine::Entity stage(std::string_view name) { return w.res<Booths>()->find(name)->stage; }
    // One frame: the system, then the asset step.
    void frame() {
        // The system runs first, so what it requests is loaded by wait_idle() and put into the
        // world by apply() within the same frame. The next run of the system is the first that can
        // see it.
        systems.run<&sync_test_portraits>("sync_test_portraits");
        server().wait_idle();
        server().apply(w);
    }
    // Null both when the model was never requested and when it was requested but has not arrived.
    // get_handle() only looks a request up and does not start a load.
    const M2Model* model() {
        const auto h = server().get_handle<M2Model>(quarnel_assets::m2_url(kModel));
        return h.id().valid() ? w.res<engine::Assets<M2Model>>()->get(h.id()) : nullptr;
    }
    // Runs at most four frames, as the first must make the request before anything can arrive. The
    // result is the stored model itself, so a test's edits are what the bake reads later, provided
    // they come before light_up().
    M2Model& loaded() {
        for (int f = 0; f < 4 && !model(); ++f) frame();
        EXPECT_TRUE(model());
        const auto h = server().get_handle<M2Model>(quarnel_assets::m2_url(kModel));
        return *w.res_mut<engine::Assets<M2Model>>()->get_mut(h.id());
    }

    // The drawn parts under a booth's stage, anywhere below it.
    std::vector<engine::Entity> parts_of(std::string_view booth) {
        std::vector<engine::Entity> out;
        for (engine::Entity e : engine::descendants(w, stage(booth)))
            if (w.has<engine::MeshMaterial3d<mm::ModelMaterial>>(e)) out.push_back(e);
        return out;
    }
    const mm::ModelMaterial* material_of(engine::Entity part) {
        return w.res<mm::MaterialStore>()->get(w.get<engine::MeshMaterial3d<mm::ModelMaterial>>(part)->h);
    }

    // Declared ahead of the world, so the variables are set before anything else is built and are
    // restored only after the rest is gone.
    engine::env::ScopedEnv env;
    engine::World w;
    testing::NamedSystems systems{w};
    quarnel_fixtures::MemoryChain data;
    std::map<std::string, engine::Entity> cameras;
    // Two separate buffers with nothing in them. Only their addresses are compared, which is
    // enough to tell which light a material was given.
    light::LightBuffer portrait_light = std::make_shared<const engine::gpu::Buffer>();
    light::LightBuffer pane_light = std::make_shared<const engine::gpu::Buffer>();
};

TEST(PortraitBakeTest, FillsEveryPortraitBoothAndThePaperDollOnce) {
    Bench b{{"QUARNEL_PORTRAIT_TEST", kModel}};
    b.w.res_mut<Booths>()->map.erase("party3");  // a missing booth is skipped
    const size_t submeshes = b.loaded().submeshes.size();
    ASSERT_GT(submeshes, 0u);
    // The model is already in, so only the lights are missing during these frames.
    for (int f = 0; f < 3; ++f) b.frame();
    EXPECT_EQ(lines_with("portrait test bake:"), 0u) << "waits for both booth lights";
    EXPECT_TRUE(b.parts_of("player").empty());
    b.light_up();
    b.frame();

    std::map<std::string, std::set<uint64_t>> built;
    for (const auto& [name, booth] : b.w.res<Booths>()->map) {
        const auto parts = b.parts_of(name);
        if (name == "dressup") {
            EXPECT_TRUE(parts.empty()) << name;
            continue;
        }
        ASSERT_EQ(parts.size(), submeshes) << name;
        const auto& want = name == kPaperDoll ? b.pane_light : b.portrait_light;
        for (engine::Entity p : parts) {
            const mm::ModelMaterial* m = b.material_of(p);
            ASSERT_TRUE(m) << name;
            EXPECT_EQ(m->ext.light, want) << name;
            // Generation in the high half, index in the low: generation 2, index 5 gives
            // 8589934597. A part despawned and respawned in the same slot gets another generation
            // and so shows up as a new id.
            built[name].insert(uint64_t(p.gen) << 32 | p.index);
        }
    }
    // Thirteen portraits, with "party3" taken out, and the paper doll.
    EXPECT_EQ(built.size(), 14u);
    const glm::quat doll = b.w.get<engine::Transform>(b.stage(kPaperDoll))->rotation;
    // A turn of 0.61 radians about the y axis: y is sin(0.305) and w is cos(0.305).
    EXPECT_NEAR(doll.y, 0.3002932f, 1e-6f);
    EXPECT_NEAR(doll.w, 0.9538469f, 1e-6f);
    // glm takes w first, so this is the identity: portrait stages are not turned.
    EXPECT_EQ(b.w.get<engine::Transform>(b.stage("player"))->rotation, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(lines_with("portrait test bake:"), 1u);

    // Done for the run: later frames touch nothing.
    for (int f = 0; f < 3; ++f) b.frame();
    // Comparing ids and not counts also catches a bake that tears the parts down and builds the
    // same number again.
    for (const auto& [name, ids] : built) {
        std::set<uint64_t> now;
        for (engine::Entity p : b.parts_of(name)) now.insert(uint64_t(p.gen) << 32 | p.index);
        EXPECT_EQ(now, ids) << name;
    }
    EXPECT_EQ(lines_with("portrait test bake:"), 1u);
}

TEST(PortraitBakeTest, AnAuthoredCameraFramesThePortraitElseTheHeadIsEstimated) {
    struct Case {
        bool authored;
        bool head;
        const char* line;
    };
    const Case cases[] = {
        {true, false, "AUTHORED camera eye=Vec3(0.0, 1.5, -3.0) target=Vec3(0.0, 1.25, 0.0) fov=0.800 near=0.100 far=40.0"},
        {false, true, "NO authored camera \u2014 heuristic head=Some(Vec3(0.25, 1.75, 0.5)) pivot="},
        {false, false, "NO authored camera \u2014 heuristic head=None pivot="},
    };
    for (const Case& c : cases) {
        Bench b{{"QUARNEL_PORTRAIT_TEST", kModel}};
        M2Model& model = b.loaded();
        // Whatever camera, head joint or attachments the sample model brings are removed, so each
        // case finds only what it sets itself.
        model.portrait_camera.reset();
        model.head_joint.reset();
        model.attachments.clear();
        if (c.head) {
            ASSERT_FALSE(model.joints.empty());
            // The joint is cleared first, so the rest translation set next is all that places it,
            // and the head in the log line comes out at the same (0.25, 1.75, 0.5).
            model.joints[0] = {};
            model.joints[0].rest_translation = {0.25f, 1.75f, 0.5f};
            model.head_joint = 0;
        }
        // The last three values reappear in the expected line as fov 0.800, near 0.100 and far
        // 40.0.
        if (c.authored) model.portrait_camera = quarnel_assets::m2::ModelCamera{{0, 1.5f, -3}, {0, 1.25f, 0}, 0, 0.8f, 0.1f, 40.0f};
        b.light_up();
        b.frame();
        EXPECT_EQ(lines_with(c.line), 1u) << c.line;
        const auto& p = b.w.get<engine::Projection>(b.cameras.at("player"))->p;
        if (c.authored) {
            const auto* custom = std::get_if<std::shared_ptr<engine::CustomProjection>>(&p);
            ASSERT_TRUE(custom && *custom);
            // The custom projection is held through its base type; the cast gives null for any
            // other kind, which the next check turns into a failure.
            const auto* game = dynamic_cast<const framing::GamePortraitProjection*>(custom->get());
            ASSERT_TRUE(game);
            EXPECT_FLOAT_EQ(game->fov, 0.8f);
            EXPECT_EQ(b.w.get<engine::Transform>(b.cameras.at("player"))->translation, glm::vec3(0, 1.5f, -3));
        } else {
            EXPECT_TRUE(std::holds_alternative<engine::Perspective>(p)) << "the estimated head shot";
        }
        // The paper doll is framed for the body either way, square.
        const auto* doll = std::get_if<std::shared_ptr<engine::CustomProjection>>(&b.w.get<engine::Projection>(b.cameras.at("paperdoll"))->p);
        ASSERT_TRUE(doll && *doll);
        EXPECT_FLOAT_EQ(dynamic_cast<const framing::GamePortraitProjection*>(doll->get())->aspect, 1.0f);
    }
}

TEST(PortraitBakeTest, APartPastTheSkinnedFormsGetsNoSkinnedMesh) {
    Bench b{{"QUARNEL_PORTRAIT_TEST", kModel}};
    M2Model& model = b.loaded();
    const size_t n = model.submeshes.size();
    // With a single part, one skinned form short would mean none at all, and the mixed case could
    // not be seen.
    ASSERT_GE(n, 2u);
    // The model's forms as the world built them, one skinned form short.
    auto& meshes = *b.w.res_mut<engine::Assets<engine::Mesh>>();
    const auto h = b.server().get_handle<M2Model>(quarnel_assets::m2_url(kModel));
    pl::FormEntry& entry = b.w.res_mut<pl::ModelForms>()->entries[pl::ModelKey{0, h.id().untyped()}];
    entry.static_forms.clear();
    entry.skinned_forms.clear();
    std::vector<engine::AssetId<engine::Mesh>> statics, skinned;
    for (size_t i = 0; i < n; ++i) {
        entry.static_forms.push_back({meshes.add(engine::Mesh{}), std::nullopt});
        statics.push_back(entry.static_forms.back().mesh.id());
        // The last part goes without: of three parts, 0 and 1 get a skinned form and part 2 has
        // only its static one.
        if (i + 1 < n) {
            entry.skinned_forms.push_back(meshes.add(engine::Mesh{}));
            skinned.push_back(entry.skinned_forms.back().id());
        }
    }
    // Both forms are marked as asked for and as built, so the bake takes the meshes put in here as
    // they are.
    entry.wanted = entry.built = pl::kStaticForm | pl::kSkinnedForm;
    b.light_up();
    b.frame();
    std::vector<engine::AssetId<engine::Mesh>> drawn;
    for (engine::Entity p : b.parts_of("target")) drawn.push_back(b.w.get<engine::Mesh3d>(p)->h.id());
    ASSERT_EQ(drawn.size(), n);
    std::vector<engine::AssetId<engine::Mesh>> want = skinned;
    want.push_back(statics.back());
    // The order in which the parts are found is not under test, so both lists are sorted and only
    // their contents compared.
    std::sort(drawn.begin(), drawn.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(drawn, want) << "skinned forms where there are any, the last part unskinned";
}

TEST(PortraitBakeTest, TheSkinDressesTextureLessSubmeshesAndAFailedSkinIsToldOnlyByTheAssetServer) {
    Bench b{{"QUARNEL_PORTRAIT_TEST", kModel}, {"QUARNEL_PORTRAIT_TEST_SKIN", "Textures\\Test\\Skin.BLP"}};
    M2Model& model = b.loaded();
    // The skin applies to submeshes with no texture of their own, so all of them are stripped
    // before the bake.
    for (auto& s : model.submeshes) s.texture.reset();
    b.light_up();
    b.frame();
    // The switch gives Textures\Test\Skin.BLP; the lookup uses the asset form, with forward
    // slashes and in lower case.
    const auto skin = b.server().get_handle<engine::Image>("mpq://textures/test/skin.blp");
    ASSERT_TRUE(skin.id().valid()) << "requested under its lower-case asset path";
    for (engine::Entity p : b.parts_of("pet")) {
        const mm::ModelMaterial* m = b.material_of(p);
        ASSERT_TRUE(m && m->base.base_color_texture);
        EXPECT_EQ(m->base.base_color_texture->id(), skin.id());
    }
    // The archive has no such texture.
    for (int f = 0; f < 4; ++f) b.frame();
    // One line after several more frames: the failed skin is not reported again each frame.
    EXPECT_EQ(lines_with("assets: failed to load mpq://textures/test/skin.blp"), 1u);
    // The colon directly after "test" keeps the bake's own "portrait test bake:" line out of this
    // count.
    EXPECT_EQ(lines_with("portrait test:"), 0u) << "the bake adds nothing of its own";
}

TEST(PortraitBakeTest, AModelThatFailsToLoadKeepsTheBakeWaitingSilently) {
    Bench b{{"QUARNEL_PORTRAIT_TEST", "Creature\\Missing\\Gone.mdx"}};
    // The lights are supplied, so the missing model is the only thing left to wait for. loaded()
    // is of no use here, as it expects the sample model.
    b.light_up();
    for (int f = 0; f < 5; ++f) b.frame();
    EXPECT_EQ(lines_with("assets: failed to load mpq://creature/missing/gone.m2"), 1u);
    // Without the colon the text matches both the warnings and the bake line, so this covers
    // either.
    EXPECT_EQ(lines_with("portrait test"), 0u) << "the bake adds nothing of its own";
    EXPECT_TRUE(b.parts_of("player").empty());
    EXPECT_EQ(lines_with("portrait test bake:"), 0u);
}

TEST(PortraitBakeTest, AnEmptySwitchLeavesItIdle) {
    // An empty value counts as off, the same as no value. With the lights supplied, the switch
    // alone keeps the bake idle.
    Bench b{{"QUARNEL_PORTRAIT_TEST", ""}};
    b.light_up();
    for (int f = 0; f < 2; ++f) b.frame();
    EXPECT_FALSE(b.server().get_handle<M2Model>(quarnel_assets::m2_url("")).id().valid()) << "no model asked for";
    EXPECT_TRUE(b.parts_of("player").empty());
    EXPECT_EQ(lines_with("portrait test"), 0u);
}

}  // namespace
}  // namespace quarnel_app::portrait::test_bake
