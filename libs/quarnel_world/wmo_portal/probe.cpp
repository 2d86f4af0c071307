/*
 * Turns one frame of the portal flood into plain text and writes it to a file. take_dump_path says
 * whether a dump is wanted and where it goes. For one building, TraceLog records the surroundings
 * of the eye on construction and then adds a line for each flood event reported to it. The
 * remaining text functions supply the header, the block around a trace and the footer, and
 * write_dump stores the assembled text.
 */
#include "quarnel_world/wmo_portal/probe.hpp"

#include <atomic>
#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_world::wmo_portal::probe {

namespace {

constexpr engine::log::Target kTarget{"quarnel_world::wmo_portal"};

std::optional<std::string> read_cull_dump() { return quarnel_world::switches::culldump.var(); }
// constinit demands constant initialisation, so this global cannot depend on the order in which
// other globals are set up.
constinit engine::env::Once<std::optional<std::string>> cull_dump_env{&read_cull_dump};

std::atomic<bool> dump_warned{false};

// Optionals and floats in their debug text: Some(3) or None, whole floats with their ".0".
std::string group_text(const std::optional<uint32_t>& g) { return g ? fmt::format("Some({})", *g) : "None"; }
std::string vec_text(glm::vec3 v) {
    using quarnel_bytes::debug_float;
    return fmt::format("[{}, {}, {}]", debug_float(v.x), debug_float(v.y), debug_float(v.z));
}

}  // namespace

// An empty list gives [] and each rectangle keeps its own brackets, so two of them read as [[...],
// [...]].
std::string rects_text(const std::vector<Rect>& rects) {
    std::string out = "[";
    for (size_t i = 0; i < rects.size(); ++i)
        out += fmt::format("{}[{}, {}, {}, {}]", i ? ", " : "", quarnel_bytes::debug_float(rects[i][0]),
                           quarnel_bytes::debug_float(rects[i][1]), quarnel_bytes::debug_float(rects[i][2]),
                           quarnel_bytes::debug_float(rects[i][3]));
    return out + "]";
}

std::string bools_text(const std::vector<bool>& flags) {
    std::string out = "[";
    // Elements of vector<bool> may be proxy objects; the cast hands the formatter a plain bool,
    // printed as true or false.
    for (size_t i = 0; i < flags.size(); ++i) out += fmt::format("{}{}", i ? ", " : "", bool(flags[i]));
    return out + "]";
}

