/*
 * Turns cast events, spell-go targets, kit pushes and channel changes into sound, model, shake,
 * chain, trail, missile and burst messages, and into CastHold and RangedHold components.
 * route_cast_visuals builds one Router per run and feeds it pushes, casts, spell-gos and channel
 * changes in that order. The Router finds the spell in one catalog and its stages and kits in the
 * other, which load_spell_visuals inserted, and lets a ranged weapon fill the gaps. Holds queued
 * in a run are tracked in HeldSpells, since later events of that run must see them before the
 * commands apply.
 */
#include "quarnel_app/game/creature_anim/spell_visual_route.hpp"

#include <string>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::creature_anim::spell_visual {

namespace sv = quarnel_formats::spell_visual;
using quarnel_formats::spells::SpellDisplay;

namespace detail {

const engine::log::Target kRouteLog{"quarnel_app::creature_anim::spell_visual"};
inline constexpr uint8_t kRangedDrawn = 2;  // the sheath state with the ranged weapon in hand

enum class CastStage { Precast, Cast };

// What the caster's ranged weapon said during kit resolution, for the trace line.
std::string weapon_state(bool ranged, std::optional<uint32_t> weapon) {
    // Keeps two cases apart in the trace: a spell that is not ranged never asked for a weapon,
    // while "none" means a ranged spell asked and got no visual.
    if (!ranged) return "not-consulted";
    return weapon ? std::to_string(*weapon) : "none";
}

// One run of the routing: the catalogs, the writers and the holds queued so far.
struct Router {
    engine::Commands& commands;
    KitSinks& sinks;
    RouteWriters& writers;
    const sv::SpellVisualCatalog& catalog;
    const quarnel_formats::spells::SpellCatalog& spells;
    WeaponVisualSrc& weapons;
    // Lives as long as the Router, that is for one run. Its queued entries must not outlast the
    // run, because by the next one the commands have applied and the component is the truth again.
    HeldSpells held;

    // The precast or cast kit of a spell, the ranged weapon's standing in when the spell has none.
    const sv::VisualKit* stage_kit(engine::Entity unit, const SpellDisplay& spell, CastStage stage) {
        const auto pick = [stage](const sv::VisualStages& s) {
            return stage == CastStage::Precast ? s.precast_kit : s.cast_kit;
        };
        const sv::VisualStages* own = catalog.stages(spell.visual);
        // 0 stands for "no kit" throughout the stages, so a spell without a row and a row with an
        // empty stage both leave the choice to the weapon below.
        uint32_t candidate = own ? pick(*own) : 0;
        bool any_stages = own != nullptr;
        const bool ranged = is_ranged(spell);
        std::optional<uint32_t> weapon;
        if (ranged) {
            weapon = weapons.caster(unit);
            if (const sv::VisualStages* w = weapon ? catalog.stages(*weapon) : nullptr) {
                any_stages = true;
                // The spell's own kit wins when it has one. Own precast kit 0 and weapon precast
                // kit 12 give 12; own 5 and weapon 12 give 5. A weapon whose stage is empty too
                // leaves 0, and no kit results.
                if (!own || candidate == 0) candidate = pick(*w);
            }
        }
        // A candidate id that the catalog does not know gives null here, so callers have one test
        // for every way of having no kit, and the trace prints kit 0.
        const sv::VisualKit* kit = any_stages && candidate != 0 ? catalog.kit(candidate) : nullptr;
        if (quarnel_assets::trace::enabled_for("fx")) {
            const std::string anim = kit && kit->anim ? fmt::format("Some({})", *kit->anim) : "None";
            quarnel_assets::trace::line(
                "fx", fmt::format("kit {} unit={} spell={} own_visual={} ranged_slot={} weapon={} kit={} anim={}",
                                  stage == CastStage::Precast ? "precast" : "cast", unit, spell.id,
                                  spell.visual, ranged ? "true" : "false", weapon_state(ranged, weapon),
                                  kit ? candidate : 0u, anim));
        }
        return kit;
    }

