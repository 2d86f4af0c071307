/*
 * Turns missile sound messages into kit playback: a play request starts a looping sound owned by
 * the missile, and a stop request ends what that missile owns. The plugin registers the message
 * type and a system in the Present stage. That system first checks that there are messages and
 * that kits and assets exist, then passes the messages on to the handler. Requests are worked
 * through in order, so a stop also ends a play that came before it in the same batch.
 */
#include "quarnel_app/game/sound/missile.hpp"

#include <type_traits>
#include <variant>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/entities/missile.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound::missile {

using entities::missile::MissileSound;

void handle_missile_sounds(kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
                           const SoundConfig& config, glm::vec3 listener, const std::vector<const MissileSound*>& requests) {
    for (const MissileSound* request : requests) {
        if (const auto* stop = std::get_if<MissileSound::Stop>(&request->v)) {
            kit::stop_source(output, stop->missile);
            continue;
        }
        // Two kinds of request are handled, Stop above and Play here; std::get would throw if the
        // variant held anything else.
        const auto& play = std::get<MissileSound::Play>(request->v);
        kit::KitPlayOptions options;
        // Owned and looping, the channel follows the missile's transform until the stop.
        options.source = play.missile;
        options.force_loop = true;
        auto result = kit::play_kit_ext(kits, assets, output, config, listener, kit::KitRef::id(play.sound), play.from,
                                        kit::SoundCategory::Sfx, options);
        // A kit that cannot play costs only its own sound: the failure is logged and the loop goes
        // on to the next request.
        if (!result) engine::log::warn("missile flight sound {}: {}", play.sound, result.error());
    }
}

namespace {

void route_missile_sounds(engine::MessageReader<MissileSound> messages, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                          engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                          engine::NonSendMut<SoundOutput> output, engine::Res<SoundConfig> config,
                          engine::Res<AudioListener> listener) {
    // Without game data the requests stay unread.
    if (messages.is_empty() || !kits || !assets) return;
    handle_missile_sounds((*kits).edit(), **assets, output.edit(), *config, listener->position, messages.read());
}

}  // namespace

void plugin(engine::App& app) {
    // A message queue that is already registered is left as it is, so another plugin may have
    // added it earlier.
    if (!app.world().has_resource<engine::Messages<MissileSound>>()) app.add_message<MissileSound>();
    app.add_systems(engine::Update, engine::system<&route_missile_sounds>("sound::missile::route_missile_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::missile
