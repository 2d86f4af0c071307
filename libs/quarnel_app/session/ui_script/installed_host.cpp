/*
 * Carries the application's interface calls to a script interpreter that the host holds, borrows
 * or finds in the world. The forwarding methods look it up through current() on each call, so they
 * follow an interpreter installed or removed later. Without one, commands are dropped and queries
 * give a neutral answer, while vm() ends the program. Where the two sides use different types, the
 * methods translate events, cursor contents, sounds and death state between them. A host may
 * instead stand for another seam, its front, which seam(), session() and share() consult first.
 * The functions at the end move an interpreter into the world together with a host that finds it
 * there, and take both out again.
 */
#include "quarnel_app/session/ui_script/installed_host.hpp"

#include <bit>
#include <type_traits>
#include <variant>

#include "engine/core/fatal.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_ui/script/bind_confirm/state.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/cvars/state.hpp"
#include "quarnel_ui/script/death/state.hpp"
#include "quarnel_ui/script/input_verbs/state.hpp"
#include "quarnel_ui/script/keybind/state.hpp"
#include "quarnel_ui/script/zone_text/state.hpp"
#include "quarnel_ui/script/music_request.hpp"
#include "quarnel_ui/script/sound/sound.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_script {

// Nothing is owned here: the interpreter must outlive this seam and each seam shared from it,
// since share() passes on the same pointer.
InstalledHost InstalledHost::borrowing(quarnel_ui::script::UiScript& vm) {
    InstalledHost seam;
    seam.borrowed_ = &vm;
    return seam;
}

quarnel_ui::script::UiScript* InstalledHost::current() const {
    // The held interpreter wins over a borrowed one, and both win over the world's. The front is
    // not considered, so a null result does not mean that the host has no seam to offer.
    if (held_) return &*held_;
    if (borrowed_) return borrowed_;
    // The pointer is not kept between calls, so a replaced interpreter is picked up at the next
    // call and a removed one reads as null.
    return world_ ? world_->non_send_mut<quarnel_ui::script::UiScript>() : nullptr;
}

// For callers that cannot go on without an interpreter; those that can should test current() for
// null. The reference must not be kept past the interpreter's removal.
quarnel_ui::script::UiScript& InstalledHost::vm() const {
    auto* host = current();
    if (host == nullptr) engine::fatal("ui_script: the interface seam was used with no interpreter installed");
    return *host;
}

quarnel_app::UiScript& InstalledHost::seam() const {
    // A front takes this host's place as the seam; without one the host serves as its own.
    if (front_) return *front_;
    // The resource is never made const itself; its seam calls touch only the interpreter.
    return const_cast<InstalledHost&>(*this);
}

InstalledHost InstalledHost::share() const {
    // The session number travels with the front, so the copy reports the same session as this
    // host.
    if (front_) return InstalledHost(front_, front_session_);
    // The copy borrows the same interpreter and is bound by the same lifetime as this host.
    if (borrowed_) return borrowing(*borrowed_);
    // A held interpreter has a single owner; a seam sharing it talks to the world's instead.
    return world_ ? InstalledHost(*world_) : InstalledHost(std::shared_ptr<quarnel_app::UiScript>{}, 0);
}

uint64_t InstalledHost::session() const {
    // A front's session is the number stored beside it and is not asked for anew. Without a front
    // or an interpreter the session is 0.
    if (front_) return front_session_;
    auto* host = current();
    return host ? host->session() : 0;
}

// Bindings: the interpreter's binding store; with no interpreter installed, no keys, unknown
// commands, generation 0 and nothing to save.
std::vector<BindingPair> InstalledHost::binding_keys() const {
    auto* host = current();
    return host ? host->binding_keys() : std::vector<BindingPair>{};
}

std::vector<BindingPair> InstalledHost::default_bindings() const {
    auto* host = current();
    return host ? host->default_bindings() : std::vector<BindingPair>{};
}

