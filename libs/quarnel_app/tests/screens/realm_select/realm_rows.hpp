// A realm record of the logon server's list for tests, with what the list and the dialog read.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_protocol/realm_info.hpp"

namespace realm_rows {

inline quarnel_protocol::RealmInfo realm_named(std::string name, float population = 1.0f, uint8_t characters = 0,
                                               uint8_t flags = 0, uint32_t type = 0, uint8_t category = 0) {
    quarnel_protocol::RealmInfo r;
    r.name = std::move(name);
    r.population = population;
    r.characters = characters;
    r.flags = flags;
    r.realm_type = type;
    r.time_zone = category;
    return r;
}

}  // namespace realm_rows
