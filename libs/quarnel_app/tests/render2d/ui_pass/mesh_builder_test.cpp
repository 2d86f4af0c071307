// The mesh builder's runs over a world: the nothing-changed exit, lane order, slots, reuse versus
// each rewrite reason, tints, depths, the material cache and the retiring of batches.
#include "quarnel_app/render2d/ui_pass/mesh_builder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "engine/assets/asset_app.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/check_visibility.hpp"
#include "engine/render/material.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::ui_pass {
namespace {

using engine::AssetEvent;
using engine::Assets;
using engine::Handle;
using engine::Image;
using QuadRun = Run;  // named apart from the test fixture's own Run

struct Batch {
    engine::Entity entity;
    engine::AssetId<engine::Mesh> mesh;
    engine::AssetId<UiQuadMaterial> material;
    uint32_t tag = 0;
    engine::Transform transform;
};

// A world with the stores, the white image, an 800 × 600 primary window and the builder.
class UiFrame {
public:
    UiFrame() {
        engine::init_asset<Image>(w);
        engine::init_asset<engine::Mesh>(w);
        engine::init_asset<UiQuadMaterial>(w);
        w.init_resource<UiQuads>();
        w.init_resource<UiMeshCost>();
        w.insert_resource(ui_script::UiCostWanted{true});
        white = images().add(Image::solid(1, 1, {255, 255, 255, 255}));
        w.insert_resource(UiWhiteTexture{white});
        engine::platform::Window win;
        win.physical = {1600, 1200};
        win.scale_override = 2.0f;
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        rebuild = w.register_system("rebuild_ui_mesh", &rebuild_ui_mesh);
        for (int i = 0; i < 4; ++i) textures.push_back(images().add(Image::solid(2, 2, {0, 0, 0, 255})));
    }

    Assets<Image>& images() { return *w.res_mut<Assets<Image>>(); }
    Assets<engine::Mesh>& meshes() { return *w.res_mut<Assets<engine::Mesh>>(); }
    UiQuads& quads() { return *w.res_mut<UiQuads>(); }
    const UiMeshCost& cost() { return *w.res<UiMeshCost>(); }

    // Runs the builder once, then the asset upkeep (so removals and messages behave as in a frame).
    void run() {
        ASSERT_TRUE(w.run_system(rebuild));
        mesh_events = meshes().take_events();
        engine::asset_upkeep<Image>(w);
        engine::asset_upkeep<UiQuadMaterial>(w);
        if (auto* m = w.res_mut<engine::Messages<AssetEvent<Image>>>()) m->update();
    }
    // The base lane replaced, as the script painter does.
    void paint(std::vector<UiQuad> base) {
        quads().base = std::move(base);
        quads().base_dirty = true;
        run();
    }
    size_t mesh_rewrites_in_place() const {
        return size_t(std::count_if(mesh_events.begin(), mesh_events.end(),
                                    [](const auto& e) { return e.kind == AssetEvent<engine::Mesh>::Modified; }));
    }

    // The batches in depth order.
    std::vector<Batch> batches() {
        std::vector<Batch> out;
        for (auto [e, mesh, mat, tag, t, layers] :
             w.query<engine::Entity, const engine::Mesh2d&, const engine::MeshMaterial2d<UiQuadMaterial>&, const engine::MeshTag&,
                     const engine::Transform&, const engine::RenderLayers&, engine::With<UiQuadBatch>>()) {
            EXPECT_EQ(layers, ui_render_layers());
            out.push_back({e, mesh.h.id(), mat.h.id(), tag.v, t});
        }
        std::sort(out.begin(), out.end(), [](const Batch& a, const Batch& b) { return a.transform.translation.z < b.transform.translation.z; });
        return out;
    }
    const UiQuadMaterial* material(const Batch& b) { return w.res<Assets<UiQuadMaterial>>()->get(b.material); }
    const engine::Mesh* mesh(const Batch& b) { return w.res<Assets<engine::Mesh>>()->get(b.mesh); }

    UiQuad quad(size_t tex, UiRect rect, uint64_t z = 0) const {
        UiQuad q;
        q.texture = textures[tex];
        q.rect = rect;
        q.z = z;
        return q;
    }

