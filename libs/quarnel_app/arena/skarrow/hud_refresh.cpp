/*
 * Carries the run's state into the interface nodes and turns keys and clicks into phase changes.
 * Most values are compared with what a node or material already holds and written only when they
 * differ, so change detection stays quiet on idle frames. Icon rows are rebuilt only when the
 * loadout revision moves; the new nodes are then textured once and marked done, and their sweeps
 * follow the ability timers. Keys and buttons do not switch the phase directly but request the
 * next one. The plain functions at the top hold the arithmetic and the systems below apply it.
 */
#include "quarnel_app/arena/skarrow/hud_refresh.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/arena/skarrow/abilities.hpp"
#include "quarnel_app/game/skarrow/fill.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_app/arena/skarrow/hud_layout.hpp"
#include "quarnel_app/arena/skarrow/hud_text.hpp"
#include "quarnel_app/arena/skarrow/menu.hpp"
#include "quarnel_app/arena/skarrow/mobility.hpp"
#include "quarnel_app/arena/skarrow/panels.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::skarrow::hud {

namespace refresh_detail {

// A template because the fields of the text set are queries of different types. A query without
// matches does nothing, so a missing text is no error.
template <class Q>
void put_all(Q& query, std::string_view s) {
    for (auto [t] : query) put_text(t, s);
}

template <class Q>
void write_all(Q& query, std::string_view s) {
    for (auto [t] : query) write_text(t, s);
}

// A percent width clamped to 0 … 100 (NaN gives 0), written only when it differs.
void put_width(engine::Mut<engine::Node>& node, float percent) {
    // Written as a negated test because every comparison with NaN is false. Callers rely on it
    // when they divide: 0 experience of a need of 0 gives NaN and shows as an empty bar.
    if (!(percent > 0.0f)) percent = 0.0f;
    percent = std::min(percent, 100.0f);
    const engine::Val w = engine::Val::percent(percent);
    // Reads first and asks for write access only on a difference, since write access is what marks
    // the node as changed.
    if (node.get().width != w) node.edit().width = w;
}

void put_visibility(engine::Mut<engine::Visibility>& v, engine::Visibility to) {
    if (v.get() != to) v.set(to);
}

// The half-away-from-zero rounding the plate's lengths use.
float r(float v) { return std::round(v); }

// The colour of a hovered or pressed panel button.
glm::vec4 lit() { return glue::widgets::srgb(0.36f, 0.12f, 0.06f, 0.98f); }

// Queues the despawn of a row's old slots; the slots spawned after it in the same queue stay.
void clear_row(engine::Commands& commands, engine::Entity row) {
    // The children are copied into a vector before the loop, because despawning a child alters the
    // list being walked. The row itself may be gone by the time the queue runs, hence the check.
    commands.queue([row](engine::World& w) {
        if (!w.alive(row)) return;
        if (const auto* kids = w.get<engine::Children>(row))
            for (engine::Entity child : kids->to_vector()) engine::despawn_recursive(w, child);
    });
}

// The cursor clamped to the bag: its last find, 0 for an empty bag.
std::size_t clamp_to_bag(const Run& run, std::size_t cursor) {
    // With three finds a cursor of 3 becomes 2. The empty bag is handled apart because its size
    // minus 1 would wrap round to a huge number.
    return run.bag.empty() ? 0 : std::min(cursor, run.bag.size() - 1);
}

}  // namespace refresh_detail

// A quadratic in the levels gained since level 1: level 1 needs the base alone, and level 3 needs
// base + 2 * step + 4 * curve. Level 0 counts as level 1, so the subtraction cannot go below zero.
float xp_need(const Run& run) {
    const float n = run.level == 0 ? 0.0f : static_cast<float>(run.level - 1);
    return run.xp_base + run.xp_step * n + run.xp_curve * n * n;
}

// Drops the fraction. NaN and negative values give 0 and large ones the highest 32-bit number,
// because converting a float outside the integer's range is undefined in C++.
std::uint32_t whole(float v) {
    if (!(v > 0.0f)) return 0;
    // As a float this constant rounds to 4294967296, so every value that passes the test does fit.
    if (v >= 4294967295.0f) return 4294967295u;
    return static_cast<std::uint32_t>(v);
}

