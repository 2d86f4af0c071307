/*
 * Turns text settings into filters for the particle diagnostics and formats the lines they print.
 * The parsers take plain text and the cached getters feed them from the switches, so parsing does
 * not depend on the environment. frame and EmitDumpClock::due answer whether to print now, while
 * depth_lines and emit_line only build strings from the data handed to them. The frame counter and
 * the clock's last time are what moves between calls, and the caller holds both.
 */
#include "quarnel_world/particles/dumps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/env.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_bytes/decimal.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_world::particles::dumps {

namespace {

std::string_view trim(std::string_view s) { return quarnel_formats::chain::trim_white_space(s); }

// Only ASCII capitals change; the bytes of other UTF-8 characters pass through as they are.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

constexpr float kMax = std::numeric_limits<float>::max();

}  // namespace

// The start is required and the count is optional: "3.5, 20" gives start 3.5 and count 20, "3.5"
// and "3.5,x" both give count 8, and "x,20" gives no window at all.
std::optional<DepthWindow> parse_depth_window(std::string_view text) {
    const auto comma = text.find(',');
    auto start = quarnel_bytes::decimal_float<float>(trim(text.substr(0, comma)));
    if (!start) return std::nullopt;
    DepthWindow w{*start, 8};
    if (comma != std::string_view::npos)
        if (auto count = quarnel_bytes::decimal_u32(trim(text.substr(comma + 1)))) w.count = *count;
    return w;
}

