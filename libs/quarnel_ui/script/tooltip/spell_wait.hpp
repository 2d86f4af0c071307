// The seam between a tooltip's clearing and the spell tooltip module: a cleared tooltip no longer
// waits for a spell view. The spell tooltip module owns the body (script/tooltip/spell_wait.cpp).
#pragma once

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::tooltip_spell {

// Drops the tooltip's pending wait for a spell tooltip view, if it has one.
void forget_wait(model::Model& model, widget::FrameHandle tooltip);

}  // namespace quarnel_ui::script::tooltip_spell
