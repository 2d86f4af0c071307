// The cinematic's state machine: triggers, the start behind a black screen, the shots, the stop and
// the settle after the end.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/log.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/screen_fade/fade.hpp"

namespace quarnel_app::cinematic {

namespace {

namespace qnet = ::quarnel_app::net;
using screen_fade::Phase;
using screen_fade::ScreenFade;

constexpr std::uint64_t kNanosPerSec = 1'000'000'000;

std::atomic<std::uint64_t> g_serial{0};

template <qnet::ClientCommandKind Kind>
void send(qnet::NetCommands* commands) {
    if (commands) (void)commands->send(qnet::ClientCommand::make<Kind>());
}

// A screen that is already black is left alone, so calling this on each frame cannot restart a
// finished fade.
void fade_out(ScreenFade& fade) {
    if (fade.phase == Phase::Black) return;
    fade.phase = Phase::Out;
    fade.seconds = kFadeSeconds;
}

void fade_in(ScreenFade& fade) {
    if (fade.phase == Phase::Clear) return;
    fade.phase = Phase::In;
    fade.seconds = kFadeSeconds;
}

}  // namespace

// Steps of zero or less are ignored, so the clock cannot run backwards, and nanos stays below one
// second. Adding 1.5 s to 0.7 s gives a whole part of 1 and a rest of 1.2 s, which ends as secs 2
// and nanos 200,000,000.
void Elapsed::add(engine::Duration d) {
    if (d.count() <= 0) return;
    const auto whole = std::uint64_t(d.count()) / kNanosPerSec;
    const auto rest = std::uint64_t(d.count()) % kNanosPerSec + nanos;
    secs += whole + rest / kNanosPerSec;
    nanos = std::uint32_t(rest % kNanosPerSec);
}

// Stops at zero instead of wrapping round. The remainder is what drive carries into the next shot:
// 5.2 s less 5000 ms leaves 0.2 s.
void Elapsed::sub_ms(std::uint32_t ms) {
    const std::uint64_t total = secs * kNanosPerSec + nanos;
    const std::uint64_t cut = std::uint64_t(ms) * 1'000'000;
    const std::uint64_t left = total > cut ? total - cut : 0;
    secs = left / kNanosPerSec;
    nanos = std::uint32_t(left % kNanosPerSec);
}

std::uint32_t Elapsed::millis() const {
    const std::uint64_t ms = secs * 1000 + nanos / 1'000'000;
    return std::uint32_t(std::min<std::uint64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

void ack(qnet::NetCommands* commands) { send<qnet::ClientCommandKind::CompleteCinematic>(commands); }

// Acks the playing and the pending sequence separately, so two commands go out when both exist.
// Each optional is emptied as it is read, so a second call acks nothing.
void relinquish(Cinematic& cinematic, qnet::NetCommands* commands) {
    if (auto playing = std::exchange(cinematic.playing, std::nullopt)) {
        engine::log::info("cinematic: {} stopped", playing->sequence);
        ack(commands);
    }
    if (auto pending = std::exchange(cinematic.pending, std::nullopt)) {
        engine::log::info("cinematic: {} stopped before it started", *pending);
        ack(commands);
    }
}

// A playing sequence is just marked here: drive fades to black, then lets go of it and of a
// pending one. With nothing playing, a pending one is given up at once.
void stop(Cinematic& cinematic, qnet::NetCommands* commands, ScreenFade* fade) {
    if (cinematic.playing) {
        cinematic.stopping = true;
        return;
    }
    // Must be read before relinquish, which empties pending. During a settle no fade is started
    // here, because drive fades in itself when the settle ends.
    const bool was_pending = cinematic.pending.has_value();
    relinquish(cinematic, commands);
    // A pending sequence may already have darkened the screen for its start; nothing else would
    // ever clear it again.
    if (was_pending && fade && !cinematic.settle) fade_in(*fade);
}

// True means the id now waits in pending for start_pending. A refused id is acked and leaves an
// earlier pending one in place; a displaced one is acked, even when both ids are equal.
bool take_trigger(Cinematic& cinematic, const quarnel_formats::cinematics::CinematicCatalog* catalog, std::uint32_t id,
                  qnet::NetCommands* commands) {
    if (!catalog || catalog->shots(id).empty()) {
        engine::log::warn("cinematic: {} names no shot we can play — acking it", id);
        ack(commands);
        return false;
    }
    if (const auto old = std::exchange(cinematic.pending, id)) {
        engine::log::warn("cinematic: {} displaced by {} before it started — acking it", *old, id);
        ack(commands);
    }
    return true;
}

// Needs repeated calls: until the screen is black it returns false with the sequence still
// pending. True means the pending sequence was used up, whether it plays or had no loadable shot.
bool start_pending(Cinematic& cinematic, ScreenFade& fade, const quarnel_formats::cinematics::CinematicCatalog& catalog,
                   const PathLoader& load, qnet::NetCommands* commands) {
    if (!cinematic.pending) return false;
    if (fade.phase != Phase::Black) {
        fade_out(fade);
        return false;
    }
    const std::uint32_t sequence = *std::exchange(cinematic.pending, std::nullopt);
    std::vector<quarnel_formats::cinematics::CinematicPath> paths;
    std::uint64_t total_ms = 0;
    for (const auto* row : catalog.shots(sequence)) {
        auto path = load(*row);
        if (!path) {
            engine::log::warn("cinematic: camera {} failed to load: {}", row->id, path.error());
            continue;
        }
        total_ms += path->duration_ms;
        paths.push_back(std::move(*path));
    }
    if (paths.empty()) {
        engine::log::warn("cinematic: {} had no loadable shot — acking it", sequence);
        ack(commands);
        fade_in(fade);
        return true;
    }
    engine::log::info("cinematic: playing {} — {} shot(s), {} ms", sequence, paths.size(), total_ms);
    if (auto old = std::exchange(cinematic.playing, std::nullopt)) {
        engine::log::warn("cinematic: {} replaced by {} while playing — acking it", old->sequence, sequence);
        ack(commands);
    }
    Playing playing;
    playing.paths = std::move(paths);
    playing.serial = ++g_serial;
    playing.sequence = sequence;
    cinematic.playing = std::move(playing);
    send<qnet::ClientCommandKind::NextCinematicCamera>(commands);
    fade_in(fade);
    return true;
}

// Advances one frame: a settle comes first and shuts out the rest, then a stop, then the end of a
// shot, and last the camera pose. The pose is filled in just when a shot is still playing at the
// end.
Drive drive(Cinematic& cinematic, ScreenFade& fade, engine::Duration dt, bool presentable, qnet::NetCommands* commands) {
    Drive out;
    if (cinematic.settle) {
        if (!presentable) {
            const float left = *cinematic.settle - std::chrono::duration<float>(dt).count();
            out.changed = true;
            if (left > 0) {
                cinematic.settle = left;
                return out;
            }
            engine::log::warn("cinematic: the world did not come back inside the settle budget — revealing anyway");
        }
        cinematic.settle.reset();
        out.changed = true;
        fade_in(fade);
        return out;
    }
    if (!cinematic.playing) return out;
    out.changed = true;
    cinematic.playing->elapsed.add(dt);
    // While stopping, the shot's end is not acted on, so a stop near it cannot step to another
    // shot.
    bool at_boundary = !cinematic.stopping;
    if (cinematic.stopping) {
        if (fade.phase == Phase::Black) {
            cinematic.stopping = false;
            relinquish(cinematic, commands);
            cinematic.settle = kSettleSeconds;
            return out;
        }
        fade_out(fade);
    }
    if (at_boundary) {
        Playing& p = *cinematic.playing;
        // Past its end the shot stays on its last pose until the screen is black. The time of that
        // fade counts towards the next shot.
        if (p.elapsed.millis() >= p.paths[p.shot].duration_ms) {
            if (fade.phase != Phase::Black) {
                fade.phase = Phase::Out;
                fade.seconds = kFadeSeconds;
            } else {
                // One call can pass several shots. With shots of 1000, 200 and 3000 ms and 1500 ms
                // elapsed, it takes off 1000, then 200, and rests in the third at 300 ms with two
                // commands sent.
                while (p.elapsed.millis() >= p.paths[p.shot].duration_ms) {
                    p.elapsed.sub_ms(p.paths[p.shot].duration_ms);
                    if (p.shot + 1 >= p.paths.size()) {
                        // Copied because the reset below destroys the object p refers to; the
                        // function must return without touching p again.
                        const std::uint32_t sequence = p.sequence;
                        cinematic.stopping = false;
                        cinematic.playing.reset();
                        engine::log::info("cinematic: {} finished", sequence);
                        ack(commands);
                        cinematic.settle = kSettleSeconds;
                        return out;
                    }
                    ++p.shot;
                    send<qnet::ClientCommandKind::NextCinematicCamera>(commands);
                }
                fade_in(fade);
            }
        }
    }
    const Playing& p = *cinematic.playing;
    const auto& path = p.paths[p.shot];
    out.pose = path.sample(std::min(path.duration_ms, p.elapsed.millis()));
    return out;
}

// Unlike relinquish, sends no ack, and clears the screen at once instead of fading in.
void abandon(Cinematic& cinematic, ScreenFade& fade) {
    if (auto playing = std::exchange(cinematic.playing, std::nullopt))
        engine::log::info("cinematic: {} abandoned (left the world)", playing->sequence);
    cinematic.pending.reset();
    cinematic.stopping = false;
    cinematic.settle.reset();
    fade.alpha = 0;
    fade.phase = Phase::Clear;
}

// Height of one bar in logical units. The picture is half as high as it is wide, if that fits:
// 1920 by 1080 at scale 1 gives a picture of 960 and bars of 60. The cap is a sixth of the height,
// so 1000 by 2000 gets 333 instead of 750.
float letterbox_bar(float physical_width, float physical_height, float scale) {
    if (!(scale > 0) || !std::isfinite(scale)) return 0;
    const float w = physical_width / scale;
    const float h = std::max(physical_height / scale, 1.0f);
    const float picture = std::min(w * 0.5f, h);
    const float bar = (h - picture) * 0.5f;
    return std::max(std::min(bar, h / 6.0f), 0.0f);
}

CameraPose camera_pose(const quarnel_formats::cinematics::CinematicPose& sample) {
    // The served game's +Z is the engine's +Y.
    const auto engine_axes = [](const quarnel_formats::cinematics::Vec3& v) { return glm::vec3(-v[1], v[2], -v[0]); };
    // The axes map (x, y, z) to (-y, z, -x), so (1, 2, 3) becomes (-2, 3, -1).
    const glm::vec3 eye = engine_axes(sample.position), target = engine_axes(sample.target);
    CameraPose out;
    out.translation = {eye.x, eye.y, eye.z};
    // Without a direction the normalize below would divide by zero, so the default rotation stays.
    if (eye == target) return out;
    const glm::vec3 view = glm::normalize(target - eye);
    // Looking almost straight up or down, +Y is nearly parallel to the view and gives no usable
    // up, so +Z takes its place.
    const bool vertical = view.x * view.x + view.z * view.z <= 1e-6f;
    const glm::vec3 base = vertical ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::vec3 up = glm::angleAxis(sample.roll, view) * base;
    const glm::quat q = engine::Transform::looking_at(eye, target, up).rotation;
    out.rotation = std::array<float, 4>{q.w, q.x, q.y, q.z};
    return out;
}

}  // namespace quarnel_app::cinematic
