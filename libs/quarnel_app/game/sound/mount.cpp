/*
 * Picks dismounts out of the field-change messages and plays a kit at each unit's position, heard
 * from the listener. The system checks its resources, reads the messages past its own cursor
 * through is_dismount, and then plays one kit for each match. Registration puts it in the Present
 * stage.
 */
#include "quarnel_app/game/sound/mount.hpp"

#include <string>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::mount {

bool is_dismount(const net::FieldChanged& change) {
    // The type is tested along with the field because an index has its meaning only within an
    // object type's layout. For a unit, 2404 to 0 passes and 0 to 2404 does not.
    return (change.object_type == 3 || change.object_type == 4) && change.field == MOUNT_DISPLAY_FIELD &&
           change.new_value == 0;
}

void dismount_sounds(engine::World& w, engine::Local<DismountMemory> memory) {
    const auto* messages = w.res<engine::Messages<net::FieldChanged>>();
    if (!messages) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    const auto* config = w.res<SoundConfig>();
    const auto* listener = w.res<AudioListener>();
    // This return comes before the read, so the cursor does not move past messages that arrive
    // while a resource is missing.
    if (!w.res<kit::SoundKits>() || !assets || !w.non_send_mut<SoundOutput>() || !config || !listener) return;
    std::vector<net::FieldChanged> dismounts;
    for (const auto* m : messages->read(memory->changes))
        if (is_dismount(*m)) dismounts.push_back(*m);
    // Only a frame with a dismount touches the kits and the channels.
    if (dismounts.empty()) return;
    auto* kits = w.res_mut<kit::SoundKits>();
    auto* output = w.non_send_mut<SoundOutput>();
    for (const auto& change : dismounts) {
        // The entity may have despawned since its message was written, so it is checked before its
        // transform is looked up.
        if (!w.alive(change.entity)) continue;
        const auto* transform = w.get<engine::Transform>(change.entity);
        if (!transform) continue;
        engine::log::debug("dismount kit on {}v{} (was mount {})", change.entity.index, change.entity.gen, change.old_value);
        auto played = kit::play_kit_ext(*kits, *assets, *output, *config, listener->position,
                                        kit::KitRef::name(std::string(DISMOUNT_KIT)), transform->translation,
                                        kit::SoundCategory::Sfx, {});
        // A failed kit is only logged, and the remaining dismounts still play.
        if (!played) engine::log::warn("dismount kit ({}): {}", DISMOUNT_KIT, played.error());
    }
}

void plugin(engine::App& app) {
    // Another plugin may have added this message type already, so it is added only when its
    // resource is absent.
    if (!app.world().has_resource<engine::Messages<net::FieldChanged>>()) app.add_message<net::FieldChanged>();
    app.add_systems(engine::Update, engine::system<&dismount_sounds>("sound::mount::dismount_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::mount
