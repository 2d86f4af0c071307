/*
 * Links the pet menu to the pet: feed_pet_menu tells the interface which entries are allowed, and
 * drain_pet_menu sends what the player chose there. Both start from the GUID in PetBar, and
 * neither changes the bar. Choices are handled by kind, first abandons, then dismissals, then
 * renames, whatever order they were made in.
 */
#include "quarnel_app/interface/ui_pet/menu.hpp"

#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/macros/macros.hpp"

namespace quarnel_app::ui_pet::menu {

namespace menu_detail {

namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
constexpr engine::log::Target kLog{"quarnel_app::ui_pet"};

}  // namespace menu_detail

MenuPermissions permissions(const ObjectFields* pet, std::optional<uint64_t> self) {
    // A missing pet, or one summoned by somebody else, gives both permissions as false.
    if (!pet || pet->unit_summoned_by() != self) return {};
    const uint32_t flags = pet->unit_flags();
    return {(flags & kAbandonableFlag) != 0, (flags & kRenamableFlag) != 0};
}

void feed_pet_menu(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                   PetUnit unit) {
    if (!vm) return;
    // Without a pet the null pointer still leads to a push, which withdraws the permissions of the
    // last one.
    const ObjectFields* pet = bar->pet_guid != 0 ? unit.store(bar->pet_guid) : nullptr;
    const MenuPermissions allowed = permissions(pet, unit.self_guid());
    (*vm)->set_pet_menu(allowed.abandon, allowed.rename);
}

void drain_pet_menu(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<PetBar> bar,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                    engine::ResMut<ui_action::UiErrorKeys> errors, PetUnit unit) {
    using namespace menu_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    // Taken before the pet check, so a choice made without a pet is dropped and cannot reach a
    // later pet.
    const auto [abandons, dismisses] = host.take_pet_gives_up();
    const std::vector<std::string> renames = host.take_pet_renames();
    if (abandons == 0 && dismisses == 0 && renames.empty()) return;
    const uint64_t pet = bar->pet_guid;
    if (pet == 0) {
        engine::log::debug(kLog, "ui_pet: dropping a queued menu verb — there is no pet");
        return;
    }
    const auto send = [&](qnet::ClientCommand command) {
        if (commands) (void)(*commands).edit().send(std::move(command));
    };
    for (uint32_t i = 0; i < abandons; ++i) {
        engine::log::debug(kLog, "ui_pet: abandoning pet {:#x}", pet);
        send(qnet::ClientCommand::make<CK::PetAbandon>(pet));
    }
    for (uint32_t i = 0; i < dismisses; ++i) {
        // Dismissal alone needs usable actions, being sent as an ordinary PetAction, with target
        // 0. Abandon and rename have their own commands.
        if (!unit.actions_usable(*bar)) {
            engine::log::debug(kLog, "ui_pet: dismiss refused, the pet's actions are not usable — no packet");
            continue;
        }
        engine::log::debug(kLog, "ui_pet: dismissing pet {:#x} ({:#010x})", pet, kOrderDismiss);
        send(qnet::ClientCommand::make<CK::PetAction>(pet, kOrderDismiss, uint64_t{0}));
    }
    for (const std::string& name : renames) {
        // An empty name shows an error and sends nothing; the other queued names are still
        // handled.
        if (name.empty()) {
            errors.edit().push("ERR_NULL_PETNAME");
            continue;
        }
        std::string cut(quarnel_ui::script::macros::first_characters(name, kRenameCharacters));
        // Logged before the send, which moves the shortened name away.
        engine::log::debug(kLog, "ui_pet: renaming pet {:#x} to {:?}", pet, cut);
        send(qnet::ClientCommand::make<CK::PetRename>(pet, std::move(cut)));
    }
}

}  // namespace quarnel_app::ui_pet::menu
