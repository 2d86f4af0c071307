/*
 * Turns spell kit messages and animation events into live shakes and adds their combined offset to
 * the world camera. load_shakes supplies the preset catalog as the Shakes resource; the two fire
 * systems look presets up in it and append copies to the shared CameraShakes list, which
 * apply_camera_shake prunes and then evaluates. A live shake holds a copied preset, a fixed source
 * point and a start time, so nothing ties it to the entity that caused it.
 */
#include "quarnel_app/game/camera_shake/plugin.hpp"

#include <array>
#include <cmath>
#include <string_view>

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/condition.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/player/view.hpp"
#include "quarnel_app/session/net/motion/spline.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::camera_shake {

namespace detail {

using Tag = std::array<uint8_t, 4>;

// The text must have at least four characters, since bytes 0 to 3 are read.
constexpr Tag tag_of(std::string_view s) { return {uint8_t(s[0]), uint8_t(s[1]), uint8_t(s[2]), uint8_t(s[3])}; }
constexpr Tag kShakeTag = tag_of("$SHK");
constexpr Tag kDeathTag = tag_of("$DTH");
constexpr std::array<std::string_view, 10> kFootsteps = {"$BL", "$BR", "$FL", "$FR", "$RL", "$RR", "$SL", "$SR", "$WL", "$WR"};

// Compares the first three bytes and ignores the fourth, so a tag "$FL1" matches "$FL".
bool is_footstep(const Tag& t) {
    for (std::string_view f : kFootsteps)
        if (t[0] == uint8_t(f[0]) && t[1] == uint8_t(f[1]) && t[2] == uint8_t(f[2])) return true;
    return false;
}


// Starts every preset of a group at the same source and time. An unknown group does nothing; a
// zero id or one missing from the catalog is skipped while the group's others still start.
void add_group(CameraShakes& live, const quarnel_formats::camera_shakes::CameraShakeCatalog& catalog, uint32_t group,
               glm::vec3 source, float now) {
    const auto* g = catalog.group(group);
    if (!g) return;
    for (uint32_t id : g->shake_ids)
        if (id != 0)
            if (const auto* preset = catalog.get(id)) live.add(*preset, source, now);
}

// The top-most ancestor of an entity (itself without a parent).
engine::Entity top_ancestor(engine::Entity e, const engine::Query<const engine::ChildOf&>& parents) {
    // The step limit ends the walk even if the parent links form a loop; a chain deeper than 64
    // yields the ancestor reached by then.
    for (int guard = 0; guard < 64; ++guard) {
        const auto p = parents.get(e);
        if (!p) break;
        e = std::get<0>(*p).parent;
    }
    return e;
}

// The yaw of a world rotation about the up axis (the first angle of its Y, X, Z decomposition).
float yaw_of(const glm::mat4& m) { return std::atan2(m[2][0], m[2][2]); }

}  // namespace detail

void load_shakes(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::camera_shakes::load_camera_shakes(*(*assets)->chain);
    if (!catalog) {
        // On failure no Shakes resource is inserted, so both fire systems return early and no
        // shake starts.
        engine::log::warn("camera_shake: CameraShakes.dbc failed to load: {}", catalog.error());
        return;
    }
    engine::log::debug("camera_shake: {} presets", catalog->shakes.size());
    commands.insert_resource(Shakes{std::move(*catalog)});
}

// Starts the groups named by spell kits, either at a point given in the message or at a unit's
// position. No distance test is made here; shake_value applies the reach each frame against the
// camera.
void fire_kit_shakes(engine::MessageReader<creature_anim::SpellKitShake> kits, engine::Option<engine::Res<Shakes>> shakes,
                     engine::ResMut<CameraShakes> live, engine::Option<engine::Res<engine::FrameTime>> time,
                     engine::Query<const engine::GlobalTransform&> transforms) {
    const auto list = kits.read();
    if (!shakes || !time || list.empty()) return;
    const float now = (*time)->elapsed_secs();
    for (const creature_anim::SpellKitShake* m : list) {
        if (const auto* at = std::get_if<creature_anim::SpellKitShake::PlayAt>(&m->v)) {
            detail::add_group(live.edit(), (*shakes)->catalog, at->shake, at->pos, now);
        } else if (const auto* on = std::get_if<creature_anim::SpellKitShake::OnUnit>(&m->v)) {
            // The unit's position is taken once, now, so the shake stays there if the unit moves
            // on; a unit without a GlobalTransform starts nothing.
            if (const auto t = transforms.get(on->unit)) detail::add_group(live.edit(), (*shakes)->catalog, on->shake, std::get<0>(*t).translation(), now);
        }
    }
}

