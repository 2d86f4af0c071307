#include "quarnel_assets/world_assets/any_case.hpp"

#include <string>
#include <system_error>

#include "engine/core/utf8.hpp"
#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_assets::world_assets {

namespace fs = std::filesystem;

std::optional<fs::path> find_ignoring_case(const fs::path& root, std::span<const std::string_view> pieces) {
    fs::path current = root;
    std::error_code ec;
    for (const std::string_view piece : pieces) {
        fs::path joined = current / fs::path(std::string(piece));
        if (fs::exists(fs::symlink_status(joined, ec))) {
            current = std::move(joined);
            continue;
        }
        fs::directory_iterator it(current, ec);
        if (ec) return std::nullopt;
        std::optional<std::string> least;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return std::nullopt;
            std::string name = it->path().filename().string();
            if (!quarnel_bytes::ascii_iequals(name, piece) || !engine::utf8::valid(name)) continue;
            if (!least || name < *least) least = std::move(name);
        }
        if (!least) return std::nullopt;
        current /= fs::path(*least);
    }
    return current;
}

}  // namespace quarnel_assets::world_assets
