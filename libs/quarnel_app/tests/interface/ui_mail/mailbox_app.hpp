// The mailbox's test pieces: the mail plug-in over a real interpreter, a command channel read back as
// the commands' debug texts, the server events the handlers take (delivered through the handler
// registry), the requests' system run on its own, inbox entries and the mailbox in use.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/channel.hpp"
#include "engine/core/time.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/tests/interface/ui_unit/unit_app.hpp"
#include "quarnel_app/interface/ui_items/net.hpp"
#include "quarnel_app/interface/ui_mail/pending.hpp"
#include "quarnel_app/interface/ui_mail/plugin.hpp"
#include "quarnel_app/interface/ui_mail/requests.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_mail::mailbox_app {

namespace qnet = ::quarnel_app::net;
namespace msg = quarnel_protocol::messages;
namespace ev = quarnel_protocol::events;
using K = ev::SessionEventKind;
using Sent = std::vector<std::string>;

constexpr uint64_t kMe = 0x11, kSender = 0x22;
constexpr uint64_t kMailbox = 0xF110'0000'0001'0001, kOtherMailbox = 0xF110'0000'0002'0002;

// An inbox entry: a player's letter by default, with some days left.
inline MailListEntry letter(uint32_t id, uint32_t money = 0, uint32_t text = 0, float days = 30.0f) {
    MailListEntry m;
    m.id = id;
    m.mail_type = kPlayerMail;
    m.sender_guid = kSender;
    m.subject = "Hello";
    m.item_text_id = text;
    m.money = money;
    m.expiry_days = days;
    return m;
}
inline MailListEntry auction_mail(uint32_t id, uint32_t money, bool item) {
    MailListEntry m = letter(id, money);
    m.mail_type = kAuctionMail;
    m.sender_guid.reset();
    m.sender_id = 7;
    m.subject = "2589:0:2";
    if (item) m.item = msg::mail::MailItem{.entry = 2589};
    return m;
}

// The debug text of a mailbox command about one mail, and of an inbox request.
inline std::string mail_cmd(std::string_view kind, uint32_t mail, uint64_t box = kMailbox) {
    return fmt::format("{} {{ mailbox: {}, mail_id: {} }}", kind, box, mail);
}
inline std::string list_cmd(uint64_t box = kMailbox) { return fmt::format("GetMailList {{ mailbox: {} }}", box); }

struct MailboxApp : ui_unit::unit_app::UnitApp {
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();

    engine::SystemId drain;

    MailboxApp() {
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(engine::FrameTime{});
        w.init_resource<ui_items::EquipErrors>();
        app.add_plugin(UiMailPlugin{});
        drain = w.register_system("drain_mail", &drain_mail);
        // The letters' sender is known, so the inbox rows ask for no name; so is the player, whose
        // name the feed takes for the letters' $-tokens once the player exists.
        w.res_mut<names::NameCache>()->insert_player(kSender, "Sal", std::nullopt);
        w.res_mut<names::NameCache>()->insert_player(kMe, "Mia", std::nullopt);
    }

    template <class T>
    void deliver(K kind, T payload) {
        std::vector<ev::SessionEvent> events;
        events.emplace_back(kind, std::move(payload));
        qnet::handlers::dispatch(w, std::move(events));
    }
    void list(std::vector<MailListEntry> mails) { deliver(K::MailList, msg::mail::MailListResult{std::move(mails)}); }
    void result(uint32_t mail, uint32_t action, uint32_t error, std::optional<uint32_t> equip = std::nullopt) {
        deliver(K::SendMailResult, msg::mail::SendMailResult{mail, action, error, equip, std::nullopt});
    }
    void end_session() { deliver(K::Disconnected, ev::Disconnected{"gone"}); }

    // The mailbox `box` opened (as a right click on it does) holding `mails`; what that sent is read.
    void open(std::vector<MailListEntry> mails = {}, uint64_t box = kMailbox) {
        mail().click(box);
        mail().mails = std::move(mails);
        (void)sent();
    }
    // The interface's requests taken on their own, before the feed has shown the interface what the
    // server's answers changed.
    void run_drain() { EXPECT_TRUE(w.run_system(drain)); }
    // The engine clock at `seconds` since start.
    void at(double seconds) {
        ASSERT_TRUE(w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(seconds)));
    }

    MailOpen& mail() { return *w.res_mut<MailOpen>(); }
    pending::MailPending& pending_mail() { return *w.res_mut<pending::MailPending>(); }
    quarnel_ui::script::model::ModelMut model() { return vm().model_mut(); }

    Sent sent() {
        Sent out;
        while (auto c = channel.second.try_recv()) out.push_back(c->debug());
        return out;
    }
    // The ids of the inbox's mails, in order.
    std::vector<uint32_t> ids() {
        std::vector<uint32_t> out;
        for (const auto& m : mail().mails) out.push_back(m.id);
        return out;
    }
};

}  // namespace quarnel_app::ui_mail::mailbox_app
