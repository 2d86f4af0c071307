/*
 * Takes screenshots of the primary window and saves them as PNG files. Pending asks are counted in
 * ScreenshotState; ask_for_captures turns each into a capture whose observer, write_capture, picks
 * a number and hands encoding and writing to a job. The job sends its outcome through the state's
 * channel, and report_captures later logs it and fires the interface event. capture_primary_to is
 * a separate route for a caller's own path: it encodes and writes inside the observer and reports
 * only failures, to the log.
 */
#include "quarnel_app/interface/screenshot.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_formats/exports.hpp"

namespace quarnel_app::screenshot {

namespace {

// A second's captures past this many are refused rather than probing names for ever.
constexpr uint32_t kMaxPerSecond = 100000;

// A clock set before 1970 counts as 0, so the file name never comes from a negative time.
int64_t unix_now() {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return std::max<int64_t>(0, s.count());
}

}  // namespace

// Delegates so that both members come from the two ends of one channel.
ScreenshotState::ScreenshotState() : ScreenshotState(engine::unbounded<Outcome>()) {}
ScreenshotState::ScreenshotState(std::pair<engine::Sender<Outcome>, engine::Receiver<Outcome>> ends)
    : tx(std::move(ends.first)), rx(std::move(ends.second)) {}

// The time is in UTC, as month, day, two-digit year, then the clock. Second 0 gives
// "ScrnShot_010170_000000.png", and number 2 in that second adds "_2" before the extension.
// Numbers 0 and 1 give the same name.
std::string file_name(int64_t unix_seconds, uint32_t number_in_second) {
    const std::time_t t = std::time_t(unix_seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::string name = fmt::format("ScrnShot_{:02}{:02}{:02}_{:02}{:02}{:02}", tm.tm_mon + 1, tm.tm_mday,
                                   tm.tm_year % 100, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (number_in_second >= 2) name += fmt::format("_{}", number_in_second);
    return name + ".png";
}

// Counts captures within one second: the first gets number 1, the next 2. Any other second
// restarts the count, even an earlier one after the clock stepped back; write_new_file then
// resolves clashes with names already on disk.
std::string next_name(ScreenshotState& s, int64_t unix_seconds) {
    if (unix_seconds == s.last_second) {
        ++s.same_second;
    } else {
        s.last_second = unix_seconds;
        s.same_second = 0;
    }
    return file_name(unix_seconds, s.same_second + 1);
}

// Writes to the first free name from the given number upward and returns the path it used, which
// may carry a higher number than asked for.
std::expected<std::filesystem::path, std::string> write_new_file(const std::filesystem::path& folder,
                                                                 int64_t unix_seconds, uint32_t number,
                                                                 std::span<const uint8_t> png) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return std::unexpected(
            fmt::format("{}: {}", (folder / file_name(unix_seconds, std::max<uint32_t>(number, 1))).string(), ec.message()));
    }
    // Starts at 1 even for number 0, which would only try the unnumbered name twice. The last
    // number tried is 99999.
    for (uint32_t n = std::max<uint32_t>(number, 1); n < kMaxPerSecond; ++n) {
        const std::filesystem::path path = folder / file_name(unix_seconds, n);
        // Exclusive creation: a file of that name (an earlier run's in the same second, or one
        // written before the clock stepped back) is a picture the user took, so it is never
        // replaced; the capture takes the next free number of that second instead.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            // Only a taken name moves on to the next number. Other errors, such as a missing
            // permission, would fail for the next name as well and end the attempt.
            if (errno == EEXIST) continue;
            return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
        }
        size_t done = 0;
        // A write may take only part of the data, so the loop continues from what was accepted. An
        // interrupted call is repeated without counting as a failure.
        while (done < png.size()) {
            const ssize_t w = ::write(fd, png.data() + done, png.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // The message is saved first because close and unlink can overwrite errno.
                // Removing the partial file also frees its name.
                const std::string why = std::strerror(errno);
                ::close(fd);
                ::unlink(path.c_str());
                return std::unexpected(fmt::format("{}: {}", path.string(), why));
            }
            done += size_t(w);
        }
        // Some file systems report a failed write only on close, so success is not claimed before
        // it returns.
        if (::close(fd) != 0) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
        return path;
    }
    return std::unexpected(fmt::format("{}: every name of that second is taken", folder.string()));
}

// Drops the alpha byte of a tightly packed frame: 2 × 2 pixels take 16 bytes in and 12 out. Colour
// values are copied unchanged, sRGB or not. Other formats, empty frames and buffers that are too
// short return an error text; bytes beyond the last pixel are ignored.
std::expected<std::vector<uint8_t>, std::string> to_rgb(const engine::Image& frame) {
    using engine::gpu::Format;
    const auto& d = frame.desc;
    if (d.fmt != Format::RGBA8 && d.fmt != Format::RGBA8Srgb)
        return std::unexpected(fmt::format("format {}", engine::gpu::format_name(d.fmt)));
    // Widened before multiplying so that large dimensions do not overflow 32 bits.
    const uint64_t pixels = uint64_t(d.w) * d.h;
    if (pixels == 0 || frame.data.size() < pixels * 4)
        return std::unexpected(fmt::format("{}x{} frame with {} bytes", d.w, d.h, frame.data.size()));
    std::vector<uint8_t> rgb(size_t(pixels) * 3);
    for (uint64_t i = 0; i < pixels; ++i) {
        rgb[i * 3 + 0] = frame.data[i * 4 + 0];
        rgb[i * 3 + 1] = frame.data[i * 4 + 1];
        rgb[i * 3 + 2] = frame.data[i * 4 + 2];
    }
    return rgb;
}

