// What the application frame asks of the interface's script host, which the interface's own
// subsystem implements (the frame only calls it): the binding sets and verbs, the screenshot asks and
// interface events; and the per-frame facts the interface's input feed publishes for the dispatch.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/platform/key_code.hpp"
#include "quarnel_ui/script/cursor/fwd.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/music_request.hpp"

// The bag and equip requests are only passed through here; their takers include the records.
namespace quarnel_ui::script::bind_confirm {
struct PendingEquipAnswer;  // bind_confirm/state.hpp
}  // namespace quarnel_ui::script::bind_confirm
namespace quarnel_ui::script::container {
struct ContainerWrap;  // container/state.hpp
}  // namespace quarnel_ui::script::container

namespace quarnel_app {

// (key text, command name).
using BindingPair = std::pair<std::string, std::string>;
// One command with its keys in order; no keys: the command is unbound.
struct BindingRow {
    std::string command;
    std::vector<std::string> keys;
    bool operator==(const BindingRow&) const = default;
};
// One argument of an interface event: a text, a whole number or a fractional number.
using UiEventArg = std::variant<std::string, int64_t, double>;

// The death state the interface's death functions read, in the order they are pushed.
struct UiDeathState {
    bool release_valid = false;
    float release_remaining = 0.0f;  // seconds
    float corpse_delay = 0.0f;       // seconds
    bool res_sickness = false;
    bool res_timer = false;
    bool healer_in_range = false;
    std::optional<std::string> sickness_duration;
    std::optional<std::string> self_res_name;
    bool operator==(const UiDeathState&) const = default;
};

// What the interface cursor holds: money (in copper), or the icon stored with any other payload.
struct UiCursorPayload {
    std::optional<uint32_t> money;
    std::string icon;
    // Without money: an item from a bag or an equipment slot, a vendor's item (PickupMerchantItem),
    // or something that is no item (a spell, an action, a macro, a pet action, a stabled pet).
    enum class Kind : uint8_t { Other, BagItem, VendorItem };
    Kind kind = Kind::Other;
    // The item's id for the two item kinds; its bag, slot, count and link for a bag item.
    uint32_t item_id = 0;
    int32_t bag = 0;
    uint32_t slot = 0;
    uint32_t count = 0;
    std::string link = {};
    bool operator==(const UiCursorPayload&) const = default;
};

// A sound the interface asked for: a SoundEntries kit by name (PlaySound, and the kits game-side
// modules queue) or a file by path (PlaySoundFile).
struct UiSoundRequest {
    enum class Kind : uint8_t { KitName, File };
    Kind kind = Kind::KitName;
    std::string text;
    bool operator==(const UiSoundRequest&) const = default;
};

// A verb the interface pushed: a 32-bit tag and a 32-bit payload (tags 0-6 Jump, ToggleRun,
// ToggleAutoRun, SitOrStand, ToggleSheath, CameraZoomIn, CameraZoomOut, the zooms carrying their
// amount's float bits; 7 and 8 start and stop the movement whose code 0-7 is the payload).
struct VerbRecord {
    uint32_t tag = 0;
    uint32_t payload = 0;
};

// An item the interface picked for a spell waiting for an item: its container (0 the backpack,
// 1–4 the bags, 255 the equipment) and its 1-based slot.
struct UiItemPick {
    int32_t bag = 0;
    uint32_t slot = 0;
    bool operator==(const UiItemPick&) const = default;
};
// The player accepted enchanting an item that the enchantment binds, or one whose enchantment it
// replaces.
enum class UiEnchantConfirm : uint8_t { Bind, Replace };

// What the interface's zone-text functions return: the zone, real zone, sub-zone and minimap zone
// texts, the PvP type ("friendly", "hostile", "contested") and the controlling faction's name, each
// absent when unknown, and the free-for-all flag.
struct ZoneTexts {
    std::string zone, real_zone, subzone, minimap_zone;
    std::optional<std::string> pvp_type, faction;
    bool free_for_all = false;
    bool operator==(const ZoneTexts&) const = default;
};

// Every method is pure: the installed host (ui_script/installed_host.hpp) forwards each one to the
// interpreter, so a method added here and not forwarded there does not build. Test hosts derive
// from a quiet host that answers every call with nothing.
class UiScript {
public:
    virtual ~UiScript() = default;
    virtual std::vector<BindingPair> binding_keys() const = 0;
    virtual std::vector<BindingPair> default_bindings() const = 0;
    // The command's script error, or whether the command is known (and was run).
    virtual std::expected<bool, std::string> execute_binding(std::string_view command, bool key_down) = 0;
    virtual std::vector<BindingRow> keybind_snapshot() const = 0;
    virtual uint64_t keybinds_generation() const = 0;
    virtual void load_binding_set(int set) = 0;
    virtual void seed_binding_set(int set, std::optional<std::vector<BindingPair>> pairs) = 0;
    virtual std::vector<VerbRecord> take_binding_input() = 0;
    virtual std::vector<int> take_keybind_requests() = 0;
    // The interface's mouse-look calls since the last take (true: MouselookStart), in call order;
    // and whether the camera is being turned with the mouse, which IsMouselooking answers.
    virtual std::vector<bool> take_mouselook_calls() = 0;
    virtual void set_turn_or_action_held(bool held) = 0;
    // The number of Screenshot() calls since the last take.
    virtual uint32_t take_screenshot_asks() = 0;
    // An interface event without arguments ("UPDATE_BINDINGS", "SCREENSHOT_SUCCEEDED").
    virtual void fire_event(std::string_view name) = 0;
    // An interface event with arguments ("RESURRECT_REQUEST" with the caster's name).
    virtual void fire_event_with(std::string_view name, std::vector<UiEventArg> args) = 0;
    // An interface event queued for the interface's next tick, for a caller that may run inside a
    // script call.
    virtual void queue_event_with(std::string_view name, std::vector<UiEventArg> args) = 0;
    // The interface's global string of that name, when the loaded interface defines it.
    virtual std::optional<std::string> global_string(std::string_view name) const = 0;
    // The death state of this frame; the death verbs queued since the last take (0 release, 1
    // retrieve the corpse, 2 accept and 3 decline a resurrection, 4 accept the spirit healer's
    // price, 5 self-resurrect).
    virtual void set_death(const UiDeathState& state) = 0;
    virtual std::vector<uint8_t> take_death_actions() = 0;
    // The times the player confirmed binding the item use held back for it, since the last take.
    virtual uint32_t take_use_bind_confirms() = 0;
    // The cursor verbs: the armed repair and gift-wrap cursors, this frame's cursor write (0 buy,
    // 1 buy error, 2 inspect, 3 point, 4 cast, 5 cast error, 255 reset, anything else nothing) and
    // the interface cursor's payload.
    virtual bool repair_mode() const = 0;
    virtual bool gift_wrap_armed() const = 0;
    virtual uint8_t take_cursor_write() = 0;
    // The player used a wrapping item: the interface's gift-wrap cursor waits for the item to wrap.
    virtual void arm_gift_wrap(int64_t container, uint32_t slot) = 0;
    virtual std::optional<UiCursorPayload> cursor_payload() const = 0;
    // The bag requests the cursor functions queued since the last take, in the order made: moves
    // and splits, gift wraps, automatic equips (container, slot) and placements into a bag.
    virtual std::vector<quarnel_ui::script::cursor::ContainerMove> take_container_moves() = 0;
    virtual std::vector<quarnel_ui::script::container::ContainerWrap> take_container_wraps() = 0;
    virtual std::vector<std::pair<int64_t, uint32_t>> take_container_autoequips() = 0;
    virtual std::vector<quarnel_ui::script::cursor::BagAutoStore> take_bag_autostores() = 0;
    // The repair cursor's clicks on bag items (container, slot) and on worn slots (slot ids 1–19),
    // the cursor item the player chose to destroy, and the answers to the equip confirmations, each
    // since the last take and in the order made.
    virtual std::vector<std::pair<int64_t, uint32_t>> take_container_repairs() = 0;
    virtual std::vector<uint32_t> take_inventory_repairs() = 0;
    virtual std::vector<quarnel_ui::script::cursor::ItemDestroy> take_container_destroys() = 0;
    virtual std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> take_pending_equip_answers() = 0;
    // Whether the player can use the item (an item without a known template counts as usable).
    virtual bool item_usable(uint32_t entry) = 0;
    // The sound requests queued since the last take, in queue order; the queue is emptied.
    virtual std::vector<UiSoundRequest> take_sounds() = 0;
    // Queues a named kit as PlaySound does, for game-side modules.
    virtual void queue_sound_kit(std::string name) = 0;
    // The spell cursor as the interface's targeting functions read it: whether a spell waits,
    // whether it waits for an item, and the units (by GUID) it may be cast on; the GUIDs the
    // interface's unit tokens name this frame.
    virtual void set_spell_targeting(bool waiting) = 0;
    virtual void set_item_pick_armed(bool armed) = 0;
    virtual std::vector<uint64_t> held_unit_guids() const = 0;
    virtual void set_spell_targetable_units(std::vector<uint64_t> guids) = 0;
    // The items picked for a waiting spell and the enchant confirmations accepted since the last take.
    virtual std::vector<UiItemPick> take_item_picks() = 0;
    virtual std::vector<UiEnchantConfirm> take_enchant_confirms() = 0;
    // Minimap view: the click the minimap's PingLocation queued (offset x right, y up, in interface
    // units from the minimap's centre); a taken click is gone.
    virtual std::optional<std::pair<float, float>> take_minimap_ping_request() = 0;

