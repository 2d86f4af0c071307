/*
 * Shots arrive as requests and either leave at once or are held per caster until a release tag
 * sounds or the cast animation is over. Launching makes one missile entity per aim, or hands the
 * impact over immediately when no flight time is left. Each frame the flying missiles are moved
 * towards their aim's current position, and arrival goes through the same handoff as the immediate
 * impact. Models are attached in a separate pass, from the effect-model cache that the request
 * step fills. All positions come from Placer, which reads posed rigs and falls back to the unit's
 * origin.
 */
#include "quarnel_app/game/entities/missile.hpp"

#include <cmath>

#include <fmt/format.h>
#include <glm/gtx/quaternion.hpp>

#include "engine/anim/player.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/oneshot.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_assets/paths.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::entities::missile {

namespace detail {

// Aim attachment ids tried after the shot's own: the served game's chest, then base.
constexpr uint16_t kAimFallbacks[] = {15, 19};

// The ammunition's item model under "ammo:<display>": the weapon-folder model when the display
// names one, else the ammunition-folder one, each with its own texture.
std::optional<std::string> ensure_ammo_model(engine::ResMut<SpellFx>& fx, const ItemDisplays& items, uint32_t display,
                                             engine::AssetServer* server) {
    // Display 42 is filed as "ammo:42", a prefix that attach_missile_models uses to tell these
    // entries from model paths. An unknown display or a row without a model files nothing, so the
    // next shot looks it up again.
    std::string key = fmt::format("ammo:{}", display);
    if (fx.get().models.contains(key)) return key;
    const auto* row = items.catalog.get(display);
    if (!row) return std::nullopt;
    // The left model decides the folder, the name and the texture together; the right-hand columns
    // are read only when the row has no left model.
    const bool left = row->left_model.has_value();
    const auto& name = left ? row->left_model : row->right_model;
    if (!name) return std::nullopt;
    // The shell's parts are absent, which marks the display as still to be built. Without an asset
    // server the entry is filed all the same, with an empty handle.
    display::DisplayModel d = display::empty_shell();
    d.folder = fmt::format("Item\\ObjectComponents\\{}", left ? "Weapon" : "Ammo");
    if (server) d.handle.h = server->load<display::M2Model>(quarnel_assets::m2_url(d.folder + "\\" + *name));
    d.object_texture = left ? row->left_texture : row->right_texture;
    fx.edit().models.emplace(key, std::move(d));
    return key;
}

// The shot's key in the effect-model cache, filing a new entry when there is none (only then is
// the cache marked changed).
std::optional<std::string> model_key(const creature_anim::MissileSpawn& r, engine::ResMut<SpellFx>& fx,
                                     const ItemDisplays* items, engine::AssetServer* server) {
    // A model path in the request wins over the ammunition display. With neither, or with
    // ammunition but no item catalog, the shot has no key and flies without a model.
    if (r.model) {
        if (!fx.get().models.contains(*r.model)) spell_fx::ensure_model(fx.edit(), server, *r.model);
        return r.model;
    }
    if (r.ammo_display && items) return ensure_ammo_model(fx, *items, *r.ammo_display, server);
    return std::nullopt;
}

// On success inv is the factor that scales d to unit length. A zero vector gives infinity, an
// infinite one gives zero and a NaN stays NaN, and all of these are refused; inv must not be used
// then.
bool normalisable(glm::vec3 d, float& inv) {
    inv = 1.0f / glm::length(d);
    return std::isfinite(inv) && inv > 0.0f;
}

// What a launch needs besides the shot: where points are, and where spawns, sounds and impacts go.
struct Launch {
    engine::Commands& cmds;
    const Placer& at;
    engine::MessageWriter<MissileSound>& sounds;
    ArrivalOut& out;

    // The last value sets model_attached from the start for a shot without a key, so the attach
    // pass has nothing to look for.
    Missile missile_of(const QueuedGo& shot, const Aim& aim, float remaining) const {
        const auto& r = shot.request;
        return Missile{shot.model_key, r.weapon_visual, aim, r.caster, r.spell, remaining, !shot.model_key};
    }

