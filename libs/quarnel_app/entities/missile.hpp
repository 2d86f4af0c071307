// Spell missiles: the shots held until their caster lets go, and what a missile tells the sounds
// and the combat text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/creature_anim/messages.hpp"

namespace quarnel_app::entities::missile {

// One shot not launched yet: the request as it came, and how long it has waited.
struct QueuedGo {
    creature_anim::MissileSpawn request;
    std::optional<std::string> model_key;  // in the effect-model cache; none without a model
    float waited = 0;
    bool one_shot_seen = false;
};

// The held shots of each caster, in arrival order.
struct PendingMissiles {
    std::unordered_map<engine::Entity, std::vector<QueuedGo>> by_caster;

    [[nodiscard]] bool releasing(engine::Entity caster) const {
        const auto it = by_caster.find(caster);
        return it != by_caster.end() && !it->second.empty();
    }
};

// A missile's flight sound: started at launch, stopped when it lands or loses its target.
struct MissileSound {
    struct Play {
        engine::Entity missile;
        uint32_t sound = 0;  // SoundEntries id
        glm::vec3 from{0.0f};
    };
    struct Stop {
        engine::Entity missile;
    };
    std::variant<Play, Stop> v;
};

// A missile that reached a target that avoided it.
struct MissileMiss {
    engine::Entity caster, target;
    uint32_t spell = 0;
    uint8_t miss = 0;  // the spell-miss code
};

}  // namespace quarnel_app::entities::missile
