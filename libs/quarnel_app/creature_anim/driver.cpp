/*
 * Chooses and starts the animation each unit shows in a frame. drive_animations first reads the
 * frame's messages into maps keyed by unit, then walks the animated units, and last writes out the
 * sheath swaps gathered on the way. For a living unit it merges movement and server fields, plays
 * requested one-shots, lets mode::run settle the base animation, then handles overlays, wounds and
 * the weapon state. AnimDriver carries a unit's state between frames and DriveMemory holds the
 * message cursors. The numbered steps depend on their order, since later ones compare against
 * values saved earlier.
 */
#include "quarnel_app/creature_anim/driver.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/switches.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/creature_anim/base_mode.hpp"
#include "quarnel_app/creature_anim/select.hpp"
#include "quarnel_app/creature_anim/spell_visual.hpp"
#include "quarnel_app/creature_anim/swing.hpp"
#include "quarnel_app/dressing/sheath.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/net/motion/facing.hpp"
#include "quarnel_app/net/motion/modes.hpp"
#include "quarnel_app/net/motion/remote.hpp"
#include "quarnel_app/net/motion/spline.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/sound/emote.hpp"
#include "quarnel_app/ui_loot/state.hpp"

namespace quarnel_app::creature_anim::driver {

namespace {

const engine::log::Target kLog{"quarnel_app::creature_anim::driver"};
using quarnel_app::net::ObjectStore;

bool read_anim_cost() { return engine::switches::anim_cost.equals("1"); }
const engine::env::Once<bool> kAnimCost(&read_anim_cost);

// Attack animation ids indexed by the second number of a weapon's ItemKind: index 15 gives 85,
// index 6 gives 19. swing_attack checks the index against the table size first.
constexpr std::array<uint16_t, 21> kAttack = {17, 18, 16, 16, 17, 18, 19, 17, 18, 16, 19,
                                              17, 18, 16, 17, 85, 16, 19, 16, 16, 19};
// Parry animation ids with the same index as kAttack. A zero means the weapon has no parry, and
// the table is shorter, so indices 18 to 20 can attack but have no parry either.
constexpr std::array<uint16_t, 18> kParry = {21, 22, 0, 0, 21, 22, 23, 21, 22, 0, 23, 21, 22, 20, 21, 21, 0, 23};

// An empty hand is no weapon. A true result also proves the optional is set, which is why callers
// dereference it right after this test.
bool is_weapon(const std::optional<ItemKind>& k) { return k && k->first == kWeaponClass; }

// One animation waiting to be played. A swing carries hit_info and gets its animation id only at
// step 16, when the wielded weapons are looked up; other requests bring their id along. seq gives
// the order across both sorts.
struct Request {
    bool swing = false;
    uint32_t hit_info = 0;
    uint16_t id = 0;
    bool armed = false;
    uint64_t seq = 0;
};

// Reads the messages this cursor has not seen yet; the cursor sits in DriveMemory and so outlives
// the frame. A world without this message resource yields an empty list. The result holds
// pointers, not copies.
template <class M>
std::vector<const M*> take(engine::World& w, engine::MessageCursor& cursor) {
    const auto* m = w.res<engine::Messages<M>>();
    if (!m) return {};
    return m->read(cursor);
}

std::string mode_text(const Mode& m) {
    // Cuts the wrapper off the text of a set special by dropping five characters in front and one
    // behind: the ten characters of Some(Jump) give the four from index 5, Jump. A text shorter
    // than five characters would make substr throw.
    const auto sp = [](const Special& s) { return special_text(s).substr(5, special_text(s).size() - 6); };
    switch (m.kind) {
        case Mode::Kind::Gait: return "Gait";
        case Mode::Kind::Entering: return fmt::format("Entering({})", sp(m.special));
        case Mode::Kind::Looping: return fmt::format("Looping({})", sp(m.special));
        case Mode::Kind::Exiting: return fmt::format("Exiting({}, {})", sp(m.special), m.id);
        case Mode::Kind::Land: return fmt::format("Land {{ id: {}, flags: {} }}", m.id, m.flags);
        case Mode::Kind::Swing: return fmt::format("Swing {{ id: {}, under: {} }}", m.id, special_text(m.under));
    }
    return "?";
}

// Without a NetCommands resource nothing is sent, and the result of the send is ignored. Both
// callers test for the local player first, so no other unit's weapon state is reported.
void send_sheath(engine::World& w, uint8_t state) {
    if (auto* net = w.res_mut<quarnel_app::net::NetCommands>())
        (void)net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::SetSheathed>(uint32_t(state)));
}

// Takes the x axis for the whole scale, so it expects uniform scaling. A missing transform counts
// as 1.
float scale_of(const engine::Transform* t) { return t ? t->scale.x : 1.0f; }

// Copies the spline's points into the caller's buffer, replacing what was there. Since the units
// of a frame share one buffer, a result is good only for the unit it was made for.
std::optional<select::PathView> path_of(const quarnel_app::net::motion::spline::Spline* s, std::vector<std::array<float, 3>>& buffer) {
    if (!s) return std::nullopt;
    buffer.assign(s->points.begin(), s->points.end());
    return select::PathView{buffer, std::chrono::duration<double>(s->duration).count(), true};
}

}  // namespace