    // One missile per aim from `from`, or the impact at once when no flight time is left.
    void go(const QueuedGo& shot, glm::vec3 from) {
        // Every aim is timed separately from the same starting point, so the targets of one shot
        // can be hit at different moments. An aim whose point cannot be found is skipped without
        // an impact.
        for (const Aim& aim : shot_aims(shot.request)) {
            const auto to = at.aim_point(aim);
            if (!to) continue;
            const glm::vec3 way = *to - from;
            // The time a shot was held is taken off its flight: 30 yards at 20 yards per second is
            // 1.5 s, and after 0.4 s of holding 1.1 s remain. The floor on speed keeps a zero or
            // negative speed from dividing badly, and fmax also picks the floor when the speed is
            // NaN.
            const float remaining = glm::length(way) / std::fmax(shot.request.speed, kMinSpeed) - shot.waited;
            Missile m = missile_of(shot, aim, remaining);
            // No flight time left, or none that can be counted down (a point off every scale):
            // the impact at once rather than a missile that never lands.
            if (!(remaining > 0.0f)) {
                arrival_handoff(m, *to, out);
                continue;
            }
            float inv = 0;
            const glm::vec3 dir = normalisable(way, inv) ? way * inv : glm::vec3(-0.0f, -0.0f, -1.0f);
            engine::Transform t{from};
            t.rotation = missile_facing(dir);
            auto e = cmds.spawn(std::move(m), t, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                engine::InheritedVisibility{});
            // The sound is tied to the entity id so that move_missiles can stop it when the
            // missile goes. An immediate impact never reaches this point and plays no flight
            // sound.
            if (shot.request.missile_sound)
                sounds.write(MissileSound{MissileSound::Play{e.id(), *shot.request.missile_sound, from}});
        }
    }

    // Shots whose caster cannot place them (it has no world transform) are dropped without any
    // impact.
    void release(engine::Entity caster, std::optional<Tag> tag, const std::vector<QueuedGo>& shots) {
        const auto from = at.launch_world_pos(caster, tag);
        if (!from) return;
        for (const QueuedGo& shot : shots) go(shot, *from);
    }
};

// The time-out pass over the held shots: the lists of casters gone are dropped, and a list leaves
// when one of its shots is due (its cast animation ended, or none showed within the time-out).
void time_out_held(PendingMissiles& pending, float dt, const Globals& globals, const Casters& casters,
                   const creature_anim::AnimData* anim_data, Launch& launch) {
    // Casters are noted here and their lists taken out after the loop, because erasing from the
    // map while walking it would invalidate the iteration.
    std::vector<engine::Entity> gone, due;
    for (auto& [caster, shots] : pending.by_caster) {
        if (!globals.contains(caster)) {
            gone.push_back(caster);
            continue;
        }
        // A caster that does not match the animation query counts as not live, so its shots leave
        // by the time-out, or at once if their animation had been seen before.
        bool live = false;
        if (auto c = casters.get(caster)) {
            const auto& [d, player, tr, anims] = *c;
            live = creature_anim::driver::oneshot_is_live(d, player, tr, anims, anim_data ? &anim_data->catalog : nullptr);
        }
        bool any_due = false;
        // An animation that was live on an earlier frame and no longer is makes the shot due now;
        // one that never showed makes it due once waited passes kReleaseTimeout. While the
        // animation is live nothing is due, however long the wait. One due shot releases the
        // caster's whole list.
        for (QueuedGo& shot : shots) {
            shot.waited += dt;
            const bool seen_before = shot.one_shot_seen;
            if (live) shot.one_shot_seen = true;
            any_due = any_due || (!live && (seen_before || shot.waited > kReleaseTimeout));
        }
        if (any_due) due.push_back(caster);
    }
    for (engine::Entity caster : gone) pending.by_caster.erase(caster);
    std::vector<std::pair<engine::Entity, std::vector<QueuedGo>>> aside;
    for (engine::Entity caster : due) {
        // The list is moved out of the map before anything is launched, so a released shot cannot
        // be found there again.
        auto node = pending.by_caster.extract(caster);
        aside.emplace_back(caster, std::move(node.mapped()));
    }
    for (const auto& [caster, shots] : aside) launch.release(caster, std::nullopt, shots);
}

}  // namespace detail

