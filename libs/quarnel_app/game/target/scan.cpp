/*
 * Turns the objects the client knows into one selected target. cycle reads them through
 * TargetScan, drops those that fail the side, critter or range test, scores and sorts the rest,
 * picks one with the help of TabHistory and hands it to commit. commit, clear and
 * auto_acquire_attacker change the shared Selection and send its new GUID to the server, zero
 * standing for none. AttackPick::target may run an enemy scan first and then tests the selected
 * GUID before returning it. The critter test has an effect only once load_creature_types has
 * stored the CreatureTypes resource.
 */
#include "quarnel_app/game/target/scan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::target::scan {

namespace detail {

inline constexpr engine::log::Target kLog{"quarnel_app::target::scan"};

bool read_tab_trace() { return quarnel_app::switches::tab_trace.present(); }
const engine::env::Once<bool> kTabTrace(&read_tab_trace);

template <class... A>
void trace(fmt::format_string<A...> f, A&&... args) {
    // The finished line goes through "{}" because braces inside it, from a unit name for instance,
    // would otherwise be read as format fields. Formatting is skipped when tracing is off, but
    // callers still evaluate their arguments.
    if (tab_trace_on()) engine::log::info(kLog, "{}", fmt::format(f, std::forward<A>(args)...));
}

// The IEEE total order of floats as a signed integer key.
int32_t total_key(float f) {
    // The bit patterns of negative floats grow as the value falls, so their lower 31 bits are
    // flipped: -1.0 (0xBF800000) becomes 0xC07FFFFF and -2.0 (0xC0000000) becomes 0xBFFFFFFF, the
    // smaller signed integer. Distinct patterns keep distinct keys, so even a NaN has a fixed
    // place and cannot break the strict weak ordering a sort requires.
    int32_t k = std::bit_cast<int32_t>(f);
    return k < 0 ? k ^ 0x7FFFFFFF : k;
}

// On screen first, then ascending score.
bool before(const Candidate& a, const Candidate& b) {
    // The tier outranks the score: an on-screen candidate at 1.5 comes before an off-screen one at
    // -2.5.
    if (a.on_screen != b.on_screen) return a.on_screen;
    return total_key(a.score) < total_key(b.score);
}

// Trace text: 42 gives Some("0x2a"), an empty value gives None.
std::string optional_guid(std::optional<uint64_t> guid) {
    return guid ? fmt::format("Some(\"{:#x}\")", *guid) : std::string("None");
}

struct Screen {
    glm::mat4 clip_from_view{1.0f};
    glm::mat4 world_from_view{1.0f};
    glm::vec2 size{0.0f};  // logical pixels
};

// The world camera's projection onto the logical viewport; none without a camera or a size.
std::optional<Screen> screen_of(const TargetScan& scan) {
    auto camera = scan.cameras.begin();
    if (camera == scan.cameras.end()) return std::nullopt;
    const auto& [cam, projection, transform] = *camera;
    float scale = 1.0f;
    glm::vec2 physical{0.0f};
    // Without a window the scale stays 1 and the size zero, so a size can then come only from the
    // camera's viewport.
    if (auto window = scan.windows.begin(); window != scan.windows.end()) {
        const engine::platform::Window& w = std::get<0>(*window);
        scale = w.scale();
        physical = glm::vec2(w.physical);
    }
    // A viewport replaces the window's size, but the scale is still the window's.
    if (cam.viewport) physical = glm::vec2(cam.viewport->size);
    // Written as a negated comparison so that a NaN scale is refused too. The division below
    // relies on it: 2560x1440 physical pixels at scale 2 give a 1280x720 screen.
    if (!(scale > 0.0f) || physical.x <= 0.0f || physical.y <= 0.0f) return std::nullopt;
    return Screen{projection.clip_from_view(), transform.matrix(), physical / scale};
}

// Where a world point lands on the screen (top-left origin); none behind the camera or past its
// depth range.
std::optional<glm::vec2> project(const Screen& screen, glm::vec3 world) {
    const glm::vec4 clip = screen.clip_from_view * glm::inverse(screen.world_from_view) * glm::vec4(world, 1.0f);
    // Tested before the division: a negative w would mirror a point behind the camera onto the
    // screen, and zero would divide by zero.
    if (clip.w <= 0.0f) return std::nullopt;
    const glm::vec3 ndc = glm::vec3(clip) / clip.w;
    if (ndc.z < 0.0f || ndc.z > 1.0f) return std::nullopt;
    // NDC y points up and screen y down, hence the flipped sign: on a 1280x720 screen NDC (0.5,
    // 0.5) lands at (960, 180).
    return glm::vec2((ndc.x + 1.0f) * 0.5f * screen.size.x, (1.0f - ndc.y) * 0.5f * screen.size.y);
}

// The local player as one scan sees it. `fields` points into the player's ObjectStore and is not
// owned, so a Player must not be kept beyond the scan; it is null without a store, and `guid` is
// empty without a Guid component.
struct Player {
    glm::vec3 at{0.0f};
    const net::ObjectFields* fields = nullptr;
    std::optional<uint64_t> guid;
    std::optional<engine::Entity> entity;
};

std::optional<Player> player_of(const TargetScan& scan) {
    auto it = scan.player.begin();
    if (it == scan.player.end()) return std::nullopt;
    const auto& [entity, transform, store, guid] = *it;
    return Player{transform.translation, store ? &store->fields : nullptr,
                  guid ? std::optional<uint64_t>(guid->value) : std::nullopt, entity};
}

// The first four members of the player's sub-group.
bool in_party(const ui_party::GroupState& group, uint64_t guid) {
    for (const auto* m : group.party_slots())
        if (m->guid == guid) return true;
    return false;
}

// Why a candidate fails its side, or nothing when it passes.
std::optional<std::string_view> side_refusal(ScanSide side, const TargetScan& scan, const Player& player,
                                             const net::ObjectFields* fields, uint64_t guid, bool is_player) {
    const relations::Factions* factions = scan.factions ? &**scan.factions : nullptr;
    // Stands in when the reputations resource is absent, since the relation checks take a
    // reference. Being static, it outlives the reference bound to it.
    static const net::Reputations kNone;
    const net::Reputations& reputations = scan.reputations ? **scan.reputations : kNone;
    switch (side) {
        case ScanSide::Enemy:
            // A unit without fields skips this test and is judged by can_attack_from_player alone,
            // which then receives null.
            if (fields && fields->unit_reads_dead()) return "REJECT dead-or-unattackable";
            if (!relations::can_attack_from_player(factions, reputations, fields, player.fields, is_player))
                return "REJECT dead-or-unattackable";
            return std::nullopt;
        case ScanSide::Friend: {
            // Lets can_assist look up the fields of another object by GUID. It holds `scan` by
            // reference and is valid for this call only.
            const relations::OwnerFields owners = [&scan](uint64_t g) { return scan.store_of(g); };
            if (!relations::can_assist(fields, factions, reputations, player.fields, owners) ||
                (fields && fields->unit_is_dead()))
                return "REJECT dead-or-unassistable";
            return std::nullopt;
        }
        // Party and Raid test membership alone; unlike the two sides above, they look at neither
        // the fields nor whether the unit is dead.
        case ScanSide::Party:
            if (!scan.group || !in_party(**scan.group, guid)) return "REJECT not-in-party";
            return std::nullopt;
        case ScanSide::Raid: {
            if (!scan.group) return "REJECT not-in-party-or-raid";
            const auto& group = **scan.group;
            if (in_party(group, guid)) return std::nullopt;
            // The whole roster counts only when the group type is 1. Members of the player's own
            // sub-group were accepted just above, whatever the type.
            if (group.group_type == 1 &&
                std::ranges::any_of(group.roster, [guid](const auto& m) { return m.guid == guid; }))
                return std::nullopt;
            return "REJECT not-in-party-or-raid";
        }
    }
    return std::nullopt;
}

bool is_critter(const TargetScan& scan, uint64_t guid) {
    // The top 16 bits must be 0xF130, and bits 24 to 47 are the creature record's key:
    // 0xF13000002A000001 looks up record 42. With the names or the type table absent, or no record
    // known for the key, the answer is false and the unit stays a candidate.
    if ((guid >> 48) != 0xF130 || !scan.names || !scan.creature_types) return false;
    const auto* record = (*scan.names)->creature_record(uint32_t((guid >> 24) & 0xFFFFFF));
    return record && (*scan.creature_types)->flags.no_tab_target(record->creature_type);
}

// A candidate with what is needed to commit and trace it without a second lookup. `fields` is
// borrowed from the object's store and may be null.
struct Scored {
    Candidate candidate;
    const net::ObjectFields* fields = nullptr;
    std::string name;
};

// Drops an older entry for the GUID before appending, so a GUID appears once, at the newest end
// and with a fresh time. The reverse pick in cycle depends on this order.
void record(TabHistory& history, uint64_t guid, double now) {
    std::erase_if(history.entries, [guid](const auto& e) { return e.first == guid; });
    history.entries.emplace_back(guid, now);
}

}  // namespace detail

