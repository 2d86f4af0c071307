// The social scene's feeder: it stands in for the game side's quest-giver, trainer, trade-skill,
// guild and language feeds, which no part of the client has yet.
//
// Its own handlers keep the server's last quest details (SMSG_QUESTGIVER_QUEST_DETAILS), trainer
// list (SMSG_TRAINER_LIST) and guild roster (SMSG_GUILD_ROSTER). After each frame it stores them as
// the interface's open quest dialog, trainer and guild, with the item names and qualities of the
// query cache (asked for once when missing), and fires the event the game side fires with each
// ("QUEST_DETAIL"; "TRAINER_SHOW", then "TRAINER_UPDATE"; "GUILD_ROSTER_UPDATE"). What the
// server's messages do not carry comes from the scene's own tables: the trainer's spell names,
// ranks and skill lines (the client's spell table), the guild's name and rank names (its guild
// query) and the zone names (its area table). The trade-skill window has no server message at all
// (the client builds it from its spell book and tables): once opened, the feeder builds it from the
// scene's recipes, with the reagents' names from the query cache, and fires "TRADE_SKILL_SHOW",
// then "TRADE_SKILL_UPDATE" when a name arrives.
//
// It also gives the interface the scene's languages; the chat the interface sends goes out through
// the client's own chat sends.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/npc_text/npc_text.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/chat_send/state.hpp"
#include "quarnel_ui/script/guild/state.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/script/tradeskill/state.hpp"
#include "quarnel_ui/script/trainer/state.hpp"

namespace quarnel_app::ui_social::scene_feeder {

namespace msg = quarnel_protocol::messages;
namespace script = quarnel_ui::script;

// The server's last answers, kept by the feeder's own handlers.
struct ServerSocial {
    std::optional<msg::quest::QuestDetails> quest;
    std::optional<msg::gossip::TrainerList> trainer;
    std::optional<msg::guild::GuildRoster> roster;
};

inline void keep_quest_details(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerSocial> social) {
    if (const auto* details = e->get<msg::quest::QuestDetails>()) social.edit().quest = *details;
}
inline void keep_trainer_list(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerSocial> social) {
    if (const auto* list = e->get<msg::gossip::TrainerList>()) social.edit().trainer = *list;
}

inline void keep_guild_roster(engine::In<quarnel_protocol::events::SessionEvent> e, engine::ResMut<ServerSocial> social) {
    if (const auto* roster = e->get<msg::guild::GuildRoster>()) social.edit().roster = *roster;
}


// What the scene knows that the server's messages do not carry.
struct SceneTables {
    struct TrainerSpell {
        std::string name, rank, skill_line;
        uint32_t skill_line_id = 0;
    };
    std::map<uint32_t, TrainerSpell> trainer_spells;  // by spell id
    std::string guild_name;
    std::vector<std::string> guild_ranks;   // rank 0 first
    std::map<uint32_t, std::string> zones;  // by zone id
    uint64_t me = 0;                        // the player's guid, to find her own roster row
    std::vector<std::pair<uint32_t, std::string>> languages;  // (id, name): every language of the game
    std::vector<std::string> spoken;                          // the player's, by name
    std::string default_language;
};

// One recipe of the scene's trade skill: what the player's spell book, the spell table and her bags
// would give the game side.
struct SceneRecipe {
    struct Reagent {
        uint32_t item = 0, count = 1, carried = 0;
    };
    std::string name;
    uint32_t spell = 0, product = 0;
    script::tradeskill::TradeSkillSubclass subclass;
    std::vector<Reagent> reagents;
    script::tradeskill::TradeSkillDifficulty difficulty = script::tradeskill::TradeSkillDifficulty::Optimal;
};
struct SceneTradeSkill {
    std::string name;
    uint32_t skill_line = 0, rank = 0, max_rank = 0;
    std::vector<SceneRecipe> recipes;
};

class SocialFeeder {
public:
    SocialFeeder(engine::App& app, SceneTables tables) : tables_(std::move(tables)) {
        auto& world = app.world();
        world.init_resource<ServerSocial>();
        using Kind = quarnel_protocol::events::SessionEventKind;
        ::quarnel_app::net::handlers::net_handler(world, Kind::QuestDetail, "quarnel_app::ui_social::scene_feeder::keep_quest_details",
                                   &keep_quest_details);
        ::quarnel_app::net::handlers::net_handler(world, Kind::TrainerList, "quarnel_app::ui_social::scene_feeder::keep_trainer_list",
                                   &keep_trainer_list);
        ::quarnel_app::net::handlers::net_handler(world, Kind::GuildRoster, "quarnel_app::ui_social::scene_feeder::keep_guild_roster",
                                   &keep_guild_roster);
    }

