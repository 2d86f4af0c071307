/*
 * Turns bridge values into readable text and writes events to the trace log. emit_event checks the
 * channel and then lets append_form build the line, while debug_form gives the same text to other
 * callers. append_form walks nested values recursively and appends to one string, leaving numbers
 * and quoted text to their own helpers. Frames are accepted and ignored.
 */
#include "quarnel_app/tools/webbridge/sink.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>
#include <variant>

#include "engine/core/log.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::webbridge::sink {

namespace {

// The shortest decimal that reads back exactly: plain notation from 1e-4 up to below 1e16 (and for
// zero), whole numbers keeping a ".0"; exponent notation outside that range without a "+" or leading
// zeros in the exponent ("1e16", "2.5e-7").
void append_number(std::string& out, double n) {
    // NaN and the infinities are settled first, because the code below expects digits and, in the
    // scientific form, an 'e' to split at.
    if (std::isnan(n)) {
        out += "NaN";
        return;
    }
    if (std::isinf(n)) {
        out += n < 0 ? "-inf" : "inf";
        return;
    }
    // Ample for both forms: the fixed one is used only for zero and from 1e-4 up to below 1e16,
    // and the shortest scientific one is about two dozen characters. The error code of to_chars is
    // therefore not read.
    char buf[64];
    const double magnitude = std::fabs(n);
    // Zero needs its own test, as it lies below 1e-4. Negative zero passes too and keeps its sign,
    // giving "-0.0".
    if (magnitude == 0.0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed);
        const std::string_view digits(buf, size_t(r.ptr - buf));
        out += digits;
        // 2 is printed as "2" and becomes "2.0", which marks it as a number with a fraction part.
        if (digits.find('.') == std::string_view::npos) out += ".0";
        return;
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, n, std::chars_format::scientific);
    const std::string_view text(buf, size_t(r.ptr - buf));
    // to_chars writes a sign and at least two exponent digits, which are trimmed here: "1e+16"
    // becomes "1e16" and "2.5e-07" becomes "2.5e-7". The trimming of zeros stops at the last
    // digit, so the exponent is never left empty.
    const size_t e = text.find('e');
    out += text.substr(0, e);
    out += 'e';
    std::string_view exponent = text.substr(e + 1);
    if (!exponent.empty() && exponent.front() == '-') {
        out += '-';
        exponent.remove_prefix(1);
    } else if (!exponent.empty() && exponent.front() == '+') {
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
    out += exponent;
}

// A double-quoted literal, escaped as the log escapes a field's text.
void append_quoted(std::string& out, std::string_view text) { out += engine::log::quoted(text); }

// Lists and maps call back into this function for their elements, so the recursion is as deep as
// the value is nested. Map entries keep their stored order and are neither sorted nor merged. The
// last branch has no type test and takes the one kind that remains, the map.
void append_form(std::string& out, const PlainValue& value) {
    using V = PlainValue;
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, V::Null>) {
                out += "Null";
            } else if constexpr (std::is_same_v<T, V::Bool>) {
                out += v ? "Bool(true)" : "Bool(false)";
            } else if constexpr (std::is_same_v<T, V::Num>) {
                out += "Num(";
                append_number(out, v);
                out += ')';
            } else if constexpr (std::is_same_v<T, V::Str>) {
                out += "Str(";
                append_quoted(out, v);
                out += ')';
            } else if constexpr (std::is_same_v<T, V::List>) {
                out += "List([";
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ", ";
                    append_form(out, v[i]);
                }
                out += "])";
            } else {
                out += "Map([";
                for (size_t i = 0; i < v.size(); ++i) {
                    if (i) out += ", ";
                    out += '(';
                    append_quoted(out, v[i].first);
                    out += ", ";
                    append_form(out, v[i].second);
                    out += ')';
                }
                out += "])";
            }
        },
        value.value);
}

}  // namespace

std::string debug_form(const PlainValue& value) {
    std::string out;
    append_form(out, value);
    return out;
}

namespace imp {

void emit_event(std::string_view name, const PlainValue& value) {
    // Asked first, so that nothing is formatted while the channel is off.
    if (!quarnel_assets::trace::enabled_for("bridge")) return;
    // The name is written bare and only the value is in debug form: the name "ready" with a true
    // value gives the line "ready Bool(true)".
    std::string text(name);
    text += ' ';
    append_form(text, value);
    quarnel_assets::trace::line("bridge", text);
}

void emit_frame(const PlainValue&) {}

}  // namespace imp

}  // namespace quarnel_app::webbridge::sink