bool anim_cost_enabled() { return kAnimCost.get(); }

// Bit 0x4 of hit_info picks the off hand. A weapon numbered 15 gives 88 there but 85 in the main
// hand. An off hand without a weapon gives 117; a main hand that is empty, holds no weapon or has
// a number beyond the table falls back to 16, as does a unit without Wielded.
uint16_t swing_attack(uint32_t hit_info, const Wielded* wielded) {
    if (hit_info & 0x4) {
        const auto off = wielded ? wielded->armed_off() : std::nullopt;
        if (is_weapon(off)) return off->second == 15 ? 88 : 87;
        return 117;
    }
    const auto main = wielded ? wielded->armed_main() : std::nullopt;
    if (is_weapon(main) && main->second < kAttack.size()) return kAttack[main->second];
    return 16;
}

// Maps the victim state to a defence animation, or to nothing when the state has none. State 3
// depends on the main-hand weapon: number 13 gives 20, while number 2 finds a zero in kParry and
// gives nothing.
std::optional<uint16_t> defense_anim(uint32_t victim_state, const Wielded* wielded) {
    switch (victim_state) {
        case 2:
        case 8: return 30;
        case 5: return 24;
        case 3: {
            const auto main = wielded ? wielded->armed_main() : std::nullopt;
            if (!is_weapon(main) || main->second >= kParry.size() || kParry[main->second] == 0) return std::nullopt;
            return kParry[main->second];
        }
        default: return std::nullopt;
    }
}