std::expected<bool, std::string> InstalledHost::execute_binding(std::string_view command, bool key_down) {
    auto* host = current();
    // A missing interpreter is reported as a binding that did not run, not as an error, so callers
    // see an error only when the interpreter returned one.
    if (host == nullptr) return false;
    auto ran = host->execute_binding(command, key_down);
    // Only the message text crosses the seam, which keeps the interpreter's error type out of the
    // application's interface.
    if (!ran) return std::unexpected(std::move(ran.error().message));
    return *ran;
}

std::vector<BindingRow> InstalledHost::keybind_snapshot() const {
    auto* host = current();
    std::vector<BindingRow> rows;
    if (host == nullptr) return rows;
    // Rows are rebuilt in the application's own type, in the order the interpreter gives them.
    for (auto& row : host->keybind_snapshot()) rows.push_back(BindingRow{std::move(row.command), std::move(row.keys)});
    return rows;
}

uint64_t InstalledHost::keybinds_generation() const {
    auto* host = current();
    return host ? host->keybinds_generation() : 0;
}

void InstalledHost::load_binding_set(int set) {
    // The application numbers sets with a signed int and the interpreter with an unsigned one. A
    // negative set is ignored here, because -1 would otherwise turn into set 4294967295.
    if (set < 0) return;
    if (auto* host = current()) host->load_binding_set(uint32_t(set));
}

void InstalledHost::seed_binding_set(int set, std::optional<std::vector<BindingPair>> pairs) {
    // The same guard as in load_binding_set. Absent pairs are passed on as absent, not as an empty
    // list, so the interpreter can tell the two apart.
    if (set < 0) return;
    if (auto* host = current()) host->seed_binding_set(uint32_t(set), pairs);
}

std::vector<int> InstalledHost::take_keybind_requests() {
    auto* host = current();
    std::vector<int> sets;
    if (host == nullptr) return sets;
    // Back to the signed numbering that load_binding_set and seed_binding_set accept.
    for (uint32_t set : host->take_keybind_requests()) sets.push_back(int(set));
    return sets;
}

// The verbs' records as the dispatch reads them: the variant's place as the tag, the movement
// code or the zoom amount's bits as the payload.
std::vector<VerbRecord> InstalledHost::take_binding_input() {
    namespace iv = quarnel_ui::script::input_verbs;
    std::vector<VerbRecord> out;
    auto* host = current();
    if (host == nullptr) return out;
    for (const iv::BindingInput& input : host->take_binding_input()) {
        // The tag is the alternative's index, so the order of the interpreter's variant is part of
        // the agreement with the reader: moving an alternative changes the tags. Verbs without a
        // value keep payload 0.
        VerbRecord record{uint32_t(input.verb.index()), 0};
        std::visit(
            [&record](const auto& verb) {
                using V = std::decay_t<decltype(verb)>;
                // The amount is copied bit for bit and must be read back the same way. A
                // single-precision 1.0 travels as 0x3F800000, where a numeric conversion would
                // give 1 and lose any fraction.
                if constexpr (std::is_same_v<V, iv::BindingInput::ZoomIn> || std::is_same_v<V, iv::BindingInput::ZoomOut>)
                    record.payload = std::bit_cast<uint32_t>(verb.amount);
                else if constexpr (std::is_same_v<V, iv::BindingInput::MoveStart> ||
                                   std::is_same_v<V, iv::BindingInput::MoveStop>)
                    record.payload = uint32_t(verb.movement);
            },
            input.verb);
        out.push_back(record);
    }
    return out;
}

std::vector<bool> InstalledHost::take_mouselook_calls() {
    auto* host = current();
    return host ? host->take_mouselook_calls() : std::vector<bool>{};
}

void InstalledHost::set_turn_or_action_held(bool held) {
    if (auto* host = current()) host->set_turn_or_action_held(held);
}

uint32_t InstalledHost::take_screenshot_asks() {
    auto* host = current();
    return host == nullptr ? 0 : host->take_screenshot_asks();
}

void InstalledHost::fire_event(std::string_view name) {
    if (auto* host = current()) host->fire_event(std::string(name), {});
}