// Handles three kinds of tag: "$SHK" starts a whole group named by the event's data, while "$DTH"
// and footsteps each start a single preset selected by a display id. Events with other tags, or
// from an entity without NetEntity and GlobalTransform, are skipped.
void fire_shakes(engine::MessageReader<creature_anim::AnimSoundEvent> events, engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::Option<engine::Res<Shakes>> shakes, engine::ResMut<CameraShakes> live, engine::Option<engine::Res<engine::FrameTime>> time,
                 engine::Query<const engine::GlobalTransform&, engine::With<quarnel_world::view::WorldCamera>> cameras,
                 engine::Query<const net::NetEntity&, const engine::GlobalTransform&> emitters,
                 engine::Query<const engine::ChildOf&> parents, engine::Query<const net::NetEntity&> nets,
                 engine::Query<engine::Opt<const creature_anim::MovementState>, engine::Opt<const net::ObjectStore>> bodies) {
    if (!creatures || !shakes || !time || cameras.count() != 1) return;
    const glm::vec3 listener = std::get<0>(*cameras.single()).translation();
    const auto& catalog = (*shakes)->catalog;
    const float now = (*time)->elapsed_secs();
    for (const creature_anim::AnimSoundEvent* ev : events.read()) {
        const bool shake = ev->tag == detail::kShakeTag, death = ev->tag == detail::kDeathTag;
        const bool step = !shake && !death && detail::is_footstep(ev->tag);
        if (!shake && !death && !step) continue;
        const auto emitter = emitters.get(ev->entity);
        if (!emitter) continue;
        const auto& [net, world] = *emitter;
        const glm::vec3 at = world.translation();
        if (shake) {
            if (net.kind != net::EntityKind::GameObject && net.kind != net::EntityKind::DynamicObject) continue;
            detail::add_group(live.edit(), catalog, ev->data, ev->at.value_or(at), now);
            continue;
        }
        const engine::Entity top = detail::top_ancestor(ev->entity, parents);
        const auto top_net = nets.get(top);
        // The top-most ancestor decides the display, so an event from an attached child counts as
        // its carrier's. A replicated ancestor without a display ends the event; the emitter's own
        // display is used only when the ancestor is not replicated.
        const std::optional<uint32_t> display = top_net ? std::get<0>(*top_net).display : net.display;
        if (!display) continue;
        // A thud starts at the emitter's position whatever its distance, and does not use the
        // event's own point.
        if (death) {
            if (const auto id = (*creatures)->death_thud_shake(*display))
                if (const auto* preset = catalog.get(*id)) live.edit().add(*preset, at, now);
            continue;
        }
        const auto id = (*creatures)->footstep_shake(*display);
        const auto* preset = id ? catalog.get(*id) : nullptr;
        if (!preset) continue;
        // Both components are optional, and an absent one holds back no step. They are read from
        // the ancestor, like the display.
        if (const auto body = bodies.get(top)) {
            const auto& [motion, store] = *body;
            if (motion && (motion->flags & kHoverFlag)) continue;
            if (store && (store->fields.unit_is_stealthed() || store->fields.player_is_ghost())) continue;
        }
        const glm::vec3 source = ev->at.value_or(at);
        // The square is taken in double because the limit lies half a float step above 2500: a
        // value that would round to 2500.0f still passes, such as 2500.0001, while 2500.0002 does
        // not.
        const glm::dvec3 d = glm::dvec3(listener) - glm::dvec3(source);
        if (glm::dot(d, d) <= kFootstepReachSq) live.edit().add(*preset, source, now);
    }
}

void apply_camera_shake(engine::Option<engine::Res<player::view::ViewSubject>> view, engine::Query<engine::Entity, engine::With<net::Embodied>> embodied,
                        engine::Query<const engine::GlobalTransform&, engine::Opt<const creature_anim::MovementState>,
                                      engine::Opt<const net::motion::spline::Spline>>
                            subjects,
                        engine::Option<engine::ResMut<CameraShakes>> shakes, engine::Option<engine::Res<engine::FrameTime>> time,
                        engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>> cameras) {
    if (!shakes || !time || cameras.count() != 1) return;
    auto& live = *shakes;
    std::optional<engine::Entity> subject;
    // The viewed subject wins; otherwise a sole embodied entity stands in. With neither, yaw stays
    // 0 and the shake still applies.
    if (view && (*view)->subject) subject = (*view)->subject->entity;
    else if (embodied.count() == 1) subject = std::get<0>(*embodied.single());
    float yaw = 0;
    bool suppressed = false;
    if (subject)
        if (const auto s = subjects.get(*subject)) {
            const auto& [world, motion, spline] = *s;
            yaw = detail::yaw_of(world.m);
            // A path of straight segments walks on the ground; a smooth one flies.
            const bool swimming = motion && (motion->flags & kSwimmingFlag);
            suppressed = swimming || (spline && !spline->linear);
        }
    // While the subject swims or flies the camera and the list are both left alone; shakes that
    // ended meanwhile go at the first frame after.
    if (live->live.empty() || suppressed) return;
    const float now = (*time)->elapsed_secs();
    // Must precede shake_offset: shake_value has no end test, so an expired shake left in the list
    // would go on moving the camera.
    live.edit().evaluate(now);
    auto [camera] = *cameras.single();
    const glm::vec3 offset = shake_offset(*live, camera.get().translation, now, yaw);
    // The offset is added to the current translation, so the camera control has to set a fresh one
    // before each run, or offsets would pile up frame after frame.
    if (offset != glm::vec3(0.0f)) camera.edit().translation += offset;
}

// The set to follow comes from the caller, so build does not register this system. Without this
// call shakes would collect in the list, neither moving the camera nor being pruned.
void add_apply_camera_shake(engine::App& app, const engine::SetLabel& after) {
    app.add_systems(engine::Update, engine::system<&apply_camera_shake>("quarnel_app::camera_shake::apply_camera_shake")
                                        .in_set(quarnel_world::schedule::WorldStage::Input)
                                        .after(after)
                                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
}

void CameraShakePlugin::build(engine::App& app) {
    // The fire systems take this resource as a plain ResMut, so it has to exist before they run,
    // even if the tables do not load.
    app.init_resource<CameraShakes>();
    app.add_systems(engine::Startup, engine::system<&load_shakes>("quarnel_app::camera_shake::load_shakes").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update,
                    engine::group(engine::system<&fire_shakes>("quarnel_app::camera_shake::fire_shakes"),
                                  engine::system<&fire_kit_shakes>("quarnel_app::camera_shake::fire_kit_shakes"))
                        .in_set(quarnel_world::schedule::WorldStage::Present)
                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
}

}  // namespace quarnel_app::camera_shake
