#include "quarnel_app/interface/ui_quest_log/order.hpp"

#include <algorithm>
#include <tuple>

#include <utf8proc.h>

#include "quarnel_app/interface/ui_quest/header_names.hpp"

namespace quarnel_app::ui_quest_log {

std::string lower_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        utf8proc_int32_t c = 0;
        const utf8proc_ssize_t used =
            utf8proc_iterate(bytes + i, static_cast<utf8proc_ssize_t>(text.size() - i), &c);
        if (used <= 0) {
            // A byte that starts no whole sequence is kept as it is.
            out += text[i];
            ++i;
            continue;
        }
        i += static_cast<size_t>(used);
        if (c == 0x130) {
            // The dotted capital I lower-cases to "i" with a combining dot above, not to the dotless i.
            out += "i\xCC\x87";
            continue;
        }
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t n = utf8proc_encode_char(utf8proc_tolower(c), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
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
