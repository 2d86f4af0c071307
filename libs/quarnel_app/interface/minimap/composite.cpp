// The indoor minimap's composite image, its camera and its tile entities.
#include "quarnel_app/interface/minimap/composite.hpp"

#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/material.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/render2d/ui_pass/geometry.hpp"
#include "quarnel_app/render2d/ui_pass/material.hpp"

namespace quarnel_app::minimap::composite {

namespace {

// Keeps an off-screen render of the indoor minimap in step with a per-frame tile list.
// setup_composite builds the image, one shared quad and an inactive camera, and stores them as the
// rig. drive_composite needs that rig and returns without it; otherwise it matches the camera and
// a pool of tile entities to the list, then empties the list. Materials and entities stay in the
// rig between frames, so an unchanged list spawns nothing new.
uint64_t image_key(const engine::Handle<engine::Image>& image) {
    const auto id = image.id();
    // Generation in the high half, index in the low half: generation 2, index 5 gives
    // 0x0000000200000005. An index reused under a new generation therefore gets its own key.
    return (uint64_t(id.gen) << 32) | id.index;
}

engine::Image composite_image() {
    engine::Image image = engine::Image::render_target(kSide, kSide, engine::gpu::Format::RGBA16F);
    image.desc.label = "minimap composite";
    // Eight bytes per texel, four 16-bit floats, so 256 × 256 × 8 = 524288 zero bytes. The factor
    // has to follow the format above.
    image.data.assign(size_t(kSide) * kSide * 8, 0);
    return image;
}

}  // namespace

ui_pass::UiQuadMaterial tile_material(const engine::Handle<engine::Image>& image) {
    ui_pass::UiQuadMaterial m;
    m.quad_texture = image;
    m.mask_rect = {0, 0, -1, -1};
    m.alpha_ref = kAlphaRef;
    m.uv_clamp = {1, 1, 0, 0};
    return m;
}

engine::Transform tile_transform(const CompositeTile& tile, size_t count) {
    engine::Transform t;
    // With four tiles, orders 0 to 3 land at z = −50, −25, 0 and 25, well within the camera's
    // ±1000 depth range. The zero test avoids a division by zero.
    const float z = count == 0 ? -50.0f : float(double(tile.order) / double(count) * 100.0 - 50.0);
    t.translation = {tile.centre.x, tile.centre.y, z};
    t.rotation = glm::angleAxis(-tile.rotation, glm::vec3(0, 0, 1));
    t.scale = {tile.size.x, tile.size.y, 1.0f};
    return t;
}

void setup_composite(engine::Commands commands, engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                     engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>> meshes) {
    if (!images || !meshes) return;
    CompositeRig rig;
    rig.image = (*images)->add(composite_image());
    rig.quad = (*meshes)->add(ui_pass::tile_quad_mesh());
    engine::Camera camera;
    camera.active = false;
    camera.target = engine::RenderTarget::to_image(rig.image);
    camera.clear = glm::vec4(0, 0, 0, 1);
    camera.msaa = 1;
    rig.camera = commands
                     .spawn(engine::Name{"minimap composite camera"}, std::move(camera), engine::Camera2d{},
                            engine::Projection{engine::Ortho{glm::vec2(float(kSide)), -1000.0f, 1000.0f}},
                            engine::Transform{}, engine::GlobalTransform{}, engine::RenderLayers::only(kLayer))
                     .id();
    commands.insert_resource(std::move(rig));
}

void drive_composite(engine::Commands commands, engine::Option<engine::ResMut<MinimapComposite>> composite,
                     engine::Option<engine::ResMut<CompositeRig>> rig_res,
                     engine::Option<engine::ResMut<engine::Assets<ui_pass::UiQuadMaterial>>> materials,
                     engine::Query<engine::Mut<engine::Camera>> cameras) {
    if (!rig_res || !composite || !materials) return;
    CompositeRig& rig = **rig_res;
    MinimapComposite& frame = **composite;
    if (auto cam = cameras.get(rig.camera)) {
        auto& [camera] = *cam;
        if (camera.get().active != frame.active) camera.edit().active = frame.active;
    }
    // An inactive frame counts as zero tiles, so the loops below despawn whatever was drawn
    // before.
    const size_t count = frame.active ? frame.tiles.size() : 0;
    for (size_t i = 0; i < count; ++i) {
        const CompositeTile& tile = frame.tiles[i];
        const uint64_t key = image_key(tile.image);
        // Tiles showing the same image share one material, which later frames find again by key.
        auto found = rig.materials.find(key);
        if (found == rig.materials.end()) found = rig.materials.emplace(key, (*materials)->add(tile_material(tile.image))).first;
        const engine::Transform transform = tile_transform(tile, count);
        const engine::Mesh2d mesh{rig.quad};
        const engine::MeshMaterial2d<ui_pass::UiQuadMaterial> material{found->second};
        if (i < rig.spawned.size()) {
            // A slot's entity is reused by overwriting what can differ between tiles; its render
            // layer stays from the spawn.
            commands.entity(rig.spawned[i]).insert(mesh).insert(material).insert(transform);
        } else {
            rig.spawned.push_back(commands
                                      .spawn(mesh, material, transform, engine::GlobalTransform::from(transform),
                                             engine::ViewVisibility{}, engine::RenderLayers::only(kLayer))
                                      .id());
        }
    }
    // With five entities and three tiles, slots 3 and 4 are despawned and the resize then drops
    // their ids, so no dead entity is reused next frame.
    for (size_t i = count; i < rig.spawned.size(); ++i) commands.entity(rig.spawned[i]).despawn();
    rig.spawned.resize(count);
    frame.tiles.clear();
}

}  // namespace quarnel_app::minimap::composite
