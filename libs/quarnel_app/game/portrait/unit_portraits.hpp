// The unit portraits: fourteen booths showing the player, the target and its target, the pet, the
// NPC the player talks to, the four party members and their pets and the looted unit. Each frame
// sync_portraits finds the unit every slot shows, rebuilds that booth's model when the unit's look
// changed, points the camera at the head and publishes under the slot's name what the interface
// draws: the booth's image, a frozen image of a party member who went out of range, or one of the
// game's stand-in portrait textures.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {

// The portrait slots in the order they are handled; each is also its booth's name.
inline constexpr std::array<std::string_view, 14> kPortraitSlots{
    "player", "target", "targettarget", "pet", "npc", "party1", "party2", "party3", "party4",
    "partypet1", "partypet2", "partypet3", "partypet4", "LOOT",
};

// The most frozen party portraits kept; the oldest goes first.
inline constexpr size_t kMaxPortraitBakes = 8;

// The game's stand-in portraits for units the booths cannot show.
inline constexpr std::string_view kCreaturePortrait = "Interface\\CharacterFrame\\TemporaryPortrait-Monster.blp";
inline constexpr std::string_view kPetPortrait = "Interface\\CharacterFrame\\TemporaryPortrait-Pet.blp";
inline constexpr std::string_view kPlainPortrait = "Interface\\CharacterFrame\\TemporaryPortrait.blp";

// A player's stand-in portrait: by gender and race for the races 1-8, the plain one otherwise.
[[nodiscard]] std::string player_portrait(std::optional<uint8_t> race, bool female);

// The trailing member number 1-4 of "partyN" / "partypetN" after `prefix`; none for other names.
[[nodiscard]] std::optional<size_t> slot_member(std::string_view slot, std::string_view prefix);

// What the party slots need besides the unit-side parameters: the roster and the look-ups that
// find a member and its pet, the panes the interface drew, and what freezing a member's image
// takes (the bakes, the image store and the booth cameras' targets). Whatever a world lacks reads
// as empty: no roster is no party; without the skinning palettes no booth is built and without the
// image store no picture is frozen, while the stand-in textures are still published.
struct PartyBooths {
    engine::Option<engine::Res<ui_party::GroupState>> roster;
    engine::Option<engine::Res<net::GuidIndex>> index;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>> palettes;
    engine::Option<engine::Res<ui_pet::PetBar>> pet_bar;
    engine::Option<engine::Res<names::NameCache>> names;
    engine::Option<engine::Res<BoothPanes>> panes;
    engine::ResMut<PortraitBakes> bakes;
    engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images;
    engine::Query<const BoothCam&, engine::Mut<engine::Camera>> cams;
    engine::Option<engine::Res<ui_loot::LootState>> loot;
    using bundle = engine::Bundle<decltype(roster), decltype(index), decltype(palettes), decltype(pet_bar),
                                  decltype(names), decltype(panes), decltype(bakes), decltype(images), decltype(cams),
                                  decltype(loot)>;
};

// The units' own records the slots read.
struct PortraitUnits {
    engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self_player;
    engine::Query<const net::NetEntity&> net;
    engine::Query<const net::ObjectStore&> stores;
    using bundle = engine::Bundle<decltype(self_player), decltype(net), decltype(stores)>;
};


// What the system keeps between frames: its test-switch cache.
struct PortraitMemo {
    std::optional<bool> test;
};

// Every frame, every portrait slot in order: resolve its unit, rebuild its booth when the look
// changed, frame the head and publish what the interface draws. Does nothing while the portrait
// test switch is on (the bake test drives the booths then).
void sync_portraits(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> portraits,
                    engine::ResMut<light::BoothLight> light, engine::Option<engine::Res<entities::Creatures>> creatures,
                    engine::Option<engine::Res<target::Selection>> selection, PortraitUnits units, DressedLook dressed,
                    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials,
                    engine::Local<PortraitMemo> memo,
                    BoothCameraPlaces cameras, engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                    engine::Option<engine::Res<net::motion::facing::InteractNpc>> npc, PartyBooths party);

}  // namespace quarnel_app::portrait
