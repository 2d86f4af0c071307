// The character being played, as the per-character files name it: (realm name, character name),
// realm first.
#pragma once

#include <string>

namespace quarnel_app {

struct CharacterIdentity {
    std::string realm;
    std::string character;
    bool operator==(const CharacterIdentity&) const = default;
};

}  // namespace quarnel_app