    engine::World w;
    engine::SystemId rebuild;
    engine::Entity window;
    Handle<Image> white;
    std::vector<Handle<Image>> textures;
    std::vector<AssetEvent<engine::Mesh>> mesh_events;
};

TEST(UiMeshBuilder, IdleFrameDoesNoMeshWork) {
    UiFrame f;
    f.quads().overlay = {f.quad(0, {0, 0, 10, 10}), f.quad(1, {10, 0, 20, 10})};
    f.paint({f.quad(2, {0, 0, 50, 50})});
    ASSERT_TRUE(f.cost().measured);
    EXPECT_EQ(f.cost().quads, 3u);
    EXPECT_EQ(f.cost().batches, 3u);
    EXPECT_EQ(f.cost().rewrites, 3u);
    const auto before = f.batches();

    // The overlay writers push the same quads again; the base lane is untouched.
    const auto overlay = f.quads().overlay;
    f.quads().overlay.clear();
    f.quads().overlay = overlay;
    f.run();
    EXPECT_EQ(f.cost(), UiMeshCost{});
    EXPECT_TRUE(f.mesh_events.empty());
    const auto after = f.batches();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].entity, before[i].entity);

    // A NaN colour makes the overlay differ from its own copy: every frame works again.
    f.quads().overlay[0].color.g = NAN;
    for (int frame = 0; frame < 2; ++frame) {
        f.run();
        EXPECT_TRUE(f.cost().measured) << frame;
    }
}

TEST(UiMeshBuilder, SortsBothLanesStablyBaseFirst) {
    UiFrame f;
    // Equal keys: the base quad before the overlay quad, and push order within a lane.
    f.quads().overlay = {f.quad(1, {0, 0, 1, 1}, 5), f.quad(2, {0, 0, 1, 1}, 5), f.quad(3, {0, 0, 1, 1}, 1)};
    f.paint({f.quad(0, {0, 0, 1, 1}, 5)});
    const auto b = f.batches();
    ASSERT_EQ(b.size(), 4u);
    const size_t want[] = {3, 0, 1, 2};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(f.material(b[i])->quad_texture, f.textures[want[i]]) << i;
    // Depths r ÷ n × 900 − 450.
    const float depths[] = {-450, -225, 0, 225};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(b[i].transform.translation, glm::vec3(0, 0, depths[i])) << i;
}

