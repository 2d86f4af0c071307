/*
 * Carries the player's death between the server session and the interface scripts. feed_death
 * reads the player's fields and DeathNet into FeedInputs, feed_step turns them into script state
 * and events, and feed_death delivers both and may ask for the corpse. drain_death goes the other
 * way, turning the verbs scripts queued into commands and clearing the offers it answered.
 * DeathFeedState remembers what was seen and announced, so a transition is told once; it is reset
 * when the session ends. drive_death_look drives the ghost's screen fade apart from all this.
 */
#include "quarnel_app/interface/death/feed.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/session/ghost_probe.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"
#include "quarnel_app/interface/death/durability_line.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/item_use.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::death {

namespace detail {

// The corpse, the ghost and the living player, as the death-time and corpse-query table sees them.
enum class Life : uint8_t { Unknown, Alive, Corpse, Ghost };

Life life_of(bool dead, bool ghost) {
    // Both flags can be set at once, and such a player counts as a ghost, so ghost is tested
    // first.
    if (ghost) return Life::Ghost;
    return dead ? Life::Corpse : Life::Alive;
}

// Step 7: the death time follows the corpse; leaving the corpse or the ghost asks where the corpse is.
bool step_death_time(const FeedInputs& in, DeathFeedState& s) {
    // The stored flags count only for the same character. Otherwise the past is Unknown, so a
    // player first seen as a corpse starts the clock now, and one first seen as a ghost asks for
    // the corpse.
    const Life prev = in.self == s.last_guid && s.last_dead != kUnknown ? life_of(s.last_dead == 1, s.last_ghost == 1)
                                                                        : Life::Unknown;
    const Life now = life_of(in.dead, in.ghost);
    s.last_guid = in.self;
    s.last_dead = in.dead ? 1 : 0;
    s.last_ghost = in.ghost ? 1 : 0;
    bool query = false;
    // Only becoming a corpse starts the clock. Being revived straight from the corpse stops it
    // without a query, while releasing, or returning to life from a ghost, also asks the server.
    if ((prev == Life::Unknown || prev == Life::Alive) && now == Life::Corpse) s.death_time = in.now;
    else if (prev == Life::Corpse && now == Life::Alive) s.death_time.reset();
    else if (prev == Life::Corpse && now == Life::Ghost) s.death_time.reset(), query = true;
    else if (prev == Life::Ghost && now == Life::Alive) s.death_time.reset(), query = true;
    else if (prev == Life::Unknown && now == Life::Ghost) query = true;
    return query;
}

// Step 8: the life events, announced once per interpreter.
void step_life_events(const FeedInputs& in, DeathAnnounced& memo, std::vector<UiEvent>& out) {
    // This past is kept apart from the flags in step_death_time because it belongs to the
    // interpreter: a reloaded interface can be told again without restarting the death clock.
    const bool known = memo.guid == in.self && memo.dead != kUnknown;
    const bool was_dead = known && memo.dead == 1, was_ghost = known && memo.ghost == 1;
    memo.guid = in.self;
    memo.dead = in.dead ? 1 : 0;
    memo.ghost = in.ghost ? 1 : 0;
    const char* event = nullptr;
    // PLAYER_ALIVE marks leaving the corpse, by release as well as by revival. As (dead, ghost),
    // going from (1,0) to (1,1) or (0,0) fires it, and (1,1) to (0,0) fires PLAYER_UNGHOST. With
    // an unknown past only PLAYER_DEAD can fire.
    if (in.dead && in.ghost && was_dead && !was_ghost) event = "PLAYER_ALIVE";
    else if (in.dead && !in.ghost && (!known || (!was_dead && !was_ghost))) event = "PLAYER_DEAD";
    else if (!in.dead && was_dead && !was_ghost) event = "PLAYER_ALIVE";
    else if (!in.dead && !in.ghost && was_ghost) event = "PLAYER_UNGHOST";
    if (event) out.push_back({event, {}});
}

// Steps 9 and 10: a new resurrection offer (once its caster has a name) and a spirit healer's price.
void step_offers(const FeedInputs& in, const DeathNet& net, DeathAnnounced& memo, std::vector<UiEvent>& out) {
    // Counts are compared rather than offers, so a second offer from the same caster is still
    // news. The memo moves only when the event goes out, so an offer whose caster has no name yet
    // is tried again next frame.
    if ((in.dead || in.ghost) && net.resurrect_count != memo.resurrect_count && net.resurrect && in.resurrect_name) {
        memo.resurrect_count = net.resurrect_count;
        out.push_back({"RESURRECT_REQUEST", {*in.resurrect_name}});
    }
    if (net.spirit_healer && net.healer_count != memo.healer_count) {
        memo.healer_count = net.healer_count;
        // A twentieth of the experience for the next level, cut to a whole number: 1150 gives 57.
        // An unknown amount gives 0.
        const auto loss = int64_t(double(in.next_level_xp.value_or(0)) * 0.05);
        out.push_back({"CONFIRM_XP_LOSS", {loss}});
    }
}

// Step 12: the corpse range, announced on change; a new reclaim delay announces it afresh.
void step_corpse_range(const FeedInputs& in, const DeathNet& net, DeathAnnounced& memo, std::vector<UiEvent>& out) {
    if (net.reclaim_count != memo.reclaim_count) {
        memo.reclaim_count = net.reclaim_count;
        // Forgetting the range makes a ghost already beside its corpse get CORPSE_IN_RANGE again
        // under the new delay.
        memo.range = CorpseRange::None;
    }
    const CorpseRange seen = memo.range;
    const CorpseRange now = corpse_range(net, in.ghost, in.current_map, in.player_position);
    memo.range = now;
    if (now == seen) return;
    switch (now) {
        case CorpseRange::None: out.push_back({"CORPSE_OUT_OF_RANGE", {}}); break;
        case CorpseRange::Out:
            // Going from None to Out is silent because no range had been announced that could be
            // left. Going from In to Out fires the event.
            if (seen != CorpseRange::None) out.push_back({"CORPSE_OUT_OF_RANGE", {}});
            break;
        case CorpseRange::In: out.push_back({"CORPSE_IN_RANGE", {}}); break;
        case CorpseRange::Instance: out.push_back({"CORPSE_IN_INSTANCE", {}}); break;
    }
}

}  // namespace detail

