/*
 * Resolves typed names, unit tokens and assist requests to streamed units, then selects or follows
 * them. A search gathers candidates from the entity queries, filters them, ranks their cached
 * names and returns the best one. Selecting goes through one commit method, which collects the
 * facts about player and target and hands them to the shared scan code. Following takes its own
 * path: it finds a guid, runs a list of refusal tests and only then changes the follow state. The
 * request systems answer their messages one at a time, so a later request sees the selection an
 * earlier one left.
 */
#include "quarnel_app/game/target/by_name.hpp"

#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"

namespace quarnel_app::target::by_name {

namespace detail {

const engine::log::Target kLog{"quarnel_app::target::by_name"};
constexpr uint32_t kStunned = 0x00040000u;
constexpr uint8_t kFriendly = 4;

// One unit as the ranking sees it. The fields pointer is borrowed from the unit's store, is null
// when there is none, and must not outlive the search.
struct Candidate {
    engine::Entity entity;
    uint64_t guid = 0;
    glm::vec3 at{0.0f};
    const net::ObjectFields* fields = nullptr;
};

std::string_view trim(std::string_view s) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const size_t first = s.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kSpace) - first + 1);
}

// Folds ASCII letters only; other bytes stay as they are, so accented letters in UTF-8 must match
// byte for byte.
char fold(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Guids of other kinds are turned away here, even if the cache holds a name for them.
bool admitted(NameSearch search, uint64_t guid) {
    const net::GuidKind k = net::guid_kind(guid);
    if (search == NameSearch::PlayerOnly) return k == net::GuidKind::Player;
    return k == net::GuidKind::Player || k == net::GuidKind::Creature || k == net::GuidKind::Pet;
}

// The empty fallback is static, so the returned reference stays valid after the call.
const net::Reputations& reputations_or_none(const engine::Option<engine::Res<net::Reputations>>& r) {
    static const net::Reputations none;
    return r ? **r : none;
}

// The ranking shared by the name search and the chat lookup; `keep` filters candidates before
// their names are looked at.
template <class Keep>
std::optional<NameMatch> best_of(std::string_view typed, NameSearch search, Match match, glm::vec3 player_at,
                                 const std::vector<Candidate>& candidates, const names::NameCache* names, Keep keep) {
    size_t named = 0, unnamed = 0;
    std::optional<NameMatch> best;
    NameScore best_score;
    float best_d2 = 0;
    for (const Candidate& c : candidates) {
        // Filtered candidates enter neither count, so the logged totals cover only units that
        // could have been chosen.
        if (!keep(c)) continue;
        // Only names already in the cache take part. Without a cache every candidate counts as
        // unnamed and the search ends with no match.
        std::optional<std::string> name = names ? names->peek(c.guid) : std::nullopt;
        if (!name) {
            ++unnamed;
            continue;
        }
        ++named;
        const NameScore score = score_name(*name, typed, match);
        if (score.common == 0) continue;
        const glm::vec3 d = c.at - player_at;
        const float d2 = glm::dot(d, d);
        // Ranks by exactness, then common length, then distance. For the typed text "gar", Garn at
        // 10 yards and Garok at 5 both share 3 letters, so Garok wins with 25 against 100. On a
        // full tie the earlier candidate stays, since the distance test is strict.
        const bool better = !best || (score.exact && !best_score.exact) ||
                            (score.exact == best_score.exact &&
                             (score.common > best_score.common || (score.common == best_score.common && d2 < best_d2)));
        if (!better) continue;
        best = NameMatch{c.entity, c.guid, std::move(*name)};
        // Score and squared distance must be replaced together with the match, or the next
        // candidate would be compared with a unit no longer held.
        best_score = score;
        best_d2 = d2;
    }
    if (!best) {
        engine::log::info(kLog, "by-name: \"{}\" ({}) -> NO MATCH over {} named candidates ({} unnamed, {}); target left untouched",
                          typed, to_string(search), named, unnamed, to_string(match));
        return std::nullopt;
    }
    engine::log::info(kLog, "by-name: \"{}\" ({}) -> \"{}\" guid {:#x} ({}, prefix {}, {:.1f} yd) over {} named candidates ({} unnamed)",
                      typed, to_string(search), best->name, best->guid, best_score.exact ? "exact" : "prefix",
                      best_score.common, std::sqrt(best_d2), named, unnamed);
    return best;
}

}  // namespace detail

