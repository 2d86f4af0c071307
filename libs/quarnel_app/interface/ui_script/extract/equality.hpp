// Equality of draw entries and interface quads as the paint's gate and splice see it: every field,
// floats compared by value, except that a float also equals one with the very same bits. A NaN that
// an addon computed into a rectangle or a colour is then equal to itself from one frame to the
// next, so one NaN does not send every frame down the full path.
#pragma once

#include <optional>
#include <span>

#include "quarnel_app/render2d/ui_pass/quad.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/extract.hpp"

namespace quarnel_app::ui_script::extract {

// Equal values, or equal bits (the same NaN).
[[nodiscard]] bool same_float(float a, float b) noexcept;

[[nodiscard]] bool same_entry(const quarnel_ui::script::types::ExtractedQuad& a,
                              const quarnel_ui::script::types::ExtractedQuad& b) noexcept;
[[nodiscard]] bool same_entries(std::span<const quarnel_ui::script::types::ExtractedQuad> a,
                                std::span<const quarnel_ui::script::types::ExtractedQuad> b) noexcept;

[[nodiscard]] bool same_quad(const ui_pass::UiQuad& a, const ui_pass::UiQuad& b) noexcept;
[[nodiscard]] bool same_quads(std::span<const ui_pass::UiQuad> a, std::span<const ui_pass::UiQuad> b) noexcept;

[[nodiscard]] bool same_editbox_ui(const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& a,
                                   const std::optional<quarnel_ui::script::editbox::EditBoxTextUi>& b) noexcept;

}  // namespace quarnel_app::ui_script::extract