// Level 10 and below gives 0, 11 gives 1, 15 gives 5, and 20 or more gives 10. The test for low
// levels comes first because the unsigned subtraction would wrap below 10.
uint32_t sickness_minutes(uint32_t level) { return level < 11 ? 0 : std::min(level, 20u) - 10; }

CorpseRange corpse_range(const DeathNet& net, bool ghost, std::optional<uint32_t> current_map, glm::vec3 player) {
    if (!ghost || !net.corpse_found) return CorpseRange::None;
    // Any negative map becomes -1, which the check at the end keeps from ever counting as In.
    const int32_t map = std::max(int32_t(net.corpse_map), -1);
    if (!current_map || map != int32_t(*current_map)) return CorpseRange::Out;
    const glm::vec3 p = net.corpse_position;
    // A served (10, 20, 5) becomes (-20, 5, -10). The player's position is already on the engine's
    // axes, so the difference is meaningful only after this swap.
    const glm::vec3 at{-p.y, p.z, -p.x};  // served (x, y, z) on the engine's axes
    const glm::vec3 d = at - player;
    if (glm::dot(d, d) > kCorpseRangeSq) return CorpseRange::Out;
    // Near the position, In needs corpse_map and corpse_map_id to agree; when they differ the
    // answer is Instance.
    return map >= 0 && map == int32_t(net.corpse_map_id) ? CorpseRange::In : CorpseRange::Instance;
}