    void stop_sounds(engine::Entity unit) { sinks.sounds.write(SpellKitSound{SpellKitSound::StopAll{unit}}); }
    void stop_models(engine::Entity unit, uint32_t spell) {
        // The last value, 0, matches the one persistent_models sends in its Play. The state kits
        // of auras use 1 in both messages, so the two places must be changed together.
        sinks.fx.write(SpellKitFx{SpellKitFx::Stop{unit, spell, 0}});
    }
    void hold(engine::Entity unit, uint32_t spell, uint16_t anim, bool ranged) {
        commands.entity(unit).try_insert(CastHold{spell, anim, ranged});
        // Records the hold beside the queued command, so that a Go in the same run as its Start
        // already finds it in release_if.
        held.hold(unit, spell);
    }
    // Releases the unit's hold when it is this spell's.
    void release_if(engine::Entity unit, uint32_t spell) {
        // An empty result also differs from any spell id, so a unit without a hold returns here. A
        // unit holding spell 10 keeps that hold when spell 20 resolves.
        if (held.held(unit) != spell) return;
        commands.entity(unit).remove<CastHold>();
        held.release(unit);
    }
    void mark_ranged(engine::Entity unit, bool ranged) {
        if (ranged) {
            commands.entity(unit).try_insert(RangedHold{});
        } else {
            // Removal matters as much as insertion: a melee or magic kit played after a ranged one
            // must clear the mark the ranged one left.
            commands.entity(unit).remove<RangedHold>();
        }
    }
    void draw_ranged(engine::Entity unit) { writers.sheaths.write(SheathRequest{unit, kRangedDrawn, false}); }
    // Persistent models of a precast (life 2) or channel (life 1) kit.
    void persistent_models(engine::Entity unit, uint32_t spell, const sv::VisualKit& kit, uint8_t life) {
        auto slots = resolve_kit_effects(kit, catalog);
        // The life value is passed on to the effect unchanged. A kit that resolves to no slots
        // sends no message at all.
        if (!slots.empty()) sinks.fx.write(SpellKitFx{SpellKitFx::Play{std::move(slots), unit, spell, true, 0, life}});
    }

    void kit_push(const KitPush& push) {
        // A push names a kit directly and has no spell, so spell 0 is passed on, and the sequence
        // number comes from the push itself.
        if (const sv::VisualKit* kit = catalog.kit(push.kit))
            play_kit(push.unit, 0, *kit, kOneShotKit, push.seq, catalog, sinks);
    }

    void start(const CastEvent& ev) {
        stop_sounds(ev.caster);
        // Stops the models of the spell held until now, which may differ from the one starting: a
        // unit holding 10 that starts 20 needs a Stop for 10. It has to be read before hold()
        // below overwrites the entry.
        if (const auto spell = held.held(ev.caster)) stop_models(ev.caster, *spell);
        const SpellDisplay* spell = spells.get(ev.spell);
        // An unknown spell still silences the caster and stops the held spell's models, as both
        // happen before the lookup.
        if (!spell) return;
        const bool ranged = is_ranged(*spell);
        // Comes before the kit lookup, so a ranged or auto-repeat spell draws the weapon even when
        // it has no precast kit. go() does the same for ranged spells, but not for auto-repeat
        // ones.
        if (ranged || is_auto_repeat(*spell)) draw_ranged(ev.caster);
        const sv::VisualKit* kit = stage_kit(ev.caster, *spell, CastStage::Precast);
        if (!kit) return;
        mark_ranged(ev.caster, ranged);
        if (kit->anim) hold(ev.caster, ev.spell, *kit->anim, ranged);
        if (kit->sound) sinks.sounds.write(SpellKitSound{SpellKitSound::Play{*kit->sound, ev.caster}});
        persistent_models(ev.caster, ev.spell, *kit, 2);
    }

    void resolve(const CastEvent& ev) {
        // Shared by Go and Fail. The hold and the models are limited to this spell, while
        // stop_sounds ends all kit sounds of the caster, whichever spell began them.
        release_if(ev.caster, ev.spell);
        stop_sounds(ev.caster);
        stop_models(ev.caster, ev.spell);
    }