// 754.9 seconds become 754 and read 12:34. Minutes are not folded into hours: 6000 seconds read
// 100:00.
std::string clock_text(float seconds) {
    const std::uint32_t s = whole(seconds);
    return fmt::format("{:02}:{:02}", s / 60, s % 60);
}

// Races count from 1, so 4 is NAMES[3], Night Elf. 0 and numbers above 8 give the question mark
// and never reach the array.
std::string_view race_name(std::uint8_t race) {
    static constexpr std::array<std::string_view, 8> NAMES{"Human", "Orc",    "Dwarf", "Night Elf",
                                                           "Undead", "Tauren", "Gnome", "Troll"};
    return race >= 1 && race <= 8 ? NAMES[race - 1] : std::string_view("?");
}

// The run's class and difficulty must both be set, as they are read without a check. refresh_hud
// calls this in whatever phase it runs, not just after a run has ended.
std::string stats_line(const Run& run, const Selection& selection) {
    return fmt::format("{} {} in {} on {}   \u2014   press Enter to play again", race_name(run.race), run.class_->name,
                       selection.map_def().name, run.difficulty->name);
}

// Only the recharge is carried into otherwise default stats, because only the cooldown of the
// resulting cast is used.
float ability_cooldown(const Run& run, const Owned& owned, float recharge) {
    HeroStats s;
    s.recharge = recharge;
    // The cast's own rule, so the sweep is full right after each cast.
    return abilities::cast_of(owned, s, run, 0.0f).cooldown;
}

// The share of the cooldown still to run: 3 seconds left of 12 give 0.25. A cooldown of 0 with
// time left gives infinity, which the clamp brings to 1. With no time left it gives NaN, which the
// clamp would let through, so that is turned into 0 first.
float ability_sweep(const Run& run, const Owned& owned, float recharge) {
    const float c = ability_cooldown(run, owned, recharge);
    const float f = owned.timer / c;
    return std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 1.0f);
}

// The floor of 0.01 keeps a cooldown of 0 from dividing by zero. 5 seconds left of 20 give 0.25.
float mobility_sweep(float cooldown_left, float cooldown) {
    const float f = cooldown_left / std::max(cooldown, 0.01f);
    return std::clamp(std::isnan(f) ? 0.0f : f, 0.0f, 1.0f);
}

// Takes feet and viewport in logical pixels and answers interface px. Lengths are rounded before
// the division by the interface scale, so they come out as whole logical pixels once that scale is
// applied again.
PlateLayout plate_layout(glm::vec2 feet, glm::vec2 viewport, float ui_scale) {
    using refresh_detail::r;
    const float d = std::hypot(viewport.x, viewport.y);
    // Up to a diagonal of 1280 the plate grows with the view, beyond it at half the rate: a 1600
    // by 1200 view has a diagonal of 2000 and z = 1280 + 360 = 1640.
    const float z = d <= 1280.0f ? d : 1280.0f + (d - 1280.0f) * 0.5f;
    const float s = ui_scale > 0.0f ? ui_scale : 1.0f;
    // A 1024 by 768 view has z = 1280, which gives w = 128, h = 32 and b = 32 - 4 - 9 = 19, the
    // distance of the health bar from the frame's top.
    const float w = r(0.1f * z);
    const float h = r(0.025f * z);
    const float b = h - r(0.003125f * z) - r(0.007025f * z);
    PlateLayout p;
    p.frame_left = (feet.x - w / 2.0f) / s;
    // Subtracting b here and adding it again as the bar's top puts the health bar, not the frame,
    // at a fixed distance below the feet. With z = 1280 the frame starts at feet.y + 5 - 19 + 2
    // and the bar therefore at feet.y + 7.
    p.frame_top = (feet.y + r(0.004f * z) - b + 2.0f) / s;
    p.frame_width = w / s;
    p.frame_height = h / s;
    p.bar_left = r(0.0031f * z) / s;
    p.bar_top = b / s;
    p.bar_width = r(0.0804f * z) / s;
    p.bar_height = r(0.007025f * z) / s;
    // The seat is a point measured back from the frame's lower right corner: with z = 1280 it is
    // at 128 - 12 = 116 and 32 - 9 = 23. The level number is centred on it.
    p.seat_left = (w - r(0.0092f * z)) / s;
    p.seat_top = (h - r(0.0071f * z)) / s;
    // The limit of 32 applies to logical pixels, before the interface scale is taken out.
    p.level_size = std::min(r(0.0086f * z), 32.0f) / s;
    return p;
}