std::string_view to_string(NameSearch search) { return search == NameSearch::AnyUnit ? "AnyUnit" : "PlayerOnly"; }
std::string_view to_string(Match match) { return match == Match::PrefixOk ? "PrefixOk" : "ExactOnly"; }

// The typed text need not be a full prefix: "Thomas" against "Thorn" shares "Tho" and scores
// {false, 3}. Under ExactOnly the same pair scores 0, which the ranking skips. Lengths are counted
// in bytes.
NameScore score_name(std::string_view name, std::string_view typed, Match match) {
    const size_t n = std::min(name.size(), typed.size());
    size_t common = 0;
    while (common < n && detail::fold(name[common]) == detail::fold(typed[common])) ++common;
    if (common == typed.size() && name.size() == typed.size()) return {true, common};
    if (match == Match::ExactOnly) return {};
    return {false, common};
}

std::optional<NameMatch> ByNameScan::resolve(std::string_view name, NameSearch search, bool live_friendly_only,
                                             Match match) const {
    const std::string_view typed = detail::trim(name);
    // An empty text has no common beginning with any name, so it ends here without a log line.
    if (typed.empty()) return std::nullopt;
    // Distances are measured from the player, so the search needs exactly one self entity.
    if (self.count() != 1) {
        engine::log::info(detail::kLog, "by-name: \"{}\" — no active player object; nothing resolves", typed);
        return std::nullopt;
    }
    const auto& [self_entity, self_transform, self_store] = *self.begin();
    (void)self_entity;
    const net::ObjectFields* player = self_store ? &self_store->fields : nullptr;
    std::vector<detail::Candidate> all;
    for (const auto& [entity, guid, transform, store] : candidates)
        all.push_back({entity, guid.value, transform.translation, store ? &store->fields : nullptr});
    const relations::Factions* f = factions ? &**factions : nullptr;
    const net::Reputations& reps = detail::reputations_or_none(reputations);
    // The filter runs before the ranking, so a dead or unfriendly player with the exact name does
    // not hide a living friendly one with a similar name.
    return detail::best_of(typed, search, match, self_transform.translation, all, names ? &**names : nullptr,
                           [&](const detail::Candidate& c) {
                               if (!detail::admitted(search, c.guid)) return false;
                               if (!live_friendly_only) return true;
                               // Without update fields a candidate rates neutral, so it is never friendly.
                               if (!c.fields || c.fields->unit_is_dead()) return false;
                               // The reaction must reach 4, so a neutral unit is not enough.
                               return relations::ring_reaction(f, reps, c.fields, player) >= detail::kFriendly;
                           });
}

// Uses the same ranking as the name search, but measures between global transforms and leaves the
// candidates' fields null, which is fine because its filter looks only at the guid.
std::optional<std::pair<engine::Entity, uint64_t>> PlayerLookup::find(const names::NameCache& names,
                                                                     std::string_view text) const {
    const std::string_view typed = detail::trim(text);
    if (typed.empty()) return std::nullopt;
    if (self.count() != 1) {
        engine::log::info(detail::kLog, "by-name: \"{}\" — no active player object; nothing resolves", typed);
        return std::nullopt;
    }
    const glm::vec3 at = std::get<0>(*self.begin()).translation();
    std::vector<detail::Candidate> all;
    for (const auto& [entity, guid, transform] : objects) all.push_back({entity, guid.value, transform.translation()});
    const auto best = detail::best_of(typed, NameSearch::PlayerOnly, Match::PrefixOk, at, all, &names,
                                      [](const detail::Candidate& c) { return net::is_player_guid(c.guid); });
    if (!best) return std::nullopt;
    return std::pair{best->entity, best->guid};
}

// Returns a pointer into the entity's store, or null if it has none; callers use it at once and do
// not keep it.
const net::ObjectFields* SelectCommit::fields_of(engine::Entity entity) const {
    const auto store = stores.get(entity);
    return store ? &std::get<0>(*store).fields : nullptr;
}

