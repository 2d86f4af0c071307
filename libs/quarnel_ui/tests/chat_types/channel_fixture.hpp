// The chat host with channel snapshots: joined channel 1 unused, 2 "Trade", 3 "LocalDefense"; the
// zone catalogue General (joinable, id 1, listed), Trade (joinable, id 2, listed), LookingForGroup
// (not joinable here, id 26) and WorldDefense (joinable, id 22, not listed).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quarnel_ui/script/channel/state.hpp"
#include "quarnel_ui/script/chat_window/state.hpp"
#include "quarnel_ui/tests/chat_types/chat_fixture.hpp"

namespace quarnel_ui::script::testing {

struct ChannelHost : ChatHost {
    ChannelHost() {
        host.set_joined_channels({std::nullopt, std::string("Trade"), std::string("LocalDefense")});
        host.set_zone_channel_catalog({
            {"General", std::string("General - Elwynn Forest"), 1, true},
            {"Trade", std::string("Trade - City"), 2, true},
            {"LookingForGroup", std::nullopt, 26, false},
            {"WorldDefense", std::string("WorldDefense"), 22, false},
        });
    }
    std::vector<std::pair<std::string, uint32_t>> channels_of(size_t index) {
        return host.chat_window_looks().at(index).channels;
    }
};

}  // namespace quarnel_ui::script::testing
