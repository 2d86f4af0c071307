// The state one engine instance shares between the main thread (the manager and the handles), the
// render thread (the renderer) and the decoding thread. Everything is allocated when the instance is
// made or on the main thread before the render side is told about it; the render side only reads,
// writes atomics, pops and pushes rings, and never frees.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/audio/decode.hpp"
#include "engine/audio/effect.hpp"
#include "engine/audio/frame.hpp"
#include "engine/audio/glide.hpp"
#include "engine/audio/latest_value.hpp"
#include "engine/audio/reverb.hpp"
#include "engine/audio/sound.hpp"
#include "engine/audio/track.hpp"
#include "engine/core/spsc_ring.hpp"

namespace engine::audio::detail {

// A parameter change: the target, its glide, and the sound it was meant for.
struct Target {
    float value = 0.0f;
    float seconds = 0.0f;
    std::uint32_t generation = 0;
};

enum class PlaybackCommand : std::uint8_t { None, Pause, Resume, Stop };
struct Playback {
    PlaybackCommand command = PlaybackCommand::None;
    float seconds = 0.0f;
    std::uint32_t generation = 0;
};

// The volume of a track or of a volume control in a chain.
struct ParamChannel {
    LatestValue<Target> target;
};

// Frames a stream's decoder hands to the renderer at a time, with where they sit in the file.
inline constexpr std::size_t STREAM_CHUNK_FRAMES = 256;
struct StreamChunk {
    std::uint64_t start_frame = 0;
    std::uint32_t count = 0;
    std::array<Frame, STREAM_CHUNK_FRAMES> frames;
};

// One playing stream. Held by the main thread and the decoding thread (whichever lets go last frees
// it); the renderer only borrows it while its voice plays.
struct StreamRecord {
    StreamRecord(std::unique_ptr<StreamDecoder> d, SoundSettings s,
                 std::pair<SpscProducer<StreamChunk>, SpscConsumer<StreamChunk>> ring);

    std::unique_ptr<StreamDecoder> decoder;
    SoundSettings settings;
    std::uint32_t sample_rate = 0;
    SpscProducer<StreamChunk> producer;  // decoding thread
    SpscConsumer<StreamChunk> consumer;  // render thread
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    // Decoding thread only.
    bool seeked = false;
    std::uint64_t cursor = 0;
    // Set by the decoding thread: nothing more will come (the end, or an error).
    std::atomic<bool> ended{false};
    // Set by the renderer: the voice is over; the decoding thread drops the record.
    std::atomic<bool> released{false};
};

// One voice slot: the main track's sounds come first, then one per spatial sub-track.
struct VoiceShared {
    std::atomic<std::uint32_t> generation{0};
    std::atomic<PlaybackState> state{PlaybackState::Stopped};
    std::atomic<double> position{0.0};
    LatestValue<Target> volume;
    LatestValue<Target> rate;
    LatestValue<Target> panning;
    LatestValue<Playback> playback;

    // Written by the main thread before the voice's start command; read by the renderer after it.
    const Frame* frames = nullptr;
    std::size_t frame_count = 0;
    std::uint32_t sample_rate = 0;
    SoundSettings settings;
    StreamRecord* stream = nullptr;
    std::int32_t track = -1;

