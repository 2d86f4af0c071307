// The mesh of one name label: its lines laid out by the interface text engine at a 36-unit font and
// turned into world quads of the glyph sheet, one mesh unit per line, each line centred on the
// label's vertical axis, the first line on top.
#pragma once

#include <string>
#include <vector>

#include "engine/render/mesh.hpp"

namespace quarnel_app::ui_text::engine {
class TextEngine;
}

namespace quarnel_app::nameplates {

inline constexpr float kLabelFontHeight = 36.0f;

// The caller holds the glyph sheet's lock for the whole build.
engine::Mesh build_name_mesh(ui_text::engine::TextEngine& text, const std::vector<std::string>& lines);

}  // namespace quarnel_app::nameplates
