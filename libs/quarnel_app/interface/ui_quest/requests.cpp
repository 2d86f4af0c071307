#include "quarnel_app/interface/ui_quest/requests.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_quest/feed.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_quest {

namespace {

namespace qs = quarnel_ui::script::quest;
using ::quarnel_app::net::ClientCommand;
using ::quarnel_app::net::GuidKind;
using ::quarnel_app::net::NetCommands;
using Kind = ::quarnel_app::net::ClientCommandKind;

constexpr engine::log::Target kRequestLog{"quarnel_app::ui_quest"};
constexpr uint32_t kGossipFlag = 0x1;
constexpr uint32_t kAcceptTutorial = 20;
// The share answer that tells the sharer the quest was declined.
constexpr uint8_t kShareDeclined = 3;

// The writer thread gone, or no channel: the command is dropped, as a closed connection drops everything.
void send(NetCommands* out, ClientCommand command) {
    if (out) (void)out->send(std::move(command));
}

// What the actions of one frame read of the dialog as it was when the frame's requests began.
struct Dialog {
    uint64_t giver = 0;
    std::optional<uint32_t> quest;
    std::vector<uint32_t> offered_choices;  // the choice items' ids of an offer; empty for any other stage
};

Dialog dialog_of(const QuestGiver& state) {
    Dialog d;
    d.giver = state.npc.value_or(0);
    if (!state.view) return d;
    d.quest = view_quest(*state.view);
    if (const auto* offer = std::get_if<QuestOfferView>(&*state.view))
        for (const auto& item : offer->choice_rewards) d.offered_choices.push_back(item.item);
    return d;
}

void select_quests(const QuestGiver& state, const std::vector<qs::QuestSelect>& selects, NetCommands* out) {
    const auto* greeting = state.view ? std::get_if<QuestGreeting>(&*state.view) : nullptr;
    if (!greeting) return;
    for (const qs::QuestSelect& select : selects) {
        if (auto command = select_command(*greeting, select)) {
            send(out, std::move(*command));
            continue;
        }
        engine::log::debug(kRequestLog, "ui_quest: greeting select QuestSelect {{ active: {}, index: {} }} out of range — ignored",
                           select.active, select.index);
    }
}

void accept(engine::ResMut<QuestGiver>& giver, const Dialog& d, NetCommands* out,
            engine::Option<engine::MessageWriter<tutorial::TutorialEvent>>& tutorials) {
    if (giver.get().pending || !d.quest) return;
    QuestGiver& state = giver.edit();
    state.pending = true;
    send(out, ClientCommand::make<Kind::QuestgiverAccept>(d.giver, *d.quest));
    if (tutorials) (*tutorials).write(tutorial::TutorialEvent::trigger(kAcceptTutorial, 0));
    state.clear();
}

void choose_reward(engine::ResMut<QuestGiver>& giver, const Dialog& d, uint32_t choice, NetCommands* out) {
    if (!d.quest) return;
    if (choice < d.offered_choices.size()) giver.edit().chosen_reward = d.offered_choices[choice];
    // An index outside the offer still goes to the server, which answers it.
    send(out, ClientCommand::make<Kind::QuestgiverChooseReward>(d.giver, *d.quest, choice));
}

void decline(engine::ResMut<QuestGiver>& giver, const Dialog& d, std::optional<uint32_t> npc_flags, NetCommands* out) {
    const DeclineLeg leg = decline_leg(d.giver, giver.get().pending, npc_flags, giver.get().close_on_decline);
    engine::log::debug(kRequestLog, "ui_quest: decline on {:#x} — {}", d.giver, to_string(leg));
    switch (leg) {
        case DeclineLeg::Nothing: break;
        case DeclineLeg::Teardown:
            close_quest(d.giver, out);
            giver.edit().clear();
            break;
        case DeclineLeg::GossipHello:
            send(out, ClientCommand::make<Kind::GossipHello>(d.giver));
            giver.edit().pending = true;
            break;
        case DeclineLeg::QuestgiverHello:
            send(out, ClientCommand::make<Kind::QuestgiverHello>(d.giver));
            giver.edit().pending = true;
            break;
    }
}

}  // namespace