// Null means either no self entity or one without a store, and callers treat both alike.
const net::ObjectFields* SelectCommit::player_fields() const {
    const auto it = self.begin();
    if (it == self.end()) return nullptr;
    const auto& [entity, guid, store, engaged] = *it;
    return store ? &store->fields : nullptr;
}

bool SelectCommit::engaged() const {
    const auto it = self.begin();
    if (it == self.end()) return false;
    const auto& [entity, guid, store, engaged] = *it;
    return engaged != nullptr;
}

// Gathers what the scan code needs to change the selection: the target's fields, whether the
// player is engaged, the player's own guid if known, and whether the target can be attacked. A
// unit without a store is still committed, with null fields and not counted as a player.
scan::Commit SelectCommit::commit(engine::Entity entity, uint64_t guid) {
    std::optional<uint64_t> self_guid;
    if (const auto it = self.begin(); it != self.end()) {
        const auto& [e, g, store, engaged_marker] = *it;
        if (g) self_guid = g->value;
    }
    const net::ObjectFields* player = player_fields();
    const net::ObjectFields* target = fields_of(entity);
    const bool is_player = target && target->object_type() == 4;
    const bool attackable = relations::can_attack_from_player(factions ? &**factions : nullptr,
                                                              detail::reputations_or_none(reputations), target, player,
                                                              is_player);
    return scan::commit(selection.edit(), seam, entity, guid, target, engaged(), self_guid, attackable);
}

void SelectCommit::clear() {
    scan::deselect(selection.edit(), seam, engaged());
}

// Selects what the basis unit targets, not the basis itself. If the basis has no target, or its
// target is not streamed, the selection stays as it was.
void SelectCommit::assist(engine::Entity basis, std::string_view source) {
    const net::ObjectFields* fields = fields_of(basis);
    const std::optional<uint64_t> target = fields ? fields->unit_target() : std::nullopt;
    // A guid of 0 in the target field means no target, just like a missing field.
    if (!target || *target == 0) {
        engine::log::info(detail::kLog, "assist ({}): the basis unit is targeting nothing; silent no-op", source);
        return;
    }
    // Without the guid index no entity can be found, so the target is handled as not streamed.
    const std::optional<engine::Entity> entity = index ? (*index)->find(*target) : std::nullopt;
    if (!entity) {
        engine::log::info(detail::kLog, "assist ({}): the basis is targeting guid {:#x}, which is not streamed", source,
                          *target);
        return;
    }
    engine::log::info(detail::kLog, "assist ({}) -> the basis unit's target, guid {:#x}", source, *target);
    const bool attackable = relations::can_attack(fields_of(*entity), factions ? &**factions : nullptr,
                                                  detail::reputations_or_none(reputations), player_fields());
    // The selection is committed before the swing starts, so the attack opens on the unit already
    // selected.
    commit(*entity, *target);
    // If the setting's resource is absent, it counts as off.
    if (attackable && assist_attack && (*assist_attack)->value) {
        engine::log::info(detail::kLog, "assist ({}): assistAttack is on -> opening the swing", source);
        seam.start(*target, engaged(), false);
    }
}

void assist_named(const ByNameScan& scan, SelectCommit& commit, const std::optional<std::string>& name,
                  std::string_view source) {
    std::optional<engine::Entity> basis;
    // A given name that matches nobody does not fall back to the selection; only a missing name
    // uses the selected unit.
    if (name) {
        if (auto found = scan.resolve(*name, NameSearch::PlayerOnly, false, Match::PrefixOk)) basis = found->entity;
    } else {
        basis = commit.selection->entity;
    }
    if (!basis) {
        engine::log::info(detail::kLog, "assist ({}): no basis unit; nothing to assist", source);
        return;
    }
    commit.assist(*basis, source);
}

// Without a match nothing is committed and the current selection stays.
void target_named(const ByNameScan& scan, SelectCommit& commit, std::string_view name, Match match) {
    if (auto found = scan.resolve(name, NameSearch::AnyUnit, false, match)) commit.commit(found->entity, found->guid);
}

