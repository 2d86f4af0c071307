/*
 * Resolves an addon's file references to bytes from one of three sources: the embedded layer, a
 * folder on disk or the game's archives. Addon::read picks the route from the addon's source kind.
 * The layer route searches the embedded file set, and the folder route tries the disk before it
 * falls back to the archives. The archive reader and the embedded file set are passed in as
 * parameters, and the overloads without them fill in the process's own. A file that cannot be
 * found comes back as none rather than as an error.
 */
#include "quarnel_app/interface/ui_script/addons/addon.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/interface/ui_script/reference_ui/reference_ui.hpp"
#include "quarnel_assets/world_assets/any_case.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/source.hpp"

namespace quarnel_app::ui_script::addons {

namespace addon_detail {

constexpr std::string_view kAddOnsPrefix = "Interface/AddOns/";
constexpr std::string_view kLayerToc = "layer.toc";

bool is_separator(char c) { return c == '/' || c == '\\'; }

// A path ending in a separator gives an empty component, and a path without one is returned whole.
// The result views into the argument, so it lives only as long as that text.
std::string_view last_component(std::string_view path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// The parts of a path below the AddOns folder when every one is a plain name: no empty part (so no
// root), no "." or "..", no drive. Anything else never reaches the disk.
std::optional<std::vector<std::string_view>> plain_components(std::string_view rest) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The test is "<=" so that one more pass runs when the text ends in a separator. For "Foo/"
    // the second pass starts at 4, equal to the size, finds an empty part and refuses the path.
    // Empty text is refused the same way.
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && !is_separator(rest[end])) ++end;
        const std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return std::nullopt;
        // Only the first part is tested for a drive: a letter followed by ":", as in "C:" or
        // "c:x".
        if (parts.empty() && part.size() >= 2 && part[1] == ':' && quarnel_bytes::ascii_lower(part[0]) >= 'a' &&
            quarnel_bytes::ascii_lower(part[0]) <= 'z')
            return std::nullopt;
        parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

std::optional<std::vector<uint8_t>> archive_read_backslashed(const ArchiveReader& archives, std::string_view path) {
    if (!archives) return std::nullopt;
    std::string backslashed(path);
    std::ranges::replace(backslashed, '/', '\\');
    return archives(backslashed);
}

// The name must match exactly, letter case included, and the first match wins. The pointer aims
// into the caller's span.
const EmbeddedFile* find_layer_file(std::span<const EmbeddedFile> files, std::string_view name) {
    for (const EmbeddedFile& f : files)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace addon_detail

ArchiveReader archive_reader() {
    return [](std::string_view path) { return reference_ui::read(path); };
}

Addon Addon::layer() { return layer_from(layer_files()); }

Addon Addon::layer_from(std::span<const EmbeddedFile> files) {
    // The table of contents starts empty, so when "layer.toc" cannot be read the caller still gets
    // a usable Addon that lists no files.
    Addon layer{"quarnel", {}, Source::layer()};
    if (const auto toc = read_layer_file(files, addon_detail::kLayerToc); toc)
        layer.toc = quarnel_ui::toc::Toc::parse(
            quarnel_ui::source::decode(std::string_view(reinterpret_cast<const char*>(toc->data()), toc->size())));
    else
        engine::log::error("ui_script: {} is not in the shipped UI — it will not load", addon_detail::kLayerToc);
    return layer;
}

std::string Addon::prefix() const {
    // The result has no trailing separator: folder addon "Foo" gives "Interface/AddOns/Foo", and
    // the caller joins the rest.
    if (source.kind != Source::Kind::Folder) return {};
    return std::string(addon_detail::kAddOnsPrefix) + name;
}

std::optional<std::vector<uint8_t>> Addon::read(std::string_view path) const {
    return read(path, layer_files(), archive_reader());
}

std::optional<std::vector<uint8_t>> Addon::read(std::string_view path, std::span<const EmbeddedFile> files,
                                                const ArchiveReader& archives) const {
    switch (source.kind) {
    case Source::Kind::Layer:
        return read_layer_file(files, path);
    case Source::Kind::Folder:
        // source.folder is the folder above the addon's own, so the path must still carry
        // "Interface/AddOns/<name>/" to be looked up on disk.
        return read_addon_file(source.folder, path, archives);
    case Source::Kind::Chain:
        if (!archives) return std::nullopt;
        return archives(path);
    }
    return std::nullopt;
}

std::optional<std::string_view> find_layer_bytes(std::span<const EmbeddedFile> files, std::string_view path) {
    std::string slashed(path);
    std::ranges::replace(slashed, '\\', '/');
    // The whole path is tried before the last component, so a file stored under its full name wins
    // over one that shares only the ending. "ui\main.lua" is looked up as "ui/main.lua", then as
    // "main.lua".
    const EmbeddedFile* found = addon_detail::find_layer_file(files, slashed);
    if (!found) found = addon_detail::find_layer_file(files, addon_detail::last_component(slashed));
    if (!found) return std::nullopt;
    // This view points into the embedded file's bytes and not into the local `slashed`, so it
    // stays valid after the return.
    return found->bytes;
}

std::optional<std::vector<uint8_t>> read_layer_file(std::span<const EmbeddedFile> files, std::string_view path) {
    const std::optional<std::string_view> found = find_layer_bytes(files, path);
    if (!found || !engine::utf8::valid(*found)) return std::nullopt;
    return std::vector<uint8_t>(found->begin(), found->end());
}

std::optional<std::vector<uint8_t>> read_addon_file(const std::filesystem::path& addons_folder, std::string_view path) {
    return read_addon_file(addons_folder, path, archive_reader());
}

std::optional<std::vector<uint8_t>> read_addon_file(const std::filesystem::path& addons_folder, std::string_view path,
                                                    const ArchiveReader& archives) {
    using addon_detail::kAddOnsPrefix;
    // The size must exceed the prefix, because the bare prefix names no file.
    // "interface/addons/Foo/Main.lua" passes and leaves the parts "Foo" and "Main.lua".
    if (path.size() > kAddOnsPrefix.size() && quarnel_bytes::ascii_starts_with_ci(path, kAddOnsPrefix)) {
        // Each part matched ignoring letter case, as the addon's author's system did: the exact
        // name first, else the first the folder lists of the names that differ from it in case alone.
        if (const auto parts = addon_detail::plain_components(path.substr(kAddOnsPrefix.size())))
            if (const auto on_disk = quarnel_assets::world_assets::find_ignoring_case(addons_folder, *parts))
                if (auto bytes = local_state::read(*on_disk)) return std::move(*bytes);
    }
    // Each way of missing on disk ends here: another prefix, a refused component, no matching
    // entry or a failed read. The archives get the full path with its prefix, as in
    // "Interface\AddOns\Foo\Main.lua".
    return addon_detail::archive_read_backslashed(archives, path);
}

bool is_lua(std::string_view file_reference) {
    // The extension is looked for only after the last separator, so the dot in "lib.lua/main" does
    // not count. "Main.LUA" is accepted.
    const std::string_view last = addon_detail::last_component(file_reference);
    const size_t dot = last.rfind('.');
    return dot != std::string_view::npos && quarnel_bytes::ascii_iequals(last.substr(dot + 1), "lua");
}

}  // namespace quarnel_app::ui_script::addons
