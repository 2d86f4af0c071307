// What non-player characters say when the player deals with them: a greeting on a click or when
// their vendor, gossip, quest or trainer window opens, a farewell when it closes, and annoyed lines
// for a player who keeps clicking. The lines come from NPCSounds through the creature displays.
//
// Also the clean-up every sound owned by an entity relies on: when an entity stops being a server
// object (its NetEntity goes), every channel whose source it is stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/game_sound_tables.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::sound {
struct SoundOutput;
struct SoundConfig;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}

namespace quarnel_app::sound::greeting {

// The player clicked an entity (in the world or on its name plate); any entity, not only units.
struct NpcGreetingRequest {
    engine::Entity entity;
};

// Present only when the tables loaded.
struct NpcGreetings {
    quarnel_formats::npc_greeting::NpcGreetingCatalog catalog;
};

// A character that can speak now: its row's kits (0: none) and where it stands.
struct ResolvedSpeaker {
    std::uint32_t greeting = 0;
    std::uint32_t farewell = 0;
    std::uint32_t annoyed = 0;
    glm::vec3 position{0.0f};
};

// The entity clicked last and how many lines clicking it has produced in a row.
struct GreetSeq {
    std::optional<engine::Entity> entity;
    std::uint32_t count = 0;
};

// Clicks before the annoyed lines begin.
inline constexpr std::uint32_t kGreetingsBeforeAnnoyed = 5;

// The line a click plays at `count`: five greetings, then the annoyed kit's files in order, then
// one greeting that starts the count again. `annoyed_files` is 0 without annoyed lines.
struct ClickLine {
    std::uint32_t kit = 0;
    std::optional<std::size_t> variation;
    std::uint32_t next_count = 0;
};
[[nodiscard]] ClickLine click_line(std::uint32_t count, const ResolvedSpeaker& speaker, std::size_t annoyed_files);

// What a change of the open window says: a greeting to a newly opened character, a farewell to the
// one whose window closed; nothing while the same character's window stays open.
enum class WindowLine : std::uint8_t { None, Greet, Farewell };
struct WindowChange {
    WindowLine line = WindowLine::None;
    std::uint64_t guid = 0;
};
[[nodiscard]] WindowChange window_change(std::optional<std::uint64_t> remembered, std::optional<std::uint64_t> open);

// Plays kit K as entity E's line at P, unless K is 0 or E is still speaking; failures are logged.
void play_line(engine::Entity speaker, std::uint32_t kit, std::optional<std::size_t> variation, glm::vec3 position,
               glm::vec3 listener, kit::SoundKits& kits, const quarnel_assets::WorldAssets& assets, SoundOutput& output,
               const SoundConfig& config);

// Start-up, after AssetSet: reads the catalog into NpcGreetings (nothing without WorldAssets).
void load_npc_greetings(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// Registers NpcGreetingRequest (once), adds the loader to the start-up and play_select_greetings,
// play_window_greetings and stop_on_despawn to WorldStage::Present.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::greeting
