/*
 * Turns spell data and burst messages into model entities on the ground and runs them until they
 * expire. arm_ground_effects reacts to new dynamic objects with an area model, a ShardEmitter and
 * a sound; tick_shard_emitters turns emitters into falling shards, and spawn_ground_bursts does
 * the same for burst messages. The models start as a GroundFx that holds just a path.
 * attach_ground_fx_models later gives them the loaded visuals from the shared SpellFx cache,
 * starts their expiry clock and despawns them when it runs out.
 */
#include "quarnel_app/game/entities/dest_fx.hpp"

#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/player.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/command_queue.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/spell_fx.hpp"
#include "quarnel_app/game/entities/spell_fx_instances.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_formats/data_names.hpp"

namespace quarnel_app::entities::dest_fx {

namespace detail {

// Entry 0 is the stock impact, named after the data's own prefix (see shard_model).
constexpr std::array<std::string_view, 7> kShardModels = {
    "",
    "Spells\\RainOfFire_Impact_Base.mdx",
    "Spells\\CallLightning_Impact.mdx",
    "Spells\\FlamestrikeSmall_Impact_Base.mdx",
    "Spells\\DeathAndDecay_Area_Base.mdx",
    "Spells\\ArcaneShot_Area.mdx",
    "Spells\\StarShards_Impact_Base.mdx",
};

float now_of(const engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    return time ? time->elapsed_secs() : 0.0f;
}

float dt_of(const engine::World& w) {
    const auto* time = w.res<engine::FrameTime>();
    return time ? time->delta_secs() : 0.0f;
}

// A ground model entity: its own transform (scale 1), visibility inherited.
engine::EntityCommands spawn_ground_model(engine::Commands& commands, GroundFx fx, const glm::quat& rotation, glm::vec3 at) {
    engine::Transform t;
    t.translation = at;
    t.rotation = rotation;
    return commands.spawn(std::move(fx), t, engine::GlobalTransform{}, engine::Visibility::Inherited, engine::InheritedVisibility{},
                          engine::ViewVisibility{});
}

// The first character procedure of a kit that rains shards.
const quarnel_formats::spell_visual::CharProc* shard_proc(const quarnel_formats::spell_visual::VisualKit& kit) {
    for (const auto& p : kit.procs)
        if (p && p->kind == kShardProc) return &*p;
    return nullptr;
}

// The scalar is a length in seconds and counts only while the flag is set. For an M2 display,
// build_m2 takes it from the first sequence and sets the flag when that length is above zero.
std::optional<float> lifetime_of(const DisplayModel& m) { return m.scalar_flag ? std::optional(m.scalar_value) : std::nullopt; }

}  // namespace detail

std::string shard_model(float first_param) {
    const float whole = std::floor(first_param);
    // The negated comparison also catches NaN. A parameter of 2.7 picks entry 2, while -1, 6 and
    // NaN pick entry 6.
    if (!(whole >= 0.0f) || whole > 5.0f) return std::string(detail::kShardModels[6]);
    if (whole == 0.0f) return "Spells\\" + quarnel_formats::data_names::stock_prefix() + "_Impact_Base.mdx";
    return std::string(detail::kShardModels[size_t(whole)]);
}

float shard_density(const SpellEffectLevel* level) {
    if (!level) return 1.0f;
    if (level->level == 0) return 0.33f;
    if (level->level == 1) return 0.66f;
    return 1.0f;
}

// State 0 maps to itself and would put shard after shard at the centre, so a seed has to be
// non-zero.
uint64_t xorshift64_star(uint64_t& state) {
    uint64_t x = state;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    // The state kept is the value before the multiplication; the product is output and is never
    // fed back.
    state = x;
    return x * 0x2545F4914F6CDD1Dull;
}

glm::vec2 next_shard_offset(uint64_t& seed, float radius) {
    // The top 24 bits of a draw fit a float exactly, and scaling them by 2^-24 gives a value from
    // 0 up to but not including 1. The two draws stand in separate statements so that their order,
    // and with it the sequence, is fixed.
    const float u1 = float(xorshift64_star(seed) >> 40) * 0x1p-24f;
    const float u2 = float(xorshift64_star(seed) >> 40) * 0x1p-24f;
    const float r = std::isfinite(radius) ? radius : 0.0f;
    // The square root keeps shards from crowding the centre: u1 = 0.25 gives half the radius, and
    // that inner disc is a quarter of the whole area.
    const float distance = std::sqrt(u1) * r;
    const float angle = u2 * 6.2831855f;
    return {distance * std::cos(angle), distance * std::sin(angle)};
}

uint32_t take_due_shards(ShardEmitter& e, float dt) {
    // At 10 shards a second and a 0.05 s frame the share is 0.5, so a shard falls every second
    // frame. A negative or non-finite share is left out of the sum.
    const float share = e.rate * dt;
    if (std::isfinite(share) && share > 0.0f) e.accum += share;
    // Written as a negation so that a NaN sum lands here and is reset; otherwise it would stay NaN
    // and no shard would fall again.
    if (!(e.accum >= 1.0f)) {
        if (!std::isfinite(e.accum)) e.accum = 0.0f;
        return 0;
    }
    const float whole = std::floor(e.accum);
    e.accum -= whole;
    // The limit is tested on the float because converting one too large for uint32_t is undefined.
    // A sum of 40.5 returns 16, keeps 0.5 and drops the other 24.
    return whole >= float(kMaxShardsPerFrame) ? kMaxShardsPerFrame : uint32_t(whole);
}

void arm_ground_effects(engine::Commands commands,
                        engine::Query<engine::Entity, const net::NetEntity&, const net::ObjectStore&, engine::Added<net::ObjectStore>> added,
                        engine::Option<engine::Res<creature_anim::spell_visual::SpellVisuals>> visuals,
                        engine::Option<engine::Res<ui_action::Spells>> spells, engine::Option<engine::ResMut<SpellFx>> fx,
                        engine::Option<engine::ResMut<engine::AssetServer>> server,
                        engine::MessageWriter<creature_anim::SpellKitSound> sounds,
                        engine::Option<engine::Res<SpellEffectLevel>> level) {
    if (!visuals || !spells || !fx) return;
    const auto& catalog = (*visuals)->catalog;
    // The asset server and the model cache are reached past change detection, so that requesting a
    // model here does not mark either resource as changed.
    engine::AssetServer* assets = server ? &(*server).bypass_change_detection() : nullptr;
    SpellFx& cache = (*fx).bypass_change_detection();
    for (auto [e, net, store] : added) {
        if (net.kind != net::EntityKind::DynamicObject) continue;
        const auto spell = store.fields.dynamicobject_spell_id();
        if (!spell) continue;
        const auto* row = (*spells)->get(*spell);
        const auto* stages = row ? catalog.stages(row->visual) : nullptr;
        if (!stages) {
            engine::log::debug("dest_fx: dynobj spell {} has no visual row \xE2\x80\x94 invisible area", *spell);
            continue;
        }
        // Both the switch and the effect id must be non-zero. When the id has no path just the
        // area model is left out; the shards and the sound below still follow.
        if (stages->ground_effect_switch != 0 && stages->ground_effect != 0)
            if (const std::string* path = catalog.effect_path(stages->ground_effect)) {
                spell_fx::ensure_model(cache, assets, *path);
                // The w of the position quad is the facing, used as an angle about the vertical
                // axis.
                const float facing = store.fields.dynamicobject_position().value_or(quarnel_protocol::messages::update_object::fields::Quad{}).w;
                auto model = detail::spawn_ground_model(commands, GroundFx{*path, std::nullopt, true, false, false},
                                                        glm::angleAxis(facing, glm::vec3(0, 1, 0)), glm::vec3(0));
                // As a child with zero translation the model stands at the dynamic object's own
                // place.
                engine::set_parent(model, e);
            }
        const std::optional<float> radius = store.fields.dynamicobject_radius();
        if (const auto* kit = catalog.kit(stages->ground_impact_kit)) {
            if (const auto* proc = detail::shard_proc(*kit)) {
                const std::string model = shard_model(proc->params[0]);
                spell_fx::ensure_model(cache, assets, model);
                // A missing or non-finite radius becomes 0, which drops the shards at the centre.
                const float r = radius && std::isfinite(*radius) ? *radius : 0.0f;
                // Mixing the entity's bits into the seed gives emitters on different entities
                // different patterns. The second parameter is the rate: 6 a second at detail level
                // 0 becomes 6 * 0.33 = 1.98.
                commands.entity(e).insert(ShardEmitter{model, e.bits() ^ 0x9E3779B97F4A7C15ull, r,
                                                       proc->params[1] * shard_density(level ? &**level : nullptr), 0.0f});
            }
            // The sound belongs to the kit, not to the shards, and plays even when no shard
            // procedure was found.
            if (kit->sound) sounds.write({creature_anim::SpellKitSound::Play{*kit->sound, e}});
        }
        engine::log::debug("dest_fx: dynobj armed \xE2\x80\x94 spell {}, gateA={} effect={} kit={} radius {}", *spell,
                           stages->ground_effect_switch, stages->ground_effect, stages->ground_impact_kit,
                           radius ? fmt::format("Some({})", quarnel_bytes::debug_float(*radius)) : std::string("None"));
    }
}

void spawn_ground_bursts(engine::World& w, engine::Local<engine::MessageCursor> cursor) {
    auto* fx = w.res_mut_untracked<SpellFx>();
    const auto* bursts = w.res<engine::Messages<GroundBurst>>();
    if (!fx || !bursts) return;
    // Spawning is queued and applied after the loop, because the messages being read live in the
    // same world.
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    for (const GroundBurst* b : bursts->read(*cursor)) {
        spell_fx::ensure_model(*fx, w.res_mut_untracked<engine::AssetServer>(), b->path);
        detail::spawn_ground_model(commands, GroundFx{b->path, std::nullopt, false, false, false}, glm::quat(1, 0, 0, 0), b->pos);
    }
    queue.apply(w);
}

void tick_shard_emitters(engine::World& w) {
    const float dt = detail::dt_of(w);
    // Shards are queued because spawning entities directly would change the world while the query
    // is walking it.
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    for (auto [emitter, world] : w.query<engine::Mut<ShardEmitter>, const engine::GlobalTransform&>()) {
        ShardEmitter probe = emitter.get();
        const uint32_t due = take_due_shards(probe, dt);
        for (uint32_t i = 0; i < due; ++i) {
            const glm::vec2 off = next_shard_offset(probe.seed, probe.radius);
            // Shards get no parent, so those already falling are not despawned along with the
            // area. The offset's second value goes to z, and the height is the emitter's own.
            detail::spawn_ground_model(commands, GroundFx{probe.model, std::nullopt, false, false, false}, glm::quat(1, 0, 0, 0),
                                       world.translation() + glm::vec3(off.x, 0.0f, off.y));
        }
        // The work is done on a copy and written back just when the sum or the seed moved, so an
        // idle emitter is not marked as changed.
        if (probe.accum != emitter.get().accum || probe.seed != emitter.get().seed) emitter.edit() = std::move(probe);
    }
    queue.apply(w);
}

void attach_ground_fx_models(engine::World& w) {
    auto* fx = w.res_mut_untracked<SpellFx>();
    if (!fx) return;
    const float now = detail::now_of(w);
    auto res = spell_fx::FxResources::of(w);
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    std::vector<engine::Entity> gone;
    for (auto [e, ground, player] : w.query<engine::Entity, engine::Mut<GroundFx>, engine::Opt<engine::Mut<engine::AnimationPlayer>>>()) {
        if (!ground->attached) {
            spell_fx::ensure_model(*fx, w.res_mut_untracked<engine::AssetServer>(), ground->path);
            const auto it = fx->models.find(ground->path);
            // A model still loading is left for a later run; so is one whose visuals cannot be
            // attached yet.
            if (it == fx->models.end() || it->second.pending()) continue;
            if (!spell_fx::attach_effect_visuals(commands, e, it->second, now, true, std::nullopt, spell_fx::kNoLife, res)) continue;
            auto& g = ground.edit();
            g.attached = true;
            // The clock starts when the visuals are attached, so loading time does not shorten the
            // effect. Attached at 12.0 with a length of 1.5 it expires at 13.5; without a length
            // it gets one second.
            if (!g.persistent) g.expire_at = now + detail::lifetime_of(it->second).value_or(1.0f);
            continue;
        }
        // Comes on a later run than the attaching, whose commands are applied at the end, and is
        // tried again until the entity has an animation player.
        if (ground->persistent && !ground->looped && player) {
            for (auto& [node, active] : player->edit().playing_animations_mut()) active.repeat_forever();
            ground.edit().looped = true;
        }
        if (ground->expire_at && now >= *ground->expire_at) gone.push_back(e);
    }
    // Despawning waits until the query is done, and goes down the hierarchy so that child entities
    // do not stay behind.
    for (engine::Entity e : gone) {
        auto ec = commands.entity(e);
        engine::despawn_recursive(ec);
    }
    queue.apply(w);
}

}  // namespace quarnel_app::entities::dest_fx