namespace {
// Each alternative of UiEventArg must be able to construct a ScriptValue, so adding one that
// cannot fails to compile here. The values keep their order, which is the order of the event's
// arguments, and are moved out of the vector taken by value.
std::vector<quarnel_ui::script::types::ScriptValue> installed_event_values(std::vector<UiEventArg> args) {
    std::vector<quarnel_ui::script::types::ScriptValue> values;
    values.reserve(args.size());
    for (auto& arg : args) std::visit([&values](auto& v) { values.emplace_back(std::move(v)); }, arg);
    return values;
}
}  // namespace

void InstalledHost::fire_event_with(std::string_view name, std::vector<UiEventArg> args) {
    // The arguments are converted only when an interpreter is there to receive them; otherwise the
    // event is lost and not kept for later.
    if (auto* host = current()) host->fire_event(std::string(name), installed_event_values(std::move(args)));
}

void InstalledHost::queue_event_with(std::string_view name, std::vector<UiEventArg> args) {
    // Uses the same conversion as fire_event_with but goes through the interpreter's queue call.
    if (auto* host = current()) host->queue_event(std::string(name), installed_event_values(std::move(args)));
}

std::optional<std::string> InstalledHost::global_string(std::string_view name) const {
    // A raw read of the globals: no script code runs from here.
    auto* host = current();
    return host ? quarnel_ui::strings::global(host->lua(), name) : std::nullopt;
}

std::optional<UiCursorPayload> InstalledHost::cursor_payload() const {
    namespace payload = quarnel_ui::script::cursor::payload;
    auto* host = current();
    if (host == nullptr) return std::nullopt;
    auto held = host->cursor_payload();
    // An empty cursor and a missing interpreter look the same to the caller.
    if (!held) return std::nullopt;
    // Each branch below fills only what its payload has; the remaining fields keep their defaults.
    UiCursorPayload out;
    std::visit(
        [&out](const auto& p) {
            using P = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<P, payload::Money>) {
                // Money sets the amount alone and leaves icon and kind untouched.
                out.money = p.amount;
            } else if constexpr (std::is_same_v<P, payload::Item>) {
                out.icon = p.item.icon.value_or("");
                out.kind = UiCursorPayload::Kind::BagItem;
                out.item_id = p.item.item_id;
                // The target type is signed, so a negative container number stays negative.
                out.bag = int32_t(p.item.bag);
                out.slot = p.item.slot;
                // This is the split amount, not the stack size: 0 says that no split was recorded.
                out.count = p.item.split.value_or(0);
                out.link = p.item.link.value_or("");
            } else if constexpr (std::is_same_v<P, payload::MerchantOffer>) {
                // An offer is not in a bag yet, so bag, slot and count stay at their defaults.
                out.icon = p.icon.value_or("");
                out.kind = UiCursorPayload::Kind::VendorItem;
                out.item_id = p.item_id;
            } else if constexpr (std::is_same_v<P, payload::StabledPet>) {
                // This payload supplies its icon from `text`, so it cannot share the general
                // branch below, which reads `icon`.
                out.icon = p.text;
            } else {
                // Takes in all other payloads and needs each of them to have an optional `icon`; a
                // new one without it does not compile until it gets a branch of its own.
                out.icon = p.icon.value_or("");
            }
        },
        *held);
    return out;
}

