// The vendor window: the server's list and refusals, the walk-away close, the feed that shows the
// vendor to the interface and the drain of the interface's vendor requests.
#pragma once

#include <string>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_merchant {

struct UiMerchantPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_merchant::UiMerchantPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_merchant
