// The game side's question of a tooltip: the name of the frame that owns it.
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

// Follows tooltip name, frame, tooltip state, owner handle and owner frame under one borrow. A
// break at any link gives no name, so the caller cannot tell an unknown tooltip from one without
// an owner.
std::optional<std::string> UiScript::tooltip_owner_name(std::string_view tooltip_name) {
    const model::ModelRef model = model::host_borrow(lua());
    const std::optional<widget::FrameHandle> frame = model->arena.lookup(tooltip_name);
    if (!frame) return std::nullopt;
    const widget::Frame* record = model->arena.frame(*frame);
    if (!record || record->kind != widget::FrameKind::GameTooltip) return std::nullopt;
    const auto* tip = std::get_if<widget::kinds::TooltipState>(&record->state);
    if (!tip || !tip->owner) return std::nullopt;
    const widget::Frame* owner = model->arena.frame(*tip->owner);
    // The stored handle is resolved afresh, so an owner that no longer resolves counts as none.
    if (!owner || !owner->name) return std::nullopt;
    return owner->name;
}

}  // namespace quarnel_ui::script