std::string_view side_name(ScanSide side) {
    switch (side) {
        case ScanSide::Enemy: return "Enemy";
        case ScanSide::Friend: return "Friend";
        case ScanSide::Party: return "Party";
        case ScanSide::Raid: return "Raid";
    }
    // Reached only by a value outside the four enumerators.
    return "?";
}

bool tab_trace_on() { return detail::kTabTrace.get(); }

// Uses the same comparison as cycle, which sorts its own Scored rows instead of calling this.
void candidate_order(std::vector<Candidate>& candidates) { std::ranges::stable_sort(candidates, detail::before); }

const net::ObjectFields* TargetScan::store_of(uint64_t guid) const {
    // Any broken link gives null: no index, an unknown GUID, an entity the query does not match,
    // or one without a store. The query excludes the SelfPlayer entity, so the player's own GUID
    // finds nothing here either.
    if (!index) return nullptr;
    const auto entity = (*index)->find(guid);
    if (!entity) return nullptr;
    const auto item = objects.get(*entity);
    if (!item) return nullptr;
    // The position follows the component order of the `objects` query; a component inserted before
    // ObjectStore there shifts this index.
    const net::ObjectStore* store = std::get<4>(*item);
    return store ? &store->fields : nullptr;
}

void clear(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack) {
    // Without an entity nothing happens, not even a message to the server, and a GUID still held
    // in `target` stays there.
    if (!selection.entity) return;
    selection.entity.reset();
    // Takes the GUID out and empties the field in one step; the old value is still needed to close
    // its loot window.
    const std::optional<uint64_t> target = std::exchange(selection.target, std::nullopt);
    if (target) seam.close_loot_on(*target);
    (void)seam.net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::SetSelection>(uint64_t{0}));
    // Ends the swing and a next-swing spell waiting on it.
    seam.stop(stop_attack);
}