    // Main thread only: what keeps the sound's data alive while the renderer reads it.
    std::shared_ptr<const std::vector<Frame>> keep_frames;
    std::shared_ptr<StreamRecord> keep_stream;
};

struct TrackPosition {
    glm::vec3 position{0.0f};
    std::uint32_t generation = 0;
};

struct TrackShared {
    std::atomic<std::uint32_t> generation{0};
    LatestValue<TrackPosition> position;
    // Written by the main thread before a sound starts on the track.
    std::uint32_t listener = 0;
    float panning_strength = DEFAULT_PANNING_STRENGTH;
    std::array<SendLevel, SEND_TRACK_CAPACITY> sends{};
    std::size_t send_count = 0;
    // Main thread only.
    glm::vec3 main_position{0.0f};
    bool busy = false;
    bool released = false;
    bool sound_started = false;
    bool sound_finished = false;
};

struct ListenerPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct SendShared {
    std::atomic<bool> active{false};
    ParamChannel volume;
    std::array<LatestValue<Target>, 4> reverb_params;  // feedback, damping, width, mix
    // Written by the main thread before `active`.
    float initial_db = 0.0f;
    std::unique_ptr<Reverb> reverb;
};
enum ReverbParam : std::size_t { REVERB_FEEDBACK, REVERB_DAMPING, REVERB_WIDTH, REVERB_MIX };

// A start command: a voice slot whose fields are ready, and where its track stands.
struct StartCommand {
    std::uint32_t slot = 0;
    std::uint32_t generation = 0;
    glm::vec3 track_position{0.0f};
};

// The renderer's own view of a voice.
struct RenderVoice {
    bool active = false;
    std::uint32_t generation = 0;
    double position = 0.0;  // in source frames
    Glide volume_db;
    Glide rate;
    Glide panning;
    Glide fade;  // 0..1, for fade-in, pause, resume and stop
    float volume_amp = 1.0f;
    PlaybackState state = PlaybackState::Playing;
    PlaybackState after_fade = PlaybackState::Playing;
    // Streams: frames used of the chunk at the ring's front.
    std::uint32_t chunk_offset = 0;
    double chunk_fraction = 0.0;
    // Loop region in source frames (end > start when looping).
    double loop_start = 0.0;
    double loop_end = 0.0;
};

struct RenderTrack {
    glm::vec3 position{0.0f};
};

struct RenderSend {
    bool initialized = false;
    Glide volume_db;
};

// A volume control placed in a chain.
class VolumeControl final : public Effect {
public:
    VolumeControl(std::shared_ptr<ParamChannel> channel, float db);
    void init(std::uint32_t sample_rate) override { sample_rate_ = sample_rate; }
    void on_change_sample_rate(std::uint32_t sample_rate) override { sample_rate_ = sample_rate; }
    void process(std::span<Frame> frames, double dt) override;

private:
    std::shared_ptr<ParamChannel> channel_;
    Glide db_;
    std::uint32_t sample_rate_ = 48000;
};

// Applies a glide of decibels to a block, one frame at a time while it moves.
void apply_volume(Glide& db, std::span<Frame> frames);

struct Core {
    Core(std::uint32_t rate, std::size_t main_capacity, std::size_t tracks, std::size_t sends,
         std::size_t listeners, std::size_t stream_frames);
    Core(std::uint32_t rate, std::size_t main_capacity, std::size_t tracks, std::size_t sends,
         std::size_t listeners, std::size_t stream_frames,
         std::pair<SpscProducer<StartCommand>, SpscConsumer<StartCommand>> command_ring,
         std::pair<SpscProducer<std::uint32_t>, SpscConsumer<std::uint32_t>> finished_ring);

    // Fixed at creation.
    const std::size_t main_capacity;
    const std::size_t track_capacity;
    const std::size_t send_capacity;
    const std::size_t listener_capacity;
    const std::size_t stream_chunks;
    std::unique_ptr<VoiceShared[]> voices;  // main_capacity + track_capacity
    std::unique_ptr<TrackShared[]> tracks;
    std::unique_ptr<SendShared[]> sends;
    std::unique_ptr<LatestValue<ListenerPose>[]> listeners;
    ParamChannel main_volume;
    std::vector<std::unique_ptr<Effect>> effects;

    SpscProducer<StartCommand> commands;       // main → render
    SpscConsumer<StartCommand> command_reader;  // render
    SpscProducer<std::uint32_t> finished;       // render → main: voice slots that ended
    SpscConsumer<std::uint32_t> finished_reader;

    // Main thread only.
    std::uint32_t sample_rate_at_setup;
    std::vector<std::uint32_t> free_main;
    std::vector<std::uint32_t> free_tracks;
    std::size_t sends_used = 0;
    std::size_t listeners_used = 0;
    std::size_t main_in_use = 0;
    std::size_t tracks_in_use = 0;

    // Render thread only.
    std::uint32_t sample_rate;
    std::unique_ptr<RenderVoice[]> render_voices;
    std::unique_ptr<RenderTrack[]> render_tracks;
    std::unique_ptr<RenderSend[]> render_sends;
    std::unique_ptr<ListenerPose[]> render_listeners;
    std::vector<std::uint32_t> active;  // voice slots playing, capacity fixed at creation
    Glide main_db;
    std::vector<Frame> mix;                 // CHUNK_FRAMES
    std::vector<Frame> voice_buffer;        // CHUNK_FRAMES
    std::vector<Frame> send_buffers;        // send_capacity × CHUNK_FRAMES

    // Main thread: frees what the renderer finished with (voices, and sub-tracks whose handle went).
    void collect();
    void free_track(std::uint32_t track);
};

}  // namespace engine::audio::detail
