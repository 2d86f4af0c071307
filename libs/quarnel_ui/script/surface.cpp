/*
 * Answers questions about textures and fonts through the model's probes; calling an empty
 * std::move_only_function is undefined, so each query tests its probe first and otherwise returns
 * a fallback.
 */
#include "quarnel_ui/script/surface.hpp"

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::surface {

bool texture_exists(const model::Model& model, std::string_view path) {
    return !model.texture_probe || model.texture_probe(path);
}

std::optional<std::pair<uint32_t, uint32_t>> texture_size(const model::Model& model, std::string_view path) {
    if (!model.texture_size_probe) return std::nullopt;
    return model.texture_size_probe(path);
}

bool font_exists(const model::Model& model, std::string_view path) {
    return !model.font_probe || model.font_probe(path);
}

}  // namespace quarnel_ui::script::surface