TEST(UiMeshBuilder, BuildsTheMaterialAndMeshOfABatch) {
    UiFrame f;
    UiQuad masked = f.quad(1, {10, 20, 30, 40});
    masked.mask = UiQuadMask{f.textures[2], {10, 20, 30, 40}};
    masked.alpha_ref = 0.5f;
    masked.premultiplied = true;
    UiQuad flat;
    flat.rect = {0, 0, 800, 600};
    flat.color = {0, 0, 0, 0.5f};
    f.paint({masked, flat});
    const auto b = f.batches();
    ASSERT_EQ(b.size(), 2u);
    const UiQuadMaterial* m = f.material(b[0]);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->quad_texture, f.textures[1]);
    EXPECT_EQ(m->mask_texture, f.textures[2]);
    EXPECT_EQ(m->mask_rect, glm::vec4(20, 40, 60, 80));  // physical pixels at scale 2
    EXPECT_EQ(m->alpha_ref, 0.5f);
    EXPECT_EQ(m->premultiplied, 1u);
    EXPECT_EQ(m->uv_clamp, glm::vec4(1, 1, 0, 0));
    // The untextured quad samples the white image; its flat colour rides in the tag.
    const UiQuadMaterial* w = f.material(b[1]);
    EXPECT_EQ(w->quad_texture, f.white);
    EXPECT_FALSE(w->mask_texture);
    EXPECT_EQ(w->mask_rect, glm::vec4(0, 0, -1, -1));
    EXPECT_EQ(b[1].tag, ~uint32_t(128u << 24));
    const engine::Mesh* mesh = f.mesh(b[1]);
    ASSERT_TRUE(mesh);
    EXPECT_TRUE(mesh->keep_cpu);
    EXPECT_EQ(mesh->vertex_count(), 4u);
    EXPECT_EQ(mesh->indices(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_TRUE(mesh->has(engine::mesh_attr::UV0.id));
    EXPECT_EQ(*mesh->bytes_of(engine::mesh_attr::COLOR), engine::attribute_bytes(std::vector<glm::vec4>(4, glm::vec4(1))));
    // The logical window is 800 × 600: the full-window quad spans the camera's centred units.
    EXPECT_EQ(*mesh->bytes_of(engine::mesh_attr::POSITION),
              engine::attribute_bytes(std::vector<glm::vec3>{{-400, 300, 0}, {400, 300, 0}, {400, -300, 0}, {-400, -300, 0}}));
}

TEST(UiMeshBuilder, ReusesTheMeshWhenABatchOnlyMovesOrFades) {
    struct Case {
        const char* name;
        std::function<void(std::vector<UiQuad>&)> change;
        size_t rewrites;
        glm::vec2 offset{0, 0};
        bool many_coloured = false;
    };
    const Case cases[] = {
        {"moved by whole pixels", [](auto& q) {
             for (UiQuad& x : q) x.rect = {x.rect.min_x + 3, x.rect.min_y - 2, x.rect.max_x + 3, x.rect.max_y - 2};
         }, 0, {3, 2}},  // y down on screen is y up in the camera
        {"faded as one colour", [](auto& q) {
             for (UiQuad& x : q) x.color.a = 0.25f;
         }, 0},
        {"one quad moved", [](auto& q) { q[1].rect.min_x += 1; }, 1},
        {"texture coordinates changed", [](auto& q) { q[0].uvs[2].x = 0.5f; }, 1},
        {"one vertex colour of a many-coloured batch", [](auto& q) { q[1].color.r = 0.5f; }, 1, {0, 0}, true},
    };
    for (const Case& c : cases) {
        UiFrame f;
        std::vector<UiQuad> base{f.quad(0, {0, 0, 10, 10}), f.quad(0, {20, 0, 30, 10})};
        if (c.many_coloured) base[0].color.g = 0.5f;
        f.paint(base);
        const auto before = f.batches();
        ASSERT_EQ(before.size(), 1u) << c.name;
        c.change(base);
        f.paint(base);
        const auto after = f.batches();
        ASSERT_EQ(after.size(), 1u) << c.name;
        EXPECT_EQ(after[0].entity, before[0].entity) << c.name;
        EXPECT_EQ(after[0].mesh, before[0].mesh) << c.name;
        EXPECT_EQ(f.cost().rewrites, c.rewrites) << c.name;
        EXPECT_EQ(f.mesh_rewrites_in_place(), c.rewrites) << c.name;
        EXPECT_EQ(after[0].transform.translation, glm::vec3(c.offset, -450)) << c.name;
        if (std::string_view(c.name).starts_with("faded")) {
            EXPECT_EQ(after[0].tag, ~uint32_t(0xFFFFFF | 64u << 24));
        }
    }
}

// The visibility check gives a mesh entity its box once; a slot whose mesh is rewritten in place
// brings its box along, or the batch would be culled where its first mesh lay once it moves.
TEST(UiMeshBuilder, ARewrittenSlotKeepsItsBoxOnItsMesh) {
    UiFrame f;
    const auto box_matches_mesh = [&](const char* when) {
        engine::check_visibility(f.w);
        for (const Batch& b : f.batches()) {
            const engine::Aabb* box = f.w.get<engine::Aabb>(b.entity);
            ASSERT_NE(box, nullptr) << when;
            ASSERT_NE(f.mesh(b), nullptr) << when;
            EXPECT_EQ(std::optional<engine::Aabb>(*box), f.mesh(b)->compute_aabb()) << when;
        }
    };
    f.paint({f.quad(0, {0, 0, 1, 1})});  // one pixel in the corner
    box_matches_mesh("first mesh");
    const engine::Entity slot = f.batches().at(0).entity;
    f.paint({f.quad(1, {500, 100, 517, 110})});  // another texture and place: the same slot, rewritten
    ASSERT_EQ(f.cost().rewrites, 1u);
    ASSERT_EQ(f.batches().at(0).entity, slot);
    box_matches_mesh("rewritten");
    f.paint({f.quad(1, {500, 96, 517, 106})});  // only moved: the box moves with the transform
    ASSERT_EQ(f.cost().rewrites, 0u);
    box_matches_mesh("moved");
}

TEST(UiMeshBuilder, OffsetsStayRelativeToTheLastWrittenMesh) {
    UiFrame f;
    std::vector<UiQuad> base{f.quad(0, {0, 0, 10, 10})};
    f.paint(base);
    for (float dx : {5.0f, 7.0f, 0.0f}) {
        base[0].rect = {dx, 0, dx + 10, 10};
        f.paint(base);
        EXPECT_EQ(f.cost().rewrites, 0u) << dx;
        EXPECT_EQ(f.batches()[0].transform.translation, glm::vec3(dx, 0, -450)) << dx;
    }
    // A change the move cannot express rewrites the mesh where it stands, and the offset restarts.
    base[0].rect = {20, 0, 40, 10};
    f.paint(base);
    EXPECT_EQ(f.cost().rewrites, 1u);
    EXPECT_EQ(f.batches()[0].transform.translation, glm::vec3(0, 0, -450));
}

TEST(UiMeshBuilder, TranslationOnlyNamesTheFirstFailingTest) {
    RunLists lists;
    UiFrame f;  // for a valid texture id
    QuadRun run;
    run.texture = f.textures[0];
    push_corners(lists, *quad_geometry(f.quad(0, {0, 0, 10, 10})), glm::vec4(1), 400, 300);
    push_corners(lists, *quad_geometry(f.quad(0, {10, 0, 20, 10})), glm::vec4(1), 400, 300);
    const BatchKey key = batch_key(run, physical_mask_rect(run, 1));
    const uint32_t depth = std::bit_cast<uint32_t>(-450.0f);
    const StoredRun stored{lists, key, depth};
    struct Case {
        const char* name;
        std::function<void(RunLists&, BatchKey&, uint32_t&)> change;
        std::optional<RewriteReason> reason;  // none: reused
        const StoredRun* prev;
    };
    const Case cases[] = {
        {"unchanged", [](auto&, auto&, auto&) {}, std::nullopt, &stored},
        {"no stored run", [](auto&, auto&, auto&) {}, RewriteReason::NoPrev, nullptr},
        {"key", [](auto&, BatchKey& k, auto&) { k.additive = true; }, RewriteReason::Key, &stored},
        {"depth", [](auto&, auto&, uint32_t& d) { d = std::bit_cast<uint32_t>(0.0f); }, RewriteReason::Z, &stored},
        {"vertex count", [](RunLists& l, auto&, auto&) { l.positions.pop_back(); }, RewriteReason::Len, &stored},
        {"indices", [](RunLists& l, auto&, auto&) { std::swap(l.indices[0], l.indices[1]); }, RewriteReason::Indices, &stored},
        {"uvs", [](RunLists& l, auto&, auto&) { l.uvs[5].x = 0.5f; }, RewriteReason::Uvs, &stored},
        {"colours", [](RunLists& l, auto&, auto&) { l.colors[5].x = 0.5f; }, RewriteReason::Colors, &stored},
        {"non-uniform move", [](RunLists& l, auto&, auto&) { l.positions[7].x += 1; }, RewriteReason::DeltaNonuniform, &stored},
        {"depth moved within the mesh", [](RunLists& l, auto&, auto&) { l.positions[2].z = 1; }, RewriteReason::DeltaNonuniform, &stored},
        // A key change outranks every later test.
        {"key and colours", [](RunLists& l, BatchKey& k, auto&) {
             k.circular = true;
             l.colors[0].x = 0;
         }, RewriteReason::Key, &stored},
    };
    for (const Case& c : cases) {
        RunLists l = lists;
        BatchKey k = key;
        uint32_t d = depth;
        c.change(l, k, d);
        const auto verdict = translation_only(c.prev, l, k, d);
        if (c.reason) {
            ASSERT_FALSE(verdict) << c.name;
            EXPECT_EQ(verdict.error(), *c.reason) << c.name;
        } else {
            EXPECT_TRUE(verdict) << c.name;
        }
    }
    const std::pair<RewriteReason, std::string_view> texts[] = {
        {RewriteReason::NoPrev, "no-prev"}, {RewriteReason::Key, "key"},       {RewriteReason::Z, "z"},
        {RewriteReason::Len, "len"},        {RewriteReason::Indices, "indices"}, {RewriteReason::Uvs, "uvs"},
        {RewriteReason::Colors, "colors"},  {RewriteReason::DeltaNonuniform, "delta-nonuniform"}};
    for (const auto& [r, text] : texts) EXPECT_EQ(rewrite_reason_text(r), text);
}

TEST(UiMeshBuilder, EmptyLanesRetireBatchesButKeepTheirMeshes) {
    UiFrame f;
    f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(1, {0, 0, 10, 10})});
    const auto before = f.batches();
    ASSERT_EQ(before.size(), 2u);
    const size_t meshes = f.meshes().len();

    f.paint({});
    EXPECT_TRUE(f.batches().empty());
    f.meshes().handle_drops();
    EXPECT_EQ(f.meshes().len(), meshes);
    EXPECT_FALSE(f.cost().measured);

    // The next frame's slots take up the kept meshes again, written in place.
    f.paint({f.quad(2, {0, 0, 5, 5}), f.quad(3, {0, 0, 5, 5})});
    const auto after = f.batches();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].mesh, before[0].mesh);
    EXPECT_EQ(after[1].mesh, before[1].mesh);
    EXPECT_NE(after[0].entity, before[0].entity);
    EXPECT_EQ(f.mesh_rewrites_in_place(), 2u);

    // Fewer batches: the surplus slot's entity and mesh go.
    f.paint({f.quad(2, {0, 0, 5, 5})});
    ASSERT_EQ(f.batches().size(), 1u);
    EXPECT_FALSE(f.w.alive(after[1].entity));
    f.meshes().handle_drops();  // the store's upkeep frees what nothing holds
    EXPECT_EQ(f.meshes().len(), meshes - 1);
}