FeedOutputs feed_step(const FeedInputs& in, const DeathNet& net, DeathFeedState& state) {
    FeedOutputs out;
    UiDeathState& ui = out.state;
    // death_time is read before step_death_time updates it below, so the countdown first shows on
    // the frame after the corpse was first seen. It stops at 0 rather than going negative.
    if (in.release_running && state.death_time) {
        ui.release_valid = true;
        ui.release_remaining = float(std::max(*state.death_time + kAutoReleaseSecs - in.now, 0.0));
    }
    if (net.reclaim_at) ui.corpse_delay = float(std::max(*net.reclaim_at - in.now, 0.0));
    if (net.spirit_healer && in.healer_position) {
        const glm::vec3 d = *in.healer_position - in.player_position;
        ui.healer_in_range = glm::dot(d, d) <= kHealerRangeSq;
    }
    // Without sickness, a string lookup or the template, the duration text keeps its default. The
    // count chooses the plural form and also fills it.
    if (const uint32_t minutes = sickness_minutes(in.level); minutes && in.globals)
        if (const auto tmpl = quarnel_ui::strings::plural("GENERIC_MIN", minutes, in.globals)) {
            const quarnel_ui::strings::Arg count{std::int64_t(minutes)};
            ui.sickness_duration = quarnel_ui::strings::fill(*tmpl, std::span(&count, 1));
        }
    if (net.resurrect) {
        ui.res_sickness = net.resurrect->first;
        ui.res_timer = net.resurrect->second;
    }
    ui.self_res_name = in.self_res_name;

    // This runs outside the interpreter's memo, so reloading the interface does not send another
    // corpse query.
    out.corpse_query = detail::step_death_time(in, state);

    DeathAnnounced& memo = state.announced;
    // What an earlier interpreter was told means nothing to a new one, so the memo is replaced
    // before the steps compare against it.
    if (memo.interpreter != in.interpreter) memo = DeathAnnounced{.interpreter = in.interpreter};
    detail::step_life_events(in, memo, out.events);
    detail::step_offers(in, net, memo, out.events);
    detail::step_corpse_range(in, net, memo, out.events);
    return out;
}

SelfRes resolve_self_res(const qnet::ObjectFields& me, const SelfResSources& from) {
    if (!me.unit_is_dead()) return {};
    // A spell offered by the player's own fields goes before any carried item. A missing catalogue
    // row costs only the name, since the spell can still be asked for by command.
    if (const uint32_t spell = me.player_self_res_spell().value_or(0); spell != 0) {
        const auto* row = from.spells ? from.spells->get(spell) : nullptr;
        return SelfRes{.kind = SelfRes::Kind::Spell, .name = row ? row->name : std::string("UNKNOWN"), .spell = spell};
    }
    if (!from.objects || !from.items) return {};
    // The first carried item whose on-use spell resurrects its caster.
    constexpr uint32_t kSelfResurrect = 94;
    for (const ui_items::CarriedItem& carried : ui_items::collect_inventory(me, *from.objects, ui_items::Scope{true, true, true, false, true})) {
        const qnet::ObjectStore* store = from.objects->object(carried.guid);
        const auto entry = store ? store->fields.object_entry() : std::nullopt;
        const items::ItemInfo* info = entry ? from.items->template_of(*entry, carried.guid, from.commands) : nullptr;
        // An item without a template is passed over, so later items still get their turn.
        if (!info) continue;
        for (const auto& use : info->spells) {
            if (use.trigger != 0) continue;
            const auto* row = from.spells ? from.spells->get(use.spell_id) : nullptr;
            // The effect has to be confirmed in the catalogue, so without one no item qualifies.
            if (!row || std::ranges::find(row->effect_kinds, kSelfResurrect) == row->effect_kinds.end()) continue;
            return SelfRes{.kind = SelfRes::Kind::Item, .name = info->name, .item_guid = carried.guid,
                           .item_id = *entry, .bag = carried.bag, .slot = carried.slot};
        }
    }
    return {};
}

uint64_t reclaim_target(const DeathNet& net, const qnet::OwnCorpse* own) {
    (void)net;  // the server's death messages never name the corpse
    return own && own->guid ? *own->guid : 0;
}

void end_session_death_feed(engine::MessageReader<qnet::DisconnectedMessage> ended, engine::ResMut<DeathFeedState> state) {
    // Runs before the feed, so after a disconnect the next feed starts from a fresh state and a
    // later session does not inherit the death clock or the announcements.
    if (ended.read().empty()) return;
    state.edit() = DeathFeedState{};
}

