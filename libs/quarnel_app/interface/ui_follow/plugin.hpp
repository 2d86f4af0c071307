// The auto-follow feed of the interface.
//
// Files:
//   feed  FollowFeed, feed_follow (the notices) and drain_follow (the interface's follow requests)
// Systems: feed_follow in UiFeed, drain_follow after UiInput.
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::ui_follow {

struct UiFollowPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_follow::UiFollowPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_follow