void drive_animations(engine::World& w, engine::Local<DriveMemory> memory, engine::Commands commands) {
    DriveMemory& mem = *memory;
    // ---- phase 1: the frame's requests, per unit ----
    std::unordered_map<engine::Entity, std::vector<Request>> oneshots;
    // The flag tells that a WoundAnim message asked for the wound; the number is the hit_info of
    // an impact, or zero if there was none. Step 30 needs both to choose the animation.
    std::unordered_map<engine::Entity, std::pair<bool, uint32_t>> wounds;
    std::unordered_map<engine::Entity, uint32_t> defenses;
    std::unordered_set<engine::Entity> slowed;
    std::unordered_map<engine::Entity, uint16_t> recomputes;
    std::unordered_map<engine::Entity, std::pair<uint8_t, bool>> sheaths;
    for (const SwingMessage* s : take<SwingMessage>(w, mem.swings))
        if ((s->hit_info & 0x10000) == 0) oneshots[s->attacker].push_back({true, s->hit_info, 0, false, s->seq});
    // Impacts that were flushed, have no victim or lack bit 0x2 cause no wound. Of several impacts
    // on one victim, the last one read stays.
    for (const SwingImpact* i : take<SwingImpact>(w, mem.impacts))
        if (!i->flushed && i->victim && (i->hit_info & 0x2)) wounds[*i->victim] = {false, i->hit_info};
    // Must follow the impact loop, which overwrites the whole pair. In this order only the flag
    // changes and the hit_info of an impact in the same frame is kept.
    for (const WoundAnim* m : take<WoundAnim>(w, mem.wounds)) wounds[m->entity].first = true;
    // The maps for defences, recomputes and sheath requests keep one entry per unit, so the last
    // message read wins. One-shots are kept in full.
    for (const DefenseAnim* m : take<DefenseAnim>(w, mem.defenses)) defenses[m->victim] = m->victim_state;
    for (const SwingSlowdown* m : take<SwingSlowdown>(w, mem.slowdowns)) slowed.insert(m->attacker);
    for (const EmoteAnim* m : take<EmoteAnim>(w, mem.emotes))
        oneshots[m->entity].push_back({false, 0, m->anim, m->armed, m->seq});
    // Riders pass their mount poses on to the mount model.
    {
        // Collected apart and added after the loop, because inserting a mount into oneshots during
        // the walk could rehash the map and invalidate its iterators.
        std::vector<std::pair<engine::Entity, Request>> passed;
        for (const auto& [rider, list] : oneshots) {
            const auto* child = w.get<MountChild>(rider);
            const auto* store = w.get<ObjectStore>(rider);
            if (!child || !store || store->fields.unit_mount_display_id() == 0) continue;
            const auto* md = w.get<AnimDriver>(child->mount);
            const auto* manims = w.get<play::Anims>(child->mount);
            for (const Request& r : list) {
                // Swings and animations that are not mount poses stay with the rider. A passed
                // request is copied, so the rider's own list still holds it.
                if (r.swing || !select::route_mounted(r.id).mount_pose) continue;
                // An armed request is not passed on when the mount already shows that animation,
                // in its overlay or as its resolved base. Otherwise it goes over with armed
                // cleared but with its seq kept, so it sorts correctly among the mount's own
                // requests.
                if (r.armed && md && manims) {
                    const bool shows = (md->overlay.state != Overlay::None && md->overlay.anim == r.id) ||
                                       md->resolved_anim(*manims, nullptr) == r.id;
                    if (shows) continue;
                }
                passed.push_back({child->mount, Request{false, 0, r.id, false, r.seq}});
            }
        }
        for (auto& [mount, r] : passed) oneshots[mount].push_back(r);
    }
    for (const BaseAnimRecompute* m : take<BaseAnimRecompute>(w, mem.recomputes)) recomputes[m->entity] = m->anim;
    for (const SheathRequest* m : take<SheathRequest>(w, mem.sheaths)) sheaths[m->entity] = {m->state, m->ceremony};
    const bool cost = anim_cost_enabled();

    const auto* data_res = w.res<AnimData>();
    const play::Catalog* data = data_res ? &data_res->catalog : nullptr;
    const auto* emote_res = w.res<sound::emote::EmoteSounds>();
    const auto* names = w.res<names::NameCache>();
    const auto* interact = w.res<quarnel_app::net::motion::facing::InteractNpc>();
    const auto* kneel = w.res<ui_loot::LootKneel>();
    const auto* time = w.res<engine::FrameTime>();
    const float dt = time ? time->delta_secs() : 0.0f;
    auto* rng = w.res_mut<play::Rng>();
    // Without the random source no unit is driven this frame. The messages have been read by this
    // point.
    if (!rng) return;

    uint32_t rows = 0, resting = 0;
    std::vector<SheathSwapMessage> sheath_swaps;
    std::vector<std::array<float, 3>> path_buffer;
    std::vector<std::pair<uint16_t, bool>> list;
    for (auto [e, anims, player_mut, tr_mut, driver_mut] :
         w.query<engine::Entity, const play::Anims&, engine::Mut<engine::AnimationPlayer>,
                 engine::Mut<engine::AnimationTransitions>, engine::Mut<AnimDriver>>()) {
        // A driver inserted since the last frame: the unit was attached just now.
        const bool newly_attached = driver_mut.is_added();
        AnimDriver& d = driver_mut.edit();
        engine::AnimationPlayer& player = player_mut.edit();
        engine::AnimationTransitions& tr = tr_mut.edit();
        // 1. Inputs: a mount model moves as its rider does.
        const auto* mount_body = w.get<MountBody>(e);
        // Movement, speeds, facing and movement modes come from this entity, so a mount model
        // walks, swims and turns with its rider.
        const engine::Entity src = mount_body ? mount_body->rider : e;
        const auto* own = w.get<MovementState>(src);
        const auto* remote = w.get<quarnel_app::net::motion::remote::RemoteMotion>(src);
        const auto* spline = w.get<quarnel_app::net::motion::spline::Spline>(src);
        const auto* speeds = w.get<quarnel_app::net::UnitSpeeds>(src);
        const auto* facing = w.get<quarnel_app::net::motion::facing::FacingStep>(src);
        const bool swimming = w.has<quarnel_app::net::motion::spline::CreatureSwimming>(src);
        const auto* modes = w.get<quarnel_app::net::motion::modes::UnitMoveModes>(src);
        const bool self = w.has<quarnel_app::net::SelfPlayer>(src);
        const std::string_view label = mount_body ? "mount " : "";
        float scale = scale_of(w.get<engine::Transform>(e));
        // A mount's size is multiplied by its rider's: 1.5 and 1.2 give 1.8. The product reaches
        // mode::run and the rate sync.
        if (mount_body) scale *= scale_of(w.get<engine::Transform>(src));
        const float walk = speeds ? speeds->walk : kDefaultWalkSpeed;
        // From here the components belong to the unit itself again. Death, weapons, cast and
        // engagement of a mount model are not taken from its rider.
        const auto* store = w.get<ObjectStore>(e);
        const auto* fields = store ? &store->fields : nullptr;
        const auto* wielded = w.get<Wielded>(e);
        const auto* cast = w.get<CastHold>(e);
        const bool engaged = w.has<Engaged>(e);
        // 2. Update fields.
        const bool dead = fields && fields->unit_reads_dead();
        const uint32_t mount_display = fields ? fields->unit_mount_display_id() : 0;
        // Saved before the overwrite below, so a change of mount is seen in exactly one frame, at
        // steps 5 and 10.
        const uint32_t old_mount = d.mount_display;
        d.mount_display = mount_display;
        const bool mounted = mount_display != 0;
        // 3. The merged movement state.
        const auto path = path_of(spline, path_buffer);
        MovementState state = select::unify(own, remote, path, swimming,
                                            modes ? std::optional<uint32_t>(modes->bits) : std::nullopt);
        // The local movement state has priority over the server's field, and a unit with neither
        // counts as 0.
        state.stand_state = own ? own->stand_state : (fields ? fields->unit_stand_state() : 0);
        // A mounted unit has no posture, whatever the server's field says; the one-shot code and
        // mode::run both receive this value.
        if (mounted) state.stand_state = 0;
        state.stealthed = fields && fields->unit_is_stealthed();
        // 4. Jump tracking.
        const bool jumping = (state.flags & 0x2000) != 0;
        const bool was_jumping = d.was_jumping;
        d.was_jumping = jumping;
        const float old_vs = d.vertical_speed;
        d.vertical_speed = state.vertical_speed;
        // True only in the frame where the vertical speed rises from at or below the threshold to
        // above it, not while it stays above.
        const bool lift_crossed = old_vs <= kLiftThreshold && state.vertical_speed > kLiftThreshold;
        bool moving = (state.flags & 0xF) != 0;
        const auto req_it = oneshots.find(e);
        // 5. Cost accounting only measures.
        if (cost) {
            ++rows;
            const bool quiet = d.mode.kind == Mode::Kind::Gait && d.overlay.state == Overlay::None &&
                               d.fade.state == FadeSlot::Idle && d.wound.state == WoundSlot::Empty &&
                               !d.ceremony.running() && mount_display == old_mount && !cast && !newly_attached &&
                               !moving && !jumping && !was_jumping && !lift_crossed && req_it == oneshots.end() &&
                               !wounds.contains(e) && !defenses.contains(e) && !slowed.contains(e) &&
                               !sheaths.contains(e);
            if (quiet) ++resting;
        }
        // 6. Airborne.
        bool airborne = false;
        if (jumping) {
            // Decided on the first jumping frame and again on an upward crossing, then held. A
            // jump therefore stays a jump at step 11 when its speed later drops below the
            // threshold.
            if (lift_crossed || !was_jumping) d.lift_latch = state.vertical_speed > kLiftThreshold;
            // Flag 0x4000 is enough by itself; without it, a jumping unit whose vertical speed is
            // exactly zero does not count as airborne.
            airborne = (state.flags & 0x4000) || state.vertical_speed != 0;
        }
        // 7. Turning in place.
        if (facing && !moving && !engaged && !cast) state.flags |= facing->delta > 0 ? 0x10u : 0x20u;
        // 8. Variations, and the wound's fade.
        const auto current = d.resolved_anim(anims, data);
        // While one of these ids is the resolved animation, vary is off, as it is during a cast or
        // an engagement. Id 19 is in the first range, id 20 is in none.
        const bool steady_id = current && ((*current >= 16 && *current <= 19) || (*current >= 25 && *current <= 29) ||
                                           (*current >= 51 && *current <= 54));
        const bool vary = !(cast || engaged || steady_id);
        wound::wound_upkeep(e, d, player);
        // 9. The dead hold their death pose and nothing else.
        if (dead) {
            // The gait value 1 set below marks the pose as taken, so later frames skip this block
            // and the clip is not restarted.
            if (d.gait != 1) {
                // No gait yet and no other mode means the unit was dead when first seen. It then
                // gets no random variation, and a clip that does not loop starts at its end: with
                // a duration of 2 seconds it seeks to 2, so the body already lies there instead of
                // falling.
                const bool fresh = !d.gait && d.mode.kind == Mode::Kind::Gait;
                engine::log::debug(kLog, "death pose: unit {} arms Death ({}) — {}{}", e.bits(), 1,
                                   fields->unit_is_dead() ? "killed" : "feign (UNIT_DYNFLAG_DEAD, health intact)",
                                   fresh ? ", streamed in dead" : "");
                const play::Clip* clip = find_resolved(anims, 1, data);
                // A model without animation 1 uses 0. If it has neither, nothing is played, but
                // the state below is still set, so the search is not repeated each frame.
                if (!clip) clip = find_resolved(anims, 0, data);
                if (clip) {
                    if (!fresh) clip = play::pick_variation(anims, *clip, *rng);
                    auto& a = tr.play(player, clip->node, std::max(clip->blend_time, 0.0f));
                    if (clip->flag == 1)
                        a.repeat_forever();
                    else if (fresh)
                        a.seek_time = clip->duration;
                }
                if (d.wound.state == WoundSlot::FullBody) {
                    player.stop(d.wound.node);
                    d.wound = {};
                }
                d.mode = Mode::gait();
                d.gait = 1;
                d.deferred.reset();
            }
            // Skips the remaining steps for the dead. Swings, emotes, wounds and sheath requests
            // gathered for this unit are dropped, since the maps last only for the frame.
            continue;
        }
        // These three copies are taken before mounting, sheath and mode changes. Step 29 compares
        // the mode and gait with them, step 32 the sheath state.
        const Mode start_mode = d.mode;
        const auto start_gait = d.gait;
        const uint8_t start_sheath = d.sheath;
        // 10. Mounting and dismounting.
        if (mount_display != old_mount) {
            if (d.mode.kind == Mode::Kind::Swing) d.mode = Mode::gait();
            if (mounted && d.wound.state == WoundSlot::FullBody) {
                player.stop(d.wound.node);
                d.wound = {};
            }
            if (!mounted) play::cut_loop(tr, player, anims, 0, data, *rng, d.base_loop);
            d.gait.reset();
            d.deferred.reset();
        }
        // 11. The wanted special.
        std::optional<Special> wanted;
        bool looting = false;
        if (!mounted) {
            if (self) {
                looting = kneel && kneel->kneel;
            } else if (fields && !moving) {
                // For units other than the local player, looting is read from the flags: 0x400
                // alone gives true, 0x10000400 gives false because the higher bit vetoes it.
                const uint32_t uf = fields->unit_flags();
                looting = (uf & 0x400) && !(uf & 0x10000000);
            }
            // The fall flag goes before the latch. A jumping unit with neither gets no special,
            // and its stand state is not consulted.
            if (jumping) {
                if (state.flags & 0x4000)
                    wanted = Special::fall();
                else if (d.lift_latch)
                    wanted = Special::jump();
            } else if (!moving) {
                // Only 1, 3 and 8 become a posture, and only for a unit that stands still and is
                // not looting.
                const uint8_t s = state.stand_state;
                if ((s == 1 || s == 3 || s == 8) && !looting) wanted = Special::posture(s);
            }
        }
        // 12. The server's sheath state.
        const uint8_t server_sheath = fields ? fields->unit_sheath_state().value_or(0) : 0;
        // The server's value is taken the first time and then only when it changes. If the server
        // says 1 and a request or an animation sets 0, the 0 stays while the server repeats 1;
        // once it reports 2, 2 is taken.
        if (!d.sheath_known || !d.server_sheath_known || d.server_sheath != server_sheath) {
            d.sheath = server_sheath;
            d.sheath_known = true;
            d.server_sheath = server_sheath;
            d.server_sheath_known = true;
        }
        // 13. A requested sheath state.
        if (const auto it = sheaths.find(e); it != sheaths.end()) {
            const auto [want, ceremony] = it->second;
            const uint8_t shown = d.sheath_known ? d.sheath : 0;
            // A mounted unit accepts only a request for 0, and a request for the state already
            // shown does nothing, so neither sends a command nor starts a ceremony.
            if (want != shown && !(mounted && want != 0)) {
                engine::log::debug(kLog, "sheath: unit {} {} -> {} (request, ceremony {})", e.bits(), shown, want,
                                   ceremony);
                d.sheath = want;
                d.sheath_known = true;
                if (self) send_sheath(w, want);
                if (ceremony) {
                    auto unit = commands.entity(e);
                    dressing::start_sheath_ceremony(unit, d, player, anims, wielded, shown, want, data);
                }
            }
        }
        {
            // Runs for each living unit in every frame, not just after a request, because a
            // ceremony started earlier has to go on.
            auto unit = commands.entity(e);
            dressing::advance_sheath_ceremony(unit, d, player, anims, wielded, d.sheath, data, sheath_swaps);
        }
        play::release_finished(d.lock, player, anims, data);
        // 14. Creatures that never show wounds.
        bool no_wound = false;
        if (names && fields)
            if (const auto entry = fields->object_entry())
                if (const auto* rec = names->creature_record(*entry)) no_wound = (rec->type_flags & 0x8) != 0;
        // 15. Defence.
        std::optional<uint16_t> defense;
        // The flag that suppresses wounds also suppresses the defence for state 3. States 2, 5 and
        // 8 still get their animation.
        if (const auto it = defenses.find(e); it != defenses.end() && !(no_wound && it->second == 3)) {
            defense = defense_anim(it->second, wielded);
            if (defense)
                engine::log::debug(kLog, "defense: unit {} anim {} (victimState {})", e.bits(), *defense, it->second);
        }
        // 16. The request list in the order the requests were made.
        list.clear();
        if (req_it != oneshots.end()) {
            auto& reqs = req_it->second;
            // Swings and emotes came from separate queues, so only seq restores their real order:
            // an emote with seq 7 waits for a swing with seq 5, though both are read in the same
            // frame. Requests with equal seq keep the order in which they were added.
            std::stable_sort(reqs.begin(), reqs.end(), [](const Request& a, const Request& b) { return a.seq < b.seq; });
            for (const Request& r : reqs) {
                if (!r.swing) {
                    list.emplace_back(r.id, r.armed);
                    continue;
                }
                const uint16_t attack = swing_attack(r.hit_info, wielded);
                engine::log::debug(kLog, "swing: unit {} anim {} (hitInfo {:#x})", e.bits(), attack, r.hit_info);
                list.emplace_back(attack, false);
            }
        }
        // A defence has no seq and therefore goes behind the sorted requests.
        if (defense) list.emplace_back(*defense, false);
        // Both hands must be empty for ids 57 and 58 to be replaced by 118; a single armed hand
        // keeps them.
        const bool unarmed = !wielded || (!wielded->armed_main() && !wielded->armed_off());
        for (auto& [id, armed] : list)
            if ((id == 57 || id == 58) && unarmed) id = 118;
        // 17–19. One-shots, the deferred attack, the slowdown.
        UnitFrame u{e, d, player, tr, anims, data, *rng, state.flags, state.stand_state, mounted, mount_body != nullptr,
                    airborne, wanted};
        // The calls on u note in it what they played. Steps 29 and 31 read base_played,
        // upper_played and last_played, so those steps must come after them.
        play_requests(u, list);
        replay_deferred(u);
        if (slowed.contains(e)) slow_down(u);
        // 20. A new special cancels the waiting attack.
        if (wanted != d.last_special) d.deferred.reset();
        // Stored after the comparison, so a change counts in one frame only. By then
        // replay_deferred has run, and a waiting attack has had its chance for this frame.
        d.last_special = wanted;
        // 21. A loop that played its drawn repeats.
        if (d.base_loop.active && tr.main_animation == d.base_loop.node) {
            const auto* a = player.animation(d.base_loop.node);
            // With a drawn count of 3, the loop is handled here once its third pass is complete.
            if (a && a->completions >= d.base_loop.repeats) {
                if (d.mode.kind != Mode::Kind::Gait) {
                    if (const play::Clip* clip = play::clip_of_node(anims, d.base_loop.node)) {
                        // Copied out first, because a points into the player that play_clip is
                        // about to change. The new variation goes on at the old one's speed.
                        const float speed = a->speed;
                        const auto [c, n] = play::roll_loop(anims, *clip, vary, *rng);
                        // play_clip may refuse. base_loop then keeps its finished node and count,
                        // so the same test succeeds again next frame and a new draw is made.
                        if (play::play_clip(d.lock, tr, player, *c, play::RepeatAnimation::forever(), speed))
                            d.base_loop = {1, c->node, n};
                    }
                } else {
                    d.gait.reset();
                    d.interaction_hold = false;
                }
            }
        }
        // 22. A recompute request.
        if (const auto it = recomputes.find(e); it != recomputes.end()) {
            const play::Clip* main_clip = tr.main_animation ? play::clip_of_node(anims, *tr.main_animation) : nullptr;
            const bool shows = (main_clip && main_clip->animation_id == it->second) ||
                               (d.overlay.state != Overlay::None && d.overlay.anim == it->second);
            const auto k = d.mode.kind;
            const bool special = k == Mode::Kind::Entering || k == Mode::Kind::Looping || k == Mode::Kind::Exiting ||
                                 k == Mode::Kind::Land;
            // A recompute for an animation already shown in the base or the overlay changes
            // nothing, and specials run on undisturbed. Otherwise the unit drops its swing and
            // waiting attack and goes back to an empty gait.
            if (!shows && !special) {
                d.deferred.reset();
                d.mode = Mode::gait();
                d.gait.reset();
            }
        }
        // 23. NPC interaction.
        {
            const auto* guid = w.get<quarnel_app::net::Guid>(e);
            const bool interacting = interact && interact->guid && guid && *interact->guid == guid->value;
            // A guid that is not zero and below 2 to the 48th, with its upper 16 bits clear,
            // counts as a player. The answer is kept while no partner is set, so the end of an
            // interaction is still judged by the partner it had.
            if (interact && interact->guid)
                d.partner_is_player = *interact->guid != 0 && *interact->guid < (uint64_t(1) << 48);
            if (interacting != d.interacting && !d.partner_is_player) {
                // The hold is set when an interaction ends and cleared when one starts. A unit
                // under hold still counts as interacting for mode::run.
                d.interaction_hold = !interacting;
                // A swing is cut short only when it covers no special and the unit is not
                // airborne.
                if (d.mode.kind == Mode::Kind::Swing && !d.mode.under && !airborne) {
                    d.mode = Mode::gait();
                    d.gait.reset();
                }
            }
            d.interacting = interacting;
            // The hold lasts while the movement flags match those of the current gait and the mode
            // is Gait or Swing. The first step or turn ends it.
            if (!(state.flags == d.gait_flags &&
                  (d.mode.kind == Mode::Kind::Gait || d.mode.kind == Mode::Kind::Swing)))
                d.interaction_hold = false;
        }
        // 24. The base mode and the rate.
        mode::ModeInputs in;
        in.label = label;
        in.data = data;
        in.cast_hold = cast;
        in.wielded = wielded;
        in.fields = fields;
        in.emotes = emote_res ? &emote_res->catalog : nullptr;
        in.unit = e;
        in.anims = &anims;
        in.walk_speed = walk;
        in.scale = scale;
        in.state = state;
        in.wanted = wanted;
        in.moving = moving;
        in.vary = vary;
        in.mounted = mounted;
        in.looting = looting;
        in.engaged = engaged;
        in.airborne = airborne;
        in.auto_repeat = w.has<AutoRepeatArmed>(e);
        in.interacting = d.interacting || d.interaction_hold;
        in.traced = self;
        mode::run(in, d, tr, player, *rng);
        // Comes after mode::run, which may have changed the base clip whose rate is set here.
        play::sync_base_rate(d, tr, player, anims, state.speed, scale);
        // 25–27. Overlays.
        end_overlay(u);
        const bool cast_started = cast_hold_overlay(u, cast);
        fade_overlays(d, player, dt);
        // 28. The state trace of the local player.
        if (self && quarnel_assets::trace::enabled_for("anim")) {
            const play::Clip* main_clip = tr.main_animation ? play::clip_of_node(anims, *tr.main_animation) : nullptr;
            std::string text = fmt::format(
                "{}mode={} gait={} base={} special={} flags={:#x} speed={:.2f} scale={:.2f} rate={:.2f} upper={}{}",
                label, mode_text(d.mode), d.gait ? fmt::to_string(*d.gait) : std::string("None"),
                main_clip ? fmt::to_string(main_clip->animation_id) : std::string("?"), special_text(wanted),
                state.flags, state.speed, scale, d.base_rate,
                d.overlay.state != Overlay::None ? fmt::to_string(d.overlay.anim) : std::string("None"),
                d.fade.state != FadeSlot::Idle ? "+fade" : "");
            // Keeps the last text per entity, so a line is written only when something in it has
            // changed.
            auto& last = mem.traced[e];
            if (last != text) {
                quarnel_assets::trace::line("anim", text);
                last = std::move(text);
            }
        }
        // 29. What changed, and the wound that gives its bones back.
        const bool base_changed = u.base_played || ((d.mode != start_mode || d.gait != start_gait) && !d.lock.id);
        // True when a one-shot, a cast hold or the base animation started something this frame. A
        // change of mode or gait alone does not count while the lock holds an id. Step 31 looks at
        // the sheath state on this flag.
        d.played = u.upper_played || cast_started || base_changed;
        // Evicts before step 30 triggers, so a wound begun this frame is not removed by the
        // animation that started in the same frame.
        wound::wound_evict(e, d, player, u.upper_played || cast_started, base_changed);
        // 30. The wound.
        if (const auto it = wounds.find(e); it != wounds.end()) {
            const auto [from_message, hit] = it->second;
            // Animation 10 needs an impact with bit 0x80 and no WoundAnim message: hit_info 0x82
            // alone gives 10. With such a message the same hit gives 9 for an engaged unit and 8
            // for others.
            const uint16_t id = (!from_message && (hit & 0x80)) ? 10 : engaged ? 9 : 8;
            const auto* auras = w.get<AuraNodes>(e);
            const auto refuse = [&](const char* why) {
                trace_line("fct",
                           [&] { return fmt::format("wound trigger unit={} id={} REFUSED ({})", e.bits(), id, why); });
            };
            if (no_wound)
                refuse("the template carries DO_NOT_PLAY_WOUND_ANIM");
            else if (auras && auras->has_anim_rate())
                refuse("a proc-11 rate node is attached");
            else
                wound::wound_trigger(e, d, player, anims, data, *rng, id, state, mounted);
        }
        // 31. The sheath state the animation asks for.
        if (d.played || (mounted && d.sheath != 0)) {
            // The animation that decides is the last one-shot played, else the cast just started,
            // else the resolved base, else 0.
            const uint16_t anim =
                u.last_played ? *u.last_played : cast_started ? cast->anim : d.resolved_anim(anims, data).value_or(0);
            const uint32_t wf = data ? data->weapon_flags(anim) : 0;
            auto r = select::reconcile_sheath(d.sheath, anim, wf, engaged, self, d.server_sheath, mounted);
            // During a ranged cast, a change of state can only lead to 2. Should the unit already
            // be in 2, the next test finds no difference and nothing is sent.
            if (r.change && cast && cast->ranged && r.state != 2) r.state = 2;
            if (r.change && r.state != d.sheath) {
                engine::log::debug(kLog, "sheath: unit {} {} -> {} (anim {} flags {:#x}, engaged {})", e.bits(),
                                   d.sheath, r.state, anim, wf, engaged);
                d.sheath = r.state;
                if (self) send_sheath(w, r.state);
            }
        }
        // 32. The drawn bow goes with the ranged stance and with movement.
        if (start_sheath == 2 && d.sheath != 2) {
            // Leaving state 2 counts whatever caused it, the server, a request or the animation,
            // because start_sheath was taken before those steps. Movement alone, below, removes
            // the latch but leaves the ammo.
            commands.entity(e).remove<NockedAmmo>();
            commands.entity(e).remove<NockLatch>();
        } else if ((state.flags & 0x20000F) && w.has<NockLatch>(e)) {
            commands.entity(e).remove<NockLatch>();
        }
    }
    // ---- phase 3 ----
    for (const SheathSwapMessage& m : sheath_swaps) w.write(m);
    // Both counts stay zero unless the cost switch is on.
    mem.rows = rows;
    mem.resting = resting;
    // The frame counter sits behind the two tests, so only measured frames that had units advance
    // it, and every 64th of those is logged.
    if (cost && rows > 0 && (++mem.cost_frames % 64) == 0)
        engine::log::info(kLog, "[anim-cost] rows={} resting={}", rows, resting);
}

}  // namespace quarnel_app::creature_anim::driver
