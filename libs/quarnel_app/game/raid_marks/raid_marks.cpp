/*
 * Keeps one quad entity per raid icon standing over the unit the group's raid targets name. In
 * Update, drive_raid_marks decides which icons exist and spawns or despawns their billboards; in
 * PostUpdate, place_raid_marks moves the live ones after their units and turns them to the camera.
 * Both work on the RaidMarks resource, which the plugin creates, and both leave everything as it
 * is in a frame without exactly one world camera. The material and the meshes are made on first
 * need and reused by later icons.
 */
#include "quarnel_app/game/raid_marks/raid_marks.hpp"

#include <vector>

#include "engine/app/main_schedule.hpp"
#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/game/nameplates/drive.hpp"
#include "quarnel_app/game/nameplates/labels.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::raid_marks {

namespace {

constexpr float kCell = 0.25f;
constexpr float kTallAnchor = 4.0f;
constexpr float kLabelLift = 0.2f;
constexpr float kTallLiftPerYard = 0.075f;  // 0.25 × 1.5 × 0.2

// The rotation of the one world camera; none unless exactly one has a transform.
std::optional<glm::quat> camera_rotation(engine::World& w) {
    auto cameras = w.query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>();
    const auto one = cameras.single();
    if (!one) return std::nullopt;
    return std::get<0>(*one).rotation;
}

// The unit icon `icon` should stand over this frame, if any.
std::optional<engine::Entity> wanted_target(const engine::World& w, size_t icon) {
    const auto* group = w.res<ui_party::GroupState>();
    const auto* index = w.res<net::GuidIndex>();
    // A raid target of 0 means the icon is on nobody. `icon` indexes the array unchecked, so it
    // must stay below kIcons.
    if (!group || !index || group->raid_targets[icon] == 0) return std::nullopt;
    const auto unit = index->find(group->raid_targets[icon]);
    // A marked unit that is not in the index, or has no transform, yields none; drive_raid_marks
    // then takes its icon down and tries again every frame.
    if (!unit || !w.has<engine::Transform>(*unit)) return std::nullopt;
    if (const auto* plates = w.res<vplates::VPlates>(); plates && plates->shows(*unit)) return std::nullopt;
    return unit;
}

}  // namespace

engine::Mesh icon_mesh(uint8_t icon) {
    // Column and row of the cell: icon 6 gives a = 2 × 0.25 = 0.5 and b = 1 × 0.25 = 0.25, so it
    // shows u 0.5–0.75 and v 0.25–0.5.
    const float a = float(icon % 4) * kCell, b = float(icon / 4) * kCell;
    engine::Mesh m;
    m.set_positions({{-0.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 0.0f}, {0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.0f}});
    m.set_normals(std::vector<glm::vec3>(4, glm::vec3(0.0f, 0.0f, 1.0f)));
    // Same corner order as the positions: top left, top right, bottom right, bottom left. The
    // upper corners take the smaller v, so v grows downward in the picture.
    m.set_uvs({{a, b}, {a + kCell, b}, {a + kCell, b + kCell}, {a, b + kCell}});
    m.set_indices({0, 1, 3, 3, 1, 2});
    return m;
}

engine::StandardMaterial icon_material(engine::Handle<engine::Image> atlas) {
    engine::StandardMaterial m;
    m.base_color = glm::vec4(1.0f);
    m.base_color_texture = std::move(atlas);
    m.alpha = engine::AlphaMode::Blend;
    m.unlit = true;
    m.double_sided = true;
    m.cull_back = false;
    return m;
}

float label_lift(float anchor_height, std::optional<size_t> label_lines) {
    if (!label_lines) return 0.0f;
    // A 2-yard anchor with one label line lifts 0.2 × 2 = 0.4 yards; a 6-yard anchor with two
    // lines lifts 0.075 × 6 × 3 = 1.35. Exactly 4 yards still uses the flat 0.2.
    const float per_line = anchor_height > kTallAnchor ? kTallLiftPerYard * anchor_height : kLabelLift;
    // The extra line means that a label with zero lines still lifts the icon by one step, unlike a
    // missing label.
    return per_line * float(*label_lines + 1);
}

