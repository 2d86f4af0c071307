/*
 * Derives effects from the state of units and corpses instead of from casts: loot sparkles,
 * level-up and mount flashes, the state kits of auras, and the replay of a morph spell's impact
 * kit. The loot and aura systems gather candidates from fresh objects and field changes, compare
 * them with a per-entity memory, and send messages for the differences. The morph works in two
 * steps: arm_morph_latch remembers the spell when an aura slot changes, and replay_morph_kit uses
 * it up when the unit's display is swapped. Memories are pruned of entities that are gone.
 */
#include "quarnel_app/game/creature_anim/state_kits.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::creature_anim::spell_visual {

namespace sv = quarnel_formats::spell_visual;

namespace state_detail {

inline constexpr uint32_t kApplyAuraEffect = 6, kShapeshiftAura = 36, kTransformAura = 56;

bool unit_or_player(const quarnel_app::net::FieldChanged& c) {
    return c.object_type == kTypeUnit || c.object_type == kTypePlayer;
}

// The candidates of one run, each once, in first-seen order.
struct Candidates {
    // The list keeps the order in which candidates came, and so the order of the messages; the set
    // only answers whether an entity is already in it.
    std::vector<engine::Entity> list;
    std::set<engine::Entity> seen;
    void add(engine::Entity e) {
        if (seen.insert(e).second) list.push_back(e);
    }
};

// The state kit of an aura spell: spell, stages and kit must exist, kit id not 0.
const sv::VisualKit* state_kit(const ui_action::Spells& spells, const sv::SpellVisualCatalog& catalog, uint32_t spell) {
    const auto* display = spells.get(spell);
    if (!display) return nullptr;
    const auto* stages = catalog.stages(display->visual);
    // Kit id 0 means the visual has no state kit, and it ends here without a catalog lookup.
    if (!stages || stages->state_kit == 0) return nullptr;
    return catalog.kit(stages->state_kit);
}

// One flash of a hard-coded effect at the unit's base for every change of a watched field.
template <class Accept>
void flash_on_field(engine::MessageReader<quarnel_app::net::FieldChanged>& changes, const SpellVisuals* visuals,
                    engine::MessageWriter<SpellKitFx>& fx, uint16_t field, const char* effect_name, const char* what,
                    Accept accept) {
    // Read before the catalog check, so that changes arriving while the visuals are absent do not
    // flash later.
    const auto read = changes.read();
    if (!visuals) return;
    for (const auto* c : read) {
        if (!unit_or_player(*c) || c->field != field || !accept(*c)) continue;
        const auto effect = visuals->catalog.hardcoded_effect(effect_name);
        if (!effect) continue;
        // The wording knows two cases, the level field and everything else, so a third watched
        // field would be logged as a poof.
        engine::log::debug("anim: {} {} → {}, {} ({})", what, c->old_value, c->new_value,
                           field == kFieldLevel ? "the ding flashes" : "the poof puffs", c->entity);
        // Spell 0 and the false flag make this a passing effect with no owner spell; nothing in
        // this code sends a Stop for it.
        fx.write(SpellKitFx{SpellKitFx::Play{{FxSlot{effect->path, effect->id, kSparklePoint}}, c->entity, 0, false, 0, 0}});
    }
}

}  // namespace state_detail

bool is_morph_spell(const quarnel_formats::spells::SpellDisplay& spell) {
    // The two arrays are parallel, and both values must match at the same index. Kind 6 with aura
    // 36 at index 0 counts; kind 6 with aura 8 at index 0 and kind 2 with aura 36 at index 1 does
    // not.
    for (size_t i = 0; i < spell.effect_kinds.size(); ++i)
        if (spell.effect_kinds[i] == state_detail::kApplyAuraEffect &&
            (spell.effect_aura_kinds[i] == state_detail::kShapeshiftAura || spell.effect_aura_kinds[i] == state_detail::kTransformAura))
            return true;
    return false;
}