bool is_release_tag(const Tag& tag) { return tag == kTagCsl || tag == kTagCsr || tag == kTagCst || tag == kTagBwr; }

// Walks the keys in order of preference and answers for the first one the model has, either an
// event marker or an attachment id. It gives none when the unit has no joint points or no rig, or
// lacks all the keys, and point then uses the origin.
std::optional<glm::vec3> Placer::posed(engine::Entity e, std::span<const PointKey> keys) const {
    const auto item = rigs.get(e);
    if (!item) return std::nullopt;
    const auto& [global, bones, rig] = *item;
    if (!bones || !rig) return std::nullopt;
    for (const PointKey& key : keys) {
        const equipment::JointPoint* jp = nullptr;
        if (const auto* tag = std::get_if<Tag>(&key)) {
            if (auto it = bones->markers.find(*tag); it != bones->markers.end()) jp = &it->second;
        } else if (auto it = bones->attachments.find(std::get<uint16_t>(key)); it != bones->attachments.end()) {
            jp = &it->second;
        }
        if (!jp) continue;
        // Only the first key the model has counts; without a placed rig the unit itself answers.
        const auto host = globals.get(rig->host);
        if (!host) return std::nullopt;
        // The joint is posed in the space of the rig's host, so the host's transform is used here
        // and not that of e.
        return rig->posed_point(std::get<0>(*host), jp->joint, jp->offset);
    }
    return std::nullopt;
}

// None comes back only when the entity does not match the rig query; a unit without a pose or
// without the wanted points still has its origin as an answer.
std::optional<glm::vec3> Placer::point(engine::Entity e, std::span<const PointKey> keys) const {
    const auto item = rigs.get(e);
    if (!item) return std::nullopt;
    if (auto p = posed(e, keys)) return p;
    return std::get<0>(*item).translation();
}

// The tag that fired is tried first, so the shot leaves from the point that released it, then the
// three standard ones in fixed order. A tag that is also a standard one appears twice, which
// changes nothing: the second entry is reached only if the model lacks it.
std::optional<glm::vec3> Placer::launch_world_pos(engine::Entity caster, std::optional<Tag> tag) const {
    std::vector<PointKey> keys;
    if (tag) keys.emplace_back(*tag);
    keys.insert(keys.end(), {PointKey{kTagCsl}, PointKey{kTagCsr}, PointKey{kTagCst}});
    return point(caster, keys);
}

// A ground aim is its own answer and cannot fail. For a unit, an attachment of 17 gives the order
// 17, 15, 19 and then the unit's origin.
std::optional<glm::vec3> Placer::aim_point(const Aim& aim) const {
    if (const auto* ground = std::get_if<glm::vec3>(&aim)) return *ground;
    const auto& unit = std::get<UnitAim>(aim);
    std::vector<PointKey> keys;
    if (unit.attach) keys.emplace_back(*unit.attach);
    for (uint16_t id : detail::kAimFallbacks) keys.emplace_back(id);
    return point(unit.target, keys);
}

// Attachment a is preferred, b is used when the model lacks a, and the unit's origin when it has
// neither.
std::optional<glm::vec3> Placer::attach_world_pos(engine::Entity e, uint16_t a, uint16_t b) const {
    const PointKey keys[] = {a, b};
    return point(e, keys);
}

// Turns the local -Z axis onto d, which must have unit length. Look-at needs a direction that is
// not parallel to its up vector, so within about 0.001 of straight up or down the shortest
// rotation from -Z is used instead.
glm::quat missile_facing(glm::vec3 d) {
    if (d.x * d.x + d.z * d.z < 1e-6f) return glm::rotation(glm::vec3(0.0f, 0.0f, -1.0f), d);
    return glm::quatLookAtRH(d, glm::vec3(0.0f, 1.0f, 0.0f));
}