// Lists what could decide the eye's starting group: terrain, collision faces below it and portals
// near it. The eye and terrain_z must be in the building's local space, since both are compared
// with model coordinates.
TraceLog::TraceLog(const WmoModel& m, glm::vec3 eye, bool terrain_known, float terrain_z) {
    text_ = fmt::format("wmo {}: eye local ({:.2f}, {:.2f}, {:.2f})\n", m.wmo_id, eye.x, eye.y, eye.z);
    if (terrain_known && terrain_z > eye.z)
        text_ += fmt::format("  terrain under: none (surface z={:.2f} is ABOVE the eye \u2014 not on the down segment)\n",
                             terrain_z);
    else if (terrain_known)
        text_ += fmt::format("  terrain under: z={:.2f} (beats any WMO face below it \u21d2 outside)\n", terrain_z);
    else
        text_ += "  terrain under: none (off-tile, mid-decode, or an MCNK hole)\n";

    const size_t n = m.groups.size();
    for (size_t g = 0; g < n; ++g) {
        const auto& gr = m.groups[g];
        text_ += fmt::format("  g{:02} flags {:#07x}{} z[{:.2f},{:.2f}] refs[{}..+{}]\n", g, gr.flags,
                             (gr.flags & GROUP_EXTERIOR) ? " EXT" : "", gr.bounds_min[2], gr.bounds_max[2],
                             gr.portal_start, gr.portal_count);
    }
    // Keeps the highest face at or below the eye in each group: with the eye at z 10 and faces at
    // 3, 8 and 12 it prints 8. The second bound covers a model with fewer collision lists than
    // groups.
    for (size_t g = 0; g < n && g < m.collision_tris.size(); ++g) {
        std::optional<float> best;
        for (const auto& t : m.collision_tris[g])
            if (auto h = seed::vertical_height(t, eye.x, eye.y); h && *h <= eye.z && (!best || *h > *best)) best = h;
        if (best) text_ += fmt::format("  face under: g{:02} z={:.2f}\n", g, *best);
    }
    for (size_t g = 0; g < n; ++g) {
        const size_t first = m.groups[g].portal_start;
        // Clamped to the reference list, so a group starting at 40 with 5 references in a list of
        // 42 visits only 40 and 41, and a start past the end visits none.
        const size_t end = std::min<size_t>(first + m.groups[g].portal_count, m.portal_refs.size());
        for (size_t r = first; r < end; ++r) {
            const auto& ref = m.portal_refs[r];
            if (ref.portal_index >= m.portals.size()) continue;
            const auto& portal = m.portals[ref.portal_index];
            const glm::vec3 nrm{portal.plane[0], portal.plane[1], portal.plane[2]};
            const float d = portal.plane[3];
            // A nearly vertical plane has no usable height under the eye, and dividing by its tiny
            // z would blow up. It is reported by distance to the plane instead, without checking
            // that the eye lies within the portal's outline.
            if (std::abs(nrm.z) < 1e-4f) {
                const float dist = glm::dot(nrm, eye) + d;
                if (std::abs(dist) <= 0.1f)
                    text_ += fmt::format("  portal snap: p{} |d|={:.3f} (g{:02} ref, nbr g{:02})\n", ref.portal_index,
                                         std::abs(dist), g, ref.group_index);
                continue;
            }
            // Solves the plane equation for z at the eye's x and y. With normal (0, 0, 1) and d =
            // -4 the plane lies at z = 4, so an eye at 6 is 2 above it and the portal is kept if
            // MAX_FLOOR_GAP is at least 2.
            const float zp = -(nrm.x * eye.x + nrm.y * eye.y + d) / nrm.z;
            if (!(eye.z - seed::MAX_FLOOR_GAP <= zp && zp <= eye.z)) continue;
            const size_t v0 = portal.start_vertex, vn = portal.vertex_count;
            if (vn < 3 || v0 + vn > m.portal_vertices.size()) continue;
            std::vector<glm::vec2> flat;
            flat.reserve(vn);
            // Dropping z projects the outline straight down, which suits the vertical line through
            // the eye; near-vertical portals, whose projection would collapse, were handled above.
            for (size_t v = v0; v < v0 + vn; ++v) flat.push_back({m.portal_vertices[v][0], m.portal_vertices[v][1]});
            if (point_in_poly_2d(flat, eye.x, eye.y))
                text_ += fmt::format("  portal crossing: p{} z={:.2f} (g{:02} ref, nbr g{:02})\n", ref.portal_index, zp, g,
                                     ref.group_index);
        }
    }
}

void TraceLog::entered(uint32_t from, uint32_t portal, uint32_t to, const Rect& r, bool in_plane) {
    text_ += fmt::format("  g{:02} ---> g{:02} p{} rect [{:.3f},{:.3f},{:.3f},{:.3f}]{}\n", from, to, portal, r[0], r[1],
                         r[2], r[3], in_plane ? " (in-plane)" : "");
}
void TraceLog::side_fail(uint32_t from, uint32_t portal, uint32_t to, float d) {
    // The format prints a plus sign as well, so the side of the plane is readable at a glance:
    // 0.25 appears as +0.250.
    text_ += fmt::format("  g{:02} -x-> g{:02} p{} SIDE d={:+.3f}\n", from, to, portal, d);
}
void TraceLog::rect_none(uint32_t from, uint32_t portal, uint32_t to) {
    text_ += fmt::format("  g{:02} -x-> g{:02} p{} RECT none (behind/off-screen)\n", from, to, portal);
}
void TraceLog::rect_collapse(uint32_t from, uint32_t portal, uint32_t to) {
    text_ += fmt::format("  g{:02} -x-> g{:02} p{} RECT collapse\n", from, to, portal);
}
void TraceLog::seed(const std::optional<uint32_t>& in, const std::optional<uint32_t>& across) {
    text_ += fmt::format("  seed: in {} across {}\n", group_text(in), group_text(across));
}
void TraceLog::worklist_over_cap(size_t count) {
    text_ += fmt::format("  WARN: {} deferred windows \u2014 over a worklist of 16. Suspect our flood, not the data.\n",
                         count);
}
void TraceLog::pass2(uint32_t group, uint32_t flags, size_t window, bool admitted) {
    text_ += fmt::format("  pass2 g{:02} EXT flags {:#07x} vs window w{}: {}\n", group, flags, window,
                         admitted ? "FLOOD ROOT" : "culled");
}
void TraceLog::pass3(uint32_t group, uint32_t flags, bool admitted) {
    text_ += fmt::format("  pass3 g{:02} CALLBACK flags {:#07x} vs the full frustum: {}\n", group, flags,
                         admitted ? "DRAWN" : "culled");
}

