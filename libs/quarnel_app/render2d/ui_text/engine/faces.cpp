// The font system over FreeType (face data, glyph images) and HarfBuzz (shaping). Each face keeps
// its file's bytes alive through the shared source; FreeType and HarfBuzz both read from them.
#include "quarnel_app/render2d/ui_text/engine/faces.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include <fmt/core.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

namespace quarnel_app::ui_text::engine::faces {

std::string debug_string(FaceId id) { return fmt::format("FaceId({}, {})", id.slot, id.index); }

std::string_view style_name(Style s) {
    switch (s) {
        case Style::Italic: return "Italic";
        case Style::Oblique: return "Oblique";
        default: return "Normal";
    }
}

size_t CacheKeyHash::operator()(const CacheKey& k) const noexcept {
    uint64_t h = (uint64_t(k.font.slot) << 32) ^ k.font.index;
    // Glyph and pixel size fill separate halves of the low 32 bits, so they cannot cancel each
    // other out.
    h = h * 0x9E3779B97F4A7C15ull ^ (uint64_t(k.glyph) << 16 | k.ppem);
    return size_t(h * 0xC2B2AE3D27D4EB4Full);
}

namespace {

// A file of many faces is bounded by its own size in FreeType; this bounds what one file can add.
constexpr FT_Long kMaxFacesPerFile = 64;

bool same_family(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded; other bytes of a family name must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// CSS font matching, as a rank per candidate (lower is better): width first, then style, then
// weight, each by the CSS preference order.
uint32_t stretch_rank(uint8_t want, uint8_t have) {
    if (want == have) return 0;
    const bool narrower = have < want;
    const uint32_t d = narrower ? want - have : have - want;
    // The preferred direction ranks by plain distance and the other starts at 16, beyond the
    // largest distance of 8 between widths 1 to 9. Wanting 5, a face of 3 ranks 2 and a face of 6
    // ranks 17, so the narrower one wins.
    return want <= 5 ? (narrower ? d : 16 + d) : (narrower ? 16 + d : d);
}
uint32_t style_rank(Style want, Style have) {
    if (want == have) return 0;
    // Upright text falls back to oblique before italic; a slanted style takes the other slanted
    // one before upright.
    if (want == Style::Normal) return have == Style::Oblique ? 1 : 2;
    return have == Style::Normal ? 2 : 1;
}
uint32_t weight_rank(uint16_t want, uint16_t have) {
    if (want == have) return 0;
    const uint32_t up = have > want ? have - want : 0, down = have < want ? want - have : 0;
    // Wanting 400, a face of 500 ranks 100, one of 300 ranks 2100 and one of 700 ranks 4300. The
    // steps of 2000 keep the groups apart because load_font_data caps weights at 1000.
    if (want >= 400 && want <= 500) {
        if (up && have <= 500) return up;
        if (down) return 2000 + down;
        return 4000 + up;
    }
    // Light requests look lighter first and heavy ones heavier first: wanting 700, a face of 900
    // ranks 200 and one of 600 ranks 2100.
    if (want < 400) return down ? down : 2000 + up;
    return up ? up : 2000 + down;
}

}  // namespace

struct FontSystem::Impl {
    struct Loaded {
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        FT_Face ft = nullptr;
        hb_font_t* hb = nullptr;
        FaceInfo info;
        // The destructor body runs before the members are destroyed, so the file's bytes are still
        // there while HarfBuzz and FreeType let go of them.
        ~Loaded() {
            if (hb) hb_font_destroy(hb);
            if (ft) FT_Done_Face(ft);
        }
    };
    std::string locale;
    FT_Library library = nullptr;
    hb_language_t language = nullptr;
    std::vector<std::unique_ptr<Loaded>> faces;

    ~Impl() {
        // The faces must go first: FT_Done_FreeType also frees the faces still open in the
        // library, and a later FT_Done_Face would work on freed memory.
        faces.clear();
        if (library) FT_Done_FreeType(library);
    }

