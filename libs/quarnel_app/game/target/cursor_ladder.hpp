// The world cursor's ladder: which of the hovered unit, corpse and game object is in front, and the
// fixed rules over its replicated fields (reactions, NPC services, death and loot state, object type,
// flags and lock) that pick the cursor the player sees and whether it shows its unable variant.
#pragma once

#include <functional>
#include <optional>

#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/target/cursor_mode.hpp"
#include "quarnel_app/game/target/lock.hpp"
#include "quarnel_app/game/target/state.hpp"

namespace quarnel_formats::lock_type {
class LockTypeCatalog;
}
namespace quarnel_app::go_templates {
struct GoTemplate;
}

namespace quarnel_app::target::cursor_mode {

// Squared reaches of the ladder.
inline constexpr float kInteractReach2 = 30.864f;   // about 5.56 yards
inline constexpr float kAttackReach2 = 109.2025f;   // 10.45 yards
inline constexpr float kLootReach2 = 25.0f;         // 5 yards
inline constexpr float kFishingReach2 = 10000.0f;   // 100 yards
inline constexpr float kChairReach2 = 9.0f;         // 3 yards

// What the ladder reads of one hovered entity: where it stands, its update fields and, for a game
// object, its animation's local state override.
struct TargetView {
    glm::vec3 position{0};
    const lock::ObjectFields* store = nullptr;
    std::optional<uint32_t> anim_state;
};

// Everything the ladder reads besides the two hover resources. The reaction ladder's answers and
// the game-object reaction come in as functions, so the ladder stays a pure rule over values.
struct CursorInputs {
    // The player: his transform's translation and store, the auto-interact switch, a possessed unit
    // and lost control.
    std::optional<glm::vec3> player_position;
    const lock::ObjectFields* player = nullptr;
    bool auto_interact = false;
    std::optional<uint64_t> possessed;
    bool control_lost = false;

    std::function<std::optional<TargetView>(engine::Entity)> target;
    std::function<bool(const lock::ObjectFields& unit)> can_interact;
    std::function<bool(const lock::ObjectFields& unit)> can_attack;
    // A game object's reaction toward the player; nothing when it cannot be told.
    std::function<std::optional<uint8_t>(const lock::ObjectFields& object)> go_reaction;

    // Game objects: the template of a GUID, whether it is the player's channel object, whether it
    // is a meeting stone the player is queued at; the lock and lock-type catalogs and the ladder's
    // inputs.
    std::function<const go_templates::GoTemplate*(uint64_t guid)> go_template;
    std::function<bool(uint64_t guid)> own_channel;
    std::function<bool(uint64_t guid)> queued_stone;
    const quarnel_formats::lock::LockCatalog* locks = nullptr;
    const quarnel_formats::lock_type::LockTypeCatalog* lock_types = nullptr;
    lock::LockInputs lock_inputs;

    // Units and corpses: a unit's quest status, the auto-loot setting, either shift key down, the
    // object whose loot window is open, and the learned skinning and insignia abilities.
    std::function<std::optional<uint8_t>(uint64_t guid)> quest_status;
    bool auto_loot = false;
    bool shift = false;
    std::optional<uint64_t> loot_latch;
    bool knows_skinning = false;
    bool knows_insignia = false;
};

struct Classified {
    bool unable = false;
    CursorKind kind = CursorKind::Point;
    bool fork = false;
    bool operator==(const Classified&) const = default;
};

// Whether the player can start an attack now: not dead or a ghost, not mounted, not pacified and in
// control.
bool player_attack_legs(const lock::ObjectFields& player, bool control_lost);

// The ladder: which of the hovered unit, corpse and object is in front, then the rules for it.
Classified classify(const CursorInputs& inputs, const Hovered& hovered, const HoveredObject& object);

// Writes the cursor and the fork only when they differ from the stored ones.
void publish(const Classified& c, WorldCursor& cursor, AttackFork& fork, bool& cursor_changed, bool& fork_changed);

struct CursorSources;

// The chain's element after the object hover: gathers the inputs, classifies and publishes on change.
void classify_cursor(engine::Res<Hovered> hovered, engine::Res<HoveredObject> object, CursorSources sources,
                     engine::ResMut<WorldCursor> cursor, engine::ResMut<AttackFork> fork);

}  // namespace quarnel_app::target::cursor_mode