TEST(UiMeshBuilder, RetiresBatchesWithoutWindowOrWhiteImage) {
    struct Case {
        const char* name;
        std::function<void(UiFrame&)> take_away;
    };
    const Case cases[] = {
        {"no white image", [](UiFrame& f) { f.w.remove_resource<UiWhiteTexture>(); }},
        {"no primary window", [](UiFrame& f) { f.w.despawn(f.window); }},
        {"two primary windows", [](UiFrame& f) { f.w.spawn(engine::platform::Window{}, engine::platform::PrimaryWindow{}); }},
    };
    for (const Case& c : cases) {
        UiFrame f;
        const std::vector<UiQuad> base{f.quad(0, {0, 0, 10, 10})};
        f.paint(base);
        ASSERT_EQ(f.batches().size(), 1u) << c.name;
        c.take_away(f);
        f.paint(base);
        EXPECT_TRUE(f.batches().empty()) << c.name;
        EXPECT_FALSE(f.quads().base_dirty) << c.name;
    }
}

TEST(UiMeshBuilder, OneTextureProbeMergesWhateverTheTextures) {
    UiFrame f;
    {
        engine::env::ScopedEnv env({{"QUARNEL_PROBE_UI_ONE_TEX", "0"}});  // set, whatever its value
        f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(1, {10, 0, 20, 10})});
        const auto b = f.batches();
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(f.material(b[0])->quad_texture, f.textures[0]);
    }
    f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(1, {10, 0, 20, 10}), f.quad(1, {20, 0, 30, 10})});
    EXPECT_EQ(f.batches().size(), 2u);  // the probe is off again outside its environment
}

