// The bare world the click and by-name tests start from: the messages the attack seam and the
// stand-up request write, the command channel whose sends a test reads back, the resources of the
// swing, the loot latch, the selection, follow and the approach walk, and the self player.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/server_events.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"

namespace quarnel_app::target::seam_test {

struct SeamWorld {
    engine::World w;
    std::pair<engine::Sender<net::ClientCommand>, engine::Receiver<net::ClientCommand>> channel =
        engine::unbounded<net::ClientCommand>();

    SeamWorld() {
        w.add_message<creature_anim::SheathRequest>();
        w.add_message<player::StandStateRequest>();
        w.insert_resource(net::NetCommands{channel.first});
        w.insert_resource(creature_anim::QueuedMeleeSpell{});
        w.insert_resource(creature_anim::AutoRepeatActive{});
        w.insert_resource(ui_loot::LootState{});
        w.insert_resource(ui_loot::LootLatch{});
        w.insert_resource(Selection{});
        w.insert_resource(net::GuidIndex{});
        w.insert_resource(player::follow::FollowState{});
        w.insert_resource(player::approach::Approach{});
        w.insert_resource(ui_action::UiErrorKeys{});
    }

    // The self player at the origin with these update fields, in the GUID index.
    engine::Entity spawn_self(uint64_t guid, net::ObjectFields fields) {
        const engine::Entity e =
            w.spawn(net::SelfPlayer{}, net::Guid{guid}, engine::Transform{}, net::ObjectStore{std::move(fields)});
        w.res_mut<net::GuidIndex>()->map[guid] = e;
        return e;
    }
};

}  // namespace quarnel_app::target::seam_test
