// The render side of the engine: takes the main thread's commands, mixes every playing voice (with its
// tweens, panning and spatial sub-track) into the main track and the sends, runs the sends' reverb and
// the main track's chain, and hands the block to the backend. Nothing here allocates, frees or locks.
#include <algorithm>
#include <cmath>

#include "engine/audio/backend.hpp"
#include "engine/audio/core.hpp"

namespace engine::audio {

using detail::Core;
using detail::Glide;
using detail::RenderVoice;
using detail::VoiceShared;

namespace detail {

// Scales a block by a level in dB. A resting level needs one conversion for the whole block; a
// moving one is converted for each frame, so the glide is linear in decibels rather than in
// amplitude.
void apply_volume(Glide& db, std::span<Frame> frames) {
    if (!db.moving()) {
        const float amp = db_to_amplitude(db.current);
        // 0 dB gives exactly 1, so an untouched volume costs nothing per frame.
        if (amp == 1.0f) return;
        for (Frame& f : frames) {
            f.left *= amp;
            f.right *= amp;
        }
        return;
    }
    for (Frame& f : frames) {
        const float amp = db_to_amplitude(db.next());
        f.left *= amp;
        f.right *= amp;
    }
}

VolumeControl::VolumeControl(std::shared_ptr<ParamChannel> channel, float db)
    : channel_(std::move(channel)), db_(Glide::at(db)) {}

// A new target is picked up at the start of a chunk, and the glide continues from wherever the
// level is at that moment.
void VolumeControl::process(std::span<Frame> frames, double /*dt*/) {
    Target t;
    if (channel_->target.read(t)) db_.set(t.value, t.seconds, sample_rate_);
    apply_volume(db_, frames);
}

// Balance panning: the far side is turned down, the near side is left at its level, so a centred
// sound passes unchanged.
void render_pan(Frame& f, float pan) {
    // At pan 0.5 the left side is multiplied by 0.5 and the right stays at 1, because min caps
    // 1.5. At -1 the right side is silent.
    f.left *= std::min(1.0f, 1.0f - pan);
    f.right *= std::min(1.0f, 1.0f + pan);
}

// A rate of 0 holds the voice at its position, and negative rates become 0, so a source is not
// played backwards. NaN falls back to normal speed.
float render_clean_rate(float rate) { return std::isnan(rate) ? 1.0f : std::clamp(rate, 0.0f, 64.0f); }
float render_clean_pan(float pan) { return std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f); }

// The pan of a sub-track: how far to the listener's right its position lies, scaled by the strength.
float render_spatial_pan(const ListenerPose& ear, glm::vec3 position, float strength) {
    // The conjugate of a unit quaternion undoes its rotation, which brings the offset into the
    // listener's own axes, where +x is to the right.
    const glm::vec3 local = glm::conjugate(ear.rotation) * (position - ear.position);
    const float distance = glm::length(local);
    // A source at the listener's position has no direction and is centred. The negated test also
    // catches a NaN distance.
    if (!(distance > 1e-6f)) return 0.0f;
    // For an unrotated listener and an offset of (3, 0, -4) the distance is 5 and x / distance is
    // 0.6. At strength 0.75 the pan is 0.45, so the left side is scaled by 0.55.
    return std::clamp(local.x / distance, -1.0f, 1.0f) * std::clamp(strength, 0.0f, 1.0f);
}

// Sets up the render side of a play from the settings the main thread stored in the slot. The
// acquire load of the generation pairs with the release store in manager_launch and must come
// before the other fields are read.
void render_start_voice(Core& c, const StartCommand& cmd) {
    VoiceShared& v = c.voices[cmd.slot];
    RenderVoice& r = c.render_voices[cmd.slot];
    if (v.generation.load(std::memory_order_acquire) != cmd.generation) return;
    const SoundSettings& s = v.settings;
    // Clears what the slot's previous play left behind, such as its loop bounds and stream offset.
    r = RenderVoice{};
    r.active = true;
    r.generation = cmd.generation;
    r.volume_db = Glide::at(std::isnan(s.volume_db) ? SILENCE_DB : s.volume_db);
    r.volume_amp = db_to_amplitude(r.volume_db.current);
    r.rate = Glide::at(render_clean_rate(static_cast<float>(s.playback_rate)));
    r.panning = Glide::at(render_clean_pan(s.panning));
    r.fade = Glide::at(1.0f);
    // A fade-in uses the same fade as pause and resume: it starts at 0 in state Resuming, and
    // render_voice turns that into Playing once the fade arrives.
    if (s.fade_in && s.fade_in->seconds > 0.0) {
        r.fade = Glide::at(0.0f);
        r.fade.set(1.0f, s.fade_in->seconds, c.sample_rate);
        r.state = PlaybackState::Resuming;
    }
    const double rate = v.sample_rate;
    // Start position and loop apply here to static sounds only. A stream takes its position from
    // the start_frame of its chunks.
    if (v.stream == nullptr) {
        const double total = static_cast<double>(v.frame_count);
        const double start = s.start_position * rate;
        // Positions are counted in source frames: 1.5 s at 44100 Hz is 66150. A start past the end
        // is clamped to it, and the voice then finishes at once.
        r.position = std::isfinite(start) ? std::clamp(start, 0.0, total) : 0.0;
        if (s.loop_region) {
            // A region of 0.5 s to 1.0 s at 48000 Hz becomes frames 24000 to 48000. Without an end
            // it runs to the end of the sound, and an end before the start is raised to the start.
            const double loop_start = std::clamp(s.loop_region->start * rate, 0.0, total);
            const double end = s.loop_region->end ? *s.loop_region->end * rate : total;
            const double loop_end = std::isfinite(end) ? std::clamp(end, loop_start, total) : total;
            // A region shorter than a frame would never move on: play through instead.
            if (std::isfinite(loop_start) && loop_end - loop_start >= 1.0) {
                r.loop_start = loop_start;
                r.loop_end = loop_end;
            }
        }
    }
    // Gives the sub-track its position as it was at the play call, so the slot does not begin with
    // that of its previous owner.
    if (v.track >= 0) c.render_tracks[static_cast<std::size_t>(v.track)].position = cmd.track_position;
    v.state.store(r.state, std::memory_order_release);
    c.active.push_back(cmd.slot);  // within the capacity reserved at creation
}

void render_apply_commands(Core& c, std::uint32_t slot) {
    VoiceShared& v = c.voices[slot];
    RenderVoice& r = c.render_voices[slot];
    const std::uint32_t rate = c.sample_rate;
    Target t;
    // Reading takes the value out of the slot even if its generation is old; a leftover from an
    // earlier play is dropped that way.
    if (v.volume.read(t) && t.generation == r.generation)
        r.volume_db.set(std::isnan(t.value) ? SILENCE_DB : t.value, t.seconds, rate);
    if (v.rate.read(t) && t.generation == r.generation) r.rate.set(render_clean_rate(t.value), t.seconds, rate);
    if (v.panning.read(t) && t.generation == r.generation) r.panning.set(render_clean_pan(t.value), t.seconds, rate);
    if (!r.volume_db.moving()) r.volume_amp = db_to_amplitude(r.volume_db.current);
    Playback p;
    if (v.playback.read(p) && p.generation == r.generation) {
        // The same test as in Glide::set: a tween shorter than one frame has already jumped, so
        // the state must skip the intermediate step. At 48000 Hz that means anything below about
        // 0.02 ms.
        const bool now = !(p.seconds * static_cast<double>(rate) >= 1.0);
        switch (p.command) {
            case PlaybackCommand::Pause:
                // A stopping voice ignores pause, and the resume case leaves it out too, so
                // neither can call off a stop that has begun.
                if (r.state == PlaybackState::Playing || r.state == PlaybackState::Resuming ||
                    r.state == PlaybackState::Pausing) {
                    r.fade.set(0.0f, p.seconds, rate);
                    r.state = now ? PlaybackState::Paused : PlaybackState::Pausing;
                }
                break;
            case PlaybackCommand::Resume:
                // Resuming halfway through a pause fades up from the level reached, not from 0.
                if (r.state == PlaybackState::Paused || r.state == PlaybackState::Pausing) {
                    r.fade.set(1.0f, p.seconds, rate);
                    r.state = now ? PlaybackState::Playing : PlaybackState::Resuming;
                }
                break;
            case PlaybackCommand::Stop:
                // A paused voice can be stopped too. With a tween it passes through Stopping while
                // its fade runs from 0 to 0, and only then finishes.
                if (r.state != PlaybackState::Stopped) {
                    r.fade.set(0.0f, p.seconds, rate);
                    r.state = now ? PlaybackState::Stopped : PlaybackState::Stopping;
                }
                break;
            case PlaybackCommand::None: break;
        }
        v.state.store(r.state, std::memory_order_release);
    }
}

// The next source frame of a static voice; false once it has played out.
bool render_static_frame(const VoiceShared& v, RenderVoice& r, double step, Frame& out) {
    // Reads at a fractional position with linear interpolation, then moves on by `step` source
    // frames. Position 10.25 gives three quarters of frame 10 and one quarter of frame 11.
    const double total = static_cast<double>(v.frame_count);
    if (!(r.position < total)) return false;
    const auto index = static_cast<std::size_t>(r.position);
    const double fraction = r.position - static_cast<double>(index);
    const Frame a = v.frames[index];
    out = a;
    if (fraction > 0.0) {
        std::size_t next = index + 1;
        const bool looping = r.loop_end > r.loop_start;
        // At the end of a loop the neighbour is the loop's first frame, so the seam is
        // interpolated like any other place. At the end of the sound the last frame is its own
        // neighbour.
        if (looping && static_cast<double>(next) >= r.loop_end) next = static_cast<std::size_t>(r.loop_start);
        const Frame b = next < v.frame_count ? v.frames[next] : a;
        const auto f = static_cast<float>(fraction);
        out.left = a.left + (b.left - a.left) * f;
        out.right = a.right + (b.right - a.right) * f;
    }
    r.position += step;
    // The modulo keeps the overshoot, so the loop's length does not drift, and handles a step
    // longer than the loop. In a loop from 24000 to 48000, position 48000.5 becomes 24000.5.
    if (r.loop_end > r.loop_start && r.position >= r.loop_end)
        r.position = r.loop_start + std::fmod(r.position - r.loop_start, r.loop_end - r.loop_start);
    return true;
}

// The next frame of a stream: silence when the decoder is behind (the position then stands still),
// false once the decoder has ended and everything it gave has played.
bool render_stream_frame(VoiceShared& v, RenderVoice& r, double step, Frame& out) {
    detail::StreamRecord& s = *v.stream;
    const detail::StreamChunk* chunk = s.consumer.peek();
    if (chunk == nullptr) {
        // The acquire load makes the chunks pushed before the end mark visible, which is why the
        // ring is looked at once more after it.
        if (s.ended.load(std::memory_order_acquire)) {
            chunk = s.consumer.peek();  // the last chunk may have landed just before the end mark
            if (chunk == nullptr) return false;
        } else {
            out = Frame{};
            return true;
        }
    }
    out = chunk->frames[r.chunk_offset];
    // The next chunk is not consulted for interpolation, so the last frame of a chunk is held
    // until the position leaves it.
    if (r.chunk_fraction > 0.0 && r.chunk_offset + 1 < chunk->count) {
        const Frame b = chunk->frames[r.chunk_offset + 1];
        const auto f = static_cast<float>(r.chunk_fraction);
        out.left += (b.left - out.left) * f;
        out.right += (b.right - out.right) * f;
    }
    // The offset holds whole frames and the fraction stays below 1. From offset 99 and fraction
    // 0.5, a step of 1.2 leads to offset 100 and fraction 0.7.
    r.chunk_fraction += step;
    const double whole = std::floor(r.chunk_fraction);
    r.chunk_fraction -= whole;
    double offset = static_cast<double>(r.chunk_offset) + whole;
    // Hands used chunks back to the decoder and carries the rest over: offset 100 in a chunk of
    // 100 frames becomes offset 0 of the next. At a high rate one step can pass several short
    // chunks.
    while (chunk != nullptr && offset >= static_cast<double>(chunk->count)) {
        offset -= static_cast<double>(chunk->count);
        (void)s.consumer.pop();
        chunk = s.consumer.peek();
    }
    // With no chunk to continue in, playback resumes at the first frame of whichever arrives next.
    if (chunk == nullptr) offset = 0.0;
    r.chunk_offset = static_cast<std::uint32_t>(offset);
    if (chunk != nullptr)
        r.position = static_cast<double>(chunk->start_frame) + static_cast<double>(r.chunk_offset) + r.chunk_fraction;
    return true;
}

// Renders one voice into `out`; false when it has finished.
bool render_voice(Core& c, std::uint32_t slot, std::span<Frame> out) {
    VoiceShared& v = c.voices[slot];
    RenderVoice& r = c.render_voices[slot];
    const double source_rate = v.sample_rate;
    // Converts between the two rates: a 44100 Hz source on a 48000 Hz output moves 0.91875 source
    // frames per output frame at playback rate 1. It is computed for each chunk, so a changed
    // output rate takes hold at the next one.
    const double ratio = source_rate / static_cast<double>(c.sample_rate);
    bool playing = true;
    for (Frame& f : out) {
        // A paused or finished voice still has to write silence, because the buffer holds the
        // samples of the voice rendered before it. Its source and its glides stand still
        // meanwhile.
        if (!playing || r.state == PlaybackState::Paused || r.state == PlaybackState::Stopped) {
            f = Frame{};
            continue;
        }
        const float fade = r.fade.next();
        const float amp = r.volume_db.moving() ? db_to_amplitude(r.volume_db.next()) : r.volume_amp;
        const float pan = r.panning.next();
        const double step = static_cast<double>(r.rate.next()) * ratio;
        Frame s;
        playing = v.stream == nullptr ? render_static_frame(v, r, step, s) : render_stream_frame(v, r, step, s);
        if (!playing) {
            f = Frame{};
            continue;
        }
        const float gain = amp * fade;
        f.left = s.left * gain;
        f.right = s.right * gain;
        render_pan(f, pan);
        // The frame that completes a fade also completes the state change, so a pause or stop
        // takes effect within the chunk and the rest of it is silent.
        if (!r.fade.moving()) {
            if (r.state == PlaybackState::Pausing) r.state = PlaybackState::Paused;
            else if (r.state == PlaybackState::Stopping) r.state = PlaybackState::Stopped;
            else if (r.state == PlaybackState::Resuming) r.state = PlaybackState::Playing;
        }
    }
    if (!r.volume_db.moving()) r.volume_amp = db_to_amplitude(r.volume_db.current);
    // Published once per chunk, converted from source frames to seconds.
    v.position.store(source_rate > 0.0 ? r.position / source_rate : 0.0, std::memory_order_relaxed);
    const bool finished = !playing || r.state == PlaybackState::Stopped;
    v.state.store(finished ? PlaybackState::Stopped : r.state, std::memory_order_release);
    return !finished;
}

// Gives the slot back to the main thread. The push must come last: once collect has popped the
// slot, the main thread may drop the samples or the stream record and launch another play there.
void render_finish_voice(Core& c, std::uint32_t slot) {
    VoiceShared& v = c.voices[slot];
    c.render_voices[slot].active = false;
    if (v.stream != nullptr) v.stream->released.store(true, std::memory_order_release);
    v.state.store(PlaybackState::Stopped, std::memory_order_release);
    (void)c.finished.push(slot);  // room for every slot: a slot finishes once per play
}

// Mixes one chunk in a fixed order: voices go into the mix and the sends, the sends are added to
// the mix, then come the main volume and the effect chain. The chunk must not exceed CHUNK_FRAMES,
// the size of the scratch buffers.
void render_chunk(Core& c, std::span<Frame> mix) {
    std::fill(mix.begin(), mix.end(), Frame{});
    const std::size_t n = mix.size();
    std::span<Frame> voice(c.voice_buffer.data(), n);
    for (std::size_t i = 0; i < c.active.size();) {
        const std::uint32_t slot = c.active[i];
        const bool going = render_voice(c, slot, voice);
        const VoiceShared& v = c.voices[slot];
        if (v.track >= 0) {
            const auto t = static_cast<std::size_t>(v.track);
            const detail::TrackShared& track = c.tracks[t];
            const ListenerPose& ear = c.render_listeners[std::min<std::size_t>(track.listener, c.listener_capacity - 1)];
            // Worked out once per chunk and constant within it. It is applied on top of the
            // sound's own panning, and the sends below receive the voice after both.
            const float pan = render_spatial_pan(ear, c.render_tracks[t].position, track.panning_strength);
            for (Frame& f : voice) render_pan(f, pan);
            for (std::size_t k = 0; k < track.send_count; ++k) {
                const SendLevel& level = track.sends[k];
                const float amp = db_to_amplitude(level.db);
                if (amp == 0.0f || level.send >= c.send_capacity) continue;
                Frame* dst = c.send_buffers.data() + static_cast<std::size_t>(level.send) * CHUNK_FRAMES;
                for (std::size_t j = 0; j < n; ++j) {
                    dst[j].left += voice[j].left * amp;
                    dst[j].right += voice[j].right * amp;
                }
            }
        }
        // A voice on a sub-track also goes straight to the main mix at full level; its sends are
        // added to that and do not replace it.
        for (std::size_t j = 0; j < n; ++j) {
            mix[j].left += voice[j].left;
            mix[j].right += voice[j].right;
        }
        if (going) {
            ++i;
        } else {
            render_finish_voice(c, slot);
            // The last voice moves into the gap, so `i` is not advanced and that voice is rendered
            // next. Order does not matter because the voices are simply summed.
            c.active[i] = c.active.back();
            c.active.pop_back();
        }
    }
    for (std::size_t s = 0; s < c.send_capacity; ++s) {
        detail::RenderSend& rs = c.render_sends[s];
        if (!rs.initialized) continue;
        std::span<Frame> buffer(c.send_buffers.data() + s * CHUNK_FRAMES, n);
        // The send's volume scales what goes into its reverb, not what comes out of it.
        apply_volume(rs.volume_db, buffer);
        if (c.sends[s].reverb) c.sends[s].reverb->process(buffer);
        for (std::size_t j = 0; j < n; ++j) {
            mix[j].left += buffer[j].left;
            mix[j].right += buffer[j].right;
        }
        // The send buffers collect by addition, so they must be empty again before the next chunk.
        std::fill(buffer.begin(), buffer.end(), Frame{});
    }
    apply_volume(c.main_db, mix);
    const double dt = static_cast<double>(n) / static_cast<double>(c.sample_rate);
    for (auto& effect : c.effects) effect->process(mix, dt);
}

}  // namespace detail