// Answers true when the bag is to be closed. The order matters: moves first, then the clamp, then
// the equips, so that confirm acts on the find the cursor has reached in this frame.
bool bag_keys(const input::Actions& actions, Run& run, std::size_t& cursor) {
    using input::MenuKind;
    for (const input::MenuCommand& c : actions.menu_commands) {
        if (c.kind == MenuKind::Up || c.kind == MenuKind::Left) {
            if (cursor > 0) --cursor;
        } else if (c.kind == MenuKind::Down || c.kind == MenuKind::Right) {
            // May run past the end here; the clamp after the loop brings it back.
            ++cursor;
        }
    }
    cursor = refresh_detail::clamp_to_bag(run, cursor);
    // Digits are zero-based places in the bag. The size is read anew for each one because an equip
    // can shrink the bag, so a later digit may no longer have a find: with three finds, digit 3
    // does nothing.
    for (std::uint8_t k = 0; k < Run::kBagSize; ++k)
        if (std::ranges::find(actions.digits, k) != actions.digits.end() && run.bag.size() > k) (void)run.equip(k);
    // Confirm is ignored in a frame that also has a digit, so one frame does not equip by both.
    // The cursor is tested again because the bag may be empty.
    if (actions.confirm && actions.digits.empty() && cursor < run.bag.size()) (void)run.equip(cursor);
    if (actions.toggle_bag || actions.back) {
        // The next opening starts at the first find.
        cursor = 0;
        return true;
    }
    return false;
}

void refresh_hud(engine::Commands commands, engine::Res<engine::VirtualTime> time,
                 engine::Res<engine::State<Phase>> phase, engine::ResMut<Run> run, engine::Res<Selection> selection,
                 HudTexts texts, engine::Query<engine::Mut<engine::Node>, engine::With<XpFill>> xp_fill, HudRows rows) {
    using namespace refresh_detail;
    // Read access for the whole function; the run is opened for writing only while a banner is up.
    // Being a reference, it also sees those writes.
    const Run& now = run.get();
    const float need = xp_need(now);
    // 30 experience of a need of 120 gives a width of 25 percent. Overfull or invalid values are
    // left to put_width.
    for (auto [node] : xp_fill) put_width(node, now.xp / need * 100.0f);
    put_all(texts.xp, fmt::format("XP {} / {}", whole(now.xp), whole(need)));
    write_all(texts.level, fmt::format("Level {}", now.level));
    write_all(texts.timer, clock_text(now.clock));
    write_all(texts.kills, fmt::format("Kills {}", now.kills));
    put_all(texts.rung, now.difficulty->name);

    // Empty unless a banner has time left, and written below in either case, so an expired banner
    // also clears its text.
    std::string banner;
    if (now.banner) {
        // Counting down needs write access, so a run with a banner is marked as changed on each of
        // these frames. The text is copied out, since the banner may be dropped. One with an empty
        // text is dropped at once.
        Banner& b = *run.edit().banner;
        b.seconds -= time->delta_secs();
        if (b.seconds > 0.0f && !b.text.empty()) {
            banner = b.text;
        } else {
            run.edit().banner.reset();
        }
    }
    // The cards cover the field: the banner waits with its time left.
    if (phase->current == Phase::LevelUp) banner.clear();
    put_all(texts.banner, banner);

    put_all(texts.over_title, now.won ? "Victory!" : "You have fallen");
    put_all(texts.over_stats, stats_line(now, *selection));

    // Whatever must be kept up to date on every run belongs above this return. Code that changes
    // abilities, passives or ranks has to move loadout_rev, or the rows keep showing the old
    // slots.
    if (rows.built->revision == now.loadout_rev) return;
    rows.built->revision = now.loadout_rev;
    // Falls back to the built-in path when no HudFont has been inserted.
    const std::string font = rows.font ? (*rows.font)->font : std::string(FRIZQT);
    for (auto [row] : rows.ability) {
        // The clearing has to be queued before the spawning, as it removes whatever children the
        // row has when it runs.
        clear_row(commands, row);
        spawn_icon_slots(commands, row, SlotRow::Abilities, now, font);
    }
    for (auto [row] : rows.passive) {
        clear_row(commands, row);
        spawn_icon_slots(commands, row, SlotRow::Passives, now, font);
    }
}