    void operator()(engine::World& world) {
        auto* vm = ui_script::installed_vm(world);
        if (vm == nullptr) return;
        if (vm != fed_to_) {
            // A new interpreter holds nothing of what the last one was given.
            fed_to_ = vm;
            quest_.reset();
            trainer_.reset();
            guild_.reset();
            trade_skill_.reset();
            vm->set_language_table(tables_.languages);
            vm->set_known_languages(tables_.spoken);
            vm->set_default_language(tables_.default_language);
        }
        if (const auto* server = world.res<ServerSocial>()) {
            feed_quest(world, *vm, *server);
            feed_trainer(*vm, *server);
            feed_guild(*vm, *server);
        }
        feed_trade_skill(world, *vm);
    }

    // Opens the trade-skill window on the scene's skill line.
    void open_trade_skill(SceneTradeSkill skill) { open_skill_ = std::move(skill); }

private:
    struct Named {
        std::optional<std::string> name, link;
        uint32_t quality = 0;
    };
    Named named(engine::World& world, uint32_t entry) {
        const auto* items = world.res<items::Items>();
        auto* commands = world.res_mut<net::NetCommands>();
        Named out;
        if (const auto* info = items ? items->template_of(entry, 0, commands) : nullptr) {
            out.name = info->name;
            out.quality = info->quality;
            out.link = script::item_stats::item_link(info->quality, entry, info->name);
        }
        return out;
    }

    std::vector<script::quest::QuestItemView> quest_items(engine::World& world,
                                                          const std::vector<msg::quest::QuestRewardItem>& items) {
        std::vector<script::quest::QuestItemView> out;
        for (const auto& item : items) {
            Named name = named(world, item.item);
            script::quest::QuestItemView view;
            view.name = std::move(name.name);
            view.link = std::move(name.link);
            view.count = item.count;
            view.quality = name.quality;
            view.item_id = item.item;
            view.usable = true;
            out.push_back(std::move(view));
        }
        return out;
    }

    void feed_quest(engine::World& world, script::UiScript& vm, const ServerSocial& server) {
        if (!server.quest) return;
        script::quest::QuestState state;
        state.title = server.quest->title;
        state.text = server.quest->details;
        state.objective_text = server.quest->objectives;
        state.choices = quest_items(world, server.quest->choice_rewards);
        state.rewards = quest_items(world, server.quest->rewards);
        state.reward_money = server.quest->money;
        state.stage = 1;  // the detail page
        if (quest_ == state) return;
        vm.set_quest(state);
        quest_ = std::move(state);
        vm.queue_event("QUEST_DETAIL", {});
    }

    void feed_trainer(script::UiScript& vm, const ServerSocial& server) {
        if (!server.trainer) return;
        script::trainer::TrainerState state;
        state.kind = server.trainer->trainer_type;
        state.greeting = server.trainer->title;
        for (const auto& spell : server.trainer->spells) {
            script::trainer::TrainerService service;
            service.spell_id = spell.spell;
            if (const auto known = tables_.trainer_spells.find(spell.spell); known != tables_.trainer_spells.end()) {
                service.name = known->second.name;
                service.rank = known->second.rank;
                service.skill_line = known->second.skill_line;
                service.skill_line_id = known->second.skill_line_id;
            }
            service.state = spell.state;
            service.cost = spell.cost;
            service.level_req = spell.required_level;
            service.skill_req_value = spell.required_skill_value;
            service.tooltip = uint64_t(spell.spell) << 32 | 1;
            state.services.push_back(std::move(service));
        }
        if (trainer_ == state) return;
        const bool opened = !trainer_;
        if (opened) vm.reset_trainer_list_state(state.kind);
        vm.set_trainer(state);
        trainer_ = std::move(state);
        vm.queue_event(opened ? "TRAINER_SHOW" : "TRAINER_UPDATE", {});
    }

