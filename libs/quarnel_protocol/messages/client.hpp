// Bodies of the client messages the session handshake and the character screens send.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/addons.hpp"

namespace quarnel_protocol::messages::client {

// CMSG_AUTH_SESSION: build, server id 0, account (upper case), client seed, digest, addon tail
// (nothing when the list is empty).
std::vector<uint8_t> auth_session(uint32_t build, std::string_view account, uint32_t client_seed,
                                  const std::array<uint8_t, 20>& digest, const std::vector<addons::SecureAddon>& addons);

struct CharCreateRequest {
    std::string name;
    uint8_t race = 0, class_ = 0, gender = 0, skin = 0, face = 0, hair_style = 0, hair_color = 0, facial_hair = 0;
};
// The name, the eight appearance bytes, one zero byte (outfit).
std::vector<uint8_t> char_create(const CharCreateRequest& request);

}  // namespace quarnel_protocol::messages::client
