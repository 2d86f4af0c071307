/*
 * Resolves a path one folder level at a time, each match becoming the folder searched for the next
 * piece. A listing match brings the spelling on disk into the result. There is no backtracking:
 * once a piece finds nothing, the lookup ends, even if another folder differing only in case would
 * have matched.
 */
#include "quarnel_assets/world_assets/any_case.hpp"

#include <string>
#include <system_error>

#include "engine/core/utf8.hpp"
#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_assets::world_assets {

namespace fs = std::filesystem;

std::optional<fs::path> first_listed_ignoring_case(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (quarnel_bytes::ascii_iequals(entry, name) && engine::utf8::valid(entry)) return it->path();
    }
    return std::nullopt;
}

std::optional<fs::path> find_ignoring_case(const fs::path& root, std::span<const std::string_view> pieces) {
    fs::path current = root;
    for (const std::string_view piece : pieces) {
        fs::path joined = current / fs::path(std::string(piece));
        std::error_code ec;
        // The status does not follow symlinks, so a link with a missing target still counts as
        // present.
        if (fs::exists(fs::symlink_status(joined, ec))) {
            current = std::move(joined);
            continue;
        }
        auto found = first_listed_ignoring_case(current, piece);
        if (!found) return std::nullopt;
        current = std::move(*found);
    }
    return current;
}

}  // namespace quarnel_assets::world_assets