TEST(UiMeshBuilder, FrozenMeshesKeepTheirDataWhileMaterialTintAndDepthFollow) {
    engine::env::ScopedEnv env({{"QUARNEL_FREEZE_UI_MESH", ""}});
    UiFrame f;
    f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(1, {0, 0, 10, 10}, 1)});
    const auto first = f.batches();
    ASSERT_EQ(first.size(), 2u);
    const std::vector<uint8_t> frozen[] = {*f.mesh(first[0])->bytes_of(engine::mesh_attr::POSITION),
                                           *f.mesh(first[1])->bytes_of(engine::mesh_attr::POSITION)};
    const std::vector<uint8_t> frozen_uvs = *f.mesh(first[1])->bytes_of(engine::mesh_attr::UV0);

    // Slot 1 changes texture, place, texture coordinates and colour, and a third batch moves it
    // from depth 0 to -150.
    UiQuad changed = f.quad(2, {0, 0, 30, 30}, 1);
    changed.uvs[2] = {0.5f, 0.5f};
    changed.color = {1, 0, 0, 1};
    UiQuad third = f.quad(3, {40, 40, 50, 50}, 2);
    f.paint({f.quad(0, {0, 0, 10, 10}), changed, third});
    const auto b = f.batches();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(f.cost().rewrites, 2u);
    EXPECT_EQ(f.mesh_rewrites_in_place(), 0u);
    EXPECT_EQ(b[1].mesh, first[1].mesh);
    EXPECT_EQ(*f.mesh(b[1])->bytes_of(engine::mesh_attr::POSITION), frozen[1]);  // the old mesh still shows
    EXPECT_EQ(*f.mesh(b[1])->bytes_of(engine::mesh_attr::UV0), frozen_uvs);
    EXPECT_EQ(*f.mesh(b[0])->bytes_of(engine::mesh_attr::POSITION), frozen[0]);
    EXPECT_EQ(f.material(b[1])->quad_texture, f.textures[2]);  // the material follows
    EXPECT_EQ(b[1].tag, ~uint32_t(0xFF0000FFu));                // so does the tint (red, opaque)
    EXPECT_EQ(b[1].transform.translation.z, -150.0f);           // and the depth
    // A new slot still gets a mesh of its own data.
    ASSERT_TRUE(f.mesh(b[2]));
    EXPECT_EQ(f.mesh(b[2])->vertex_count(), 4u);
    EXPECT_NE(*f.mesh(b[2])->bytes_of(engine::mesh_attr::POSITION), frozen[1]);
}

