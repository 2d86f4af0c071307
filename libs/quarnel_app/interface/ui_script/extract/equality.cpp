// Field-by-field equality of draw entries and quads with the paint's float rule.
#include "quarnel_app/interface/ui_script/extract/equality.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "quarnel_ui/widget/kinds.hpp"

namespace quarnel_app::ui_script::extract {

namespace equality_detail {

namespace types = quarnel_ui::script::types;
namespace quad = quarnel_ui::script::types::quad;
namespace kinds = quarnel_ui::widget::kinds;

// One overload per field type; compound fields recurse, everything without a float falls back to ==.
// Every overload is declared before the templates that call them (a later one would not be seen
// from inside a template and the field would silently compare with ==).
bool same(float a, float b) noexcept;
bool same(const glm::vec2& a, const glm::vec2& b) noexcept;
bool same(const glm::vec4& a, const glm::vec4& b) noexcept;
bool same(const quarnel_ui::layout::Rect& a, const quarnel_ui::layout::Rect& b) noexcept;
bool same(const ui_pass::UiRect& a, const ui_pass::UiRect& b) noexcept;
bool same(const ui_pass::UiQuadMask& a, const ui_pass::UiQuadMask& b) noexcept;
bool same(const types::TexCoords::Rect& a, const types::TexCoords::Rect& b) noexcept;
bool same(const types::TexCoords::Point& a, const types::TexCoords::Point& b) noexcept;
bool same(const types::TexCoords::Corners& a, const types::TexCoords::Corners& b) noexcept;
bool same(const types::TexCoords& a, const types::TexCoords& b) noexcept;
bool same(const types::FontShadow& a, const types::FontShadow& b) noexcept;
bool same(const kinds::ModelLight& a, const kinds::ModelLight& b) noexcept;
bool same(const kinds::ModelFog& a, const kinds::ModelFog& b) noexcept;
bool same(const quad::Frame&, const quad::Frame&) noexcept;
bool same(const quad::ColorWheel&, const quad::ColorWheel&) noexcept;
bool same(const quad::Minimap& a, const quad::Minimap& b) noexcept;
bool same(const quad::ModelPane& a, const quad::ModelPane& b) noexcept;
bool same(const quad::Texture& a, const quad::Texture& b) noexcept;
bool same(const quad::ColorValue& a, const quad::ColorValue& b) noexcept;
bool same(const quad::Backdrop& a, const quad::Backdrop& b) noexcept;
bool same(const quad::Text& a, const quad::Text& b) noexcept;
bool same(const quarnel_ui::script::editbox::SelectionSpan& a,
          const quarnel_ui::script::editbox::SelectionSpan& b) noexcept;
// Texts, handles, enums, bools and integers.
template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
             std::is_same_v<T, quarnel_ui::widget::FrameHandle> || std::is_same_v<T, quarnel_ui::widget::RegionHandle>)
bool same(const T& a, const T& b) noexcept {
    // Exact ==, reached only by the types in the constraint. float is not among them, so a float
    // field picks the plain float overload. A bool or integer pair matches here exactly and is
    // therefore never converted to float on the way.
    return a == b;
}

// The container templates are declared ahead of their bodies because they call one another: an
// optional may hold an array, a pair may hold an optional. Argument-dependent lookup searches std
// for such types, not this namespace, so a nested call finds only what is already declared at this
// point.
template <class T, size_t N>
bool same(const std::array<T, N>& a, const std::array<T, N>& b) noexcept;
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) noexcept;
template <class A, class B>
bool same(const std::pair<A, B>& a, const std::pair<A, B>& b) noexcept;
template <class... T>
bool same(const std::variant<T...>& a, const std::variant<T...>& b) noexcept;

// Every float compared through these overloads ends here, so the float rule lives in one place,
// same_float below.
bool same(float a, float b) noexcept { return same_float(a, b); }