    // Minimap feeds, pings and blip tooltip.
    // The game time the clock reads (hour 0–23, minute 0–59) and the player's facing (radians,
    // 0 to 2π) for the minimap arrow.
    virtual void set_game_time(uint32_t hour, uint32_t minute) = 0;
    virtual void set_minimap_player_facing(float radians) = 0;
    // The indoor flag of every minimap widget; the count of minimap widgets created so far.
    virtual void set_minimap_inside(bool inside) = 0;
    virtual uint64_t minimap_widgets_created() const = 0;
    // The mask texture the interface's SetMaskTexture stored, if any.
    virtual std::optional<std::string> minimap_mask_texture() const = 0;
    // The ping's offset from the minimap's centre in minimap diameters (x east, y north).
    virtual void set_minimap_ping(float x, float y) = 0;
    // The game tooltip for the minimap blip under the cursor (interface units, y up): filled with
    // `text`, moved along with the cursor, faded when the cursor leaves every blip.
    virtual void minimap_tooltip(std::string_view text, float x, float y, bool other_floor) = 0;
    virtual void world_tooltip_move(float x, float y) = 0;
    virtual void world_tooltip_fade() = 0;

    // Zone feed: replaces what GetZoneText, GetSubZoneText, GetZonePVPInfo and their kin return.
    virtual void set_zone_texts(const ZoneTexts& texts) = 0;