TEST(UiMeshBuilder, CostIsMeasuredWhenWantedOrSwitchedOn) {
    struct Case {
        bool wanted;
        std::vector<std::pair<std::string_view, std::string_view>> env;
        bool measured;
    };
    const Case cases[] = {
        {false, {}, false},
        {true, {}, true},
        {false, {{"QUARNEL_UI_COST", "1"}}, true},
        {false, {{"QUARNEL_UI_COST", "true"}}, false},
        {false, {{"QUARNEL_UI_COST", ""}}, false},
    };
    for (const Case& c : cases) {
        engine::env::ScopedEnv env(std::vector<std::pair<std::string, std::string>>(c.env.begin(), c.env.end()));
        UiFrame f;
        f.w.insert_resource(ui_script::UiCostWanted{c.wanted});
        f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(1, {0, 0, 10, 10})});
        const UiMeshCost cost = f.cost();
        EXPECT_EQ(cost.measured, c.measured) << c.wanted << ' ' << c.env.size();
        if (!c.measured) {
            EXPECT_EQ(cost, UiMeshCost{});
            continue;
        }
        EXPECT_EQ(cost.quads, 2u);
        EXPECT_EQ(cost.batches, 2u);
        // The three spans tile the whole run; each is truncated to whole microseconds on its own.
        const Micros parts = cost.sort_us + cost.runs_us + cost.apply_us;
        EXPECT_LE(parts, cost.total_us);
        EXPECT_GE(parts + 2, cost.total_us);
        // The nothing-changed exit, then empty lanes: zero again although measuring stays on.
        f.run();
        EXPECT_EQ(f.cost(), UiMeshCost{});
        f.paint({});
        EXPECT_EQ(f.cost(), UiMeshCost{});
    }
}

