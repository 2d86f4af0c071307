// The spell visuals of the running program: the catalogs (visuals, kits, effect models, chain
// effects) read at start-up, and the one place that turns a kit into the messages of the effect
// models, sounds, shakes, chain beams, weapon trails and animations (`play_kit`), a spell's impact
// on a struck unit into its wound reaction, impact kit and state kit (`play_impact`), and a
// caster's ranged weapon into its spell visual. The routing of casts onto these is
// spell_visual_route.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/weapon_trail/messages.hpp"
#include "quarnel_formats/spell_visual.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
struct SpellDisplay;
}  // namespace quarnel_formats::spells

namespace quarnel_app::creature_anim::spell_visual {

struct SpellVisuals {
    quarnel_formats::spell_visual::SpellVisualCatalog catalog;

    const quarnel_formats::spell_visual::SpellVisualCatalog& operator*() const { return catalog; }
    const quarnel_formats::spell_visual::SpellVisualCatalog* operator->() const { return &catalog; }
};

// Spell attribute bits the visuals read: the first word's "uses the ranged weapon", the third's
// auto-repeat.
inline constexpr uint32_t kRangedAttribute = 0x2, kAutoRepeatAttribute = 0x20;
[[nodiscard]] bool is_ranged(const quarnel_formats::spells::SpellDisplay& spell);
[[nodiscard]] bool is_auto_repeat(const quarnel_formats::spells::SpellDisplay& spell);

// A spell visual's destination attachment index 0-10 on its targets (missiles and chain beams);
// none beyond the table.
inline constexpr std::array<uint16_t, 11> kDestinationPoints = {20, 34, 19, 21, 22, 17, 23, 24, 25, 15, 16};
[[nodiscard]] std::optional<uint16_t> destination_point(uint32_t index);

// The animation ids that are wound reactions rather than emotes.
[[nodiscard]] constexpr bool is_wound_anim(uint16_t id) { return id >= 8 && id <= 10; }

// The eight message writers every kit play goes through; a system lists it as one parameter.
struct KitSinks {
    engine::MessageWriter<EmoteAnim> emotes;
    engine::MessageWriter<WoundAnim> wounds;
    engine::MessageWriter<SpellKitSound> sounds;
    engine::MessageWriter<SpellKitFx> fx;
    engine::MessageWriter<ChainProcPlay> chains;
    engine::MessageWriter<SpellKitShake> shakes;
    engine::MessageWriter<weapon_trail::TrailArm> trails;
    engine::MessageWriter<BaseAnimRecompute> bases;
    using bundle = engine::Bundle<engine::MessageWriter<EmoteAnim>, engine::MessageWriter<WoundAnim>,
                                  engine::MessageWriter<SpellKitSound>, engine::MessageWriter<SpellKitFx>,
                                  engine::MessageWriter<ChainProcPlay>, engine::MessageWriter<SpellKitShake>,
                                  engine::MessageWriter<weapon_trail::TrailArm>,
                                  engine::MessageWriter<BaseAnimRecompute>>;
};

// How one kit is played: whether its effect models and its sound go out, whether its animation is
// held as the unit's base animation instead of played once, and what the model play carries.
struct PlayOptions {
    bool effects = true;
    bool sound = true;
    bool hold_anim = false;
    bool persistent = false;
    uint8_t life = 0;
};
// Kit pushes, cast kits, morph replays and impact kits.
inline constexpr PlayOptions kOneShotKit{};
// The state kit of an impact: its animation held, its sound, no models.
inline constexpr PlayOptions kStateKit{false, true, true, false, 1};

// A spell's impact on one struck unit.
struct ImpactRecord {
    std::optional<uint32_t> weapon_visual;  // the caster's ranged weapon's spell visual
    uint64_t seq = 0;                       // for the one-shot animation
    uint32_t spell = 0;
    bool wound = false;  // play the wound reaction first
};

// The kit's effects that have a model path, in slot order, each on its attachment point (65535
// for the unattached effect).
[[nodiscard]] std::vector<FxSlot> resolve_kit_effects(const quarnel_formats::spell_visual::VisualKit& kit,
                                                      const quarnel_formats::spell_visual::SpellVisualCatalog& catalog);

// Writes, in order: the animation (held base, wound reaction or one-shot), the sound, the shake,
// the chain beam, the weapon trail and the effect models.
void play_kit(engine::Entity unit, uint32_t spell, const quarnel_formats::spell_visual::VisualKit& kit,
              const PlayOptions& options, uint64_t seq,
              const quarnel_formats::spell_visual::SpellVisualCatalog& catalog, KitSinks& sinks);

// The wound reaction when asked, then the impact kit (the ranged weapon's when a ranged spell has
// none of its own) and the spell's state kit.
void play_impact(engine::Entity unit, const ImpactRecord& impact,
                 const quarnel_formats::spells::SpellCatalog& spells,
                 const quarnel_formats::spell_visual::SpellVisualCatalog& catalog, KitSinks& sinks);

// The strike sound of the spell's visual, if it has one.
[[nodiscard]] std::optional<uint32_t> held_strike_sound(const quarnel_formats::spells::SpellCatalog& spells,
                                                        const quarnel_formats::spell_visual::SpellVisualCatalog& catalog,
                                                        uint32_t spell);

// The spell visual of a unit's ranged weapon: a creature's virtual ranged item display, a player's
// visible ranged item (asking the server once for a template it lacks). None for other kinds.
[[nodiscard]] std::optional<uint32_t> ranged_weapon_visual(
    quarnel_app::net::EntityKind kind, const quarnel_protocol::messages::update_object::fields::ObjectFields& fields,
    const items::Items* items, quarnel_app::net::NetCommands* commands, const quarnel_formats::items::ItemDisplayCatalog* displays);

// The lookup of a caster's ranged weapon visual as a system parameter.
struct WeaponVisualSrc {
    using Units = engine::Query<engine::Entity, engine::Opt<const quarnel_app::net::NetEntity>, const quarnel_app::net::ObjectStore&,
                                engine::Without<items::ItemObject>>;
    engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    Units units;
    using bundle = engine::Bundle<engine::Option<engine::ResMut<quarnel_app::net::NetCommands>>,
                                  engine::Option<engine::Res<items::Items>>,
                                  engine::Option<engine::Res<entities::ItemDisplays>>, Units>;

    [[nodiscard]] std::optional<uint32_t> caster(engine::Entity unit);
};

}  // namespace quarnel_app::creature_anim::spell_visual