std::vector<uint32_t> parse_bones(std::string_view text) {
    std::vector<uint32_t> bones;
    for (size_t from = 0;;) {
        const auto comma = text.find(',', from);
        // An entry that does not parse is dropped and the others are kept, so "1,x,3" gives bones
        // 1 and 3. If nothing parses the list is empty, which bone_selected reads as every bone.
        if (auto b = quarnel_bytes::decimal_u32(trim(text.substr(from, comma == std::string_view::npos ? comma : comma - from))))
            bones.push_back(*b);
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return bones;
}

EmitFilter parse_emit_filter(std::string_view text) {
    EmitFilter f{std::string(text), 2.0f};
    // The last comma is the one that counts, and only if a number follows it. "Torch,0.5" gives
    // filter "torch" at 0.5 s, while "a,b" stays whole as the filter with the 2 s default.
    if (const auto comma = text.rfind(','); comma != std::string_view::npos) {
        if (auto interval = quarnel_bytes::decimal_float<float>(trim(text.substr(comma + 1)))) {
            f.filter = std::string(text.substr(0, comma));
            // std::max would hand a NaN straight back, and a NaN interval would make the
            // comparison in due() false and so print on every call. Both NaN and small values end
            // at 0.1 s.
            f.interval = std::isnan(*interval) ? 0.1f : std::max(*interval, 0.1f);
        }
    }
    f.filter = lower(trim(f.filter));
    return f;
}

namespace {

std::optional<DepthWindow> read_depth_window() {
    auto text = quarnel_world::switches::particle_depthdump.var();
    return text ? parse_depth_window(*text) : std::nullopt;
}
std::vector<uint32_t> read_bones() {
    auto text = quarnel_world::switches::particle_depthdump_bones.var();
    return text ? parse_bones(*text) : std::vector<uint32_t>{};
}
std::optional<EmitFilter> read_emit_filter() {
    auto text = quarnel_world::switches::emit_dump.var();
    if (!text) return std::nullopt;
    return parse_emit_filter(*text);
}

// Constant-initialised, so these are set up before any dynamic initialisation runs; each holds the
// reader that supplies its value.
constinit engine::env::Once<std::optional<DepthWindow>> g_window{&read_depth_window};
constinit engine::env::Once<std::vector<uint32_t>> g_bones{&read_bones};
constinit engine::env::Once<std::optional<EmitFilter>> g_filter{&read_emit_filter};

}  // namespace

std::optional<DepthWindow> depth_window() { return g_window.get(); }
std::vector<uint32_t> depth_bones() { return g_bones.get(); }
std::optional<EmitFilter> emit_filter() { return g_filter.get(); }

FrameArm frame(const std::optional<DepthWindow>& window, float now, uint32_t& counter) {
    // Written as a negated >= so that a NaN start or time does not arm. The counter advances only
    // on armed calls: with a count of 8 they return frames 0 to 7, then it rests at 8 and nothing
    // more is armed.
    if (!window || !(now >= window->start) || counter >= window->count) return {};
    return {true, counter++};
}

bool bone_selected(const std::vector<uint32_t>& bones, uint32_t bone) {
    return bones.empty() || std::find(bones.begin(), bones.end(), bone) != bones.end();
}

bool EmitDumpClock::due(const std::optional<EmitFilter>& filter, float now) {
    // last starts at 0, so with an interval of 2 s the first true comes once now reaches 2. Time
    // is measured from the call that fired, not from a fixed grid: firing at 2.5 puts the next one
    // at 4.5. A true answer moves the clock, so ask once per round of emitters and reuse the
    // answer.
    if (!filter || now - last < filter->interval) return false;
    last = now;
    return true;
}

std::optional<std::string> emit_line(const EmitFilter& filter, std::string_view name, const EmitSnapshot& s) {
    const std::string lname = lower(name);
    // The filter must already be in lower case, as parse_emit_filter leaves it, because only the
    // name is folded here. An empty filter is found in every name.
    if (lname.find(filter.filter) == std::string::npos) return std::nullopt;
    // Both pointers must be set for any emitter whose name matches.
    const auto& d = *s.definition;
    const auto& p = *s.params;
    const std::string seq = s.sequence ? fmt::format("{}", *s.sequence) : "-";
    return fmt::format(
        "emit {} bone {:<3} seq {} t={:.3f}s \u00b7 rate {:.2f}/s {} \u00b7 live {:<4} \u00b7 life {:.2f} speed "
        "{:.3f}\u00b1{:.2f} lat {:.3f} lon {:.3f} grav {:.2f} area {:.3f}x{:.3f} \u00b7 size {:.3f}/{:.3f}/{:.3f} "
        "\u00b7 at [{:.2f},{:.2f},{:.2f}]",
        lname, d.bone, seq, s.time, s.rate, s.emitting ? "ON " : "off", s.live, p.lifespan, p.speed, p.speed_var,
        p.latitude, p.longitude, p.gravity, p.area_length, p.area_width, d.over_life.scales[0], d.over_life.scales[1],
        d.over_life.scales[2], s.point.x, s.point.y, s.point.z);
}

std::vector<std::string> depth_lines(const DepthEmitter& e, const DepthCamera& camera) {
    std::vector<std::string> lines;
    if (!camera.viewport) return lines;
    const float W = float(camera.viewport->x), H = float(camera.viewport->y);
    const std::string head = fmt::format("PARTICLE_DEPTHDUMP f={}", e.frame);

    if (e.vertex_count == 0) {
        lines.push_back(head + " stream EMPTY (0 verts \u2014 pool live, nothing pushed)");
    } else {
        float dmin = kMax, dmax = -kMax;
        // Four vertices make a quad, and q and q + 2 are opposite corners. Eight vertices give
        // diagonals 0 to 2 and 4 to 6; an incomplete quad at the end is left out.
        for (size_t q = 0; q + 4 <= e.vertex_count; q += 4) {
            const float diag = glm::distance(e.vertices[q].position, e.vertices[q + 2].position);
            dmin = std::min(dmin, diag);
            dmax = std::max(dmax, diag);
        }
        const glm::vec3 first = e.vertices[0].position, last = e.vertices[e.vertex_count - 1].position;
        lines.push_back(fmt::format("{} stream quads={} diag_min={:.4f} diag_max={:.4f} first=({:.4f},{:.4f},{:.4f}) "
                                    "last=({:.4f},{:.4f},{:.4f})",
                                    head, e.vertex_count / 4, dmin, dmax, first.x, first.y, first.z, last.x, last.y,
                                    last.z));
    }
    const glm::mat4 view = glm::inverse(camera.world);
    const glm::mat4 clip = camera.clip_from_view * view;
    const auto& d = *e.def;
    const auto& particles = *e.particles;
    lines.push_back(fmt::format("{} emitter bone={} pos=({:.3f},{:.3f},{:.3f}) blend={} pool={} tex_resident={} "
                                "stream_verts={} birth=({:.4f},{:.4f},{:.4f}) joint=({:.4f},{:.4f},{:.4f})",
                                head, d.bone, d.position[0], d.position[1], d.position[2],
                                quarnel_m2::particles::to_string(d.blend), particles.size(), e.texture_resident,
                                e.vertex_count, e.birth.x, e.birth.y, e.birth.z, e.transform.translation.x,
                                e.transform.translation.y, e.transform.translation.z));

    // Spreads the sample over the pool: 20 particles give a step of 5 and indices 0, 5, 10 and 15.
    // The minimum of 1 keeps the loop moving for pools under four, and the cap of six matters when
    // rounding leaves more candidates, as with 7 particles at step 1.
    const size_t step = std::max<size_t>(particles.size() / 4, 1);
    uint32_t reported = 0;
    // Maps clip space to pixels with y pointing down: at a width of 1920, x/w of -1, 0 and 1
    // become 0, 960 and 1920. It divides by w, so callers check that w is positive first.
    const auto pixel = [&](glm::vec4 c) { return glm::vec2((c.x / c.w + 1) * 0.5f * W, (1 - c.y / c.w) * 0.5f * H); };
    for (size_t i = 0; i < particles.size() && reported < 6; i += step) {
        const Particle& p = particles[i];
        if (quads::draw_gated(d, p)) continue;
        // The number counts reported particles, not pool slots, since gated ones are skipped
        // before it is taken.
        const uint32_t n = reported++;
        const glm::vec3 C = quads::particle_center(e.placement, e.transform, p);
        const float h = quads::particle_half(d, e.transform, p, e.placement.tile_factor);
        const auto colour = d.over_life.sample(std::clamp(p.age / p.lifespan, 0.0f, 1.0f)).color;
        const glm::vec4 c = clip * glm::vec4(C, 1.0f);
        if (c.w <= 0.0f) {
            lines.push_back(fmt::format("{} p{} behind the camera", head, n));
            continue;
        }
        // The camera looks along its negative z axis, so the sign is turned to give a positive
        // distance in front of it.
        const float viewz = -(view * glm::vec4(C, 1.0f)).z;
        const float dquad = c.z / c.w;
        const glm::vec2 px = pixel(c);
        float zmin = kMax, zmax = -kMax;
        glm::vec2 rmin(kMax), rmax(-kMax);
        const glm::vec3 R = e.basis.right, U = e.basis.up;
        for (glm::vec3 corner : {C - h * R - h * U, C + h * R - h * U, C + h * R + h * U, C - h * R + h * U}) {
            const glm::vec4 k = clip * glm::vec4(corner, 1.0f);
            // A corner at or behind the camera plane has no usable projection and would spoil the
            // bounds. The centre's w is the mean of two opposite corners' w, so a centre in front
            // leaves at least one corner to count.
            if (!(k.w > 0.0f)) continue;
            zmin = std::min(zmin, k.z / k.w);
            zmax = std::max(zmax, k.z / k.w);
            const glm::vec2 kp = pixel(k);
            rmin = glm::min(rmin, kp);
            rmax = glm::max(rmax, kp);
        }
        lines.push_back(fmt::format("{} p{} age={:.3f} center=({:.4f},{:.4f},{:.4f}) half={:.4f} viewz={:.4f} "
                                    "dquad={:.9f} corners=[{:.9f},{:.9f}] px=({:.1f},{:.1f}) rect=({},{})..({},{}) "
                                    "rgba=[{:.2f},{:.2f},{:.2f},{:.2f}]",
                                    head, n, p.age, C.x, C.y, C.z, h, viewz, dquad, zmin, zmax, px.x, px.y,
                                    quarnel_bytes::display_float(rmin.x), quarnel_bytes::display_float(rmin.y),
                                    quarnel_bytes::display_float(rmax.x), quarnel_bytes::display_float(rmax.y),
                                    colour[0], colour[1], colour[2], colour[3]));
    }
    return lines;
}

}  // namespace quarnel_world::particles::dumps
