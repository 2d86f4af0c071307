// Face lookup, pixel sizes, character cells and glyph cells of the text engine.
#include "quarnel_app/render2d/ui_text/engine.hpp"

#include <cmath>
#include <utility>

#include <fmt/core.h>
#include <utf8proc.h>

#include "engine/core/log.hpp"
#include "engine/core/utf8.hpp"
#include "quarnel_app/render2d/ui_text/outline.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::ui_text::engine {

namespace {

// Whether a character shows as itself in a quoted character: not a control, format, surrogate,
// private-use, unassigned or separator character (the plain space excepted), nor a mark that
// joins the character before it.
bool prints_as_itself(char32_t c) {
    // The plain space is itself of category ZS, so it has to be let through before the switch
    // refuses it.
    if (c == U' ') return true;
    switch (utf8proc_category(utf8proc_int32_t(c))) {
        case UTF8PROC_CATEGORY_CC:
        case UTF8PROC_CATEGORY_CF:
        case UTF8PROC_CATEGORY_CS:
        case UTF8PROC_CATEGORY_CO:
        case UTF8PROC_CATEGORY_CN:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_MN:
        case UTF8PROC_CATEGORY_ME: return false;
        default: return true;
    }
}

// A character as the warnings quote it: in single quotes, with quotes, backslashes and characters
// that do not show as themselves escaped.
std::string quoted_char(char32_t c) {
    if (c == U'\'') return "'\\''";
    if (c == U'\\') return "'\\\\'";
    if (c == U'\0') return "'\\0'";
    if (c == U'\t') return "'\\t'";
    if (c == U'\n') return "'\\n'";
    if (c == U'\r') return "'\\r'";
    if (!prints_as_itself(c)) return fmt::format("'\\u{{{:x}}}'", uint32_t(c));
    return "'" + ::engine::utf8::encode(c) + "'";
}

std::string debug_text(std::string_view s) { return ::engine::log::quoted(s); }

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Walks the UTF-8 text one scalar value at a time; each ill-formed sequence is one U+FFFD.
template <class F>
void for_each_char(std::string_view text, F&& f) {
    size_t at = 0;
    while (at < text.size()) {
        const auto n = ::engine::utf8::next(text, at);
        f(n.ok ? n.value : char32_t(0xFFFD));
        at += n.ok ? n.length : n.invalid_length;
    }
}

// A path as the log shows it: ill-formed UTF-8 read as U+FFFD.
std::string shown(std::string_view path) {
    std::string out;
    for_each_char(path, [&](char32_t c) { out += ::engine::utf8::encode(c); });
    return out;
}

}  // namespace

size_t CharKeyHash::operator()(const CharKey& k) const noexcept {
    uint64_t h = uint64_t(k.face) * 0x9E3779B97F4A7C15ull;
    // The pixel size takes the bits from 32 up and the character the low 32, so the two never
    // overlap before the face is mixed in.
    h ^= (uint64_t(k.ppem) << 32) | uint32_t(k.ch);
    return size_t(h * 0xC2B2AE3D27D4EB4Full);
}

size_t GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
    uint64_t h = ((uint64_t(k.face.slot) << 32) ^ k.face.index) * 0x9E3779B97F4A7C15ull;
    // Glyph, pixel size and outline sit in bits 24 to 39, 8 to 23 and 0 to 7, so no two of them
    // share a bit.
    h ^= (uint64_t(k.glyph) << 24) | (uint64_t(k.ppem) << 8) | k.outline;
    return size_t(h * 0xC2B2AE3D27D4EB4Full);
}

