// The minimap's interior test and group flood.
#include "quarnel_app/interface/minimap/interior.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <glm/glm.hpp>

#include "quarnel_app/game/player/player.hpp"
#include "quarnel_world/wmo_portal/interior.hpp"
#include "quarnel_world/wmo_portal/seed.hpp"

namespace quarnel_app::minimap::interior {

namespace wp = quarnel_world::wmo_portal;

namespace {

// A group with this flag stops the flood: it is not shown and its portals are not followed.
constexpr uint32_t kOutdoorGroup = 0x08;
// A group with this flag is not shown either, but the flood still passes through it to its
// neighbours.
constexpr uint32_t kNotOnMinimap = 0x80;
// A portal reference with this group index leads nowhere and is skipped.
constexpr uint16_t kNoGroup = 0xFFFF;

// An engine world point in the served game's axes.
glm::vec3 served(glm::vec3 world) { return {-world.z, -world.x, world.y}; }

// A point of the building's file (served axes, local) in the world's served axes.
glm::vec3 file_to_served_world(const Affine& placement, glm::vec3 file) {
    // The steps must keep this order: file axes to the building's engine-local frame, then the
    // placement into the world, then the change of axes. An engine world point (1, 2, 3) ends as
    // (-3, -1, 2).
    return served(placement.apply(wp::file_to_local(file)));
}

// The horizontal and vertical limits of the flood around the centre.
struct TestBox {
    // x and y are horizontal and z is the height. Groups are tested against x and y only, portals
    // against all three.
    glm::vec3 lo, hi;  // served axes
};

}  // namespace

std::optional<std::string> wmo_minimap_stem(std::string_view path) {
    std::string lowered(path);
    for (char& c : lowered) {
        // Only ASCII letters are lowered, by hand, so the result does not depend on the locale.
        if (c == '/') c = '\\';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    // Whatever stands before the first "world\" is cut off: "data/World/a/Hut.wmo" gives
    // "world\a\hut".
    const auto at = lowered.find("world\\");
    constexpr std::string_view ext = ".wmo";
    if (at == std::string::npos || !lowered.ends_with(ext)) return std::nullopt;
    // "world\" ends in a backslash and the ending starts with a dot, so the two cannot overlap and
    // `end` lies at least six characters after `at`.
    const size_t end = lowered.size() - ext.size();
    return lowered.substr(at, end - at);
}

std::optional<InteriorView> find_interior(const InteriorProbe& probe, std::span<const PlacedWmo> placed) {
    if (!probe.player_active || probe.free_fly || !probe.area_interior) return std::nullopt;
    // Both the terrain lookup and the building test start from this raised point, not from the
    // player's position itself.
    const glm::vec3 eye = probe.position + glm::vec3(0.0f, 1.7f, 0.0f);
    // Looked up once, since it does not depend on the building. It stays empty when the probe has
    // no terrain function or that function finds no ground.
    const std::optional<float> floor = probe.terrain_height_under ? probe.terrain_height_under(eye) : std::nullopt;
    for (const PlacedWmo& p : placed) {
        if (!p.model || p.model->wmo_id == 0) continue;
        const glm::vec3 local = wp::interior::world_to_file(p.placement, eye);
        std::optional<float> limit;
        if (floor) {
            // The inverse placement: the inverse of the 3x3 part, and minus it times the translation.
            const glm::mat3 inv = glm::inverse(p.placement.linear);
            glm::mat4 to_local(inv);
            to_local[3] = glm::vec4(-(inv * p.placement.translation), 1.0f);
            limit = wp::interior::terrain_z_local(to_local, eye, *floor);
        }
        // The limit is handed over as a flag and a value; without terrain the 0 is only a filler
        // beside a false flag.
        const auto seeds = wp::seed::down_ray_seeds(*p.model, local, limit.has_value(), limit.value_or(0.0f));
        // A building that fails here, or has no path or stem, does not end the search, so a later
        // one can still match.
        if (!seeds.primary) continue;
        if (!p.path) continue;
        auto stem = wmo_minimap_stem(*p.path);
        if (!stem) continue;
        return InteriorView{p.placement, std::move(*stem), p.model, *seeds.primary};
    }
    return std::nullopt;
}

std::vector<PlacedWmo> placed_wmos(Instances instances, const engine::Assets<WmoModel>* models,
                                   const engine::AssetServer& server) {
    std::vector<PlacedWmo> out;
    for (auto [inst] : instances) {
        // The model pointer is borrowed from the asset store, so the entry must not be used after
        // that asset is gone. A building that is not loaded still gets an entry, which
        // `find_interior` skips.
        PlacedWmo p{inst.transform, models ? models->get(inst.model) : nullptr, std::nullopt};
        if (p.model) p.path = server.path_of(inst.model.id().untyped());
        out.push_back(std::move(p));
    }
    return out;
}

std::optional<InteriorView> minimap_interior(const player::Player& player, bool area_interior,
                                             std::span<const PlacedWmo> placed,
                                             const std::function<std::optional<float>(glm::vec3)>& terrain_height_under) {
    // The player's flag is stored negated: the probe asks for an active player, the player records
    // being inactive.
    InteriorProbe probe{!player.inactive, player.free_fly, area_interior, player.position, terrain_height_under};
    return find_interior(probe, placed);
}

std::vector<uint8_t> interior_group_selection(const WmoModel& model, const Affine& placement, glm::vec3 centre,
                                              float radius, uint32_t start_group) {
    const size_t count = model.groups.size();
    // Two lists are needed because a group can be visited without being shown. The result has one
    // entry per group even when `start_group` is out of range, and is then all zeros.
    std::vector<uint8_t> shown(count, 0), visited(count, 0);
    if (start_group >= count) return shown;
    const glm::vec3 c = served(centre);
    // The box is wider than the view and reaches further down than up. With radius 100 and a
    // centre at height 50 it spans 200 to each side and heights from -100 to 150.
    const TestBox portal_box{{c.x - 2 * radius, c.y - 2 * radius, c.z - 1.5f * radius},
                             {c.x + 2 * radius, c.y + 2 * radius, c.z + radius}};
    std::vector<uint32_t> stack{start_group};
    while (!stack.empty()) {
        const uint32_t g = stack.back();
        stack.pop_back();
        // Groups are marked when popped, not when pushed, so one reached through two portals can
        // be on the stack twice. This check drops the second copy and ends the flood on loops of
        // rooms.
        if (g >= count || visited[g]) continue;
        visited[g] = 1;
        const auto& group = model.groups[g];
        if (group.flags & kOutdoorGroup) continue;
        glm::vec2 lo{INFINITY}, hi{-INFINITY};
        // The placement may rotate the building, so all eight corners are transformed and their
        // extent is taken anew. Each bit of `corner` picks the maximum on one axis: 5 takes the
        // maximum of x and z and the minimum of y.
        for (int corner = 0; corner < 8; ++corner) {
            const glm::vec3 f{(corner & 1) ? group.bounds_max[0] : group.bounds_min[0],
                              (corner & 2) ? group.bounds_max[1] : group.bounds_min[1],
                              (corner & 4) ? group.bounds_max[2] : group.bounds_min[2]};
            const glm::vec3 w = file_to_served_world(placement, f);
            lo = glm::min(lo, glm::vec2(w));
            hi = glm::max(hi, glm::vec2(w));
        }
        // Height is ignored here, and a group that only touches the box still counts. A group
        // outside it also ends the flood along this path.
        if (hi.x < portal_box.lo.x || lo.x > portal_box.hi.x || hi.y < portal_box.lo.y || lo.y > portal_box.hi.y) continue;
        if (!(group.flags & kNotOnMinimap)) shown[g] = 1;
        const size_t refs = model.portal_refs.size();
        const size_t first = group.portal_start;
        if (first >= refs) continue;
        // The range is cut to the list: with 10 references, a start of 8 and a count of 5, only 8
        // and 9 are read.
        const size_t last = std::min(refs, first + size_t(group.portal_count));
        for (size_t r = first; r < last; ++r) {
            const auto& ref = model.portal_refs[r];
            const uint32_t other = ref.group_index;
            if (other == kNoGroup || other >= count || visited[other]) continue;
            if (ref.portal_index >= model.portals.size()) continue;
            const auto& portal = model.portals[ref.portal_index];
            const size_t v0 = portal.start_vertex, vn = portal.vertex_count;
            if (v0 + vn > model.portal_vertices.size()) continue;
            // One bit per side of the box a vertex lies beyond; a portal whose vertices all share a
            // side lies wholly outside.
            uint32_t common = 0x3F;
            for (size_t v = v0; v < v0 + vn; ++v) {
                const auto& pv = model.portal_vertices[v];
                const glm::vec3 w = file_to_served_world(placement, {pv[0], pv[1], pv[2]});
                uint32_t sides = 0;
                for (int a = 0; a < 3; ++a) {
                    // Axis `a` owns bits 2a and 2a + 1. Vertices with sides 5 and 1 share bit 0,
                    // so the portal is skipped; sides 1 and 2 share none, so a portal spanning the
                    // box is followed although no vertex lies inside.
                    if (w[a] < portal_box.lo[a]) sides |= 1u << (2 * a);
                    if (w[a] > portal_box.hi[a]) sides |= 1u << (2 * a + 1);
                }
                common &= sides;
            }
            if (common != 0) continue;  // an empty portal opens nothing
            stack.push_back(other);
        }
    }
    return shown;
}

}  // namespace quarnel_app::minimap::interior
