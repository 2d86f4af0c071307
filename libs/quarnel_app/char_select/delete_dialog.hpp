// The delete confirmation over the character list: the character it asks about, the typed
// confirmation word, the dialog's tree while it is shown, and the operations that open and close it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/textinput/edit_box.hpp"

namespace quarnel_app::char_select {
struct Roster;
}

namespace quarnel_app::char_select::delete_dialog {

struct DeleteTarget {
    std::string name;
    uint64_t guid = 0;
    uint8_t level = 0;
    std::string_view class_name;
};

// A resource; main thread only. While `open` is false the dialog has no tree.
struct DeleteDialog {
    textinput::EditBoxState edit;
    std::optional<DeleteTarget> target;
    std::optional<engine::Entity> root;
    float root_scale = 0;
    bool open = false;

    // Opens the confirmation for the roster's selected row, with an empty typed text. Without a valid
    // selection nothing changes and false is returned.
    bool open_for_selected(const Roster& roster);
    // Closed, with no target and an empty typed text; the tree goes on the next frame (or with the screen).
    void close();
};

}  // namespace quarnel_app::char_select::delete_dialog