void feed_death(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, SelfPlayerQuery me,
                engine::Res<qnet::SelfGuid> self, engine::Res<DeathNet> net, engine::Res<engine::RealTime> time,
                engine::Option<engine::Res<names::NameCache>> names, engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                engine::Res<qnet::GuidIndex> index, engine::Query<const engine::Transform&> transforms,
                engine::Option<engine::Res<quarnel_world::terrain::CurrentMap>> map, engine::Res<qnet::NetStatus> status,
                engine::ResMut<DeathFeedState> state, engine::Option<engine::Res<ui_action::Spells>> spells,
                engine::Option<engine::Res<items::Items>> items, engine::Query<const qnet::ObjectStore&> stores,
                engine::Query<engine::Entity, engine::With<qnet::SelfPlayer>> self_entity) {
    // Returning here leaves DeathFeedState untouched, so a gap in the feed is not mistaken for a
    // change of life.
    if (status->state != 1 || !host || !self->guid) return;
    auto player = me.begin();
    if (player == me.end()) return;
    const auto& [store, transform] = *player;
    const qnet::ObjectFields& f = store.fields;
    UiScript& ui = (*host)->seam();
    qnet::NetCommands* tx = commands ? &(*commands).edit() : nullptr;

    FeedInputs in;
    in.now = time->elapsed_secs_f64();
    in.self = *self->guid;
    in.dead = f.unit_is_dead();
    in.ghost = f.player_is_ghost();
    in.release_running = f.player_release_timer_running();
    in.level = f.unit_level().value_or(0);
    in.next_level_xp = f.player_next_level_xp();
    in.player_position = transform.translation;
    // The position needs both the healer's entity and its transform. Without them it stays empty,
    // and feed_step does not judge the range.
    if (net->spirit_healer)
        if (const auto e = index->find(*net->spirit_healer))
            if (const auto t = transforms.get(*e)) in.healer_position = std::get<0>(*t).translation;
    if (map) in.current_map = (*map)->id;
    if (const auto& offer = net->resurrect) {
        // A name sent with the offer is used as it is; otherwise the cache is asked by guid. While
        // it has no answer, step_offers holds the announcement back.
        if (!offer->caster.empty()) in.resurrect_name = offer->caster;
        else if (names) in.resurrect_name = (*names)->resolve(offer->guid, tx);
    }
    // The lambda refers to ui by reference, which is sound because FeedInputs does not outlive
    // this call.
    in.globals = [&ui](std::string_view key) { return ui.global_string(key); };
    const qnet::Objects objects(*index, stores, self_entity);
    const SelfRes res = resolve_self_res(f, {spells ? &(*spells)->catalog : nullptr, &objects,
                                             items ? &(*items).get() : nullptr, tx});
    if (res.kind != SelfRes::Kind::None) in.self_res_name = res.name;
    in.interpreter = (*host)->session();

    FeedOutputs out = feed_step(in, *net, *state);
    // The state goes in before the events fire, so a script that reacts to an event reads this
    // frame's values.
    ui.set_death(out.state);
    if (out.corpse_query && tx) (void)tx->send(qnet::ClientCommand::make<qnet::ClientCommandKind::CorpseQuery>());
    for (UiEvent& e : out.events) {
        if (e.args.empty()) ui.fire_event(e.name);
        else ui.fire_event_with(e.name, std::move(e.args));
    }
}

