#include "quarnel_ui/script/surface.hpp"

#include "quarnel_ui/script.hpp"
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

namespace quarnel_ui::script {

// Each installation drops the probe it replaces before returning, while the model is still held.
void UiScript::set_texture_probe(surface::TextureProbe probe) {
    model::borrow_mut(lua())->texture_probe = std::move(probe);
}

void UiScript::set_texture_size_probe(surface::TextureSizeProbe probe) {
    model::borrow_mut(lua())->texture_size_probe = std::move(probe);
}

void UiScript::set_font_probe(surface::FontProbe probe) {
    model::borrow_mut(lua())->font_probe = std::move(probe);
}

}  // namespace quarnel_ui::script
