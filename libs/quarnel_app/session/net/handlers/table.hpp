// Which handler takes which kind of session event, by which plug-in, in registration order: the
// plug-ins register in the game group's build order, each in the order of its own calls. The table is
// the data that the plug-ins' registrations follow and that a coverage check reads.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace quarnel_app::net::handlers {

struct Registration {
    uint16_t kind;
    std::string_view plugin;
    std::string_view handler;  // full path
};

// Every registration, in build order.
std::span<const Registration> registration_table();
// The registrations one plug-in makes, in its order.
std::vector<Registration> registrations_of(std::string_view plugin);
// The handlers of one kind, in running order.
std::vector<std::string_view> handlers_of(uint16_t kind);

}  // namespace quarnel_app::net::handlers