// Unit targets win: the ground point is used only when the target list is empty and ground_target
// is exactly 1. With neither, the result is empty and the shot launches nothing.
std::vector<Aim> shot_aims(const creature_anim::MissileSpawn& shot) {
    std::vector<Aim> aims;
    for (const auto& [target, miss] : shot.targets) {
        std::optional<uint8_t> code = miss;
        // Miss code 4 is carried on as 9, and this is the code arrival_handoff passes on; the
        // other codes, and none for a hit, stay as they are.
        if (code == uint8_t(4)) code = 9;
        aims.emplace_back(UnitAim{target, code, shot.attach});
    }
    if (shot.targets.empty() && shot.dest.ground_target == 1) aims.emplace_back(shot.dest.point);
    return aims;
}

// Ends a shot in exactly one of three ways: a ground impact, a miss or a hit on a unit. Both go
// and move_missiles call it, so an immediate impact and a flown one look the same to the readers.
// Only the two impact events take a number from the play sequence.
void arrival_handoff(const Missile& m, glm::vec3 at, ArrivalOut& out) {
    using creature_anim::CastEvent;
    if (std::holds_alternative<glm::vec3>(m.aim)) {
        CastEvent ev;
        ev.kind = CastEvent::Kind::GroundImpact;
        ev.pos = at;
        ev.caster = m.caster;
        ev.cast = out.seq.edit().next();
        ev.spell = m.spell;
        out.casts.write(ev);
        return;
    }
    const auto& unit = std::get<UnitAim>(m.aim);
    if (unit.miss) {
        // Codes 3 and 5 add a defense animation on the target; the miss message is written for
        // every code.
        if (*unit.miss == 3) out.defenses.write(creature_anim::DefenseAnim{unit.target, 2});
        if (*unit.miss == 5) out.defenses.write(creature_anim::DefenseAnim{unit.target, 5});
        out.misses.write(MissileMiss{m.caster, unit.target, m.spell, *unit.miss});
        return;
    }
    CastEvent ev;
    ev.kind = CastEvent::Kind::Impact;
    ev.weapon_visual = m.weapon_visual;
    // For a hit on a unit, the event's caster field holds the unit that was struck. A ground
    // impact keeps the real caster there.
    ev.caster = unit.target;
    ev.cast = out.seq.edit().next();
    ev.spell = m.spell;
    out.casts.write(ev);
}

void spawn_missiles(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time,
                    engine::MessageReader<creature_anim::MissileSpawn> requests,
                    engine::MessageReader<creature_anim::AnimSoundEvent> events, engine::ResMut<PendingMissiles> pending_res,
                    engine::Option<engine::ResMut<SpellFx>> fx_res, engine::Option<engine::Res<ItemDisplays>> items,
                    engine::Option<engine::ResMut<engine::AssetServer>> server_res, Rigs rigs, Globals globals,
                    Casters casters, engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                    engine::MessageWriter<MissileSound> sounds, engine::MessageWriter<creature_anim::CastEvent> casts,
                    engine::MessageWriter<creature_anim::DefenseAnim> defenses,
                    engine::MessageWriter<MissileMiss> misses, engine::ResMut<creature_anim::PlaySeq> seq) {
    // Without the effect-model cache nothing is handled; the messages wait for a later frame.
    if (!fx_res || !time) return;
    engine::ResMut<SpellFx>& fx = *fx_res;
    engine::AssetServer* server = server_res ? &(*server_res).bypass_change_detection() : nullptr;
    const Placer at{rigs, globals};
    ArrivalOut out{casts, defenses, misses, seq};
    detail::Launch launch{cmds, at, sounds, out};
    // Held shots change only when there are any, or new ones come.
    PendingMissiles& pending = pending_res.bypass_change_detection();

    for (const creature_anim::MissileSpawn* r : requests.read()) {
        // The model key is settled even for a shot that will be held, so its model can load while
        // the cast animation is still running.
        QueuedGo shot{*r, detail::model_key(*r, fx, items ? &**items : nullptr, server)};
        if (r->wait_release) {
            pending_res.edit().by_caster[r->caster].push_back(std::move(shot));
            continue;
        }
        // A caster without a world transform drops its shot, without any impact.
        if (const auto from = at.launch_world_pos(r->caster, std::nullopt)) launch.go(shot, *from);
    }
    if (pending.by_caster.empty()) {
        // With nothing held, the events are discarded. Left unread, an old release tag could set
        // off a shot that is queued on a later frame.
        events.mark_all_read();
        return;
    }
    // The list was reached without change tracking; from here on the wait times grow every frame,
    // so the resource is marked as changed.
    pending_res.edit();
    // Requests were handled above, so a tag read in the same frame already finds a shot queued in
    // it. The first matching tag takes the caster's whole list, and a second one finds nothing.
    for (const creature_anim::AnimSoundEvent* e : events.read()) {
        if (!is_release_tag(e->tag)) continue;
        auto node = pending.by_caster.extract(e->entity);
        if (node.empty()) continue;
        launch.release(e->entity, e->tag, node.mapped());
    }
    // This must follow the tag loop: shots released by a tag have left the map and are not
    // launched a second time.
    detail::time_out_held(pending, time->delta_secs(), globals, casters, anim_data ? &**anim_data : nullptr, launch);
}

