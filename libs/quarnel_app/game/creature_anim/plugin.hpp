// The creature animation plug-in: the subsystem's messages and resources and its one ordered chain
// of per-frame systems in Update, between the world's network and input stages and the entity
// visuals. The chain is a table: members that later work supplies join it at their place.
//
// Files:
//   anim_events     the model's animation event markers passed each frame, as sound-event messages
//   auto_attack     starting and stopping melee auto-attack and auto-repeat shots
//   base_mode       each unit's base (full-body, looping) animation, once a frame
//   blood           blood spurts of wounding melee hits, from the tables read at start-up
//   breath          breath puffs of units standing in cold areas
//   driver          the per-frame animation driver
//   dust            landing dust, and the visual kits per kind of environmental damage
//   emote_anim      the server's emotes as one-shot animation requests
//   gesture         talk gestures of units that speak in say, party or yell chat
//   grip            hands closed around what they hold
//   lod             parking the animation of rigs the camera cannot see
//   messages (session floor)  the driver's messages: swings, impacts, one-shots, sheathing, casts, markers
//   oneshot         one-shot animations on the whole or the upper body
//   playback        starting, looping, cutting and testing clips on the engine's player
//   plugin          this plug-in and its chain table
//   ranged_hold (session floor)  a drawn ranged shot's markers: the attack's hold and the nock latch
//   select          the pure rules from movement, stance and equipment to animation ids
//   server_events   the session's combat, emote and kit events as animation messages
//   kit_play        a kit, an impact and a ranged weapon's visual as kit messages
//   spell_visual    the spell visual catalogs and the kit playback's interface
//   spell_visual_route  cast events, spell-goes, kit pushes and channels to kit messages
//   state_kits      kits armed from replicated state: loot sparkles, level up, mount, auras, morphs
//   swing           a melee swing held until its hit marker, then its impact
//   types           the per-unit animation state shared by the driver and the modules around it
// Systems, in order: Startup load_blood_tables, load_anim_data, load_spell_visuals,
// load_env_damage_table; Update the chain in AnimChain, kept as the table kChain in plugin.cpp
// (anim_chain()), in running order; apply_aura_anim_rate (aura_visual/chain.hpp) after the aura
// chain's drain_aura_procs.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/plugin.hpp"

namespace quarnel_app::creature_anim {

// The set of the animation chain; the entity visuals run after it.
inline const engine::SetLabel AnimChain = engine::declare_set("quarnel_app::creature_anim::AnimChain");
using entities::EntityVisualsSet;

// One member of the chain: its name and how to make its system (every member has one; a member
// without would be left out of the running chain, keeping the others in order).
struct ChainMember {
    std::string_view name;
    engine::SystemConfigs (*make)() = nullptr;
};
std::span<const ChainMember> anim_chain();

void flourish_to_anim(engine::MessageReader<MountFlourish> flourishes, engine::MessageWriter<EmoteAnim> emotes,
                      engine::ResMut<PlaySeq> seq, engine::Query<engine::Entity, const MountChild&> mounts);
void drive_nock_latch(engine::MessageReader<AnimSoundEvent> events, engine::Commands commands,
                      engine::Query<engine::Entity, engine::With<NockedAmmo>> nocked,
                      engine::Query<engine::Entity> present);

struct CreatureAnimPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::creature_anim::CreatureAnimPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::creature_anim
