// The sections of frame decoration that belong to one frame kind each, and the small readers and
// calls they share. `Loader::decorate_kind_elements` picks at most one section by the frame
// element's tag (see the table in kinds.cpp).
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::loader::kinds {

// One frame being decorated: its expanded element, its script object, what "$parent" means for
// its children and regions, and the label that begins every message about it.
struct KindInput {
    const Element& element;
    const LuaRef& frame;
    std::string_view child_name_context;
    std::string_view label;
};

void status_bar_elements(Loader& loader, const KindInput& in);
void slider_elements(Loader& loader, const KindInput& in);
void color_select_elements(Loader& loader, const KindInput& in);
void button_elements(Loader& loader, const KindInput& in);
void edit_box_elements(Loader& loader, const KindInput& in);
void message_frame_elements(Loader& loader, const KindInput& in);
void scrolling_message_frame_elements(Loader& loader, const KindInput& in);
void simple_html_elements(Loader& loader, const KindInput& in);
void minimap_elements(Loader& loader, const KindInput& in);

// ---- shared readers -----------------------------------------------------------------------------

// The text without leading and trailing ASCII white space.
[[nodiscard]] std::string_view trim_blanks(std::string_view text) noexcept;
// An optional sign and decimal digits once trimmed, within signed 64 bits; none otherwise.
[[nodiscard]] std::optional<int64_t> trimmed_integer(std::string_view text);
// The first attribute of that name read by `trimmed_integer`.
[[nodiscard]] std::optional<int64_t> integer_attr(const Element& element, std::string_view name);
// "1" or "true" in any letter case.
[[nodiscard]] bool one_or_true(std::string_view value) noexcept;

// ---- shared calls -------------------------------------------------------------------------------


}  // namespace quarnel_ui::loader::kinds
