// Starting, looping, cutting and testing the clips of a unit's model on the engine's animation
// player. The one place where a unit's base (full-body) animation starts.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "engine/anim/player.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_assets/anim_rng.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::creature_anim {

// The AnimationData table as every animated model's id fallbacks use it; absent when the table did
// not load, and then ids are taken as they stand.
struct AnimData {
    quarnel_formats::anim_data::AnimDataCatalog catalog;
};

// Start-up: reads AnimationData.dbc through the world assets' archive chain into `AnimData`; on a
// failure the table stays out (with a warning) and ids are taken as they stand.
void load_anim_data(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::creature_anim

namespace quarnel_app::creature_anim::driver::play {

using Clip = quarnel_assets::model::anims::AnimClip;
using Anims = quarnel_assets::model::anims::ModelAnimations;
using Catalog = quarnel_formats::anim_data::AnimDataCatalog;
using Rng = quarnel_assets::anim_rng::AnimRng;
using engine::AnimationPlayer;
using engine::AnimationTransitions;
using engine::RepeatAnimation;

// Base clips that hold the base against every other choice until they end.
bool locks_base(uint16_t id);
// A variation of the clip's id, chosen by one draw; the clip itself when none is chosen.
const Clip* pick_variation(const Anims& anims, const Clip& clip, Rng& rng);
// `n` repeats: never for one, a count above.
RepeatAnimation repeat_of(uint32_t n);

// Plays the clip's node as the new main node; nothing while the lock holds an id.
bool play_clip(BaseAnimLock& lock, AnimationTransitions& transitions, AnimationPlayer& player, const Clip& clip,
               RepeatAnimation repeat, float speed);
void play(BaseAnimLock& lock, AnimationTransitions& transitions, AnimationPlayer& player, const Anims& anims,
          uint16_t id, bool looped, bool vary, const Catalog* data, Rng& rng, LoopRecord& loop);
// Snaps the base to the id's clip without a blend.
engine::ActiveAnimation* cut_loop(AnimationTransitions& transitions, AnimationPlayer& player, const Anims& anims,
                                  uint16_t id, const Catalog* data, Rng& rng, LoopRecord& loop);
std::pair<const Clip*, uint32_t> roll_loop(const Anims& anims, const Clip& clip, bool vary, Rng& rng);
struct OneShotRoll {
    const Clip* clip = nullptr;
    bool many = false;
    uint32_t count = 1;
};
OneShotRoll roll_oneshot(const Anims& anims, const Clip& clip, Rng& rng);
bool oneshot_finished(const AnimationPlayer& player, const Anims& anims, uint16_t id, const Catalog* data);
// The clip of `node` when it is the special's own entering or looping clip.
const Clip* holds_own_clip(const Anims& anims, const Catalog* data, const Special& special, uint32_t node);
void sync_base_rate(AnimDriver& driver, const AnimationTransitions& transitions, AnimationPlayer& player,
                    const Anims& anims, float speed, float scale);
void release_finished(BaseAnimLock& lock, const AnimationPlayer& player, const Anims& anims, const Catalog* data);

// The clip whose full-body node is `node`.
const Clip* clip_of_node(const Anims& anims, uint32_t node);
// Any clip of the id has an active animation that is not finished.
bool id_plays(const AnimationPlayer& player, const Anims& anims, uint16_t id);
// The special's entering and looping ids.
std::pair<uint16_t, uint16_t> special_ids(const Special& s);

}  // namespace quarnel_app::creature_anim::driver::play