void deselect(Selection& selection, creature_anim::AttackSeam& seam, bool stop_attack) {
    // Has to come before clear, which empties `target`. A call with no target keeps the previous
    // one already remembered.
    if (selection.target) selection.previous = selection.target;
    clear(selection, seam, stop_attack);
}

// The order matters: the old GUID is saved as `previous` before it is overwritten, the old swing
// is stopped before the server hears of the new selection, and a carried swing starts after that
// message. `previous` takes the old target even when there was none, which empties it.
Commit commit(Selection& selection, creature_anim::AttackSeam& seam, engine::Entity entity, uint64_t guid,
              const net::ObjectFields* fields, bool engaged, std::optional<uint64_t> self, bool keep_swing) {
    // Without fields the selectable test is skipped and the object is accepted. A refused object
    // and one that is already the target both return {false, false} with nothing sent and nothing
    // changed.
    if (fields && !relations::is_selectable(fields, self)) return {};
    if (selection.target == guid) return {};
    const std::optional<uint64_t> old = selection.target;
    selection.previous = old;
    if (old) seam.close_loot_on(*old);
    selection.entity = entity;
    selection.target = guid;
    if (old) seam.stop(engaged);
    (void)seam.net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::SetSelection>(guid));
    // The swing carries over only if there was an old target, the player was engaged, the caller
    // asked for it and the new target is not the player. Otherwise the stop above is final and
    // swing_taken stays false.
    if (old && engaged && keep_swing && self != guid) {
        seam.start(guid, engaged, true);
        return {true, true};
    }
    return {true, false};
}

