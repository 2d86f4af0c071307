// The interface quad pass's diagnostic switches, lines and rate limiter.
#include "quarnel_app/render2d/ui_pass/diagnostics.hpp"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_bytes/debug_float.hpp"

namespace quarnel_app::ui_pass {

namespace diagnostics_detail {

UiPassSwitches read_switches() {
    namespace sw = quarnel_app::switches;
    UiPassSwitches s;
    s.diff = sw::ui_diff.present();
    s.probe = sw::ui_probe.equals("1");
    s.freeze_mesh = sw::freeze_ui_mesh.present();
    s.one_texture = sw::probe_ui_one_tex.present();
    s.cost = sw::ui_cost.equals("1");
    return s;
}

// Constant-initialised, so even another file's static initialiser can ask for the switches; the
// environment is not read until then.
constinit engine::env::Once<UiPassSwitches> switches_once{&read_switches};

// PanLimiter has no locking of its own and admit changes its state, so the shared one is used only
// with this mutex held.
struct SharedLimiter {
    std::mutex mutex;
    PanLimiter limiter;
};

SharedLimiter& shared_limiter() {
    // Built on first use, which the language makes thread-safe, so concurrent first callers get
    // the same mutex.
    static SharedLimiter s;
    return s;
}

// The probe's texture: its asset path when it has one, else its id; "-" without one.
std::string probe_texture(const UiQuad& q) {
    if (!q.texture) return "-";
    if (!q.texture->path().empty()) return q.texture->path();
    return debug_form(q.texture->id());
}

}  // namespace diagnostics_detail

UiPassSwitches ui_pass_switches() { return diagnostics_detail::switches_once.get(); }

std::string debug_form(const UiRect& r) {
    using quarnel_bytes::debug_float;
    return fmt::format("UiRect {{ min_x: {}, min_y: {}, max_x: {}, max_y: {} }}", debug_float(r.min_x),
                       debug_float(r.min_y), debug_float(r.max_x), debug_float(r.max_y));
}

std::string debug_path(const std::optional<engine::Handle<engine::Image>>& texture) {
    // A texture without an asset path also gives None, so None in a line does not mean the quad
    // was untextured.
    if (!texture || texture->path().empty()) return "None";
    return fmt::format("Some({:?})", texture->path());
}

std::string frame_diff_line(const UiQuads& lanes) {
    // Checked before any quad, so a line about the overlay implies a clean base lane.
    if (lanes.base_dirty) return "[ui-diff] BASE lane dirty";
    const std::vector<UiQuad>& now = lanes.overlay;
    const std::vector<UiQuad>& before = lanes.prev_overlay;
    // Quads are paired by index, so one inserted at the front is normally reported as a difference
    // at 0 and not as a changed count.
    const size_t common = std::min(now.size(), before.size());
    for (size_t i = 0; i < common; ++i) {
        const UiQuad& a = now[i];
        const UiQuad& b = before[i];
        if (a == b) continue;
        // `!=` per value, so a NaN counts as a change, as it does for the quads' own equality.
        const bool uv_changed = a.uvs != b.uvs;
        const bool color_changed = a.color != b.color;
        // The rectangle goes from old to new, but the texture is the new quad's alone. A quad that
        // differs in some other field shows equal rectangles and two false flags.
        return fmt::format("[ui-diff] overlay {}/{} differs: tex={} rect {} -> {} uv_changed={} color_changed={}", i, now.size(),
                           debug_path(a.texture), debug_form(b.rect), debug_form(a.rect), uv_changed, color_changed);
    }
    // Callers must have ruled out equal lanes, which also end here and would print, say, 5 -> 5.
    return fmt::format("[ui-diff] overlay COUNT changed: {} -> {}", before.size(), now.size());
}

std::string pan_line(size_t slot, std::string_view reason, uint32_t vertex_count, engine::AssetId<engine::Image> texture) {
    // Each quad has four vertices, so 12 vertices print as quads=3.
    return fmt::format("[ui-pan] slot {} rewrite: {} (quads={}, key.tex={})", slot, reason, vertex_count / 4, debug_form(texture));
}

// Seconds are counted from the first call, not from whole clock seconds: with a first call at
// 10.9, everything before 11.9 is second 0. Three lines late in one second and three early in the
// next can therefore pass close together.
bool PanLimiter::admit(Clock::time_point now) {
    if (!origin_) origin_ = now;
    const auto since = now - *origin_;
    // A clock that steps back (it cannot, being steady, but a caller may pass any time) counts as second 0.
    const uint64_t second = since.count() > 0 ? uint64_t(std::chrono::duration_cast<std::chrono::seconds>(since).count()) : 0;
    // Any different second restarts the count, an earlier one included.
    if (second != last_second_) {
        last_second_ = second;
        count_ = 0;
    }
    // The count before the increment decides, so 0, 1 and 2 pass and the fourth call is refused;
    // refused calls are counted too.
    return count_++ < 3;
}

bool admit_pan_line() {
    auto& s = diagnostics_detail::shared_limiter();
    std::lock_guard lock(s.mutex);
    // The time is read under the lock, so threads present their times in order and none steps back
    // a second, which would restart the count.
    return s.limiter.admit(PanLimiter::Clock::now());
}

void reset_pan_limiter() {
    auto& s = diagnostics_detail::shared_limiter();
    std::lock_guard lock(s.mutex);
    // A fresh limiter also forgets its origin, so the next call begins a new second 0.
    s.limiter = PanLimiter{};
}

void print_diff(std::string_view line) { fmt::print(stderr, "{}\n", line); }

void probe_sorted(glm::vec2 logical, std::span<const UiQuad* const> sorted) {
    // Tested up front because the loop would otherwise build a texture string for each quad before
    // the logger could drop it.
    if (!engine::log::enabled(engine::log::Level::Info)) return;
    engine::log::info("ui probe: window {}x{} logical", logical.x, logical.y);
    for (const UiQuad* q : sorted) {
        const UiRect& r = q->rect;
        // Prints a corner and a size: a rectangle from (10, 20) to (110, 50) reads [10,20 100x30].
        // The z key is in hexadecimal.
        engine::log::info("ui probe: [{:.0f},{:.0f} {:.0f}x{:.0f}] tex={} z={:x}", r.min_x, r.min_y, r.max_x - r.min_x, r.max_y - r.min_y,
                          diagnostics_detail::probe_texture(*q), q->z);
    }
}

void probe_masked_run(size_t run, glm::vec4 mask_rect, float scale, std::optional<engine::AssetId<engine::Image>> mask) {
    if (!engine::log::enabled(engine::log::Level::Info)) return;
    const std::string mask_text = mask ? fmt::format("Some({})", debug_form(*mask)) : std::string("None");
    using quarnel_bytes::debug_float;
    // The four values print as passed, so a rectangle from physical_mask_rect reads as two
    // corners, unlike the corner and size in probe_sorted.
    engine::log::info("ui probe: masked run {}: mask_rect=[{}, {}, {}, {}] scale={} tex={}", run, debug_float(mask_rect.x),
                      debug_float(mask_rect.y), debug_float(mask_rect.z), debug_float(mask_rect.w), scale, mask_text);
}

}  // namespace quarnel_app::ui_pass
