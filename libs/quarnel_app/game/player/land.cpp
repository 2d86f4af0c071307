/*
 * Switches free flight and runs the landing that ends it. `land_here` gathers the frame's
 * messages, camera and map into a `LandFrame`, and `land_step` decides on that alone. The deadline
 * in the memo is the whole state of a landing: set when the command goes out, cleared by an
 * arrival or by running out.
 */
#include "quarnel_app/game/player/land.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_world/modkeys.hpp"

namespace quarnel_app::player::land {

std::string go_command(glm::vec3 camera, std::optional<uint32_t> map) {
    // The camera is in engine axes, so it is converted before being printed. A result of (1, 2, 3)
    // on map 0 reads ".go xyz 1.00 2.00 3.00 0"; without a map the last number is left off.
    const glm::vec3 g = served_position(camera);
    if (map) return fmt::format(".go xyz {:.2f} {:.2f} {:.2f} {}", g.x, g.y, g.z, *map);
    return fmt::format(".go xyz {:.2f} {:.2f} {:.2f}", g.x, g.y, g.z);
}

void land_step(Player& p, LandingMemo& memo, const LandFrame& f, quarnel_app::net::NetCommands* commands) {
    // Arrival is tested before the timeout, so a teleport seen in the first frame past the
    // deadline still lands. After a timeout the deadline is gone, and a later teleport no longer
    // ends free flight.
    if (memo.deadline && f.arrived) {
        memo.deadline.reset();
        p.free_fly = false;
        engine::log::info("land: arrived — third-person control is back");
    } else if (memo.deadline && f.now > *memo.deadline) {
        memo.deadline.reset();
        engine::log::warn(
            "land: no teleport came back within {}s — the `.go xyz` was refused (GM rights? coordinates off the "
            "map?). Still free-flying.",
            kLandingWaitSeconds);
    }
    // Reached after the arrival above, so an ask in the frame of the teleport finds free flight
    // already off and gets the hint.
    if (!f.asked) return;
    if (p.inactive) {
        engine::log::info("land: not in the world yet — nothing to land");
        return;
    }
    if (!p.free_fly) {
        engine::log::info("land: not free-flying — press {}+F, fly somewhere, then land", "Ctrl+Shift");
        return;
    }
    if (!f.camera) return;
    const std::string text = go_command(*f.camera, f.map);
    engine::log::info("land: {}", text);
    if (commands)
        commands->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::Chat>(quarnel_app::net::ChatKind::Say, std::nullopt, text,
                                                                             std::nullopt));
    // Asked at 10.0, the wait lasts through 15.0. A second ask in the meantime sends another
    // command and restarts the wait.
    memo.deadline = f.now + kLandingWaitSeconds;
}

void toggle_free_flight(engine::Option<engine::Res<engine::platform::InputState>> input, engine::ResMut<Player> player) {
    // An awaited landing is not dropped here, as its deadline lives in the memo of `land_here`.
    if (!input || player->inactive || !quarnel_world::modkeys::dev_chord((*input)->keys, kFreeFlightKey)) return;
    player.edit().free_fly = !player->free_fly;
}

void land_here(engine::Res<PlayerClock> clock, engine::MessageReader<LandHere> asks, engine::ResMut<Player> player,
               engine::Query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>> cameras,
               engine::Option<engine::Res<CurrentMap>> map, engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands,
               engine::MessageReader<quarnel_app::net::TeleportMessage> teleports,
               engine::MessageReader<quarnel_app::net::WorldportMessage> worldports, engine::Local<LandingMemo> memo) {
    LandFrame f;
    f.now = clock->now ? clock->now() : 0.0;
    f.arrived = !teleports.read().empty();
    // The read stands left of the `||` so that it runs even when a teleport has already arrived.
    f.arrived = !worldports.read().empty() || f.arrived;
    f.asked = !asks.read().empty();
    // Nothing is missed by leaving: with neither an ask nor a deadline, `land_step` would change
    // nothing.
    if (!f.asked && !memo->deadline) return;
    int count = 0;
    for (auto [t] : cameras) {
        f.camera = t.translation;
        ++count;
    }
    // With several cameras the loop leaves the last one's position; clearing it makes `land_step`
    // drop the ask instead of landing at an arbitrary one.
    if (count != 1) f.camera.reset();
    if (map) f.map = (*map)->id;
    // Only a landing that is asked or awaited touches the player.
    land_step(player.edit(), *memo, f, commands ? &(*commands).edit() : nullptr);
}

}  // namespace quarnel_app::player::land