    void go(const CastEvent& ev) {
        // The precast must be ended before the cast kit plays: stop_sounds and stop_models written
        // after play_kit would reach the new kit's own messages.
        resolve(ev);
        const SpellDisplay* spell = spells.get(ev.spell);
        if (!spell) return;
        const bool ranged = is_ranged(*spell);
        if (ranged) draw_ranged(ev.caster);
        const sv::VisualKit* kit = stage_kit(ev.caster, *spell, CastStage::Cast);
        if (!kit) return;
        mark_ranged(ev.caster, ranged);
        play_kit(ev.caster, ev.spell, *kit, kOneShotKit, ev.cast, catalog, sinks);
    }

    void ground_impact(const CastEvent& ev) {
        const SpellDisplay* spell = spells.get(ev.spell);
        // Uses the spell's own stages alone; the ranged weapon does not stand in here. The kit
        // plays at the event's position instead of on a unit, and just its sound and shake are
        // used.
        const sv::VisualStages* stages = spell ? catalog.stages(spell->visual) : nullptr;
        const sv::VisualKit* kit = stages && stages->ground_impact_kit != 0 ? catalog.kit(stages->ground_impact_kit) : nullptr;
        if (!kit) return;
        if (kit->sound) sinks.sounds.write(SpellKitSound{SpellKitSound::PlayAt{ev.pos, *kit->sound}});
        if (kit->shake) sinks.shakes.write(SpellKitShake{SpellKitShake::PlayAt{ev.pos, *kit->shake}});
    }

    void cast_event(const CastEvent& ev) {
        switch (ev.kind) {
            case CastEvent::Kind::Start: start(ev); break;
            case CastEvent::Kind::Go: go(ev); break;
            case CastEvent::Kind::Fail: resolve(ev); break;
            case CastEvent::Kind::Impact:
                // The event's caster field is the unit the impact plays on, in the place where
                // spell_go passes a target. The last flag is fixed to true, where spell_go takes
                // it from the spell.
                play_impact(ev.caster, ImpactRecord{ev.weapon_visual, ev.cast, ev.spell, true}, spells, catalog, sinks);
                break;
            case CastEvent::Kind::GroundImpact: ground_impact(ev); break;
        }
    }

    void spell_go(const SpellGoTargets& go) {
        const SpellDisplay* spell = spells.get(go.spell);
        if (!spell) return;
        const auto weapon = weapons.caster(go.caster);
        // The weapon's stages are merged in for ranged spells alone, but the weapon visual itself
        // goes into the impact record and the missile for other spells too.
        const sv::VisualStages* weapon_stages = is_ranged(*spell) && weapon ? catalog.stages(*weapon) : nullptr;
        const auto stages = merged_go_stages(catalog.stages(spell->visual), weapon_stages);
        const bool flies = spell->speed > 0.0f;
        // A visual without a missile bursts at the destination, even when the spell itself flies.
        if (go.destination && stages && stages->ground_effect != 0 && stages->has_missile == 0) {
            if (const std::string* path = catalog.effect_path(stages->ground_effect))
                writers.bursts.write(entities::dest_fx::GroundBurst{*path, *go.destination});
        }
        // Without travel time the impact is played at once on the units hit; misses get nothing.
        // With a speed above 0 no impact is played here, and hits and misses go into the missile
        // request.
        if (!flies) {
            const ImpactRecord impact{weapon, go.cast, go.spell, spell->is_harmful()};
            for (const engine::Entity target : go.hits) play_impact(target, impact, spells, catalog, sinks);
            return;
        }
        if (auto missile = missile_for(go, *spell, stages, weapon, catalog)) writers.missiles.write(std::move(*missile));
    }

