// One entry of the logon server's realm list.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_protocol {

struct RealmInfo {
    uint32_t realm_type = 0;
    uint8_t flags = 0;
    std::string name;
    std::string address;  // host:port as the server sent it
    float population = 0;
    uint8_t characters = 0;  // the account's characters on this realm
    uint8_t time_zone = 0;
    uint8_t realm_id = 0;

    bool operator==(const RealmInfo&) const = default;
};

}  // namespace quarnel_protocol
