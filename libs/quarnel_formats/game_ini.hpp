// The client region named by the served game's client ini file (data_names::client_ini_file), read
// through the patch chain.
#pragma once

#include <cstdint>

#include "quarnel_formats/chain.hpp"

namespace quarnel_formats::game_ini {

// The first "region" key of the settings section (data_names::client_ini_section): a number, or a character code in single
// quotes packed big-endian ('enUS' is 0x656E5553). 0 when the file, the section or the key is absent.
uint32_t client_region(const chain::Chain& chain);

}  // namespace quarnel_formats::game_ini