namespace {

// Failures here are sent through the channel like the job's own, so report_captures handles them
// in one place.
void write_capture(engine::Trigger<engine::ScreenshotCaptured> captured, engine::ResMut<ScreenshotState> state,
                   engine::Option<engine::ResMut<engine::TaskPools>> pools) {
    ScreenshotState& s = state.edit();
    const auto home = local_state::home();
    if (!home) {
        (void)s.tx.send(Outcome{false, "no quarnel-config folder to write into"});
        return;
    }
    const std::filesystem::path folder = *home / "Screenshots";
    const int64_t now = unix_now();
    // Called for its effect on the counter; the name is built again later from the number.
    // Reserving the number here, before the job starts, lets captures of one second begin at
    // different names even if their jobs overlap.
    next_name(s, now);
    const uint32_t number = s.same_second + 1;
    const engine::Image& image = captured.event().image;
    auto rgb = to_rgb(image);
    if (!rgb) {
        (void)s.tx.send(Outcome{false, fmt::format("unreadable frame: {}", rgb.error())});
        return;
    }
    // The job owns its pixels, folder and a copy of the sender, so it needs nothing from the world
    // while it runs.
    auto job = [pixels = std::move(*rgb), w = image.desc.w, h = image.desc.h, folder, now, number, tx = s.tx]() mutable {
        auto png = quarnel_formats::exports::encode_png_rgb(pixels, w, h);
        if (!png) {
            (void)tx.send(Outcome{false, fmt::format("{}: {}", (folder / file_name(now, number)).string(),
                                                     png.error().to_string())});
            return;
        }
        auto written = write_new_file(folder, now, number, *png);
        (void)tx.send(written ? Outcome{true, written->string()} : Outcome{false, written.error()});
    };
    // The detached task reports through the channel, so no handle is kept. Without task pools the
    // same job runs at once and holds up the caller until the file is written.
    if (pools)
        (*pools).bypass_change_detection().io.spawn(std::move(job)).detach();
    else
        job();
}

void ask_for_captures(engine::Commands commands, engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                      engine::ResMut<ScreenshotState> state) {
    // Takes the count and resets it in one step, so each ask is captured once.
    const uint32_t asked = std::exchange(state.edit().asked, 0);
    for (uint32_t i = 0; i < asked; ++i)
        commands.spawn(engine::Screenshot::primary_window()).observe("write_capture", &write_capture);
    // Added after the loop, so what the interface asked for is captured on this system's next run,
    // not this one.
    if (host) state.edit().asked += (*host).get().seam().take_screenshot_asks();
}

void report_captures(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<ScreenshotState> state) {
    if (!host) return;  // outcomes wait in the channel until an interface exists
    UiScript& ui = (*host).get().seam();
    // Empties the channel, so several captures finished since the last run each get their own
    // event.
    while (auto outcome = state.bypass_change_detection().rx.try_recv()) {
        if (outcome->saved) {
            engine::log::info("screenshot: wrote {}", outcome->text);
            ui.fire_event("SCREENSHOT_SUCCEEDED");
        } else {
            engine::log::warn("screenshot: FAILED \xE2\x80\x94 {}", outcome->text);
            ui.fire_event("SCREENSHOT_FAILED");
        }
    }
}

}  // namespace

void ScreenshotPlugin::build(engine::App& app) {
    app.init_resource<ScreenshotState>();
    app.add_systems(engine::Update, engine::system<&report_captures>().in_set(UiFeed));
    // Runs after input and bindings so that asks they raise are seen in the same update.
    app.add_systems(engine::Update, engine::system<&ask_for_captures>()
                                        .after(UiInput)
                                        .after(bindings::BindingSet));
}

// The observer runs after this function has returned, so it holds its own copies of the path and
// the prefix; a string_view could outlive its text by then.
void capture_primary_to(engine::Commands& commands, std::string path, engine::log::Target target,
                        std::string_view prefix) {
    commands.spawn(engine::Screenshot::primary_window())
        .observe("screenshot::save_capture",
                 [path = std::move(path), target, prefix = std::string(prefix)](engine::Trigger<engine::ScreenshotCaptured> t) {
                     const engine::Image& image = t.event().image;
                     auto rgb = quarnel_app::screenshot::to_rgb(image);
                     if (!rgb) {
                         engine::log::warn(target, "{}: shot {} not saved: {}", prefix, path, rgb.error());
                         return;
                     }
                     auto png = quarnel_formats::exports::encode_png_rgb(*rgb, image.desc.w, image.desc.h);
                     if (!png) {
                         engine::log::warn(target, "{}: shot {} not saved: {}", prefix, path, png.error().to_string());
                         return;
                     }
                     if (auto written = local_state::write_atomic_bytes(path, *png); !written)
                         engine::log::warn(target, "{}: shot {} not saved: {}", prefix, path, written.error().message());
                 });
}

}  // namespace quarnel_app::screenshot
