// The installed interpreter. The world holds the interface's script host itself as a main-thread
// resource (`quarnel_ui::script::UiScript`, at most one); beside it the `InstalledHost` resource is
// the seam the app's frame calls (bindings, screenshots, the camera, the game-side feeds) and tells
// the installed host's session number. Both change together, only through `install_vm` and
// `take_installed`.
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace engine {
class World;
}

namespace quarnel_app::ui_script {

// The seam over whichever interpreter the world has installed. It overrides every method of the
// application's seam and forwards each to the interpreter; while none is installed each call
// answers as an empty interface would (no keys, nothing queued, no cursor). A seam made from an
// interpreter holds it until `install_vm` moves it into the world; one made with `borrowing`
// talks to an interpreter its caller keeps (the entry preparation, before the interpreter is
// installed). A seam may front another host instead (a test's recording host) with a session
// number of its own; it then has no interpreter and `seam()` is that host.
class InstalledHost final : public quarnel_app::UiScript {
public:
    explicit InstalledHost(engine::World& world) : world_(&world) {}
    explicit InstalledHost(quarnel_ui::script::UiScript vm) : held_(std::move(vm)) {}
    InstalledHost(std::shared_ptr<quarnel_app::UiScript> front, uint64_t session)
        : front_(std::move(front)), front_session_(session) {}
    // A seam over an interpreter that outlives it and that it does not own.
    static InstalledHost borrowing(quarnel_ui::script::UiScript& vm);

    // The host the app's frame calls: this seam, or the host it fronts. The seam keeps no
    // state of its own (the interpreter's state lives in the world), so a shared borrow of the
    // resource may call it.
    quarnel_app::UiScript& seam() const;
    // Another seam over the same interpreter (or the same fronted host), for a system that calls into
    // handlers which may remove the world's seam: it stays usable for the frame.
    InstalledHost share() const;

    // The interpreter the seam talks to, none while none is installed (or held).
    quarnel_ui::script::UiScript* current() const;
    // The same where one must exist; a seam without one stops the program.
    quarnel_ui::script::UiScript& vm() const;
    uint64_t session() const;

    // Bindings: the interpreter's binding store (no keys, unknown commands, generation 0 while no
    // interpreter is installed).
    std::vector<BindingPair> binding_keys() const override;
    std::vector<BindingPair> default_bindings() const override;
    std::expected<bool, std::string> execute_binding(std::string_view command, bool key_down) override;
    std::vector<BindingRow> keybind_snapshot() const override;
    uint64_t keybinds_generation() const override;
    void load_binding_set(int set) override;
    void seed_binding_set(int set, std::optional<std::vector<BindingPair>> pairs) override;
    std::vector<VerbRecord> take_binding_input() override;
    std::vector<bool> take_mouselook_calls() override;
    void set_turn_or_action_held(bool held) override;
    std::vector<int> take_keybind_requests() override;
    uint32_t take_screenshot_asks() override;

    void fire_event(std::string_view name) override;
    void fire_event_with(std::string_view name, std::vector<UiEventArg> args) override;
    void queue_event_with(std::string_view name, std::vector<UiEventArg> args) override;
    std::optional<std::string> global_string(std::string_view name) const override;
    std::optional<UiCursorPayload> cursor_payload() const override;

