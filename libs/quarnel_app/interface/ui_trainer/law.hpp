// How the trainer window shows each listed service: the header it falls under, its icon and what its
// tooltip describes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_trainer::law {

inline constexpr uint32_t kTalentTrainer = 1;
inline constexpr uint32_t kTradeSkillTrainer = 2;

inline constexpr uint32_t kEffectCreateItem = 24;
inline constexpr uint32_t kEffectLearnSpell = 36;
inline constexpr uint32_t kEffectSkillStep = 44;
inline constexpr uint32_t kEffectLearnPetSpell = 57;
// A spell with this attribute bit is a profession recipe.
inline constexpr uint32_t kAttrTradeSpell = 0x20;

inline constexpr uint8_t kStateAvailable = 0;
inline constexpr uint8_t kStateUnavailable = 1;
inline constexpr uint8_t kStateUsed = 2;

struct ServiceGroup {
    int32_t id = 0;
    std::string name;
    bool operator==(const ServiceGroup&) const = default;
};

struct TooltipSubject {
    enum class Kind : uint8_t { Spell, Item };
    Kind kind = Kind::Spell;
    bool pet = false;  // only for spells
    uint32_t id = 0;
    bool operator==(const TooltipSubject&) const = default;
};

// 0 and 2 stay, every other state byte is unavailable.
[[nodiscard]] constexpr uint8_t normalised_state(uint8_t state) {
    return state == kStateAvailable || state == kStateUsed ? state : kStateUnavailable;
}

// The header of a service: known talents on a talent trainer, steps and recipes on a trade-skill
// trainer, else the skill line of the taught spell (group 0, no name, when it has none). Header
// names come from the interface's global strings; a missing one is an empty name.
[[nodiscard]] ServiceGroup service_group(uint32_t listed, uint32_t taught, uint32_t trainer_type, uint8_t state,
                                         const quarnel_formats::spells::SpellCatalog& spells,
                                         const quarnel_formats::skill_lines::SkillLineCatalog& lines,
                                         const quarnel_ui::strings::Lookup& global_strings);

// Where the service's icon is looked up: a trade-skill trainer shows the item its recipe makes.
struct IconSources {
    const quarnel_formats::spells::SpellCatalog& spells;
    const entities::ItemDisplays* displays = nullptr;
    const items::Items& items;
    net::NetCommands* commands = nullptr;
};

// The service's icon; on a trade-skill trainer the made item's icon, none while its template is not
// known yet (the server is asked for it).
[[nodiscard]] std::optional<std::string> service_icon(uint32_t listed, uint32_t trainer_type, const IconSources& src);

// What the service's tooltip shows: the made item of a recipe, the taught (pet) spell of a teaching
// service, else the listed spell.
[[nodiscard]] TooltipSubject service_tooltip(uint32_t listed, const quarnel_formats::spells::SpellCatalog& spells);

}  // namespace quarnel_app::ui_trainer::law
