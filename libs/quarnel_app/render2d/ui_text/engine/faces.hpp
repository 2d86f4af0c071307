// The text engine's font system: a database that holds only the faces registered with it (never the
// platform's installed fonts), one-character shaping with fallback over the other registered faces,
// and rasterising of shaped glyphs into coverage masks. FreeType and HarfBuzz stay in faces.cpp.
// `register_font` and `hhea_ascent_ratio` are what the engine and its start-up call.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/error.hpp"

// The text engine's namespace shares its last name with the engine layer's. Code of the sibling
// text modules writes `engine::Result` and `engine::log` inside quarnel_app::ui_text::..., where the
// name `engine` now finds this namespace first; the directive lets qualified lookups fall through to
// the engine layer, so a unity batch that sees this header first still compiles them. Names that
// this namespace declares itself (its `gpu` module) must be spelt `::engine::gpu` there.
namespace quarnel_app::ui_text::engine {
using namespace ::engine;
}

namespace quarnel_app::ui_text::engine::faces {

// The database's identifier of one face: its slot in the database and its index inside its file.
struct FaceId {
    uint32_t slot = 0;
    uint32_t index = 0;
    auto operator<=>(const FaceId&) const = default;
};
// "FaceId(3, 0)": the debug form the log lines print.
std::string debug_string(FaceId id);

enum class Style : uint8_t { Normal, Italic, Oblique };
std::string_view style_name(Style s);  // "Normal", "Italic", "Oblique"

// What the database knows of a face.
struct FaceInfo {
    FaceId id;
    std::vector<std::string> families;  // first: the face's family name
    std::string post_script_name;
    uint16_t weight = 400;
    Style style = Style::Normal;
    uint8_t stretch = 5;  // the OS/2 width class, 1 (ultra-condensed) to 9 (ultra-expanded)
};

// The attributes a text is shaped with.
struct Attrs {
    std::string_view family;
    uint16_t weight = 400;
    Style style = Style::Normal;
    uint8_t stretch = 5;
};

// The rasteriser's key of one glyph image: the face that shaped it, the glyph and the pixel size.
struct CacheKey {
    FaceId font;
    uint16_t glyph = 0;
    uint16_t ppem = 0;
    bool operator==(const CacheKey&) const = default;
};
struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const noexcept;
};

struct ShapedGlyph {
    FaceId face;      // the face that shaped it (a fallback face when the asked one lacks it)
    uint16_t glyph = 0;
    float width = 0;  // advance width, device pixels
    float y = 0;      // vertical offset in the line, device pixels, downwards
    CacheKey key;     // taken at offset (0, 0) and scale 1
};

// One rasterised glyph: a coverage mask, width x height bytes row by row, placed `left` pixels right
// of the pen and `top` pixels above the baseline.
struct GlyphImage {
    int32_t left = 0, top = 0;
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> mask;
};

class FontSystem {
public:
    // A font system for the locale over an empty database.
    explicit FontSystem(std::string locale);
    FontSystem(FontSystem&&) noexcept;
    FontSystem& operator=(FontSystem&&) noexcept;
    ~FontSystem();

    const std::string& locale() const;
    // Loads every face of one font file kept as shared bytes; the identifiers of the faces it holds
    // (none when the bytes are no font).
    std::vector<FaceId> load_font_data(std::shared_ptr<const std::vector<uint8_t>> bytes);
    // None for an identifier the database does not know.
    const FaceInfo* face(FaceId id) const;
    size_t face_count() const;
    // Shapes one character at `ppem` pixels in the face the attributes select (family compared
    // without ASCII case, then the closest width, style and weight), falling back to the other
    // faces in registration order when that face has no glyph for it. Empty when no face has one.
    std::vector<ShapedGlyph> shape(char32_t ch, uint16_t ppem, const Attrs& attrs);
    // The glyph's image, or none when the face cannot render it. An image may be empty (a space).
    std::optional<GlyphImage> rasterize(const CacheKey& key);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The rasteriser's cache: each key is rendered once, a failure included.
class RasterCache {
public:
    const std::optional<GlyphImage>& get_image(FontSystem& fonts, const CacheKey& key);
    size_t size() const { return images_.size(); }

private:
    std::unordered_map<CacheKey, std::optional<GlyphImage>, CacheKeyHash> images_;
};

// The result of registering one font file.
struct Registered {
    std::string family;
    FaceId id;
    uint16_t weight = 400;
    Style style = Style::Normal;
    uint8_t stretch = 5;
};

// Registers the bytes as one shared source and describes its first face.
[[nodiscard]] ::engine::Result<Registered> register_font(FontSystem& fonts, std::vector<uint8_t> bytes);

// The share of the line above the baseline from the "hhea" table: ascender / (ascender +
// |descender|); none when the table directory or the table does not fit the data, or the values
// give no ratio.
std::optional<float> hhea_ascent_ratio(std::span<const uint8_t> bytes);

// The ratio used when a font gives none.
inline constexpr float kDefaultAscent = 0.794f;

}  // namespace quarnel_app::ui_text::engine::faces
