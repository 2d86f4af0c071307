/*
 * Decides what happens to each arriving realm list, keeps the open dialog's list fresh, and
 * registers the realm list's systems. apply_realm_policy passes each message to take_realm_list,
 * which stores the realms and, if the session waits for a choice, either enters the one
 * auto_answer picks or opens the dialog. While the dialog is open, tick_refresh counts down and
 * asks the session for a new list, which comes back through the same policy. All of it shares the
 * Realms resource, whose is_open flag also switches the dialog's system group on and off.
 */
#include "quarnel_app/screens/realm_select/plugin.hpp"

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/platform/input.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/realm_select/category.hpp"
#include "quarnel_app/screens/realm_select/input.hpp"
#include "quarnel_app/screens/realm_select/screen.hpp"
#include "quarnel_app/screens/realm_select/smoke.hpp"
#include "quarnel_app/game/run_mode.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::realm_select {

using quarnel_protocol::RealmInfo;

namespace {

bool is_named(const std::optional<std::string>& source) { return source && !source->empty(); }

// The category of the last realm of the list that carries the chosen name: a realm listed twice
// opens on the tab it was last listed under.
void remember_chosen_category(Realms& realms) {
    if (!realms.categories || realms.categories->empty() || !realms.chosen) return;
    const auto& categories = *realms.categories;
    for (auto it = realms.realms.rbegin(); it != realms.realms.rend(); ++it) {
        if (!cvars::ascii_iequals(it->name, *realms.chosen)) continue;
        // A realm with time_zone 0 counts under the first category. With category ids 3 and 5, a
        // realm with 5 is remembered as index 1, and one with 0 as index 0.
        const uint32_t number = it->time_zone != 0 ? it->time_zone : categories.front().id;
        const auto cat = std::find_if(categories.begin(), categories.end(),
                                      [number](const auto& c) { return c.id == number; });
        if (cat != categories.end()) realms.remembered_category = size_t(cat - categories.begin());
        // The search ends at the last listing even if its category is unknown; the remembered
        // category then stays as it was.
        return;
    }
}

}  // namespace

void read_env_realm_once(Realms& realms) {
    if (realms.env_read) return;
    // Set before the lookup, so an unset or empty variable also counts as read and is not looked
    // up again.
    realms.env_read = true;
    auto value = quarnel_app::switches::realm.var();
    realms.env_realm = value && !value->empty() ? std::move(value) : std::nullopt;
}

std::optional<size_t> first_up_named(const Realms& realms, std::string_view name) {
    for (size_t i = 0; i < realms.realms.size(); ++i) {
        const RealmInfo& r = realms.realms[i];
        if (!(r.flags & kRealmDown) && cvars::ascii_iequals(r.name, name)) return i;
    }
    return std::nullopt;
}

std::optional<size_t> auto_answer(const Realms& realms, const std::optional<std::string>& realm_name,
                                  bool nobody_at_keyboard) {
    // A name whose realm is down or not listed does not end the search: if QUARNEL_REALM names a
    // realm that is down, the chosen realm is tried next, then the setting.
    for (const auto* source : {&realms.env_realm, &realms.chosen, &realm_name}) {
        if (!is_named(*source)) continue;
        if (auto found = first_up_named(realms, **source)) return found;
    }
    if (!nobody_at_keyboard) return std::nullopt;
    // rows() holds indices into realms.realms in display order, so the result indexes the list
    // itself, as first_up_named's does.
    for (size_t i : realms.rows())
        if (!(realms.realms[i].flags & kRealmDown)) return i;
    return std::nullopt;
}

void take_realm_list(Realms& realms, std::vector<RealmInfo> list, const std::optional<std::string>& realm_name,
                     bool nobody_at_keyboard, const net::RealmChoice* sender, bool awaits_choice) {
    realms.realms = std::move(list);
    realms.refresh_timer = kRefreshSeconds;
    // Has to come before the category lookup, which does nothing without a chosen name. A realm
    // already chosen is not replaced by the setting.
    if (is_named(realm_name) && !realms.chosen) realms.chosen = realm_name;
    remember_chosen_category(realms);
    // The new list may be shorter than the old one, which would leave the scroll past its end.
    realms.scroll = std::min(realms.scroll, realms.scroll_limit());
    if (realms.is_open || !awaits_choice) return;  // the dialog shows it, or the session keeps its realm
    if (const auto taken = auto_answer(realms, realm_name, nobody_at_keyboard)) {
        const std::string name = realms.realms[*taken].name;
        realms.highlight = name;
        realms.enter(sender, name);
        return;
    }
    realms.open();
}

