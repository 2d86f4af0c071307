// One loadable interface addon and where its files come from: a folder of the per-user AddOns
// folder, the served game's archives, or the program's own embedded interface layer. Every file an
// addon loads is read through its record, so the load order never asks where an addon lives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_ui::status {
struct Status;
}

namespace quarnel_app::ui_script::addons {

// Reads one file of the game's archives by its path: its bytes or none.
using ArchiveReader = std::function<std::optional<std::vector<uint8_t>>(std::string_view path)>;

// The process's archive reader (the reference chain over the installed game data).
[[nodiscard]] ArchiveReader archive_reader();

// Where an addon's files are read from. The alternatives keep this order.
struct Source {
    enum class Kind : uint8_t { Layer, Folder, Chain };
    Kind kind = Kind::Layer;
    // For Folder: the AddOns folder that holds the addon's own folder.
    std::filesystem::path folder;

    static Source layer() { return {}; }
    static Source in_folder(std::filesystem::path addons_folder) { return {Kind::Folder, std::move(addons_folder)}; }
    static Source chain() { return {Kind::Chain, {}}; }
    bool operator==(const Source&) const = default;
};

// One file compiled into the program's embedded interface layer.
struct EmbeddedFile {
    std::string_view name;
    std::string_view bytes;
};

// The embedded layer's files (the layer's table of contents "layer.toc" among them).
[[nodiscard]] std::span<const EmbeddedFile> layer_files();

struct Addon {
    // The folder name as found on disk (letter case kept), the archive addon's name, or "quarnel".
    std::string name;
    quarnel_ui::toc::Toc toc;
    Source source;

    // The embedded layer as an addon, from the layer files; an empty table of contents (logged at
    // error level) when "layer.toc" is missing or not UTF-8.
    [[nodiscard]] static Addon layer();
    [[nodiscard]] static Addon layer_from(std::span<const EmbeddedFile> files);

    // "Interface/AddOns/<name>" for folder addons; empty for the layer and archive addons, whose
    // file references stand as written.
    [[nodiscard]] std::string prefix() const;

    // One file of the addon, `path` with "/" separators. The layer and archive sources use the given
    // file set and reader; the overload without them uses the process's.
    [[nodiscard]] std::optional<std::vector<uint8_t>> read(std::string_view path) const;
    [[nodiscard]] std::optional<std::vector<uint8_t>> read(std::string_view path, std::span<const EmbeddedFile> files,
                                                           const ArchiveReader& archives) const;

    // Loads the files one by one in order (paths joined to the addon's prefix), each file's load-log
    // lines closed into `status`; returns every problem, each already logged and reported.
    std::vector<std::string> load_files_into(quarnel_ui::script::UiScript& host, std::span<const std::string> files,
                                             quarnel_ui::status::Status& status) const;
    // The same with a status that is thrown away (the embedded layer).
    std::vector<std::string> load_files(quarnel_ui::script::UiScript& host, std::span<const std::string> files) const;
};

// A layer file's bytes by the whole path ("\" read as "/"), failing that by its last component,
// whatever its contents.
[[nodiscard]] std::optional<std::string_view> find_layer_bytes(std::span<const EmbeddedFile> files,
                                                               std::string_view path);
// The same file when its contents are valid UTF-8.
[[nodiscard]] std::optional<std::vector<uint8_t>> read_layer_file(std::span<const EmbeddedFile> files,
                                                                  std::string_view path);

// A file under "Interface/AddOns/": from disk under `addons_folder` first when the rest of the path
// is plain name components, each matched ignoring letter case (`find_ignoring_case`), else (or when
// that read fails) from the archives with "\" separators.
[[nodiscard]] std::optional<std::vector<uint8_t>> read_addon_file(const std::filesystem::path& addons_folder,
                                                                  std::string_view path);
[[nodiscard]] std::optional<std::vector<uint8_t>> read_addon_file(const std::filesystem::path& addons_folder,
                                                                  std::string_view path, const ArchiveReader& archives);

// Whether the loader runs the referenced file as Lua: its last component's extension is "lua" in
// any letter case. Everything else goes to the layout-XML loader.
[[nodiscard]] bool is_lua(std::string_view file_reference);

}  // namespace quarnel_app::ui_script::addons
