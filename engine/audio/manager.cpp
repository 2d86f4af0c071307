// The engine instance on the main thread: slots for sounds, sub-tracks, sends and listeners, the
// start commands to the renderer, and the handles that steer what plays.
#include "engine/audio/manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/core.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/audio/stream_worker.hpp"

namespace engine::audio {

using detail::Core;

namespace detail {

// Makes the two rings here and delegates, because each ring comes as a pair whose ends go to
// different members. Both hold main + track_count entries, one per voice slot, so a slot that is
// started once and finished once per play cannot overflow them.
Core::Core(std::uint32_t rate, std::size_t main, std::size_t track_count, std::size_t send_count,
           std::size_t listener_count, std::size_t stream_frames)
    : Core(rate, main, track_count, send_count, listener_count, stream_frames,
           spsc_ring<StartCommand>(main + track_count), spsc_ring<std::uint32_t>(main + track_count)) {}

// Voice slots lie in one array: the first `main` belong to the main track, then one follows for
// each sub-track. The listener count is raised to at least 1 because the renderer clamps an index
// to listener_capacity - 1. The stream buffer is rounded up to whole chunks, with two as the
// minimum, so one frame more than two chunks gives three.
Core::Core(std::uint32_t rate, std::size_t main, std::size_t track_count, std::size_t send_count,
           std::size_t listener_count, std::size_t stream_frames,
           std::pair<SpscProducer<StartCommand>, SpscConsumer<StartCommand>> command_ring,
           std::pair<SpscProducer<std::uint32_t>, SpscConsumer<std::uint32_t>> finished_ring)
    : main_capacity(main),
      track_capacity(track_count),
      send_capacity(send_count),
      listener_capacity(std::max<std::size_t>(1, listener_count)),
      stream_chunks(std::max<std::size_t>(2, (stream_frames + STREAM_CHUNK_FRAMES - 1) / STREAM_CHUNK_FRAMES)),
      voices(std::make_unique<VoiceShared[]>(main + track_count)),
      tracks(std::make_unique<TrackShared[]>(std::max<std::size_t>(1, track_count))),
      sends(std::make_unique<SendShared[]>(std::max<std::size_t>(1, send_count))),
      listeners(std::make_unique<LatestValue<ListenerPose>[]>(listener_capacity)),
      commands(std::move(command_ring.first)),
      command_reader(std::move(command_ring.second)),
      finished(std::move(finished_ring.first)),
      finished_reader(std::move(finished_ring.second)),
      sample_rate_at_setup(rate),
      sample_rate(rate),
      render_voices(std::make_unique<RenderVoice[]>(main + track_count)),
      render_tracks(std::make_unique<RenderTrack[]>(std::max<std::size_t>(1, track_count))),
      render_sends(std::make_unique<RenderSend[]>(std::max<std::size_t>(1, send_count))),
      render_listeners(std::make_unique<ListenerPose[]>(listener_capacity)) {
    free_main.reserve(main);
    // Filled from the highest index down, so that taking from the back hands out slot 0 first.
    for (std::size_t i = main; i-- > 0;) free_main.push_back(static_cast<std::uint32_t>(i));
    free_tracks.reserve(track_count);
    for (std::size_t i = track_count; i-- > 0;) free_tracks.push_back(static_cast<std::uint32_t>(i));
    // Room for every voice at once, so the renderer's push_back while starting a voice does not
    // reallocate on the render thread.
    active.reserve(main + track_count);
    mix.resize(CHUNK_FRAMES);
    voice_buffer.resize(CHUNK_FRAMES);
    // One chunk per send, laid end to end: send s begins at s * CHUNK_FRAMES.
    send_buffers.resize(std::max<std::size_t>(1, send_count) * CHUNK_FRAMES);
}

// Returns a sub-track slot to the free list. Call it only when the handle is released and no sound
// is still playing there, since the next owner overwrites the settings the renderer reads. The
// generation stays as it is here and moves on when the slot is next taken.
void Core::free_track(std::uint32_t t) {
    TrackShared& track = tracks[t];
    track.busy = false;
    track.released = false;
    track.sound_started = false;
    track.sound_finished = false;
    free_tracks.push_back(t);
    --tracks_in_use;
}

// Takes back the slots the renderer reported as finished. This is where the main thread lets go of
// sample data and stream records, so the render thread does not have to free them. Operations that
// need a free slot or a current count call it first.
void Core::collect() {
    while (auto slot = finished_reader.pop()) {
        VoiceShared& v = voices[*slot];
        v.keep_frames.reset();
        v.keep_stream.reset();
        v.stream = nullptr;
        if (*slot < main_capacity) {
            free_main.push_back(*slot);
            --main_in_use;
            continue;
        }
        // Undoes the slot layout: with 128 main slots, voice slot 133 belongs to sub-track 5.
        const auto t = static_cast<std::uint32_t>(*slot - main_capacity);
        tracks[t].sound_finished = true;
        // A sub-track slot is free only once its handle is released and its sound has finished.
        // Whichever comes second frees it: here if that is the sound, in
        // SpatialTrackHandle::release if it is the handle.
        if (tracks[t].released) free_track(t);
    }
}

}  // namespace detail

// ---- sounds ----

StreamingSoundData::StreamingSoundData() = default;
// Takes ownership of the decoder; AudioManager::play moves it on into the stream's record.
StreamingSoundData::StreamingSoundData(std::unique_ptr<StreamDecoder> d, SoundSettings s)
    : decoder(std::move(d)), settings(std::move(s)) {}
StreamingSoundData::~StreamingSoundData() = default;
StreamingSoundData::StreamingSoundData(StreamingSoundData&&) noexcept = default;
StreamingSoundData& StreamingSoundData::operator=(StreamingSoundData&&) noexcept = default;

SoundHandle::SoundHandle(std::shared_ptr<detail::Core> core, std::uint32_t slot, std::uint32_t generation)
    : core_(std::move(core)), slot_(slot), generation_(generation) {}

namespace {
// Tells whether the slot still belongs to the play this handle was made for. A handle without a
// core is not live, and one whose slot was reused fails on the generation. A finished sound stays
// live in this sense until then. Relaxed order is enough because manager_launch, on the same
// thread, is what changes the generation.
bool manager_voice_live(const std::shared_ptr<Core>& core, std::uint32_t slot, std::uint32_t generation) {
    return core && core->voices[slot].generation.load(std::memory_order_relaxed) == generation;
}
float manager_seconds(Tween tween) { return static_cast<float>(tween.seconds); }
}  // namespace

// Reads what the renderer last published, so a pause or stop shows up only after a render pass has
// handled it. A stale or empty handle reads as Stopped.
PlaybackState SoundHandle::state() const {
    if (!manager_voice_live(core_, slot_, generation_)) return PlaybackState::Stopped;
    return core_->voices[slot_].state.load(std::memory_order_acquire);
}
// Seconds into the source, as of the last rendered chunk. After the sound ends it keeps its last
// value until the slot is reused, and then reads 0.
double SoundHandle::position() const {
    if (!manager_voice_live(core_, slot_, generation_)) return 0.0;
    return core_->voices[slot_].position.load(std::memory_order_relaxed);
}
// The value carries the generation so the renderer can drop it if the slot has moved on to another
// play. NaN is let through here; the renderer turns it into silence.
void SoundHandle::set_volume(float db, Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].volume.write({db, manager_seconds(tween), generation_});
}
// The rate is narrowed to float here and limited to 0 to 64 by the renderer.
void SoundHandle::set_playback_rate(double rate, Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].rate.write({static_cast<float>(rate), manager_seconds(tween), generation_});
}
void SoundHandle::set_panning(float panning, Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].panning.write({panning, manager_seconds(tween), generation_});
}
// Pause, resume and stop share one slot, so of several calls made between two render passes only
// the last is seen.
void SoundHandle::pause(Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].playback.write({detail::PlaybackCommand::Pause, manager_seconds(tween), generation_});
}
void SoundHandle::resume(Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].playback.write({detail::PlaybackCommand::Resume, manager_seconds(tween), generation_});
}
void SoundHandle::stop(Tween tween) {
    if (manager_voice_live(core_, slot_, generation_))
        core_->voices[slot_].playback.write({detail::PlaybackCommand::Stop, manager_seconds(tween), generation_});
}

