// The text reader of books, notes, plaques and mail letters: what the reader shows, the page texts the
// server answers, and the interface's reader window with its page turns and close.
//
// Files:
//   state (game floor)  the open reader (ItemTextOpen) and what an interpreter was told of it
//   net                 the page-text answer
//   feed                feed_item_text and drain_item_text
// Systems: feed_item_text (UiFeed), drain_item_text (after UiInput); the one-shot handler of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_item_text {

struct UiItemTextPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_item_text::UiItemTextPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_item_text
