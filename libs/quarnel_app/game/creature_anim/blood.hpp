// Blood spurts: a melee hit that wounds a creature sprays blood from its chest, in front when the
// attacker stands before it and behind otherwise. The blood tables are read once at start-up;
// every timed swing impact then asks the spell-visual effects for one effect model on the victim.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/unit_blood.hpp"

namespace quarnel_app::creature_anim::blood {

// UnitBloodLevels and UnitBlood; absent when they could not be read, which disables the spurts.
struct BloodTables {
    quarnel_formats::unit_blood::BloodCatalog catalog;
};

// The served game's chest blood points, and the violence setting whose blood rows are shown.
inline constexpr uint16_t kFrontBloodPoint = 15, kBackBloodPoint = 16;
inline constexpr uint32_t kViolenceLevel = 2;
inline constexpr uint32_t kHitWounds = 0x2, kHitLarge = 0x2000;
inline constexpr uint32_t kVictimWound = 1, kVictimInterrupt = 4;

// Start-up: reads the blood tables through the world assets' archive chain.
void load_blood_tables(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Whether the attacker stands in the half-plane the victim faces (abeam counts as in front). A
// unit's model looks along its local -Z, so a victim of yaw φ faces (-sin φ, 0, -cos φ).
bool attacker_in_front(glm::vec3 victim, const glm::quat& victim_rotation, glm::vec3 attacker);

void blood_spurts(engine::MessageReader<SwingImpact> impacts, engine::MessageWriter<SpellKitFx> fx,
                  engine::Query<const engine::GlobalTransform&> transforms,
                  engine::Query<const net::NetEntity&> victims,
                  engine::Option<engine::Res<entities::Creatures>> creatures,
                  engine::Option<engine::Res<BloodTables>> tables,
                  engine::Option<engine::Res<spell_visual::SpellVisuals>> visuals);

}  // namespace quarnel_app::creature_anim::blood