// ---- tracks ----

VolumeControlHandle::VolumeControlHandle(std::shared_ptr<detail::ParamChannel> channel)
    : channel_(std::move(channel)) {}
// The generation is 0 because the channel belongs to one control for its whole life and the reader
// does not check it.
void VolumeControlHandle::set_volume(float db, Tween tween) {
    if (channel_) channel_->target.write({db, manager_seconds(tween), 0});
}

// The effect and the handle share the channel, so either may be destroyed first. The control takes
// its place in the chain in the order of the add calls, which is the order the renderer runs the
// effects in.
VolumeControlHandle MainTrackBuilder::add_volume_control(float db) {
    auto channel = std::make_shared<detail::ParamChannel>();
    effects_.push_back(std::make_unique<detail::VolumeControl>(channel, db));
    return VolumeControlHandle(std::move(channel));
}
void MainTrackBuilder::add_effect(std::unique_ptr<Effect> effect) {
    if (effect) effects_.push_back(std::move(effect));
}

ReverbHandle::ReverbHandle(std::shared_ptr<detail::Core> core, std::uint32_t send)
    : core_(std::move(core)), send_(send) {}
namespace {
// Does nothing for an empty handle or for a send that was set up without a reverb. Each parameter
// has its own slot, so a change of one does not replace a pending change of another.
void manager_reverb_param(const std::shared_ptr<Core>& core, std::uint32_t send, std::size_t param, float value,
                          Tween tween) {
    if (core && send < core->send_capacity && core->sends[send].reverb)
        core->sends[send].reverb_params[param].write({value, manager_seconds(tween), 0});
}
}  // namespace
void ReverbHandle::set_feedback(float value, Tween tween) {
    manager_reverb_param(core_, send_, detail::REVERB_FEEDBACK, value, tween);
}
void ReverbHandle::set_damping(float value, Tween tween) {
    manager_reverb_param(core_, send_, detail::REVERB_DAMPING, value, tween);
}
void ReverbHandle::set_stereo_width(float value, Tween tween) {
    manager_reverb_param(core_, send_, detail::REVERB_WIDTH, value, tween);
}
void ReverbHandle::set_mix(float value, Tween tween) { manager_reverb_param(core_, send_, detail::REVERB_MIX, value, tween); }

