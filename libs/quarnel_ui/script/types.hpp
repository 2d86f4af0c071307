// The small value types that cross between the game side, the frame model and Lua: the values the
// game side hands to scripts, how textures blend and fonts are outlined, texture coordinates and
// gradients, and the stored data of one region with the key its text measurement is valid for.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/layout.hpp"

struct lua_State;

namespace quarnel_ui::script::types {

// A font's outline, one byte as the interface files and scripts give it. `Outline::None` and its
// siblings convert to an `Outline`; `uint8_t(outline)` (or any integer cast) gives the byte.
class Outline {
public:
    enum Value : uint8_t { None = 0, Normal = 1, Thick = 2 };

    constexpr Outline() = default;
    constexpr Outline(Value value) : value_(value) {}  // NOLINT: the enumerators stand for the type

    constexpr Value value() const { return value_; }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr explicit operator I() const {
        return I(value_);
    }
    friend constexpr bool operator==(Outline, Outline) = default;

    // The `outline` attribute of a font in a layout file: "NORMAL" or "THICK" in any case, else none.
    static Outline parse(std::string_view text);
    // The flags argument of the font setters: "THICK" anywhere makes it thick, else "OUTLINE"
    // anywhere makes it normal (so "THICKOUTLINE" and "OUTLINE, THICK" are thick).
    static Outline flags(std::string_view text);

private:
    Value value_ = None;
};

// How a texture is blended, with the script names "DISABLE", "ALPHAKEY", "BLEND", "ADD", "MOD".
class BlendMode {
public:
    enum Value : uint8_t { Disable = 0, AlphaKey = 1, Blend = 2, Add = 3, Mod = 4 };

    constexpr BlendMode() = default;
    constexpr BlendMode(Value value) : value_(value) {}  // NOLINT: the enumerators stand for the type

    constexpr Value value() const { return value_; }
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr explicit operator I() const {
        return I(value_);
    }
    friend constexpr bool operator==(BlendMode, BlendMode) = default;

    // One of the five names, compared without regard to ASCII case; anything else is none.
    static std::optional<BlendMode> parse(std::string_view text);
    // The script name, upper case.
    std::string_view name() const;

private:
    Value value_ = Blend;
};

// A colour: four single-precision channels.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    bool operator==(const Color&) const = default;
};

// A two-colour gradient of a texture: the colour at its minimum end, then at its maximum end.
struct Gradient {
    Color min{};
    Color max{};
    bool vertical = false;  // runs vertically rather than horizontally
    bool operator==(const Gradient&) const = default;

    // The colour halfway between the two ends, channel by channel.
    Color midpoint() const;
};

// A texture's coordinates: four edges, or four corner points as the eight-number form of the
// coordinate setter gives them.
struct TexCoords {
    struct Rect {
        float left = 0;
        float right = 1;
        float top = 0;
        float bottom = 1;
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        float x = 0;
        float y = 0;
        bool operator==(const Point&) const = default;
    };
    struct Corners {
        std::array<Point, 4> points{};
        bool operator==(const Corners&) const = default;
    };

    std::variant<Rect, Corners> value{Rect{}};
    bool operator==(const TexCoords&) const = default;

    // The four edges: a rectangle's own, or the bounds of the corners (NaN coordinates passed over).
    Rect edges() const;
};

// A font string's drop shadow.
struct Shadow {
    Color color{0, 0, 0, 0};
    float x = 0;
    float y = 0;
    bool operator==(const Shadow&) const = default;
};

// The last measurement of a font string's text, valid while `key` equals the current measure key.
struct TextMeasurement {
    uint64_t key = 0;
    float width = 0;
    float height = 0;
    float unwrapped_width = 0;  // the whole text on one line
    bool operator==(const TextMeasurement&) const = default;
};

// The stored data of one region: what the region methods set and drawing and layout read.
struct RegionData {
    // Textures.
    std::optional<std::string> texture{};  // the texture path
    Color vertex_color{};
    TexCoords tex_coords{};
    BlendMode blend_mode{};
    bool desaturated = false;
    std::optional<Gradient> gradient{};

    // Font strings.
    std::optional<std::string> text{};
    std::optional<std::string> font{};  // a font object's name or a font file
    std::optional<float> font_height{};
    std::optional<float> text_height{};
    std::optional<float> wrap_width{};  // the tooltip's wrap box; counts only when greater than 0
    Outline outline{};
    // A font string is centred both ways until its justification is set.
    justify::Justify justify{justify::Horizontal::Center, justify::Vertical::Middle};
    Color text_color{};
    Shadow shadow{};
    std::optional<TextMeasurement> measured{};

    // Placement: at most one anchor per point, in the order set; the set width and height.
    std::vector<layout::Anchor> anchors{};
    std::optional<std::array<float, 2>> size{};
    bool hidden = false;  // set by Hide, cleared by Show; a hidden region is not drawn
    std::optional<float> alpha{};

    // Texture fills besides the path: a solid colour, a unit's portrait, drawn round or not.
    std::optional<Color> solid_color{};
    std::optional<std::string> portrait_unit{};
    bool circular = false;
    bool tex_coord_modifies_rect = false;
    std::optional<std::array<float, 2>> alpha_gradient{};  // start and length
    bool color_override = false;  // the colour was set on the region itself

