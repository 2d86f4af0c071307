// The game-object sounds: each game-object display names up to ten sound kits, its slots; the
// model's events "$GO0" to "$GO5" and "$GC0" to "$GC3" play the kit of the matching slot at the
// event. A looping slot kit goes to the ambient emitter pool, which keeps one loop per object
// until the object's animation state changes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::creature_anim::events {
struct AnimSoundEvent;
}
namespace quarnel_app::go_anim {
struct GoStateDispatch;
}
namespace quarnel_app::net {
struct NetEntity;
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
struct AmbientEmitterPool;
}

namespace quarnel_app::sound::gameobject {

// Display id → the ten slot kits, for the displays with at least one.
struct GoSounds {
    quarnel_formats::gameobjects::GameObjectSounds table;
};

// "$GO0".."$GO5" are slots 0..5, "$GC0".."$GC3" slots 6..9; compared byte by byte.
[[nodiscard]] std::optional<std::size_t> slot_of(const std::array<uint8_t, 4>& tag);

void load_go_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

using GoEntities = engine::Query<const net::NetEntity&, const engine::GlobalTransform&>;
// Each frame: a state change releases the object's pool loop; then the slot events of game objects.
void go_display_sounds(engine::MessageReader<go_anim::GoStateDispatch> states,
                       engine::MessageReader<creature_anim::events::AnimSoundEvent> events, GoEntities objects,
                       engine::Option<engine::Res<GoSounds>> sounds, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                       engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                       engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Option<engine::Res<SoundConfig>> config,
                       engine::Option<engine::Res<AudioListener>> listener,
                       engine::Option<engine::ResMut<emitter_pool::AmbientEmitterPool>> pool,
                       engine::Local<std::unordered_set<uint32_t>> reported);

// Startup after AssetSet: load_go_sounds; Update, WorldStage::Present: go_display_sounds.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::gameobject