SendTrackHandle::SendTrackHandle(std::shared_ptr<detail::Core> core, std::uint32_t send)
    : core_(std::move(core)), send_(send) {}
// There is no generation to check: send slots are handed out once and are not given back.
void SendTrackHandle::set_volume(float db, Tween tween) {
    if (core_) core_->sends[send_].volume.target.write({db, manager_seconds(tween), 0});
}
// Also works for a send without a reverb; the setters of the handle it returns then have no
// effect.
ReverbHandle SendTrackHandle::reverb() const { return ReverbHandle(core_, send_); }

ListenerHandle::ListenerHandle(std::shared_ptr<detail::Core> core, std::uint32_t listener)
    : core_(std::move(core)), listener_(listener) {}
// Position and rotation travel as one value, so the renderer cannot pair a new position with an
// old rotation.
void ListenerHandle::set(glm::vec3 position, glm::quat rotation) {
    if (core_) core_->listeners[listener_].write({position, rotation});
}

SpatialTrackHandle::SpatialTrackHandle(std::shared_ptr<detail::Core> core, std::uint32_t track,
                                       std::uint32_t generation)
    : core_(std::move(core)), track_(track), generation_(generation) {}
// Letting go of the handle does not stop the sub-track's sound. The slot comes back when the sound
// ends, so a looping sound holds it until it is stopped through its SoundHandle.
SpatialTrackHandle::~SpatialTrackHandle() { release(); }
// Moving empties the source's core pointer, which makes the release in its destructor a no-op;
// otherwise the slot would be released twice.
SpatialTrackHandle::SpatialTrackHandle(SpatialTrackHandle&& o) noexcept
    : core_(std::move(o.core_)), track_(o.track_), generation_(o.generation_) {}
SpatialTrackHandle& SpatialTrackHandle::operator=(SpatialTrackHandle&& o) noexcept {
    if (this != &o) {
        // The sub-track held so far must be released before its core and index are overwritten.
        release();
        core_ = std::move(o.core_);
        track_ = o.track_;
        generation_ = o.generation_;
    }
    return *this;
}

