#include "quarnel_app/game/creature_anim/driver.hpp"

#include <array>
#include <cstdio>
#include <vector>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"
#include "quarnel_app/game/creature_anim/driver_steps.hpp"
#include "quarnel_app/game/creature_anim/swing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/rig_anim/pose.hpp"

namespace quarnel_app::creature_anim::driver {

namespace {

bool read_anim_cost() { return quarnel_app::switches::anim_cost.equals("1"); }
const engine::env::Once<bool> kAnimCost(&read_anim_cost);

constexpr std::array<uint16_t, 21> kAttack = {17, 18, 16, 16, 17, 18, 19, 17, 18, 16, 19,
                                              17, 18, 16, 17, 85, 16, 19, 16, 16, 19};
// 0: that subclass parries with no animation (14, the miscellaneous weapons, among them).
constexpr std::array<uint16_t, 18> kParry = {21, 22, 0, 0, 21, 22, 23, 21, 22, 0, 23, 21, 22, 20, 0, 21, 0, 23};

bool is_weapon(const std::optional<ItemKind>& k) { return k && k->first == kWeaponClass; }

}  // namespace

bool anim_cost_enabled() { return kAnimCost.get(); }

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
    // What every unit reads, then the frame's requests, per unit (a rider's mount poses are
    // checked against its mount's id resolved through the animation data).
    const FrameResources res = gather_resources(w);
    FrameRequests requests = gather_requests(w, mem, res.data);
    const bool cost = anim_cost_enabled();
    if (!res.rng) return;
    play::Rng& rng = *res.rng;

