// The duel requests the script model keeps until the game side takes them.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_ui::script::duel {

// One duel request: a kind and, for the two challenges, the name or unit token as given.
struct DuelRequest {
    enum class Kind : uint8_t { Accept = 0, Cancel = 1, Start = 2, StartUnit = 3 };
    Kind kind = Kind::Accept;
    std::string text;  // Start: a character name; StartUnit: a unit token; empty otherwise
    bool operator==(const DuelRequest&) const = default;
};

}  // namespace quarnel_ui::script::duel