// The timer restarts at the full interval and drops any overshoot: with 0.1 seconds left and a dt
// of 0.3, a refresh is due and the next one is a whole interval away. However long the frame, at
// most one refresh falls due per call.
bool refresh_due(Realms& realms, float dt) {
    realms.refresh_timer -= dt;
    if (realms.refresh_timer > 0.0f) return false;
    realms.refresh_timer = kRefreshSeconds;
    return true;
}

void open_over_char_select(Realms& realms, const net::RealmChoice* sender) {
    // The dialog opens at once with the realms already held; the answer to this request replaces
    // them later.
    realms.open();
    send_realm_request(sender, net::RealmRequest{net::RealmRequest::Kind::Refresh, {}});
}

std::optional<std::string> remembered_realm_name(const cvars::Cvars* cvars) {
    if (!cvars) return std::nullopt;
    auto value = cvars->get("realmName");
    if (!value || value->empty()) return std::nullopt;
    return value;
}

void apply_realm_policy(engine::MessageReader<net::RealmListMessage> lists, engine::Option<engine::Res<cvars::Cvars>> cvars,
                        engine::Option<engine::Res<net::RealmChoice>> choice, engine::ResMut<Realms> realms) {
    // get() looks without marking Realms as changed; edit() is reached only until the variable has
    // been read.
    if (!realms.get().env_read) read_env_realm_once(realms.edit());
    if (lists.is_empty()) return;
    const net::RealmChoice* sender = choice ? &**choice : nullptr;
    for (const net::RealmListMessage* message : lists.read()) {
        // Read anew for each message, because an earlier list in the same batch may have opened
        // the dialog.
        const bool open = realms.get().is_open;
        take_realm_list(realms.edit(), message->list.realms, remembered_realm_name(cvars ? &**cvars : nullptr),
                        !open && run_mode::unattended(), sender, message->list.awaits_choice);
    }
}

void tick_refresh(engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::Res<net::RealmChoice>> choice,
                  engine::ResMut<Realms> realms) {
    // Without a clock dt is 0, so the timer stands still.
    if (refresh_due(realms.edit(), time ? (*time)->delta_secs() : 0.0f))
        send_realm_request(choice ? &**choice : nullptr, net::RealmRequest{net::RealmRequest::Kind::Refresh, {}});
}

bool realm_list_open(engine::Res<Realms> realms) { return realms->is_open; }

void RealmSelectPlugin::build(engine::App& app) {
    // A Realms resource that is already in the world is kept, along with its state.
    if (!app.world().has_resource<Realms>()) app.insert_resource(Realms{});
    app.add_message<net::RealmListMessage>();
    app.add_message<net::CharListMessage>();
    app.add_message<sound::glue::GlueSound>();
    app.add_message<engine::platform::MouseWheel>();
    // Must follow the asset set: load_categories runs once and takes the chain from WorldAssets,
    // so running earlier it could find no game data and leave the tabs unset.
    app.add_systems(engine::Startup, engine::system<&category::load_categories>("quarnel_app::realm_select::category::load_categories")
                                         .after(quarnel_assets::AssetSet));
    app.configure_sets(engine::Update, engine::sets({RealmListOpen}).run_if(&realm_list_open));
    std::vector<engine::SystemConfigs> open;
    open.push_back(engine::system<&input::clicks>("quarnel_app::realm_select::input::clicks"));
    open.push_back(engine::system<&input::keys>("quarnel_app::realm_select::input::keys"));
    open.push_back(engine::system<&tick_refresh>("quarnel_app::realm_select::tick_refresh"));
    open.push_back(engine::system<&screen::refresh_list>("quarnel_app::realm_select::screen::refresh_list"));
    std::vector<engine::SystemConfigs> chain;
    chain.push_back(engine::system<&apply_realm_policy>("quarnel_app::realm_select::apply_realm_policy"));
    chain.push_back(engine::system<&screen::drive_screen>("quarnel_app::realm_select::screen::drive_screen"));
    chain.push_back(engine::system<&smoke::debug_realm_smoke>("quarnel_app::realm_select::smoke::debug_realm_smoke"));
    // The open group is the last link of the outer chain, so a dialog opened by the policy gets
    // its input and refresh systems in the same frame.
    chain.push_back(engine::SystemConfigs(std::move(open)).chain().in_set(RealmListOpen));
    // Placed after the network stage so that a list delivered this frame is acted on this frame,
    // and before the glue drawing so that the result shows without a frame's delay.
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(chain))
                                        .chain()
                                        .in_set(RealmListChain)
                                        .after(quarnel_world::schedule::WorldStage::Net)
                                        .before(glue::GlueVisuals));
}

}  // namespace quarnel_app::realm_select
