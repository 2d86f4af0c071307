/*
 * Reads the words of layout files and scripts into small values, converts region settings to the
 * forms that layout and scripts use, and computes the key that tells whether a stored text
 * measurement still holds. For that key, a region feeds its text and font settings in a fixed
 * order into a SipHasher. The hasher gathers bytes into eight-byte blocks, mixes each full block
 * into four state words, and folds in the remainder when the result is asked for. The same rounds
 * serve both stages through a small struct of references to the words.
 */
#include "quarnel_ui/script/types.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include <lua.hpp>

namespace quarnel_ui::script::types {

namespace value_types_detail {

// Only a to z change; other bytes, those of multi-byte UTF-8 characters included, pass through
// whatever the locale.
std::string ascii_upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

// The position of a name is its BlendMode value: parse casts the index and name() looks it up, so
// the order must follow the enum. "add" matches at index 3, which is Add.
constexpr std::array<std::string_view, 5> kBlendNames = {"DISABLE", "ALPHAKEY", "BLEND", "ADD", "MOD"};

// The smaller and larger of two coordinates where NaN gives way to the other one.
float min_skipping_nan(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : std::fmin(a, b)); }
float max_skipping_nan(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : std::fmax(a, b)); }

// The leading flag keeps an absent text apart from an empty one. The closing 0xFF, a byte UTF-8
// never contains, keeps the end of the text from blending into the next field.
void hash_optional_text(SipHasher& h, const std::optional<std::string>& text) {
    h.write_u64(text ? 1 : 0);
    if (text) {
        h.write(*text);
        h.write_u8(0xFF);
    }
}

// The bits are hashed, not the number, so 0.0 and -0.0 give different keys although they compare
// equal.
void hash_optional_float(SipHasher& h, const std::optional<float>& value) {
    h.write_u64(value ? 1 : 0);
    if (value) h.write_u32(std::bit_cast<uint32_t>(*value));
}

}  // namespace value_types_detail

// The whole text must match, unlike in flags: "thick" gives Thick, but "OUTLINE" gives None here.
Outline Outline::parse(std::string_view text) {
    const std::string upper = value_types_detail::ascii_upper(text);
    if (upper == "NORMAL") return Normal;
    if (upper == "THICK") return Thick;
    return None;
}

Outline Outline::flags(std::string_view text) {
    const std::string upper = value_types_detail::ascii_upper(text);
    // THICK is looked for first because "THICKOUTLINE" contains both words and would otherwise
    // come out Normal.
    if (upper.find("THICK") != std::string::npos) return Thick;
    if (upper.find("OUTLINE") != std::string::npos) return Normal;
    return None;
}

std::optional<BlendMode> BlendMode::parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const std::string upper = value_types_detail::ascii_upper(text);
    for (size_t i = 0; i < value_types_detail::kBlendNames.size(); ++i)
        if (upper == value_types_detail::kBlendNames[i]) return BlendMode(Value(i));
    return std::nullopt;
}

std::string_view BlendMode::name() const {
    return value_ < value_types_detail::kBlendNames.size() ? value_types_detail::kBlendNames[value_] : std::string_view{};
}

Color Gradient::midpoint() const {
    return Color{(min.r + max.r) * 0.5f, (min.g + max.g) * 0.5f, (min.b + max.b) * 0.5f, (min.a + max.a) * 0.5f};
}

TexCoords::Rect TexCoords::edges() const {
    if (const Rect* rect = std::get_if<Rect>(&value)) return *rect;
    const Corners& corners = std::get<Corners>(value);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN gives way to the first real coordinate. Starting from 0 would pull the bounds outward:
    // corners from 0.25 to 0.75 would get a left edge of 0. An axis whose four coordinates are all
    // NaN stays NaN.
    Rect out{nan, nan, nan, nan};
    for (const Point& p : corners.points) {
        // Bounds lose any mirroring or rotation of the corners, whereas a stored rectangle is
        // returned above as it is, even with left greater than right.
        out.left = value_types_detail::min_skipping_nan(out.left, p.x);
        out.right = value_types_detail::max_skipping_nan(out.right, p.x);
        out.top = value_types_detail::min_skipping_nan(out.top, p.y);
        out.bottom = value_types_detail::max_skipping_nan(out.bottom, p.y);
    }
    return out;
}

uint32_t RegionData::justify_bits() const {
    // The shift needs the enumerators to count from 0 in the order of the bits: LEFT is 1, and
    // moved by 2 it becomes 4, RIGHT.
    const uint32_t h = justify_h_unknown ? 0u : justify::kLeft << uint32_t(justify.horizontal);
    const uint32_t v = justify_v_unknown ? 0u : justify::kTop << uint32_t(justify.vertical);
    return h | v;
}

void RegionData::set_justify_bits(uint32_t bits) {
    // Set before the branches because the centre case reads it. Bits 5 (LEFT and RIGHT) give Left;
    // bits 8 (TOP alone) give a centred, unknown horizontal axis, and justify_bits then answers 8
    // again.
    justify_h_unknown = (bits & justify::kHorizontalBits) == 0;
    if ((bits & justify::kLeft) != 0)
        justify.horizontal = justify::Horizontal::Left;
    else if ((bits & justify::kCenter) != 0 || justify_h_unknown)
        justify.horizontal = justify::Horizontal::Center;
    else
        justify.horizontal = justify::Horizontal::Right;
    // Both axes are rewritten on each call, so a caller changing one must pass the other's bits
    // too or lose its setting.
    justify_v_unknown = (bits & justify::kVerticalBits) == 0;
    if ((bits & justify::kTop) != 0)
        justify.vertical = justify::Vertical::Top;
    else if ((bits & justify::kMiddle) != 0 || justify_v_unknown)
        justify.vertical = justify::Vertical::Middle;
    else
        justify.vertical = justify::Vertical::Bottom;
}

