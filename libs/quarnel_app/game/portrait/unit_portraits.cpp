/*
 * Gives each portrait slot that has a booth one published picture per frame. Resolver finds the
 * slot's unit; without one, show_nobody freezes and clears the booth as needed, otherwise the
 * unit's look becomes a key and rebuild runs only when that key or the party member differs from
 * what the booth holds. The booth's look and party_guid carry this state between frames. A build
 * that has to wait leaves both unchanged, which is what makes it run again on the next frame.
 */
#include "quarnel_app/game/portrait/unit_portraits.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/portrait/booth/records.hpp"
#include "quarnel_app/game/portrait/booth/scene.hpp"
#include "quarnel_app/game/portrait/framing.hpp"
#include "quarnel_app/game/portrait/registry.hpp"
#include "quarnel_app/game/portrait/trace.hpp"

namespace quarnel_app::portrait {

namespace {

using quarnel_protocol::events::EntityKind;
using UnitFields = quarnel_protocol::messages::update_object::fields::ObjectFields;

// The side of a portrait booth's image.
constexpr uint32_t kPortraitSide = 256;
// Frames a booth renders after a build, or keeps rendering while it waits for its display.
constexpr uint32_t kBuildWake = 4;
// The sub-group bits of a roster member's (and the player's own) group byte.
constexpr uint8_t kSubGroupBits = 0x7F;

// What a slot shows this frame: a unit, else maybe a stand-in texture; and the member a party slot
// belongs to.
struct SlotUnit {
    std::optional<engine::Entity> unit;
    // Left empty when the slot has nobody to stand in for; show_nobody then publishes the booth's
    // own image with its empty stage.
    std::optional<std::string> fallback;
    // Set for the partyN slots even when the member's entity is not found, and never for
    // partypetN, so only members' pictures are frozen and looked up.
    std::optional<uint64_t> party_key;
};

// Without the panes resource nothing counts as drawn, so the slots that ask here resolve to no
// unit.
bool drawn(const BoothPanes* panes, std::string_view slot) {
    return panes && panes->requests.contains(std::string(slot));
}

// Folds the placeholder entity into nullopt, so callers have one kind of "no unit" to test.
std::optional<engine::Entity> present(std::optional<engine::Entity> e) {
    if (!e || *e == engine::Entity::PLACEHOLDER) return std::nullopt;
    return e;
}

// Everything slot resolution reads.
struct Resolver {
    const PortraitUnits& units;
    // These pointers are borrowed from the system's parameters for one call and are null where the
    // world lacks the resource; each use has to check.
    const target::Selection* selection;
    const net::motion::facing::InteractNpc* npc;
    const ui_party::GroupState* roster;
    const net::GuidIndex* index;
    const ui_pet::PetBar* pet_bar;
    const names::NameCache* names;
    const BoothPanes* panes;
    const ui_loot::LootState* loot;

    // The entity of a GUID; an entry holding the empty entity is none.
    [[nodiscard]] std::optional<engine::Entity> live(uint64_t guid) const {
        if (!index) return std::nullopt;
        return present(index->find(guid));
    }
    // The result points into the entity's own store, so it is for use within the frame and not for
    // keeping. Null means the entity has no store.
    [[nodiscard]] const UnitFields* fields_of(engine::Entity e) const {
        const auto store = units.stores.get(e);
        return store ? &std::get<0>(*store).fields : nullptr;
    }
    // The N-th roster member (1-4) in the player's own sub-group.
    [[nodiscard]] const ui_party::MemberEntry* member(size_t n) const {
        if (!roster || n == 0) return nullptr;
        size_t seen = 0;
        // The sub-group test comes before ++seen, so members of other sub-groups are not counted.
        // With own flags 0x01 and roster flags 0x81, 0x02, 0x01, member 2 is the third entry,
        // since 0x81 masks to 0x01.
        for (const ui_party::MemberEntry& m : roster->roster)
            if ((m.flags & kSubGroupBits) == (roster->own_flags & kSubGroupBits) && ++seen == n) return &m;
        return nullptr;
    }

