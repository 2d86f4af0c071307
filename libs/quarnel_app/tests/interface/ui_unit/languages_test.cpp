// The chat languages over a real script host: the table loaded from the installation's
// Languages.dbc and seeded at interface entry, the languages the player speaks from the language
// spells and the skill lines behind them, the race's default language, and pushes that happen for
// a new interpreter and for changes only.
#include "quarnel_app/interface/ui_unit/languages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "tests/fixtures/installation/chat_tables.hpp"
#include "tests/fixtures/installation/skill_tables.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_unit {
namespace {

namespace inst = quarnel_fixtures::installation;
namespace qnet = ::quarnel_app::net;
using quarnel_formats::languages::Languages;
using quarnel_formats::languages::LocalNames;
using Names = std::vector<std::string>;

constexpr uint64_t kMe = 1;
constexpr uint32_t kElvish = 10;
constexpr uint16_t kSkillBase = 718, kBytes0 = 36;

// The installation's spell, skill and chat tables: the Common and Orcish language spells, each
// under its skill line, and Languages.dbc.
quarnel_fixtures::MemoryChain installation_tables() {
    std::vector<quarnel_fixtures::NamedBytes> files = inst::spell_tables();
    for (auto& f : inst::skill_tables()) files.push_back(std::move(f));
    for (auto& f : inst::chat_tables()) files.push_back(std::move(f));
    return quarnel_fixtures::MemoryChain(std::move(files));
}

LocalNames named(std::optional<std::string> first, std::optional<std::string> second = std::nullopt) {
    LocalNames n;
    n[0] = std::move(first);
    n[1] = std::move(second);
    return n;
}

// A player of that race holding the skill lines in slots 0, 1, ….
qnet::ObjectFields player(std::vector<uint32_t> lines, uint8_t race = 2) {
    std::vector<std::pair<uint16_t, uint32_t>> pairs{{0, uint32_t(kMe)}, {2, 0x19}, {kBytes0, race}};
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto base = uint16_t(kSkillBase + 3 * i);
        pairs.emplace_back(base, lines[i]);
        pairs.emplace_back(uint16_t(base + 1), 300u | 300u << 16);
    }
    return qnet::ObjectFields::from_pairs(pairs);
}

struct LanguageWorld {
    quarnel_fixtures::MemoryChain data = installation_tables();
    engine::World w;
    engine::SystemId known, fallback;

    LanguageWorld() {
        auto spells = ui_action::read_spells(data.chain());
        EXPECT_TRUE(spells) << spells.error().to_string();
        w.insert_resource(std::move(*spells));
        auto lines = quarnel_formats::skill_lines::load_skill_line_catalog(data.chain());
        EXPECT_TRUE(lines) << lines.error().to_string();
        w.insert_resource(ui_spellbook::SkillLines{std::move(*lines)});
        ui_action::PlayerActions actions;
        actions.known_spells = {inst::kBoltSpell, inst::kCommonLanguageSpell, inst::kOrcishLanguageSpell};
        w.insert_resource(std::move(actions));
        // Orcish twice, and a language without a name in the first locale column.
        w.insert_resource(LanguagesRes{Languages{{{inst::kOrcishLanguage, named("Orcish")},
                                                  {inst::kCommonLanguage, named("Common")},
                                                  {kElvish, named(std::nullopt, "Elfisch")},
                                                  {inst::kOrcishLanguage, named("Orcish")}}}});
        DefaultLanguagesRes defaults;
        defaults.table.by_race = {{1, named("Common")}, {2, named("Orcish")}};
        w.insert_resource(std::move(defaults));
        reload();
        known = w.register_system("feed_known_languages", &feed_known_languages);
        fallback = w.register_system("feed_default_language", &feed_default_language);
    }
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        ui_script::install_vm(w, std::move(*vm));
    }
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    engine::Entity enter(qnet::ObjectFields fields) { return w.spawn(qnet::ObjectStore{std::move(fields)}, qnet::SelfPlayer{}); }
    void frame() {
        EXPECT_TRUE(w.run_system(known));
        EXPECT_TRUE(w.run_system(fallback));
    }
    Names spoken() { return quarnel_ui::script::model::borrow(vm().lua())->known_languages; }
    std::optional<std::string> default_language() {
        return quarnel_ui::script::model::borrow(vm().lua())->default_language;
    }
};

