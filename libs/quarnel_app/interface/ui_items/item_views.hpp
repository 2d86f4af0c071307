// The item template and item set feeds: the interface holds no item templates or item sets of its
// own; when a tooltip needs one it lacks, the script host notes the id as an ask. These feeds take
// the asks, build the views once the item template cache (and the item-set table) can answer them,
// and store them in the script host. Views whose spell texts depend on the player (skills, spell
// modifiers, the hearthstone's bind location) are stored again when those change, and the
// interface's bind location is kept current.
//
// `run_item_stats` and `run_item_sets` are one run of each feed against an `ItemViewPort` (the
// installed script host for the systems, a recording stand-in for tests); `feed_item_stats` and
// `feed_item_sets` are the systems (UnitFeed).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/tables.hpp"
#include "quarnel_app/interface/ui_items/template_view.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"

namespace quarnel_app::ui_items::feed {

using ItemSetView = quarnel_ui::script::item_stats::ItemSetView;

// The interface side of both feeds.
class ItemViewPort {
public:
    virtual ~ItemViewPort() = default;
    // The interpreter's session number (a new number is a new or reloaded interface).
    [[nodiscard]] virtual uint64_t session() const = 0;
    virtual std::vector<uint32_t> take_item_stat_asks() = 0;
    virtual void set_item_template(uint32_t item_id, ItemTemplateView view) = 0;
    virtual void set_bind_location(std::string_view name) = 0;
    virtual std::vector<uint32_t> take_item_set_asks() = 0;
    virtual void set_item_set(uint32_t set_id, ItemSetView view) = 0;
    // The interface's global of that name as text; none when missing, not text or empty.
    [[nodiscard]] virtual std::optional<std::string> global_text(std::string_view name) const = 0;
};

// The installed script host as the systems' port.
class ScriptViewPort final : public ItemViewPort {
public:
    explicit ScriptViewPort(quarnel_ui::script::UiScript& vm) : vm_(&vm) {}
    uint64_t session() const override;
    std::vector<uint32_t> take_item_stat_asks() override;
    void set_item_template(uint32_t item_id, ItemTemplateView view) override;
    void set_bind_location(std::string_view name) override;
    std::vector<uint32_t> take_item_set_asks() override;
    void set_item_set(uint32_t set_id, ItemSetView view) override;
    std::optional<std::string> global_text(std::string_view name) const override;

private:
    quarnel_ui::script::UiScript* vm_;
};

// What the player's spell texts depend on.
struct PlayerTexts {
    const ::quarnel_app::net::ObjectFields* player = nullptr;  // the local player's fields, when its object is there
    const ui_action::Spells* spells = nullptr;
    const spell::mods::SpellModifiers* modifiers = nullptr;
    bool modifiers_changed = false;  // since the feed last ran
    const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines = nullptr;
};

// ---- the item template feed ----------------------------------------------------------------------

// One run's inputs besides the interface.
struct TemplateFeedInputs {
    const items::Items* templates = nullptr;  // the item template cache
    ::quarnel_app::net::NetCommands* commands = nullptr;      // asks the server for the templates it lacks
    std::vector<uint32_t> arrived;             // entries whose answers arrived since the last run
    std::optional<std::string> bind_location;  // the name of the hearthstone's bind point
    TemplateCatalogs catalogs;
    PlayerTexts player;
};

// What the feed last pushed into one interpreter.
struct TemplateFeedMemory {
    std::set<uint32_t> pending;  // ids whose view waits to be pushed
    std::set<uint32_t> tokens;   // ids whose pushed view holds a spell text with "$" tokens
    std::optional<std::string> bind_location;
    std::optional<spell::SkillSnapshot> skills;
};

struct TemplateFeedState {
    ui_script::VmMemo<TemplateFeedMemory> memo;
};

void run_item_stats(TemplateFeedState& state, const TemplateFeedInputs& in, ItemViewPort& port);

// ---- the item set feed ---------------------------------------------------------------------------

struct SetFeedInputs {
    const quarnel_formats::itemsets::ItemSetCatalog* sets = nullptr;  // none: asked sets wait for it
    const items::Items* templates = nullptr;
    ::quarnel_app::net::NetCommands* commands = nullptr;
    PlayerTexts player;
};

struct SetFeedMemory {
    // Set id → the view last pushed (a freshly asked set holds the empty view). A set stays here
    // until the names of all its members are known.
    std::map<uint32_t, ItemSetView> watched;
    std::set<uint32_t> tokens;  // sets whose bonus spells have descriptions with "$" tokens
    std::optional<spell::SkillSnapshot> skills;
};

struct SetFeedState {
    ui_script::VmMemo<SetFeedMemory> memo;
};

// The set's view: its members with the names the template cache holds (asking for the missing
// ones), its bonuses with a described text, its required skill with the skill line's name.
ItemSetView item_set_view(const quarnel_formats::itemsets::ItemSetCatalog& sets, uint32_t set_id,
                          const items::Items& templates, ::quarnel_app::net::NetCommands* commands,
                          const quarnel_formats::skill_lines::SkillLineCatalog* skill_lines, const SpellTextSources& text);

void run_item_sets(SetFeedState& state, const SetFeedInputs& in, ItemViewPort& port);

// ---- the systems ---------------------------------------------------------------------------------

// The sources of the player's spell texts, shared by both systems.
struct PlayerTextParams {
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Option<engine::Res<spell::mods::SpellModifiers>> modifiers;
    engine::Option<engine::Res<ui_spellbook::SkillLines>> skill_lines;
    using bundle = engine::Bundle<decltype(player), decltype(spells), decltype(modifiers), decltype(skill_lines)>;

    [[nodiscard]] PlayerTexts texts() const;
};

// The tables that name a template's parts, and the names of the bind point's area.
struct TemplateTableParams {
    engine::Option<engine::Res<ItemClasses>> classes;
    engine::Option<engine::Res<items::ItemSubClasses>> subclasses;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Option<engine::Res<entities::ItemDisplays>> displays;
    engine::Option<engine::Res<::quarnel_app::net::HomeBind>> home;
    engine::Option<engine::Res<ui_quest::QuestHeaderNamesRes>> area_names;
    using bundle = engine::Bundle<decltype(classes), decltype(subclasses), decltype(factions), decltype(displays),
                                  decltype(home), decltype(area_names)>;
};

// The template asks answered from the item template cache; does nothing without a script host.
void feed_item_stats(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                     engine::ResMut<items::Items> items, engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> net,
                     PlayerTextParams player, TemplateTableParams tables, engine::Local<TemplateFeedState> state);

// The set asks answered from the item-set table; does nothing without a script host.
void feed_item_sets(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                    engine::Option<engine::Res<ItemSets>> sets, engine::Res<items::Items> items,
                    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> net, PlayerTextParams player,
                    engine::Local<SetFeedState> state);

}  // namespace quarnel_app::ui_items::feed
