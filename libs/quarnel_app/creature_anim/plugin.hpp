// The creature animation plug-in: the subsystem's messages and resources and its one ordered chain
// of per-frame systems in Update, between the world's network and input stages and the entity
// visuals. The chain is a table: members that later work supplies join it at their place.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/creature_anim/messages.hpp"
#include "quarnel_app/creature_anim/types.hpp"
#include "quarnel_app/entities/plugin.hpp"

namespace quarnel_app::creature_anim {

// The set of the animation chain; the entity visuals run after it.
inline const engine::SetLabel AnimChain = engine::declare_set("quarnel_app::creature_anim::AnimChain");
using entities::EntityVisualsSet;

// One member of the chain: its name and how to make its system; members not built yet have none and
// are left out of the running chain, keeping the others in order.
struct ChainMember {
    std::string_view name;
    engine::SystemConfigs (*make)() = nullptr;
};
std::span<const ChainMember> anim_chain();

void flourish_to_anim(engine::MessageReader<MountFlourish> flourishes, engine::MessageWriter<EmoteAnim> emotes,
                      engine::ResMut<PlaySeq> seq, engine::Query<engine::Entity, const MountChild&> mounts);
void drive_nock_latch(engine::MessageReader<AnimSoundEvent> events, engine::Commands commands,
                      engine::Query<engine::Entity, engine::With<NockedAmmo>> nocked);

struct CreatureAnimPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::creature_anim::CreatureAnimPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::creature_anim
