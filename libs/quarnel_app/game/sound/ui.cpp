/*
 * Plays the interface's sounds: those that scripts ask for, and those of items and money moving on
 * and off the cursor, being looted or being equipped. Each frame one system drains the script
 * requests, another compares the cursor payload with the one it saw last, and two more answer
 * messages. The item paths meet in play_item_gesture, which goes from display id to sound group to
 * kit and needs the ItemSounds loaded at start-up. Everything is played without a world position,
 * and a failed play ends as a debug line.
 */
#include "quarnel_app/game/sound/ui.hpp"

#include <fmt/format.h>

#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound::ui {

namespace {

const engine::log::Target kUiSoundLog{"quarnel_app::sound::ui"};

using Payload = quarnel_app::UiCursorPayload;

// The listener is a plain zero vector because no position is passed with it. Callers look at the
// error alone, not at the bool.
engine::Result<bool> play_flat_kit(const kit::KitRef& ref, const ItemSoundServices& s) {
    return kit::play_kit_ext(s.kits, s.assets, s.output, s.config, glm::vec3(0.0f), ref, std::nullopt,
                             kit::SoundCategory::Sfx, {});
}

// The money flag is tested first and overrides the kind, so a payload marked as money never counts
// as an item.
bool holds_bag_item(const Payload& p) { return !p.money && p.kind == Payload::Kind::BagItem; }
bool holds_item(const Payload& p) {
    return !p.money && (p.kind == Payload::Kind::BagItem || p.kind == Payload::Kind::VendorItem);
}

// On a missing archive chain or a failed load no ItemSounds resource is inserted. The systems take
// it as an Option, so item gestures fall silent while money and generic cursor sounds still play.
void load_item_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::item_sounds::load_item_group_sounds(*(*assets)->chain);
    if (!catalog) {
        engine::log::warn(kUiSoundLog, "sound: ItemGroupSounds failed to load — item drags silent: {}",
                          catalog.error().to_string());
        return;
    }
    engine::log::info(kUiSoundLog, "sound: {} item sound groups", catalog->size());
    commands.insert_resource(ItemSounds{std::move(*catalog)});
}

void drain_ui_sounds(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                     engine::Option<engine::ResMut<kit::SoundKits>> kits,
                     engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                     engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config) {
    if (!host) return;
    // The requests are taken before the player is checked, so those made while the kits, assets or
    // output are missing are dropped and do not sound late.
    const std::vector<UiSoundRequest> requests = (*host)->seam().take_sounds();
    if (requests.empty()) return;
    if (!kits || !assets || !output) {
        engine::log::debug(kUiSoundLog, "sound(ui): {} play(s) dropped — no kit catalog", requests.size());
        return;
    }
    kit::SoundKits& catalogue = (*kits).edit();
    SoundOutput& out = (*output).bypass_change_detection();
    for (const UiSoundRequest& r : requests) {
        // Starts out as success; the kit branch overwrites it only on an error, so one check below
        // serves both kinds of request.
        engine::Result<void> done;
        if (r.kind == UiSoundRequest::Kind::File) {
            // The path reaches the archives and the AddOns folder only through the guarded reader.
            done = kit::play_file(catalogue, **assets, out, *config, r.text, kit::SoundCategory::Sfx);
        } else if (auto played = kit::play_kit_ext(catalogue, **assets, out, *config, glm::vec3(0.0f),
                                                   kit::KitRef::name(r.text), std::nullopt, kit::SoundCategory::Sfx, {});
                   !played) {
            done = std::unexpected(std::move(played.error()));
        }
        // A bad name or file costs one debug line, and the loop goes on with the next request.
        if (!done) engine::log::debug(kUiSoundLog, "sound(ui): {} — {}", describe_request(r), done.error().to_string());
    }
}

// The four tables the item sounds need; none when one is missing.
std::optional<ItemSoundServices> item_services(engine::Option<engine::Res<entities::ItemDisplays>>& displays,
                                               engine::Option<engine::Res<ItemSounds>>& sounds,
                                               engine::Option<engine::ResMut<kit::SoundKits>>& kits,
                                               engine::Option<engine::Res<quarnel_assets::WorldAssets>>& assets,
                                               engine::Option<engine::NonSendMut<SoundOutput>>& output,
                                               const SoundConfig& config) {
    // All five are checked here, so the displays and sounds pointers in the result are never null,
    // unlike those that play_item_gesture_sounds builds.
    if (!displays || !sounds || !kits || !assets || !output) return std::nullopt;
    return ItemSoundServices{(*kits).edit(), **assets, (*output).bypass_change_detection(), config, &**displays, &**sounds};
}

