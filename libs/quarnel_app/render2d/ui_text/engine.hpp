// The process's one text engine: the faces it knows (the game's interface fonts and every font file
// an interface asks for later), the device pixel size of an interface font height, one shaped cell
// per character, face and pixel size, and one glyph cell of the shared glyph sheet per face, glyph,
// pixel size and outline. It lives inside UiFontAtlas behind its lock (ui_text/engine/gpu.hpp);
// every operation here expects the caller to hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quarnel_app/render2d/ui_text/engine/faces.hpp"
#include "quarnel_app/render2d/ui_text/pack.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_app::ui_text::engine {

using faces::FaceId;
using faces::Style;

// The game's default interface font; every path that does not resolve falls back to it.
inline constexpr std::string_view kDefaultFontPath = "Fonts\\FRIZQT__.TTF";
// The four interface fonts the start-up registers, in this order.
inline constexpr std::string_view kGameFonts[] = {"Fonts\\FRIZQT__.TTF", "Fonts\\ARIALN.TTF", "Fonts\\MORPHEUS.TTF",
                                                  "Fonts\\SKURRI.TTF"};
inline constexpr uint16_t kMinPpem = 2;
inline constexpr uint16_t kMaxPpem = 256;

struct Face {
    std::string path;    // as first requested, case kept
    std::string family;  // the face's first family name
    FaceId id;
    float ascent = faces::kDefaultAscent;
    uint16_t weight = 400;
    Style style = Style::Normal;
    uint8_t stretch = 5;
};

// One shaped glyph of a character.
struct GlyphRef {
    float width = 0;       // advance as shaped, device pixels
    float y = 0;           // vertical offset in the shaped line
    faces::CacheKey key;   // names the face that really shaped the glyph
    uint16_t glyph = 0;
};

// One character at one face and pixel size; no glyphs and advance 0 draws nothing.
struct CharCell {
    std::vector<GlyphRef> glyphs;
    float advance = 0;  // the sum of the glyphs' widths, each rounded down
};

// One cell of the glyph sheet.
struct GlyphInfo {
    pack::CellRect uv;       // without the apron
    float width = 0, height = 0;
    float left = 0;          // right of the pen
    float top = 0;           // above the baseline
};

// Where font files come from after start-up: the patch chain, and loose files of addons.
struct FontSource {
    std::shared_ptr<const quarnel_formats::chain::Chain> chain;
    std::optional<std::filesystem::path> addons_root;
};

struct CharKey {
    size_t face = 0;
    uint16_t ppem = 0;
    char32_t ch = 0;
    bool operator==(const CharKey&) const = default;
};
struct GlyphKey {
    FaceId face;
    uint16_t glyph = 0;
    uint16_t ppem = 0;
    uint8_t outline = 0;
    bool operator==(const GlyphKey&) const = default;
};
struct CharKeyHash {
    size_t operator()(const CharKey& k) const noexcept;
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const noexcept;
};

// The path's key: ASCII letters lower case, nothing else changed (separators included).
std::string font_path_key(std::string_view path);

class TextEngine {
public:
    TextEngine(faces::FontSystem fonts, std::vector<Face> known, size_t default_face, std::optional<FontSource> source,
               float scale, pack::Sheet sheet);

    // The face for an interface font path; registers the file on first use; the default face for
    // an empty path and for any path that did not resolve (tried once per engine).
    size_t face_for(std::string_view path);
    // Device pixel size of an interface font height: 2 to 256.
    uint16_t ppem(float height);
    // The height in interface pixels at which text of that requested height really draws.
    float drawn_size(float height) { return float(ppem(height)) / scale; }
    float ascent_ratio(std::string_view path) { return ascent_ratio_of(face_for(path)); }
    float ascent_ratio_of(size_t face) const;

    void ensure_char(size_t face, uint16_t ppem, bool rasterise, uint8_t outline, char32_t ch);
    // Every character of the UTF-8 text, rasterised / shaped only; ill-formed bytes read as U+FFFD.
    void ensure_str(size_t face, uint16_t ppem, uint8_t outline, std::string_view text);
    void ensure_metrics(size_t face, uint16_t ppem, std::string_view text);
    const CharCell* char_cell(size_t face, uint16_t ppem, char32_t ch) const;
    // Glyph cells are keyed by the face that shaped the glyph (the ref's cache key names it), not
    // the face that was asked for: glyph ids of a fallback face mean other glyphs in the asked one.
    void ensure_cell(FaceId face, uint16_t ppem, uint8_t outline, const GlyphRef& ref);
    // The cell of a shaped glyph, whichever face shaped it.
    std::optional<GlyphInfo> glyph_cell(uint16_t ppem, uint8_t outline, const GlyphRef& ref) const;

    // Used texels as the statistics and the full-sheet warning count them.
    uint64_t used_texels() const;

    faces::FontSystem font_system;
    faces::RasterCache raster_cache;
    std::vector<Face> faces;
    pack::Sheet sheet;
    std::optional<FontSource> source;
    std::map<std::string, size_t> by_path;
    std::set<std::string> missing;
    std::unordered_map<CharKey, CharCell, CharKeyHash> char_cells;
    std::unordered_map<GlyphKey, std::optional<GlyphInfo>, GlyphKeyHash> glyph_cells;
    std::set<char32_t> warned_chars;
    std::set<size_t> warned_faces;
    size_t default_face = 0;
    uint64_t generation = 0;
    uint64_t resets = 0;
    uint64_t chars_shaped = 0;
    uint64_t cells_rasterized = 0;
    float scale = 1;
    bool sheet_full = false;
    bool ceiling_warned = false;
};

}  // namespace quarnel_app::ui_text::engine