TEST(Languages, SpokenLanguagesNeedTheirSpellAndTheSkillLineBehindIt) {
    LanguageWorld t;
    t.frame();
    EXPECT_EQ(t.spoken(), Names{}) << "no player: no language";

    // Both language spells are known, only the Orcish line is held; Orcish is listed twice, as the
    // table has it twice.
    const auto me = t.enter(player({inst::kOrcishLanguageSkill}));
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Orcish", "Orcish"}));

    // Gaining the Common line later adds Common through the player's object.
    t.w.get_mut<qnet::ObjectStore>(me)->fields = player({inst::kCommonLanguageSkill, inst::kOrcishLanguageSkill});
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Orcish", "Common", "Orcish"}));

    // Forgetting the Orcish spell takes Orcish away, though its line stays.
    t.w.res_mut<ui_action::PlayerActions>()->known_spells.erase(inst::kOrcishLanguageSpell);
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Common"}));

    // The player's object gone and made again (a world port): no change of its store, so the list
    // stands; the new object is one, and it gives the same list, so nothing is pushed.
    t.vm().set_known_languages({"Elfisch"});
    t.w.despawn(me);
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Elfisch"}));
    t.enter(player({inst::kCommonLanguageSkill, inst::kOrcishLanguageSkill}));
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Elfisch"})) << "the same list: nothing pushed";
}

TEST(Languages, TheFeedsPushToANewInterpreterAndThenOnlyChanges) {
    LanguageWorld t;
    const auto me = t.enter(player({inst::kOrcishLanguageSkill}, 2));
    t.frame();
    EXPECT_EQ(t.default_language(), "Orcish");

    // The script host's own values stand while nothing the feeds read changes.
    t.vm().set_known_languages({"Elfisch"});
    t.vm().set_default_language("Elfisch");
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Elfisch"}));
    EXPECT_EQ(t.default_language(), "Elfisch");

    // A reloaded interface gets both again.
    t.reload();
    t.frame();
    EXPECT_EQ(t.spoken(), (Names{"Orcish", "Orcish"}));
    EXPECT_EQ(t.default_language(), "Orcish");

    // A race without a default language: its absence is pushed once.
    t.w.get_mut<qnet::ObjectStore>(me)->fields = player({inst::kOrcishLanguageSkill}, 5);
    t.frame();
    EXPECT_EQ(t.default_language(), std::nullopt);
    t.vm().set_default_language("Elfisch");
    t.frame();
    EXPECT_EQ(t.default_language(), "Elfisch") << "the absence was pushed already";
    t.reload();
    t.vm().set_default_language("Elfisch");
    t.frame();
    EXPECT_EQ(t.default_language(), std::nullopt) << "a new interpreter hears it again";
}

TEST(Languages, TheTableIsLoadedAndSeededAtInterfaceEntry) {
    quarnel_fixtures::MemoryChain data = installation_tables();
    quarnel_fixtures::MemoryChain broken = quarnel_fixtures::chain_without_tables();
    engine::log::clear_recent();
    engine::World w;
    const auto load = w.register_system("load_languages", &load_languages);
    ASSERT_TRUE(w.run_system(load));
    EXPECT_EQ(w.res<LanguagesRes>(), nullptr) << "no game data";
    w.insert_resource(quarnel_assets::WorldAssets(broken.shared()));
    ASSERT_TRUE(w.run_system(load));
    EXPECT_EQ(w.res<LanguagesRes>(), nullptr);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_unit: Languages.dbc unavailable — "), 1u);
    w.insert_resource(quarnel_assets::WorldAssets(data.shared()));
    ASSERT_TRUE(w.run_system(load));
    ASSERT_NE(w.res<LanguagesRes>(), nullptr);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("ui_unit: 2 Languages.dbc rows"), 1u);

    // The character entering the world is the session's own; the roster gives its race.
    char_select::Roster roster;
    roster.characters.resize(2);
    roster.characters[0].guid = 7, roster.characters[0].race = 2;
    roster.characters[1].guid = kMe, roster.characters[1].race = 1;
    w.insert_resource(std::move(roster));
    w.insert_resource(qnet::SelfGuid{kMe});
    DefaultLanguagesRes defaults;
    defaults.table.by_race = {{1, named("Common")}, {2, named("Orcish")}};
    w.insert_resource(std::move(defaults));

    auto vm = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(vm.has_value());
    seed_language_table(w, *vm);
    seed_default_language(w, *vm);
    const auto model = quarnel_ui::script::model::borrow(vm->lua());
    EXPECT_EQ(model->language_table, (std::vector<std::pair<uint32_t, std::string>>{
                                         {inst::kOrcishLanguage, "Orcish"}, {inst::kCommonLanguage, "Common"}}));
    EXPECT_EQ(model->default_language, "Common");
}

}  // namespace
}  // namespace quarnel_app::ui_unit
