/*
 * Expands the $ tokens of a spell text into numbers, durations and words. A scanner walks the
 * template once, copying plain text and parsing each token into an optional multiplier, an
 * optional spell id, a letter and an effect digit. The letter selects a value from the spell's
 * record, which the context's modifiers, catalogs and formatting callbacks then shape. A token
 * that gives no value is printed as written. The last number shown is remembered from token to
 * token, because a later $l picks its singular or plural word by it.
 */
#include "quarnel_formats/spells/tokens.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "quarnel_formats/spells/soft_float.hpp"
#include "quarnel_formats/spells/wrapping.hpp"

namespace quarnel_formats::spells::tokens {

// Gives no value when a callback is unset or the key is unknown; the scanner then leaves the token
// in the text as written.
std::optional<std::string> keyed(const TokenContext& ctx, std::string_view key, std::span<const TokenNumber> args) {
    if (!ctx.global_string || !ctx.printf) return std::nullopt;
    auto tmpl = ctx.global_string(key);
    if (!tmpl) return std::nullopt;
    return ctx.printf(*tmpl, args);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The length of the UTF-8 character starting at `i` (a broken sequence counts byte by byte).
size_t char_len(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 1;
    if (b >= 0xF0) {
        n = 4;
    } else if (b >= 0xE0) {
        n = 3;
    } else if (b >= 0xC0) {
        n = 2;
    }
    // Clipped to what is left, so a sequence cut off by the end of the text does not read past it.
    return std::min(n, s.size() - i);
}

// The limits are tested before the cast because converting an out-of-range double to an integer is
// undefined. NaN becomes 0.
int32_t saturate_i32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Drops the fraction toward zero; values past the 64-bit range (a hostile multiplier) saturate.
int64_t to_i64(double v) {
    if (std::isnan(v)) return 0;
    // 9.2e18 lies just below 2^63, so whatever gets past both tests fits the cast.
    if (v >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// The cap is five points per level, and a max level of 0 means no cap: 400 with max level 60 gives
// 300. The product is taken in 64 bits so that a huge level cannot wrap to a small cap.
uint32_t capped_value(uint32_t value, uint32_t max_level) {
    if (max_level == 0) return value;
    const uint64_t cap = std::min<uint64_t>(uint64_t{max_level} * 5, std::numeric_limits<uint32_t>::max());
    return static_cast<uint32_t>(std::min<uint64_t>(value, cap));
}

// One token's output: the text to print, and the number a following $l is to judge by, which can
// differ from the one printed.
struct Text {
    std::string text;
    double last = 0.0;
};

// Holds references to the spell and the context, so both must outlive it. It serves a single run,
// since run moves the output buffer out.
class Scanner {
public:
    Scanner(std::string_view tmpl, const SpellDisplay& spell, const TokenContext& ctx)
        : t_(tmpl), spell_(spell), ctx_(ctx) {
        level0_ = own_level(spell);
        out_.reserve(tmpl.size());
    }

    std::string run() {
        size_t i = 0;
        while (i < t_.size()) {
            if (t_[i] != '$') {
                out_.push_back(t_[i]);
                ++i;
                continue;
            }
            // False means the text ended inside a token, which has by then written its lone $.
            if (!token(i)) break;
            // A multiplier holds for one token only, while last_ carries on to the tokens after
            // it.
            multiplier_ = 1.0f;
        }
        return std::move(out_);
    }

private:
    // Handles the token at t_[i] == '$'; false when the text ends inside it.
    bool token(size_t& i) {
        const size_t start = i;
        size_t p = i + 1;
        if (p >= t_.size()) {
            out_ += '$';
            return false;
        }
        // A multiplier prefix, as in $/10;s1, needs a semicolon somewhere after it. Without one
        // the slash or star falls through to the non-letter branch and is copied.
        if ((t_[p] == '/' || t_[p] == '*') && t_.find(';', p + 1) != std::string_view::npos) {
            const size_t semi = t_.find(';', p + 1);
            // At most seven characters after the operator are read, which also keeps the sum in
            // read_multiplier far from overflow.
            multiplier_ = read_multiplier(t_[p], t_.substr(p + 1, std::min<size_t>(7, semi - (p + 1))));
            p = semi + 1;
            if (p >= t_.size()) {
                out_ += '$';
                return false;
            }
        }
        std::optional<uint32_t> id;
        if (is_digit(t_[p])) {
            uint64_t v = 0;
            bool too_big = false;
            while (p < t_.size() && is_digit(t_[p])) {
                v = v * 10 + static_cast<uint64_t>(t_[p] - '0');
                if (v > 0xFFFFFFFFull) {
                    too_big = true;
                    v = 0x100000000ull;  // stays above the limit without overflowing
                }
                ++p;
            }
            if (p >= t_.size()) {
                out_ += '$';
                return false;
            }
            // An id above 32 bits is dropped, and the token then reads the scanner's own spell.
            if (!too_big) id = static_cast<uint32_t>(v);
        }
        const char c = t_[p];
        // With no semicolon, or no colon before it, the token falls through to letter, which has
        // no case for g or l, so it is printed as written.
        if (c == 'g' || c == 'G' || c == 'l' || c == 'L') {
            const size_t semi = t_.find(';', p + 1);
            if (semi != std::string_view::npos) {
                const std::string_view body = t_.substr(p + 1, semi - (p + 1));
                const size_t colon = body.find(':');
                if (colon != std::string_view::npos) {
                    // After a 1, $lpoint:points; gives "point", and after a 3 it gives "points".
                    // Before any number last_ is 0, which takes the plural. The g form takes the
                    // first word whatever the number.
                    const bool singular = std::abs(last_ - 1.0) < 1e-9;
                    if (lower(c) == 'g' || singular) {
                        out_ += body.substr(0, colon);
                    } else {
                        out_ += body.substr(colon + 1);
                    }
                    i = semi + 1;
                    return true;
                }
            }
        }
        // Copies everything from the $ through this character, prefix and id included, and takes a
        // multi-byte character whole so it is not split. In $$s1 both dollar signs are used up
        // here and s1 follows as plain text.
        if (!is_ascii_letter(c)) {
            const size_t end = p + char_len(t_, p);
            out_ += t_.substr(start, end - start);
            i = end;
            return true;
        }
        size_t end = p + 1;
        size_t effect = 0;
        if (end < t_.size() && is_digit(t_[end])) {
            const char d = t_[end];
            // Effect digits count from 1, with 0 read as 1 and anything above 2 as the third
            // effect. Only one digit is taken, so $s12 shows the first effect followed by a plain
            // 2.
            effect = (d == '0' || d == '1') ? 0 : (d == '2' ? 1 : 2);
            ++end;
        }
        // Advanced before the lookups, so the paths that fail below still move past the token.
        i = end;
        const std::string_view whole = t_.substr(start, end - start);
        const SpellDisplay* target = &spell_;
        int32_t level = static_cast<int32_t>(level0_);
        if (id) {
            target = ctx_.spell_lookup ? ctx_.spell_lookup(*id) : nullptr;
            if (target == nullptr) {
                out_ += whole;
                return true;
            }
            // Another spell is shown at the level worked out for the scanner's own spell, lowered
            // to the other's max level: 60 against a max of 40 gives 40.
            const uint32_t l = target->max_level != 0 ? std::min(target->max_level, level0_) : level0_;
            level = static_cast<int32_t>(l);
        }
        auto text = letter(c, *target, effect, level);
        // The early return leaves last_ alone, so a token that failed does not affect a later $l.
        if (!text) {
            out_ += whole;
            return true;
        }
        out_ += text->text;
        last_ = text->last;
        return true;
    }

    // Reads blanks, a sign and digits, and stops at the first other character: /1000 gives 0.001
    // and *2 gives 2. Zero or no digits gives 1, which also keeps the division from dividing by
    // zero.
    static float read_multiplier(char op, std::string_view digits) {
        size_t k = 0;
        while (k < digits.size() &&
               (digits[k] == ' ' || digits[k] == '\t' || digits[k] == '\n' || digits[k] == '\f' || digits[k] == '\r')) {
            ++k;
        }
        bool negative = false;
        if (k < digits.size() && (digits[k] == '+' || digits[k] == '-')) {
            negative = digits[k] == '-';
            ++k;
        }
        int64_t v = 0;
        while (k < digits.size() && is_digit(digits[k])) {
            v = v * 10 + (digits[k] - '0');
            ++k;
        }
        if (negative) v = -v;
        if (v == 0) return 1.0f;
        if (op == '/') return static_cast<float>(1.0 / static_cast<double>(v));
        return static_cast<float>(v);
    }

    // The caster value for a spell capped by its max level, as a level.
    uint32_t own_level(const SpellDisplay& s) const {
        const uint32_t value = ctx_.caster_value ? ctx_.caster_value(s.id) : 0;
        // Whole levels only: 299 gives 59, and 300 with a max level of 40 is first capped to 200
        // and gives 40. Without a callback the level is 0.
        return capped_value(value, s.max_level) / 5;
    }

    std::optional<std::string> fmt1(double v) const {
        if (!ctx_.printf) return std::nullopt;
        const TokenNumber args[] = {v};
        return ctx_.printf("%.1f", args);
    }

    static Text int_text(int64_t v) { return {fmt::format("{}", v), static_cast<double>(v)}; }

    // This and mod_float apply the modifiers whatever suppress_mods says; duration_ms and points
    // test it themselves.
    int32_t mod_int(const SpellDisplay& s, uint8_t op, int32_t v) const {
        return ctx_.mods ? ctx_.mods->apply_int(s, op, v) : v;
    }
    float mod_float(const SpellDisplay& s, uint8_t op, float v) const {
        return ctx_.mods ? ctx_.mods->apply_float(s, op, v) : v;
    }

    // The duration in milliseconds for the token's spell; none without a row (endless).
    std::optional<int32_t> duration_ms(const SpellDisplay& s) const {
        const duration::SpellDuration* row = ctx_.durations ? ctx_.durations->get(s.duration_id) : nullptr;
        if (row == nullptr) return std::nullopt;
        const auto level = static_cast<int32_t>(own_level(s));
        // Growth is counted from the base level and is not floored, so a lower level shortens the
        // duration. Level 60, base level 50, 1000 per level and a base of 10000 give 20000 ms.
        int32_t ms = wrapping::add(
            wrapping::mul(wrapping::sub(level, static_cast<int32_t>(s.base_level)), row->per_level), row->base);
        if (ms > row->max) ms = row->max;
        // Applied after the cap, so a modifier can carry the duration past the row's maximum.
        if (ctx_.mods && !ctx_.suppress_mods) ms = ctx_.mods->apply_int(s, 1, ms);
        return ms;
    }

    std::optional<Text> duration_text(const SpellDisplay& s) const {
        // A missing row and a zero or negative duration both read as lasting until cancelled.
        const int32_t ms = duration_ms(s).value_or(0);
        if (ms <= 0) {
            auto t = keyed(ctx_, "SPELL_DURATION_UNTIL_CANCELLED", {});
            if (!t) return std::nullopt;
            return Text{std::move(*t), 0.0};
        }
        const char* unit;
        int32_t divisor;
        if (ms < 60000) {
            unit = "SEC";
            divisor = 1000;
        } else if (ms < 3600000) {
            unit = "MIN";
            divisor = 60000;
        } else if (ms < 86400000) {
            unit = "HOURS";
            divisor = 3600000;
        } else {
            unit = "DAYS";
            divisor = 86400000;
        }
        const double v = static_cast<double>(ms) / divisor;
        // Always in seconds, whatever unit is printed: 120000 ms shows 2 in the minutes text but
        // leaves 120 for a following $l.
        const double last = static_cast<double>(ms) / 1000.0;
        std::optional<std::string> t;
        // 90000 ms is 1.5 minutes and takes the fractional key; 1005 ms is 1.005 seconds, close
        // enough to whole to print as 1.
        if (std::abs(v - std::trunc(v)) >= 0.01) {
            const TokenNumber args[] = {v};
            t = keyed(ctx_, fmt::format("SPELL_DURATION_{}", unit), args);
        } else {
            const int64_t n = ms / divisor;
            const TokenNumber args[] = {n};
            if (n == 1) {
                t = keyed(ctx_, fmt::format("INT_SPELL_DURATION_{}", unit), args);
            } else {
                t = keyed(ctx_, fmt::format("INT_SPELL_DURATION_{}_P1", unit), args);
                // A missing plural text falls back to the singular key.
                if (!t) t = keyed(ctx_, fmt::format("INT_SPELL_DURATION_{}", unit), args);
            }
        }
        if (!t) return std::nullopt;
        return Text{std::move(*t), last};
    }

    // Either class other than None makes points round outward to whole numbers; Damage also brings
    // in one more modifier.
    enum class Class { None, Damage, Restoring };

    static Class effect_class(const SpellDisplay& s, size_t i) {
        switch (s.effect_kinds[i]) {
            case 2: case 9: case 17: case 31: case 58: case 121: return Class::Damage;
            case 8: case 10: case 30: case 62: case 67: case 75: return Class::Restoring;
            // For these effect kinds the aura kind decides the class.
            case 6: case 27: case 35: case 119: case 128: case 129:
                switch (s.effect_aura_kinds[i]) {
                    case 3: case 15: case 43: case 53: case 89: return Class::Damage;
                    case 8: case 20: case 21: case 24: case 62: case 63: case 64: case 162: return Class::Restoring;
                    default: return Class::None;
                }
            default: return Class::None;
        }
    }

    // The extra modifier operation that points applies for an aura kind, if it has one; aura 99,
    // for example, gives operation 3.
    static std::optional<uint8_t> aura_op(uint32_t aura) {
        switch (aura) {
            case 10: case 103: case 183: return 2;
            case 31: case 32: case 33: case 58: case 129: case 130: case 171: case 172: return 12;
            case 65: return 24;
            case 99: return 3;
            case 138: return 23;
            default: return std::nullopt;
        }
    }

    // Works out the low and high ends of an effect's value, modifies and rounds them, then prints
    // one end, a single number or a spread. The letter's case matters for m and s, but o and O
    // differ in nothing.
    std::optional<Text> points(char letter_case, const SpellDisplay& s, size_t i, int32_t level) const {
        const char kind = lower(letter_case);
        if (level == 0) level = static_cast<int32_t>(own_level(s));
        // Levels gained above the base level, never below 0, so a low level does not shrink the
        // value.
        const int32_t L = std::max(wrapping::sub(level, std::max(static_cast<int32_t>(s.base_level), 0)), 0);
        const int32_t dice = wrapping::add(wrapping::mul(L, s.effect_dice_per_level[i]), s.effect_base_dice[i]);
        const float growth = soft_float::mul_f32(s.effect_points_per_level[i], soft_float::from_i32(L));
        // The low end counts each die as 1 and the high end as its full sides: 9 base points with
        // one five-sided die and no growth give 10 to 14.
        float low = soft_float::add_f32(soft_float::from_i32(wrapping::add(s.effect_base_points[i], dice)), growth);
        float high = soft_float::add_f32(
            soft_float::from_i32(wrapping::add(s.effect_base_points[i], wrapping::mul(dice, s.effect_die_sides[i]))),
            growth);
        const Class cls = effect_class(s, i);
        if (ctx_.mods && !ctx_.suppress_mods) {
            // Each operation works on the result of the one before, so the order 8, class, aura is
            // part of the outcome.
            auto apply = [&](uint8_t op) {
                low = ctx_.mods->apply_soft(s, op, low);
                high = ctx_.mods->apply_soft(s, op, high);
            };
            apply(8);
            if (cls == Class::Damage) apply(s.effect_aura_kinds[i] == 3 ? 22 : 0);
            if (auto op = aura_op(s.effect_aura_kinds[i])) apply(*op);
        }
        // Snapping to 1/128 comes before floor and ceil so that a small residue does not cost a
        // whole point: 9.999 becomes 10, where floor alone would give 9.
        low = soft_float::quantize(low);
        high = soft_float::quantize(high);
        if (cls != Class::None) {
            // Rounds outward, 10.4 to 14.2 becoming 10 to 15. Below 1 in size the low end gives 0
            // or -1 and the high end 1 or 0; a high end of exactly 0 gives 1.
            low = std::abs(low) < 1.0f ? (low < 0.0f ? -1.0f : 0.0f) : std::floor(low);
            high = std::abs(high) < 1.0f ? (high < 0.0f ? 0.0f : 1.0f) : std::ceil(high);
        }
        if (kind == 'o') {
            // The total over the duration, with an amplitude of 0 read as 5000 ms: 10 every 3000
            // ms for 15000 ms is 50. A part period counts in proportion, and with no positive
            // duration or period the total is 0.
            const int32_t p = s.effect_amplitudes[i] == 0 ? 5000 : s.effect_amplitudes[i];
            const auto d = p > 0 ? duration_ms(s) : std::nullopt;
            if (d && *d > 0) {
                low = static_cast<float>(static_cast<double>(low) * *d / p);
                high = static_cast<float>(static_cast<double>(high) * *d / p);
            } else {
                low = high = 0.0f;
            }
        }
        const double eps = static_cast<double>(0.001f);
        // The sign is dropped before the multiplier, so a value of -50 prints as 50.
        const double A = static_cast<double>(std::abs(low) * multiplier_);
        const double B = static_cast<double>(std::abs(high) * multiplier_);
        const bool a_whole = std::abs(A - std::round(A)) < eps;
        const bool b_whole = std::abs(B - std::round(B)) < eps;
        const int64_t a = to_i64(std::round(A));
        const int64_t b = to_i64(std::round(B));
        // The upper end when whole; otherwise 2, which makes a following $l take the plural.
        const double spread_last = b_whole ? static_cast<double>(b) : 2.0;
        if (letter_case == 'm') {
            if (a_whole) return int_text(a);
            auto t = fmt1(A);
            if (!t) return std::nullopt;
            return Text{std::move(*t), 2.0};
        }
        if (letter_case == 'M') {
            if (b_whole) return int_text(b);
            auto t = fmt1(B);
            if (!t) return std::nullopt;
            return Text{std::move(*t), 2.0};
        }
        // For a single 12.5, $S prints 12.5 while $s cuts it to 12.
        if (low == high) {
            if (letter_case == 'S' && !a_whole) {
                auto t = fmt1(A);
                if (!t) return std::nullopt;
                return Text{std::move(*t), spread_last};
            }
            const int64_t shown = a_whole ? a : to_i64(A);
            return Text{fmt::format("{}", shown), spread_last};
        }
        std::optional<std::string> t;
        if (a_whole && b_whole) {
            const TokenNumber args[] = {a, b};
            t = keyed(ctx_, "INT_SPELL_POINTS_SPREAD_TEMPLATE", args);
        } else if (letter_case == 'S') {
            const TokenNumber args[] = {A, B};
            t = keyed(ctx_, "SPELL_POINTS_SPREAD_TEMPLATE", args);
        } else {
            // Fractions widen the spread: 10.4 to 14.2 shows as 10 to 15. The test against
            // INT64_MAX keeps the added 1 from overflowing on a saturated value.
            const TokenNumber args[] = {to_i64(A), b_whole ? b : to_i64(B) + (to_i64(B) < INT64_MAX ? 1 : 0)};
            t = keyed(ctx_, "INT_SPELL_POINTS_SPREAD_TEMPLATE", args);
        }
        if (!t) return std::nullopt;
        return Text{std::move(*t), spread_last};
    }

    // The multiplier reaches only the points letters and f; the other letters ignore it. No value
    // makes token print the token as written.
    std::optional<Text> letter(char c, const SpellDisplay& s, size_t i, int32_t level) const {
        switch (c) {
            case 'a': case 'A': {
                const radius::SpellRadius* row = ctx_.radii ? ctx_.radii->get(s.effect_radius_ids[i]) : nullptr;
                int32_t v = 0;
                // The radius loses its fraction before the modifier sees it. A missing row shows 0
                // and is not modified.
                if (row != nullptr) v = mod_int(s, 6, saturate_i32(row->radius));
                return int_text(v);
            }
            case 'b': case 'B': return int_text(saturate_i32(s.effect_combo_points[i]));
            case 'd': case 'D': return duration_text(s);
            case 'e': case 'E': {
                const float v = mod_float(s, 27, s.effect_multiple_values[i]);
                auto t = fmt1(v);
                if (!t) return std::nullopt;
                return Text{std::move(*t), v};
            }
            // The two cases differ: for 2.5, f prints one decimal and F prints 3.
            case 'f': {
                const double v = static_cast<double>(s.damage_multipliers[i]) * multiplier_;
                auto t = fmt1(v);
                if (!t) return std::nullopt;
                return Text{std::move(*t), v};
            }
            case 'F': {
                const double v = static_cast<double>(s.damage_multipliers[i]) * multiplier_;
                return int_text(saturate_i32(std::round(v)));  // halves away from zero
            }
            case 'h': case 'H': return int_text(mod_int(s, 18, static_cast<int32_t>(s.proc_chance)));
            case 'i': case 'I': return int_text(s.max_affected_targets);
            case 'm': case 'M': case 'o': case 'O': case 's': case 'S': return points(c, s, i, level);
            case 'n': case 'N': return int_text(mod_int(s, 4, static_cast<int32_t>(s.proc_charges)));
            case 'q': case 'Q': return int_text(s.effect_misc_values[i]);
            case 'r': case 'R': {
                if (ctx_.ranges == nullptr) return std::nullopt;
                // Range id 0 reads row 1. A missing row shows as 0 with one decimal, unlike a
                // missing catalog, which leaves the token unexpanded.
                const ranges::SpellRange* row = ctx_.ranges->get(std::max<uint32_t>(s.range_id, 1));
                float v = 0.0f;
                if (row != nullptr) v = mod_float(s, 5, row->max);
                auto t = fmt1(v);
                if (!t) return std::nullopt;
                return Text{std::move(*t), std::ceil(static_cast<double>(v))};
            }
            case 't': case 'T': {
                if (s.proc_flags & 0x1u) return int_text(5);
                // Milliseconds become whole seconds after the modifier, with the remainder
                // dropped: 2500 gives 2.
                return int_text(mod_int(s, 19, s.effect_amplitudes[i]) / 1000);
            }
            case 'u': case 'U': return int_text(s.stack_amount);
            case 'v': case 'V': return int_text(s.max_target_level);
            case 'x': case 'X': return int_text(mod_int(s, 17, s.effect_chain_targets[i]));
            case 'z': case 'Z': {
                auto home = ctx_.home_text ? ctx_.home_text() : std::nullopt;
                if (!home) return std::nullopt;
                return Text{std::move(*home), 0.0};
            }
            default: return std::nullopt;
        }
    }

    std::string_view t_;
    const SpellDisplay& spell_;
    const TokenContext& ctx_;
    std::string out_;
    // The caster's level for the scanner's own spell, already capped by that spell's max level.
    uint32_t level0_ = 0;
    float multiplier_ = 1.0f;
    double last_ = 0.0;
};

}  // namespace

// Each call starts with a fresh scanner, so no remembered number passes from one text to the next.
// Inserted text is not scanned again, so a $ inside it stays as it is.
std::string substitute(std::string_view tmpl, const SpellDisplay& spell, const TokenContext& ctx) {
    return Scanner(tmpl, spell, ctx).run();
}

}  // namespace quarnel_formats::spells::tokens
