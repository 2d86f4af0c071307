// The chat type colour functions. ChangeChatColor lets go of the model before it announces the new
// colour, so that the interface's handlers may call these functions again.
#include "quarnel_ui/script/chat_types/chat_types.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/chat_window/chat_window.hpp"
#include "quarnel_ui/script/cursor/args.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region/args.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::chat_types {

namespace chat_types_detail {

// Returns the 1-based row, or 0 for a missing or unknown name. In the seeded table "channel" sits
// at row 14 and gives 15, and "CHANNEL1" at row 94 gives 95.
int get_chat_type_index(lua_State* L) {
    const std::optional<std::string> name = char_stats::args::optional_text(L, 1);
    size_t index = 0;
    if (name) {
        if (const std::optional<size_t> row = position(model::borrow(L)->chat_colors, *name)) index = *row + 1;
    }
    char_stats::args::push_integer(L, int64_t(index));
    return 1;
}

// A colour component in 0..1; nil or absent count as 0.
uint8_t component(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return 0;
    return chat_window::to_byte(region::args::region_required_number(L, index));
}

// The byte as the interface reads it back: times 1/255 in single precision, so 255 gives 1.
double shown_component(uint8_t byte) {
    // The product is rounded in single precision before widening, so Lua sees the float's value
    // rather than the closer double quotient.
    const float scaled = float(byte) * (1.0f / 255.0f);
    return double(scaled);
}

// All arguments are read before the model is borrowed. An unknown name then returns without
// setting the flag or firing the event.
int change_chat_color(lua_State* L) {
    std::string name = cursor::args::text(L, 1);
    const Rgb rgb{component(L, 2), component(L, 3), component(L, 4)};
    std::string stored;
    {
        const model::ModelMut model = model::borrow_mut(L);
        const std::optional<size_t> row = position(model->chat_colors, name);
        if (!row) return 0;
        ChatTypeColor& color = model->chat_colors[*row];
        color.rgb = rgb;
        // Set even when the new colour equals the old one; it stays set until
        // take_chat_color_changes clears it.
        model->chat_colors_changed = true;
        // Handlers get the table's spelling, so "channel1" is announced as "CHANNEL1". It is
        // copied because the row reference must not outlive the borrow.
        stored = color.name;
    }
    std::vector<types::ScriptValue> args;
    args.emplace_back(std::move(stored));
    // The components are rebuilt from the stored bytes, not passed through: 0.5 is stored as 127
    // and announced as about 0.498.
    for (const uint8_t byte : rgb) args.emplace_back(shown_component(byte));
    tick::fire_event_into(L, "UPDATE_CHAT_COLOR", std::move(args));
    return 0;
}

// Unlike ChangeChatColor, this fires no event; it only marks the table as changed and returns an
// explicit nil.
int reset_chat_colors(lua_State* L) {
    {
        const model::ModelMut model = model::borrow_mut(L);
        reset(model->chat_colors);
        model->chat_colors_changed = true;
    }
    lua_pushnil(L);
    return 1;
}

}  // namespace chat_types_detail

// Builds 104 rows. Their order matters, since reset works by position and GetChatTypeIndex hands
// out row numbers.
std::vector<ChatTypeColor> seed() {
    std::vector<ChatTypeColor> colors;
    colors.reserve(kChatTypeDefaults + kNumberedChannels);
    for (const ChatTypeDefault& row : CHAT_TYPE_DEFAULTS) colors.push_back(ChatTypeColor{std::string(row.name), row.rgb});
    for (size_t n = 1; n <= kNumberedChannels; ++n)
        colors.push_back(ChatTypeColor{"CHANNEL" + std::to_string(n), CHAT_TYPE_DEFAULTS[kChannelRow].rgb});
    return colors;
}

void reset(std::vector<ChatTypeColor>& colors) {
    for (size_t i = 0; i < colors.size() && i < kChatTypeDefaults; ++i) colors[i].rgb = CHAT_TYPE_DEFAULTS[i].rgb;
    // A table of 14 rows or fewer has no "CHANNEL" row to read, and no numbered channels either.
    if (colors.size() <= kChannelRow) return;
    // Read after the first loop, so the later rows get the restored default rather than a changed
    // colour.
    const Rgb channel = colors[kChannelRow].rgb;
    for (size_t i = kChatTypeDefaults; i < colors.size(); ++i) colors[i].rgb = channel;
}

std::optional<size_t> position(const std::vector<ChatTypeColor>& colors, std::string_view name) {
    for (size_t i = 0; i < colors.size(); ++i)
        if (quarnel_bytes::ascii_iequals(colors[i].name, name)) return i;
    return std::nullopt;
}

Step install(lua_State* L) {
    using namespace chat_types_detail;
    static constexpr std::array<GlobalFunction, 3> functions{{
        {"GetChatTypeIndex", &get_chat_type_index},
        {"ChangeChatColor", &change_chat_color},
        {"ResetChatColors", &reset_chat_colors},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::chat_types