void target_by_name_requests(engine::MessageReader<TargetByNameRequest> requests, ByNameScan scan,
                             SelectCommit commit) {
    for (const TargetByNameRequest* r : requests.read()) target_named(scan, commit, r->name, Match::PrefixOk);
}

void assist_requests(engine::MessageReader<AssistRequest> requests, ByNameScan scan, SelectCommit commit) {
    for (const AssistRequest* r : requests.read()) assist_named(scan, commit, r->name, "/assist");
}

namespace detail {

// The first failing follow test, in the order invalid, dead, stunned, busy.
std::optional<std::string_view> follow_refusal(uint64_t followee, const net::ObjectFields* followee_fields,
                                               const net::ObjectFields* player, const SelectCommit& commit,
                                               const FollowGate& gate) {
    const relations::Factions* f = commit.factions ? &**commit.factions : nullptr;
    // A followee without streamed fields rates 3, one below friendly, so the next test refuses it
    // as an invalid target.
    const uint8_t rung = followee_fields ? relations::ring_reaction(f, reputations_or_none(commit.reputations),
                                                                    followee_fields, player)
                                         : uint8_t(3);
    if (!net::is_player_guid(followee) || rung < kFriendly) return "ERR_INVALID_FOLLOW_TARGET";
    // When the player's own fields are missing, the dead and stunned tests are skipped rather than
    // failed.
    if (player && player->unit_is_dead()) return "ERR_PLAYER_DEAD";
    if (player && (player->unit_flags() & kStunned) != 0) return "ERR_GENERIC_STUNNED";
    // A pending cast blocks following only while it is still current on the steady clock.
    if (gate.pending && (*gate.pending)->current(engine::SteadyClock::now())) return "ERR_TOOBUSYTOFOLLOW";
    return std::nullopt;
}

}  // namespace detail

// Each request finds a followee by typed name or by unit token, passes the refusal tests and then
// starts the follow. A failed request moves on to the next and leaves any follow already running
// untouched.
void follow_requests(engine::MessageReader<player::follow::FollowRequest> requests, ByNameScan scan,
                     SelectCommit commit, FollowGate gate) {
    using Kind = player::follow::FollowRequest::Kind;
    for (const player::follow::FollowRequest* r : requests.read()) {
        std::optional<uint64_t> followee;
        std::string name;
        if (r->kind == Kind::Name) {
            // The search considers only living, friendly players, so a typed name normally meets
            // the target tests below before they run.
            if (auto found = scan.resolve(r->text, NameSearch::PlayerOnly, true, r->match)) {
                followee = found->guid;
                name = std::move(found->name);
            }
        } else {
            // The word "target" reads the selection directly; other tokens are looked up with the
            // selection and, if present, the group.
            followee = r->text == "target" ? commit.selection->target
                                           : ui_unit::player_token_guid(r->text, *commit.selection,
                                                                         gate.group ? &**gate.group : nullptr);
            // The name may be empty when the cache does not know the guid; the follow still
            // starts, since it goes by guid.
            if (followee && scan.names) name = (*scan.names)->peek(*followee).value_or("");
        }
        if (!followee) {
            engine::log::info(detail::kLog, "follow: nothing to follow");
            continue;
        }
        // Both paths look the guid up again in the index, so a missing index or an unstreamed unit
        // leaves the fields null and ends in a refusal.
        const std::optional<engine::Entity> entity = commit.index ? (*commit.index)->find(*followee) : std::nullopt;
        const net::ObjectFields* fields = nullptr;
        if (entity)
            if (const auto store = commit.stores.get(*entity)) fields = &std::get<0>(*store).fields;
        if (const auto refusal = detail::follow_refusal(*followee, fields, commit.player_fields(), commit, gate)) {
            engine::log::info(detail::kLog, "follow: refused — {}", *refusal);
            gate.errors.edit().push(*refusal);
            continue;
        }
        // Logged before the start call because the name is moved away there.
        engine::log::info(detail::kLog, "follow: now following \"{}\" guid {:#x}", name, *followee);
        // The approach is reset first, so an earlier one is not left standing when the follow
        // begins.
        gate.approach.edit().reset();
        gate.follow.edit().start(*followee, std::move(name));
    }
}

}  // namespace quarnel_app::target::by_name