std::optional<engine::Transform> icon_placement(const engine::World& w, engine::Entity unit, const glm::quat& camera) {
    const auto* own = w.get<engine::Transform>(unit);
    if (!own) return std::nullopt;
    const glm::vec3 anchor = entities::world_units::overhead_anchor(w, unit, *own);
    std::optional<size_t> lines;
    // `lines` stays empty when there is no nameplate resource or no label for the unit, and the
    // icon then sits right at the anchor.
    if (const auto* labels = w.res<nameplates::Nameplates>())
        if (const auto* label = labels->label(unit)) lines = label->lines.size();
    engine::Transform t;
    // label_lift wants the height over the unit, not the world height, so the unit's own y is
    // taken off the anchor. Without that, units on high ground would all count as tall.
    t.translation = anchor + glm::vec3(0.0f, label_lift(anchor.y - own->translation.y, lines), 0.0f);
    t.rotation = camera;
    return t;
}

void drive_raid_marks(engine::World& w) {
    const auto camera = camera_rotation(w);
    if (!camera) return;
    auto& marks = *w.res_mut<RaidMarks>();
    // Tried again on each run until both asset resources exist; afterwards the one handle serves
    // all icons.
    if (!marks.material) {
        auto* server = w.res_mut<engine::AssetServer>();
        auto* materials = w.res_mut<engine::Assets<engine::StandardMaterial>>();
        if (server && materials) marks.material = materials->add(icon_material(server->load<engine::Image>(kAtlasUrl)));
    }
    for (size_t i = 0; i < kIcons; ++i) {
        const auto target = wanted_target(w, i);
        auto& slot = marks.marks[i];
        // An icon already over the right unit keeps its entity; following the unit is left to
        // place_raid_marks.
        if (slot && target && slot->target == *target) continue;
        // The slot is emptied both when the mark is gone and when it has moved to another unit. In
        // the second case the code below spawns a new billboard in the same pass.
        if (slot) {
            // The billboard may have been despawned elsewhere, so it is checked first; the slot is
            // reset either way.
            if (w.alive(slot->billboard)) w.despawn(slot->billboard);
            slot.reset();
        }
        if (!target) continue;
        if (!marks.meshes[i])
            if (auto* meshes = w.res_mut<engine::Assets<engine::Mesh>>()) marks.meshes[i] = meshes->add(icon_mesh(uint8_t(i)));
        // wanted_target has already found a transform on the unit, so the default placement is
        // only a fallback.
        const engine::Transform at = icon_placement(w, *target, *camera).value_or(engine::Transform{});
        const engine::Entity icon = w.spawn(at, engine::GlobalTransform::from(at), engine::Visibility::Inherited,
                                            engine::InheritedVisibility{}, engine::ViewVisibility{}, RaidMarkBillboard{});
        if (marks.meshes[i]) w.insert(icon, engine::Mesh3d{*marks.meshes[i]});
        if (marks.material) w.insert(icon, engine::MeshMaterial3d<engine::StandardMaterial>{*marks.material});
        // The slot remembers the unit as well as the billboard, because the next run compares
        // targets to decide whether the icon can stay.
        slot = LiveMark{icon, *target};
    }
}

void place_raid_marks(engine::World& w) {
    const auto camera = camera_rotation(w);
    if (!camera) return;
    const auto& marks = *w.res<RaidMarks>();
    for (const auto& mark : marks.marks) {
        if (!mark || !w.alive(mark->billboard)) continue;
        const auto at = icon_placement(w, mark->target, *camera);
        // A unit that has lost its transform leaves the icon where it was until drive_raid_marks
        // next runs and removes it.
        if (!at) continue;
        if (auto* t = w.get_mut<engine::Transform>(mark->billboard)) *t = *at;
        // Propagation has already run this frame, so the world transform is written by hand. With
        // the local one alone, the icon would be drawn a frame behind its unit.
        if (auto* g = w.get_mut<engine::GlobalTransform>(mark->billboard)) *g = engine::GlobalTransform::from(*at);
    }
}

void RaidMarksPlugin::build(engine::App& app) {
    app.init_resource<RaidMarks>();
    // After this frame's plates and labels: a plate hides the icon, a label lifts it.
    app.add_systems(engine::Update, engine::system<&drive_raid_marks>("quarnel_app::raid_marks::drive_raid_marks")
                                        .after<&nameplates::drive_nameplates>()
                                        .after(vplates::VPlateSet));
    // The order matters on both sides: before propagation the world transform written here could
    // be overwritten, and after the visibility check the icon would be judged at its old place.
    app.add_systems(engine::PostUpdate, engine::system<&place_raid_marks>("quarnel_app::raid_marks::place_raid_marks")
                                            .after(engine::labels::TransformPropagate)
                                            .before(engine::labels::CheckVisibility));
}

}  // namespace quarnel_app::raid_marks