void cycle(ScanSide side, bool reverse, double now, TargetScan& scan, Selection& selection,
           creature_anim::AttackSeam& seam, bool engaged) {
    using detail::trace;
    TabHistory& history = *scan.history;
    // The history serves one side at a time: a press for another side empties it, so an Enemy pick
    // never holds back a Friend pick. For the same side, entries live less than kForgetSeconds;
    // one made at 10.0 is still there at 13.9 and gone at 14.0.
    if (history.side == uint8_t(side)) {
        std::erase_if(history.entries, [now](const auto& e) { return !(now - e.second < kForgetSeconds); });
    } else {
        history.entries.clear();
        history.side = uint8_t(side);
    }
    trace("tab-trace: {} press (reverse={}), selection {}, history {}", side_name(side), reverse,
          detail::optional_guid(selection.target), history.entries.size());
    const auto player = detail::player_of(scan);
    if (!player) {
        trace("tab-trace: no candidates — target unchanged");
        return;
    }
    const auto screen = detail::screen_of(scan);
    const names::NameCache* names = scan.names ? &**scan.names : nullptr;

    std::vector<detail::Scored> scored;
    for (const auto& [entity, ne, guid, transform, store] : scan.objects) {
        if (ne.kind != net::EntityKind::Player && ne.kind != net::EntityKind::Unit) continue;
        const net::ObjectFields* fields = store ? &store->fields : nullptr;
        std::string name = (names ? names->peek_unit(guid.value, fields) : std::nullopt).value_or("?");
        const float d = glm::distance(transform.translation, player->at);
        const auto reject = [&](std::string_view why) {
            trace("tab-trace:   {:#x} \"{}\" {:.1f} yd — {}", guid.value, name, d, why);
        };
        // A unit has to pass the side, critter and range tests alike, so their order decides only
        // which reason is traced.
        if (auto why = detail::side_refusal(side, scan, *player, fields, guid.value,
                                            ne.kind == net::EntityKind::Player)) {
            reject(*why);
            continue;
        }
        if (detail::is_critter(scan, guid.value)) {
            reject("REJECT critter-type");
            continue;
        }
        // A unit at exactly 41 yards still counts.
        if (d > kRange) {
            reject("REJECT range (41 yd)");
            continue;
        }
        bool on_screen = false;
        float offset = 0.0f;
        // Without a screen every candidate stays off-screen with offset 0, and the scan still
        // works by distance.
        if (screen) {
            // Projects a point one unit above the object's origin rather than the origin itself.
            if (auto p = detail::project(*screen, transform.translation + glm::vec3(0.0f, 1.0f, 0.0f))) {
                const glm::vec2 size = screen->size;
                // On screen means inside the middle 80 percent of both axes: on 1280x720 that is x
                // from 128 to 1152 and y from 72 to 648. A unit visible in the outer margin counts
                // as off-screen.
                on_screen = p->x >= 0.1f * size.x && p->x <= 0.9f * size.x && p->y >= 0.1f * size.y &&
                            p->y <= 0.9f * size.y;
                // Distance from the screen centre as a share of the half diagonal: 0 at the centre
                // and about 0.8 at the corners of the accepted area.
                offset = glm::length(*p - size * 0.5f) / (0.5f * glm::length(size));
            }
        }
        // Needs the player's own GUID and the unit's fields; with either missing the unit gets no
        // bonus.
        const bool fighting_me = side == ScanSide::Enemy && player->guid && fields &&
                                 fields->unit_target() == player->guid &&
                                 (fields->unit_flags() & relations::unit_flag::kInCombat);
        // Distance adds at most 1 and the offset about 0.8, so a bonus of 3 puts a unit fighting
        // the player ahead of others in its tier. At 20.5 yards with offset 0.4 the score is 0.5 +
        // 0.4 = 0.9, or -2.1 when it is fighting the player.
        const float score = d / kRange + (on_screen ? offset : 0.0f) - (fighting_me ? kFightingMeBonus : 0.0f);
        trace("tab-trace:   {:#x} \"{}\" {:.1f} yd — {}{} score {:+.2f}", guid.value, name, d,
              on_screen ? fmt::format("center+{:.2f}", offset) : std::string("OFF-SCREEN"),
              fighting_me ? " FIGHTING-ME" : "", score);
        scored.push_back({{entity, guid.value, score, on_screen}, fields, std::move(name)});
    }

    // Stable, so equal scores keep the query's order.
    std::ranges::stable_sort(scored, detail::before, &detail::Scored::candidate);
    std::vector<const detail::Scored*> ranked;
    for (size_t i = 0; i < scored.size(); ++i) {
        const detail::Scored& s = scored[i];
        // `ranked` and `pool` point into `scored`, which must not grow or be reordered from here
        // on.
        ranked.push_back(&s);
        trace("tab-trace: list[{}] {:#x} \"{}\" {} score {:+.2f}", i, s.candidate.guid, s.name,
              s.candidate.on_screen ? "on-screen" : "fallback", s.candidate.score);
    }
    if (ranked.empty()) {
        trace("tab-trace: no candidates — target unchanged");
        return;
    }
    // The sort puts on-screen candidates first, so the front one tells whether there are any. If
    // so, the pool leaves out the rest, including an off-screen unit with the fighting bonus.
    const bool any_on_screen = ranked.front()->candidate.on_screen;
    std::vector<const detail::Scored*> pool;
    for (const auto* s : ranked)
        if (!any_on_screen || s->candidate.on_screen) pool.push_back(s);
    trace("tab-trace: pool {}/{} ({} tier)", pool.size(), ranked.size(), any_on_screen ? "on-screen" : "fallback");

    const std::optional<uint64_t> current = selection.target;
    const auto in_pool = [&](uint64_t g) -> const detail::Scored* {
        for (const auto* s : pool)
            if (s->candidate.guid == g) return s;
        return nullptr;
    };
    const auto in_history = [&](uint64_t g) {
        return std::ranges::any_of(history.entries, [g](const auto& e) { return e.first == g; });
    };
    const detail::Scored* pick = nullptr;
    bool wrapped = false;
    // Reverse walks the history from the newest entry back, past the current target and GUIDs no
    // longer in the pool. If nothing fits, the forward search below takes over.
    if (reverse)
        for (auto it = history.entries.rbegin(); it != history.entries.rend() && !pick; ++it)
            if (it->first != current) pick = in_pool(it->first);
    // Forward takes the best-ranked candidate that is neither the current target nor in the
    // history. With a pool of A, B, C and nothing selected, three quick presses give A, B, C.
    if (!pick)
        for (const auto* s : pool)
            if (s->candidate.guid != current && !in_history(s->candidate.guid)) {
                pick = s;
                break;
            }
    // Everything except the current target was visited recently, so the best of the others is
    // taken again. The history is emptied, or its old entries would go on blocking the pool: after
    // A, B, C the next press gives A with the history restarted as C, A, and the one after that
    // gives B.
    if (!pick) {
        for (const auto* s : pool)
            if (s->candidate.guid != current) {
                pick = s;
                break;
            }
        if (pick) {
            history.entries.clear();
            wrapped = true;
        }
    }
    // The pool holds nothing but the current target, which stays selected.
    if (!pick) return;
    // The target being left is recorded too, even if it was selected by other means, so the next
    // forward press does not return to it straight away.
    if (current) detail::record(history, *current, now);
    // Only an Enemy scan lets a running swing carry over to the new target.
    const Commit done = commit(selection, seam, pick->candidate.entity, pick->candidate.guid, pick->fields, engaged,
                               player->guid, side == ScanSide::Enemy);
    if (done.changed) detail::record(history, pick->candidate.guid, now);
    trace("tab-trace: pick {:#x} \"{}\"{} — {}", pick->candidate.guid, pick->name, wrapped ? " (wrapped)" : "",
          done.changed ? "selection changed" : "NO-OP (already the selection)");
}