namespace drain_detail {

// The self-resurrection item takes the item-use path with its cast ladder and bind gate, instead
// of a command of its own.
void use_item(engine::World& w, UiScript& ui, const ui_items::ItemUseRequest& use) {
    const auto context = spell::cast_target::CastTargeting{&w}.context();
    spell::cast_send::CastLadder ladder{&w};
    ui_bind_confirm::BindGate gate{&w};
    (void)ui_items::send_item_use(use, context, ladder, ui, gate, false, w.res_mut<ui_action::UiErrorKeys>());
}

// The self-resurrection verb: the spell option asks the server; the item option is a use of the
// item (which may wait for the player to confirm binding it).
void self_resurrect(engine::World& w, UiScript& ui) {
    const qnet::ObjectFields* me = nullptr;
    for (auto [store] : w.query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>()) {
        me = &store.fields;
        break;
    }
    const auto* index = w.res<qnet::GuidIndex>();
    if (!me || !index) return;
    const qnet::Objects objects(*index, w.query<const qnet::ObjectStore&>(),
                                w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
    const auto* spells = w.res<ui_action::Spells>();
    const auto* items = w.res<items::Items>();
    auto* tx = w.res_mut<qnet::NetCommands>();
    // Resolved again here instead of reusing the feed's answer, because the item could have moved
    // or gone since the option was shown.
    const SelfRes res = resolve_self_res(*me, {spells ? &spells->catalog : nullptr, &objects, items, tx});
    if (res.kind == SelfRes::Kind::Spell) {
        if (tx) (void)tx->send(qnet::ClientCommand::make<qnet::ClientCommandKind::SelfRes>());
        return;
    }
    if (res.kind != SelfRes::Kind::Item) return;
    ui_items::ItemUseRequest use;
    use.item = res.item_guid;
    use.entry = res.item_id;
    use.wire_bag = res.bag;
    use.wire_slot = res.slot;
    // Without a cached template the request goes on with only the item's guid, entry and place,
    // and `known` keeps its default.
    if (const items::ItemInfo* info = items ? items->template_cached(res.item_id) : nullptr) {
        use.known = true;
        if (info->use_spell) use.use_spell = info->use_spell->spell_id;
        use.spell_index = info->use_spell_index().value_or(0);
    }
    use_item(w, ui, use);
}

}  // namespace drain_detail

void drain_death(engine::World& w) {
    using CK = qnet::ClientCommandKind;
    auto* slot = w.non_send_mut<ui_script::InstalledHost>();
    auto* net = w.res_mut<DeathNet>();
    if (!slot || !net) return;
    // The seam may go away while the host runs a handler; hold one for the frame.
    ui_script::InstalledHost held = slot->share();
    UiScript* host = &held.seam();
    const std::vector<uint8_t> verbs = host->take_death_actions();
    // The verbs are taken before this test, so those raised without a command queue are dropped
    // instead of being held for later.
    if (verbs.empty() || !w.res<qnet::NetCommands>()) return;
    // The queue is looked up for each send because using an item in between works on the whole
    // world, so a pointer kept from before might no longer hold.
    const auto send = [&w](qnet::ClientCommand c) {
        if (auto* tx = w.res_mut<qnet::NetCommands>()) (void)tx->send(std::move(c));
    };
    for (const uint8_t verb : verbs) {
        switch (verb) {
            case 0: send(qnet::ClientCommand::make<CK::RepopRequest>()); break;
            case 1: send(qnet::ClientCommand::make<CK::ReclaimCorpse>(reclaim_target(*net, w.res<qnet::OwnCorpse>()))); break;
            // Verb 2 accepts and 3 declines. Clearing the offer afterwards means a second answer
            // in the same batch finds nothing and sends nothing.
            case 2:
            case 3:
                if (!net->resurrect) break;
                send(qnet::ClientCommand::make<CK::ResurrectResponse>(net->resurrect->guid, verb == 2));
                net->resurrect.reset();
                break;
            case 4:
                if (!net->spirit_healer) break;
                send(qnet::ClientCommand::make<CK::SpiritHealerActivate>(*net->spirit_healer));
                // As with the resurrection, one activation uses the healer up, and the feed stops
                // reporting its range.
                net->spirit_healer.reset();
                break;
            case 5: drain_detail::self_resurrect(w, *host); break;
        }
    }
}

void drive_death_look(engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> me,
                      engine::ResMut<quarnel_world::ffx_glow::FfxDeathFade> fade) {
    float target = 0.0f;
    // A probe value overrides the player's own state in both directions. With neither a probe
    // value nor a player the target stays 0, the living look.
    if (const auto forced = quarnel_app::ghost_probe()) target = *forced ? 1.0f : 0.0f;
    else if (auto player = me.begin(); player != me.end()) target = std::get<0>(*player).fields.player_is_ghost() ? 1.0f : 0.0f;
    // The fade is edited only when the value differs, so a steady state does not touch the
    // resource.
    if (fade.get().v != target) fade.edit().v = target;
}

void DeathPlugin::build(engine::App& app) {
    net::register_handlers(app);
    net::register_durability_line(app);
    app.init_resource<DeathFeedState>();
    app.init_resource<quarnel_world::ffx_glow::FfxDeathFade>();
    app.add_message<quarnel_app::net::DisconnectedMessage>();
    app.add_systems(engine::Update, engine::system<&end_session_death_feed>("quarnel_app::death::end_session_death_feed")
                                        .before(UiFeed));
    app.add_systems(engine::Update, engine::system<&feed_death>("quarnel_app::death::feed_death").in_set(UiFeed));
    // Running after UiInput lets verbs queued while input is handled go out in the same frame.
    app.add_systems(engine::Update, engine::system<&drain_death>("quarnel_app::death::drain_death").after(UiInput));
    app.add_systems(engine::Update, engine::system<&drive_death_look>("quarnel_app::death::drive_death_look"));
}

}  // namespace quarnel_app::death