    [[nodiscard]] SlotUnit resolve(std::string_view slot) const {
        SlotUnit out;
        if (slot == "player") {
            if (auto one = units.self_player.single()) out.unit = std::get<0>(*one);
        } else if (slot == "target") {
            if (selection) out.unit = present(selection->entity);
        } else if (slot == "targettarget") {
            // A slot that the interface does not draw resolves to nobody, which empties its booth
            // and spares the work of building it. The loot and party pet slots do the same.
            if (!drawn(panes, slot) || !selection) return out;
            const auto target = present(selection->entity);
            const UnitFields* fields = target ? fields_of(*target) : nullptr;
            if (const auto guid = fields ? fields->unit_target() : std::nullopt; guid && *guid != 0) out.unit = live(*guid);
        } else if (slot == "pet") {
            if (!pet_bar || pet_bar->pet_guid == 0) return out;
            out.unit = live(pet_bar->pet_guid);
            if (!out.unit) out.fallback = std::string(kCreaturePortrait);
        } else if (slot == "npc") {
            if (npc) out.unit = present(npc->entity);
        } else if (slot == "LOOT") {
            if (!drawn(panes, slot) || !loot || !loot->looted) return out;
            out.unit = live(*loot->looted);
        } else if (const auto n = slot_member(slot, "partypet")) {
            if (!drawn(panes, slot)) return out;
            const ui_party::MemberEntry* m = member(*n);
            if (!m || !roster) return out;
            const auto member_unit = live(m->guid);
            // The member's own fields are passed along only when its entity is found; otherwise
            // the roster has to answer without them.
            const auto pet = roster->pet_guid_of(m->guid, member_unit ? fields_of(*member_unit) : nullptr, true);
            if (!pet) return out;
            out.unit = live(*pet);
            if (!out.unit && roster->pet_record(*pet)) out.fallback = std::string(kPetPortrait);
        } else if (const auto n = slot_member(slot, "party")) {
            const ui_party::MemberEntry* m = member(*n);
            if (!m) return out;
            // Stored before the entity look-up, because a member who is not found is the very case
            // in which show_nobody needs the key to find the frozen image.
            out.party_key = m->guid;
            out.unit = live(m->guid);
            if (!out.unit) {
                const auto traits = names ? names->player_traits(m->guid) : std::nullopt;
                out.fallback = traits ? player_portrait(traits->race, traits->gender == 1) : std::string(kPlainPortrait);
            }
        }
        return out;
    }
};

// Gives the booth's image to the bakes under its member and points the booth's cameras at a fresh
// one; the booth renders its empty stage into that from now on.
void freeze(Booth& booth, std::string_view slot, uint64_t member, PartyBooths& party) {
    // Returning before any change leaves the booth with its image and cameras still matching.
    if (!party.images) return;
    engine::Handle<engine::Image> fresh = (*party.images).edit().add(booth_image(kPortraitSide));
    for (auto [cam, camera] : party.cams)
        if (std::string_view(cam.name) == slot) camera.edit().target = engine::RenderTarget::to_image(fresh);
    // The finished image changes hands by its handle and the booth takes the fresh one. The
    // cameras were turned to the fresh image above, so clearing the stage later does not wipe the
    // frozen picture.
    engine::Handle<engine::Image> still = std::exchange(booth.image, std::move(fresh));
    PortraitBakes& bakes = party.bakes.edit();
    const bool known = bakes.map.contains(member);
    bakes.map.insert_or_assign(member, std::move(still));
    // A member frozen again gets the new image but keeps its old place, so each GUID stands in the
    // order list once and age counts from the first freeze.
    if (known) return;
    bakes.order.push_back(member);
    if (bakes.order.size() <= kMaxPortraitBakes) return;
    // The list and the map shrink together: a ninth member pushes the size to 9, and the front
    // entry leaves both.
    const uint64_t oldest = bakes.order.front();
    bakes.order.erase(bakes.order.begin());
    bakes.map.erase(oldest);
}

// The slot has no unit: freeze an idle party member's picture, clear the stage once, and publish
// the booth's image, the member's frozen image or the stand-in texture.
void show_nobody(Booth& booth, std::string_view slot, const SlotUnit& s, engine::Commands& commands,
                 engine::ResMut<PortraitImages>& portraits, PartyBooths& party) {
    // Only a finished picture is worth keeping, so the booth must have a look, no frames left to
    // render, no textures pending and no settling under way. Otherwise an earlier frozen image of
    // the member, if there is one, stays in use.
    if (booth.party_guid && booth.look && booth.wake == 0 && booth.pending_textures.empty() && !booth.settling)
        freeze(booth, slot, *booth.party_guid, party);
    booth.party_guid.reset();
    // The stored look doubles as the sign that the stage is filled. Resetting it makes the
    // clearing happen once, and makes the next unit rebuild even if it looks the same.
    if (booth.look) {
        booth::despawn_stage_children(commands, booth.stage);
        booth.look.reset();
        // The booth has to render a few more frames, or its image would go on showing the unit
        // that left.
        booth.wake = kBuildWake;
        booth.pending_textures.clear();
        booth::clear_booth_rig(commands, booth.stage);
        booth.has_rig = false;
        booth.parked = false;
    }
    if (!s.fallback) return publish_portrait(portraits, slot, PortraitImage{booth.image});
    if (s.party_key) {
        const auto& frozen = party.bakes.get().map;
        if (const auto it = frozen.find(*s.party_key); it != frozen.end())
            return publish_portrait(portraits, slot, PortraitImage{it->second});
    }
    publish_portrait(portraits, slot, PortraitTexture{*s.fallback});
}

// The stand-in texture of a unit whose model has no parts yet.
std::string unit_texture(const net::NetEntity* net_entity, const UnitFields* fields) {
    // Units that are not players get the creature picture; a player whose fields are not there yet
    // gets the plain one.
    if (!net_entity || net_entity->kind != EntityKind::Player) return std::string(kCreaturePortrait);
    if (!fields) return std::string(kPlainPortrait);
    return player_portrait(fields->unit_race(), fields->unit_gender() == 1);
}

// What a rebuild needs beyond the booth and the unit.
struct BuildKit {
    // Holds references only, so a kit must not outlive the system call that made it.
    engine::Commands& commands;
    const DressedLook& dressed;
    engine::ResMut<light::BoothLight>& light;
    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>>& materials;
    BoothCameraPlaces& cameras;
    engine::Option<engine::ResMut<quarnel_world::rig_palette::RigPalettes>>& palettes;
    const entities::Creatures* catalog;
    const creature_anim::AnimData* anims;
};

// Builds the unit's look into the booth and frames its head. Waits without storing the key while
// the display's anchors are not known or a lit material cannot be made yet.
void rebuild(Booth& booth, std::string_view slot, const SlotUnit& s, const CollectedLook& look, LookKey key,
             const net::NetEntity* net_entity, BuildKit& kit) {
    if (!kit.materials || !kit.palettes) return;
    framing::DisplayAnchors anchors;
    std::optional<entities::Creatures::Rig> model;
    // A unit without a display skips the wait and is framed from default anchors, with an empty
    // model.
    if (net_entity && net_entity->display) {
        std::optional<framing::DisplayAnchors> known;
        if (kit.catalog) known = kit.catalog->display_anchors(*net_entity->display);
        if (!known) {
            // Taking the maximum keeps the booth awake while it waits without cutting short a
            // longer wake already set.
            booth.wake = std::max(booth.wake, kBuildWake);
            log_bake(slot, "wait-anchors", look.parts.size(), look.riders, look.billboards, look.effects);
            return;
        }
        anchors = *known;
        model = kit.catalog->display_rig(*net_entity->display);
    }
    light::BoothRig& rig_light = kit.light.edit().portrait();
    quarnel_world::model_mat::MaterialStore& store = (*kit.materials).edit();
    // Effects are not spawned in a portrait; they only count for its key.
    const booth::LookRecords records = booth::look_records(look, rig_light, store);
    // The miss flag is consumed here so that the next attempt starts afresh. This check stands
    // before the stage is cleared, so the previous model stays in view while materials are
    // awaited.
    if (rig_light.missed) {
        rig_light.missed = false;
        booth.wake = std::max(booth.wake, kBuildWake);
        return;
    }
    const booth::BoothModel rig_model = model ? booth::model_of(*model) : booth::BoothModel{};
    booth::despawn_stage_children(kit.commands, booth.stage);
    booth::BoothRig rig = booth::spawn_booth_model(kit.commands, (*kit.palettes).edit(), booth.stage, booth.layers,
                                                   records.parts, records.riders, rig_model, kit.anims, false, 0,
                                                   records.billboards, 1.0f);
    // Read before finish, which consumes the rig through the move.
    booth.has_rig = rig.pose.has_value();
    std::move(rig).finish(kit.commands);
    booth.parked = false;
    const framing::CameraPlacement placement = framing::frame(anchors);
    log_frame(slot, placement.transform.translation, anchors);
    aim(kit.cameras, slot, placement);
    log_bake(slot, "bake", look.parts.size(), look.riders, look.billboards, look.effects);
    booth.wake = kBuildWake;
    // Pending textures and the settling flag both keep show_nobody from freezing this picture too
    // early.
    booth.pending_textures = wake_booth(records.parts, records.riders, records.billboards, store);
    booth.textures_since.reset();
    booth.settling = true;
    booth.settle_since.reset();
    // Storing the key marks the build as done, so it comes after the last early return; the
    // member's GUID goes with it for a later freeze.
    booth.look = std::move(key);
    booth.party_guid = s.party_key;
}

}  // namespace

// Race 4 and female give the path ending in "TemporaryPortrait-Female-NightElf.blp". The list
// starts at race 1, hence the index of race minus one; a missing race, 0 or 9 gives the plain
// picture.
std::string player_portrait(std::optional<uint8_t> race, bool female) {
    static constexpr std::array<std::string_view, 8> kRaces{"Human",   "Orc",    "Dwarf", "NightElf",
                                                            "Scourge", "Tauren", "Gnome", "Troll"};
    if (!race || *race < 1 || *race > kRaces.size()) return std::string(kPlainPortrait);
    std::string path = "Interface\\CharacterFrame\\TemporaryPortrait-";
    path += female ? "Female" : "Male";
    path += '-';
    path += kRaces[*race - 1];
    path += ".blp";
    return path;
}

// The exact length check keeps "partypet1" from matching the prefix "party", so the order in which
// callers try the two prefixes does not matter. "party3" with "party" gives 3; "party5" gives
// none.
std::optional<size_t> slot_member(std::string_view slot, std::string_view prefix) {
    if (slot.size() != prefix.size() + 1 || !slot.starts_with(prefix)) return std::nullopt;
    const char digit = slot.back();
    if (digit < '1' || digit > '4') return std::nullopt;
    return size_t(digit - '0');
}

void sync_portraits(engine::Commands commands, engine::ResMut<Booths> booths, engine::ResMut<PortraitImages> portraits,
                    engine::ResMut<light::BoothLight> light, engine::Option<engine::Res<entities::Creatures>> creatures,
                    engine::Option<engine::Res<target::Selection>> selection, PortraitUnits units, DressedLook dressed,
                    engine::Option<engine::ResMut<quarnel_world::model_mat::MaterialStore>> materials,
                    engine::Local<PortraitMemo> memo,
                    BoothCameraPlaces cameras, engine::Option<engine::Res<creature_anim::AnimData>> anim_data,
                    engine::Option<engine::Res<net::motion::facing::InteractNpc>> npc, PartyBooths party) {
    if (test_mode(memo->test)) return;
    const Resolver resolver{units,
                            selection ? &(*selection).get() : nullptr,
                            npc ? &(*npc).get() : nullptr,
                            party.roster ? &(*party.roster).get() : nullptr,
                            party.index ? &(*party.index).get() : nullptr,
                            party.pet_bar ? &(*party.pet_bar).get() : nullptr,
                            party.names ? &(*party.names).get() : nullptr,
                            party.panes ? &(*party.panes).get() : nullptr,
                            party.loot ? &(*party.loot).get() : nullptr};
    const entities::Creatures* catalog = creatures ? &(*creatures).get() : nullptr;
    const creature_anim::AnimData* anims = anim_data ? &(*anim_data).get() : nullptr;
    BuildKit kit{commands, dressed, light, materials, cameras, party.palettes, catalog, anims};

    for (const std::string_view slot : kPortraitSlots) {
        const SlotUnit s = resolver.resolve(slot);
        Booth* found = booths.edit().find(slot);
        // A slot without a booth is passed over and nothing is published for it.
        if (!found) continue;
        Booth& booth = *found;
        if (!s.unit) {
            show_nobody(booth, slot, s, commands, portraits, party);
            continue;
        }
        const engine::Entity unit = *s.unit;
        const CollectedLook look = dressed.collect(unit);
        const auto net_item = units.net.get(unit);
        const net::NetEntity* net_entity = net_item ? &std::get<0>(*net_item) : nullptr;
        // The booth is left untouched here, so if the same look returns its key still matches and
        // no rebuild is needed.
        if (look.parts.empty()) {
            publish_portrait(portraits, slot, PortraitTexture{unit_texture(net_entity, resolver.fields_of(unit))});
            continue;
        }
        LookKey key = LookKey::build(look);
        // The member is compared as well as the look: two members who look alike still need a
        // rebuild, or the booth would later freeze the picture under the wrong GUID. Outside the
        // partyN slots both sides are empty.
        const bool current = booth.look == key && booth.party_guid == s.party_key;
        if (!current) rebuild(booth, slot, s, look, std::move(key), net_entity, kit);
        // Published even when rebuild had to wait, so the interface keeps drawing the booth's
        // present image meanwhile.
        publish_portrait(portraits, slot, PortraitImage{booth.image});
    }
}

}  // namespace quarnel_app::portrait