void SpatialTrackHandle::release() {
    if (!core_) return;
    Core& c = *core_;
    // Brings sound_finished up to date first, so a sound that has already ended lets the slot go
    // right away.
    c.collect();
    detail::TrackShared& t = c.tracks[track_];
    if (t.busy && t.generation.load(std::memory_order_relaxed) == generation_) {
        t.released = true;
        // Without a sound, or with one that has finished, nothing would trigger collect for this
        // track later, so it is freed here. Otherwise collect frees it when the sound ends.
        if (!t.sound_started || t.sound_finished) c.free_track(track_);
    }
    core_.reset();
}

void SpatialTrackHandle::set_position(glm::vec3 position) {
    if (!core_) return;
    detail::TrackShared& t = core_->tracks[track_];
    if (t.generation.load(std::memory_order_relaxed) != generation_) return;
    // Kept on the main thread as well, because play sends the current position along with the
    // start command.
    t.main_position = position;
    t.position.write({position, generation_});
}

namespace {
// An empty but present frame buffer passes: the renderer finds nothing to play and finishes the
// voice on its first frame.
Result<void> manager_check_sound(const StaticSoundData& sound) {
    if (!sound.frames || sound.sample_rate == 0) return fail("the sound holds no decoded data");
    return {};
}

// Fills a voice slot and tells the renderer; the slot is free and the renderer does not touch it.
SoundHandle manager_launch(const std::shared_ptr<Core>& core, std::uint32_t slot, std::int32_t track,
                           glm::vec3 track_position) {
    detail::VoiceShared& v = core->voices[slot];
    // Moving the generation on makes the handles of the slot's earlier play stale, along with any
    // values they left unread.
    const std::uint32_t generation = v.generation.load(std::memory_order_relaxed) + 1;
    v.track = track;
    // Lets position() answer before the first chunk is rendered; a negative, infinite or NaN start
    // counts as 0.
    v.position.store(v.settings.start_position > 0.0 && std::isfinite(v.settings.start_position)
                         ? v.settings.start_position
                         : 0.0,
                     std::memory_order_relaxed);
    v.state.store(PlaybackState::Playing, std::memory_order_relaxed);
    // Stored with release after the slot's fields; the renderer loads it with acquire before it
    // reads them.
    v.generation.store(generation, std::memory_order_release);
    if (v.stream) v.stream->generation = generation;
    // The ring has a place for every slot and a slot is launched only when the last play in it has
    // finished, so the push always finds room.
    (void)core->commands.push(detail::StartCommand{slot, generation, track_position});
    return SoundHandle(core, slot, generation);
}
}  // namespace

Result<SoundHandle> SpatialTrackHandle::play(StaticSoundData sound) {
    if (!core_) return fail("the sub-track was released");
    Core& c = *core_;
    c.collect();
    detail::TrackShared& t = c.tracks[track_];
    if (t.generation.load(std::memory_order_relaxed) != generation_) return fail("the sub-track was released");
    // A sub-track takes one sound in its life: the flag is cleared only when the slot is freed, so
    // a second play is refused even after the first sound has ended.
    if (t.sound_started) return fail("the sub-track already holds its sound");
    if (auto ok = manager_check_sound(sound); !ok) return std::unexpected(ok.error());
    // Each sub-track has its own voice slot behind the main ones, so no free list is needed: with
    // 128 main slots, track 5 plays in slot 133.
    const auto slot = static_cast<std::uint32_t>(c.main_capacity + track_);
    detail::VoiceShared& v = c.voices[slot];
    v.frames = sound.frames->data();
    v.frame_count = sound.frames->size();
    v.sample_rate = sound.sample_rate;
    v.settings = sound.settings;
    v.stream = nullptr;
    // The renderer reads through the raw pointer in v.frames; this owner keeps the data alive
    // until collect sees that the voice has finished.
    v.keep_frames = std::move(sound.frames);
    t.sound_started = true;
    return manager_launch(core_, slot, static_cast<std::int32_t>(track_), t.main_position);
}

// ---- the manager ----

