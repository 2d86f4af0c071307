// The instance notices waiting to be written into the chat frame, and what decides whether the
// interface may offer to reset instances: the party dungeon the player left last and when, whether
// the client saw the player leave it, and whether the server says the player owns an instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarnel_app::ui_instance {

// One notice for the chat frame: the interface string `key` filled with the map's name (when `map`
// is given) and then `args`.
struct LockoutLine {
    std::vector<uint32_t> args;
    // The key's plural form is used for a count other than 1.
    bool plural = false;
    uint32_t count = 0;
    std::optional<uint32_t> map;
    std::string_view key;
    // The text goes out behind "(Debug-Only Lock Notice) ".
    bool debug_notice = false;

    // A line of `key` alone, or with the map's name first.
    static LockoutLine keyed(std::string_view key, std::optional<uint32_t> map = std::nullopt) {
        LockoutLine line;
        line.map = map;
        line.key = key;
        return line;
    }
    bool operator==(const LockoutLine&) const = default;
};

struct InstanceState {
    // Maps the server reported as the player's last instance, not looked at yet.
    std::vector<uint32_t> reported_maps;
    std::vector<LockoutLine> lines;
    // The party dungeon the player left last, and the program's real elapsed whole seconds then.
    std::optional<uint32_t> last_instance;
    uint64_t left_at_secs = 0;
    bool owns_instance = false;
    // The client itself saw the player leave a party dungeon during this login.
    bool witnessed_leave = false;

    void push(LockoutLine line) { lines.push_back(std::move(line)); }
    bool operator==(const InstanceState&) const = default;
};

}  // namespace quarnel_app::ui_instance
