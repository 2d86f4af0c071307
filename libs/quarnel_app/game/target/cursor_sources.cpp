/*
 * Builds the ladder's inputs by copying plain settings and wrapping per-entity and per-GUID
 * lookups in closures. The closures hold this object and pointers into the player's store and the
 * template catalog, so the result is for use at once, while that data stays put. Optional
 * resources that are absent leave the defaults of CursorInputs standing.
 */
#include "quarnel_app/game/target/cursor_sources.hpp"

#include <algorithm>

#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::target::cursor_mode {

CursorInputs CursorSources::inputs() const {
    CursorInputs in;
    // Unless exactly one player entity is found, the position and both pointers stay empty, and
    // the ladder then answers with its default for whatever is hovered.
    const net::ObjectStore* player_store = nullptr;
    if (auto one = self.single()) {
        in.player_position = std::get<0>(*one).translation;
        player_store = &std::get<1>(*one);
        in.player = &player_store->fields;
    }
    if (approach) in.auto_interact = (*approach)->auto_interact;
    if (player) {
        in.possessed = (*player)->possessed;
        in.control_lost = (*player)->control_lost;
    }
    in.target = [this](engine::Entity e) -> std::optional<TargetView> {
        const auto row = targets.get(e);
        if (!row || !std::get<1>(*row)) return std::nullopt;
        // The animation's local state stands in for the replicated one while it carries one.
        const auto* anim = std::get<2>(*row);
        return TargetView{std::get<0>(*row).translation, &std::get<1>(*row)->fields,
                          anim ? anim->wire_state : std::nullopt};
    };
    // The pointer is captured by value because `in` is a local that is returned; a closure
    // referring to `in` itself could be left dangling.
    const lock::ObjectFields* viewer = in.player;
    in.can_interact = [this, viewer](const lock::ObjectFields& u) {
        return relations::can_interact(&u, reaction.faction_catalog(), reaction.standings(), viewer);
    };
    in.can_attack = [this, viewer](const lock::ObjectFields& u) {
        return relations::can_attack(&u, reaction.faction_catalog(), reaction.standings(), viewer);
    };
    in.go_reaction = [this, player_store](const lock::ObjectFields& o) {
        const auto* factions = reaction.faction_catalog();
        return hover::go_reaction(factions ? &factions->catalog : nullptr, o.gameobject_faction(), player_store);
    };
    const go_templates::GameObjectTemplates* catalog = templates ? &(*templates).get() : nullptr;
    in.go_template = [catalog](uint64_t guid) { return catalog ? catalog->get(guid) : nullptr; };
    in.own_channel = [viewer](uint64_t guid) { return viewer && viewer->unit_channel_object() == guid; };
    // Without a meeting stone resource the queued area is passed on as 0.
    const uint32_t queued_area = stone ? (*stone)->area : 0;
    in.queued_stone = [catalog, queued_area](uint64_t guid) {
        return hover::queued_stone(catalog ? catalog->get(guid) : nullptr, queued_area);
    };
    in.locks = locks.lock_catalog();
    in.lock_types = locks.lock_type_catalog();
    in.lock_inputs = locks.lock_inputs(actions ? &(*actions)->known_spells : nullptr, viewer);
    in.quest_status = [this](uint64_t guid) -> std::optional<uint8_t> {
        const std::optional<uint32_t> status = quest ? (*quest)->status(guid) : std::nullopt;
        if (!status) return std::nullopt;
        // The clamp comes before the narrowing: a status of 256 would otherwise become 0 and fail
        // the ladder's test for at least 2, whereas clamped it is 255 and passes.
        return uint8_t(std::min<uint32_t>(*status, 0xff));
    };
    if (loot_config) in.auto_loot = (*loot_config)->auto_loot_default;
    if (input) {
        using engine::platform::KeyCode;
        in.shift = (*input)->keys.pressed(KeyCode::ShiftLeft) || (*input)->keys.pressed(KeyCode::ShiftRight);
    }
    if (latch) in.loot_latch = (*latch)->guid;
    if (learned) {
        in.knows_skinning = (*learned)->skinning.has_value();
        in.knows_insignia = (*learned)->insignia.has_value();
    }
    return in;
}

}  // namespace quarnel_app::target::cursor_mode
