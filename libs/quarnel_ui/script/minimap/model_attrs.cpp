// The model files a <Minimap> element names, given to the frame's model children: a minimap is
// made with nine, eight arrows and the player's arrow last.
#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/minimap/minimap.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::minimap {

Step apply_model_attrs(lua_State* L, int frame_index, std::string_view arrow_model, std::string_view player_model) {
    if (frame_index < 0 && frame_index > LUA_REGISTRYINDEX) frame_index = lua_gettop(L) + frame_index + 1;
    const auto handle = object::frame_handle_of(L, frame_index);
    if (!handle) return std::unexpected(handle.error());

    auto model = model::borrow_mut(L);
    const widget::Frame* frame = model->arena.frame(*handle);
    if (frame == nullptr) return {};
    // Copied first, so that the walk does not read the frame's record while the children change.
    const auto taken = static_cast<std::ptrdiff_t>(std::min(frame->children.size(), model_children));
    const std::vector<widget::FrameHandle> children(frame->children.begin(), frame->children.begin() + taken);
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string_view file = i + 1 < model_children ? arrow_model : player_model;
        // A stale child or one of another kind is skipped.
        static_cast<void>(modelframe::replace_model_file(*model, children[i], std::string(file)));
    }
    return {};
}

}  // namespace quarnel_ui::script::minimap
