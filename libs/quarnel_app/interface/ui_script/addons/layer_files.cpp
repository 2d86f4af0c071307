// The embedded interface layer's file set: the files compiled into the program (ui_script/layer),
// addressed by file name.
#include <vector>

#include "engine/core/embedded_file.hpp"
#include "quarnel_app/interface/ui_script/addons/addon.hpp"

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

}  // namespace quarnel_app::ui_script::addons
