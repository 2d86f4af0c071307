// The state of an edit box frame as far as the frame tree itself needs it: the five regions the
// arena creates with the box (the text, three textures, the caret).
#pragma once

#include <array>
#include <optional>

#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::widget::kinds::editbox {

struct EditBoxState {
    // In creation order: the text font string, three textures, the caret texture above the text.
    std::array<std::optional<RegionHandle>, 5> regions{};
};

}  // namespace quarnel_ui::widget::kinds::editbox

namespace quarnel_ui::widget::kinds {
using editbox::EditBoxState;
}  // namespace quarnel_ui::widget::kinds