    void channel(engine::Entity unit, uint32_t old, uint32_t now) {
        // The channel ended: the hold is released only if it is still the old channel spell's, so
        // a cast begun in the meantime keeps its own.
        if (now == 0) {
            release_if(unit, old);
            stop_sounds(unit);
            stop_models(unit, old);
            return;
        }
        stop_sounds(unit);
        // The new spell may have no channel kit, so the old one's models are stopped before any
        // lookup can return early. An old value of 0 means there was no channel to stop.
        if (old != 0) stop_models(unit, old);
        const SpellDisplay* spell = spells.get(now);
        const sv::VisualStages* stages = spell ? catalog.stages(spell->visual) : nullptr;
        const sv::VisualKit* kit = stages && stages->channel_kit != 0 ? catalog.kit(stages->channel_kit) : nullptr;
        if (!kit) return;
        if (kit->anim) hold(unit, now, *kit->anim, false);
        if (kit->sound) sinks.sounds.write(SpellKitSound{SpellKitSound::Play{*kit->sound, unit}});
        if (const auto chain = kit->chain_proc()) sinks.chains.write(ChainProcPlay{unit, now, *chain});
        if (const auto trail = kit->trail_proc()) sinks.trails.write(weapon_trail::TrailArm{unit, *trail});
        persistent_models(unit, now, *kit, 1);
    }
};

}  // namespace detail

void load_spell_visuals(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Returning without the resource is enough to turn the routing off, as route_cast_visuals
    // returns early while SpellVisuals is absent.
    if (!assets || !(*assets)->chain) return;
    auto catalog = sv::load_spell_visual_catalog(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(detail::kRouteLog, "anim: SpellVisual/SpellVisualKit failed to load: {}", catalog.error());
        return;
    }
    engine::log::info(detail::kRouteLog, "anim: {} SpellVisual / {} SpellVisualKit rows", catalog->visual_count(),
                      catalog->kit_count());
    commands.insert_resource(SpellVisuals{std::move(*catalog)});
}

std::optional<uint32_t> HeldSpells::held(engine::Entity unit) const {
    // A queued entry decides even when it is empty: a hold released earlier in this run answers
    // none, although the component is still on the unit.
    if (const auto it = queued_.find(unit); it != queued_.end()) return it->second;
    if (const auto row = holds_.get(unit)) return std::get<1>(*row).spell;
    return std::nullopt;
}

std::optional<sv::VisualStages> merged_go_stages(const sv::VisualStages* own, const sv::VisualStages* weapon) {
    if (!weapon) return own ? std::optional(*own) : std::nullopt;
    if (!own) {
        sv::VisualStages stand_in = *weapon;
        // The weapon's area effect is dropped because spell_go would otherwise burst it on the
        // ground for a spell that has no visual of its own.
        stand_in.ground_effect = 0;
        return stand_in;
    }
    sv::VisualStages merged = *own;
    if (merged.cast_kit == 0) merged.cast_kit = weapon->cast_kit;
    // Model and flag are taken as a pair, and only when the spell has neither. The flag also
    // decides the burst in spell_go: a spell with a ground effect and no missile loses its burst
    // once the weapon brings a model whose flag is set.
    if (merged.missile_model == 0 && merged.has_missile == 0 && weapon->missile_model != 0) {
        merged.missile_model = weapon->missile_model;
        merged.has_missile = weapon->has_missile;
    }
    if (merged.missile_attachment == 0) merged.missile_attachment = weapon->missile_attachment;
    if (!merged.optional_f10) merged.optional_f10 = weapon->optional_f10;
    return merged;
}

