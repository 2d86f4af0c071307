// The interface's own sounds: what the interface scripts ask for (PlaySound, PlaySoundFile) and the
// item sounds of the cursor, the loot window and automatic equipping, all unplaced.
//
// Systems: Startup load_item_sounds (after AssetSet); Update, one group after UiInput:
// drain_ui_sounds, play_item_gesture_sounds, play_loot_pickup_sounds, play_auto_equip_sounds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_formats/item_sounds.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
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
namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}

namespace quarnel_app::sound::ui {

using quarnel_formats::item_sounds::ItemGesture;

// The item group sounds of ItemGroupSounds.dbc; absent when the table cannot be read.
struct ItemSounds {
    quarnel_formats::item_sounds::ItemGroupSoundsCatalog catalog;
};

// An item being equipped automatically (a bag item used), by its display id.
struct AutoEquipSound {
    std::uint32_t display_id = 0;
};
// An item taken from the loot window, by the loot row's display id.
struct LootPickupSound {
    std::uint32_t display_id = 0;
};

// The fixed cursor kits: money either way, anything that is no item up and down.
inline constexpr std::uint32_t MONEY_CURSOR_KIT = 895;
inline constexpr std::uint32_t GENERIC_PICKUP_KIT = 902;
inline constexpr std::uint32_t GENERIC_PUTDOWN_KIT = 903;

[[nodiscard]] const char* gesture_name(ItemGesture gesture);

// The kit of an item display's gesture: its ItemDisplayInfo sound group's column; none when the
// display has no row, the group none, or the column 0.
[[nodiscard]] std::optional<std::uint32_t> item_gesture_kit(std::uint32_t display_id, ItemGesture gesture,
                                                            const entities::ItemDisplays& displays, const ItemSounds& sounds);

// What the item sounds play through.
struct ItemSoundServices {
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    // Both none: the item sounds are silent (the fixed cursor kits still play).
    const entities::ItemDisplays* displays = nullptr;
    const ItemSounds* sounds = nullptr;
};

// Plays the gesture's sound of an item display; failures are logged.
void play_item_gesture(std::uint32_t display_id, ItemGesture gesture, const ItemSoundServices& services);

// One cursor payload picked up or put down: an item by its template's display id (silent while the
// template is asked for), money kit 895, anything else 902 up and 903 down.
void sound_cursor_payload(const UiCursorPayload& payload, ItemGesture gesture, const ItemSoundServices& services,
                          const quarnel_app::items::Items* items, quarnel_app::net::NetCommands* commands);

// The gestures of one cursor change, in order: (payload, gesture) pairs; nothing for an unchanged
// cursor or for a bag item exchanged for another stack of the same item.
struct CursorGesture {
    UiCursorPayload payload;
    ItemGesture gesture;
};
[[nodiscard]] std::vector<CursorGesture> cursor_gestures(const std::optional<UiCursorPayload>& old_payload,
                                                         const std::optional<UiCursorPayload>& new_payload);

// The request as the log writes it: its kind and its text in quotes.
[[nodiscard]] std::string describe_request(const UiSoundRequest& request);

// Registers AutoEquipSound and LootPickupSound unless registered, adds the item sound table load and
// the interface sound systems.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::ui