// An explicit request wins over the environment and is used up by the call. The environment path
// is returned on each call without a request, so limiting it to one dump is up to the caller.
std::optional<std::filesystem::path> take_dump_path(std::optional<std::filesystem::path>& request) {
    if (request) {
        auto path = std::move(*request);
        // Moving the path out leaves the optional engaged, so without the reset the next call
        // would return a moved-from path.
        request.reset();
        return path;
    }
    if (auto env = cull_dump_env.get()) return std::filesystem::path(*env);
    return std::nullopt;
}

std::string dump_header(glm::vec3 eye, glm::vec3 forward, const engine::Projection& projection) {
    // A projection that is not a perspective one has neither value, and NaN shows that in the text
    // instead of a plausible number.
    float fovy = std::numeric_limits<float>::quiet_NaN(), aspect = fovy;
    if (const auto* p = std::get_if<engine::Perspective>(&projection.p)) fovy = p->fov, aspect = p->aspect;
    return fmt::format("eye world: {}\nforward: {} fovy {} aspect {}\n", vec_text(eye), vec_text(forward),
                       quarnel_bytes::fixed_float(fovy, 4), quarnel_bytes::fixed_float(aspect, 4));
}

// The trace goes in without a separator because each TraceLog line ends with its own newline. The
// closing blank line separates placements.
std::string placement_block(glm::vec3 position, const std::vector<Rect>& windows, uint32_t steps,
                            const std::string& trace, const std::vector<bool>& visible) {
    return fmt::format("placement @ world ({:.1f}, {:.1f}, {:.1f}) \u2014 {} deferred window(s) {}, {} walk steps\n{}visible: {}\n\n",
                       position.x, position.y, position.z, windows.size(), rects_text(windows), steps, trace,
                       bools_text(visible));
}

std::string dump_footer(const std::optional<InteriorClaim>& claim, const ExteriorWindows& windows) {
    return fmt::format("CAMERA CLAIM: {}\nEXTERIOR WINDOWS: {}\n", claim ? "Some(" + claim->text() + ")" : "None",
                       windows.text());
}

bool write_dump(const std::filesystem::path& path, const std::string& text) {
    std::error_code ec;
    // A failure here is not reported separately; if the directory is really missing, opening the
    // file fails next and supplies the message.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::string error;
    {
        // Binary mode keeps the newlines as they are on every platform. The inner scope closes the
        // file before success is logged.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = std::error_code(errno, std::generic_category()).message();
        } else {
            out.write(text.data(), std::streamsize(text.size()));
            // Without the flush, buffered text might be written only on destruction, where a full
            // disk would go unnoticed.
            out.flush();
            if (!out) error = "write failed";
        }
    }
    if (error.empty()) {
        engine::log::info(kTarget, "wmo cull trace written to {}", path.string());
        return true;
    }
    // Only the first failure is logged until reset_dump_warning, so a dump retried each frame
    // cannot flood the log; later failures show only in the return value.
    if (!dump_warned.exchange(true)) engine::log::warn(kTarget, "wmo cull trace: cannot write {}: {}", path.string(), error);
    return false;
}

void reset_dump_warning() { dump_warned = false; }

}  // namespace quarnel_world::wmo_portal::probe
