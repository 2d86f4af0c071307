/*
 * Macro files are parsed from text and lists are written back in the same form. parse looks for a
 * header, gathers the lines after it until an END, another header or the end of the text, then
 * sorts the macros and cuts them to one list's size. write numbers by position and strips the
 * standard icon folder, which parse puts back.
 */
#include "quarnel_app/interface/ui_macro/store.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "quarnel_bytes/decimal.hpp"
#include "quarnel_ui/toc.hpp"

namespace quarnel_app::ui_macro::store {

namespace store_detail {

// The trailing space belongs to the match, so a body line starting with "MACROS" does not begin a
// macro.
constexpr std::string_view kHeaderWord = "MACRO ";
constexpr std::string_view kEnd = "END";

std::string_view skip_leading_space(std::string_view text) {
    while (const std::size_t n = quarnel_ui::toc::white_space_at(text, 0)) text.remove_prefix(n);
    return text;
}

bool begins_header(std::string_view line) { return skip_leading_space(line).starts_with(kHeaderWord); }

// The whole trimmed line must be END: " END " closes a macro, while "END of turn" is body text.
bool is_end(std::string_view line) { return quarnel_ui::toc::trim(line) == kEnd; }

// Lines split at "\n", one "\r" ending a line removed; an empty piece after a final newline is no
// line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    // Blank lines inside the text are kept because bodies may contain them: "a\n\nb\n" gives "a",
    // an empty line and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The icon a header's trailing text stands for: none when empty, a bare name inside the icon folder.
std::optional<std::string> icon_of(std::string_view text) {
    text = quarnel_ui::toc::trim(text);
    if (text.empty()) return std::nullopt;
    // A separator marks a path of its own, which is kept as written.
    if (text.find_first_of("\\/") != std::string_view::npos) return std::string(text);
    return fmt::format("{}{}", kIconFolder, text);
}

struct Header {
    uint32_t number = 0;
    std::string name;
    std::optional<std::string> icon;
};

std::optional<Header> header_of(std::string_view line) {
    line = skip_leading_space(line);
    if (!line.starts_with(kHeaderWord)) return std::nullopt;
    line.remove_prefix(kHeaderWord.size());
    // The outermost quotes bound the name, so quotes inside it survive: MACRO 2 "Say "hi"" Icon
    // gives number 2 and the name Say "hi". An empty name is accepted, a lone quote is not.
    const std::size_t first = line.find('"');
    const std::size_t last = line.rfind('"');
    if (first == std::string_view::npos || last == first) return std::nullopt;
    const std::optional<uint32_t> number = quarnel_bytes::decimal_u32(quarnel_ui::toc::trim(line.substr(0, first)));
    if (!number) return std::nullopt;
    return Header{*number, std::string(line.substr(first + 1, last - first - 1)), icon_of(line.substr(last + 1))};
}

std::string_view icon_text(const std::optional<std::string>& icon) {
    if (!icon) return {};
    std::string_view text = *icon;
    if (text.starts_with(kIconFolder)) text.remove_prefix(kIconFolder.size());
    return text;
}

}  // namespace store_detail

std::vector<MacroView> parse(std::string_view text) {
    using namespace store_detail;
    const std::vector<std::string_view> lines = lines_of(text);
    // (number, file position): sorting on both keeps macros of equal numbers in file order.
    std::vector<std::pair<std::pair<uint32_t, std::size_t>, MacroView>> read;
    std::size_t i = 0;
    while (i < lines.size()) {
        std::optional<Header> header = header_of(lines[i++]);
        if (!header) continue;
        std::string body;
        bool first = true;
        while (i < lines.size()) {
            if (is_end(lines[i])) {
                ++i;
                break;
            }
            // The index is not advanced, so the outer loop reads this same line as a header. That
            // way a macro without its END does not swallow the next one.
            if (begins_header(lines[i])) break;
            // Testing the body for emptiness would lose leading blank lines: an empty line
            // followed by "x" must become "\nx".
            if (!first) body += '\n';
            body += lines[i++];
            first = false;
        }
        read.emplace_back(std::pair(header->number, read.size()),
                          MacroView{std::move(header->name), std::move(body), std::move(header->icon), false});
    }
    std::ranges::sort(read, {}, [](const auto& entry) { return entry.first; });
    std::vector<MacroView> macros;
    for (auto& [key, macro] : read) {
        // Cutting after the sort drops the highest numbers, wherever they stood in the file.
        if (macros.size() == quarnel_ui::script::macros::MacroState::kPerList) break;
        macros.push_back(std::move(macro));
    }
    return macros;
}

std::string write(const std::vector<MacroView>& macros) {
    std::string out;
    for (std::size_t n = 0; n < macros.size(); ++n) {
        const MacroView& macro = macros[n];
        // Position replaces the number read, so macros loaded as 3 and 7 are written as 1 and 2.
        out += fmt::format("MACRO {} \"{}\" {}\n", n + 1, macro.name, store_detail::icon_text(macro.icon));
        if (!macro.body.empty()) {
            out += macro.body;
            // Added even after a body that ends in a newline: "a\n" is written as "a" and a blank
            // line, which parse joins back to "a\n".
            out += '\n';
        }
        out += "END\n";
    }
    return out;
}

}  // namespace quarnel_app::ui_macro::store