// Every occurrence of `text` in `out`.
size_t count_of(const std::string& out, std::string_view text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

TEST(UiMeshBuilder, DiffSwitchSaysWhyTheBuilderWorked) {
    engine::env::ScopedEnv env({{"QUARNEL_UI_DIFF", ""}});  // an empty value turns it on
    reset_pan_limiter();
    UiFrame f;
    ::testing::internal::CaptureStderr();
    f.paint({f.quad(0, {0, 0, 10, 10}), f.quad(0, {10, 0, 20, 10})});
    std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, "[ui-diff] BASE lane dirty\n"), 1u) << out;
    const std::string tex = debug_form(f.textures[0].id());
    EXPECT_EQ(count_of(out, "[ui-pan] slot 0 rewrite: no-prev (quads=2, key.tex=" + tex + ")\n"), 1u) << out;

    // An overlay quad more; the base batch is reused, so no pan line.
    ::testing::internal::CaptureStderr();
    f.quads().overlay = {f.quad(1, {0, 0, 5, 5}, 1)};
    f.run();
    out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "[ui-diff] overlay COUNT changed: 0 -> 1\n[ui-pan] slot 1 rewrite: no-prev (quads=1, key.tex=" +
                       debug_form(f.textures[1].id()) + ")\n");

    // The same overlay again: the nothing-changed exit prints nothing.
    ::testing::internal::CaptureStderr();
    f.run();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // The overlay quad moved by part of a pixel: rewritten for its moved positions.
    ::testing::internal::CaptureStderr();
    f.quads().overlay = {f.quad(1, {0, 0, 5.5f, 5}, 1)};
    f.run();
    out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, "[ui-diff] overlay 0/1 differs:"), 1u) << out;
    EXPECT_EQ(count_of(out, "[ui-pan] slot 1 rewrite: delta-nonuniform (quads=1,"), 1u) << out;
}

TEST(UiMeshBuilder, DiffSwitchOffPrintsNothing) {
    engine::env::ScopedEnv env({});
    reset_pan_limiter();
    UiFrame f;
    ::testing::internal::CaptureStderr();
    f.paint({f.quad(0, {0, 0, 10, 10})});
    f.quads().overlay = {f.quad(1, {0, 0, 5, 5}, 1)};
    f.run();
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_of(out, "[ui-diff]"), 0u) << out;
    EXPECT_EQ(count_of(out, "[ui-pan]"), 0u) << out;
}

TEST(UiMeshBuilder, PanLinesStopAtThreeInASecond) {
    engine::env::ScopedEnv env({{"QUARNEL_UI_DIFF", "1"}});
    reset_pan_limiter();  // the second starts at the first check, so one quick frame stays within it
    UiFrame f;
    std::vector<UiQuad> base;
    for (uint64_t i = 0; i < 10; ++i) base.push_back(f.quad(i % 2, {0, 0, 10, 10}, i));
    ::testing::internal::CaptureStderr();
    f.paint(base);
    const std::string out = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(f.cost().rewrites, 10u);
    EXPECT_EQ(count_of(out, "[ui-pan]"), 3u) << out;
    EXPECT_EQ(count_of(out, "[ui-pan] slot 2 rewrite"), 1u) << out;  // the first three slots speak
}

TEST(UiMeshBuilder, ProbeLogsOnlyForExactlyOne) {
    for (std::string_view value : {"1", "true", "yes", "2", ""}) {
        engine::env::ScopedEnv env({{"QUARNEL_UI_PROBE", value}});
        engine::log::clear_recent();
        UiFrame f;
        UiQuad masked = f.quad(1, {10, 20, 30, 40}, 0x2a);
        masked.mask = UiQuadMask{f.textures[2], {10, 20, 30, 40}};
        UiQuad plain;
        plain.rect = {0.4f, 1.6f, 100.4f, 51.6f};
        plain.z = 0xff;
        f.paint({masked, plain});
        const bool on = value == "1";
        using quarnel_fixtures::log_lines_with;
        EXPECT_EQ(log_lines_with("ui probe: "), on ? 4u : 0u) << value;
        if (!on) continue;
        EXPECT_EQ(log_lines_with("ui probe: window 800x600 logical"), 1u);
        EXPECT_EQ(log_lines_with("ui probe: [10,20 20x20] tex=" + debug_form(f.textures[1].id()) + " z=2a"), 1u);
        EXPECT_EQ(log_lines_with("ui probe: [0,2 100x50] tex=- z=ff"), 1u);
        EXPECT_EQ(log_lines_with("ui probe: masked run 0: mask_rect=[20.0, 40.0, 60.0, 80.0] scale=2 tex=Some(" +
                                 debug_form(f.textures[2].id()) + ")"),
                  1u);
    }
}