template <class T, size_t N>
bool same(const std::array<T, N>& a, const std::array<T, N>& b) noexcept {
    // Elements are compared by position and the loop stops at the first mismatch. An array of
    // length zero compares equal.
    for (size_t i = 0; i < N; ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}
template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) noexcept {
    if (a.has_value() != b.has_value()) return false;
    // The check above leaves two cases: both empty, which is equal, or both filled. Testing a
    // alone is therefore enough before reading *b.
    return !a || same(*a, *b);
}
template <class A, class B>
bool same(const std::pair<A, B>& a, const std::pair<A, B>& b) noexcept {
    return same(a.first, b.first) && same(a.second, b.second);
}
template <class... T>
bool same(const std::variant<T...>& a, const std::variant<T...>& b) noexcept {
    // Must stay ahead of the visit: once the indexes match, b holds the same alternative as a.
    // Without it std::get would throw on a mismatch, and an exception leaving a noexcept function
    // ends the process. Different kinds are simply unequal, for example a texture against a text.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&b](const auto& left) {
            using Kind = std::decay_t<decltype(left)>;
            // The overload is chosen at compile time for each alternative, so an alternative needs
            // a matching overload above. std::get by type also requires that type to occur only
            // once in the variant.
            return same(left, std::get<Kind>(b));
        },
        a);
}
bool same(const glm::vec2& a, const glm::vec2& b) noexcept { return same(a.x, b.x) && same(a.y, b.y); }
bool same(const glm::vec4& a, const glm::vec4& b) noexcept {
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z) && same(a.w, b.w);
}
bool same(const quarnel_ui::layout::Rect& a, const quarnel_ui::layout::Rect& b) noexcept {
    return same(a.bottom, b.bottom) && same(a.left, b.left) && same(a.top, b.top) && same(a.right, b.right);
}
bool same(const ui_pass::UiRect& a, const ui_pass::UiRect& b) noexcept {
    return same(a.min_x, b.min_x) && same(a.min_y, b.min_y) && same(a.max_x, b.max_x) && same(a.max_y, b.max_y);
}
bool same(const ui_pass::UiQuadMask& a, const ui_pass::UiQuadMask& b) noexcept {
    // The texture must match exactly; only the rectangle follows the float rule.
    return a.texture == b.texture && same(a.rect, b.rect);
}
bool same(const types::TexCoords::Rect& a, const types::TexCoords::Rect& b) noexcept {
    return same(a.left, b.left) && same(a.right, b.right) && same(a.top, b.top) && same(a.bottom, b.bottom);
}
bool same(const types::TexCoords::Point& a, const types::TexCoords::Point& b) noexcept {
    return same(a.x, b.x) && same(a.y, b.y);
}
bool same(const types::TexCoords::Corners& a, const types::TexCoords::Corners& b) noexcept {
    return same(a.points, b.points);
}
bool same(const types::TexCoords& a, const types::TexCoords& b) noexcept { return same(a.value, b.value); }
bool same(const types::FontShadow& a, const types::FontShadow& b) noexcept {
    return same(a.color, b.color) && same(a.x, b.x) && same(a.y, b.y);
}
bool same(const kinds::ModelLight& a, const kinds::ModelLight& b) noexcept {
    // The vector, intensities and colours count even when enabled is false on both sides, so two
    // disabled lights with different ambient values are unequal.
    return a.enabled == b.enabled && a.omni == b.omni && same(a.vector, b.vector) &&
           same(a.ambient_intensity, b.ambient_intensity) && same(a.ambient, b.ambient) &&
           same(a.diffuse_intensity, b.diffuse_intensity) && same(a.diffuse, b.diffuse);
}
bool same(const kinds::ModelFog& a, const kinds::ModelFog& b) noexcept {
    // As with the light, a disabled fog still compares its distances. The colour uses its own ==,
    // while near and far take the float rule.
    return a.color == b.color && same(a.near, b.near) && same(a.far, b.far) && a.enabled == b.enabled;
}
// The kind alone decides here: two frames have equal content, and their entries can then differ
// only in the other fields same_entry reads, such as rect or alpha. A field that should tell two
// frames apart has to be compared here. The same holds for the colour wheel below.
bool same(const quad::Frame&, const quad::Frame&) noexcept { return true; }
bool same(const quad::ColorWheel&, const quad::ColorWheel&) noexcept { return true; }
bool same(const quad::Minimap& a, const quad::Minimap& b) noexcept { return a == b; }
bool same(const quad::ModelPane& a, const quad::ModelPane& b) noexcept {
    // The fields are listed by hand, here and in the other struct overloads. A new field left out
    // of its list raises no error; two values differing only in it would count as equal.
    return a.handle == b.handle && a.name == b.name && a.model == b.model && same(a.facing, b.facing) &&
           same(a.model_scale, b.model_scale) && same(a.position, b.position) && same(a.own_alpha, b.own_alpha) &&
           a.icon == b.icon && a.camera == b.camera && same(a.light, b.light) && same(a.fog, b.fog);
}
bool same(const quad::Texture& a, const quad::Texture& b) noexcept {
    return a.path == b.path && same(a.color, b.color) && a.additive == b.additive &&
           same(a.tex_coords, b.tex_coords) && a.circular == b.circular && a.portrait_unit == b.portrait_unit &&
           same(a.rotation, b.rotation) && a.desaturated == b.desaturated;
}
bool same(const quad::ColorValue& a, const quad::ColorValue& b) noexcept {
    return same(a.hue, b.hue) && same(a.sat, b.sat);
}
bool same(const quad::Backdrop& a, const quad::Backdrop& b) noexcept {
    return a.path == b.path && same(a.color, b.color) && same(a.uvs, b.uvs) && a.tile == b.tile;
}
bool same(const quad::Text& a, const quad::Text& b) noexcept {
    return a.text == b.text && same(a.color, b.color) && a.justify_h == b.justify_h && a.justify_v == b.justify_v &&
           a.font == b.font && same(a.font_height, b.font_height) && same(a.text_height, b.text_height) &&
           same(a.shadow, b.shadow) && a.outline == b.outline && same(a.alpha_gradient, b.alpha_gradient) &&
           a.world_seat == b.world_seat;
}
bool same(const quarnel_ui::script::editbox::SelectionSpan& a,
          const quarnel_ui::script::editbox::SelectionSpan& b) noexcept {
    return a.row == b.row && same(a.x0, b.x0) && same(a.x1, b.x1);
}

}  // namespace equality_detail

