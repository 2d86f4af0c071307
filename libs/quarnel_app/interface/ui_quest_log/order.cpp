#include "quarnel_app/interface/ui_quest_log/order.hpp"

#include <algorithm>
#include <tuple>

#include "quarnel_app/interface/ui_quest/header_names.hpp"

namespace quarnel_app::ui_quest_log {

namespace {

// The lower case of one code point in the scripts the game's texts use; others are kept.
char32_t lower_code_point(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 0x20;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    if (c == 0x178) return 0xFF;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return (c % 2 == 0) ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    return c;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        // Only one- and two-byte sequences hold capitals that change here; everything else is copied.
        if (b0 < 0x80) {
            out += static_cast<char>(lower_code_point(b0));
            ++i;
            continue;
        }
        if ((b0 & 0xE0) == 0xC0 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            const char32_t c = (static_cast<char32_t>(b0 & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            if (c == 0x130) {
                // The dotted capital I lower-cases to "i" with a combining dot above, not to the dotless i.
                out += "i\xCC\x87";
                i += 2;
                continue;
            }
            if (c >= 0x80) {
                append_utf8(out, lower_code_point(c));
                i += 2;
                continue;
            }
        }
        out += text[i];
        ++i;
    }
    return out;
}

std::string header_name(int32_t key, const ui_quest::QuestHeaderNamesRes* names) {
    if (key == 0) return std::string(kMissingHeader);
    if (!names) return {};
    const auto name = names->names.resolve(key);
    return name ? std::string(*name) : std::string();
}

std::vector<QuestGroup> order_groups(const std::vector<GroupRow>& rows) {
    std::vector<QuestGroup> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto it = std::ranges::find(groups, rows[i].key, &QuestGroup::key);
        if (it == groups.end()) groups.push_back({rows[i].key, rows[i].header, {i}});
        else it->members.push_back(i);
    }
    const auto group_key = [](const QuestGroup& g) {
        return std::pair(g.key == 0 ? 0 : 1, g.key == 0 ? std::string() : lower_text(g.header));
    };
    std::ranges::stable_sort(groups, [&](const QuestGroup& a, const QuestGroup& b) { return group_key(a) < group_key(b); });
    for (QuestGroup& g : groups) {
        const auto member_key = [&](size_t m) {
            return std::tuple(rows[m].level, lower_text(rows[m].title), rows[m].slot);
        };
        std::ranges::stable_sort(g.members, [&](size_t a, size_t b) { return member_key(a) < member_key(b); });
    }
    return groups;
}

}  // namespace quarnel_app::ui_quest_log