std::vector<UiSoundRequest> InstalledHost::take_sounds() {
    using Request = quarnel_ui::script::sound::SoundRequest;
    std::vector<UiSoundRequest> out;
    auto* host = current();
    if (host == nullptr) return out;
    for (auto& request : host->take_sounds()) {
        // Requests keep their order. An alternative that is neither a kit name nor a file would be
        // passed over silently, so a new kind needs a branch here.
        if (auto* kit = std::get_if<Request::KitName>(&request.request))
            out.push_back({UiSoundRequest::Kind::KitName, std::move(kit->name)});
        else if (auto* file = std::get_if<Request::File>(&request.request))
            out.push_back({UiSoundRequest::Kind::File, std::move(file->path)});
    }
    return out;
}
void InstalledHost::queue_sound_kit(std::string name) {
    if (auto* host = current()) host->queue_sound_kit(name);
}
void InstalledHost::set_spell_targeting(bool waiting) {
    if (auto* host = current()) host->set_spell_targeting(waiting);
}
void InstalledHost::set_item_pick_armed(bool armed) {
    if (auto* host = current()) host->set_item_pick_armed(armed);
}
void InstalledHost::set_spell_targetable_units(std::vector<uint64_t> guids) {
    if (auto* host = current()) host->set_spell_targetable_units(guids);
}
std::vector<UiItemPick> InstalledHost::take_item_picks() {
    std::vector<UiItemPick> out;
    if (auto* host = current())
        for (auto [bag, slot] : host->take_item_picks()) out.push_back({int32_t(bag), slot});
    return out;
}
std::vector<UiEnchantConfirm> InstalledHost::take_enchant_confirms() {
    std::vector<UiEnchantConfirm> out;
    // One answer per confirmation, in order: true becomes Replace and false becomes Bind, so the
    // caller does not handle a bare flag.
    if (auto* host = current())
        for (bool replace : host->take_enchant_confirms())
            out.push_back(replace ? UiEnchantConfirm::Replace : UiEnchantConfirm::Bind);
    return out;
}
std::vector<uint64_t> InstalledHost::held_unit_guids() const {
    auto* host = current();
    return host ? host->held_unit_guids() : std::vector<uint64_t>{};
}
std::optional<std::pair<float, float>> InstalledHost::take_minimap_ping_request() {
    auto* host = current();
    return host ? host->take_minimap_ping_request() : std::nullopt;
}
void InstalledHost::set_game_time(uint32_t hour, uint32_t minute) {
    if (auto* host = current()) host->set_game_time(hour, minute);
}
// Copied field by field, so a text added to ZoneTexts does not reach the interpreter until it is
// named here. The initialisers must follow the order in which the target declares its fields.
void InstalledHost::set_zone_texts(const ZoneTexts& texts) {
    if (auto* host = current())
        host->set_zone_texts({.zone = texts.zone,
                              .real_zone = texts.real_zone,
                              .subzone = texts.subzone,
                              .minimap_zone = texts.minimap_zone,
                              .pvp_type = texts.pvp_type,
                              .faction = texts.faction,
                              .free_for_all = texts.free_for_all});
}
void InstalledHost::set_minimap_player_facing(float radians) {
    if (auto* host = current()) host->set_minimap_player_facing(radians);
}
void InstalledHost::set_minimap_inside(bool inside) {
    if (auto* host = current()) host->set_minimap_inside(inside);
}
uint64_t InstalledHost::minimap_widgets_created() const {
    auto* host = current();
    return host ? host->minimap_widgets_created() : 0;
}
std::optional<std::string> InstalledHost::minimap_mask_texture() const {
    auto* host = current();
    return host ? host->minimap_mask_texture() : std::nullopt;
}
void InstalledHost::set_minimap_ping(float x, float y) {
    if (auto* host = current()) host->set_minimap_ping(x, y);
}
void InstalledHost::minimap_tooltip(std::string_view text, float x, float y, bool other_floor) {
    // A blip on another floor is shown dimmed; whether the tooltip was filled is the interface's
    // own business (a missing GameTooltip leaves nothing to show).
    if (auto* host = current()) (void)host->minimap_tooltip(text, x, y, other_floor);
}
void InstalledHost::world_tooltip_move(float x, float y) {
    if (auto* host = current()) host->world_tooltip_move(x, y);
}
void InstalledHost::world_tooltip_fade() {
    if (auto* host = current()) host->world_tooltip_fade();
}

// The game side's death state in the interpreter's own terms; the queued death requests as bytes.
void InstalledHost::set_death(const UiDeathState& state) {
    auto* host = current();
    if (host == nullptr) return;
    quarnel_ui::script::death::DeathUiState out;
    out.res_sickness_duration = state.sickness_duration;
    out.soulstone = state.self_res_name;
    // The remaining time counts only while its flag is set; otherwise the interpreter's field
    // keeps its default and a leftover number is not passed on.
    if (state.release_valid) out.release_time_left = state.release_remaining;
    out.corpse_recovery_delay = state.corpse_delay;
    out.res_has_sickness = state.res_sickness;
    out.res_has_timer = state.res_timer;
    out.near_spirit_healer = state.healer_in_range;
    host->set_death(out);
}
std::vector<uint8_t> InstalledHost::take_death_actions() {
    auto* host = current();
    if (host == nullptr) return {};
    std::vector<uint8_t> out;
    // The byte is the enumerator's value, so whoever reads it depends on the numbering of
    // DeathAction.
    for (const quarnel_ui::script::death::DeathAction action : host->take_death_actions())
        out.push_back(static_cast<uint8_t>(action));
    return out;
}