// Two ways to be equal. == makes 0.0f and -0.0f equal although their bits differ (0x00000000 and
// 0x80000000). The bit comparison makes a NaN equal to itself, which == never does, so an
// unchanged NaN field is not seen as a change. NaNs with different bits stay unequal. There is no
// tolerance: neighbouring float values differ.
bool same_float(float a, float b) noexcept {
    return a == b || std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

bool same_entry(const quarnel_ui::script::types::ExtractedQuad& a,
                const quarnel_ui::script::types::ExtractedQuad& b) noexcept {
    using equality_detail::same;
    // The && chain stops at the first difference, so z and target are settled before the content
    // is visited. The content goes through the variant template to the overload of its kind.
    return a.z == b.z && a.target == b.target && same(a.rect, b.rect) && same(a.alpha, b.alpha) &&
           same(a.content, b.content) && same(a.clip, b.clip) && same(a.scale, b.scale);
}

bool same_entries(std::span<const quarnel_ui::script::types::ExtractedQuad> a,
                  std::span<const quarnel_ui::script::types::ExtractedQuad> b) noexcept {
    // Equal sizes keep b[i] in range below. Two empty lists are equal.
    if (a.size() != b.size()) return false;
    // Order counts: the same two differing entries in swapped places make the lists unequal.
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_entry(a[i], b[i])) return false;
    return true;
}

bool same_quad(const ui_pass::UiQuad& a, const ui_pass::UiQuad& b) noexcept {
    using equality_detail::same;
    // z, the texture and the flags must match exactly; the geometry, colour and other float fields
    // go through the overloads, so a -0.0f against 0.0f in a rectangle is no difference.
    return a.z == b.z && a.texture == b.texture && same(a.rect, b.rect) && same(a.color, b.color) &&
           same(a.uvs, b.uvs) && same(a.uv_clamp, b.uv_clamp) && same(a.clip, b.clip) && same(a.mask, b.mask) &&
           same(a.corners, b.corners) && same(a.rotation, b.rotation) && same(a.alpha_ref, b.alpha_ref) &&
           a.additive == b.additive && a.circular == b.circular && a.desaturate == b.desaturate &&
           a.premultiplied == b.premultiplied && a.gamma_texel == b.gamma_texel;
}

bool same_quads(std::span<const ui_pass::UiQuad> a, std::span<const ui_pass::UiQuad> b) noexcept {
    // Lists of different length are unequal even when one is the beginning of the other.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!same_quad(a[i], b[i])) return false;
    return true;
}

bool same_editbox_ui(const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& a,
                     const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& b) noexcept {
    using equality_detail::same;
    if (a.has_value() != b.has_value()) return false;
    // Both are absent here, which counts as equal. Past this line both can be dereferenced.
    if (!a) return true;
    // Needed before the loop, which indexes both span lists by the length of the first.
    if (a->selection_spans.size() != b->selection_spans.size()) return false;
    for (size_t i = 0; i < a->selection_spans.size(); ++i)
        if (!same(a->selection_spans[i], b->selection_spans[i])) return false;
    // The caret's visibility counts like any other field, so a caret that only turned on or off
    // makes the two states unequal.
    return a->scroll_start == b->scroll_start && a->caret_row == b->caret_row &&
           same(a->selection_color, b->selection_color) && a->text_region == b->text_region &&
           same(a->caret_x, b->caret_x) && same(a->row_height, b->row_height) && a->multi_line == b->multi_line &&
           a->caret_visible == b->caret_visible;
}

}  // namespace quarnel_app::ui_script::extract
