// A small world for the hover tests: the world camera at the origin looking down -Z through a
// 200 × 200 window with the cursor in the middle, units as unit cubes skinned to one joint, and
// game objects as pick boxes under their replicated entity.
#pragma once

#include <initializer_list>
#include <optional>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/assets.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace hover_scene {

using Fields = std::initializer_list<std::pair<uint16_t, uint32_t>>;

// A store of the layout `block_len` (188 a unit, 26 a game object) with the given fields.
inline quarnel_app::net::ObjectStore store_of(uint16_t block_len, Fields fields) {
    quarnel_app::net::ObjectStore s;
    s.fields = quarnel_app::net::ObjectFields::from_pairs(std::vector<std::pair<uint16_t, uint32_t>>(fields));
    s.fields.block_len = block_len;
    return s;
}

// A cube of half size `half` around the origin, every vertex on joint 0 with its normal pointing
// out through its corner (so the inflated cube grows by 1/√3 yd along each axis).
inline engine::Mesh skinned_cube(float half = 0.5f) {
    std::vector<glm::vec3> corners, normals;
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 c((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        corners.push_back(c * half);
        normals.push_back(glm::normalize(c));
    }
    engine::Mesh m;
    m.set_positions(corners);
    m.set_normals(normals);
    namespace attr = quarnel_assets::model::attr;
    m.set(attr::JOINT_INDEX, engine::attribute_bytes(std::vector<std::array<uint16_t, 4>>(8, {0, 0, 0, 0})));
    m.set(attr::JOINT_WEIGHT, engine::attribute_bytes(std::vector<glm::vec4>(8, {1, 0, 0, 0})));
    m.set_indices({0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 3, 7, 1, 7, 5});
    return m;
}

inline quarnel_app::net::NetEntity body(quarnel_app::net::EntityKind kind) {
    quarnel_app::net::NetEntity n;
    n.kind = kind;
    return n;
}

inline glm::mat4 at(glm::vec3 p) { return glm::translate(glm::mat4(1.0f), p); }

struct Scene {
    engine::World w;
    engine::Entity window;
    uint64_t next_guid = 0xF130000000000001ull;

    Scene() {
        engine::install_hierarchy_hooks(w);
        quarnel_app::target::Hovered hovered;
        hovered.distance = quarnel_app::target::kNoHit;
        w.insert_resource(hovered);
        w.insert_resource(quarnel_app::target::HoveredObject{});
        w.insert_resource(quarnel_app::target::PickOcclusion{});
        w.insert_resource(engine::Assets<engine::Mesh>{});
        w.insert_resource(quarnel_world::rig_palette::RigPalettes{});
        engine::Projection projection;
        projection.p = engine::Perspective{1.5f, 1.0f, 0.1f, 1000.0f};
        w.spawn(quarnel_world::view::WorldCamera{}, engine::Camera{}, projection, engine::GlobalTransform{});
        engine::platform::Window win;
        win.physical = {200, 200};
        win.cursor_physical = glm::dvec2(100, 100);
        window = w.spawn(std::move(win), engine::platform::PrimaryWindow{});
    }

    void cursor(std::optional<glm::dvec2> physical) { w.get_mut<engine::platform::Window>(window)->cursor_physical = physical; }
    void aim_at(glm::dvec2 physical) { cursor(physical); }

    quarnel_app::net::ObjectStore store_unit(Fields fields) const { return store_of(188, fields); }

    // A unit whose transform stands at `stands` and whose joint draws its cube at `drawn` (the same
    // place unless given).
    engine::Entity unit(glm::vec3 stands, std::optional<glm::vec3> drawn = std::nullopt,
                        quarnel_app::net::EntityKind kind = quarnel_app::net::EntityKind::Unit,
                        std::optional<quarnel_app::net::ObjectStore> store = std::nullopt) {
        namespace rp = quarnel_world::rig_palette;
        auto& palettes = *w.res_mut<rp::RigPalettes>();
        auto skin = rp::RigSkin::allocate_bones(palettes, 1, {});
        palettes.write_bone(skin->base, at(drawn.value_or(stands)));
        const auto e = w.spawn(quarnel_app::net::Guid{next_guid++}, body(kind),
                               engine::GlobalTransform{at(stands)}, *skin);
        if (store) w.insert(e, std::move(*store));
        const auto mesh = w.res_mut<engine::Assets<engine::Mesh>>()->add(skinned_cube());
        w.spawn(engine::Mesh3d{mesh}, rp::RigPart{e}, engine::ChildOf{e});
        return e;
    }

    // A game object with one pick box of half size `half` at `p`.
    engine::Entity object(glm::vec3 p, uint64_t guid, std::optional<quarnel_app::net::ObjectStore> store,
                          float half = 0.5f) {
        const auto o = w.spawn(quarnel_app::net::Guid{guid},
                               body(quarnel_app::net::EntityKind::GameObject),
                               engine::GlobalTransform{at(p)}, engine::ViewVisibility{true});
        if (store) w.insert(o, std::move(*store));
        w.spawn(quarnel_world::wmo_portal::pick::GoPickPart{}, quarnel_world::wmo_portal::pick::PickBox{},
                engine::Aabb{glm::vec3(0), glm::vec3(half)}, engine::GlobalTransform{at(p)},
                engine::ViewVisibility{true}, engine::ChildOf{o});
        return o;
    }

    uint64_t guid_of(engine::Entity e) const { return w.get<quarnel_app::net::Guid>(e)->value; }
    const quarnel_app::target::Hovered& hovered() const { return *w.res<quarnel_app::target::Hovered>(); }
    const quarnel_app::target::HoveredObject& object_hovered() const {
        return *w.res<quarnel_app::target::HoveredObject>();
    }
    const quarnel_app::target::hover::UnitHover& memory() const { return *w.res<quarnel_app::target::hover::UnitHover>(); }
    const quarnel_app::target::hover::ObjectHover& object_memory() const {
        return *w.res<quarnel_app::target::hover::ObjectHover>();
    }
    void run() { quarnel_app::target::hover::update_hover(w); }
    void run_objects() { quarnel_app::target::hover::update_hovered_object(w); }
};

}  // namespace hover_scene
