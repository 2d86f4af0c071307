// The friends, ignore and who lists, file by file:
//   state (session floor)  the lists, the interface side's bookkeeping and the change flags
//   net                    the server's events for them
//   feed                   the rows, lines and events pushed into the interface
//   requests               the interface's requests
//   query                  the who box's query language
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_social {

struct UiSocialPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_social::UiSocialPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_social