void auto_acquire_attacker(engine::MessageReader<creature_anim::SwingMessage> swings, engine::ResMut<Selection> selection,
                           engine::Query<engine::Entity, engine::With<net::SelfPlayer>> players,
                           engine::Query<const net::Guid&, engine::Opt<const net::ObjectStore>> attackers,
                           engine::Option<engine::Res<net::SelfGuid>> self, creature_anim::AttackSeam seam) {
    const auto list = swings.read();
    if (list.empty()) return;
    auto player = players.begin();
    if (player == players.end()) return;
    const engine::Entity me = std::get<0>(*player);
    const std::optional<uint64_t> self_guid = self ? (*self)->guid : std::nullopt;
    for (const auto* swing : list) {
        // Tested anew for each swing: once one attacker is selected, `entity` is set and the
        // remaining swings change nothing.
        if (selection.get().entity || swing->victim != me) continue;
        const auto attacker = attackers.get(swing->attacker);
        if (!attacker) continue;
        const auto& [guid, store] = *attacker;
        engine::log::debug(detail::kLog, "auto-target: attacker {:#x} (victim = me, no target)", guid.value);
        if (store && !relations::is_selectable(&store->fields, self_guid)) continue;
        // `target` can hold a GUID while `entity` is empty; an attacker with that same GUID is not
        // selected again.
        if (selection.get().target == guid.value) continue;
        Selection& s = *selection;
        const std::optional<uint64_t> old = s.target;
        // Follows the steps of commit but neither stops nor starts the player's own swing.
        s.previous = old;
        if (old) seam.close_loot_on(*old);
        s.entity = swing->attacker;
        s.target = guid.value;
        (void)seam.net->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::SetSelection>(guid.value));
    }
}