std::optional<MissileSpawn> missile_for(const SpellGoTargets& go, const SpellDisplay& spell,
                                        const std::optional<sv::VisualStages>& stages,
                                        std::optional<uint32_t> weapon_visual, const sv::SpellVisualCatalog& catalog) {
    MissileSpawn m;
    m.targets.reserve(go.hits.size() + go.misses.size());
    // Hits carry no reason and misses carry theirs, which is how the receiver of the targets list
    // can tell them apart.
    for (const engine::Entity hit : go.hits) m.targets.emplace_back(hit, std::nullopt);
    for (const auto& [missed, reason] : go.misses) m.targets.emplace_back(missed, reason);
    if (m.targets.empty()) {
        // The destination is used only when there are no targets. With one hit and a destination,
        // dest stays unset and the missile goes by its target list.
        if (!go.destination) return std::nullopt;
        m.dest = MissileSpawn::Dest{1, *go.destination};
    }
    // Model id 0 leaves the model unset, while an id without a path gets the placeholder model.
    if (stages && stages->missile_model != 0) {
        const std::string* path = catalog.effect_path(stages->missile_model);
        m.model = path ? *path : std::string(kMissingMissileModel);
    }
    m.ammo_display = go.ammo;
    m.weapon_visual = weapon_visual;
    m.missile_sound = stages ? stages->optional_f10 : std::nullopt;
    m.caster = go.caster;
    m.attach = stages ? destination_point(stages->missile_attachment) : std::nullopt;
    m.spell = go.spell;
    m.speed = spell.speed;
    if (stages && stages->cast_kit != 0) {
        const sv::VisualKit* kit = catalog.kit(stages->cast_kit);
        // Set only when the merged cast kit exists and has an animation. A kit with just a sound
        // leaves it false.
        m.wait_release = kit && kit->anim.has_value();
    }
    return m;
}

void route_cast_visuals(engine::Commands commands, engine::MessageReader<CastEvent> casts,
                        engine::MessageReader<SpellGoTargets> gos, engine::MessageReader<KitPush> pushes,
                        KitSinks sinks, RouteWriters writers, engine::Option<engine::Res<SpellVisuals>> visuals,
                        engine::Option<engine::Res<ui_action::Spells>> spells, WeaponVisualSrc weapons,
                        engine::Query<engine::Entity, const quarnel_app::net::ObjectStore&, engine::Without<items::ItemObject>> units,
                        HeldSpells::Holds holds, engine::Query<engine::Entity> alive, engine::Local<ChannelMap> channels) {
    // All three readers are read before the resource check, so that messages arriving while a
    // catalog is absent are not left to play late.
    const auto push_list = pushes.read();
    const auto cast_list = casts.read();
    const auto go_list = gos.read();
    if (!visuals || !spells) return;
    detail::Router r{commands, sinks, writers, (*visuals)->catalog, (*spells)->catalog, weapons, HeldSpells(holds)};
    for (const KitPush* p : push_list) r.kit_push(*p);
    for (const CastEvent* ev : cast_list)
        if (alive.contains(ev->caster)) r.cast_event(*ev);
    for (const SpellGoTargets* go : go_list) r.spell_go(*go);

    auto& seen = channels->by_unit;
    for (const auto& [unit, store] : units) {
        const uint32_t now = store.fields.unit_channel_spell();
        const auto it = seen.find(unit);
        // Copied before the map is written, since inserting may rehash and invalidate the
        // iterator. A unit never seen counts as 0, so one that comes into view while channeling 30
        // goes from 0 to 30 and starts its kit.
        const uint32_t old = it == seen.end() ? 0 : it->second;
        if (old == now) continue;
        seen[unit] = now;
        r.channel(unit, old, now);
    }
    // Units that left the query are forgotten without stop messages, which keeps the map from
    // growing.
    std::erase_if(seen, [&](const auto& entry) { return !units.contains(entry.first); });
}

void add_visual_messages(engine::World& w) {
    w.add_message<CastEvent>();
    w.add_message<SpellGoTargets>();
    w.add_message<KitPush>();
    w.add_message<EmoteAnim>();
    w.add_message<WoundAnim>();
    w.add_message<BaseAnimRecompute>();
    w.add_message<SheathRequest>();
    w.add_message<SpellKitSound>();
    w.add_message<SpellKitShake>();
    w.add_message<SpellKitFx>();
    w.add_message<MissileSpawn>();
    w.add_message<ChainProcPlay>();
    w.add_message<AuraProc>();
    // The weapon trails and the ground effects read these and register them too.
    w.add_message<weapon_trail::TrailArm>();
    w.add_message<entities::dest_fx::GroundBurst>();
}

}  // namespace quarnel_app::creature_anim::spell_visual
