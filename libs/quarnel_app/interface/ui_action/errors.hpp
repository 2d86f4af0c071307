// The one channel through which the interface modules tell the player about refusals, results and
// notices: keyed errors (a global string key with the values its template fills in), finished
// messages with their kind and catalogue row, the five queues that server events and game-side checks
// fill for the action bar feed to show, and `show_messages`, which hands a batch to the interface as
// error, information or system chat lines with their sounds. The queues themselves are the session's
// (error_queues.hpp), where the game fills them too.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_action {

// A message ready to be shown: the finished text, the catalogue row of its key (none for a key the
// catalogue lacks and for plain texts) and where it goes.
struct Shown {
    std::string text;
    const MessageRow* row = nullptr;
    MsgKind kind = MsgKind::Error;

    // The message of `key` with that text: kind and row from the catalogue; a key the catalogue does
    // not hold is warned about and shown as an error without a sound.
    static Shown keyed(std::string_view key, std::string text);
    bool operator==(const Shown&) const = default;
};

// What every module that shows messages takes: the chat log for system lines and the message sounds.
struct MessageSink {
    engine::ResMut<ui_chat::feed::ChatLog> chat;
    engine::ResMut<sound::message::MessageSounds> sounds;
    using bundle = engine::Bundle<decltype(chat), decltype(sounds)>;
};

// ---- texts of keys ---------------------------------------------------------------------------------

// The message of a key whose interface string takes no values; none when the string is missing, not
// text or empty.
std::optional<Shown> keyed_line(const quarnel_ui::script::UiScript& vm, std::string_view key);
// The message of a key whose interface string is a template filled with `texts`; none when the string
// is missing or the filled text is empty.
std::optional<Shown> keyed_line_s(const quarnel_ui::script::UiScript& vm, std::string_view key,
                                  const std::vector<std::string>& texts);
// The finished text of a keyed error, the template read through `lookup`; none when the key has no
// template or the filled text is empty.
using TemplateLookup = std::function<std::optional<std::string>(std::string_view key)>;
std::optional<std::string> ui_error_text(const UiError& error, const TemplateLookup& lookup);

// Hands the messages, in order, to the interface: a Chat message becomes a system chat line, an Info
// one fires "UI_INFO_MESSAGE" and an Error one "UI_ERROR_MESSAGE" with the text; a message with a
// catalogue row has its sound queued. Each message is handed over (its event fired) before the next
// is looked at. `tag` names the calling module in the log line. The chat log and the sound queue are
// marked changed only when something is appended to them.
void show_message(quarnel_ui::script::UiScript& vm, MessageSink& sink, std::string_view tag, const Shown& message);
// The same for an exclusive system, which holds the whole world: the chat log and the sound queue are
// taken from it only when a line or a row goes to them (one the world lacks is passed over).
void show_message(quarnel_ui::script::UiScript& vm, engine::World& world, std::string_view tag, const Shown& message);

// The batch forms: a list, one message, an optional one, two optional ones; all alike.
template <class Sink>
void show_messages(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag,
                   std::span<const Shown> messages) {
    for (const Shown& message : messages) show_message(vm, sink, tag, message);
}
template <class Sink>
void show_messages(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag, const std::vector<Shown>& messages) {
    show_messages(vm, sink, tag, std::span<const Shown>(messages));
}
template <class Sink>
void show_messages(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag, const Shown& message) {
    show_message(vm, sink, tag, message);
}
template <class Sink>
void show_messages(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag,
                   const std::optional<Shown>& message) {
    if (message) show_message(vm, sink, tag, *message);
}
template <class Sink>
void show_messages(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag,
                   const std::optional<Shown>& first, const std::optional<Shown>& second) {
    if (first) show_message(vm, sink, tag, *first);
    if (second) show_message(vm, sink, tag, *second);
}
// Records of another kind, each turned into a message as it is taken (so a record is converted only
// after the previous one was shown); a record that yields no message is passed over.
template <class Sink, std::ranges::input_range Records, class ToShown>
void show_messages_of(quarnel_ui::script::UiScript& vm, Sink& sink, std::string_view tag, Records&& records,
                      ToShown&& to_shown) {
    for (auto&& record : records)
        if (std::optional<Shown> message = to_shown(record)) show_message(vm, sink, tag, *message);
}

}  // namespace quarnel_app::ui_action
