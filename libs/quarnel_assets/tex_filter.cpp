/*
 * Reads the texture filter from two environment switches and holds one setting for the process in
 * a write-once cell. Whichever comes first, a publication or a read, fills that cell; a read that
 * finds it empty runs from_env() to do so.
 */
#include "quarnel_assets/tex_filter.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/write_once.hpp"

namespace quarnel_assets {

namespace {

// An unsigned 32-bit decimal with an optional leading plus sign; nothing else.
std::optional<uint32_t> parse_u32(std::string_view text) {
    // from_chars takes no plus sign, so one is cut here; in "++4" the second then fails the digit
    // test.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    uint32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}

WriteOnce<TexFilterSetting> g_filter;

}  // namespace

TexFilterSetting TexFilterSetting::from_env() {
    TexFilterSetting s;
    if (auto v = quarnel_assets::switches::trilinear.var()) s.trilinear = !(v->empty() || *v == "0" || *v == "off");
    // Zero, overflow and malformed text leave the default of 1, while "64" is stored as 16.
    if (auto v = quarnel_assets::switches::aniso.var())
        if (auto n = parse_u32(*v); n && *n != 0) s.anisotropy = std::min<uint32_t>(*n, 16);
    return s;
}

uint16_t TexFilterSetting::anisotropy_clamp() const { return uint16_t(std::clamp<uint32_t>(anisotropy, 1, 16)); }

}  // namespace quarnel_assets

namespace quarnel_assets::tex_filter {

TexFilterSetting tex_filter() { return g_filter.get_or_init([] { return TexFilterSetting::from_env(); }); }

bool publish_tex_filter(uint32_t anisotropy, bool trilinear) { return g_filter.set(TexFilterSetting{anisotropy, trilinear}); }

void reset_for_tests() { g_filter.reset_for_tests(); }

}  // namespace quarnel_assets::tex_filter