void move_missiles(engine::Commands cmds, engine::Option<engine::Res<engine::FrameTime>> time, Flying flying, Rigs rigs,
                   Globals globals, engine::MessageWriter<MissileSound> sounds,
                   engine::MessageWriter<creature_anim::CastEvent> casts,
                   engine::MessageWriter<creature_anim::DefenseAnim> defenses,
                   engine::MessageWriter<MissileMiss> misses, engine::ResMut<creature_anim::PlaySeq> seq) {
    if (flying.is_empty() || !time) return;
    const float dt = time->delta_secs();
    const Placer at{rigs, globals};
    ArrivalOut out{casts, defenses, misses, seq};
    for (auto [e, m_mut, t_mut] : flying) {
        const auto to = at.aim_point(m_mut.get().aim);
        // A missile lands in the frame that uses up its time. If its target can no longer be
        // placed it is removed as well, but without an impact; in both cases the flight sound
        // stops.
        if (to && dt >= m_mut.get().remaining) arrival_handoff(m_mut.get(), *to, out);
        if (!to || dt >= m_mut.get().remaining) {
            sounds.write(MissileSound{MissileSound::Stop{e}});
            auto ec = cmds.entity(e);
            engine::despawn_recursive(ec);
            continue;
        }
        Missile& m = m_mut.edit();
        engine::Transform& t = t_mut.edit();
        // The fraction dt / remaining of what is left of the way: the missile follows a moving
        // target and still arrives when its time runs out.
        const glm::vec3 way = *to - t.translation;
        // The checks above leave dt below remaining, so the fraction stays under one. With 10
        // yards and 0.5 s left, a step of 0.1 s covers 2 yards; the next covers 0.1 / 0.4 of the
        // remaining 8, again 2 yards.
        t.translation += way * (dt / m.remaining);
        m.remaining -= dt;
        float inv = 0;
        // A missile already at its aim point has no direction and keeps its last rotation.
        if (detail::normalisable(way, inv)) t.rotation = missile_facing(way * inv);
    }
}

void attach_missile_models(engine::World& w) {
    auto* fx = w.res_mut_untracked<SpellFx>();
    if (!fx) return;
    std::vector<std::pair<engine::Entity, std::string>> work;
    for (auto [e, m] : w.query<engine::Entity, const Missile&>())
        if (!m.model_attached && m.model_key) work.emplace_back(e, *m.model_key);
    if (work.empty()) return;
    auto* server = w.res_mut_untracked<engine::AssetServer>();
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    auto res = spell_fx::FxResources::of(w);
    engine::CommandQueue queue;
    engine::Commands cmds(w, queue);
    for (const auto& [e, key] : work) {
        // The ammunition's entry was made with its texture at the request; a path is loaded here
        // when it was not.
        if (!key.starts_with("ammo:")) spell_fx::ensure_model(*fx, server, key);
        auto it = fx->models.find(key);
        // A missing entry or a refused attach leaves model_attached false, so the missile flies on
        // without a model and is tried again the next time the pass runs.
        if (it == fx->models.end()) continue;
        if (!spell_fx::attach_effect_visuals(cmds, e, it->second, now, false, std::nullopt, spell_fx::kNoLife, res,
                                             kMissileClip))
            continue;
        if (auto* m = w.get_mut<Missile>(e)) m->model_attached = true;
    }
    queue.apply(w);
}

}  // namespace quarnel_app::entities::missile
