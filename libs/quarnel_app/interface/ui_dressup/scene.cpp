/*
 * Computes the look of the dress-up model from the room, the player's object fields and the item
 * cache. First shown_slots merges try-ons with worn items slot by slot, then place_weapons reworks
 * the three weapon slots of that result, so it must run second. Nothing here is stored between
 * calls; the caller compares the returned look with the previous one.
 */
#include "quarnel_app/interface/ui_dressup/scene.hpp"

#include <algorithm>
#include <array>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_dressup {

namespace {

// The slots the model can show, in the order they are filled.
constexpr std::array<uint8_t, 14> kShownSlots{0, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17, 18};
constexpr uint8_t kHelm = 0, kCloak = 14;

// Inventory types of the two hands and of the ranged slot.
constexpr bool main_hand_fits(uint8_t type) { return type == 13 || type == 21; }
// Type 13 fits either hand, so two such weapons pair; 21 fits only the main hand, and 14, 22 and
// 23 only the off hand.
constexpr bool off_hand_fits(uint8_t type) { return type == 13 || type == 14 || type == 22 || type == 23; }
constexpr bool is_ranged(uint8_t type) { return type == 15 || type == 25 || type == 26; }

std::optional<SlotLook> worn(const ObjectFields& player, uint8_t slot, const items::Items* items,
                             net::NetCommands* commands) {
    const std::optional<uint32_t> entry = player.player_visible_item_entry(slot);
    // Entry 0 is an empty slot. An item whose template is not known yet also counts as absent and
    // appears on a later call.
    if (!entry || *entry == 0 || !items) return std::nullopt;
    const items::ItemInfo* info = items->template_of(*entry, 0, commands);
    if (!info) return std::nullopt;
    return SlotLook{info->display_info_id, uint8_t(std::min<uint32_t>(info->inventory_type, 255))};
}

// One hand of the model while the weapons are paired (a plain flag rather than an optional keeps
// every compiler sure the pair is set).
struct Side {
    SlotLook look{};
    bool held = false;
    void hold(const SlotLook& item) { look = item, held = true; }
};

// A display id of 0 marks an empty slot, so such a look is not held and cannot conflict with a
// weapon.
Side showing(const SlotLook& look) { return look.first != 0 ? Side{look, true} : Side{}; }

}  // namespace

portrait::dressup::EquipSlots shown_slots(const DressUpRoom& room, const ObjectFields& player,
                                          const items::Items* items, net::NetCommands* commands) {
    portrait::dressup::EquipSlots out{};
    for (const uint8_t slot : kShownSlots) {
        // Checked before the undressed and hidden tests, so a tried-on helm or cloak shows even
        // when the player hides that slot.
        if (const auto& tried = room.slots[slot]) {
            out[slot] = *tried;
            continue;
        }
        // Weapon slots pass this test, so worn weapons remain on an undressed model.
        if (room.undressed && !is_weapon_slot(slot)) continue;
        if (slot == kCloak && player.player_hides_cloak()) continue;
        if (slot == kHelm && player.player_hides_helm()) continue;
        if (const auto look = worn(player, slot, items, commands)) out[slot] = *look;
    }
    return out;
}

void place_weapons(const DressUpRoom& room, portrait::dressup::EquipSlots& shown) {
    // The sides start with worn weapons only where no try-on has taken the hand; try-ons enter
    // through the loop, in order. A worn item in slot 17 is not read, so a ranged weapon shows
    // only after being tried on.
    Side main_side, off_side;
    if (!room.slots[kMainHand]) main_side = showing(shown[kMainHand]);
    if (!room.slots[kOffHand]) off_side = showing(shown[kOffHand]);
    for (const uint8_t slot : room.weapon_order) {
        const auto& tried = room.slots[slot];
        if (!tried) continue;
        // A ranged weapon also occupies a side: type 15 goes to the off side, the other ranged
        // types to the main side.
        const bool off = slot == kOffHand || (slot == kRanged && tried->second == 15);
        const Side& other = off ? main_side : off_side;
        if (other.held) {
            const uint8_t main_type = off ? other.look.second : tried->second;
            const uint8_t off_type = off ? tried->second : other.look.second;
            // The later weapon wins. Example: type 14 is worn in the off hand and type 17 is tried
            // on in the main hand; 17 does not fit a main hand, so both sides are emptied and only
            // the 17 is then held.
            if (!main_hand_fits(main_type) || !off_hand_fits(off_type)) main_side = off_side = Side{};
        }
        (off ? off_side : main_side).hold(*tried);
    }
    // All three are cleared before writing back, so a weapon dropped during pairing does not
    // linger in its old slot.
    shown[kMainHand] = shown[kOffHand] = shown[kRanged] = SlotLook{};
    if (main_side.held) shown[is_ranged(main_side.look.second) ? kRanged : kMainHand] = main_side.look;
    if (off_side.held) shown[is_ranged(off_side.look.second) ? kRanged : kOffHand] = off_side.look;
}

std::optional<portrait::dressup::DressUpLook> dressup_scene(const DressUpRoom& room, const ObjectFields* player,
                                                            std::optional<uint32_t> display, const items::Items* items,
                                                            const ui_guild::GuildState* guilds,
                                                            net::NetCommands* commands) {
    if (!player || !room.open || !display) return std::nullopt;
    const std::optional<uint8_t> race = player->unit_race(), gender = player->unit_gender();
    if (!race || !gender) return std::nullopt;
    portrait::dressup::DressUpLook look;
    look.display = *display;
    look.items = shown_slots(room, *player, items, commands);
    place_weapons(room, look.items);
    look.race = *race;
    look.gender = *gender;
    // Missing appearance values fall back to 0, unlike race and gender, without which there is no
    // scene.
    look.skin = player->player_skin().value_or(0);
    look.face = player->player_face().value_or(0);
    look.hair_style = player->player_hair_style().value_or(0);
    look.hair_color = player->player_hair_color().value_or(0);
    look.facial_hair = player->player_facial_hair().value_or(0);
    if (guilds) look.emblem = ui_guild::unit_guild_emblem(*player, *guilds, commands);
    return look;
}

}  // namespace quarnel_app::ui_dressup
