/*
 * Serves embedded files from a mutex-guarded map, and splits asset path text into source, path and
 * label. Storing and looking up strip the same scheme, so a file is found with or without it.
 */
#include "engine/assets/io.hpp"

#include <fmt/format.h>

namespace engine {

std::string IoError::to_string() const {
    if (kind == NotFound) return fmt::format("path not found: {}", path);
    return message;
}

namespace {
std::string_view strip_scheme(std::string_view p) {
    constexpr std::string_view scheme = "embedded://";
    if (p.substr(0, scheme.size()) == scheme) p.remove_prefix(scheme.size());
    return p;
}
}  // namespace

void EmbeddedAssets::insert(std::string_view path, std::span<const uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    // Copies the bytes, so the caller's span may end after the call; the same path again replaces
    // the file.
    files_.insert_or_assign(std::string(strip_scheme(path)), std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

void EmbeddedAssets::insert_all(std::span<const EmbeddedFile> files) {
    for (const auto& f : files) insert(f.path, f.bytes);
}

std::expected<std::vector<uint8_t>, IoError> EmbeddedAssets::read(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto it = files_.find(strip_scheme(path));
    if (it == files_.end()) return std::unexpected(IoError::not_found(path));
    return it->second;
}

bool EmbeddedAssets::contains(std::string_view path) const {
    std::lock_guard lock(mutex_);
    return files_.find(strip_scheme(path)) != files_.end();
}

AssetPath AssetPath::parse(std::string_view text) {
    AssetPath p;
    auto sep = text.find("://");
    if (sep != std::string_view::npos) {
        p.source = std::string(text.substr(0, sep));
        text.remove_prefix(sep + 3);
    }
    auto hash = text.find('#');
    if (hash != std::string_view::npos) {
        p.label = std::string(text.substr(hash + 1));
        text = text.substr(0, hash);
    }
    p.path = std::string(text);
    return p;
}

std::string AssetPath::without_label() const { return source.empty() ? path : source + "://" + path; }

std::string AssetPath::to_string() const {
    std::string s = without_label();
    if (!label.empty()) s += "#" + label;
    return s;
}

std::vector<std::string> AssetPath::extensions() const {
    std::string_view name = path;
    // Only the last path component counts, so dots in folder names give no extension.
    if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    std::vector<std::string> out;
    // Each dot starts a candidate that runs to the end of the name: "A.Tar.GZ" gives "tar.gz",
    // then "gz". A trailing dot gives none.
    for (size_t dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.', dot + 1)) {
        std::string ext(name.substr(dot + 1));
        if (ext.empty()) continue;
        for (char& c : ext)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        out.push_back(std::move(ext));
    }
    return out;
}

}  // namespace engine
