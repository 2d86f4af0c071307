/*
 * Carries the state of a unit's auras onto what is drawn: translucency, tint and frozen animation.
 * For alpha, apply_aura_alpha evaluates the ramp in AuraNodes, author_descendants walks the unit's
 * hierarchy and author_part updates each part; billboard cards follow in a pass of their own,
 * matched by host. Tint goes to rig slots, from the nearest tinted entity up the parent chain or
 * from a probe colour that overrides it. Freezing pauses the animation players of a unit and its
 * mount, with AnimRateFreeze marking those to resume. The systems compare before writing, so
 * unchanged tags, materials and tint words are left alone.
 */
#include "quarnel_app/game/aura_visual/appliers.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ecs/entity_format.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lighting/interior/parts.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/model_mat/fade_systems.hpp"
#include "quarnel_world/model_mat/instance_tint.hpp"
#include "quarnel_world/model_mat/water_side.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::aura_visual {

namespace detail {

namespace mm = quarnel_world::model_mat;
using Mat3d = engine::MeshMaterial3d<mm::ModelMaterial>;
using quarnel_world::lighting::interior::InteriorLit;

// A fixed set that does not depend on the locale and, unlike std::isspace, is defined for negative
// char values.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<Rgb> read_tint_probe() {
    const auto text = quarnel_app::switches::tint_probe.var();
    return text ? parse_tint_probe(*text) : std::nullopt;
}
const engine::env::Once<std::optional<Rgb>> kTintProbe{&read_tint_probe};

// One model part: its tag's alpha and its material; true when it needs its interior light again.
bool author_part(engine::World& w, engine::Entity e, float alpha, float now) {
    const auto* mats = w.get<mm::FadeMaterials>(e);
    const auto* tag = w.get<engine::MeshTag>(e);
    const auto* material = w.get<Mat3d>(e);
    // Cards are left to the separate pass in apply_aura_alpha, which finds them by their host.
    if (!mats || !tag || !material || w.has<quarnel_world::billboard::BillboardCard>(e)) return false;
    // A part still waiting for its appear fade keeps both its tag and its material; its children
    // are walked all the same.
    if (w.has<mm::PendingAppearFade>(e)) return false;
    float own = 1.0f;
    if (const auto* fade = w.get<mm::RenderFade>(e)) own = mm::fade_alpha(fade->from, fade->to, fade->progress(now));
    const auto* anim = w.get<quarnel_world::doodad_anim::MatAnim>(e);
    // The part's own fade, its material animation and the aura multiply: 0.5 * 0.8 * 0.5 draws at
    // 0.2.
    const float drawn = own * (anim ? anim->value : 1.0f) * alpha;
    if (const uint32_t word = quarnel_world::mesh_tag::with_alpha(tag->v, drawn); word != tag->v) w.get_mut<engine::MeshTag>(e)->v = word;

    // The opaque threshold, not 1, picks the opaque material: the eased ramp back reaches the
    // threshold below 1, and the one restoring pass must put the opaque materials back.
    const auto* lit = w.get<InteriorLit>(e);
    // Only the aura's alpha decides here, not the product in drawn: a part halfway through its own
    // fade under an opaque aura does not ask for the faded material.
    mm::MaterialHandle choice =
        mm::fade_material(alpha < kOpaqueAlpha, *mats, lit, w.has<mm::FarSideOfWater>(e), w.res<mm::FarSideTwins>());
    if (material->h.id() == choice.id()) return false;
    w.get_mut<Mat3d>(e)->h = std::move(choice);
    // Interior light is asked for only on the switch back to an opaque material, and only for a
    // part that has such light.
    return alpha >= kOpaqueAlpha && lit;
}

void trace_clock_edge_line(const char* label, engine::Entity entity, const engine::AnimationPlayer& player) {
    std::string clips;
    for (const auto& [node, active] : player.playing_animations())
        clips += fmt::format("{}{}@{}", clips.empty() ? "" : " ", node, active.seek_time);
    quarnel_assets::trace::line("aur", fmt::format("{} rig={} clips=[{}]", label, entity, clips));
}

}  // namespace detail