Result<AudioManager> AudioManager::create(AudioManagerSettings settings, std::unique_ptr<Backend> backend) {
    // The backend is set up first because its sample rate is needed to build the core and to
    // initialise the effects. All of that must be complete before start, after which the renderer
    // may already be running.
    if (!backend) return fail("no audio backend");
    auto rate = backend->setup(settings.internal_buffer_frames);
    if (!rate) return std::unexpected(std::move(rate.error()));
    if (*rate == 0) return fail("the audio backend gave a sample rate of 0");
    auto core = std::make_shared<Core>(*rate, settings.main_track.sound_capacity, settings.sub_track_capacity,
                                       settings.send_track_capacity, settings.listener_capacity,
                                       settings.stream_buffer_frames);
    // The render side's volume can be written directly here, as no renderer exists yet.
    core->main_db = detail::Glide::at(settings.main_track.volume_db);
    core->effects = std::move(settings.main_track.effects());
    for (auto& effect : core->effects) effect->init(*rate);
    // The manager is built before the start, so if that fails its destructor takes down the
    // backend and the worker in the usual order.
    AudioManager manager(core, std::move(backend));
    if (auto started = manager.backend_->start(std::make_unique<Renderer>(core)); !started)
        return std::unexpected(std::move(started.error()));
    return manager;
}

AudioManager::AudioManager(std::shared_ptr<detail::Core> core, std::unique_ptr<Backend> backend)
    : core_(std::move(core)), worker_(std::make_unique<detail::DecodeWorker>(core_)), backend_(std::move(backend)) {}

AudioManager::~AudioManager() {
    // The render side first (the backend joins its thread and drops the renderer), then the decoder.
    backend_.reset();
    worker_.reset();
}
AudioManager::AudioManager(AudioManager&&) noexcept = default;
// Written out because a memberwise move would replace the core and the worker while the old
// backend still runs. The old backend goes first, then the old worker, as in the destructor.
AudioManager& AudioManager::operator=(AudioManager&& o) noexcept {
    if (this != &o) {
        backend_.reset();
        worker_.reset();
        core_ = std::move(o.core_);
        worker_ = std::move(o.worker_);
        backend_ = std::move(o.backend_);
    }
    return *this;
}

Backend& AudioManager::backend() { return *backend_; }
// Stays at the setup rate even if the renderer is later switched to another one.
std::uint32_t AudioManager::sample_rate() const { return core_->sample_rate_at_setup; }

void AudioManager::set_main_volume(float db, Tween tween) {
    core_->main_volume.target.write({db, manager_seconds(tween), 0});
}

// Sends are numbered in the order they are added and stay in use for the engine's life, so
// sends_used is both the count and the next index.
Result<SendTrackHandle> AudioManager::add_send_track(const SendTrackSettings& settings) {
    Core& c = *core_;
    if (c.sends_used >= c.send_capacity) return failf("all {} send tracks are in use", c.send_capacity);
    const auto s = static_cast<std::uint32_t>(c.sends_used++);
    detail::SendShared& send = c.sends[s];
    send.initial_db = settings.volume_db;
    if (settings.reverb) send.reverb = std::make_unique<detail::Reverb>(*settings.reverb);
    // The level and the reverb must be in place before this store, since the renderer reads them
    // as soon as it sees the flag.
    send.active.store(true, std::memory_order_release);
    return SendTrackHandle(core_, s);
}

Result<ListenerHandle> AudioManager::add_listener(glm::vec3 position, glm::quat rotation) {
    Core& c = *core_;
    if (c.listeners_used >= c.listener_capacity) return failf("all {} listeners are in use", c.listener_capacity);
    const auto l = static_cast<std::uint32_t>(c.listeners_used++);
    // The pose is written before the handle exists, so the renderer does not depend on a first
    // call to set.
    c.listeners[l].write({position, rotation});
    return ListenerHandle(core_, l);
}

// Every check comes before a slot is taken, so a refused call changes no slot. Listener and send
// indices must name ones already added.
Result<SpatialTrackHandle> AudioManager::add_spatial_sub_track(const SpatialTrackSettings& settings) {
    Core& c = *core_;
    c.collect();
    if (settings.listener >= c.listeners_used) return failf("no listener {}", settings.listener);
    // The levels are copied into the track's own fixed array, which this limit keeps from
    // overflowing.
    if (settings.sends.size() > SEND_TRACK_CAPACITY)
        return failf("{} sends on one sub-track (at most {})", settings.sends.size(), SEND_TRACK_CAPACITY);
    for (const SendLevel& level : settings.sends)
        if (level.send >= c.sends_used) return failf("no send track {}", level.send);
    if (c.free_tracks.empty()) return failf("all {} sub-tracks are in use", c.track_capacity);
    const std::uint32_t t = c.free_tracks.back();
    c.free_tracks.pop_back();
    ++c.tracks_in_use;
    detail::TrackShared& track = c.tracks[t];
    // A new generation cuts off positions still waiting from the slot's previous owner.
    const std::uint32_t generation = track.generation.load(std::memory_order_relaxed) + 1;
    track.generation.store(generation, std::memory_order_release);
    track.busy = true;
    track.listener = settings.listener;
    track.panning_strength = settings.panning_strength;
    std::copy(settings.sends.begin(), settings.sends.end(), track.sends.begin());
    track.send_count = settings.sends.size();
    track.main_position = settings.position;
    track.position.write({settings.position, generation});
    return SpatialTrackHandle(core_, t, generation);
}

