// The model panes that show a whole unit: the character sheet and tabard designer ("paperdoll"),
// the inspect window ("inspect"), the pet panel ("petdoll") and the stable ("stable"). Each system
// only decides which unit its booth shows and at which facing, from the request its window wrote,
// and hands the rest to the body booth. In portrait test mode none of them touches its booth.
#pragma once

#include <optional>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/portrait/body.hpp"
#include "quarnel_app/game/portrait/booths.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/game/portrait/light/light.hpp"
#include "quarnel_app/game/portrait/look.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::portrait {

using PaneTest = std::optional<bool>;
using PanePalettes = engine::ResMut<quarnel_world::rig_palette::RigPalettes>;
using PaneMaterials = engine::ResMut<quarnel_world::model_mat::MaterialStore>;
using PaneCreatures = engine::Option<engine::Res<entities::Creatures>>;
using PaneAnimData = engine::Option<engine::Res<creature_anim::AnimData>>;
using PaperDollPlayers = engine::Query<engine::Entity, engine::With<net::SelfPlayer>>;

// The local player: the one entity marked SelfPlayer; none when there is none or more than one.
void sync_paperdoll(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                    engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                    DressedLook dressed_look, engine::Res<PaperDollBooth> booth, PanePalettes palettes, PaneMaterials materials,
                    engine::Local<PaneTest> test, engine::Local<TurnCache> turn, BoothCameraPlaces cameras,
                    BoothFraming framing, PaneAnimData anim_data, PaperDollPlayers players);

// The inspected unit.
void sync_inspect_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                        engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                        DressedLook dressed_look, engine::Res<InspectBooth> booth, PanePalettes palettes, PaneMaterials materials,
                        engine::Local<PaneTest> test, engine::Local<TurnCache> turn, BoothCameraPlaces cameras,
                        BoothFraming framing, PaneAnimData anim_data);

// The player's pet.
void sync_petdoll_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                        engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                        DressedLook dressed_look, engine::Res<PetDollBooth> booth, PanePalettes palettes, PaneMaterials materials,
                        engine::Local<PaneTest> test, engine::Local<TurnCache> turn, BoothCameraPlaces cameras,
                        BoothFraming framing, PaneAnimData anim_data);

// The selected stable slot: the live pet when it is the active one, else the stand-in.
void sync_stable_booth(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> images,
                       engine::ResMut<light::BoothLight> light, PaneCreatures creatures, NetEntities net_entities,
                       DressedLook dressed_look, engine::Res<StableBooth> booth, PanePalettes palettes, PaneMaterials materials,
                       engine::Local<PaneTest> test, engine::Local<TurnCache> turn, BoothCameraPlaces cameras,
                       BoothFraming framing, PaneAnimData anim_data, engine::Res<StableStandIn> stand_in);

}  // namespace quarnel_app::portrait
