// WMO root or group bytes through the chunk reader and every reader built on it. Group readers run
// against the input itself as a root when it parses as one, else against an empty root.
#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "quarnel_formats/models/collision.hpp"
#include "quarnel_formats/models/wmo/group.hpp"
#include "quarnel_formats/models/wmo/root.hpp"
#include "quarnel_wmo/wmo.hpp"

using namespace quarnel_formats::models;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    auto parsed = quarnel_wmo::parse_wmo(bytes);
    if (parsed) {
        if (auto* g = std::get_if<quarnel_wmo::WmoGroup>(&*parsed); g && g->liquid) {
            const auto& l = *g->liquid;
            if (l.heights.size() != uint64_t(l.x_verts) * l.y_verts) __builtin_trap();
        }
    }
    auto root = wmo::root::parse_wmo_root(bytes);
    const wmo::root::WmoRoot fallback{quarnel_wmo::WmoRoot{}, {}, {}, {}, {}, {}, {}};
    const wmo::root::WmoRoot& context = root ? *root : fallback;
    if (auto subs = wmo::group::wmo_group_submeshes(bytes, context))
        for (const auto& s : *subs)
            for (uint32_t i : s.indices)
                if (i >= s.positions.size()) __builtin_trap();
    if (auto l = wmo::group::wmo_group_liquid_mesh(bytes))
        for (uint32_t i : l->indices)
            if (i >= l->positions.size()) __builtin_trap();
    // Footprint indices stay as stored (their users check them); the lists stay in step.
    if (auto f = wmo::group::wmo_group_footprint_tris(bytes))
        if (f->indices.size() != 3 * f->face_flags.size() || f->face_materials.size() != f->face_flags.size() ||
            f->colors.size() != f->vertices.size())
            __builtin_trap();
    (void)wmo::group::wmo_group_fixed_colors(bytes, context);
    std::vector<std::array<float, 3>> v;
    std::vector<uint32_t> idx;
    collision::accumulate_wmo_group_camera_collision(bytes, v, idx);
    if (idx.size() % 3 != 0) __builtin_trap();
    return 0;
}
