// The ambient emitter pool: props that carry the same looping kit (rows of torches, braziers,
// machinery, a game object's hum) share one slot, and the slot plays its kit once, as one looping
// voice at the registered prop nearest to the listener. At most four slots sound at once; a voice
// that loses its place or its last prop fades out over three seconds.
//
// Registrations come from the animation-event sounds (world doodads) and the game-object sounds;
// the pool itself releases every entity that loses its doodad animation host or its game-object
// animation, despawns included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_world::doodad_anim {
struct DoodadAnimHost;
}
namespace quarnel_app::world_touch {
struct GoAnim;
}
namespace quarnel_app::sound {
struct SoundOutput;
struct SoundConfig;
struct AudioListener;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}

namespace quarnel_app::sound::emitter_pool {

inline constexpr std::size_t POOL_SLOTS = 32;
inline constexpr std::size_t SLOT_RECORDS = 256;
inline constexpr std::size_t SOUNDING_SLOTS = 4;
inline constexpr float FADE_SECONDS = 3.0f;

// Marks the entities the pool spawns to carry its voices: the marker and a Transform only.
struct PoolEmitter {};

// One registered prop and where it stands (engine coordinates).
struct Record {
    engine::Entity entity;
    glm::vec3 position{0.0f};
};

// One slot: every prop of one kit, in registration order. Kit 0 is a free slot.
struct Entry {
    std::vector<Record> records;
    std::optional<engine::Entity> emitter;
    std::uint32_t kit = 0;
    // The kit has no SoundEntries row: the slot never plays until it is freed.
    bool silenced = false;

    // The record nearest to `point` (squared distance; the earlier record wins a tie), none when empty.
    [[nodiscard]] std::optional<glm::vec3> nearest(glm::vec3 point) const;
};

// A voice on its way out; its level falls by the frame's seconds over FADE_SECONDS.
struct Fading {
    engine::Entity emitter;
    std::uint32_t kit = 0;
    float level = 1.0f;
};

// One serviced slot of a pump: its kit and whether its voice sounds.
struct Serviced {
    std::uint32_t kit = 0;
    bool sounding = false;
    bool operator==(const Serviced&) const = default;
};

struct AmbientEmitterPool {
    std::array<Entry, POOL_SLOTS> entries;
    std::unordered_map<engine::Entity, std::size_t> by_entity;
    std::vector<Fading> fading;
    // Kits a warning of the pool was logged for; only grows.
    std::unordered_set<std::uint32_t> reported;
    // The previous pump's summary, kept to log only its changes.
    std::vector<Serviced> last_serviced;
    std::vector<std::uint32_t> last_withheld;

    // Registers (or moves) a prop of a kit. `listener` decides which prop a full slot gives up.
    // (`register` itself is a reserved word.)
    void register_prop(engine::Entity entity, std::uint32_t kit, glm::vec3 position, glm::vec3 listener);
    // Withdraws a prop; an unknown entity is ignored. A slot left without props is freed and its
    // voice fades out.
    void release(engine::Entity entity);
};

// Module-level forms of the two operations.
void register_prop(AmbientEmitterPool& pool, engine::Entity entity, std::uint32_t kit, glm::vec3 position,
                   glm::vec3 listener);
void release(AmbientEmitterPool& pool, engine::Entity entity);
// Like register_prop, but a prop registered already keeps its slot and kit and only moves.
void register_keeping_first(AmbientEmitterPool& pool, engine::Entity entity, std::uint32_t kit, glm::vec3 position,
                            glm::vec3 listener);

// The debug line of a pump's summary; `name` gives a kit's SoundEntries name, none when it has no row.
using KitNamer = std::optional<std::string> (*)(const void* context, std::uint32_t kit);
[[nodiscard]] std::string summary_line(const std::vector<Serviced>& serviced, const std::vector<std::uint32_t>& withheld,
                                       std::size_t entitled, std::size_t fading, KitNamer name, const void* context);

// Releases every entity whose DoodadAnimHost or GoAnim was removed (despawns included).
void release_emitters_on_despawn(engine::RemovedComponents<quarnel_world::doodad_anim::DoodadAnimHost> hosts,
                                 engine::RemovedComponents<world_touch::GoAnim> objects,
                                 engine::Option<engine::ResMut<AmbientEmitterPool>> pool);

using PoolEmitters = engine::Query<engine::Entity, engine::Mut<engine::Transform>, engine::With<PoolEmitter>>;
// Once a frame: the fades, the silencing of unknown kits and the service of the slots in index
// order, at most four sounding.
void pump_emitters(engine::Option<engine::ResMut<AmbientEmitterPool>> pool, PoolEmitters emitters,
                   engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                   engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                   engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<SoundConfig>> config,
                   engine::Option<engine::Res<AudioListener>> listener, engine::Commands commands);

// Inserts the pool unless present; Update, WorldStage::Present: release_emitters_on_despawn before
// pump_emitters; pump_emitters after the animation-event and game-object sounds and before the kit
// player's pump_channels.
void add_pool(engine::App& app);

}  // namespace quarnel_app::sound::emitter_pool
