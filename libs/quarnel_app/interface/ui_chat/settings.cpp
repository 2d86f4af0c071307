// The chat settings text: the reader with its five states, the window keys, the upgrade of older
// files and the writer.
#include "quarnel_app/interface/ui_chat/settings.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <type_traits>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_chat::settings {

namespace {

using quarnel_bytes::ascii_iequals;
using quarnel_ui::script::chat_types::kMessageGroups;
using quarnel_ui::script::chat_types::MESSAGE_GROUPS;

// The general groups (window 1's stock set) are the first rows of the group table.
constexpr size_t kGeneralGroups = 10;
// Written as both VERSION and ADDEDVERSION. The upgrade in migrate tests against 1 by itself, so
// raising this number also means revisiting that test.
constexpr uint8_t kFormatVersion = 2;

// Spelled out by hand, so the result does not depend on the locale and is defined for negative
// char values, which std::isspace does not promise.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words are views into the line, so the text behind it must outlive them. Runs of blanks count
// as one separator, and a blank line gives an empty list.
std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// A decimal number with an optional leading "+" (and "-" for signed types) that fits T.
template <class T>
std::optional<T> number(std::string_view text) {
    // std::from_chars does not accept a leading "+", so it is stripped here. The test below then
    // refuses a second sign: "+5" reads as 5, while "++5" and "+-5" are no number.
    const bool plus = !text.empty() && text.front() == '+';
    if (plus) text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || (text.front() == '-' && (plus || !std::is_signed_v<T>)))
        return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word has to be used up and fit T: "12x" fails on the leftover, and "300" fails for
    // uint8_t as out of range.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Takes one word off rest even when it is not a number, so the values after it keep their places:
// a COLOR of "10 x 300 40" becomes 10, 0, 0, 40. With no words left it gives 0 and takes nothing.
template <class T>
T number_or_zero(std::span<const std::string_view>& rest) {
    if (rest.empty()) return 0;
    const std::optional<T> value = number<T>(rest.front());
    rest = rest.subspan(1);
    return value.value_or(0);
}

// A key standing alone means on, and any word other than "0" does too. The next word is used up
// whatever it is, so on a shared line a flag should have its value written out.
bool flag(std::span<const std::string_view>& rest) {
    if (rest.empty()) return true;
    const bool on = quarnel_ui::toc::trim(rest.front()) != "0";
    rest = rest.subspan(1);
    return on;
}

// Changes ASCII letters only. Group names need one spelling because migrate compares them with a
// plain ==.
std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The result 0 doubles as the mark of a custom channel, one that matches no shortcut row; parse
// and compose both rely on that meaning.
uint32_t channel_id(std::string_view shortcut, std::span<const ShortcutRow> rows) {
    for (const ShortcutRow& row : rows)
        if (ascii_iequals(row.shortcut, shortcut)) return row.id;
    return 0;
}

bool lists_channel(const ChatWindowLook& look, std::string_view shortcut) {
    return std::any_of(look.channels.begin(), look.channels.end(),
                       [&](const auto& channel) { return ascii_iequals(channel.first, shortcut); });
}

// One list block is open at a time. The open window is held separately in parse, so the END of a
// window's list returns to that window and does not close it.
enum class Block { None, CustomChannels, Colours, WindowMessages, WindowChannels };

}  // namespace

// Serves both the words on a WINDOW line and the single-key lines below it. It takes its values
// off the front of rest; an unknown key takes nothing and changes nothing.
void apply_key(ChatWindowLook& look, std::string_view key, std::span<const std::string_view>& rest,
               std::span<const ShortcutRow> shortcut_rows) {
    if (ascii_iequals(key, "SIZE")) {
        // A negative size is raised to 0.
        look.size = std::max<int32_t>(0, number_or_zero<int32_t>(rest));
    } else if (ascii_iequals(key, "COLOR")) {
        for (uint8_t& part : look.color) part = number_or_zero<uint8_t>(rest);
    } else if (ascii_iequals(key, "LOCKED")) {
        look.locked = flag(rest);
    } else if (ascii_iequals(key, "SHOWN")) {
        look.shown = flag(rest);
    } else if (ascii_iequals(key, "DOCKED")) {
        // Position 0 stands for undocked, which is also what compose writes for an empty value; a
        // missing or unreadable number therefore undocks the window.
        const uint8_t position = number_or_zero<uint8_t>(rest);
        look.docked = position == 0 ? std::nullopt : std::optional<uint8_t>(position);
    } else if (ascii_iequals(key, "ZONECHANNELS")) {
        const uint32_t mask = number_or_zero<uint32_t>(rest);
        for (const ShortcutRow& row : shortcut_rows) {
            // Bit id - 1 stands for channel id, so a mask of 5 selects ids 1 and 3. The range test
            // comes first because an id of 0 or above 32 would give a shift that is undefined for
            // 32 bits.
            if (row.id < 1 || row.id > 32 || (mask & (uint32_t{1} << (row.id - 1))) == 0) continue;
            // Skips a channel that is already listed, be it from the stock look or from an earlier
            // line, so it does not appear twice.
            if (!lists_channel(look, row.shortcut)) look.channels.emplace_back(row.shortcut, row.id);
        }
    }
}