std::string font_path_key(std::string_view path) {
    std::string key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

TextEngine::TextEngine(faces::FontSystem fonts, std::vector<Face> known, size_t default_index,
                       std::optional<FontSource> src, float device_scale, pack::Sheet glyph_sheet)
    : font_system(std::move(fonts)),
      faces(std::move(known)),
      sheet(std::move(glyph_sheet)),
      source(std::move(src)),
      default_face(default_index),
      scale(device_scale) {
    // When two known paths differ only in letter case, emplace keeps the first one's index.
    for (size_t i = 0; i < faces.size(); ++i) by_path.emplace(font_path_key(faces[i].path), i);
}

// Reads a file at most once per key: a success is remembered in by_path, a failure in missing. The
// result is an index into faces, which this method only appends to, so indexes handed out earlier
// keep their meaning.
size_t TextEngine::face_for(std::string_view path) {
    if (path.empty()) return default_face;
    const std::string key = font_path_key(path);
    if (auto it = by_path.find(key); it != by_path.end()) return it->second;
    if (missing.count(key)) return default_face;

    std::optional<std::vector<uint8_t>> bytes;
    if (source) bytes = quarnel_assets::world_assets::read_chain_or_loose(source->chain.get(), source->addons_root, path);
    if (bytes) {
        // The ascent has to be read here, because the next statement moves the bytes away.
        const float ascent = faces::hhea_ascent_ratio(*bytes).value_or(faces::kDefaultAscent);
        auto reg = faces::register_font(font_system, std::move(*bytes));
        if (reg) {
            faces.push_back(Face{std::string(path), reg->family, reg->id, ascent, reg->weight, reg->style, reg->stretch});
            const size_t index = faces.size() - 1;
            by_path.emplace(key, index);
            ::engine::log::info("ui_text: loaded font face {}", shown(path));
            return index;
        }
        ::engine::log::warn("ui_text: failed to register {}: {}", shown(path), reg.error());
    }
    ::engine::log::warn(
        "ui_text: font miss: '{}' does not resolve in the patch chain or the AddOns folder — falling back to {}", shown(path),
        kDefaultFontPath);
    // A failed read and a failed registration both end here. The lower-case key is stored, so the
    // same path in other letter case is not tried again either.
    missing.insert(key);
    return default_face;
}

uint16_t TextEngine::ppem(float height) {
    // A height of 12 at scale 1.5 gives 18; a height of 10 at scale 1.25 gives 12.5, which rounds
    // away from zero to 13.
    const float p = std::round(height * scale);
    // Not-a-number fails every comparison below and would reach the integer cast, which is
    // undefined for it. Infinity also leaves here, at the smallest size and without the warning.
    if (!std::isfinite(p)) return kMinPpem;
    if (p > float(kMaxPpem) && !ceiling_warned) {
        ceiling_warned = true;
        ::engine::log::warn(
            "ui_text: a {} logical-px request rasterizes at {} device px, past the {} ceiling — clamped. A size this "
            "large is an upstream bug, not a font.",
            height, p, kMaxPpem);
    }
    // Both bounds are applied before the cast, since a negative or too large float does not fit
    // uint16_t.
    if (p <= float(kMinPpem)) return kMinPpem;
    if (p >= float(kMaxPpem)) return kMaxPpem;
    return uint16_t(p);
}

float TextEngine::ascent_ratio_of(size_t face) const {
    return face < faces.size() ? faces[face].ascent : faces::kDefaultAscent;
}

// Shapes a character once per face and pixel size, then makes its glyph cells if asked to. The
// outline is not part of the character key because it changes only the glyph cells, never the
// advance.
void TextEngine::ensure_char(size_t face, uint16_t px, bool rasterise, uint8_t outline, char32_t ch) {
    const CharKey key{face, px, ch};
    // A hit may still have cells to make: the entry can come from a metrics-only call or from a
    // call with another outline.
    if (auto it = char_cells.find(key); it != char_cells.end()) {
        // A glyph cell never touches char_cells, so the refs can be walked in place.
        if (rasterise && face < faces.size())
            for (const GlyphRef& r : it->second.glyphs) ensure_cell(r.key.font, px, outline, r);
        return;
    }
    // Control characters get an empty cell before any shaping, so a line break neither draws nor
    // sets off the missing glyph warning.
    if (is_control(ch)) {
        char_cells.emplace(key, CharCell{});
        return;
    }
    // Nothing is stored for an unknown face index, so char_cell keeps returning null for it,
    // except for control characters.
    if (face >= faces.size()) return;
    const Face& f = faces[face];

    // Shaping selects by family and attributes, not by face id, so another registered face may
    // answer. The check on shaped_in below reports that.
    const faces::Attrs attrs{f.family, f.weight, f.style, f.stretch};
    CharCell cell;
    for (const faces::ShapedGlyph& g : font_system.shape(ch, px, attrs)) {
        cell.glyphs.push_back(GlyphRef{g.width, g.y, g.key, g.glyph});
        // Each width is rounded down on its own: widths of 7.6 and 3.5 advance by 10, not 11. The
        // GlyphRef keeps the unrounded width.
        cell.advance += std::floor(g.width);
    }
    if (!cell.glyphs.empty()) {
        const FaceId shaped_in = cell.glyphs.front().key.font;
        // The insert runs only after a mismatch, so a face is marked as warned by its first wrong
        // glyph and warns once.
        if (shaped_in != f.id && warned_faces.insert(face).second) {
            const faces::FaceInfo* other = font_system.face(shaped_in);
            ::engine::log::warn(
                "ui_text: '{}' loaded as family {} (weight {}, style {}) but {} shaped in {} instead — text in this face "
                "draws and measures in the wrong one",
                shown(f.path), debug_text(f.family), f.weight, faces::style_name(f.style), quoted_char(ch),
                other ? other->post_script_name : faces::debug_string(shaped_in));
        }
        ++chars_shaped;
        if (rasterise)
            for (const GlyphRef& r : cell.glyphs) ensure_cell(r.key.font, px, outline, r);
    } else if (warned_chars.insert(ch).second) {
        ::engine::log::warn("ui_text: no glyph for {} in any registered face", quoted_char(ch));
    }
    // An empty cell is stored as well, so a character without a glyph is not shaped again on each
    // request.
    char_cells.emplace(key, std::move(cell));
}

void TextEngine::ensure_str(size_t face, uint16_t px, uint8_t outline, std::string_view text) {
    for_each_char(text, [&](char32_t c) { ensure_char(face, px, true, outline, c); });
}

void TextEngine::ensure_metrics(size_t face, uint16_t px, std::string_view text) {
    // The outline of 0 is only a filler here, as nothing is rasterised.
    for_each_char(text, [&](char32_t c) { ensure_char(face, px, false, 0, c); });
}

const CharCell* TextEngine::char_cell(size_t face, uint16_t px, char32_t ch) const {
    auto it = char_cells.find(CharKey{face, px, ch});
    return it == char_cells.end() ? nullptr : &it->second;
}

uint64_t TextEngine::used_texels() const {
    // Counts the full width of the sheet down to the current row, plus the part of that row
    // already filled: x = 50 and a row height of 20 add 1000 texels.
    return uint64_t(sheet.y) * pack::kSheetSize + uint64_t(sheet.x) * sheet.row_height;
}

// The face must be the one in ref.key.font, as ensure_char passes it, because glyph_cell builds
// its lookup key from that field.
void TextEngine::ensure_cell(FaceId face, uint16_t px, uint8_t outline, const GlyphRef& ref) {
    const GlyphKey key{face, ref.glyph, px, outline};
    if (glyph_cells.count(key)) return;
    // The cached mask does not depend on the outline, so several outlines of one glyph share a
    // single rasterisation.
    const std::optional<faces::GlyphImage>& image = raster_cache.get_image(font_system, ref.key);
    if (!image || image->width == 0 || image->height == 0) {
        // An empty entry records that the glyph was tried and has nothing to draw, as with a
        // space, so later calls return early.
        glyph_cells.emplace(key, std::nullopt);
        return;
    }
    ++cells_rasterized;

    std::optional<pack::CellRect> rect;
    float width = float(image->width), height = float(image->height);
    float left = float(image->left), top = float(image->top);
    if (outline == 0) {
        rect = sheet.alloc(image->width, image->height, pack::CellPixels::mask(image->mask));
    } else {
        auto grown = outline::outlined_cell(image->mask, image->width, image->height, outline, scale);
        // A ring the sheet could never hold leaves the glyph without a cell, like an empty image.
        if (!grown) {
            glyph_cells.emplace(key, std::nullopt);
            return;
        }
        width = float(grown->width);
        height = float(grown->height);
        // The outlined cell starts further left and higher by the pad: left 1 and top 9 with a pad
        // of 2 become -1 and 11, which keeps the glyph itself in place.
        left -= float(grown->pad);
        top += float(grown->pad);
        rect = sheet.alloc(grown->width, grown->height, pack::CellPixels::rgba(grown->pixels));
    }
    if (!rect) {
        // The glyph counts as tried even though only space was lacking, so it stays without a cell
        // for as long as this entry exists. The sheet_full flag limits the warning to one until it
        // is cleared.
        glyph_cells.emplace(key, std::nullopt);
        if (!sheet_full) {
            sheet_full = true;
            ::engine::log::warn("ui_text: glyph sheet full ({}/{} texels, {} cells) — resetting at the frame boundary",
                                used_texels(), uint64_t(pack::kSheetSize) * pack::kSheetSize, glyph_cells.size());
        }
        return;
    }
    glyph_cells.emplace(key, GlyphInfo{*rect, width, height, left, top});
}

std::optional<GlyphInfo> TextEngine::glyph_cell(uint16_t px, uint8_t outline, const GlyphRef& ref) const {
    auto it = glyph_cells.find(GlyphKey{ref.key.font, ref.glyph, px, outline});
    // An empty result covers both a cell never made and a glyph with nothing to draw; the caller
    // cannot tell them apart.
    return it == glyph_cells.end() ? std::nullopt : it->second;
}

}  // namespace quarnel_app::ui_text::engine
