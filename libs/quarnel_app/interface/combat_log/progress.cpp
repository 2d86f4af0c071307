/*
 * Writes the player's progress to the chat log, with a floating text for experience and a sound
 * for exploration. The extras over or for the player depend on finding the player's unit, and a
 * failed lookup skips them without holding back the chat entry. Exploration queues its sound
 * before it looks up the area's name, so a nameless area can still be heard.
 */
#include "quarnel_app/interface/combat_log/progress.hpp"

#include <fmt/format.h>

#include <string>

#include "engine/core/log.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_protocol/messages/progression.hpp"

namespace quarnel_app::combat_log::text {

namespace {

const engine::log::Target kProgressLog{"quarnel_app::combat_log::text"};

}  // namespace

void xp_gain(const msg::progression::XpGain& m, const net::GuidIndex& index, std::optional<uint64_t> self,
             engine::MessageWriter<combat_text::CombatTextSpawn>& spawns, ui_chat::feed::ChatLog& chat) {
    // Reached only when the guid is known and the index has an entity for it; 250 experience reads
    // "XP: 250".
    if (self)
        if (const auto player = index.find(*self))
            spawns.write(combat_text::CombatTextSpawn{fmt::format("XP: {}", m.experience), std::nullopt, *player, 4});
    chat.push_xp_gain(m);
}

void level_up(const msg::progression::LevelUpInfo& m, ui_chat::feed::ChatLog& chat) {
    // The comparison is strict: a first value of 9 passes 0 and 10 passes 1.
    chat.push_level_up_gains(m, m.values[0] > 9 ? 1 : 0);
}

void exploration_xp(uint32_t area, uint32_t experience, const area::AreaTableRes* areas,
                    const sound::zone::ExplorationSounds* sounds, const net::GuidIndex& index,
                    std::optional<uint64_t> self, const ui_chat::combat::Stores& stores,
                    engine::MessageWriter<net::ServerSoundMessage>& played, ui_chat::feed::ChatLog& chat) {
    // Stays 0 when no sound is found, and the log line below then reports kit 0.
    uint32_t kit = 0;
    // Guid, entity, object store, race and kit must all be found in turn; a miss at any step only
    // leaves out the sound.
    if (self && sounds)
        if (const auto player = index.find(*self))
            if (const auto* store = stores.store(*player))
                if (const auto race = store->fields.unit_race())
                    if (const auto found = sounds->catalog.kit(*race)) {
                        kit = *found;
                        played.write(net::ServerSoundMessage{std::nullopt, kit, net::ServerSoundKind::PlaySound});
                    }
    // An empty name names nothing: the chat entry would read as a discovery of nowhere.
    const auto name = areas ? areas->catalog.name(area) : std::nullopt;
    // A missing table, an unknown area and an empty name end the same way.
    if (!name || name->empty()) {
        engine::log::warn(kProgressLog, "exploration: discovered area {} has no AreaTable name — no message (sound only)",
                          area);
        // Skips the chat entry, while a sound already queued above still stands.
        return;
    }
    engine::log::info(kProgressLog, "exploration: discovered {} (area {}, {} xp, jingle kit {})", *name, area, experience, kit);
    chat.push_exploration(std::string(*name), experience);
}

}  // namespace quarnel_app::combat_log::text