    // The slot is the position in faces; the whole id is then compared, so a right slot with a
    // wrong index finds nothing.
    Loaded* find(FaceId id) const {
        if (id.slot >= faces.size()) return nullptr;
        Loaded* f = faces[id.slot].get();
        return f->info.id == id ? f : nullptr;
    }

    // Picks the best ranked face of the family, or null if no face carries that name. Tuples
    // compare from the left, so weight matters only when width and style tie, and on a full tie
    // the strict comparison keeps the face registered first.
    const Loaded* select(const Attrs& attrs) const {
        const Loaded* best = nullptr;
        std::tuple<uint32_t, uint32_t, uint32_t> best_rank{};
        for (const auto& f : faces) {
            const auto& fams = f->info.families;
            if (std::none_of(fams.begin(), fams.end(), [&](const std::string& n) { return same_family(n, attrs.family); }))
                continue;
            std::tuple rank{stretch_rank(attrs.stretch, f->info.stretch), style_rank(attrs.style, f->info.style),
                            weight_rank(attrs.weight, f->info.weight)};
            if (!best || rank < best_rank) {
                best = f.get();
                best_rank = rank;
            }
        }
        return best;
    }
};

FontSystem::FontSystem(std::string locale) : impl_(std::make_unique<Impl>()) {
    impl_->locale = std::move(locale);
    impl_->language = hb_language_from_string(impl_->locale.c_str(), int(impl_->locale.size()));
    // Without a library, load_font_data returns no faces, so a failed start shows up as a failed
    // registration.
    if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}
FontSystem::FontSystem(FontSystem&&) noexcept = default;
FontSystem& FontSystem::operator=(FontSystem&&) noexcept = default;
FontSystem::~FontSystem() = default;

const std::string& FontSystem::locale() const { return impl_->locale; }
size_t FontSystem::face_count() const { return impl_->faces.size(); }

const FaceInfo* FontSystem::face(FaceId id) const {
    const auto* f = impl_->find(id);
    return f ? &f->info : nullptr;
}

// Adds every face of the file that opens and returns their ids; an empty list means that nothing
// was added.
std::vector<FaceId> FontSystem::load_font_data(std::shared_ptr<const std::vector<uint8_t>> bytes) {
    std::vector<FaceId> out;
    if (!impl_->library || !bytes || bytes->empty()) return out;
    const auto* data = reinterpret_cast<const FT_Byte*>(bytes->data());
    const auto size = FT_Long(std::min<size_t>(bytes->size(), size_t(std::numeric_limits<FT_Long>::max())));
    FT_Face probe = nullptr;
    // A face index of -1 opens the file only to learn how many faces it holds.
    if (FT_New_Memory_Face(impl_->library, data, size, -1, &probe) != 0) return out;
    const FT_Long count = std::min(probe->num_faces, kMaxFacesPerFile);
    FT_Done_Face(probe);
    // The blob refers to the bytes without copying them and has no destroy callback. Each Loaded
    // therefore holds the shared pointer, which must outlive its HarfBuzz font.
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(data), unsigned(size), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    for (FT_Long i = 0; i < count; ++i) {
        auto loaded = std::make_unique<Impl::Loaded>();
        loaded->bytes = bytes;
        if (FT_New_Memory_Face(impl_->library, data, size, i, &loaded->ft) != 0) {
            loaded->ft = nullptr;
            continue;
        }
        hb_face_t* hb_face = hb_face_create(blob, unsigned(i));
        loaded->hb = hb_font_create(hb_face);
        // The font holds its own reference to the face, so releasing this one leaves the font as
        // its owner.
        hb_face_destroy(hb_face);
        FaceInfo& info = loaded->info;
        // The slot must equal the position the push_back below gives the face, since find depends
        // on it. A face that fails to open uses no slot: if the second of three fails in an empty
        // system, the ids are (0, 0) and (1, 2).
        info.id = FaceId{uint32_t(impl_->faces.size()), uint32_t(i)};
        if (loaded->ft->family_name && *loaded->ft->family_name) info.families.emplace_back(loaded->ft->family_name);
        if (const char* ps = FT_Get_Postscript_Name(loaded->ft)) info.post_script_name = ps;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(loaded->ft, FT_SFNT_OS2));
        // FreeType marks an absent OS/2 table with version 0xFFFF; such a face is described by its
        // style flags instead, and its width keeps the default.
        if (os2 && os2->version != 0xFFFF) {
            info.weight = os2->usWeightClass == 0 ? 400 : std::min<uint16_t>(os2->usWeightClass, 1000);
            info.stretch = os2->usWidthClass >= 1 && os2->usWidthClass <= 9 ? uint8_t(os2->usWidthClass) : 5;
            // Bit 9 is tested before bit 0, so a face marked both oblique and italic counts as
            // oblique.
            info.style = (os2->fsSelection & (1u << 9)) ? Style::Oblique
                         : (os2->fsSelection & 1u)      ? Style::Italic
                                                        : Style::Normal;
        } else {
            info.weight = (loaded->ft->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
            info.style = (loaded->ft->style_flags & FT_STYLE_FLAG_ITALIC) ? Style::Italic : Style::Normal;
        }
        out.push_back(info.id);
        impl_->faces.push_back(std::move(loaded));
    }
    // Drops only the local reference; the faces made above hold theirs.
    hb_blob_destroy(blob);
    return out;
}

// Shapes one character alone, with the first face that has a glyph for it. The result is empty
// when no face does, and each glyph names the face really used.
std::vector<ShapedGlyph> FontSystem::shape(char32_t ch, uint16_t ppem, const Attrs& attrs) {
    std::vector<ShapedGlyph> out;
    // The selected face first, then every other face in registration order.
    const Impl::Loaded* primary = impl_->select(attrs);
    const Impl::Loaded* chosen = nullptr;
    hb_codepoint_t probe = 0;
    // Glyph 0 is the font's missing glyph, so it counts as not having the character.
    if (primary && hb_font_get_nominal_glyph(primary->hb, ch, &probe) && probe != 0) chosen = primary;
    for (size_t i = 0; !chosen && i < impl_->faces.size(); ++i) {
        const auto* f = impl_->faces[i].get();
        if (f != primary && hb_font_get_nominal_glyph(f->hb, ch, &probe) && probe != 0) chosen = f;
    }
    if (!chosen) return out;

    // The scale gives 64 units per pixel: at 18 pixels it is 1152, and an advance of 640 reads
    // back as 10 pixels. It is set on each call because one HarfBuzz font serves all sizes.
    const int scale = int(ppem) * 64;
    hb_font_set_scale(chosen->hb, scale, scale);
    hb_buffer_t* buf = hb_buffer_create();
    const uint32_t cp = uint32_t(ch);
    hb_buffer_add_utf32(buf, &cp, 1, 0, 1);
    hb_buffer_guess_segment_properties(buf);
    // Set after the guess, which fills in a default language, so that the system's own locale is
    // the one used.
    hb_buffer_set_language(buf, impl_->language);
    hb_shape(chosen->hb, buf, nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buf, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, nullptr);
    for (unsigned i = 0; i < n; ++i) {
        ShapedGlyph g;
        g.face = chosen->info.id;
        // The glyph id is held in 16 bits; a larger one is clamped to 0xFFFF rather than wrapped
        // onto another glyph.
        g.glyph = uint16_t(std::min<hb_codepoint_t>(infos[i].codepoint, 0xFFFF));
        g.width = float(pos[i].x_advance) / 64.0f;
        // HarfBuzz counts offsets upwards, so the sign is turned to make a positive y point down.
        g.y = -float(pos[i].y_offset) / 64.0f;
        g.key = CacheKey{g.face, g.glyph, ppem};
        out.push_back(g);
    }
    hb_buffer_destroy(buf);
    return out;
}

std::optional<GlyphImage> FontSystem::rasterize(const CacheKey& key) {
    Impl::Loaded* f = impl_->find(key.font);
    if (!f || key.ppem == 0) return std::nullopt;
    // A FreeType face holds one current size, and calls for different sizes share it, so it is set
    // before each load.
    if (FT_Set_Pixel_Sizes(f->ft, 0, key.ppem) != 0) return std::nullopt;
    if (FT_Load_Glyph(f->ft, key.glyph, FT_LOAD_DEFAULT) != 0) return std::nullopt;
    FT_GlyphSlot slot = f->ft->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return std::nullopt;
    const FT_Bitmap& bm = slot->bitmap;
    GlyphImage img;
    img.left = slot->bitmap_left;
    img.top = slot->bitmap_top;
    // A glyph without pixels, or in a format other than 8-bit grey, returns an image of zero size,
    // not a failure.
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return img;
    img.width = bm.width;
    img.height = bm.rows;
    img.mask.resize(size_t(bm.width) * bm.rows);
    for (unsigned row = 0; row < bm.rows; ++row) {
        // Rows may be padded beyond the width, so they are copied one by one into a tight mask.
        // With a negative pitch the stored rows are read from the last to the first: for 3 rows
        // and a pitch of -8, row 0 comes from offset 16. The copy is needed because the next load
        // reuses the slot.
        const unsigned char* src = bm.pitch >= 0 ? bm.buffer + size_t(row) * unsigned(bm.pitch)
                                                 : bm.buffer + size_t(bm.rows - 1 - row) * unsigned(-bm.pitch);
        std::memcpy(img.mask.data() + size_t(row) * bm.width, src, bm.width);
    }
    return img;
}

const std::optional<GlyphImage>& RasterCache::get_image(FontSystem& fonts, const CacheKey& key) {
    auto it = images_.find(key);
    // Failures are cached as empty results too, so a glyph that cannot be rasterised is tried once
    // per key.
    if (it == images_.end()) it = images_.emplace(key, fonts.rasterize(key)).first;
    return it->second;
}

::engine::Result<Registered> register_font(FontSystem& fonts, std::vector<uint8_t> bytes) {
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    const std::vector<FaceId> ids = fonts.load_font_data(std::move(shared));
    if (ids.empty()) return ::engine::fail("font source produced no faces (not a valid TTF?)");
    // Only the file's first face is reported; its other faces stay loaded and can still be
    // selected by family or used as fallbacks.
    const FaceInfo* info = fonts.face(ids.front());
    if (!info) return ::engine::failf("face {} vanished right after loading", debug_string(ids.front()));
    if (info->families.empty()) return ::engine::failf("face {} carries no family name", debug_string(ids.front()));
    return Registered{info->families.front(), info->id, info->weight, info->style, info->stretch};
}

std::optional<float> hhea_ascent_ratio(std::span<const uint8_t> b) {
    const uint64_t size = b.size();
    if (size < 6) return std::nullopt;
    // Font files store numbers with the high byte first. Neither reader checks bounds, so the size
    // checks must come before each use.
    auto u16 = [&](uint64_t at) { return uint16_t(b[at] << 8 | b[at + 1]); };
    auto u32 = [&](uint64_t at) { return uint32_t(u16(at)) << 16 | u16(at + 2); };
    const uint16_t tables = u16(4);
    if (tables == 0) return std::nullopt;
    std::optional<std::pair<int16_t, int16_t>> found;
    for (uint64_t i = 0; i < tables; ++i) {
        const uint64_t record = 12 + 16 * i;
        if (record + 16 > size) return std::nullopt;
        if (std::memcmp(b.data() + record, "hhea", 4) != 0) continue;
        // Kept in 64 bits so that adding 8 to an offset near the 32-bit limit cannot wrap past the
        // size check.
        const uint64_t offset = u32(record + 8);
        if (offset + 8 > size) return std::nullopt;
        found = std::pair{int16_t(u16(offset + 4)), int16_t(u16(offset + 6))};
    }
    if (!found) return std::nullopt;
    const int32_t ascender = found->first, descender = found->second;
    // The descender is normally negative, so its magnitude is added: 1900 and -500 give 1900 /
    // 2400, about 0.79. In 32 bits even -32768 can be negated.
    const int32_t total = ascender + (descender < 0 ? -descender : descender);
    if (ascender <= 0 || total <= 0) return std::nullopt;
    return float(ascender) / float(total);
}

}  // namespace quarnel_app::ui_text::engine::faces