Renderer::Renderer(std::shared_ptr<detail::Core> core) : core_(std::move(core)) {}
Renderer::~Renderer() = default;
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;

// Voices pick up the new rate in render_voice, while effects and running reverbs have to be told.
// A send not yet initialised gets the current rate in on_start_processing. A rate of 0 is ignored,
// since it would end up as a divisor.
void Renderer::on_change_sample_rate(std::uint32_t sample_rate) {
    if (sample_rate == 0 || !core_) return;
    Core& c = *core_;
    c.sample_rate = sample_rate;
    for (auto& effect : c.effects) effect->on_change_sample_rate(sample_rate);
    for (std::size_t s = 0; s < c.send_capacity; ++s)
        if (c.render_sends[s].initialized && c.sends[s].reverb) c.sends[s].reverb->set_sample_rate(sample_rate);
}

// Takes in everything the main thread has sent since the last call; the backend calls it before
// process. New voices are started first, so a volume or pause set right after play already applies
// to their first chunk.
void Renderer::on_start_processing() {
    if (!core_) return;
    Core& c = *core_;
    // The command is used in place in the ring and popped only afterwards, as popping gives its
    // place back to the main thread.
    while (const detail::StartCommand* cmd = c.command_reader.peek()) {
        detail::render_start_voice(c, *cmd);
        (void)c.command_reader.pop();
    }
    // A listener without a new pose keeps its last one, because read leaves the output alone when
    // nothing was written.
    for (std::size_t l = 0; l < c.listener_capacity; ++l) (void)c.listeners[l].read(c.render_listeners[l]);
    for (std::size_t s = 0; s < c.send_capacity; ++s) {
        detail::RenderSend& rs = c.render_sends[s];
        detail::SendShared& shared = c.sends[s];
        // A send joins in at the first pass that sees it active. The acquire load makes the level
        // and the reverb stored before the flag visible.
        if (!rs.initialized) {
            if (!shared.active.load(std::memory_order_acquire)) continue;
            rs.initialized = true;
            rs.volume_db = Glide::at(shared.initial_db);
            if (shared.reverb) shared.reverb->set_sample_rate(c.sample_rate);
        }
        detail::Target t;
        if (shared.volume.target.read(t)) rs.volume_db.set(t.value, t.seconds, c.sample_rate);
        if (!shared.reverb) continue;
        detail::Reverb& reverb = *shared.reverb;
        if (shared.reverb_params[detail::REVERB_FEEDBACK].read(t)) reverb.set_feedback(t.value, t.seconds);
        if (shared.reverb_params[detail::REVERB_DAMPING].read(t)) reverb.set_damping(t.value, t.seconds);
        if (shared.reverb_params[detail::REVERB_WIDTH].read(t)) reverb.set_stereo_width(t.value, t.seconds);
        if (shared.reverb_params[detail::REVERB_MIX].read(t)) reverb.set_mix(t.value, t.seconds);
    }
    detail::Target t;
    if (c.main_volume.target.read(t)) c.main_db.set(t.value, t.seconds, c.sample_rate);
    for (const std::uint32_t slot : c.active) {
        detail::render_apply_commands(c, slot);
        const VoiceShared& v = c.voices[slot];
        if (v.track < 0) continue;
        const auto track = static_cast<std::size_t>(v.track);
        detail::TrackPosition p;
        // Positions are read only for sub-tracks with a playing voice. The generation check drops
        // one that was written for the slot's previous owner.
        if (c.tracks[track].position.read(p) &&
            p.generation == c.tracks[track].generation.load(std::memory_order_acquire))
            c.render_tracks[track].position = p.position;
    }
}

