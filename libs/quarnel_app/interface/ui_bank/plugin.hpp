// The bank window's game side: which banker is open, the bank bag slots bought and the price of the
// next, the window's events and the lines of refused purchases, and the interface's purchase and
// close requests. The bank's item slots are the container feeds'.
//
// Files:
//   state  the open bank (BankOpen), the refused purchases (BankErrors) and the bank's place among
//          the NPC windows
//   net    the banker's greeting, the purchase results and the session's end
//   feed   feed_bank and drain_bank
// Systems, in order: the walk-away check (before feed_bank), feed_bank (UiFeed), drain_bank (after
// UiInput); one-shot handlers of net.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_bank {

struct UiBankPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_bank::UiBankPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_bank
