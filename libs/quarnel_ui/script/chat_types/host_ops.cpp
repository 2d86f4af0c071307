// The game side's chat settings module and the colour table: the colours restored from the settings
// file (marking nothing, so a restore is not saved straight back), the table read back for saving,
// and the flag that the interface changed a colour.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_types/chat_types.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_chat_colors(std::vector<std::pair<std::string, std::array<uint8_t, 3>>> colors) {
    const model::ModelMut model = model_mut();
    for (const auto& [name, rgb] : colors) {
        if (const std::optional<size_t> row = chat_types::position(model->chat_colors, name))
            model->chat_colors[*row].rgb = rgb;
    }
}

std::vector<chat_types::ChatTypeColor> UiScript::chat_colors() { return model_mut()->chat_colors; }

bool UiScript::take_chat_color_changes() { return std::exchange(model_mut()->chat_colors_changed, false); }

}  // namespace quarnel_ui::script