// An equipped item is heard as lifted and set down again, both requested in the same frame.
void play_auto_equip_sounds(engine::MessageReader<AutoEquipSound> messages,
                            engine::Option<engine::Res<entities::ItemDisplays>> displays,
                            engine::Option<engine::Res<ItemSounds>> sounds, engine::Option<engine::ResMut<kit::SoundKits>> kits,
                            engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                            engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config) {
    if (messages.is_empty()) return;
    const auto services = item_services(displays, sounds, kits, assets, output, *config);
    for (const AutoEquipSound* m : messages.read()) {
        // Messages are still read when the services are missing, so old ones do not sound once the
        // tables arrive.
        if (!services) continue;
        play_item_gesture(m->display_id, ItemGesture::Pickup, *services);
        play_item_gesture(m->display_id, ItemGesture::PutDown, *services);
    }
}

// Looting plays the Pickup sound alone. As with auto-equip, the messages are consumed even when
// nothing can be played.
void play_loot_pickup_sounds(engine::MessageReader<LootPickupSound> messages,
                             engine::Option<engine::Res<entities::ItemDisplays>> displays,
                             engine::Option<engine::Res<ItemSounds>> sounds,
                             engine::Option<engine::ResMut<kit::SoundKits>> kits,
                             engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                             engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config) {
    if (messages.is_empty()) return;
    const auto services = item_services(displays, sounds, kits, assets, output, *config);
    for (const LootPickupSound* m : messages.read())
        if (services) play_item_gesture(m->display_id, ItemGesture::Pickup, *services);
}

// Finds cursor changes by comparing snapshots, one per run. A payload picked up and dropped
// between two runs leaves both snapshots equal and makes no sound.
void play_item_gesture_sounds(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                              engine::Local<ui_script::VmMemo<std::optional<Payload>>> memo,
                              engine::Option<engine::Res<quarnel_app::items::Items>> items,
                              engine::Option<engine::Res<entities::ItemDisplays>> displays,
                              engine::Option<engine::Res<ItemSounds>> sounds,
                              engine::Option<engine::ResMut<kit::SoundKits>> kits,
                              engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                              engine::Option<engine::NonSendMut<SoundOutput>> output, engine::Res<SoundConfig> config,
                              engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands) {
    if (!host) return;
    std::optional<Payload> now = (*host)->seam().cursor_payload();
    std::optional<Payload>& last = memo->get(**host);
    if (now == last) return;
    // After the exchange, last holds the new payload and old the previous one. This comes before
    // the resource check, so a change seen without kits, assets or output is used up and not
    // replayed later.
    const std::optional<Payload> old = std::exchange(last, std::move(now));
    if (!kits || !assets || !output) return;
    // The item tables are optional here, unlike in item_services: without them both pointers are
    // null, which silences items but leaves the money and generic kits working.
    const bool item_tables = displays && sounds;
    const ItemSoundServices services{(*kits).edit(), **assets, (*output).bypass_change_detection(), *config,
                                     item_tables ? &**displays : nullptr, item_tables ? &**sounds : nullptr};
    // Null when there is no NetCommands resource; it is handed on to the item template lookup.
    quarnel_app::net::NetCommands* sender = commands ? &(*commands).edit() : nullptr;
    for (const CursorGesture& g : cursor_gestures(old, last))
        sound_cursor_payload(g.payload, g.gesture, services, items ? &**items : nullptr, sender);
}

}  // namespace

const char* gesture_name(ItemGesture gesture) {
    switch (gesture) {
        case ItemGesture::Pickup: return "Pickup";
        case ItemGesture::PutDown: return "PutDown";
        case ItemGesture::Use: return "Use";
    }
    // Reached only by a value outside the enumerators.
    return "Use";
}

// A display id without a row is looked up as group 0, and the sound catalog then decides whether
// that group has a kit for the gesture.
std::optional<std::uint32_t> item_gesture_kit(std::uint32_t display_id, ItemGesture gesture,
                                              const entities::ItemDisplays& displays, const ItemSounds& sounds) {
    const auto* row = displays.catalog.get(display_id);
    return sounds.catalog.kit(row ? row->group_sounds : 0, gesture);
}

