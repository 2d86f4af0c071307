// Restored chat settings into the interface's script host.
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_chat::settings {

// The setters all run before the first event, so interface code that reads the looks or colours
// while handling it finds the restored values.
void hand_over(quarnel_ui::script::UiScript& host, const Parsed& parsed) {
    host.set_guild_recruitment_mode(parsed.recruitment_auto ? 1 : 0);
    std::vector<std::pair<std::string, std::array<uint8_t, 3>>> colours;
    colours.reserve(parsed.colours.size());
    for (const ChatTypeColor& row : parsed.colours) colours.emplace_back(row.name, row.rgb);
    host.set_chat_colors(std::move(colours));
    host.set_chat_window_looks(parsed.windows);
    host.fire_event("UPDATE_CHAT_WINDOWS", {});
    constexpr float kByte = 1.0f / 255.0f;
    // Walks the host's table rather than the parsed rows, so types the file does not mention are
    // announced too. A byte of 255 becomes 1.0 and 51 becomes 0.2.
    for (const ChatTypeColor& row : host.chat_colors())
        host.fire_event("UPDATE_CHAT_COLOR",
                        std::vector<quarnel_ui::script::types::ScriptValue>{
                            row.name, float(row.rgb[0]) * kByte, float(row.rgb[1]) * kByte, float(row.rgb[2]) * kByte});
}

}  // namespace quarnel_app::ui_chat::settings
