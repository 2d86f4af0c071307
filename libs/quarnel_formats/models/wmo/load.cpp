/*
 * Loads a whole WMO from the chain as one flat list of submeshes: the root is read and parsed
 * first, then each numbered group file is read and turned into submeshes against that root. The
 * path is lower-cased once at the start, and the group names are built from that form.
 */
#include "quarnel_formats/models/wmo/load.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/models/wmo/group.hpp"
#include "quarnel_formats/models/wmo/root.hpp"
#include "quarnel_wmo/chunks.hpp"

namespace quarnel_formats::models::wmo {

namespace {

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

}  // namespace

std::string wmo_group_path(std::string_view lower_root_path, uint32_t group) {
    std::string_view base = lower_root_path;
    // The suffix test is case-sensitive, hence the lower-case argument. "a/b.wmo" with group 7
    // gives "a/b_007.wmo"; group 1000 gives "a/b_1000.wmo", as three digits are a minimum.
    if (base.size() >= 4 && base.substr(base.size() - 4) == ".wmo") base.remove_suffix(4);
    return fmt::format("{}_{:03}.wmo", base, group);
}

engine::Result<std::vector<quarnel_m2::models::types::RenderSubmesh>> load_wmo(const chain::Chain& chain,
                                                                               std::string_view path) {
    const std::string lower = ascii_lower(path);
    auto bytes = chain.read(lower);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading WMO {}", lower)));
    auto root = root::parse_wmo_root(*bytes);
    if (!root) return std::unexpected(std::move(root.error()).with_context(fmt::format("parsing WMO {}", lower)));
    // A root has one MOGI entry per group; bounding by it keeps a corrupt MOHD count (up to 2^32)
    // from turning into billions of archive look-ups.
    const uint64_t groups = std::min<uint64_t>(root->chunks()->group_count, root->group_infos.size());
    std::vector<quarnel_m2::models::types::RenderSubmesh> out;
    for (uint32_t i = 0; i < groups; ++i) {
        auto group = chain.read(wmo_group_path(lower, i));
        if (!group) continue;  // a missing group file is no error
        auto submeshes = group::wmo_group_submeshes(*group, *root);
        // A group whose submeshes fail ends the whole load, and those gathered so far are dropped.
        // Bytes that are not a group give an empty list and pass.
        if (!submeshes) return std::unexpected(std::move(submeshes.error()));
        std::move(submeshes->begin(), submeshes->end(), std::back_inserter(out));
    }
    return out;
}

std::optional<std::span<const uint8_t>> find_wmo_chunk(std::span<const uint8_t> bytes, uint32_t tag) {
    return quarnel_wmo::find_chunk(bytes, tag);
}

}  // namespace quarnel_formats::models::wmo
