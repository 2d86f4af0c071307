// Declarations of the audio engine's types, for headers that only pass them around.
#pragma once

#include <cstdint>

namespace engine::audio {

struct Frame;
struct Tween;
class Effect;
class Backend;
class Renderer;
class AudioManager;
struct AudioManagerSettings;
class MainTrackBuilder;
class VolumeControlHandle;
struct ReverbSettings;
class ReverbHandle;
struct SendTrackSettings;
class SendTrackHandle;
class ListenerHandle;
struct SpatialTrackSettings;
class SpatialTrackHandle;
struct LoopRegion;
struct SoundSettings;
struct StaticSoundData;
struct StreamingSoundData;
enum class PlaybackState : std::uint8_t;
class SoundHandle;
using StreamHandle = SoundHandle;
struct StreamError;
class ByteSource;
class MemorySource;
class StreamDecoder;
class OfflineBackend;
class OfflineOutput;

}  // namespace engine::audio