// Reads line by line and never fails as a whole: unknown keys are passed over and bad numbers fall
// back. An open list block has first claim on a line, then WINDOW and COLORS, then the keys of an
// open window, then the file-level keys. That order matters because CHANNELS and ZONECHANNELS mean
// different things inside and outside a window.
Parsed parse(std::string_view text, std::span<const ShortcutRow> shortcut_rows) {
    Parsed out;
    out.unmarked = true;
    std::optional<std::pair<size_t, ChatWindowLook>> window;
    Block block = Block::None;
    const auto close_window = [&] {
        if (window) out.windows.push_back(std::move(*window));
        // A moved-from optional still counts as filled, so without the reset the next call would
        // add an emptied window again.
        window.reset();
    };

    size_t at = 0;
    while (at <= text.size()) {
        // Without a further line feed, find returns npos and min turns it into the text's end, so
        // a last line with no line break is read too; the step to end + 1 then ends the loop.
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = quarnel_ui::toc::trim(line);
        // Tested ahead of the comment skip, so the marker is found even if it is written as a
        // comment line.
        if (line == kMarker) out.unmarked = false;
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string_view> words = tokens(line);
        if (words.empty()) continue;
        const std::string_view key = words.front();
        std::span<const std::string_view> rest = std::span(words).subspan(1);

        if (block != Block::None) {
            // Checked before the block's content, so END cannot be the name of an entry in a list.
            if (ascii_iequals(key, "END")) {
                block = Block::None;
                continue;
            }
            switch (block) {
                case Block::CustomChannels:
                    // Keeps the whole trimmed line, where the other blocks use its first word as
                    // the name.
                    out.custom_channels.emplace_back(line);
                    break;
                case Block::Colours: {
                    ChatTypeColor row{upper(key), {}};
                    for (uint8_t& part : row.rgb) part = number_or_zero<uint8_t>(rest);
                    out.colours.push_back(std::move(row));
                    break;
                }
                case Block::WindowMessages:
                    if (window) window->second.messages.push_back(upper(key));
                    break;
                case Block::WindowChannels:
                    if (window) window->second.channels.emplace_back(std::string(key), channel_id(key, shortcut_rows));
                    break;
                case Block::None:
                    break;
            }
            continue;
        }

        if (ascii_iequals(key, "WINDOW")) {
            // A new WINDOW line also finishes the one before it, so a missing END does not lose
            // that window.
            close_window();
            const std::optional<uint32_t> number_of =
                rest.empty() ? std::nullopt : number<uint32_t>(rest.front());
            if (!number_of) {
                engine::log::warn("chat cache: WINDOW line with no number ignored: {}", line);
                continue;
            }
            if (*number_of == 0) continue;
            // Windows count from 1 in the file and from 0 in memory; 0 was skipped above because
            // subtracting 1 would wrap around.
            const size_t index = *number_of - 1;
            // Starts from the stock look, so keys the file leaves out keep their stock values.
            window.emplace(index, ChatWindowLook::stock(index));
            rest = rest.subspan(1);
            // Reads keys from the rest of the line: "WINDOW 2 SIZE 14 LOCKED 1" sets size 14 and
            // locked on index 1. Each turn removes at least the key, so the loop ends even on
            // unknown words.
            while (!rest.empty()) {
                const std::string_view window_key = rest.front();
                rest = rest.subspan(1);
                apply_key(window->second, window_key, rest, shortcut_rows);
            }
        } else if (ascii_iequals(key, "COLORS")) {
            block = Block::Colours;
        } else if (window) {
            ChatWindowLook& look = window->second;
            if (ascii_iequals(key, "END")) {
                close_window();
            } else if (ascii_iequals(key, "NAME")) {
                // Cut from the line and not from the words, so blanks inside a name survive.
                look.name = std::string(quarnel_ui::toc::trim(line.substr(key.size())));
            } else if (ascii_iequals(key, "CHANNELS")) {
                // The list that follows replaces the custom channels, those with id 0; zone
                // channels have their own key and stay.
                std::erase_if(look.channels, [](const auto& channel) { return channel.second == 0; });
                block = Block::WindowChannels;
            } else if (ascii_iequals(key, "MESSAGES")) {
                look.messages.clear();
                block = Block::WindowMessages;
            } else {
                apply_key(look, key, rest, shortcut_rows);
            }
        } else if (ascii_iequals(key, "OPTION_GUILD_RECRUITMENT_CHANNEL")) {
            // Only the exact word STANDARD turns automatic mode off; the value is case-sensitive
            // although the keys are not.
            out.recruitment_auto = rest.empty() || rest.front() != "STANDARD";
        } else if (ascii_iequals(key, "ZONECHANNELS")) {
            // Stays empty when missing or unreadable, which keeps "no mask known" apart from a
            // mask of 0.
            out.zone_mask = rest.empty() ? std::nullopt : number<uint32_t>(quarnel_ui::toc::trim(rest.front()));
        } else if (ascii_iequals(key, "ADDEDVERSION")) {
            out.added_version = number_or_zero<uint8_t>(rest);
        } else if (ascii_iequals(key, "CHANNELS")) {
            block = Block::CustomChannels;
        }
    }
    // Keeps the last window when the text stops before its END.
    close_window();
    return out;
}

