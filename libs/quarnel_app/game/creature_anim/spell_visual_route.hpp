// Spell visual routing: the cast events, spell-go targets, kit pushes and channel spells of units
// become the kit messages of the effect models, sounds, shakes, chain beams, missiles, ground
// bursts and weapon trails, and the casters' held cast animations. Runs first in the animation
// chain, so that everything it writes is read in the same frame by the entity visuals.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/dest_fx.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}

namespace quarnel_app::creature_anim::spell_visual {

// The model of a missile whose effect has no path.
inline constexpr std::string_view kMissingMissileModel = "Spells\\ErrorCube.mdx";

// Start-up: reads the spell visual tables through the world assets' archive chain and inserts
// `SpellVisuals`; a missing table is warned about once and leaves every spell visual off.
void load_spell_visuals(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// The last channel spell seen on each unit (0 for none), kept between frames.
struct ChannelMap {
    std::unordered_map<engine::Entity, uint32_t> by_unit;
};

// The spell a unit holds in its cast animation, as this run's queued CastHold insertions (some
// spell) and removals (none) leave it; the unit's CastHold component answers only for units this
// run has not touched, because queued commands apply after the system.
class HeldSpells {
public:
    using Holds = engine::Query<engine::Entity, const CastHold&>;
    explicit HeldSpells(const Holds& holds) : holds_(holds) {}
    [[nodiscard]] std::optional<uint32_t> held(engine::Entity unit) const;
    void hold(engine::Entity unit, uint32_t spell) { queued_[unit] = spell; }
    void release(engine::Entity unit) { queued_[unit] = std::nullopt; }

private:
    const Holds& holds_;
    std::unordered_map<engine::Entity, std::optional<uint32_t>> queued_;
};

// The further writers of the routing beyond the kit sinks.
struct RouteWriters {
    engine::MessageWriter<SheathRequest> sheaths;
    engine::MessageWriter<MissileSpawn> missiles;
    engine::MessageWriter<entities::dest_fx::GroundBurst> bursts;
    using bundle = engine::Bundle<engine::MessageWriter<SheathRequest>, engine::MessageWriter<MissileSpawn>,
                                  engine::MessageWriter<entities::dest_fx::GroundBurst>>;
};

// The stages of a spell-go's visual with the caster's ranged weapon's merged in: the weapon stands
// in for a spell without stages (its area effect excepted) and fills the cast kit, missile,
// destination attachment and flight sound the spell leaves empty.
[[nodiscard]] std::optional<quarnel_formats::spell_visual::VisualStages> merged_go_stages(
    const quarnel_formats::spell_visual::VisualStages* own, const quarnel_formats::spell_visual::VisualStages* weapon);

// The missile request of a spell-go whose spell flies; none when it has neither targets nor a
// destination.
[[nodiscard]] std::optional<MissileSpawn> missile_for(const SpellGoTargets& go,
                                                      const quarnel_formats::spells::SpellDisplay& spell,
                                                      const std::optional<quarnel_formats::spell_visual::VisualStages>& stages,
                                                      std::optional<uint32_t> weapon_visual,
                                                      const quarnel_formats::spell_visual::SpellVisualCatalog& catalog);

void route_cast_visuals(engine::Commands commands, engine::MessageReader<CastEvent> casts,
                        engine::MessageReader<SpellGoTargets> gos, engine::MessageReader<KitPush> pushes,
                        KitSinks sinks, RouteWriters writers, engine::Option<engine::Res<SpellVisuals>> visuals,
                        engine::Option<engine::Res<ui_action::Spells>> spells, WeaponVisualSrc weapons,
                        engine::Query<engine::Entity, const quarnel_app::net::ObjectStore&, engine::Without<items::ItemObject>> units,
                        HeldSpells::Holds holds, engine::Query<engine::Entity> alive, engine::Local<ChannelMap> channels);

// Registers the messages the routing and the kit plays read and write: the casts and kit pushes
// in, the animation requests and the kit messages out (a second registration is the same one).
void add_visual_messages(engine::World& w);

}  // namespace quarnel_app::creature_anim::spell_visual
