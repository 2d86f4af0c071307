// The chat languages the interface offers: the table of every language (Languages.dbc) for the
// language menu and for sending chat, the race default languages (Languages.dbc with ChrRaces.dbc),
// both loaded once at start-up and absent without game data; the seeding of a freshly prepared
// interface with the table and the default language; and the two feeds that keep the languages
// the player speaks and the default language current while in the world. Names handed to the
// interface always come from locale column 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_formats/languages.hpp"

namespace engine {
class World;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_formats::skill_lines {
class SkillLineCatalog;
}
namespace quarnel_app::ui_action {
struct PlayerActions;
struct Spells;
}  // namespace quarnel_app::ui_action
namespace quarnel_app::ui_spellbook {
struct SkillLines;
}

namespace quarnel_app::ui_unit {

using quarnel_protocol::messages::update_object::fields::ObjectFields;

// Languages.dbc's rows in file order.
struct LanguagesRes {
    quarnel_formats::languages::Languages table;
};

struct DefaultLanguagesRes {
    quarnel_formats::languages::DefaultLanguages table;
};

// What the known-languages feed last pushed into one interpreter: nothing yet, or that list.
struct KnownLanguagesMemo {
    std::optional<std::vector<std::string>> pushed;
};

// What the default-language feed last pushed into one interpreter: nothing yet (outer none), the
// absence of a language (inner none), or a name.
using DefaultLanguageMemo = std::optional<std::optional<std::string>>;

// Start-up, after the world assets: each reads its table and inserts it; a table that cannot be
// read is warned about and stays absent. Without game data they do nothing.
void load_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);
void load_default_languages(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

// The column-0 names of the rows, in row order, whose language is taught by a known spell that
// belongs to a skill line one of the player's 128 skill slots holds. Empty without the skill
// lines or the player's own fields.
[[nodiscard]] std::vector<std::string> spoken_languages(const quarnel_formats::languages::Languages& table,
                                                        const ui_action::PlayerActions& actions,
                                                        const ui_action::Spells& spells,
                                                        const quarnel_formats::skill_lines::SkillLineCatalog* lines,
                                                        const ObjectFields* player);

// The interface entry preparation: the table, when loaded, goes to a new interpreter; the default
// language of the race of the character entering the world (the roster's row of the session's
// own GUID), when the table, the roster and that row are there.
void seed_language_table(engine::World& world, quarnel_ui::script::UiScript& vm);
void seed_default_language(engine::World& world, quarnel_ui::script::UiScript& vm);

using LanguagePlayer = engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>>;
using ChangedLanguagePlayer =
    engine::Query<engine::Entity, engine::With<net::SelfPlayer>, engine::Changed<net::ObjectStore>>;

// The languages the player speaks, recomputed when the player's object, the known spells, the
// spell table, the language table or the skill lines changed, pushed to a new interpreter always
// and afterwards only when the list differs.
void feed_known_languages(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                          engine::Option<engine::Res<ui_action::PlayerActions>> actions,
                          engine::Option<engine::Res<ui_action::Spells>> spells,
                          engine::Option<engine::Res<ui_spellbook::SkillLines>> skill_lines,
                          engine::Option<engine::Res<LanguagesRes>> languages, LanguagePlayer player,
                          ChangedLanguagePlayer changed, engine::Local<ui_script::VmMemo<KnownLanguagesMemo>> memo);
// The default language of the player's race, pushed once to a new interpreter (also when there is
// none) and afterwards when it changes.
void feed_default_language(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, LanguagePlayer player,
                           engine::Option<engine::Res<DefaultLanguagesRes>> defaults,
                           engine::Local<ui_script::VmMemo<DefaultLanguageMemo>> memo);

}  // namespace quarnel_app::ui_unit
