// The audio engine: one instance (AudioManager) over a backend the program supplies, a main track
// with a chain of volume controls and program effects, send tracks with a comb/all-pass reverb,
// spatial sub-tracks panned towards one listener, static and streaming sounds with tweened volume,
// rate and panning, and a renderer that mixes without allocating or locking.
//
//   auto mgr = engine::audio::AudioManager::create(std::move(settings), std::move(backend));
//   auto sound = engine::audio::decode_static(bytes);
//   auto handle = mgr->play(*sound);
//   handle->set_volume(-6.0f);            // glides over 15 ms
#pragma once

#include "engine/audio/fwd.hpp"

#include "engine/audio/backend.hpp"
#include "engine/audio/decode.hpp"
#include "engine/audio/effect.hpp"
#include "engine/audio/frame.hpp"
#include "engine/audio/manager.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
