// What the queued interface errors become: each cast failure a line by its reason code, with the
// item, form, area, focus or mechanic it names filled in, and an entry for the combat log; each
// mount and taming result, keyed error, plain text and key the interface queued itself a message.
// Every text is the interface's own global string, read when the entry is converted.
//
// `drain_errors` empties the six queues in their order, posting each batch before the next queue is
// read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}
namespace quarnel_formats::spell_focus {
class SpellFocusCatalog;
}
namespace quarnel_formats::spell_mechanic {
class SpellMechanicCatalog;
}
namespace quarnel_formats::itemsubclass {
class ItemSubClassCatalog;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_action {

// The global-string key of a cast result ("SPELL_FAILED_" and the result's name); none from 146 on.
std::optional<std::string_view> cast_fail_key(uint32_t reason);

// The catalogues that name a failure's argument; each may be missing.
struct FailNames {
    const quarnel_formats::area_table::AreaTableCatalog* areas = nullptr;
    const quarnel_formats::spell_focus::SpellFocusCatalog* focus = nullptr;
    const quarnel_formats::spell_mechanic::SpellMechanicCatalog* mechanics = nullptr;
};

// What a cast failure's line is made from: the interface's global strings, the spell table, the item
// subclass names, the player with the objects that count what the player carries, and the item
// template cache (which asks the server, through `commands`, for a template it lacks).
struct FailSources {
    quarnel_ui::strings::Lookup globals;
    const Spells* spells = nullptr;
    const quarnel_formats::itemsubclass::ItemSubClassCatalog* subclasses = nullptr;
    const ObjectFields* player = nullptr;
    const net::Objects* objects = nullptr;
    const items::Items* items = nullptr;
    net::NetCommands* commands = nullptr;
    FailNames names;
};

// One cast failure converted: its line, or the entry to try again on a later run (the item it names
// has no template yet), and the combat-log entry the line leaves.
struct CastFailOutcome {
    std::optional<CastFailLine> line;
    std::optional<CastFail> put_back;
    std::optional<ui_chat::combat::PendingCombat> combat;
};
CastFailOutcome convert_cast_fail(const CastFail& failure, const FailSources& from);

// The key of a mount (true) or dismount result that failed; none for the codes without one.
std::optional<std::string_view> mount_key(bool mount, uint32_t code);
// The taming failure's key: codes 1 to 11 by name, every other code the unknown error.
std::string_view tame_key(uint8_t code);

// The message of each kind of entry; none when its global string is missing or empty.
std::optional<Shown> mount_line(bool mount, uint32_t code, const quarnel_ui::strings::Lookup& globals);
std::optional<Shown> tame_line(uint8_t code, const quarnel_ui::strings::Lookup& globals);
std::optional<Shown> keyed_error_line(const UiError& error, const quarnel_ui::strings::Lookup& globals);
Shown text_line(std::string text, MsgKind kind);

// The six queues, emptied in this order: cast failures, mount results, taming failures, keyed errors,
// plain texts, then the interface's own keys. A queue is touched only when it holds something.
struct ErrorQueues {
    engine::ResMut<CastErrors> casts;
    engine::ResMut<MountErrors> mounts;
    engine::ResMut<PetTameFailures> tames;
    engine::ResMut<UiErrorKeys> keys;
    engine::ResMut<UiErrorTexts> texts;
    using bundle = engine::Bundle<decltype(casts), decltype(mounts), decltype(tames), decltype(keys), decltype(texts)>;
};

// Every queued entry shown under the tag "ui_action", queue by queue; the cast failures waiting for
// an item's name go back to the end of the cast queue afterwards, and the combat-log entries of the
// cast lines are appended to the chat log before the cast batch is shown.
void drain_errors(quarnel_ui::script::UiScript& vm, ErrorQueues& queues, const FailSources& from, MessageSink& sink);

// The interface's global strings as a lookup, read when asked.
quarnel_ui::strings::Lookup globals_of(const quarnel_ui::script::UiScript& vm);

}  // namespace quarnel_app::ui_action
