// The follow requests the script model keeps until the game side takes them.
#pragma once

#include <string>
#include <variant>

namespace quarnel_ui::script::follow {

// One follow request: a unit token, or a name to search for (exact: only an exact match).
struct FollowRequest {
    struct Unit {
        std::string token;  // as the script passed it, unchecked
        bool operator==(const Unit&) const = default;
    };
    struct ByName {
        std::string name;
        bool exact = false;
        bool operator==(const ByName&) const = default;
    };
    std::variant<Unit, ByName> request;
    bool operator==(const FollowRequest&) const = default;
};

}  // namespace quarnel_ui::script::follow