void remember_last_enemy(engine::Res<Selection> selection, engine::ResMut<LastEnemy> last,
                         engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> players,
                         engine::Query<const net::ObjectStore&> stores,
                         engine::Option<engine::Res<relations::Factions>> factions,
                         engine::Option<engine::Res<net::Reputations>> reputations) {
    // An empty selection leaves LastEnemy as it is, so the memory outlasts a deselect.
    if (!selection->entity || !selection->target) return;
    auto player = players.begin();
    if (player == players.end()) return;
    const net::ObjectFields& me = std::get<0>(*player).fields;
    // Nothing is remembered while the player is dead, a ghost or mounted.
    if (me.is_dead_or_ghost() || me.unit_mount_display_id() != 0) return;
    const auto target = stores.get(*selection->entity);
    if (!target) return;
    const net::ObjectFields& fields = std::get<0>(*target).fields;
    // A dead unit is skipped unless its dynamic flags also mark it dead; in that case it can still
    // be remembered.
    if (fields.unit_is_dead() && !fields.unit_dynflag_dead()) return;
    static const net::Reputations kNone;
    if (relations::can_attack(&fields, factions ? &**factions : nullptr, reputations ? **reputations : kNone, &me))
        last.set_if_neq(LastEnemy{selection->target});
}

