/*
 * Splits a visual kit into messages for the systems that show its parts: animation, sound, shake,
 * chain, trail and attached effects. An impact goes through the same path up to twice, once for
 * its impact kit and once for its state kit. For ranged spells the kit may come from the weapon,
 * whose visual is looked up from the caster's fields by way of the item display catalog.
 */
#include <utility>

#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/display.hpp"

namespace quarnel_app::creature_anim::spell_visual {

namespace sv = quarnel_formats::spell_visual;

namespace detail {
// The served game's ranged slots: the creature's third virtual item, the player's eighteenth
// visible item.
inline constexpr uint8_t kVirtualRangedSlot = 2, kVisibleRangedSlot = 17;
}  // namespace detail

bool is_ranged(const quarnel_formats::spells::SpellDisplay& spell) { return (spell.attributes & kRangedAttribute) != 0; }
bool is_auto_repeat(const quarnel_formats::spells::SpellDisplay& spell) {
    return (spell.attributes_ex2 & kAutoRepeatAttribute) != 0;
}

// The index is unsigned, so this one bound is enough; past the end of the table there is no point.
std::optional<uint16_t> destination_point(uint32_t index) {
    if (index >= kDestinationPoints.size()) return std::nullopt;
    return kDestinationPoints[index];
}

std::vector<FxSlot> resolve_kit_effects(const sv::VisualKit& kit, const sv::SpellVisualCatalog& catalog) {
    std::vector<FxSlot> out;
    out.reserve(4);  // the kit's attached effects rarely number more
    for (const sv::AttachedEffect& e : kit.attached_effects()) {
        const std::string* path = catalog.effect_path(e.effect);
        // An effect without a path is left out, so the result can be shorter than the kit's own
        // list, or empty.
        if (!path) continue;
        // A negative attachment means none and must be caught before the cast, which would turn -1
        // into 65535.
        out.push_back(FxSlot{*path, e.effect, e.attachment < 0 ? kNoAttachment : uint16_t(e.attachment)});
    }
    return out;
}

void play_kit(engine::Entity unit, uint32_t spell, const sv::VisualKit& kit, const PlayOptions& options,
              uint64_t seq, const sv::SpellVisualCatalog& catalog, KitSinks& sinks) {
    if (kit.anim) {
        // A kit animation takes exactly one of three routes. Holding is tested first, so even a
        // wound animation becomes the base when the options ask for a hold.
        if (options.hold_anim) {
            sinks.bases.write(BaseAnimRecompute{unit, *kit.anim});
        } else if (is_wound_anim(*kit.anim)) {
            // Only the unit is passed on; the kit's own animation id serves just to choose this
            // route.
            sinks.wounds.write(WoundAnim{unit});
        } else {
            sinks.emotes.write(EmoteAnim{unit, seq, *kit.anim, false});
        }
    }
    if (options.sound && kit.sound) sinks.sounds.write(SpellKitSound{SpellKitSound::Play{*kit.sound, unit}});
    // Shake, chain and trail do not look at the options: whichever pass plays the kit, they go out
    // if it has them.
    if (kit.shake) sinks.shakes.write(SpellKitShake{SpellKitShake::OnUnit{*kit.shake, unit}});
    if (const auto chain = kit.chain_proc()) sinks.chains.write(ChainProcPlay{unit, spell, *chain});
    if (const auto trail = kit.trail_proc()) sinks.trails.write(weapon_trail::TrailArm{unit, *trail});
    if (options.effects) {
        auto slots = resolve_kit_effects(kit, catalog);
        // No message is sent when no path resolved, so the receiver gets no empty list from here.
        if (!slots.empty())
            sinks.fx.write(SpellKitFx{SpellKitFx::Play{std::move(slots), unit, spell, options.persistent, 0,
                                                       options.life}});
    }
}

void play_impact(engine::Entity unit, const ImpactRecord& impact, const quarnel_formats::spells::SpellCatalog& spells,
                 const sv::SpellVisualCatalog& catalog, KitSinks& sinks) {
    // Sent before the spell is looked up, so the unit flinches even when the catalog does not know
    // the spell.
    if (impact.wound) sinks.wounds.write(WoundAnim{unit});
    const auto* spell = spells.get(impact.spell);
    if (!spell) return;
    const sv::VisualStages* own = catalog.stages(spell->visual);
    // The impact kit of a ranged spell without one of its own is its weapon's; the state kit is
    // always the spell's.
    uint32_t impact_kit = own ? own->impact_kit : 0;
    // A spell without any stages counts as having impact kit 0 and can take the weapon's as well.
    // With 0 of its own and 40 on the weapon, 40 plays; with 12 of its own, 12 stays.
    if (is_ranged(*spell) && impact.weapon_visual) {
        if (const sv::VisualStages* weapon = catalog.stages(*impact.weapon_visual); weapon && impact_kit == 0)
            impact_kit = weapon->impact_kit;
    }
    const uint32_t state_kit = own ? own->state_kit : 0;
    // The passes are independent: one id in both places plays twice, each time with its own
    // options but with the same sequence number.
    const std::pair<uint32_t, PlayOptions> passes[] = {{impact_kit, kOneShotKit}, {state_kit, kStateKit}};
    for (const auto& [id, options] : passes) {
        if (id == 0) continue;
        if (const sv::VisualKit* kit = catalog.kit(id))
            play_kit(unit, impact.spell, *kit, options, impact.seq, catalog, sinks);
    }
}

// Gives none alike for an unknown spell, a spell without visual stages and stages that name no
// strike sound.
std::optional<uint32_t> held_strike_sound(const quarnel_formats::spells::SpellCatalog& spells,
                                          const sv::SpellVisualCatalog& catalog, uint32_t spell) {
    const auto* row = spells.get(spell);
    if (!row) return std::nullopt;
    const sv::VisualStages* stages = catalog.stages(row->visual);
    return stages ? stages->strike_sound : std::nullopt;
}

std::optional<uint32_t> ranged_weapon_visual(quarnel_app::net::EntityKind kind,
                                             const quarnel_protocol::messages::update_object::fields::ObjectFields& fields,
                                             const items::Items* items, quarnel_app::net::NetCommands* commands,
                                             const quarnel_formats::items::ItemDisplayCatalog* displays) {
    // A creature's fields hold the display id directly, while a player's hold an item entry that
    // must first be turned into one. Any other kind leaves this empty and ends with no visual.
    std::optional<uint32_t> display;
    if (kind == quarnel_app::net::EntityKind::Unit) {
        display = fields.unit_virtual_item_display(detail::kVirtualRangedSlot);
    } else if (kind == quarnel_app::net::EntityKind::Player) {
        const auto entry = fields.player_visible_item_entry(detail::kVisibleRangedSlot);
        // Entry 0 is an empty slot. If the item lookup has no answer, this call gives none.
        if (entry && *entry != 0 && items && commands) {
            if (const auto held = items->held(*entry, commands)) display = held->display_info_id;
        }
    }
    if (!display || *display == 0 || !displays) return std::nullopt;
    const auto* row = displays->get(*display);
    if (!row || row->spell_visual == 0) return std::nullopt;
    return row->spell_visual;
}

std::optional<uint32_t> WeaponVisualSrc::caster(engine::Entity unit) {
    const auto row = units.get(unit);
    if (!row) return std::nullopt;
    const quarnel_app::net::NetEntity* net_entity = std::get<1>(*row);
    const quarnel_app::net::ObjectStore& store = std::get<2>(*row);
    if (!net_entity) return std::nullopt;
    // May stay null: a player's weapon then resolves to nothing, while a creature's, which needs
    // no item lookup, still does.
    quarnel_app::net::NetCommands* sender = commands ? &**commands : nullptr;
    return ranged_weapon_visual(net_entity->kind, store.fields, items ? &(*items).get() : nullptr, sender,
                                displays ? &(*displays)->catalog : nullptr);
}

}  // namespace quarnel_app::creature_anim::spell_visual
