// The embedded interface layer's file set: the files compiled into the program (ui_script/layer),
// addressed by file name. The interface digest reads the layer from here: its table of contents and
// its files in that order.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/embedded_file.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"
#include "quarnel_app/interface/ui_script/load_log/load_log.hpp"

namespace quarnel_app::ui_script::addons {

std::span<const engine::EmbeddedFile> embedded_layer_files();  // generated from ui_script/layer

std::span<const EmbeddedFile> layer_files() {
    static const std::vector<EmbeddedFile> files = [] {
        std::vector<EmbeddedFile> out;
        for (const engine::EmbeddedFile& f : embedded_layer_files()) out.push_back({f.path, f.text()});
        return out;
    }();
    return files;
}

namespace layer_files_detail {

std::optional<std::span<const uint8_t>> layer_bytes(std::string_view name) {
    const std::optional<std::string_view> found = find_layer_bytes(layer_files(), name);
    if (!found) return std::nullopt;
    return std::span(reinterpret_cast<const uint8_t*>(found->data()), found->size());
}

// "layer.toc", then every file it lists in its order; the bytes live as long as the program.
load_log::LayerImage layer_image() {
    load_log::LayerImage image;
    image.toc = layer_bytes("layer.toc").value_or(std::span<const uint8_t>{});
    const Addon layer = Addon::layer();
    for (const std::string& name : layer.toc.files()) image.files.push_back({name, layer_bytes(name)});
    return image;
}

// Installed before main runs; the digest never sees the program without its layer.
[[maybe_unused]] const bool layer_source_installed = (load_log::set_layer_source(&layer_image), true);

}  // namespace layer_files_detail

}  // namespace quarnel_app::ui_script::addons
