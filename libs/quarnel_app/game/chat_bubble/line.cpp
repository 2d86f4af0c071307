/*
 * Gates chat lines on their way into the bubble queue and supplies the text helpers for bubbles. A
 * push looks the kind up in a fixed table, reads that row's switch from the config through a
 * member pointer, then either traces the first reason for refusal or appends the line in arrival
 * order. The queued text still carries its markup: stripping, word counting and reading time are
 * separate functions that keep no state and are not called by the push.
 */
#include "quarnel_app/game/chat_bubble/line.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "quarnel_assets/trace.hpp"

namespace quarnel_app::chat_bubble {

namespace line_detail {

using ui_chat::event::ChatEventKind;

constexpr glm::vec3 rgb(float r, float g, float b) { return {r / 255.0f, g / 255.0f, b / 255.0f}; }

const std::array<BubbleKind, 5> kKinds{{
    {ChatEventKind::Say, &BubbleConfig::chat_bubbles, rgb(255, 255, 255)},
    {ChatEventKind::Yell, &BubbleConfig::chat_bubbles, rgb(255, 64, 64)},
    {ChatEventKind::MonsterSay, &BubbleConfig::chat_bubbles, rgb(255, 255, 159)},
    {ChatEventKind::MonsterYell, &BubbleConfig::chat_bubbles, rgb(255, 64, 64)},
    {ChatEventKind::Party, &BubbleConfig::party_bubbles, rgb(170, 170, 255)},
}};

// Indexed by the numeric value of the kind, so the macro list must keep the enum's order. More
// than 93 entries would not compile; fewer would leave empty names at the end.
constexpr std::array<std::string_view, 93> kKindNames{
#define QUARNEL_BUBBLE_KIND_NAME(kind, name) std::string_view{#kind},
    QUARNEL_CHAT_EVENT_KINDS(QUARNEL_BUBBLE_KIND_NAME)
#undef QUARNEL_BUBBLE_KIND_NAME
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A colour code is the pipe, the letter and eight hexadecimal-ish characters.
constexpr size_t kColourCodeBytes = 10;

}  // namespace line_detail

const BubbleKind* bubble_kind(ui_chat::event::ChatEventKind kind) {
    for (const BubbleKind& row : line_detail::kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

std::string kind_name(ui_chat::event::ChatEventKind kind) {
    const auto index = static_cast<size_t>(kind);
    if (index < line_detail::kKindNames.size()) return std::string(line_detail::kKindNames[index]);
    return fmt::format("{}", index);
}

// The first failed check wins: a party line with its switch off and sender 0 gives
// "Party-cvar-off", not "senderless".
std::optional<std::string> push_refusal(const BubbleConfig& config, uint64_t sender, ui_chat::event::ChatEventKind kind) {
    const BubbleKind* row = bubble_kind(kind);
    if (!row) return kind_name(kind) + "-never-bubbles";
    if (!(config.*row->on)) return kind_name(kind) + "-cvar-off";
    if (sender == 0) return std::string("senderless");
    return std::nullopt;
}

std::string refusal_line(uint64_t guid, std::string_view reason) { return fmt::format("refuse guid={:#x} {}", guid, reason); }

void trace_refusal(uint64_t guid, std::string_view reason) {
    if (quarnel_assets::trace::enabled_for("bub")) quarnel_assets::trace::line("bub", refusal_line(guid, reason));
}

void BubbleQueue::push(const BubbleConfig& config, uint64_t sender, ui_chat::event::ChatEventKind kind, std::string text) {
    if (const auto refusal = push_refusal(config, sender, kind)) {
        trace_refusal(sender, *refusal);
        return;
    }
    lines.push_back(QueuedLine{sender, kind, std::move(text)});
}

std::string strip_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '|') {
            out.push_back(c);
            ++i;
            continue;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        switch (next) {
        case 'c':
        case 'C':
            if (text.size() - i >= line_detail::kColourCodeBytes) {
                i += line_detail::kColourCodeBytes;
            } else {
                // Too short for a colour code, so only the pipe is consumed and the letter stays
                // as text: "|cff" becomes "||cff".
                out += "||";
                ++i;
            }
            break;
        case 'H': {
            // A head without its end hides nothing visible after it either.
            const size_t end = text.find("|h", i + 2);
            // "|Hitem:1|h[Axe]|h" resumes behind the first "|h", keeps "[Axe]", and loses the
            // closing "|h" in the case below.
            i = end == std::string_view::npos ? text.size() : end + 2;
            break;
        }
        case 'r':
        case 'R':
        case 'h': i += 2; break;
        case '|':
            out += "||";
            i += 2;
            break;
        default:
            // Also reached by a pipe that ends the text, where next is the null character.
            out += "||";
            ++i;
            break;
        }
    }
    return out;
}

size_t count_words(std::string_view text) {
    size_t words = 0;
    bool in_word = false;
    for (const char c : text) {
        const bool blank = line_detail::is_blank(c);
        if (!blank && !in_word) ++words;
        in_word = !blank;
    }
    return words;
}

float reading_time(size_t words, bool own) {
    // The guard keeps the unsigned subtraction from wrapping at zero words. Three words give 1.5 +
    // 0.5 * 2 = 2.5 seconds for an own line, 2.75 + 0.75 * 2 = 4.25 for another's.
    const float more = words > 1 ? float(words - 1) : 0.0f;
    return own ? 1.5f + 0.5f * more : 2.75f + 0.75f * more;
}

}  // namespace quarnel_app::chat_bubble