// Reads a hexadecimal colour after stripping outer whitespace, leading '#' signs and one '+'. "
// #ff8000 " gives {255, 128, 0}; short text fills from the right, so "ff" gives {0, 0, 255}.
std::optional<Rgb> parse_tint_probe(std::string_view text) {
    while (!text.empty() && detail::is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && detail::is_space(text.back())) text.remove_suffix(1);
    while (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // std::from_chars accepts no plus sign, so one is taken off by hand; a second one makes the
    // text unreadable.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The whole text must be digits: "0xff" stops at the 'x' after reading 0 and is refused, as is
    // a value too large for 32 bits.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return Rgb{uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

std::optional<Rgb> tint_probe() { return detail::kTintProbe.get(); }

// Applies the alpha to the entity and everything below it, and returns the entities reached so
// that the caller can tell which cards belong to them.
std::set<engine::Entity> author_descendants(engine::World& w, engine::Entity entity, float alpha, float now) {
    std::set<engine::Entity> visited;
    std::vector<engine::Entity> reauthor;
    // Depth first with an explicit stack: a deep or looping hierarchy costs no native stack.
    std::vector<engine::Entity> stack{entity};
    while (!stack.empty()) {
        const engine::Entity e = stack.back();
        stack.pop_back();
        // An entity reached a second time is skipped, which is what ends the walk in a looping
        // hierarchy.
        if (!visited.insert(e).second) continue;
        if (detail::author_part(w, e, alpha, now)) reauthor.push_back(e);
        if (const auto* children = w.get<engine::Children>(e)) {
            const size_t first = stack.size();
            for (const engine::Entity child : *children) stack.push_back(child);
            std::reverse(stack.begin() + std::ptrdiff_t(first), stack.end());  // the first child is walked first
        }
    }
    // The parts are handed over in one append after the walk; without the resource the requests
    // are dropped.
    if (!reauthor.empty())
        if (auto* again = w.res_mut<quarnel_world::lighting::interior::InteriorReauthor>())
            again->list.insert(again->list.end(), reauthor.begin(), reauthor.end());
    return visited;
}

void apply_aura_alpha(engine::World& w) {
    namespace mm = detail::mm;
    const auto* clock = w.res<engine::FrameTime>();
    const float now = clock ? clock->elapsed_secs() : 0.0f;
    // The units are listed first because the loop below inserts components, which must not happen
    // while the query is being iterated.
    std::vector<engine::Entity> units;
    for (auto [e] : w.query<engine::Entity, engine::With<AuraNodes>>()) units.push_back(e);
    for (const engine::Entity unit : units) {
        const AuraNodes& seen = *w.get<AuraNodes>(unit);
        const float alpha = mm::fade_alpha(seen.fade_from, seen.fade_to, now - seen.fade_start);
        // Copied now because seen refers into the world and is not read again once the insert
        // below has run.
        const bool was_translucent = seen.translucent;
        if (seen.alpha_now != alpha) w.get_mut<AuraNodes>(unit)->alpha_now = alpha;
        if (const auto* fade = w.get<mm::ModelFade>(unit); !fade || fade->v != alpha) w.insert(unit, mm::ModelFade{alpha});
        // A unit that stays opaque stops here. A translucent one is walked every frame even if its
        // alpha stands still, so parts attached meanwhile and parts with fades of their own are
        // kept current.
        if (alpha >= kOpaqueAlpha && !was_translucent) continue;

        const std::set<engine::Entity> visited = author_descendants(w, unit, alpha, now);
        // New tag words are collected during the query and written after it, so no component is
        // borrowed for writing while the query reads it.
        std::vector<std::pair<engine::Entity, uint32_t>> cards;
        for (auto [e, card, tag, anim] : w.query<engine::Entity, const quarnel_world::billboard::BillboardCard&, const engine::MeshTag&,
                                                 engine::Opt<const quarnel_world::doodad_anim::MatAnim>>()) {
            if (!card.host || !visited.contains(*card.host)) continue;
            const uint32_t word = quarnel_world::mesh_tag::with_alpha(tag.v, alpha * (anim ? anim->value : 1.0f));
            if (word != tag.v) cards.emplace_back(e, word);
        }
        for (const auto& [e, word] : cards) w.get_mut<engine::MeshTag>(e)->v = word;
        // The first opaque frame still authors once, which puts the opaque materials back.
        const bool translucent = alpha < kOpaqueAlpha;
        if (translucent != was_translucent) w.get_mut<AuraNodes>(unit)->translucent = translucent;
    }
}

void apply_aura_tint(TintRigs rigs, TintLinks links, engine::Option<engine::ResMut<quarnel_world::model_mat::InstanceTints>> tints,
                     engine::Local<bool> reported) {
    const std::optional<Rgb> probe = tint_probe();
    size_t painted = 0;
    for (auto [e, skin] : rigs) {
        // Zero stands when no tint is found, so a slot whose tint has ended is overwritten instead
        // of keeping the old colour.
        uint32_t word = 0;
        if (probe) {
            word = tint_word((*probe)[0], (*probe)[1], (*probe)[2]);
        } else {
            // Climbs from the rig through its parents, looking at no more than kTintChain
            // entities. The nearest one with a tint wins, and of its list only the first entry
            // counts.
            engine::Entity at = e;
            for (int step = 0; step < kTintChain; ++step) {
                const auto link = links.get(at);
                if (!link) break;
                const auto& [_, nodes, parent] = *link;
                if (nodes && !nodes->tint.empty()) {
                    word = tint_word(nodes->tint.front().r, nodes->tint.front().g, nodes->tint.front().b);
                    break;
                }
                if (!parent) break;
                at = parent->e;
            }
        }
        // The slot is compared through the read access first; edit() is reached only for a
        // different word.
        if (tints && (*tints).get().word(skin.slot) != word) (*tints).edit().set(skin.slot, word);
        ++painted;
    }
    // Logged on the first run with a probe set, even if no rig was there to paint.
    if (probe && !*reported) {
        *reported = true;
        engine::log::info("tint probe: painted {} live rig slot(s)", painted);
    }
}

// Tests the trace switch before the clip list is put together, so an untraced edge builds no
// string.
void trace_clock_edge(const char* label, engine::Entity entity, const engine::AnimationPlayer& player) {
    if (quarnel_assets::trace::enabled_for("aur")) detail::trace_clock_edge_line(label, entity, player);
}

void apply_aura_anim_rate(RateUnits units, RatePlayers players, engine::Commands commands) {
    for (auto [unit, nodes, mount] : units) {
        const bool frozen = nodes.frozen();
        // A rider and its mount have separate players, so both must be stopped; an unmounted unit
        // leaves the second place empty.
        std::array<std::optional<engine::Entity>, 2> targets{unit, std::nullopt};
        if (mount) targets[1] = mount->mount;
        for (const auto& target : targets) {
            if (!target) continue;
            auto found = players.get(*target);
            if (!found) continue;
            auto& [e, player, freeze] = *found;
            if (frozen) {
                // Every frame, so that clips started during the freeze stand still too.
                if (!player->all_paused()) player.edit().pause_all();
                // The marker limits the trace to the first frozen frame, though the pause above is
                // checked every frame.
                if (!freeze) {
                    trace_clock_edge("freeze", e, *player);
                    commands.entity(e).try_insert(AnimRateFreeze{});
                }
            } else if (freeze) {
                // Only players carrying the marker are resumed, so one paused for another reason
                // on a unit that was never frozen stays paused.
                player.edit().resume_all();
                trace_clock_edge("thaw", e, *player);
                commands.entity(e).remove<AnimRateFreeze>();
            }
        }
    }
}

}  // namespace quarnel_app::aura_visual
