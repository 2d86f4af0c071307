// The realm list: what the client does with each realm list from the logon server (choose a realm
// without asking, or open the dialog), and the dialog's refresh while it is open.
//
// Files:
//   realms    the model: categories' buckets and tabs, sorted rows, load classes, open, enter
//   category  the start-up loader of the region's categories
//   load      the characters column text
//   plugin    this plug-in, the policy and the refresh
//   input     the dialog's clicks, keys and wheel
//   screen    the dialog's widgets
//   smoke     the unattended walk of the dialog (QUARNEL_REALM_SMOKE)
// Systems, in order (Update, after the network stage, before the glue drawing, in every client
// state): apply_realm_policy, the dialog's building, the unattended walk; then, only while the
// dialog is open (decided once per frame, when the group starts): clicks, keys, tick_refresh, the
// dialog's refresh.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"

namespace quarnel_app::realm_select {

// The realm list's chain, and inside it the group that runs only while the dialog is open.
inline const engine::SetLabel RealmListChain = engine::declare_set("quarnel_app::realm_select::RealmListChain");
inline const engine::SetLabel RealmListOpen = engine::declare_set("quarnel_app::realm_select::RealmListOpen");

// The first call reads QUARNEL_REALM (set, valid text and not empty, else none); later calls do nothing.
void read_env_realm_once(Realms& realms);

// The first realm of the list that is up and carries the name ignoring ASCII case.
[[nodiscard]] std::optional<size_t> first_up_named(const Realms& realms, std::string_view name);

// The realm chosen without asking: the first of QUARNEL_REALM, the chosen realm and the setting
// that names a realm that is up; failing those, with nobody at the keyboard, the first realm that is
// up in the shown tab's order.
[[nodiscard]] std::optional<size_t> auto_answer(const Realms& realms, const std::optional<std::string>& realm_name,
                                                bool nobody_at_keyboard);

// One arriving list: replaces the realms and restarts the timer, takes the remembered setting as the
// chosen realm when none is, remembers the chosen realm's category and keeps the scroll in range;
// then, while the dialog is closed and the session waits for a pick, enters the realm auto_answer
// finds or opens the dialog. A list that answers a refresh over the character screens is only data:
// it may come after the player closed the dialog, and choosing from it would switch realms unasked.
void take_realm_list(Realms& realms, std::vector<quarnel_protocol::RealmInfo> list,
                     const std::optional<std::string>& realm_name, bool nobody_at_keyboard, const net::RealmChoice* sender,
                     bool awaits_choice = true);

// Whether a refresh is due after `dt` seconds: the timer runs down and restarts at 5 seconds.
[[nodiscard]] bool refresh_due(Realms& realms, float dt);

// Opens the dialog over the character-select screen and asks for a fresh list.
void open_over_char_select(Realms& realms, const net::RealmChoice* sender);

// The setting "realmName" when it exists and is not empty.
[[nodiscard]] std::optional<std::string> remembered_realm_name(const cvars::Cvars* cvars);

void apply_realm_policy(engine::MessageReader<net::RealmListMessage> lists, engine::Option<engine::Res<cvars::Cvars>> cvars,
                        engine::Option<engine::Res<net::RealmChoice>> choice, engine::ResMut<Realms> realms);
void tick_refresh(engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::Res<net::RealmChoice>> choice,
                  engine::ResMut<Realms> realms);
// The open group's condition.
[[nodiscard]] bool realm_list_open(engine::Res<Realms> realms);

struct RealmSelectPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::realm_select::RealmSelectPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::realm_select
