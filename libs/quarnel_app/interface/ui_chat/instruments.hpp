// The developer instruments typed in the chat box: castvis drives the spell-visual pipeline for a
// spell, partytest fakes a group ping, a raid mark, an invitation or a whole test party or raid,
// shot records the camera pose, liquid explains the liquid under the player, reaction explains how
// the client judges a unit, and chattest fills the chat windows with one sample line of every look.
// What they find is shown to the player alone as System lines. They run with the whole world
// (after the chat input's frame) because the liquid queries read every terrain and building
// resource.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/interface/ui_chat/parse.hpp"

struct lua_State;

namespace quarnel_app::net {
struct GuidIndex;
struct ObjectStore;
struct NetEntity;
struct Reputations;
}  // namespace quarnel_app::net
namespace quarnel_app::target {
struct Selection;
}
namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_chat::instruments {

// What the instruments read of the world, each absent where the world lacks it.
struct ChatProbes {
    std::optional<engine::Transform> camera;  // the world camera's, not the player's
    std::optional<uint32_t> minute;           // of the game clock's day, 0-1439
    const target::relations::Factions* factions = nullptr;
    const net::Reputations* reputations = nullptr;
    const net::GuidIndex* index = nullptr;
    const target::Selection* selection = nullptr;
    std::optional<uint64_t> self_guid;
    std::optional<engine::Entity> self;  // the local player's entity
    std::optional<glm::vec3> self_position;  // engine coordinates
    const net::ObjectStore* self_store = nullptr;
    bool engaged = false;      // the local player is in melee auto-attack
    bool loot_kneel = false;   // the player kneels at an open loot window

    static ChatProbes read(engine::World& world);
    // The entity and update fields of a GUID through the GUID index.
    [[nodiscard]] std::optional<engine::Entity> entity_of(uint64_t guid) const;
};

// A position in the served game's axes from an engine position: (-z, -x, y).
glm::vec3 game_point(glm::vec3 engine_point);

// The line the shot instrument shows and appends: the eye and the point 50 yards ahead of it in
// game coordinates, and the minute of the day.
std::string shot_line(const engine::Transform& camera, uint32_t minute);

// The report of the reaction instrument, line by line.
std::vector<std::string> reaction_lines(engine::World& world, const ChatProbes& probes,
                                        const std::optional<std::string>& name);

// Whether the item is one of the instruments.
bool is_instrument(const input::parse::ParsedChat& item);

// Carries out one instrument item; anything that is not an instrument is left alone. Whether it
// was one.
bool carry_out(engine::World& world, const input::parse::ParsedChat& item);

}  // namespace quarnel_app::ui_chat::instruments

namespace quarnel_app::ui_chat::input {

// Queues the chat test battery on the chat log: one finished chat line of every chat look, the
// channel lines and notices, then a run of combat lines over the combat templates. `lua` is the
// interface whose out-of-mana text one line names; null leaves that name empty.
void chattest_battery(feed::ChatLog& log, lua_State* lua);

}  // namespace quarnel_app::ui_chat::input
