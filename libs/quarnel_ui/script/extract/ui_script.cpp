// The host entry points of the draw extraction: each borrows the script model for its run.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

// The one entry here that isn't const: it takes the model through model_mut(), while the others
// borrow it from lua(). The borrow isn't kept in a variable, so it belongs to this call alone.
std::vector<types::ExtractedQuad> UiScript::extract() { return extract::extract(*model_mut()); }

// Index and generation together make up a frame handle, so both must come from the same one.
std::optional<std::string> UiScript::frame_name(uint32_t index, uint32_t generation) const {
    return extract::frame_name(*model::host_borrow(lua()), index, generation);
}

std::optional<widget::FrameHandle> UiScript::frame_parent(uint32_t index, uint32_t generation) const {
    return extract::frame_parent(*model::host_borrow(lua()), index, generation);
}

std::vector<std::variant<widget::FrameHandle, widget::RegionHandle>> UiScript::live_targets() const {
    return extract::live_targets(*model::host_borrow(lua()));
}

// The target may be a frame or a region, and callers must be ready for an empty result.
std::optional<widget::FrameHandle> UiScript::target_frame(
    const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const {
    return extract::target_frame(*model::host_borrow(lua()), target);
}

std::optional<std::string> UiScript::target_owner_name(
    const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const {
    return extract::target_owner_name(*model::host_borrow(lua()), target);
}

}  // namespace quarnel_ui::script