TEST(UiMeshBuilder, MaterialCacheIsBoundedAndPrunedByTexture) {
    UiFrame f;
    // 257 distinct keys in one frame; the next run empties the cache before its batches.
    std::vector<UiQuad> many;
    for (uint32_t i = 0; i < 257; ++i) {
        UiQuad q = f.quad(i % 2, {0, 0, 1, 1});
        q.alpha_ref = float(i + 1) / 1000;
        many.push_back(q);
    }
    f.paint(many);
    const auto full = f.batches();
    ASSERT_EQ(full.size(), 257u);
    const std::vector<UiQuad> two{many[0], many[1]};
    f.paint(two);
    const auto refreshed = f.batches();
    ASSERT_EQ(refreshed.size(), 2u);
    EXPECT_NE(refreshed[0].material, full[0].material);
    EXPECT_NE(refreshed[1].material, full[1].material);
    f.paint(two);
    auto kept = f.batches();
    EXPECT_EQ(kept[0].material, refreshed[0].material);  // refilled, now hit
    EXPECT_EQ(kept[1].material, refreshed[1].material);

    // Removing an image drops the cached materials built on it as texture, not those using it as mask.
    UiQuad textured = f.quad(0, {0, 0, 1, 1});
    UiQuad masked = f.quad(1, {0, 0, 1, 1});
    masked.mask = UiQuadMask{f.textures[2], {0, 0, 1, 1}};
    UiQuad victim = f.quad(2, {0, 0, 1, 1});
    f.paint({textured, masked, victim});
    const auto first = f.batches();
    f.images().remove(f.textures[2].id());
    f.run();  // the removal message reaches the builder on its next run
    f.paint({textured, masked, victim});
    const auto second = f.batches();
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].material, first[0].material);
    EXPECT_EQ(second[1].material, first[1].material);
    EXPECT_NE(second[2].material, first[2].material);
}

TEST(UiQuadList, EqualityAndOverlayReset) {
    UiFrame f;
    UiQuad a = f.quad(0, {0, 0, 10, 10});
    UiQuad b = a;
    EXPECT_EQ(a, b);
    b.texture = Handle<Image>::weak(f.textures[0].id());  // another handle of the same asset
    EXPECT_EQ(a, b);
    const std::function<void(UiQuad&)> changes[] = {
        [](UiQuad& q) { q.rect.max_x = 11; },       [](UiQuad& q) { q.z = 1; },
        [](UiQuad& q) { q.uvs[3].y = 0.5f; },       [](UiQuad& q) { q.color.a = 0.5f; },
        [](UiQuad& q) { q.texture.reset(); },       [](UiQuad& q) { q.alpha_ref = 0; },
        [](UiQuad& q) { q.uv_clamp = glm::vec4(1, 1, 0, 0); },  // absent equals only absent
        [](UiQuad& q) { q.clip = q.rect; },         [](UiQuad& q) { q.corners = kUnitUvs; },
        [](UiQuad& q) { q.rotation = NAN; },        [](UiQuad& q) { q.gamma_texel = true; },
        [](UiQuad& q) { q.mask = UiQuadMask{}; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        UiQuad c = a;
        changes[i](c);
        EXPECT_NE(c, a) << i;
    }
    UiQuad nan = a;
    nan.color.r = NAN;
    EXPECT_NE(nan, nan);

    // clear_ui_overlays empties the overlay lane and nothing else.
    f.quads().base = {a};
    f.quads().overlay = {a, a};
    f.quads().prev_overlay = {a};
    f.quads().base_dirty = true;
    const auto clear = f.w.register_system("clear_ui_overlays", &clear_ui_overlays);
    ASSERT_TRUE(f.w.run_system(clear));
    EXPECT_TRUE(f.quads().overlay.empty());
    EXPECT_EQ(f.quads().base.size(), 1u);
    EXPECT_EQ(f.quads().prev_overlay.size(), 1u);
    EXPECT_TRUE(f.quads().base_dirty);
}

}  // namespace
}  // namespace quarnel_app::ui_pass
