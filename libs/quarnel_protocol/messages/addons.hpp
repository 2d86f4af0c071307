// The addon list the client reports in its session message, and what the server's answer asks to
// hide.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarnel_protocol::messages::addons {

struct SecureAddon {
    std::string name;
    uint8_t flag = 1;
    uint32_t crc = 0x4C1C776D;
    uint32_t extra = 0;
};

// The twelve built-in interface addons, in the order the session reports them.
const std::vector<SecureAddon>& builtin_addons();

// For each addon: its name and a zero byte, the flag, the crc and the extra word.
std::vector<uint8_t> addon_block(const std::vector<SecureAddon>& addons);
// The block's length (u32) and the block as a zlib stream at level 6.
std::vector<uint8_t> addon_tail(const std::vector<SecureAddon>& addons);
// The names of the addons whose state byte (paired by position) is 2.
std::vector<std::string> hidden_from_reply(std::span<const uint8_t> states, const std::vector<SecureAddon>& addons);

}  // namespace quarnel_protocol::messages::addons
