// The innkeeper's bind confirmation: the pending offer (from the server or a right-click on the
// innkeeper), its dialog with the inn's area, the player's confirmation and the server's "bound"
// answer with its sound and line.
//
// Files:
//   state  the pending offer (BinderState) and its place among the NPC windows
//   net    the offer and the bound answer
//   feed   feed_binder and drain_binder
// Systems, in order: the walk-away check (before feed_binder), feed_binder (UiFeed), drain_binder
// (after UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_binder {

struct UiBinderPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_binder::UiBinderPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_binder
