// Game-object templates: a game object's name and the type-specific values (lock, text page, meeting
// stone, transport path) that only the server's answer to a game-object query carries.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"

namespace quarnel_app::go_templates {

struct MeetingStone {
    uint32_t min_level = 0, max_level = 0, area = 0;
    bool operator==(const MeetingStone&) const = default;
};
struct MoTransport {
    uint32_t taxi_path = 0;
    float speed = 0, acceleration = 0;
    bool operator==(const MoTransport&) const = default;
};
struct TextPage {
    uint32_t page = 0, material = 0;
    bool operator==(const TextPage&) const = default;
};

struct GoTemplate {
    std::string name;
    std::optional<MeetingStone> meeting_stone;
    std::optional<MoTransport> mo_transport;
    std::optional<uint32_t> page_material;
    std::optional<TextPage> text_page;
    uint32_t lock_id = 0;
    bool highlight = false;
    bool floating_tooltip = false;
    bool operator==(const GoTemplate&) const = default;
};

GoTemplate build_template(uint32_t type, std::string name, const std::array<int32_t, 24>& data);

// The entry a GUID carries for a template (game object, transport, creature, map-object transport).
std::optional<uint32_t> template_entry(uint64_t guid);

struct GameObjectTemplates {
    query_cache::QueryCache<uint32_t, GoTemplate> cache;

    [[nodiscard]] const GoTemplate* get(uint64_t guid) const;
    const GoTemplate* request(uint64_t guid, net::NetCommands* commands) const;
    void insert(uint32_t entry, uint32_t type, std::string name, const std::array<int32_t, 24>& data);
    void clear_pending() { cache.clear_pending(); }
};

// The template cache (a query cache released on entering the world).
void register_cache(engine::App& app);

}  // namespace quarnel_app::go_templates
