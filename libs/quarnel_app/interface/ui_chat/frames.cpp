// Chat window routing: the log text of a line and its interface event.
#include "quarnel_app/interface/ui_chat/frames.hpp"

#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_chat::frames {

namespace {

using event::ChatEvent;
using event::ChatEventKind;
using quarnel_ui::strings::Arg;

// Lines the program composed itself, and the battleground and combat kinds: logged as they stand.
bool logged_as_is(ChatEventKind kind) {
    switch (kind) {
    case ChatEventKind::TextEmote:
    case ChatEventKind::System:
    case ChatEventKind::Skill:
    case ChatEventKind::Loot:
    case ChatEventKind::Money:
    case ChatEventKind::CombatXpGain:
    case ChatEventKind::CombatHonorGain: return true;
    // This is a range check on the numeric value, so the enumerator order matters: a kind added
    // after BgSystemNeutral is logged as it stands unless it gets a case of its own.
    default: return static_cast<uint8_t>(kind) >= static_cast<uint8_t>(ChatEventKind::BgSystemNeutral);
    }
}

// Speakers whose name stands bare instead of as a player link.
bool bare_speaker(ChatEventKind kind) {
    switch (kind) {
    case ChatEventKind::Emote:
    case ChatEventKind::MonsterSay:
    case ChatEventKind::MonsterYell:
    case ChatEventKind::MonsterEmote:
    case ChatEventKind::MonsterWhisper:
    case ChatEventKind::RaidBossEmote: return true;
    default: return false;
    }
}

// A monster's text may itself hold the "%s" that names it; everyone else's "%" is only text.
bool monster_kind(ChatEventKind kind) { return kind != ChatEventKind::Emote && bare_speaker(kind); }

// The result is used inside a fill pattern, where a lone "%" would be read as the start of a
// placeholder: "50% off" goes in as "50%% off".
std::string doubled_percents(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

// Gives none for a number outside 2 to 31, for 12, and when the interface has no string under the
// key; route then logs nothing but still fires the event.
std::optional<std::string> notice_text(const quarnel_ui::script::UiScript& host, const ChatEvent& line) {
    const std::optional<uint8_t> number = line.notice_byte();
    if (!number || *number < 2 || *number > 31 || *number == 12) return std::nullopt;
    const std::string key = "CHAT_" + std::string(event::notice_name(*number, line.slot_state)) + "_NOTICE";
    const std::optional<std::string> pattern = global_text(host, key);
    if (!pattern) return std::nullopt;
    // The order is what the global's placeholders count on: channel, then sender, then target. The
    // target is left out when empty, so a user notice passes two or three arguments.
    std::vector<Arg> args{Arg(line.channel)};
    if (line.kind == ChatEventKind::ChannelNoticeUser) {
        args.emplace_back(line.sender);
        if (!line.target.empty()) args.emplace_back(line.target);
    }
    return quarnel_ui::strings::fill(*pattern, args);
}

// Builds one pattern from the kind's global, the language tag and the text, then fills it with the
// speaker as the sole argument. A line without a sender fills in an empty speaker, and its flag is
// dropped too.
std::string spoken_text(const quarnel_ui::script::UiScript& host, const ChatWindows& windows, const ChatEvent& line,
                        ChatEventKind kind) {
    std::string speaker;
    if (!line.sender.empty()) {
        if (!line.flags.empty()) speaker = global_text(host, "CHAT_FLAG_" + line.flags).value_or("");
        if (bare_speaker(kind))
            speaker += line.sender;
        else
            speaker += "|Hplayer:" + line.sender + "|h[" + line.sender + "]|h";
    }
    std::string pattern = get_pattern(kind, host);
    if (!line.language.empty() && line.language != windows.default_language) pattern += "[" + line.language + "] ";
    // The text joins the pattern before the fill, so a monster's own "%s" becomes its name while a
    // player's "%s" stays literal.
    pattern += monster_kind(kind) ? line.text : doubled_percents(line.text);
    const Arg args[] = {Arg(speaker)};
    std::string text = quarnel_ui::strings::fill(pattern, args);
    // Added after the fill, so a "%" in the channel name is never taken for a placeholder.
    if (!line.channel.empty()) text = "[" + std::string(strip_zone(line.channel)) + "] " + text;
    return text;
}

}  // namespace

std::optional<std::string> global_text(const quarnel_ui::script::UiScript& host, std::string_view key) {
    return quarnel_ui::strings::global(host.lua(), key);
}

// The event name must begin with "CHAT_MSG_", since the prefix is cut by length without a check:
// "CHAT_MSG_SAY" looks up "CHAT_SAY_GET". A missing global gives an empty pattern, which leaves
// the speaker out of the line.
std::string get_pattern(ChatEventKind kind, const quarnel_ui::script::UiScript& host) {
    std::string_view name = event::event_name(kind);
    name.remove_prefix(std::string_view("CHAT_MSG_").size());
    return global_text(host, "CHAT_" + std::string(name) + "_GET").value_or("");
}

// Cuts at the first " - ", so "Trade - City" gives "Trade". The result views the caller's
// characters and must not outlive them.
std::string_view strip_zone(std::string_view channel) {
    const size_t dash = channel.find(" - ");
    return dash == std::string_view::npos ? channel : channel.substr(0, dash);
}

std::optional<std::string> log_text(const quarnel_ui::script::UiScript& host, const ChatWindows& windows,
                                    const ChatEvent& line) {
    if (!line.kind) return std::nullopt;
    const ChatEventKind kind = *line.kind;
    if (logged_as_is(kind)) return line.text;
    switch (kind) {
    case ChatEventKind::ChannelNotice:
    case ChatEventKind::ChannelNoticeUser: return notice_text(host, line);
    case ChatEventKind::ChannelList: {
        const Arg args[] = {Arg(line.channel)};
        return quarnel_ui::strings::fill(global_text(host, "CHAT_CHANNEL_LIST_GET").value_or("") + line.text, args);
    }
    // Only the sender goes into this line; its text is not logged.
    case ChatEventKind::Ignored: {
        const Arg args[] = {Arg(line.sender)};
        return quarnel_ui::strings::fill(global_text(host, "CHAT_IGNORED").value_or(""), args);
    }
    default: return spoken_text(host, windows, line, kind);
    }
}

// The log record comes first, then the event, then the captured copy. The log step alone depends
// on log_text giving a text.
void route(quarnel_ui::script::UiScript& host, ChatWindows& windows, const ChatEvent& line) {
    if (!line.kind) {
        engine::log::warn("chat: unroutable event (no kind): {}", line.debug_form());
        return;
    }
    if (const std::optional<std::string> text = log_text(host, windows, line))
        windows.files.record(logging::log_for_kind(static_cast<uint8_t>(*line.kind)), *text);
    host.fire_event(std::string(event::event_name(*line.kind)), line.script_args());
    if (windows.capture) windows.captured.push_back(line);
}

}  // namespace quarnel_app::ui_chat::frames
