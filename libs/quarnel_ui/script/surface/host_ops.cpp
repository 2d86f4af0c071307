// The game side's probes for textures, texture sizes and fonts, which the surface queries ask.
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/surface.hpp"

namespace quarnel_ui::script {

// Each installation drops the probe it replaces before returning, while the model is still held.
void UiScript::set_texture_probe(surface::TextureProbe probe) {
    model_mut()->texture_probe = std::move(probe);
}

void UiScript::set_texture_size_probe(surface::TextureSizeProbe probe) {
    model_mut()->texture_size_probe = std::move(probe);
}

void UiScript::set_font_probe(surface::FontProbe probe) {
    model_mut()->font_probe = std::move(probe);
}

}  // namespace quarnel_ui::script