uint32_t InstalledHost::take_use_bind_confirms() {
    auto* host = current();
    return host ? host->take_bind_on_use_confirms() : 0;
}
bool InstalledHost::repair_mode() const {
    auto* host = current();
    return host && host->repair_mode();
}
bool InstalledHost::gift_wrap_armed() const {
    auto* host = current();
    // The caller learns only that a wrap is armed, not the value the interpreter holds for it.
    return host && host->gift_wrap_armed().has_value();
}
// Folds a nested optional into one byte: 254 when there is no write or no interpreter, 255 for a
// write whose inner value is empty, and otherwise the value itself, so an inner 3 returns 3. The
// inner values must therefore stay below 254 to remain distinct.
uint8_t InstalledHost::take_cursor_write() {
    auto* host = current();
    if (!host) return 254;
    const auto write = host->take_cursor_write();
    if (!write) return 254;
    return *write ? static_cast<uint8_t>(**write) : uint8_t{255};
}
void InstalledHost::arm_gift_wrap(int64_t container, uint32_t slot) {
    if (auto* host = current()) host->arm_gift_wrap(container, slot);
}

// From here to the equip answers the queued results pass through in the interpreter's own types or
// in plain pairs and numbers, without translation. A change to those types reaches the callers
// directly.
std::vector<quarnel_ui::script::cursor::ContainerMove> InstalledHost::take_container_moves() {
    auto* host = current();
    return host ? host->take_container_moves() : std::vector<quarnel_ui::script::cursor::ContainerMove>{};
}
std::vector<quarnel_ui::script::container::ContainerWrap> InstalledHost::take_container_wraps() {
    auto* host = current();
    return host ? host->take_container_wraps() : std::vector<quarnel_ui::script::container::ContainerWrap>{};
}
std::vector<std::pair<int64_t, uint32_t>> InstalledHost::take_container_autoequips() {
    auto* host = current();
    return host ? host->take_container_autoequips() : std::vector<std::pair<int64_t, uint32_t>>{};
}
std::vector<quarnel_ui::script::cursor::BagAutoStore> InstalledHost::take_bag_autostores() {
    auto* host = current();
    return host ? host->take_bag_autostores() : std::vector<quarnel_ui::script::cursor::BagAutoStore>{};
}
std::vector<std::pair<int64_t, uint32_t>> InstalledHost::take_container_repairs() {
    auto* host = current();
    return host ? host->take_container_repairs() : std::vector<std::pair<int64_t, uint32_t>>{};
}
std::vector<uint32_t> InstalledHost::take_inventory_repairs() {
    auto* host = current();
    return host ? host->take_inventory_repairs() : std::vector<uint32_t>{};
}
std::vector<quarnel_ui::script::cursor::ItemDestroy> InstalledHost::take_container_destroys() {
    auto* host = current();
    return host ? host->take_container_destroys() : std::vector<quarnel_ui::script::cursor::ItemDestroy>{};
}
std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer> InstalledHost::take_pending_equip_answers() {
    auto* host = current();
    return host ? host->take_pending_equip_answers() : std::vector<quarnel_ui::script::bind_confirm::PendingEquipAnswer>{};
}
bool InstalledHost::item_usable(uint32_t entry) {
    auto* host = current();
    // The neutral answer here is true, unlike in the other yes-or-no queries: without an
    // interpreter to judge, no item is reported as unusable.
    return !host || host->item_usable(entry);
}

