#include "quarnel_app/interface/ui_action/errors.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_action {

namespace errors_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_action"};

std::string_view kind_name(MsgKind kind) {
    switch (kind) {
        case MsgKind::Chat: return "Chat";
        case MsgKind::Info: return "Info";
        case MsgKind::Error: return "Error";
    }
    return "Error";
}

// One message to the interface; the chat log and the sound queue are reached only when a line or a
// row goes to them, so that nothing else marks them changed. Each reach gives the resource, or none
// when there is nowhere to put it.
template <class ChatAt, class SoundsAt>
void post(quarnel_ui::script::UiScript& vm, ChatAt&& chat, SoundsAt&& sounds, std::string_view tag,
          const Shown& message) {
    engine::log::debug(kLog, "{}: message ({}) {}", tag, kind_name(message.kind), engine::log::quoted(message.text));
    if (message.row)
        if (sound::message::MessageSounds* queue = sounds()) queue->push(*message.row);
    switch (message.kind) {
        case MsgKind::Chat:
            // A system line whatever chat type the catalogue row names.
            if (ui_chat::feed::ChatLog* log = chat())
                log->push_event(ui_chat::event::ChatEvent::text_only(ui_chat::event::ChatEventKind::System, message.text));
            break;
        case MsgKind::Info: vm.fire_event("UI_INFO_MESSAGE", {message.text}); break;
        case MsgKind::Error: vm.fire_event("UI_ERROR_MESSAGE", {message.text}); break;
    }
}

}  // namespace errors_detail

Shown Shown::keyed(std::string_view key, std::string text) {
    const MessageRow* row = quarnel_ui::messages::by_key(key);
    if (!row)
        engine::log::warn(errors_detail::kLog,
                          "ui_action: message {} is not a catalog row — surface and sound are a guess",
                          engine::log::quoted(key));
    return Shown{std::move(text), row, row ? row->kind : MsgKind::Error};
}

std::optional<Shown> keyed_line(const quarnel_ui::script::UiScript& vm, std::string_view key) {
    std::optional<std::string> text = quarnel_ui::strings::global(vm.lua(), key);
    if (!text) return std::nullopt;
    return Shown::keyed(key, std::move(*text));
}

std::optional<Shown> keyed_line_s(const quarnel_ui::script::UiScript& vm, std::string_view key,
                                  const std::vector<std::string>& texts) {
    std::vector<quarnel_ui::strings::Arg> args(texts.begin(), texts.end());
    std::optional<std::string> filled = ui_chat::feed::keyed(vm, key, args);
    if (!filled) return std::nullopt;
    return Shown::keyed(key, std::move(*filled));
}

std::optional<std::string> ui_error_text(const UiError& error, const TemplateLookup& lookup) {
    std::vector<quarnel_ui::strings::Arg> args;
    args.reserve(error.args.size());
    for (const FillArg& arg : error.args) {
        if (const auto* text = std::get_if<std::string>(&arg)) args.emplace_back(*text);
        else args.emplace_back(std::get<int64_t>(arg));
    }
    const std::optional<std::string> tmpl = lookup(error.key);
    if (!tmpl) return std::nullopt;
    std::string filled = quarnel_ui::strings::fill(*tmpl, args);
    if (filled.empty()) return std::nullopt;
    return filled;
}

void show_message(quarnel_ui::script::UiScript& vm, MessageSink& sink, std::string_view tag, const Shown& message) {
    errors_detail::post(vm, [&sink] { return &sink.chat.edit(); }, [&sink] { return &sink.sounds.edit(); }, tag,
                        message);
}

void show_message(quarnel_ui::script::UiScript& vm, engine::World& world, std::string_view tag, const Shown& message) {
    // res_mut marks what it hands out, so it is asked only for the one resource that gets something.
    errors_detail::post(vm, [&world] { return world.res_mut<ui_chat::feed::ChatLog>(); },
                        [&world] { return world.res_mut<sound::message::MessageSounds>(); }, tag, message);
}

}  // namespace quarnel_app::ui_action
