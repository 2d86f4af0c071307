// The tutorials: when the served game's numbered tutorial pop-ups are due, fired into the interface
// at most once each, and the player's flag bank kept in step with the server.
//
// Files:
//   event (game floor)  TutorialEvent, the triggers other features write
//   tutorials  the flag bank with what waits to be shown or told (Tutorials), the world-entry cascade
//   triggers   the systems and the handler of the server's bank
#pragma once

#include <string>

#include "engine/app/app.hpp"
#include "engine/app/plugin.hpp"

namespace quarnel_app::tutorial {

struct TutorialPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::tutorial::TutorialPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::tutorial
