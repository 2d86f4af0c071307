// What the interface scripts' PlayMusic and StopMusic queue for the game sounds: play the file at
// the path as the script gave it, or stop the script music.
#pragma once

#include <string>
#include <variant>

namespace quarnel_ui::script::sound {

struct MusicRequest {
    struct Play {
        std::string path;
        bool operator==(const Play&) const = default;
    };
    struct Stop {
        bool operator==(const Stop&) const = default;
    };
    std::variant<Play, Stop> request;

    static MusicRequest play(std::string path) { return {Play{std::move(path)}}; }
    static MusicRequest stop() { return {Stop{}}; }
    bool operator==(const MusicRequest&) const = default;
};

}  // namespace quarnel_ui::script::sound