// Fills the backend's buffer with interleaved samples for any channel count, in chunks: 300 frames
// are rendered as 128, 128 and 44. Without a core it writes silence.
void Renderer::process(std::span<float> out, std::size_t channels) {
    if (channels == 0) return;
    if (!core_) {
        std::fill(out.begin(), out.end(), 0.0f);
        return;
    }
    Core& c = *core_;
    const std::size_t frames = out.size() / channels;
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t n = std::min(CHUNK_FRAMES, frames - done);
        std::span<Frame> mix(c.mix.data(), n);
        detail::render_chunk(c, mix);
        for (std::size_t j = 0; j < n; ++j) {
            // Whatever the chain let through, a sample that is not finite never reaches the output.
            const float left = std::isfinite(mix[j].left) ? mix[j].left : 0.0f;
            const float right = std::isfinite(mix[j].right) ? mix[j].right : 0.0f;
            float* dst = out.data() + (done + j) * channels;
            if (channels == 1) {
                // Mono takes the average of both sides, so two full-scale sides do not add up to
                // twice the level.
                dst[0] = (left + right) * 0.5f;
            } else {
                dst[0] = left;
                dst[1] = right;
                // Channels beyond the first two get silence; without this they would keep whatever
                // the buffer held.
                for (std::size_t k = 2; k < channels; ++k) dst[k] = 0.0f;
            }
        }
        done += n;
    }
    // Clears the samples of an incomplete last frame: 7 samples in stereo make 3 frames and leave
    // 1 to be zeroed.
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(frames * channels), out.end(), 0.0f);
}

}  // namespace engine::audio