bool RegionData::fill_sets_size() const {
    // One zero side is enough to make the size incomplete: an anchored region of 64 by 0 takes the
    // fill's size.
    const bool full_size = size && (*size)[0] != 0 && (*size)[1] != 0;
    return !anchors.empty() && !full_size;
}

std::optional<float> RegionData::measure_wrap_width() const {
    // A width of 0 (or below, or NaN) means the text does not wrap, the same as none.
    if (wrap_width && *wrap_width > 0) return wrap_width;
    // Reached also when a wrap box is present but not above 0: a box of 0 with a set width of 200
    // wraps at 200.
    if (size && (*size)[0] > 0) return (*size)[0];
    return std::nullopt;
}

uint64_t RegionData::measure_key(float width) const { return measure_key_of(text ? *text : std::string_view{}, width); }

// A new setting that affects the measured size must be fed in here, or an outdated measurement
// would keep passing as valid. Colours and justification are not part of the key, so changing them
// keeps the measurement.
uint64_t RegionData::measure_key_of(std::string_view measured_text, float width) const {
    SipHasher h;
    h.write(measured_text);
    h.write_u8(0xFF);
    value_types_detail::hash_optional_text(h, font);
    value_types_detail::hash_optional_float(h, font_height);
    value_types_detail::hash_optional_float(h, text_height);
    // The width in effect is hashed rather than its two sources, so changing the set width behind
    // an active wrap box leaves the key alone.
    value_types_detail::hash_optional_float(h, measure_wrap_width());
    h.write_u8(uint8_t(outline));
    h.write_u32(std::bit_cast<uint32_t>(width));
    return h.finish();
}

void ScriptValue::into_lua(lua_State* L) const {
    struct Pusher {
        lua_State* L;
        void operator()(const Nil&) const { lua_pushnil(L); }
        void operator()(bool flag) const { lua_pushboolean(L, flag ? 1 : 0); }
        void operator()(int64_t number) const { lua_pushnumber(L, lua_Number(number)); }
        void operator()(double number) const { lua_pushnumber(L, number); }
        // The length is passed along, so zero bytes inside the text survive.
        void operator()(const std::string& text) const { lua_pushlstring(L, text.data(), text.size()); }
    };
    std::visit(Pusher{L}, value);
}

namespace value_types_detail {

constexpr uint64_t rotl(uint64_t x, int b) { return std::rotl(x, b); }

// Holds references, so a round changes the caller's words directly: the hasher's members in
// compress, local copies in finish.
struct SipState {
    uint64_t& v0;
    uint64_t& v1;
    uint64_t& v2;
    uint64_t& v3;
    void round() {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
};

}  // namespace value_types_detail

SipHasher::SipHasher(uint64_t k0, uint64_t k1, int c_rounds, int d_rounds)
    : v0_(k0 ^ 0x736f6d6570736575ULL),
      v1_(k1 ^ 0x646f72616e646f6dULL),
      v2_(k0 ^ 0x6c7967656e657261ULL),
      v3_(k1 ^ 0x7465646279746573ULL),
      c_rounds_(c_rounds),
      d_rounds_(d_rounds) {}

void SipHasher::compress(uint64_t block) {
    value_types_detail::SipState s{v0_, v1_, v2_, v3_};
    // The block enters v3 before the rounds and v0 after them, as SipHash requires; `s` refers to
    // the members, so the rounds see this change.
    v3_ ^= block;
    for (int i = 0; i < c_rounds_; ++i) s.round();
    v0_ ^= block;
}

void SipHasher::write(std::span<const uint8_t> bytes) {
    length_ += bytes.size();
    for (uint8_t byte : bytes) {
        // Bytes fill the block from the lowest up. They are OR-ed in, so the tail must be zeroed
        // after each full block. A partial block carries over between calls: writing 3 bytes and
        // then 5 equals writing 8 at once, which is why fields need their own end marks.
        tail_ |= uint64_t(byte) << (8 * tail_length_);
        if (++tail_length_ == 8) {
            compress(tail_);
            tail_ = 0;
            tail_length_ = 0;
        }
    }
}

void SipHasher::write(std::string_view bytes) {
    write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

void SipHasher::write_u8(uint8_t value) { write(std::span<const uint8_t>(&value, 1)); }

void SipHasher::write_u32(uint32_t value) {
    // Shifts fix the byte order, so the key does not depend on the machine's own.
    const std::array<uint8_t, 4> bytes{uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    write(bytes);
}

void SipHasher::write_u64(uint64_t value) {
    std::array<uint8_t, 8> bytes{};
    for (size_t i = 0; i < 8; ++i) bytes[i] = uint8_t(value >> (8 * i));
    write(bytes);
}

uint64_t SipHasher::finish() const {
    // Working on copies leaves the hasher untouched, so more bytes may be written afterwards.
    uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
    value_types_detail::SipState s{v0, v1, v2, v3};
    // At most 7 bytes wait in the tail, which leaves the top byte free for the length modulo 256.
    // After 10 bytes the tail holds 2 and the top byte is 10.
    const uint64_t last = tail_ | (length_ << 56);
    v3 ^= last;
    for (int i = 0; i < c_rounds_; ++i) s.round();
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < d_rounds_; ++i) s.round();
    return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace quarnel_ui::script::types
