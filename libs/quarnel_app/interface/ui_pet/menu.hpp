// The pet frame's menu: whether the pet may be abandoned and renamed, and the abandon, dismiss and
// rename verbs the interface queued.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"
#include "quarnel_app/interface/ui_pet/unit.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_pet::menu {

// The most characters (not bytes) of a new pet name that are sent.
inline constexpr size_t kRenameCharacters = 79;

// The unit flags of a pet that its summoner may abandon and rename.
inline constexpr uint32_t kAbandonableFlag = 0x20, kRenamableFlag = 0x10;

struct MenuPermissions {
    bool abandon = false;
    bool rename = false;
    bool operator==(const MenuPermissions&) const = default;
};

// A pet the player summoned (the summoner and the player's GUID equal, both absent included) may be
// abandoned and renamed as its unit flags say; any other pet, or none, neither.
[[nodiscard]] MenuPermissions permissions(const ObjectFields* pet, std::optional<uint64_t> self);

// Each frame with an interface: the two permissions into the script host.
void feed_pet_menu(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                   PetUnit unit);

// After the interface input: every abandon, then every dismiss (each while the pet's actions are
// usable), then the renames in queue order (an empty name is an interface error). Without a pet
// everything queued is dropped.
void drain_pet_menu(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                    engine::ResMut<ui_action::UiErrorKeys> errors, PetUnit unit);

}  // namespace quarnel_app::ui_pet::menu