void load_creature_types(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto flags = quarnel_formats::creature_types::load_creature_type_flags(*(*assets)->chain);
    // On failure no resource is inserted, and is_critter then answers false for every unit.
    if (!flags) {
        engine::log::warn(detail::kLog, "CreatureType.dbc unavailable, critters stay TAB-able: {}", flags.error());
        return;
    }
    engine::log::info(detail::kLog, "creature types: {} rows", flags->flags.size());
    // Moves the table out of `flags`, so the row count has to be logged before this.
    commands.insert_resource(CreatureTypes{std::move(*flags)});
}

}  // namespace quarnel_app::target::scan

namespace quarnel_app::target {

bool AttackPick::engaged() const { return !engaged_players.is_empty(); }

std::optional<uint64_t> AttackPick::target(std::optional<uint64_t> explicit_guid, Selection& selection,
                                           scan::TargetScan& scan, creature_anim::AttackSeam& seam,
                                           ui_action::UiErrorKeys& errors) {
    namespace log = engine::log;
    constexpr engine::log::Target kLog{"quarnel_app::target::scan"};
    std::optional<uint64_t> self;
    if (auto it = player.begin(); it != player.end())
        if (const net::Guid* g = std::get<1>(*it)) self = g->value;
    const relations::Factions* factions = scan.factions ? &**scan.factions : nullptr;
    static const net::Reputations kNone;
    const net::Reputations& reputations = scan.reputations ? **scan.reputations : kNone;
    // Stays null when the player has no ObjectStore; the relation checks below are then called
    // with null.
    const net::ObjectFields* own = nullptr;
    if (auto it = scan.player.begin(); it != scan.player.end())
        if (const net::ObjectStore* s = std::get<2>(*it)) own = &s->fields;

    const std::optional<uint64_t> candidate = explicit_guid ? explicit_guid : selection.target;
    const net::ObjectFields* candidate_fields = candidate ? scan.store_of(*candidate) : nullptr;
    // Scans for an enemy when there is no candidate, when it is the player, or when the reaction
    // to it is 4 or higher. A candidate whose fields do not resolve starts no scan. If the scan
    // finds nobody, the selection stays as it was and the tests below judge the old target.
    if (!candidate || candidate == self ||
        (candidate_fields && relations::reaction_from_player(factions, reputations, candidate_fields, own) >= 4))
        scan::cycle(scan::ScanSide::Enemy, false, scan.time->elapsed_secs_f64(), scan, selection, seam, engaged());

    const std::optional<uint64_t> target = selection.target;
    if (!target) {
        log::debug(kLog, "attack: nothing to attack (ERR_NO_ATTACK_TARGET)");
        errors.push("ERR_NO_ATTACK_TARGET");
        return std::nullopt;
    }
    const net::ObjectFields* fields = scan.store_of(*target);
    // Unlike the other two refusals, this one pushes no error key.
    if (!fields) {
        log::debug(kLog, "attack: {:#x} does not resolve, refused silently", *target);
        return std::nullopt;
    }
    const auto health = fields->unit_health();
    // Health has to be known and zero with bit 0x20 clear. Zero health with flags 0x20 is not
    // corpse-like, and neither is a unit whose health is unknown.
    const bool corpse_like = health && *health == 0 && !(fields->unit_dynamic_flags() & 0x20);
    if (corpse_like ||
        !relations::can_attack_from_player(factions, reputations, fields, own, fields->object_type() == 4)) {
        log::debug(kLog, "attack: {:#x} fails the final gate (ERR_INVALID_ATTACK_TARGET)", *target);
        errors.push("ERR_INVALID_ATTACK_TARGET");
        return std::nullopt;
    }
    return target;
}

}  // namespace quarnel_app::target