void fill_icons(engine::Commands commands,
                engine::Query<engine::Entity, engine::Mut<engine::ImageNode>, const SpellIcon&, engine::Without<IconDone>> icons,
                engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images, engine::Local<IconCache> cache) {
    // Without game data nothing is marked, so the nodes fill once it comes.
    if (!spells || !assets || !images) return;
    // The filter leaves out nodes already marked, so each is handled once unless its mark is taken
    // away, which refresh_mobility does when the spell changes.
    for (auto [e, image, icon] : icons) {
        std::optional<engine::Handle<engine::Image>> handle;
        // The cache is keyed by spell, so a rebuilt row gets its known icons without another
        // look-up of record and texture.
        if (auto it = cache->icons.find(icon.spell); it != cache->icons.end()) {
            handle = it->second;
        } else {
            // A spell without a record, or a record without an icon, shows the question mark
            // picture.
            const auto* record = (*spells)->get(icon.spell);
            const std::string path =
                record && record->icon ? *record->icon : std::string(QUESTION_MARK);
            handle = (*assets).edit().sprite_texture(path + ".blp", (*images).edit());
            // Only a successful load is remembered; another node with the same spell tries again.
            if (handle) cache->icons.emplace(icon.spell, *handle);
        }
        if (handle) {
            engine::ImageNode& node = image.edit();
            node.image = *handle;
            node.colour = glm::vec4(1.0f);
        }
        // Marked even if the load failed. That node then keeps the look it had and is not tried
        // again every frame.
        commands.entity(e).insert(IconDone{});
    }
}

void fill_art(engine::Commands commands,
              engine::Query<engine::Entity, engine::Mut<engine::ImageNode>, const UiArt&, engine::Without<ArtDone>> art,
              engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> assets,
              engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images) {
    if (!assets || !images) return;
    for (auto [e, image, ui] : art) {
        // Marked before the load, so missing art is reported once per node and not on every frame.
        commands.entity(e).insert(ArtDone{});
        const auto handle = (*assets).edit().sprite_texture(ui.path, (*images).edit());
        if (!handle) {
            engine::log::warn("skarrow: no UI art {}", ui.path);
            continue;
        }
        engine::ImageNode& node = image.edit();
        // Turns the uv range into a rectangle in texels, for which the loaded size is needed. On a
        // texture 256 high, v from 203/256 to 213/256 becomes rows 203 to 213. Taking the smaller
        // and larger value keeps the rectangle in order even if a pair is swapped. Without the
        // image no rectangle is set.
        if (const engine::Image* loaded = (*images).get().get(*handle)) {
            const glm::vec2 size(loaded->size());
            const auto [u0, u1, v0, v1] = ui.uv;
            node.rect = engine::URect{{std::min(u0, u1) * size.x, std::min(v0, v1) * size.y},
                                      {std::max(u0, u1) * size.x, std::max(v0, v1) * size.y}};
        }
        // Picture and tint are set together, which ends the transparent state spawn_art gave the
        // node.
        node.image = *handle;
        node.colour = ui.tint;
    }
}