std::optional<std::string> InstalledHost::cvar(std::string_view name) const {
    auto* host = current();
    // None also stands for a missing interpreter, so a caller cannot conclude from it that the
    // variable is unknown.
    return host ? host->cvar(name) : std::nullopt;
}
void InstalledHost::set_cvar_engine(std::string_view name, std::string_view value) {
    if (auto* host = current()) host->set_cvar_engine(name, value);
}
void InstalledHost::seed_cvars(std::vector<quarnel_ui::script::cvars::SeededCvar> rows) {
    if (auto* host = current()) host->seed_cvars(rows);
}
void InstalledHost::set_cvar_saved_base(std::vector<std::pair<std::string, std::string>> pairs) {
    if (auto* host = current()) host->set_cvar_saved_base(pairs);
}
void InstalledHost::set_cvar_read_only(std::string_view name, bool read_only) {
    if (auto* host = current()) host->set_cvar_read_only(name, read_only);
}
void InstalledHost::set_cvar_host(std::string_view name, std::string_view value) {
    if (auto* host = current()) host->set_cvar_host(name, value);
}
std::vector<std::pair<std::string, std::string>> InstalledHost::take_cvar_changes() {
    auto* host = current();
    return host ? host->take_cvar_changes() : std::vector<std::pair<std::string, std::string>>{};
}
std::vector<std::pair<std::string, std::string>> InstalledHost::take_cvar_registrations() {
    auto* host = current();
    return host ? host->take_cvar_registrations() : std::vector<std::pair<std::string, std::string>>{};
}
std::vector<quarnel_ui::script::sound::MusicRequest> InstalledHost::take_music() {
    auto* host = current();
    return host ? host->take_music() : std::vector<quarnel_ui::script::sound::MusicRequest>{};
}

// The seam is the one host the programs install: it must answer every method of the application's
// seam itself, never leave one to a base.
static_assert(!std::is_abstract_v<InstalledHost>);

quarnel_ui::script::UiScript* installed_vm(const InstalledHost* host) {
    // Null for a null host and for one with a front, whose interpreter is not reachable directly.
    // Held, borrowed and world interpreters all qualify.
    return host && !host->front_ ? host->current() : nullptr;
}

// Looks only in the world, so an interpreter that a host still holds or merely borrows is not
// found until it is installed.
quarnel_ui::script::UiScript* installed_vm(engine::World& world) {
    return world.non_send_mut<quarnel_ui::script::UiScript>();
}

void install_vm(engine::World& world, quarnel_ui::script::UiScript vm) {
    world.insert_non_send_resource(std::move(vm));
    // This host holds no interpreter and finds the one just inserted through the world, so the
    // world must stay in place while the host is in use.
    world.insert_non_send_resource(InstalledHost(world));
}

void install_vm(engine::World& world, std::shared_ptr<InstalledHost> host) {
    // A null host leaves the world as it was.
    if (!host) return;
    if (host->held_) {
        world.insert_non_send_resource(std::move(*host->held_));
        // Moving out of an optional leaves it engaged, so without the reset current() would go on
        // returning the emptied interpreter.
        host->held_.reset();
        // The caller's host now resolves to the world's interpreter, so existing shares of the
        // pointer keep working after the move.
        host->world_ = &world;
        world.insert_non_send_resource(InstalledHost(world));
    } else if (host->world_ == &world && installed_vm(world) != nullptr) {
        // The interpreter is already in this world, so only the host resource is put in place. A
        // host that holds none and does not belong to this world, or whose world has none,
        // installs nothing.
        world.insert_non_send_resource(InstalledHost(world));
    }
}

std::optional<quarnel_ui::script::UiScript> take_installed(engine::World& world) {
    // The host goes first, so the world never has a host resource without its interpreter in
    // between. Other hosts that look into this world then find nothing and give their neutral
    // answers. The result is empty when no interpreter was installed.
    world.remove_resource<InstalledHost>();
    return world.remove_resource<quarnel_ui::script::UiScript>();
}

// Discarding the result destroys the interpreter at once, so references obtained from vm() end
// here.
void drop_installed(engine::World& world) { (void)take_installed(world); }

}  // namespace quarnel_app::ui_script