    // The interface's value of a setting (console variable), its name compared without regard to
    // letter case; none while the interface has not registered it.
    virtual std::optional<std::string> cvar(std::string_view name) const = 0;
    // Sets a setting's value from the engine's side (not reported back as the interface's change).
    virtual void set_cvar_engine(std::string_view name, std::string_view value) = 0;

    // The cvar road of the settings store: the interface's slots seeded from the store's rows (and
    // the file's values of names the store has not registered), names scripts may not set, values
    // in force confirmed back (a latched one settles), and the scripts' writes and registrations
    // drained in call order.
    virtual void seed_cvars(std::vector<quarnel_ui::script::cvars::SeededCvar> rows) = 0;
    virtual void set_cvar_saved_base(std::vector<std::pair<std::string, std::string>> pairs) = 0;
    virtual void set_cvar_read_only(std::string_view name, bool read_only) = 0;
    virtual void set_cvar_host(std::string_view name, std::string_view value) = 0;
    virtual std::vector<std::pair<std::string, std::string>> take_cvar_changes() = 0;
    virtual std::vector<std::pair<std::string, std::string>> take_cvar_registrations() = 0;

    // The music requests of PlayMusic and StopMusic since the last take, in the order queued.
    virtual std::vector<quarnel_ui::script::sound::MusicRequest> take_music() = 0;
};

// Written each frame by the interface's input feed before the binding dispatch.
struct UiKeyboardCapture {
    std::vector<engine::platform::KeyCode> consumed;  // keys a keyboard-enabled frame took this frame
    bool edit_box_focused = false;
    bool arrows_pass = false;  // arrow keys reach the game while that edit box has the focus
};
// The pointer is over a mouse-enabled interface frame this frame (mouse-button bindings stand back).
struct PlayerUiHover {
    bool hovered = false;
    // The frame the pointer hit this frame (its script id), the world frame included; none when
    // the pointer hit nothing or has left the window.
    std::optional<uint32_t> frame = std::nullopt;
};
// The pointer is over a tool panel drawn outside the interface this frame (wheel bindings stand back).
struct PointerOverUiPanel {
    bool over = false;
};

}  // namespace quarnel_app

namespace quarnel_app::bindings {
using quarnel_app::BindingPair;
using quarnel_app::BindingRow;
using quarnel_app::PlayerUiHover;
using quarnel_app::PointerOverUiPanel;
using quarnel_app::UiKeyboardCapture;
using quarnel_app::UiScript;
using quarnel_app::VerbRecord;
}  // namespace quarnel_app::bindings