void update_cooldown_sweeps(engine::Res<Run> run,
                            engine::Query<const AbilitySweep&, const engine::MaterialNode<SweepUiMaterial>&> sweeps,
                            engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> materials) {
    if (!materials) return;
    // The same for all abilities, so the stats are worked out once and not per slot.
    const float recharge = run->stats().recharge;
    for (auto [at, material] : sweeps) {
        // After the ability list has shrunk, slots of the old row can still exist until the queued
        // clearing has run; their index would reach past the end.
        if (at.index >= run->abilities.size()) continue;
        const float sweep = ability_sweep(*run, run->abilities[at.index], recharge);
        // Looks at the material through read access first, so the store is opened for writing only
        // when a sweep has really moved.
        const SweepUiMaterial* m = (*materials).get().get(material.h);
        if (!m || m->sweep == sweep) continue;
        if (SweepUiMaterial* w = (*materials).edit().get_mut(material.h)) w->sweep = sweep;
    }
}

void refresh_mobility(engine::Res<Run> run, engine::Commands commands,
                      engine::Query<engine::Mut<engine::Node>, engine::With<MobilitySlot>> slot,
                      engine::Query<engine::Entity, engine::Opt<const SpellIcon>, engine::With<MobilityIcon>> icon,
                      engine::Query<const engine::MaterialNode<SweepUiMaterial>&, engine::With<MobilitySweep>> sweep,
                      engine::Option<engine::ResMut<engine::Assets<SweepUiMaterial>>> materials) {
    // Null means the run has no mobility ability. The slot is then taken out of the layout and the
    // rest is skipped.
    const MobilityDef* mobility = run->mobility();
    const engine::Display display = mobility ? engine::Display::Flex : engine::Display::None;
    for (auto [node] : slot)
        if (node.get().display != display) node.edit().display = display;
    if (!mobility) return;
    if (auto one = icon.single()) {
        const auto [e, spell] = *one;
        // The first time there is no SpellIcon, later one that may name another spell. Removing
        // the done mark is what makes fill_icons take the node up again; a new SpellIcon alone
        // would be passed over.
        if (!spell || spell->spell != mobility->spell) {
            commands.entity(e).remove<IconDone>();
            commands.entity(e).insert(SpellIcon{mobility->spell});
        }
    }
    if (!materials) return;
    // Finds nothing if the sweep got no material, which happens when the store was not there as
    // attach_sweep ran.
    if (auto one = sweep.single()) {
        const auto& [material] = *one;
        const float value = mobility_sweep(run->mobility_cooldown, mobility->cooldown);
        const SweepUiMaterial* m = (*materials).get().get(material.h);
        if (m && m->sweep != value)
            if (SweepUiMaterial* w = (*materials).edit().get_mut(material.h)) w->sweep = value;
    }
}

// Runs its loop only when the bar's interaction has changed. Hovered and pressed both show the
// text, and it is shown as inherited so that it still disappears with a hidden HUD.
void xp_hover(engine::Query<const engine::Interaction&, engine::With<XpBar>, engine::Changed<engine::Interaction>> bars,
              engine::Query<engine::Mut<engine::Visibility>, engine::With<XpText>> texts) {
    for (auto [state] : bars) {
        const engine::Visibility to =
            state == engine::Interaction::None ? engine::Visibility::Hidden : engine::Visibility::Inherited;
        for (auto [v] : texts) refresh_detail::put_visibility(v, to);
    }
}