    std::string rank_name(uint32_t rank) const {
        return rank < tables_.guild_ranks.size() ? tables_.guild_ranks[rank] : std::string();
    }

    void feed_guild(script::UiScript& vm, const ServerSocial& server) {
        if (!server.roster) return;
        script::guild::GuildState state;
        state.guild_name = tables_.guild_name;
        state.motd = server.roster->motd;
        state.info_text = server.roster->info;
        state.in_guild = true;
        state.show_offline = true;
        for (size_t n = 0; n < server.roster->rank_rights.size(); ++n)
            state.ranks.push_back({rank_name(uint32_t(n)), server.roster->rank_rights[n]});
        for (const auto& member : server.roster->members) {
            script::guild::GuildMemberInfo row;
            row.name = member.name;
            row.rank_name = rank_name(member.rank);
            row.klass = std::string(npc_text::class_name(member.class_));
            const auto zone = tables_.zones.find(member.zone);
            row.zone = zone != tables_.zones.end() ? zone->second : std::string();
            row.note = member.public_note;
            row.officer_note = member.officer_note;
            row.rank_index = member.rank;
            row.level = member.level;
            row.online = member.online != 0;
            if (!row.online) {
                // The server's days as whole years (365 days), months (30), days, and the hours left.
                const double days = member.days_offline > 0 ? double(member.days_offline) : 0.0;
                const auto hours = uint64_t(days * 24.0);
                const uint64_t whole_days = hours / 24;
                row.years = uint32_t(whole_days / 365);
                row.months = uint32_t(whole_days % 365 / 30);
                row.days = uint32_t(whole_days % 365 % 30);
                row.hours = uint32_t(hours % 24);
            }
            if (member.guid == tables_.me) {
                state.rank_index = member.rank;
                state.rank_name = row.rank_name;
                state.rank_rights = member.rank < server.roster->rank_rights.size() ? server.roster->rank_rights[member.rank] : 0;
                state.is_leader = member.rank == 0;
            }
            state.members.push_back(std::move(row));
        }
        state.num_members = state.members.size();
        if (guild_ == state) return;
        vm.set_guild(state);
        guild_ = std::move(state);
        vm.queue_event("GUILD_ROSTER_UPDATE", {});
    }

    void feed_trade_skill(engine::World& world, script::UiScript& vm) {
        if (!open_skill_) return;
        script::tradeskill::TradeSkillState state;
        state.name = open_skill_->name;
        state.skill_line_id = open_skill_->skill_line;
        state.rank = open_skill_->rank;
        state.max_rank = open_skill_->max_rank;
        for (const auto& recipe : open_skill_->recipes) {
            script::tradeskill::TradeSkillRecipe row;
            row.name = recipe.name;
            row.subclass = recipe.subclass;
            row.spell_id = recipe.spell;
            row.product_id = recipe.product;
            row.min_made = row.max_made = 1;
            row.difficulty = recipe.difficulty;
            // How often the carried reagents suffice: the scarcest one decides.
            uint32_t available = recipe.reagents.empty() ? 0 : UINT32_MAX;
            for (const auto& reagent : recipe.reagents) {
                script::tradeskill::TradeSkillReagent part;
                part.name = named(world, reagent.item).name;
                part.item_id = reagent.item;
                part.count = reagent.count;
                part.player_count = reagent.carried;
                available = std::min(available, reagent.count == 0 ? 0 : reagent.carried / reagent.count);
                row.reagents.push_back(std::move(part));
            }
            row.num_available = available;
            state.recipes.push_back(std::move(row));
        }
        if (trade_skill_ == state) return;
        const bool opened = !trade_skill_;
        vm.set_trade_skill(state);
        trade_skill_ = std::move(state);
        vm.queue_event(opened ? "TRADE_SKILL_SHOW" : "TRADE_SKILL_UPDATE", {});
    }

    SceneTables tables_;
    script::UiScript* fed_to_ = nullptr;
    std::optional<script::quest::QuestState> quest_;
    std::optional<script::trainer::TrainerState> trainer_;
    std::optional<script::guild::GuildState> guild_;
    std::optional<SceneTradeSkill> open_skill_;
    std::optional<script::tradeskill::TradeSkillState> trade_skill_;
};

}  // namespace quarnel_app::ui_social::scene_feeder
