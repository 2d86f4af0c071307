// The interface scripts' sounds: PlaySound (a sound kit by name), PlaySoundFile (a file by path),
// PlayMusic and StopMusic. Nothing plays here: each call checks its argument and queues a request in
// the script model, and the game side takes the queues and plays them with its own sound engine.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/music_request.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::sound {

// One queued sound: a kit by name (the game side resolves the name) or a file by path.
struct SoundRequest {
    struct KitName {
        std::string name;
        bool operator==(const KitName&) const = default;
    };
    struct File {
        std::string path;
        bool operator==(const File&) const = default;
    };
    std::variant<KitName, File> request;

    static SoundRequest kit(std::string name) { return {KitName{std::move(name)}}; }
    static SoundRequest file(std::string path) { return {File{std::move(path)}}; }
    bool operator==(const SoundRequest&) const = default;
};

// The usage errors of the three functions that take an argument.
inline constexpr const char* PLAY_SOUND_FILE_USAGE = "Usage: PlaySoundFile(\"soundfile\")";
inline constexpr const char* PLAY_SOUND_USAGE = "Usage: PlaySound(\"sound\")";
inline constexpr const char* PLAY_MUSIC_USAGE = "Usage: PlayMusic(\"music\")";

// Sets PlaySoundFile, PlaySound, PlayMusic and StopMusic, in that order.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::sound