    // Whether the font file, font height and outline were set on the region itself (rather than
    // taken from a font object).
    bool font_mark = false;
    bool font_height_mark = false;
    bool outline_mark = false;
    // The font object the region is attached to, spelled as the caller gave it; its parts reach the
    // fields above except where the region's own mark is raised.
    std::optional<std::string> font_object{};
    // Whether the region has a drop shadow at all (`shadow` holds it when it has).
    bool has_shadow = false;
    // Whether the shadow and either justification axis were set on the region itself (the text
    // colour's mark is `color_override`).
    bool shadow_mark = false;
    bool justify_h_mark = false;
    bool justify_v_mark = false;

    // Font strings: an axis left without its bit (a word of the other axis, or markup with no word
    // for it) answers "UNKNOWN" and is drawn centred (in the middle); the non-space-wrap flag is
    // only stored and answered.
    bool justify_h_unknown = false;
    bool justify_v_unknown = false;
    std::optional<bool> non_space_wrap{};

    bool operator==(const RegionData&) const = default;

    // The justification as bits (LEFT 1, CENTER 2, RIGHT 4, TOP 8, MIDDLE 16, BOTTOM 32); an axis
    // that answers "UNKNOWN" has none of its bits.
    uint32_t justify_bits() const;
    // Takes justification bits, the first of an axis's bits in word order deciding; an axis
    // without any is drawn centred (in the middle) and answers "UNKNOWN".
    void set_justify_bits(uint32_t bits);

    // Whether the region's fill (its texture path or solid colour) decides its size: it is anchored
    // and lacks a full non-zero set size, so the layout takes the fill's natural size.
    bool fill_sets_size() const;

    // The width a font string's text wraps at: the tooltip's wrap box when one is set, else the
    // set width when it is greater than 0; nothing when the text does not wrap.
    std::optional<float> measure_wrap_width() const;
    // The key of the region's current text (the empty text when it has none) measured at `width`.
    uint64_t measure_key(float width) const;
    // The key of `text` with the region's font settings measured at `width`. Anything that can
    // change the measured size changes the key; it is compared only for equality.
    uint64_t measure_key_of(std::string_view text, float width) const;
};

// A value the game side hands to Lua (event and call arguments).
struct ScriptValue {
    struct Nil {
        bool operator==(const Nil&) const = default;
    };
    using Value = std::variant<Nil, bool, int64_t, double, std::string>;

    Value value{};

    ScriptValue() = default;
    ScriptValue(Nil) {}
    ScriptValue(bool flag) : value(flag) {}
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    ScriptValue(I number) : value(int64_t(number)) {}
    template <std::floating_point F>
    ScriptValue(F number) : value(double(number)) {}
    ScriptValue(std::string text) : value(std::move(text)) {}
    ScriptValue(std::string_view text) : value(std::string(text)) {}
    ScriptValue(const char* text) : value(std::string(text)) {}

    bool operator==(const ScriptValue&) const = default;

    bool is_nil() const { return std::holds_alternative<Nil>(value); }

    // Pushes the value onto L's stack: nil, a boolean, a number (integers as numbers) or a new
    // string. Making the string can raise Lua's memory error, as every push can; call it where a
    // Lua error is caught (a protected call or a host function).
    void into_lua(lua_State* L) const;
};

// SipHash with c compression and d finalisation rounds over a stream of bytes; integers are fed
// as their little-endian bytes. `SipHasher{k0, k1}` is SipHash-1-3.
class SipHasher {
public:
    explicit SipHasher(uint64_t k0 = 0, uint64_t k1 = 0, int c_rounds = 1, int d_rounds = 3);

    void write(std::span<const uint8_t> bytes);
    void write(std::string_view bytes);
    void write_u8(uint8_t value);
    void write_u32(uint32_t value);
    void write_u64(uint64_t value);
    uint64_t finish() const;

private:
    void compress(uint64_t block);

    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;  // bytes not yet in a block, little-endian
    size_t tail_length_ = 0;
    uint64_t length_ = 0;
    int c_rounds_;
    int d_rounds_;
};

// What a font string's size is asked for with, in the interface's units. The measurer reads the
// font height only when no text height of the string's own is set.
struct MeasureRequest {
    std::string text{};  // UTF-8
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    std::optional<float> text_height{};  // takes precedence over the font height
    bool wraps = false;
    float wrap_width = 0;
    float scale = 1;  // the scale the text will be drawn at
    Outline outline = Outline::None;
    bool operator==(const MeasureRequest&) const = default;
};

// What an edit box's caret metrics are asked for with. A multi-line box carries its width.
struct EditBoxAdvanceRequest {
    std::string text{};  // UTF-8
    std::optional<std::string> font_file{};
    std::optional<float> font_height{};
    std::optional<float> wrap_width{};  // present for a multi-line box
    uint64_t key = 0;                   // of the inputs above and the scale (editbox/seam.hpp)
    uint32_t script_id = 0;             // the edit box frame's
    float scale = 1;
    Outline outline = Outline::None;
};

}  // namespace quarnel_ui::script::types