Result<SoundHandle> AudioManager::play(StaticSoundData sound) {
    Core& c = *core_;
    c.collect();
    if (auto ok = manager_check_sound(sound); !ok) return std::unexpected(ok.error());
    if (c.free_main.empty()) return failf("the main track holds its {} sounds", c.main_capacity);
    const std::uint32_t slot = c.free_main.back();
    c.free_main.pop_back();
    ++c.main_in_use;
    detail::VoiceShared& v = c.voices[slot];
    v.frames = sound.frames->data();
    v.frame_count = sound.frames->size();
    v.sample_rate = sound.sample_rate;
    v.settings = sound.settings;
    v.stream = nullptr;
    v.keep_frames = std::move(sound.frames);
    // Track -1 marks a voice on the main track; the renderer then ignores the position.
    return manager_launch(core_, slot, -1, glm::vec3(0.0f));
}

// Plays on the main track like a static sound, but the frames reach the renderer through a ring of
// chunks filled by the decode worker, so the voice has no sample buffer of its own.
Result<StreamHandle> AudioManager::play(StreamingSoundData stream) {
    Core& c = *core_;
    c.collect();
    if (!stream.decoder || stream.decoder->sample_rate() == 0) return fail("the stream has no decoder");
    if (c.free_main.empty()) return failf("the main track holds its {} sounds", c.main_capacity);
    const std::uint32_t slot = c.free_main.back();
    c.free_main.pop_back();
    ++c.main_in_use;
    auto record = std::make_shared<detail::StreamRecord>(std::move(stream.decoder), stream.settings,
                                                         spsc_ring<detail::StreamChunk>(c.stream_chunks));
    record->slot = slot;
    detail::VoiceShared& v = c.voices[slot];
    v.frames = nullptr;
    v.frame_count = 0;
    v.sample_rate = record->sample_rate;
    v.settings = record->settings;
    // The renderer uses the raw pointer and the slot's shared pointer keeps the record alive until
    // collect clears both.
    v.stream = record.get();
    v.keep_stream = record;
    auto handle = manager_launch(core_, slot, -1, glm::vec3(0.0f));
    // Added after the launch, which stamps the generation into the record. If the renderer starts
    // the voice before the first chunk is there, it plays silence and waits.
    worker_->add(std::move(record));
    return handle;
}

std::vector<StreamError> AudioManager::drain_stream_errors() { return worker_->drain(); }

// Collects first so that sounds which have just ended are not counted, which is why this is not
// const.
std::size_t AudioManager::main_sounds_in_use() {
    core_->collect();
    return core_->main_in_use;
}
std::size_t AudioManager::sub_tracks_in_use() {
    core_->collect();
    return core_->tracks_in_use;
}

// ---- the offline backend ----

Result<void> OfflineBackend::start(std::unique_ptr<Renderer> renderer) {
    // A second start would replace the renderer the caller is pulling from, so it is refused.
    if (output_->renderer_) return fail("offline backend started twice");
    output_->renderer_ = std::move(renderer);
    return {};
}

// Before the engine has started, this gives silence of the requested length. Commands are taken
// once per call, so anything sent between two calls takes effect from the first frame of the
// second.
std::vector<Frame> OfflineOutput::render(std::size_t frames) {
    std::vector<Frame> out(frames);
    if (!renderer_) return out;
    renderer_->on_start_processing();
    // A Frame is two floats, left then right, so the block can be filled as interleaved stereo:
    // 100 frames are 200 samples.
    renderer_->process(std::span<float>(reinterpret_cast<float*>(out.data()), frames * 2), 2);
    return out;
}

void OfflineOutput::change_sample_rate(std::uint32_t sample_rate) {
    if (renderer_) renderer_->on_change_sample_rate(sample_rate);
}

}  // namespace engine::audio
