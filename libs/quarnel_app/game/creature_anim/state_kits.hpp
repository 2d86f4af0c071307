// Spell visual kits armed from the replicated state of objects rather than from casts: sparkles
// over what can be looted, the level-up flash, the mount puff, the state kit of every aura a unit
// carries (its models, its sound, its held animation and its opacity, tint and rate nodes) and the
// kit replayed when a shapeshift or transform swaps a unit's display.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/messages.hpp"
#include "quarnel_app/session/items/countdowns.hpp"
#include "quarnel_app/session/net/types.hpp"

namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::tutorial {
struct TutorialEvent;
}
namespace quarnel_formats::spells {
struct SpellDisplay;
}

namespace quarnel_app::creature_anim::spell_visual {

// The spell of the last shapeshift or transform aura that appeared on or left a unit and has not
// been replayed yet.
struct MorphLatch {
    std::map<engine::Entity, uint32_t> by_unit;
};

// The update fields these systems watch.
inline constexpr uint16_t kFieldHealth = 22, kFieldMaxHealth = 28, kFieldLevel = 34, kFieldCorpseFlags = 36,
                          kFieldFirstAura = 47, kFieldLastAuraSlot = 94, kFieldLastAuraFlags = 100,
                          kFieldMountDisplay = 133, kFieldDynamicFlags = 143;
inline constexpr uint8_t kTypeUnit = 3, kTypePlayer = 4, kTypeCorpse = 7;
// The sparkles sit at the base of what is looted.
inline constexpr uint16_t kSparklePoint = 19;
// The tutorial a body that becomes lootable asks for.
inline constexpr uint32_t kLootTutorial = 6;

// Any of the spell's three effects applies a shapeshift (36) or transform (56) aura.
[[nodiscard]] bool is_morph_spell(const quarnel_formats::spells::SpellDisplay& spell);
// The nonzero aura spells of the 48 slots, ascending, each once.
[[nodiscard]] std::vector<uint32_t> aura_spells(const quarnel_app::net::ObjectFields& fields);
// The kit's character procedures as aura nodes, in order; procedures that give none are dropped.
[[nodiscard]] std::vector<AuraNode> aura_nodes_of(const quarnel_formats::spell_visual::VisualKit& kit);

using LootObjects = engine::Query<engine::Entity, const quarnel_app::net::ObjectStore&, const quarnel_app::net::NetEntity&>;
using FreshObjects = engine::Query<engine::Entity, engine::Added<quarnel_app::net::ObjectStore>, engine::Without<items::ItemObject>>;
// Sparkles over what became lootable, stopped when it no longer is; each new sparkle also asks for
// the looting tutorial when the tutorial messages are registered.
void arm_loot_fx(LootObjects objects, FreshObjects fresh, engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                 engine::Option<engine::Res<SpellVisuals>> visuals, engine::MessageWriter<SpellKitFx> fx,
                 engine::Local<std::set<engine::Entity>> sparkling,
                 engine::Option<engine::MessageWriter<quarnel_app::tutorial::TutorialEvent>> tutorials);

void arm_level_up_fx(engine::MessageReader<quarnel_app::net::FieldChanged> changes, engine::Option<engine::Res<SpellVisuals>> visuals,
                     engine::MessageWriter<SpellKitFx> fx);
void arm_mount_poof_fx(engine::MessageReader<quarnel_app::net::FieldChanged> changes, engine::Option<engine::Res<SpellVisuals>> visuals,
                       engine::MessageWriter<SpellKitFx> fx);

using AuraObjects = engine::Query<engine::Entity, const quarnel_app::net::ObjectStore&, engine::Without<items::ItemObject>>;
// Writers of the aura state kits: models, nodes, sounds and held animations.
struct AuraKitSinks {
    engine::MessageWriter<SpellKitFx> fx;
    engine::MessageWriter<AuraProc> auras;
    engine::MessageWriter<SpellKitSound> sounds;
    engine::MessageWriter<BaseAnimRecompute> bases;
    using bundle = engine::Bundle<engine::MessageWriter<SpellKitFx>, engine::MessageWriter<AuraProc>,
                                  engine::MessageWriter<SpellKitSound>, engine::MessageWriter<BaseAnimRecompute>>;
};
void arm_aura_state_fx(AuraObjects objects, FreshObjects fresh, engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                       engine::Option<engine::Res<SpellVisuals>> visuals, engine::Option<engine::Res<ui_action::Spells>> spells,
                       AuraKitSinks sinks, engine::Local<std::map<engine::Entity, std::vector<uint32_t>>> shown);

// Latches the morph spells leaving and entering aura slots; a unit that is gone loses its latch.
void arm_morph_latch(engine::Query<engine::Entity, engine::With<quarnel_app::net::ObjectStore>> units,
                     engine::MessageReader<quarnel_app::net::FieldChanged> changes,
                     engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<MorphLatch> latch);

void replay_morph_kit(engine::MessageReader<entities::DisplaySwapped> swaps, engine::Option<engine::Res<SpellVisuals>> visuals,
                      engine::Option<engine::Res<ui_action::Spells>> spells, engine::ResMut<MorphLatch> latch,
                      engine::ResMut<PlaySeq> seq, KitSinks sinks);

}  // namespace quarnel_app::creature_anim::spell_visual
