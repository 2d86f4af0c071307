// The window layout file's text form and the restore of its records.
#include "quarnel_app/interface/ui_layout/layout_file.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "quarnel_bytes/positional.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_app::ui_layout {

const std::string_view kLayoutHeader =
    "# quarnel window layout \xE2\x80\x94 every frame the player has moved or resized (the client's userPlaced\n"
    "# bit). A relative of the reference's layout-cache.txt: same scope, same Frame:/W:/H: keys, but\n"
    "# anchors instead of its X:/Y: pair, because a quarnel drag moves a frame's anchors rather than\n"
    "# collapsing it to a screen position. `-` as a Point: target means the screen root.\n";

namespace layout_file_detail {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool same_key(std::string_view key, std::string_view want) {
    if (key.size() != want.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != want[i]) return false;
    }
    return true;
}

// The whole text as a finite 32-bit float (an optional sign, digits, point, exponent). An infinity
// or NaN from a damaged or hand-edited file would poison every rectangle anchored to the frame, so
// those, and numbers beyond the float's range, count as unparsable.
std::optional<float> float_of(std::string_view text) {
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small rounds to zero; too large is an infinity, refused below.
        const std::string copy(text);
        value = std::strtof(copy.c_str(), nullptr);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (true) {
        at = text.find_first_not_of(kBlanks, at);
        if (at == std::string_view::npos) break;
        const size_t end = std::min(text.find_first_of(kBlanks, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// A Point line's value as a point, or the warning it gives.
std::optional<LayoutPoint> point_of(std::string_view value, std::string_view line, std::vector<std::string>& warnings) {
    const std::vector<std::string_view> words = words_of(value);
    if (words.size() != 5) {
        warnings.push_back(fmt::format("layout: malformed Point line ignored: {}", line));
        return std::nullopt;
    }
    const auto x = float_of(words[3]);
    const auto y = float_of(words[4]);
    if (!x || !y) {
        warnings.push_back(fmt::format("layout: Point line with unparsable offsets ignored: {}", line));
        return std::nullopt;
    }
    LayoutPoint point{std::string(words[0]), std::string(words[2]), std::nullopt, *x, *y};
    if (words[1] != "-") point.relative_to = std::string(words[1]);
    return point;
}

// The record's anchors in solver form, or none when one names a missing frame or an unknown point.
std::optional<std::vector<quarnel_ui::layout::Anchor>> anchors_of(quarnel_ui::script::model::Model& model,
                                                                  const FrameLayout& record) {
    using quarnel_ui::script::object::point_from_str;
    std::vector<quarnel_ui::layout::Anchor> anchors;
    anchors.reserve(record.points.size());
    for (const LayoutPoint& p : record.points) {
        const auto point = point_from_str(p.point);
        const auto relative_point = point_from_str(p.relative_point);
        if (!point || !relative_point) return std::nullopt;
        uint32_t target = 0;
        if (p.relative_to) {
            const auto relative = model.arena.lookup(*p.relative_to);
            if (!relative) return std::nullopt;
            target = model.frame_id(*relative);
        }
        anchors.push_back({target, p.x, p.y, *point, *relative_point});
    }
    return anchors;
}

}  // namespace layout_file_detail

std::string number_text(float value) {
    // The shortest digits that read back to the same float, then written out in full: to_chars's
    // own fixed form would print the float's exact binary value for large numbers instead.
    return quarnel_bytes::positional_digits(value);
}

std::string render(std::span<const FrameLayout> records) {
    std::string text(kLayoutHeader);
    for (const FrameLayout& record : records) {
        text += fmt::format("Frame: {}\nW: {}\nH: {}\n", record.name, number_text(record.size.first),
                            number_text(record.size.second));
        for (const LayoutPoint& p : record.points) {
            const std::string_view relative = p.relative_to ? std::string_view(*p.relative_to) : "-";
            text += fmt::format("Point: {} {} {} {} {}\n", p.point, relative, p.relative_point, number_text(p.x),
                                number_text(p.y));
        }
    }
    return text;
}

ParsedLayout parse(std::string_view text) {
    using namespace layout_file_detail;
    ParsedLayout parsed;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trimmed(line);
        if (line.empty() || line.front() == '#') continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, colon));
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (same_key(key, "FRAME")) {
            if (!value.empty()) parsed.records.push_back({std::string(value), {}, {0, 0}});
            continue;
        }
        if (parsed.records.empty()) continue;
        FrameLayout& record = parsed.records.back();
        if (same_key(key, "W")) {
            record.size.first = float_of(value).value_or(0);
        } else if (same_key(key, "H")) {
            record.size.second = float_of(value).value_or(0);
        } else if (same_key(key, "POINT")) {
            if (auto point = point_of(value, line, parsed.warnings)) record.points.push_back(std::move(*point));
        }
    }
    return parsed;
}

bool apply_records(quarnel_ui::script::model::Model& model, std::span<const FrameLayout> records) {
    bool changed = false;
    for (const FrameLayout& record : records) {
        const auto handle = model.arena.lookup(record.name);
        if (!handle || !model.arena.frame(*handle)) continue;
        if (!model.layout_inputs.contains(*handle)) continue;
        auto anchors = layout_file_detail::anchors_of(model, record);
        if (!anchors) continue;
        // frame_id may have grown the model's tables: look the frame and its input up afresh.
        quarnel_ui::widget::Frame& frame = *model.arena.frame_mut(*handle);
        quarnel_ui::layout::LayoutInput& input = model.layout_inputs.at(*handle);
        const bool place = frame.movable && !anchors->empty();
        const bool size = frame.resizable && (record.size.first != 0 || record.size.second != 0);
        if (!place && !size) continue;
        if (place && input.anchors != *anchors) {
            input.anchors = std::move(*anchors);
            changed = true;
        }
        if (size && (input.width != record.size.first || input.height != record.size.second)) {
            input.width = record.size.first;
            input.height = record.size.second;
            changed = true;
        }
        // Directly, not through the script method: the restore must not raise the change flag.
        frame.user_placed = true;
    }
    if (changed) model.touch_layout();
    return changed;
}

}  // namespace quarnel_app::ui_layout
