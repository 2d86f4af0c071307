// The address of the realm-list (logon) server that every logon dials: pinned for the run by
// QUARNEL_HOST, else "localhost", following the setting "realmList" and the login screen's editor.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/plugin.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::realmlist {

struct Realmlist {
    std::string address = "localhost";
    bool fixed = false;  // pinned by QUARNEL_HOST: no later change is taken

    // From QUARNEL_HOST when it is set, readable and not blank (kept untrimmed), else "localhost".
    static Realmlist from_env();
    // Ignored while fixed or when unchanged.
    void set(std::string_view address);
};

// The usable form of a typed or configured address (quotes and a "set realmlist" line taken off),
// or none.
[[nodiscard]] std::optional<std::string> normalize(std::string_view text);

// A usable "realmList" setting becomes the address; an unusable one is logged and ignored.
void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<Realmlist> realmlist);

struct RealmlistPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::realmlist::RealmlistPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::realmlist