void hero_plate(engine::Res<Run> run, engine::Option<engine::Res<engine::UiScale>> scale,
                engine::Query<const engine::Transform&, engine::With<hero::Hero>> heroes,
                engine::Query<const engine::Transform&, const engine::Camera&, const engine::Projection&,
                              engine::With<quarnel_world::view::WorldCamera>>
                    cameras,
                engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows, PlateNodes plate) {
    using namespace refresh_detail;
    // Answers the hero's position on screen and the viewport's size, both in logical pixels, or
    // nothing when the plate cannot be placed. Exactly one hero and one world camera are required.
    auto place = [&]() -> std::optional<std::pair<glm::vec2, glm::vec2>> {
        auto hero = heroes.single();
        auto cam = cameras.single();
        if (!hero || !cam) return std::nullopt;
        const auto& [transform, camera, projection] = *cam;
        const engine::platform::Window* window = nullptr;
        if (auto w = windows.single()) window = &std::get<0>(*w);
        // The camera's own viewport takes precedence over the window's size. With neither, the
        // size stays 0 and the plate is hidden by the test below, which also covers a window of no
        // size.
        glm::uvec2 physical{0};
        if (camera.viewport) {
            physical = camera.viewport->size;
        } else if (window) {
            physical = window->physical;
        }
        const float factor = window ? window->scale() : 1.0f;
        if (physical.x == 0 || physical.y == 0 || !(factor > 0.0f)) return std::nullopt;
        const auto at = engine::world_to_viewport(projection.clip_from_view(), transform.matrix(),
                                                  glm::uvec4(0, 0, physical.x, physical.y),
                                                  std::get<0>(*hero).translation);
        if (!at) return std::nullopt;
        // The projection works in physical pixels, so both results are divided by the factor: 2560
        // by 1440 at a factor of 2 becomes 1280 by 720.
        return std::pair{*at / factor, glm::vec2(physical) / factor};
    };
    const auto where = place();
    for (auto [node, vis] : plate.frame) {
        // The frame is updated even without a position, because that is when it has to be hidden.
        put_visibility(vis, where ? engine::Visibility::Inherited : engine::Visibility::Hidden);
        if (!where) continue;
        const PlateLayout p = plate_layout(where->first, where->second, scale ? (*scale)->v : 1.0f);
        // Works on a copy, so the node's other settings are kept and a hero standing still on
        // screen causes no write.
        engine::Node n = node.get();
        n.left = engine::Val::px(p.frame_left);
        n.top = engine::Val::px(p.frame_top);
        n.width = engine::Val::px(p.frame_width);
        n.height = engine::Val::px(p.frame_height);
        node.set_if_neq(n);
    }
    if (!where) return;
    const PlateLayout p = plate_layout(where->first, where->second, scale ? (*scale)->v : 1.0f);
    for (auto [node] : plate.bar) {
        engine::Node n = node.get();
        n.left = engine::Val::px(p.bar_left);
        n.top = engine::Val::px(p.bar_top);
        n.width = engine::Val::px(p.bar_width);
        n.height = engine::Val::px(p.bar_height);
        node.set_if_neq(n);
    }
    const HeroStats stats = run->stats();
    for (auto [node] : plate.fill) put_width(node, run->health / stats.max_health * 100.0f);
    // The shield is measured against the maximum health, like the fill below it: 50 points with
    // 200 health cover 25 percent. A shield whose time is up counts as 0 even if points are left.
    for (auto [node] : plate.shield)
        put_width(node, run->shield_time > 0.0f ? run->shield / stats.max_health * 100.0f : 0.0f);
    for (auto [node] : plate.seat) {
        engine::Node n = node.get();
        n.left = engine::Val::px(p.seat_left);
        n.top = engine::Val::px(p.seat_top);
        node.set_if_neq(n);
    }
    const std::string level = std::to_string(run->level);
    for (auto [text, font] : plate.level) {
        put_text(text, level);
        // The size follows the view like the rest of the plate and is compared first, so the font
        // is written only when it changes.
        if (font.get().font_size != p.level_size) font.edit().font_size = p.level_size;
    }
}

