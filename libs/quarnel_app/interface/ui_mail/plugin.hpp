// The mailbox module: the inbox with its server events and letter texts asked once per id, the
// new-mail countdown, the walk-away close of the mailbox, the feed that shows it to the interface
// and the drain of the interface's mailbox requests.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_mail {

struct UiMailPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_mail::UiMailPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_mail