std::string_view to_string(DeclineLeg leg) {
    switch (leg) {
        case DeclineLeg::Nothing: return "Nothing";
        case DeclineLeg::Teardown: return "Teardown";
        case DeclineLeg::GossipHello: return "GossipHello";
        case DeclineLeg::QuestgiverHello: return "QuestgiverHello";
    }
    return "Nothing";
}

DeclineLeg decline_leg(uint64_t giver, bool pending, std::optional<uint32_t> npc_flags, uint32_t close_on_decline) {
    if (pending) return DeclineLeg::Nothing;
    const GuidKind kind = ::quarnel_app::net::guid_kind(giver);
    // A party member's share and an item have no menu to go back to.
    if (kind == GuidKind::Player || kind == GuidKind::Item) return DeclineLeg::Teardown;
    if (!npc_flags) return DeclineLeg::Nothing;
    if (kind == GuidKind::Creature || kind == GuidKind::Pet) {
        if (*npc_flags & kGossipFlag) return DeclineLeg::GossipHello;
        return close_on_decline != 0 ? DeclineLeg::Teardown : DeclineLeg::QuestgiverHello;
    }
    return DeclineLeg::Teardown;
}

std::optional<ClientCommand> select_command(const QuestGreeting& greeting, const qs::QuestSelect& select) {
    const auto list = greeting_entries(greeting, select.active);
    if (select.index == 0 || select.index > list.size()) return std::nullopt;
    const auto& entry = *list[select.index - 1];
    // An offered quest with an icon is asked about; an active one, or one without an icon, is handed in.
    if (entry.icon != 0 && !select.active)
        return ClientCommand::make<Kind::QuestgiverQuery>(greeting.npc, entry.quest);
    return ClientCommand::make<Kind::QuestgiverComplete>(greeting.npc, entry.quest);
}

void close_quest(uint64_t giver, NetCommands* commands) {
    if (!::quarnel_app::net::is_player_guid(giver)) return;
    engine::log::debug(kRequestLog, "ui_quest: closing {:#x}'s shared quest — declining it", giver);
    send(commands, ClientCommand::make<Kind::QuestPushResult>(giver, kShareDeclined));
}

void drain_quest(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<QuestGiver> giver,
                 engine::Option<engine::ResMut<NetCommands>> commands,
                 engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index,
                 engine::Query<const ::quarnel_app::net::ObjectStore&> stores,
                 engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials) {
    if (!host) return;
    auto& vm = (*host).bypass_change_detection();
    const std::vector<qs::QuestSelect> selects = vm.take_quest_selects();
    const std::vector<qs::QuestAction> actions = vm.take_quest_actions();
    // Requests made without a dialog never act on a later one.
    if (!giver.get().npc || (selects.empty() && actions.empty())) return;
    NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;

    const Dialog d = dialog_of(giver.get());
    std::optional<uint32_t> npc_flags;
    if (const auto e = index ? (*index)->find(d.giver) : std::nullopt)
        if (const auto hit = stores.get(*e)) npc_flags = std::get<0>(*hit).fields.unit_npc_flags();

    select_quests(giver.get(), selects, out);
    // Every action of the frame answers the dialog the frame began with, even after an earlier one
    // closed it: a close after an accept still tells a sharer, and `pending` holds a second accept.
    for (const qs::QuestAction& action : actions) {
        switch (action.kind) {
            case qs::QuestActionKind::Complete:
                if (d.quest) send(out, ClientCommand::make<Kind::QuestgiverRequestReward>(d.giver, *d.quest));
                break;
            case qs::QuestActionKind::ChooseReward: choose_reward(giver, d, action.payload, out); break;
            case qs::QuestActionKind::Decline: decline(giver, d, npc_flags, out); break;
            case qs::QuestActionKind::Close:
                close_quest(d.giver, out);
                giver.edit().clear();
                break;
            case qs::QuestActionKind::Accept:
            default: accept(giver, d, out, tutorials); break;
        }
    }
}

}  // namespace quarnel_app::ui_quest
