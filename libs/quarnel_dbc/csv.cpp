#include "quarnel_dbc/csv.hpp"

#include <charconv>
#include <cmath>

namespace quarnel_dbc {

std::string csv_quote(std::string_view text) {
    if (text.find_first_of("\n\r\",") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

namespace {

std::string float_text(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f < 0 ? "-inf" : "inf";
    // The shortest digits that read back as the same float, laid out positionally: 1e20 is written
    // as 1 and twenty zeros, never with an exponent.
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
    if (ec != std::errc()) return "NaN";  // cannot happen: 64 bytes hold any float
    const std::string_view sci(buf, static_cast<size_t>(end - buf));
    const size_t e = sci.find('e');
    std::string digits;
    bool negative = false;
    for (char c : sci.substr(0, e)) {
        if (c == '-') negative = true;
        if (c >= '0' && c <= '9') digits += c;
    }
    int exponent = 0;
    std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    // digits d0 d1 d2... stand for d0.d1d2... × 10^exponent.
    const int point = exponent + 1;  // digits before the decimal point
    std::string out = negative ? "-" : "";
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-point), '0');
        out += digits;
    } else if (static_cast<size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<size_t>(point) - digits.size(), '0');
    } else {
        out += digits.substr(0, static_cast<size_t>(point));
        out += '.';
        out += digits.substr(static_cast<size_t>(point));
    }
    return out;
}

}  // namespace

std::string csv_field(const RecordSet& set, const Value& value) {
    switch (value.kind) {
        case FieldType::U32: return std::to_string(value.as_u32());
        case FieldType::I32: return std::to_string(value.as_i32());
        case FieldType::F32: return float_text(value.as_f32());
        case FieldType::String: {
            auto text = set.get_string(value.raw);
            return text ? csv_quote(*text) : std::string();
        }
    }
    return {};
}

std::expected<void, std::error_code> export_to_csv(const RecordSet& set, CsvSink& sink) {
    std::string line;
    const auto& names = set.column_names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) line += ',';
        line += names[i];
    }
    line += '\n';
    if (auto w = sink.write(line); !w) return w;
    for (const auto r : set.records()) {
        line.clear();
        for (size_t i = 0; i < r.size(); ++i) {
            if (i) line += ',';
            line += csv_field(set, r[i]);
        }
        line += '\n';
        if (auto w = sink.write(line); !w) return w;
    }
    return {};
}

}  // namespace quarnel_dbc