// Missing tables or a gesture without a kit end silently; only a kit that was found but failed to
// play is logged.
void play_item_gesture(std::uint32_t display_id, ItemGesture gesture, const ItemSoundServices& services) {
    if (!services.displays || !services.sounds) return;
    const auto kit_id = item_gesture_kit(display_id, gesture, *services.displays, *services.sounds);
    if (!kit_id) return;
    if (auto played = play_flat_kit(kit::KitRef::id(*kit_id), services); !played)
        engine::log::debug(kUiSoundLog, "sound(ui): item {} kit {} — {}", gesture_name(gesture), *kit_id,
                           played.error().to_string());
}

// Bag and vendor items use the sound of their own display. Money and any other payload fall
// through to the fixed kits below. An item whose tables or template are missing returns early and
// does not borrow a generic sound.
void sound_cursor_payload(const UiCursorPayload& payload, ItemGesture gesture, const ItemSoundServices& services,
                          const quarnel_app::items::Items* items, quarnel_app::net::NetCommands* commands) {
    if (holds_item(payload)) {
        if (!services.displays || !services.sounds || !items) return;
        // Not cached yet: the server is asked once and this change stays silent.
        const auto* info = items->template_of(payload.item_id, 0, commands);
        if (info) play_item_gesture(info->display_info_id, gesture, services);
        return;
    }
    // Money has one kit for both directions. For the rest, Pickup has its own kit and any other
    // gesture gets the put-down kit; cursor_gestures produces just Pickup and PutDown.
    const std::uint32_t kit_id = payload.money                      ? MONEY_CURSOR_KIT
                                 : gesture == ItemGesture::Pickup ? GENERIC_PICKUP_KIT
                                                                   : GENERIC_PUTDOWN_KIT;
    if (auto played = play_flat_kit(kit::KitRef::id(kit_id), services); !played)
        engine::log::debug(kUiSoundLog, "sound(ui): generic cursor kit {} — {}", kit_id, played.error().to_string());
}

// Works on the two payloads alone and returns the gestures in playing order. Bag item 100 replaced
// by bag item 200 gives PutDown for 100, then Pickup for 200. A vendor item replaced by a bag item
// with the same id still gives both, because the quiet case needs two bag items.
std::vector<CursorGesture> cursor_gestures(const std::optional<UiCursorPayload>& old_payload,
                                           const std::optional<UiCursorPayload>& new_payload) {
    // Also covers two empty cursors. The next two lines rely on that: when one payload is empty,
    // the other must hold a value and can be dereferenced.
    if (old_payload == new_payload) return {};
    if (!old_payload) return {{*new_payload, ItemGesture::Pickup}};
    if (!new_payload) return {{*old_payload, ItemGesture::PutDown}};
    // Another stack of the same item swapped onto the cursor makes no sound.
    if (holds_bag_item(*old_payload) && holds_bag_item(*new_payload) && old_payload->item_id == new_payload->item_id)
        return {};
    return {{*old_payload, ItemGesture::PutDown}, {*new_payload, ItemGesture::Pickup}};
}

// Text for the log, such as File "a.wav" for a file request or KitName "b" for a named kit.
std::string describe_request(const UiSoundRequest& request) {
    return fmt::format("{} \"{}\"", request.kind == UiSoundRequest::Kind::File ? "File" : "KitName", request.text);
}

void plugin(engine::App& app) {
    if (!app.world().has_resource<engine::Messages<LootPickupSound>>()) app.add_message<LootPickupSound>();
    if (!app.world().has_resource<engine::Messages<AutoEquipSound>>()) app.add_message<AutoEquipSound>();
    // Loading waits for AssetSet because it reads the archive chain from WorldAssets.
    app.add_systems(engine::Startup,
                    engine::system<&load_item_sounds>("sound::ui::load_item_sounds").after(quarnel_assets::AssetSet));
    // Running after UiInput lets a cursor change or sound request made by this frame's input be
    // heard in the same frame.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&drain_ui_sounds>("sound::ui::drain_ui_sounds"),
                                  engine::system<&play_item_gesture_sounds>("sound::ui::play_item_gesture_sounds"),
                                  engine::system<&play_loot_pickup_sounds>("sound::ui::play_loot_pickup_sounds"),
                                  engine::system<&play_auto_equip_sounds>("sound::ui::play_auto_equip_sounds"))
                        .after(quarnel_app::UiInput));
}

}  // namespace quarnel_app::sound::ui