// Adds default groups newer than the file: with an added version of 1, a group with added_in 2 is
// appended and one with 1 is not, so a group the player removed earlier stays removed. Files at
// version 2 skip this but still have their messages normalized.
void migrate(Parsed& parsed) {
    if (parsed.added_version <= 1) {
        for (size_t row = 0; row < kMessageGroups; ++row) {
            const auto& group = MESSAGE_GROUPS[row];
            if (!group.default_on || group.added_in <= parsed.added_version) continue;
            // The position in the group table decides the window: rows 0 to 9 go to the first,
            // later rows to the second. A window the file does not hold is skipped, not created.
            const size_t frame = row < kGeneralGroups ? 0 : 1;
            const auto target = std::find_if(parsed.windows.begin(), parsed.windows.end(),
                                             [&](const auto& window) { return window.first == frame; });
            if (target == parsed.windows.end()) continue;
            std::vector<std::string>& messages = target->second.messages;
            if (std::find(messages.begin(), messages.end(), group.name) == messages.end())
                messages.emplace_back(group.name);
        }
    }
    for (auto& window : parsed.windows) window.second.normalize_messages();
}

// Writes what parse reads back, so keys, block ends and value forms must change in both together.
// The "#" lines are passed over on reading.
std::string compose(const Content& content) {
    std::string out;
    const auto line = [&out](std::string_view text) {
        out.append(text);
        out.push_back('\n');
    };
    line("# The chat cache of one character, in the grammar of the served game's chat-cache.txt.");
    line("# CHANNELS lists the custom channels to re-join; ZONECHANNELS holds the joined zone channels");
    line("# as bits; COLORS is the colour of every chat type; one WINDOW block per chat frame holds its");
    line("# NAME, SIZE, COLOR, LOCKED, DOCKED, SHOWN, MESSAGES, CHANNELS and ZONECHANNELS.");
    line("# The file is written whole whenever the tab menu, /join or ChangeChatColor changes something;");
    line("# edits made while the game runs are replaced.");
    line(kMarker);
    line("");
    line(fmt::format("VERSION {}", kFormatVersion));
    line("");
    // Marks the groups as up to date, so migrate does not add back on the next load what the
    // player has switched off.
    line(fmt::format("ADDEDVERSION {}", kFormatVersion));
    line("");
    line(content.recruitment_auto ? "OPTION_GUILD_RECRUITMENT_CHANNEL AUTO" : "OPTION_GUILD_RECRUITMENT_CHANNEL STANDARD");
    line("");
    line("CHANNELS");
    for (const std::string& channel : content.custom_channels) line(channel);
    line("END");
    line("");
    line(fmt::format("ZONECHANNELS {}", content.zone_mask));
    line("");
    line("COLORS");
    for (const ChatTypeColor& row : content.colours)
        line(fmt::format("{} {} {} {}", row.name, row.rgb[0], row.rgb[1], row.rgb[2]));
    line("END");
    line("");
    for (size_t index = 0; index < content.looks.size(); ++index) {
        const ChatWindowLook& look = content.looks[index];
        line(fmt::format("WINDOW {}", index + 1));
        // Left out when empty; on reading, the window then keeps its stock name.
        if (!look.name.empty()) line(fmt::format("NAME {}", look.name));
        line(fmt::format("SIZE {}", look.size));
        line(fmt::format("COLOR {} {} {} {}", look.color[0], look.color[1], look.color[2], look.color[3]));
        line(fmt::format("LOCKED {}", look.locked ? 1 : 0));
        line(fmt::format("DOCKED {}", look.docked.value_or(0)));
        line(fmt::format("SHOWN {}", look.shown ? 1 : 0));
        line("");
        line("MESSAGES");
        for (const std::string& group : look.messages) line(group);
        line("END");
        line("");
        line("CHANNELS");
        uint32_t zone_bits = 0;
        for (const auto& [name, id] : look.channels) {
            // Custom channels are listed by name, zone channels are gathered as bits: ids 1 and 3
            // give 1 | 4 = 5.
            if (id == 0) line(name);
            else if (id <= 32) zone_bits |= uint32_t{1} << (id - 1);
        }
        line("END");
        line("");
        // Limited to the character's joined zone channels: bits 5 with a zone mask of 1 are
        // written as 1.
        line(fmt::format("ZONECHANNELS {}", zone_bits & content.zone_mask));
        line("");
        line("END");
        line("");
    }
    return out;
}

}  // namespace quarnel_app::ui_chat::settings