// The result is sorted and free of duplicates, which arm_aura_state_fx needs for its binary
// searches. Slots 50, empty, 0, 12, 50 give 12, 50, so a spell present twice has one state kit,
// and losing one of the two stops nothing.
std::vector<uint32_t> aura_spells(const quarnel_app::net::ObjectFields& fields) {
    std::vector<uint32_t> out;
    for (const auto& id : fields.unit_aura_ids())
        if (id && *id != 0) out.push_back(*id);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<AuraNode> aura_nodes_of(const sv::VisualKit& kit) {
    std::vector<AuraNode> nodes;
    for (const auto& proc : kit.procs)
        if (proc)
            if (auto node = aura_visual::node_for(*proc)) nodes.push_back(std::move(*node));
    return nodes;
}

void arm_loot_fx(LootObjects objects, FreshObjects fresh, engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                 engine::Option<engine::Res<SpellVisuals>> visuals, engine::MessageWriter<SpellKitFx> fx,
                 engine::Local<std::set<engine::Entity>> sparkling,
                 engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials) {
    const auto read = changes.read();
    std::set<engine::Entity>& shown = *sparkling;
    // Without the catalog or its loot effect no sparkle starts or stops, but the pruning at the
    // end still runs.
    const auto art = visuals ? (*visuals)->catalog.loot_art_effect() : std::nullopt;
    if (art) {
        state_detail::Candidates candidates;
        // Changes read while the catalog was absent are gone, so its arrival or replacement looks
        // at all objects once. The shown set keeps those already sparkling from starting again.
        if ((*visuals).is_added() || (*visuals).is_changed()) {
            for (auto [e, store, unit] : objects) candidates.add(e);
        } else {
            for (auto [e] : fresh) candidates.add(e);
            for (const auto* c : read) {
                const bool unit_field = state_detail::unit_or_player(*c) &&
                                        (c->field == kFieldHealth || c->field == kFieldMaxHealth || c->field == kFieldDynamicFlags);
                const bool corpse_field = c->object_type == kTypeCorpse && c->field == kFieldCorpseFlags;
                if (unit_field || corpse_field) candidates.add(c->entity);
            }
        }
        for (const engine::Entity e : candidates.list) {
            const auto found = objects.get(e);
            // A candidate comes from a field change or the fresh query and need not be in the
            // objects query.
            if (!found) continue;
            const auto& [_, store, unit] = *found;
            const bool corpse = unit.kind == quarnel_app::net::EntityKind::Corpse;
            // A corpse needs just its lootable flag, a unit must also be dead. That is why health
            // and both other unit fields above make a unit a candidate: either half may arrive
            // last.
            const bool lootable = corpse ? store.fields.corpse_lootable() : store.fields.unit_is_dead() && store.fields.unit_lootable();
            // The insert runs only for a lootable entity and succeeds only the first time, so Play
            // is sent on the change alone. A later health change on the same body sends nothing;
            // once its flag clears, the erase succeeds and one Stop follows.
            if (lootable && shown.insert(e).second) {
                if (tutorials) (*tutorials).write(tutorial::TutorialEvent::trigger(kLootTutorial));
                fx.write(SpellKitFx{SpellKitFx::Play{
                    {FxSlot{art->path, art->id, kSparklePoint}}, e, kLootSparkleSpell, true, 0, uint8_t(corpse ? 0 : 2)}});
            } else if (!lootable && shown.erase(e)) {
                fx.write(SpellKitFx{SpellKitFx::Stop{e, kLootSparkleSpell, 0}});
            }
        }
    }
    // Entities that are gone get no Stop, they are just dropped from the set.
    std::erase_if(shown, [&](engine::Entity e) { return !objects.contains(e); });
}

void arm_level_up_fx(engine::MessageReader<quarnel_app::net::FieldChanged> changes, engine::Option<engine::Res<SpellVisuals>> visuals,
                     engine::MessageWriter<SpellKitFx> fx) {
    // Any change counts, whatever its direction.
    state_detail::flash_on_field(changes, visuals ? &**visuals : nullptr, fx, kFieldLevel, "HARDCODED Unit Level Up", "level",
                                 [](const auto&) { return true; });
}

// A change from 0 to 300 puffs, and so does a change from one mount to another, as only the new
// value is looked at.
void arm_mount_poof_fx(engine::MessageReader<quarnel_app::net::FieldChanged> changes, engine::Option<engine::Res<SpellVisuals>> visuals,
                       engine::MessageWriter<SpellKitFx> fx) {
    // Dismounting (a new display of 0) does not puff.
    state_detail::flash_on_field(changes, visuals ? &**visuals : nullptr, fx, kFieldMountDisplay, "HARDCODED Mount Poof",
                                 "mount display", [](const auto& c) { return c.new_value != 0; });
}

// Compares the auras remembered for each candidate with its current ones. Remembered 12, 50 and
// current 50, 80 stop 12, leave 50 alone and play the state kit of 80.
void arm_aura_state_fx(AuraObjects objects, FreshObjects fresh, engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                       engine::Option<engine::Res<SpellVisuals>> visuals, engine::Option<engine::Res<ui_action::Spells>> spells,
                       AuraKitSinks sinks, engine::Local<std::map<engine::Entity, std::vector<uint32_t>>> shown) {
    const auto read = changes.read();
    auto& remembered = *shown;
    if (visuals && spells) {
        const sv::SpellVisualCatalog& catalog = (*visuals)->catalog;
        const ui_action::Spells& table = **spells;
        state_detail::Candidates candidates;
        // The spell table and the visual catalog are both needed to find a kit, so the arrival or
        // change of either one looks at all objects again.
        if ((*visuals).is_added() || (*visuals).is_changed() || (*spells).is_added() || (*spells).is_changed()) {
            for (auto [e, store] : objects) candidates.add(e);
        } else {
            for (auto [e] : fresh) candidates.add(e);
            for (const auto* c : read)
                if (state_detail::unit_or_player(*c) && c->field >= kFieldFirstAura && c->field <= kFieldLastAuraFlags)
                    candidates.add(c->entity);
        }
        for (const engine::Entity e : candidates.list) {
            const auto found = objects.get(e);
            if (!found) continue;
            const std::vector<uint32_t> current = aura_spells(std::get<1>(*found).fields);
            const auto it = remembered.find(e);
            // A copy, because remembered is written at the end of the loop body. An entity seen
            // for the first time has an empty list, so all its auras count as new.
            const std::vector<uint32_t> previous = it == remembered.end() ? std::vector<uint32_t>{} : it->second;
            for (const uint32_t spell : previous) {
                if (std::binary_search(current.begin(), current.end(), spell)) continue;
                // The models and the aura nodes are stopped by entity and spell, without the kit.
                // The sound is stopped by its own id, so the kit has to be looked up again for it.
                sinks.fx.write(SpellKitFx{SpellKitFx::Stop{e, spell, 1}});
                sinks.auras.write(AuraProc{AuraProc::Reap{e, spell}});
                if (const auto* kit = state_detail::state_kit(table, catalog, spell); kit && kit->sound)
                    sinks.sounds.write(SpellKitSound{SpellKitSound::Stop{*kit->sound, e}});
            }
            // Follows the order of current and is therefore sorted too, as the next run's binary
            // search in it requires.
            std::vector<uint32_t> kept;
            for (const uint32_t spell : current) {
                if (std::binary_search(previous.begin(), previous.end(), spell)) {
                    kept.push_back(spell);
                    continue;
                }
                const auto* kit = state_detail::state_kit(table, catalog, spell);
                // A spell without a kit is not remembered. It gets no stop messages when it ends,
                // and it is tried again whenever the unit is next a candidate, for example after
                // the catalog changes.
                if (!kit) continue;
                auto slots = resolve_kit_effects(*kit, catalog);
                auto nodes = aura_nodes_of(*kit);
                // Has to come before the messages below, since they move slots and nodes away.
                if (slots.empty() && nodes.empty() && !kit->sound && !kit->anim) continue;
                // The two ones are the value that the Stop above also carries, and the life, which
                // is the same as that of a channel kit.
                if (!slots.empty()) sinks.fx.write(SpellKitFx{SpellKitFx::Play{std::move(slots), e, spell, true, 1, 1}});
                if (!nodes.empty()) sinks.auras.write(AuraProc{AuraProc::Arm{std::move(nodes), e, spell}});
                if (kit->sound) sinks.sounds.write(SpellKitSound{SpellKitSound::Play{*kit->sound, e}});
                if (kit->anim) sinks.bases.write(BaseAnimRecompute{e, *kit->anim});
                kept.push_back(spell);
            }
            remembered[e] = std::move(kept);
        }
    }
    std::erase_if(remembered, [&](const auto& entry) { return !objects.contains(entry.first); });
}

void arm_morph_latch(engine::Query<engine::Entity, engine::With<quarnel_app::net::ObjectStore>> units,
                     engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                     engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<MorphLatch> latch) {
    const auto read = changes.read();
    if (spells) {
        const auto morph = [&](uint32_t id) {
            const auto* spell = (*spells)->get(id);
            return spell && is_morph_spell(*spell);
        };
        for (const auto* c : read) {
            // The range ends at the last slot, short of the one in arm_aura_state_fx. There a
            // change only names the unit; here the field's values are themselves read as spell
            // ids.
            if (!state_detail::unit_or_player(*c) || c->field < kFieldFirstAura || c->field > kFieldLastAuraSlot) continue;
            // Both values are tested, so that losing a morph aura latches as well as gaining one.
            // A slot going from morph 40 to an ordinary 7 latches 40; from morph 40 to morph 55
            // the later entry, 55, stays.
            for (const uint32_t id : {c->old_value, c->new_value}) {
                if (!morph(id)) continue;
                engine::log::debug("anim: morph latch armed ({}, spell {})", c->entity, id);
                latch->by_unit[c->entity] = id;
            }
        }
    }
    // A unit that went before its display swapped would keep its latch for ever, and a later
    // entity taking its slot could replay a stranger's morph.
    if (std::any_of(latch.get().by_unit.begin(), latch.get().by_unit.end(), [&](const auto& l) { return !units.contains(l.first); }))
        std::erase_if(latch->by_unit, [&](const auto& l) { return !units.contains(l.first); });
}

void replay_morph_kit(engine::MessageReader<entities::DisplaySwapped> swaps, engine::Option<engine::Res<SpellVisuals>> visuals,
                      engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<MorphLatch> latch,
                      engine::ResMut<PlaySeq> seq, KitSinks sinks) {
    for (const auto* swap : swaps.read()) {
        // Looked up through get(); the writing access through the arrow is taken only once there
        // is an entry to remove.
        const auto it = latch.get().by_unit.find(swap->entity);
        if (it == latch.get().by_unit.end()) continue;
        // Copied out first, because the erase below invalidates the iterator.
        const uint32_t spell = it->second;
        // The latch is used up before the catalogs are checked, so a swap that cannot be played
        // does not leave its morph for a later, unrelated swap.
        latch->by_unit.erase(swap->entity);
        if (!visuals || !spells) continue;
        const sv::SpellVisualCatalog& catalog = (*visuals)->catalog;
        const auto* display = (*spells)->get(spell);
        const auto* stages = display ? catalog.stages(display->visual) : nullptr;
        // The replay uses the impact kit of the spell; its state kit is handled by
        // arm_aura_state_fx.
        const auto* kit = stages && stages->impact_kit != 0 ? catalog.kit(stages->impact_kit) : nullptr;
        if (!kit) continue;
        engine::log::debug("anim: morph replay ({}, spell {})", swap->entity, spell);
        // No cast supplies a sequence number here, so a new one is drawn, and only when a kit is
        // really played.
        play_kit(swap->entity, spell, *kit, kOneShotKit, seq->next(), catalog, sinks);
    }
}

}  // namespace quarnel_app::creature_anim::spell_visual