// One step per run of the system: the branch is chosen by the current phase, and a request made
// here does not alter it within the same call.
void keys(engine::Res<input::Actions> actions, engine::Res<engine::State<Phase>> phase,
          engine::ResMut<engine::NextState<Phase>> next, engine::ResMut<Run> run, engine::ResMut<Selection> selection,
          engine::Option<engine::ResMut<BagCursor>> cursor) {
    const input::Actions& a = *actions;
    switch (phase->current) {
        case Phase::Menu:
            // If start_run answers false, the menu stays open.
            if (a.confirm && start_run(*run, *selection)) next->set(Phase::Playing);
            break;
        case Phase::Playing:
            // The bag key wins over back when both come in one frame.
            if (a.toggle_bag) {
                next->set(Phase::Bag);
            } else if (a.back) {
                next->set(Phase::Paused);
            }
            break;
        case Phase::Bag: {
            // The clamp comes after the frame's moves, so a cursor an equip left one past the end
            // steps back from there; a frame without bag keys only clamps it. The cursor is written
            // only when it moves, and only a frame that moves, equips or leaves touches the run, so
            // quiet frames stay unmarked.
            if (a.menu_commands.empty() && a.digits.empty() && !a.confirm && !a.toggle_bag && !a.back) {
                if (cursor) {
                    const std::size_t index = (*cursor).get().index;
                    const std::size_t clamped = refresh_detail::clamp_to_bag(run.get(), index);
                    if (clamped != index) (*cursor).edit().index = clamped;
                }
                break;
            }
            // Without the cursor resource each frame starts from 0 and the move is not kept, but
            // equipping and closing still work.
            std::size_t at = cursor ? (*cursor).get().index : 0;
            if (bag_keys(a, *run, at)) next->set(Phase::Playing);
            if (cursor && (*cursor).get().index != at) (*cursor).edit().index = at;
            break;
        }
        case Phase::Paused:
            if (a.back) next->set(Phase::Playing);
            break;
        case Phase::GameOver:
            if (a.confirm) next->set(Phase::Menu);
            break;
        // These keys do nothing while the cards are up.
        case Phase::LevelUp:
            break;
    }
}

// Sees a button only when its interaction has changed, so holding it down acts once.
void buttons(engine::Query<const engine::Interaction&, const UiAction&, const BaseColor&, engine::Mut<engine::BackgroundColor>,
                           engine::Changed<engine::Interaction>>
                 pressed,
             engine::Res<engine::State<Phase>> phase, engine::ResMut<engine::NextState<Phase>> next,
             engine::MessageWriter<engine::AppExit> exit) {
    const Phase now = phase->current;
    // The actions are checked against the phase, so a press that arrives in another phase changes
    // the button's colour and nothing else. Resume is stricter and works from the pause alone.
    const bool panel = now == Phase::Paused || now == Phase::GameOver;
    for (auto [state, action, base, background] : pressed) {
        // Hovered and pressed share the lit colour; leaving the button brings back its own base
        // colour.
        const glm::vec4 colour = state == engine::Interaction::None ? base.colour : refresh_detail::lit();
        background.set_if_neq(engine::BackgroundColor{colour});
        if (state != engine::Interaction::Pressed) continue;
        switch (action) {
            case UiAction::Resume:
                if (now == Phase::Paused) next->set(Phase::Playing);
                break;
            case UiAction::ToMenu:
                if (panel) next->set(Phase::Menu);
                break;
            case UiAction::Quit:
                if (panel) exit.write(engine::AppExit::success());
                break;
        }
    }
}

engine::SystemConfigs make_refresh_hud() { return engine::system<&refresh_hud>("skarrow::hud::refresh_hud"); }
engine::SystemConfigs make_fill_icons() { return engine::system<&fill_icons>("skarrow::hud::fill_icons"); }
engine::SystemConfigs make_fill_art() { return engine::system<&fill_art>("skarrow::hud::fill_art"); }
engine::SystemConfigs make_update_cooldown_sweeps() {
    return engine::system<&update_cooldown_sweeps>("skarrow::hud::update_cooldown_sweeps");
}
engine::SystemConfigs make_refresh_mobility() { return engine::system<&refresh_mobility>("skarrow::hud::refresh_mobility"); }
engine::SystemConfigs make_xp_hover() { return engine::system<&xp_hover>("skarrow::hud::xp_hover"); }
engine::SystemConfigs make_hero_plate() { return engine::system<&hero_plate>("skarrow::hud::hero_plate"); }
engine::SystemConfigs make_keys() { return engine::system<&keys>("skarrow::hud::keys"); }
engine::SystemConfigs make_buttons() { return engine::system<&buttons>("skarrow::hud::buttons"); }

}  // namespace quarnel_app::skarrow::hud