    uint32_t rows = 0, resting = 0;
    std::vector<SheathSwapMessage> sheath_swaps;
    std::vector<std::array<float, 3>> path_buffer;
    std::vector<std::pair<uint16_t, bool>> list;
    // A parked rig is out of sight: it costs no driver work until the level of detail wakes it.
    for (auto [e, anims, player_mut, tr_mut, driver_mut] :
         w.query<engine::Entity, const play::Anims&, engine::Mut<engine::AnimationPlayer>,
                 engine::Mut<engine::AnimationTransitions>, engine::Mut<AnimDriver>,
                 engine::Without<quarnel_world::rig_anim::AnimParked>>()) {
        // A driver inserted since the last frame: the unit was attached just now.
        const bool newly_attached = driver_mut.is_added();
        AnimDriver& d = driver_mut.edit();
        engine::AnimationPlayer& player = player_mut.edit();
        engine::AnimationTransitions& tr = tr_mut.edit();
        // 1. Inputs: a mount model moves as its rider does.
        const UnitInputs in = gather_unit(w, e);
        // 2. Update fields.
        const FieldUpdate fields = update_fields(d, in.fields);
        const bool mounted = fields.mounted();
        // 3. The merged movement state.
        MovementState state = merged_state(in, mounted, path_buffer);
        // 4. Jump tracking.
        const JumpTrack jump = track_jump(d, state);
        const bool moving = (state.flags & 0xF) != 0;
        // 5. Cost accounting only measures.
        if (cost) {
            ++rows;
            if (unit_is_resting(d, e, requests, fields, in.cast, newly_attached, moving, jump)) ++resting;
        }
        // 6. Airborne.
        const bool airborne = track_airborne(d, state, jump);
        // 7. Turning in place.
        turn_in_place(state, in.facing, moving, in.engaged, in.cast);
        // 8. Variations, and the wound's fade.
        const bool vary = may_vary(d, anims, res.data, in.cast, in.engaged);
        wound::wound_upkeep(e, d, player);
        // 9. The dead hold their death pose and nothing else.
        if (fields.dead) {
            hold_death_pose(e, d, tr, player, anims, res.data, rng, *in.fields);
            continue;
        }
        const Mode start_mode = d.mode;
        const auto start_gait = d.gait;
        const uint8_t start_sheath = d.sheath;
        // 10. Mounting and dismounting.
        if (fields.mount_changed()) apply_mount_change(d, tr, player, anims, res.data, rng, mounted);
        // 11. The wanted special.
        const WantedSpecial wanted =
            wanted_special(d, state, in.fields, in.self, res.kneel, mounted, moving, jump.jumping);
        // 12. The server's sheath state.
        take_server_sheath(d, in.fields);
        // 13. A requested sheath state, the ceremony, and a base lock whose clip ended.
        if (const auto it = requests.sheaths.find(e); it != requests.sheaths.end())
            apply_sheath_request(w, commands, e, d, player, anims, in.wielded, res.data, in.self, mounted, it->second);
        advance_ceremony(commands, e, d, player, anims, in.wielded, res.data, sheath_swaps);
        play::release_finished(d.lock, player, anims, res.data);
        // 14. Creatures that never show wounds.
        const bool no_wound = never_shows_wounds(res.names, in.fields);
        // 15. Defence.
        const auto defended = requests.defenses.find(e);
        const auto defense =
            defense_for(e, defended != requests.defenses.end() ? std::optional(defended->second) : std::nullopt,
                        no_wound, in.wielded);
        // 16. The request list in the order the requests were made.
        const auto asked = requests.oneshots.find(e);
        order_requests(e, asked != requests.oneshots.end() ? &asked->second : nullptr, defense, in.wielded, list);
        // 17–19. One-shots, the deferred attack, the slowdown.
        UnitFrame u{e, d, player, tr, anims, res.data, rng, state.flags, state.stand_state, mounted,
                    in.mount_body != nullptr, airborne, wanted.wanted};
        play_requests(u, list);
        replay_deferred(u);
        if (requests.slowed.contains(e)) slow_down(u);
        // 20. A new special cancels the waiting attack.
        note_special(d, wanted.wanted);
        // 21. A loop that played its drawn repeats.
        finish_drawn_repeats(d, tr, player, anims, vary, rng);
        // 22. A recompute request.
        if (const auto it = requests.recomputes.find(e); it != requests.recomputes.end())
            apply_recompute(d, tr, anims, it->second);
        // 23. NPC interaction.
        track_interaction(d, res.interact, w.get<quarnel_app::net::Guid>(e), state.flags, airborne);
        // 24. The base mode and the rate.
        const ModeFacts facts{state, wanted, moving, vary, mounted, airborne, w.has<AutoRepeatArmed>(e)};
        mode::run(base_mode_inputs(e, in, res, anims, d, facts), d, tr, player, rng);
        play::sync_base_rate(d, tr, player, anims, state.speed, in.scale);
        // 25–27. Overlays.
        end_overlay(u);
        const bool cast_started = cast_hold_overlay(u, in.cast);
        fade_overlays(d, player, res.dt);
        // 28. The state trace of the local player.
        if (in.self) trace_state(mem, e, d, tr, anims, in.label, wanted.wanted, state, in.scale);
        // 29. What changed, and the wound that gives its bones back.
        note_what_played(e, d, player, u, cast_started, start_mode, start_gait);
        // 30. The wound.
        if (const auto it = requests.wounds.find(e); it != requests.wounds.end())
            trigger_wound(w, e, d, player, anims, res.data, rng, it->second, in.engaged, no_wound, state, mounted);
        // 31. The sheath state the animation asks for.
        reconcile_sheath_state(w, e, d, anims, res.data, u, cast_started, in.cast, in.engaged, in.self, mounted);
        // 32. The drawn bow goes with the ranged stance and with movement.
        drop_drawn_bow(commands, e, start_sheath, d.sheath, state.flags, w.has<NockLatch>(e));
    }
    // ---- phase 3 ----
    for (const SheathSwapMessage& m : sheath_swaps) w.write(m);
    mem.rows = rows;
    mem.resting = resting;
    // A bare line on standard error, beside the other cost lines, whatever the log level.
    if (cost && rows > 0 && (++mem.cost_frames % 64) == 0) fmt::print(stderr, "[anim-cost] rows={} resting={}\n", rows, resting);
}

}  // namespace quarnel_app::creature_anim::driver
