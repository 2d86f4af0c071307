#include "quarnel_app/interface/ui_tabard/feed.hpp"

#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_tabard {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::tabard::TabardHost;
using quarnel_ui::script::tabard::TabardIntent;
using ::quarnel_app::net::ClientCommand;
using Kind = ::quarnel_app::net::ClientCommandKind;

// The largest value of each part, in the design's order: emblem style, emblem colour, border style,
// border colour, background colour.
constexpr std::array<int32_t, 5> kPartMax{169, 16, 5, 16, 50};

std::array<int32_t, 5> parts(const GuildEmblem& e) {
    return {e.emblem_style, e.emblem_color, e.border_style, e.border_color, e.background_color};
}

UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }
::quarnel_app::net::NetCommands* sender(Commands& commands) {
    return commands ? &(*commands).bypass_change_detection() : nullptr;
}

// The player's guild facts from the local player's update fields; without a local player there is no
// guild, no rank and no known money.
SaverFacts saver_facts(const SelfFields& self, const ui_guild::GuildState& guilds,
                       ::quarnel_app::net::NetCommands* commands) {
    SaverFacts facts;
    const auto mine = self.single();
    const uint32_t guild = mine ? std::get<0>(*mine).fields.player_guild_id() : 0;
    facts.current = guilds.own_emblem_record(guild, commands);
    if (mine) {
        facts.rank = std::get<0>(*mine).fields.player_guild_rank();
        facts.money = std::get<0>(*mine).fields.player_money();
    }
    return facts;
}

void save(UiScript& ui, TabardOpen& open, const GuildEmblem& design, const SelfFields& self,
          const ui_guild::GuildState& guilds, ::quarnel_app::net::NetCommands* out, ui_action::MessageSink& sink) {
    const SaverFacts facts = saver_facts(self, guilds, out);
    if (const auto refusal = preflight(design, facts)) {
        ui_action::show_messages(ui, sink, kTag, ui_action::keyed_line(ui, *refusal));
        return;
    }
    // The parts go out unsigned with the same bits.
    const quarnel_protocol::messages::tabard::EmblemDesign wire{
        uint32_t(design.emblem_style), uint32_t(design.emblem_color), uint32_t(design.border_style),
        uint32_t(design.border_color), uint32_t(design.background_color)};
    if (out) (void)out->send(ClientCommand::make<Kind::SaveGuildEmblem>(*open.vendor, wire));
    open.save_pending = true;
    ui.set_tabard_host(TabardHost{facts.current, true});
    ui.fire_event("TABARD_SAVE_PENDING", {});
}

// While the designer is shown its design is worn on the player's own tabard and its model frame's
// facing turns the paper-doll model; otherwise the tabard shows the guild's emblem again.
void follow_preview(UiScript& ui, const TabardOpen& open, engine::ResMut<TabardDesign>& design,
                    engine::Option<engine::ResMut<portrait::PaperDollBooth>>& booth) {
    if (!open.vendor || !ui.frame_visible("TabardFrame")) {
        if (design.get().design) design.edit().design.reset();
        return;
    }
    const std::optional<GuildEmblem> edited = ui.tabard_design();
    if (edited != design.get().design) design.edit().design = edited;
    const float facing = ui.model_pane_facing("TabardModel");
    if (booth && (*booth).get().facing != facing) (*booth).edit().facing = facing;
}

}  // namespace

std::optional<std::string_view> preflight(const GuildEmblem& design, const SaverFacts& saver) {
    const auto values = parts(design);
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] < 0 || values[i] > kPartMax[i]) return "ERR_GUILDEMBLEM_INVALID_TABARD_COLORS";
    if (!saver.current) return "ERR_GUILDEMBLEM_NOGUILD";
    if (parts(*saver.current) == values) return "ERR_GUILDEMBLEM_SAME";
    if (saver.rank != 0) return "ERR_GUILDEMBLEM_NOTGUILDMASTER";
    if (!saver.money || *saver.money < kEmblemPrice) return "ERR_NOT_ENOUGH_MONEY";
    return std::nullopt;
}

void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<TabardOpen> open, engine::ResMut<TabardDesign> design) {
    if (entered.is_empty()) return;
    entered.mark_all_read();
    open.edit() = TabardOpen{};
    if (design.get().design) design.edit().design.reset();
}

void feed_tabard(ScriptHost vm, engine::ResMut<TabardOpen> open, engine::ResMut<TabardDesign> design,
                 engine::Res<ui_guild::GuildState> guilds, SelfFields self, Commands commands,
                 engine::Option<engine::ResMut<portrait::PaperDollBooth>> booth, ui_action::MessageSink sink,
                 engine::Local<TabardMemos> memos) {
    if (!vm) return;
    UiScript& ui = host(vm);
    ::quarnel_app::net::NetCommands* out = sender(commands);

    // 1. What the designer knows of the guild's emblem and the pending save.
    const TabardHost now{saver_facts(self, *guilds, out).current, open.get().save_pending};
    auto [pushed, host_reset] = memos->host.get_reset(ui);
    if (host_reset || pushed != now) {
        pushed = now;
        ui.set_tabard_host(now);
    }
    // 2. Opened, then closed (both can happen between two runs).
    if (open.get().opened) {
        open.edit().opened = false;
        ui.fire_event("OPEN_TABARD_FRAME", {});
    }
    if (open.get().closed) {
        open.edit().closed = false;
        ui.fire_event("CLOSE_TABARD_FRAME", {});
    }
    // 3. Each failed save lets the designer try again.
    if (open.get().failed_results != 0)
        for (uint32_t n = std::exchange(open.edit().failed_results, 0); n > 0; --n)
            ui.fire_event("TABARD_SAVE_PENDING", {});
    // 4. A changed guild identity may change whether the design can be saved.
    auto [seen, changes_reset] = memos->guild_changes.get_reset(ui);
    if (!changes_reset && seen && *seen != guilds->identity_changes) ui.fire_event("TABARD_CANSAVE_CHANGED", {});
    seen = guilds->identity_changes;
    // 5. The save results.
    if (!open.get().messages.empty())
        ui_action::show_messages_of(ui, sink, kTag, std::exchange(open.edit().messages, {}),
                                    [&](std::string_view key) { return ui_action::keyed_line(ui, key); });
    // 6. The preview on the player's own model.
    follow_preview(ui, open.get(), design, booth);
}

void drain_tabard(ScriptHost vm, engine::ResMut<TabardOpen> open, engine::Res<ui_guild::GuildState> guilds,
                  SelfFields self, Commands commands, ui_action::MessageSink sink) {
    if (!vm) return;
    UiScript& ui = host(vm);
    ::quarnel_app::net::NetCommands* out = sender(commands);
    for (const TabardIntent& intent : ui.take_tabard_intents()) {
        if (std::holds_alternative<TabardIntent::Close>(intent.intent)) {
            if (open.get().vendor) open.edit().close();
            continue;
        }
        // A save while no designer is open is dropped without a word.
        if (!open.get().vendor) continue;
        save(ui, open.edit(), std::get<TabardIntent::Save>(intent.intent).design, self, *guilds, out, sink);
    }
}

}  // namespace quarnel_app::ui_tabard
