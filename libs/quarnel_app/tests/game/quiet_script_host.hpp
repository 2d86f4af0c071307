// A script host that answers every call with nothing and keeps no bindings: a test derives from it
// and overrides only the calls it watches. The answers are those of an interface with nothing
// loaded: no keys, nothing queued, no cursor, every item usable, an event with arguments fired
// as the event alone and a queued event fired at once.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"

namespace quarnel_app_test {

// Holds no state: setters discard their arguments, and the take calls return an empty list, zero
// or nullopt, so a system that drains the host each frame finds no work. Since nothing set is
// remembered, a test that needs to read back what it wrote must override both the setter and the
// getter. The event calls are the exception to doing nothing, as they pass the event on to one
// another.
struct QuietScriptHost : quarnel_app::UiScript {
    std::vector<quarnel_app::BindingPair> binding_keys() const override { return {}; }
    std::vector<quarnel_app::BindingPair> default_bindings() const override { return {}; }
    // False is an ordinary value of the expected, not its error side, so a caller doesn't go down
    // its error path.
    std::expected<bool, std::string> execute_binding(std::string_view, bool) override { return false; }
    std::vector<quarnel_app::BindingRow> keybind_snapshot() const override { return {}; }
    // Stays the same for good, so a caller that compares generations to notice new bindings sees
    // no change.
    uint64_t keybinds_generation() const override { return 0; }
    // Loading or seeding a set has no effect on the getters above, which go on answering with
    // empty lists.
    void load_binding_set(int) override {}
    void seed_binding_set(int, std::optional<std::vector<quarnel_app::BindingPair>>) override {}
    std::vector<quarnel_app::VerbRecord> take_binding_input() override { return {}; }
    std::vector<int> take_keybind_requests() override { return {}; }
    std::vector<bool> take_mouselook_calls() override { return {}; }
    void set_turn_or_action_held(bool) override {}
    uint32_t take_screenshot_asks() override { return 0; }
    void fire_event(std::string_view) override {}
    // Drops the arguments and calls the virtual fire_event, so a test that only wants event names
    // overrides that one method and also sees the events fired with arguments or queued.
    void fire_event_with(std::string_view name, std::vector<quarnel_app::UiEventArg>) override { fire_event(name); }
    // Goes through the virtual fire_event_with, arguments included: a test that overrides that
    // method catches queued events as well. The event is handled before this call returns, so
    // queued and fired events arrive in the order they were made.
    void queue_event_with(std::string_view name, std::vector<quarnel_app::UiEventArg> args) override {
        fire_event_with(name, std::move(args));
    }
    // Nullopt rather than an empty string, which a caller could take for a string that exists.
    std::optional<std::string> global_string(std::string_view) const override { return std::nullopt; }
    void set_death(const quarnel_app::UiDeathState&) override {}
    std::vector<uint8_t> take_death_actions() override { return {}; }
    uint32_t take_use_bind_confirms() override { return 0; }
    bool repair_mode() const override { return false; }
    bool gift_wrap_armed() const override { return false; }
    // Empty is 254 here and not 0, so an override that reports a write must go back to 254 once
    // the write has been taken.
    uint8_t take_cursor_write() override { return 254; }  // nothing written
    void arm_gift_wrap(int64_t, uint32_t) override {}
    std::optional<quarnel_app::UiCursorPayload> cursor_payload() const override { return std::nullopt; }
    std::vector<quarnel_ui::script::cursor::ContainerMove> take_container_moves() override { return {}; }
    std::vector<quarnel_ui::script::container::ContainerWrap> take_container_wraps() override { return {}; }
    std::vector<std::pair<int64_t, uint32_t>> take_container_autoequips() override { return {}; }
    std::vector<quarnel_ui::script::cursor::BagAutoStore> take_bag_autostores() override { return {}; }
    std::vector<std::pair<int64_t, uint32_t>> take_container_repairs() override { return {}; }
    std::vector<uint32_t> take_inventory_repairs() override { return {}; }
    std::vector<quarnel_ui::script::cursor::ItemDestroy> take_container_destroys() override { return {}; }
    std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> take_pending_equip_answers() override {
        return {};
    }
    // The one yes among the yes-or-no answers: with false, every item would count as unusable in
    // tests that have nothing to do with usability.
    bool item_usable(uint32_t) override { return true; }
    std::vector<quarnel_app::UiSoundRequest> take_sounds() override { return {}; }
    void queue_sound_kit(std::string) override {}
    void set_spell_targeting(bool) override {}
    void set_item_pick_armed(bool) override {}
    std::vector<uint64_t> held_unit_guids() const override { return {}; }
    void set_spell_targetable_units(std::vector<uint64_t>) override {}
    std::vector<quarnel_app::UiItemPick> take_item_picks() override { return {}; }
    std::vector<quarnel_app::UiEnchantConfirm> take_enchant_confirms() override { return {}; }
    std::optional<std::pair<float, float>> take_minimap_ping_request() override { return std::nullopt; }
    void set_game_time(uint32_t, uint32_t) override {}
    void set_minimap_player_facing(float) override {}
    void set_minimap_inside(bool) override {}
    // A constant count, so a caller that watches it for growth sees no new widgets.
    uint64_t minimap_widgets_created() const override { return 0; }
    std::optional<std::string> minimap_mask_texture() const override { return std::nullopt; }
    void set_minimap_ping(float, float) override {}
    void minimap_tooltip(std::string_view, float, float, bool) override {}
    void world_tooltip_move(float, float) override {}
    void world_tooltip_fade() override {}
    void set_zone_texts(const quarnel_app::ZoneTexts&) override {}
    // No variable has a value, even after the setters and seed_cvars below were called, and
    // take_cvar_changes doesn't report those calls either.
    std::optional<std::string> cvar(std::string_view) const override { return std::nullopt; }
    void set_cvar_engine(std::string_view, std::string_view) override {}
    void seed_cvars(std::vector<quarnel_ui::script::cvars::SeededCvar>) override {}
    void set_cvar_saved_base(std::vector<std::pair<std::string, std::string>>) override {}
    void set_cvar_read_only(std::string_view, bool) override {}
    void set_cvar_host(std::string_view, std::string_view) override {}
    std::vector<std::pair<std::string, std::string>> take_cvar_changes() override { return {}; }
    std::vector<std::pair<std::string, std::string>> take_cvar_registrations() override { return {}; }
    std::vector<quarnel_ui::script::sound::MusicRequest> take_music() override { return {}; }
};

}  // namespace quarnel_app_test