    std::vector<UiSoundRequest> take_sounds() override;
    void queue_sound_kit(std::string name) override;
    void set_spell_targeting(bool waiting) override;
    void set_item_pick_armed(bool armed) override;
    void set_spell_targetable_units(std::vector<uint64_t> guids) override;
    std::vector<UiItemPick> take_item_picks() override;
    std::vector<UiEnchantConfirm> take_enchant_confirms() override;
    std::vector<uint64_t> held_unit_guids() const override;
    std::optional<std::pair<float, float>> take_minimap_ping_request() override;
    void set_game_time(uint32_t hour, uint32_t minute) override;
    void set_zone_texts(const ZoneTexts& texts) override;
    void set_minimap_player_facing(float radians) override;
    void set_minimap_inside(bool inside) override;
    uint64_t minimap_widgets_created() const override;
    std::optional<std::string> minimap_mask_texture() const override;
    void set_minimap_ping(float x, float y) override;
    void minimap_tooltip(std::string_view text, float x, float y, bool other_floor) override;
    void world_tooltip_move(float x, float y) override;
    void world_tooltip_fade() override;
    void set_death(const UiDeathState& state) override;
    std::vector<uint8_t> take_death_actions() override;
    // The bag cursor: the bind-on-use confirmations, the gift-wrap cursor and the cursor shape.
    uint32_t take_use_bind_confirms() override;
    bool repair_mode() const override;
    bool gift_wrap_armed() const override;
    uint8_t take_cursor_write() override;
    void arm_gift_wrap(int64_t container, uint32_t slot) override;
    // The bag requests and item uses the interface queued, and its usability test.
    std::vector<quarnel_ui::script::cursor::ContainerMove> take_container_moves() override;
    std::vector<quarnel_ui::script::container::ContainerWrap> take_container_wraps() override;
    std::vector<std::pair<int64_t, uint32_t>> take_container_autoequips() override;
    std::vector<quarnel_ui::script::cursor::BagAutoStore> take_bag_autostores() override;
    std::vector<std::pair<int64_t, uint32_t>> take_container_repairs() override;
    std::vector<uint32_t> take_inventory_repairs() override;
    std::vector<quarnel_ui::script::cursor::ItemDestroy> take_container_destroys() override;
    std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> take_pending_equip_answers() override;
    bool item_usable(uint32_t entry) override;

    std::optional<std::string> cvar(std::string_view name) const override;
    void set_cvar_engine(std::string_view name, std::string_view value) override;
    void seed_cvars(std::vector<quarnel_ui::script::cvars::SeededCvar> rows) override;
    void set_cvar_saved_base(std::vector<std::pair<std::string, std::string>> pairs) override;
    void set_cvar_read_only(std::string_view name, bool read_only) override;
    void set_cvar_host(std::string_view name, std::string_view value) override;
    std::vector<std::pair<std::string, std::string>> take_cvar_changes() override;
    std::vector<std::pair<std::string, std::string>> take_cvar_registrations() override;
    std::vector<quarnel_ui::script::sound::MusicRequest> take_music() override;

private:
    friend void install_vm(engine::World& world, std::shared_ptr<InstalledHost> host);
    friend quarnel_ui::script::UiScript* installed_vm(const InstalledHost* host);
    InstalledHost() = default;
    engine::World* world_ = nullptr;
    mutable std::optional<quarnel_ui::script::UiScript> held_;
    quarnel_ui::script::UiScript* borrowed_ = nullptr;
    std::shared_ptr<quarnel_app::UiScript> front_;
    uint64_t front_session_ = 0;
};

// The concrete interpreter behind the seam; none without a seam, when it fronts another host (a
// test's recording host) or nothing is installed.
quarnel_ui::script::UiScript* installed_vm(const InstalledHost* host);
// The world's installed interpreter, none when none is installed.
quarnel_ui::script::UiScript* installed_vm(engine::World& world);

// Installs the interpreter as the world's script host (replacing, and so dropping, the installed
// one) with the seam beside it, which tells its session number.
void install_vm(engine::World& world, quarnel_ui::script::UiScript vm);
// The same with a seam that holds its interpreter: the interpreter moves into the world and the
// world's seam talks to it.
void install_vm(engine::World& world, std::shared_ptr<InstalledHost> host);
// Removes the installed interpreter and its seam from the world and hands the interpreter over
// (none when none is installed).
std::optional<quarnel_ui::script::UiScript> take_installed(engine::World& world);
// Removes and drops the installed interpreter and its seam.
void drop_installed(engine::World& world);

}  // namespace quarnel_app::ui_script
