// The writing half of an authenticated world connection: one method per client message, grouped by
// topic. Every message goes through `send` (the common write path): one frame, enciphered header, one
// write. Methods that carry texts refuse a text with a NUL in it before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/item_requests.hpp"
#include "quarnel_protocol/messages/service_requests.hpp"
#include "quarnel_protocol/messages/social_requests.hpp"
#include "quarnel_protocol/transport/native.hpp"
#include "quarnel_protocol/world/framing.hpp"
#include "quarnel_protocol/world/requests.hpp"

namespace quarnel_protocol::world::writer {

using messages::auction::AuctionBrowse;
using messages::items::UseItemTarget;
using messages::movement::JumpInfo;
using messages::movement::SpeedKind;
using messages::movement::TransportPose;
using messages::social::WhoRequest;
using messages::spells::CorpseTarget;
using messages::tabard::EmblemDesign;

class WorldWriter final : public ClientRequests {
public:
    WorldWriter(transport::native::ConnWriter conn, EncrypterHalf encrypter, uint32_t language);
    // Over any byte sink (tests); `shutdown` is what `shutdown()` does, if anything.
    WorldWriter(std::unique_ptr<transport::ByteWriter> sink, EncrypterHalf encrypter, uint32_t language,
                std::function<void()> shutdown = {});

    // Switches the record of sent frames on; a record already on is kept as it is.
    void watch_sends();
    [[nodiscard]] const std::optional<std::vector<std::pair<uint16_t, uint64_t>>>& sent() const { return sent_; }
    // Takes the recorded pairs out, in the order of the writes; the record stays on, empty. Empty
    // when the record is off.
    [[nodiscard]] std::vector<std::pair<uint16_t, uint64_t>> take_sent();
    [[nodiscard]] uint32_t language() const { return language_; }
    [[nodiscard]] uint32_t chat_language() const override { return language_; }
    // True once a write failed: the stream may hold part of a frame and the cipher has moved past a
    // header the server never got whole, so nothing sent later could be framed right.
    [[nodiscard]] bool broken() const { return broken_; }

    // The common write path.
    Result<void> send(uint16_t opcode, std::span<const uint8_t> body) override;

    // Ends both directions of the socket, so a reader blocked on the other half wakes (logout, exit).
    void shutdown();

    // The requests the session offers too are those of ClientRequests; the rest follow by topic.

    // Action bar, game objects, reputation.
    Result<void> set_action_button(uint8_t button, uint32_t packed_action);
    Result<void> set_actionbar_toggles(uint8_t toggles);
    Result<void> page_text_query(uint32_t page_id, uint64_t object);
    Result<void> set_faction_at_war(uint32_t list_id, bool at_war);
    Result<void> set_watched_faction(int32_t list_id);
    Result<void> set_faction_inactive(uint32_t list_id, bool inactive);

    // Battlegrounds.
    Result<void> battlefield_join(uint32_t map_id, uint32_t instance_id, bool as_group);
    Result<void> battlefield_list(uint32_t map_id);
    Result<void> battlefield_port(uint32_t map_id, bool accept);
    Result<void> battlemaster_join(uint64_t battlemaster, uint32_t map_id, uint32_t instance_id, bool as_group);
    Result<void> leave_battlefield(uint32_t map_id);
    Result<void> battlefield_status();
    Result<void> request_battlefield_positions();
    Result<void> request_battlefield_score_data();

    // Talents, area triggers, player flags, meeting stones.
    Result<void> learn_talent(uint32_t talent_id, uint32_t rank);
    Result<void> talent_wipe_confirm(uint64_t trainer);
    Result<void> area_trigger(uint32_t trigger_id);
    Result<void> toggle_pvp();
    Result<void> toggle_helm();
    Result<void> toggle_cloak();
    Result<void> meeting_stone_join(uint64_t stone);
    Result<void> meeting_stone_leave();
    Result<void> meeting_stone_status_query();

    // The player's own movement. Every block is stamped with the client time now; which of its parts
    // reach the wire is decided by the flags alone.
    Result<void> send_movement(uint16_t opcode, uint32_t flags, const Vector3d& position, float orientation, float pitch,
                               uint32_t fall_time, std::optional<JumpInfo> jump, std::optional<TransportPose> transport);
    Result<void> knock_back_ack(uint64_t mover, uint32_t counter, const JumpInfo& launch, uint32_t flags,
                                const Pose& pose, std::optional<TransportPose> transport);
    Result<void> move_spline_done(uint32_t flags, const Vector3d& position, float orientation, uint32_t spline_id);
    Result<void> move_time_skipped(uint64_t mover, uint32_t skipped_ms);
    Result<void> move_not_active_mover(uint64_t mover, uint32_t flags, const Vector3d& position, float orientation,
                                       uint32_t fall_time);
    Result<void> force_speed_change_ack(SpeedKind kind, uint64_t mover, uint32_t counter, float speed, uint32_t flags,
                                        const Vector3d& position, float orientation, float pitch, uint32_t fall_time,
                                        std::optional<JumpInfo> jump, std::optional<TransportPose> transport);
    Result<void> far_sight(bool engage);

    // Pets and honour.
    Result<void> pet_action(uint64_t pet, uint32_t packed_action, uint64_t target);
    Result<void> pet_rename(uint64_t pet, std::string_view name);
    Result<void> pet_abandon(uint64_t pet);
    Result<void> pet_unlearn(uint64_t pet);
    // (pet-bar slot, packed action) pairs, the slot first.
    Result<void> pet_set_action(uint64_t pet, std::span<const std::pair<uint32_t, uint32_t>> entries);
    Result<void> pet_cancel_aura(uint64_t pet, uint32_t spell_id);
    Result<void> pet_stop_attack(uint64_t pet);
    Result<void> pet_spell_autocast(uint64_t pet, uint32_t spell_id, bool enabled);
    Result<void> inspect_honor_stats(uint64_t player);

    // Chat.
    Result<void> text_emote(uint32_t emote, uint64_t target);
    Result<void> played_time();
    Result<void> random_roll(uint32_t minimum, uint32_t maximum);
    Result<void> chat_ignored(uint64_t player);
    // The default chat language when none is given. Whispers and channel messages always carry a
    // target (an empty text when none is given); every other chat type never does.
    Result<void> send_message_chat(uint32_t chat_type, std::optional<uint32_t> language,
                                   std::optional<std::string_view> target, std::string_view text);
    // Language 0xFFFFFFFF, never a target.
    Result<void> send_addon_message(uint32_t chat_type, std::string_view text);

    // Duels and loot.
    Result<void> duel_accepted(uint64_t arbiter);
    Result<void> duel_cancelled(uint64_t arbiter);
    Result<void> loot_roll(uint64_t looted, uint32_t loot_slot, uint8_t roll_type);
    Result<void> loot_master_give(uint64_t looted, uint8_t loot_slot, uint64_t receiver);

    // Mail.
    Result<void> get_mail_list(uint64_t mailbox);
    Result<void> send_mail(uint64_t mailbox, std::string_view receiver, std::string_view subject, std::string_view body,
                           uint32_t stationery, uint32_t package, uint64_t item, uint32_t money,
                           uint32_t cash_on_delivery);
    Result<void> mail_take_money(uint64_t mailbox, uint32_t mail_id);
    Result<void> mail_take_item(uint64_t mailbox, uint32_t mail_id);
    Result<void> mail_mark_as_read(uint64_t mailbox, uint32_t mail_id);
    Result<void> mail_return_to_sender(uint64_t mailbox, uint32_t mail_id);
    Result<void> mail_delete(uint64_t mailbox, uint32_t mail_id);
    Result<void> mail_create_text_item(uint64_t mailbox, uint32_t mail_id);
    Result<void> item_text_query(uint32_t item_text_id, uint32_t mail_id);
    Result<void> query_next_mail_time();

    // Pose and taxi.
    Result<void> set_sheathed(uint32_t sheath_state);
    Result<void> mount_special();
    Result<void> stand_state_change(uint32_t stand_state);
    Result<void> taxi_node_status_query(uint64_t flight_master);
    Result<void> taxi_query_available_nodes(uint64_t flight_master);
    Result<void> activate_taxi(uint64_t flight_master, uint32_t source_node, uint32_t destination_node);
    Result<void> activate_taxi_express(uint64_t flight_master, uint32_t total_cost, std::span<const uint32_t> nodes);

    // Death.
    Result<void> reclaim_corpse(uint64_t corpse);
    Result<void> resurrect_response(uint64_t caster, bool accept);
    Result<void> area_spirit_healer_query(uint64_t healer);
    Result<void> area_spirit_healer_queue(uint64_t healer);

    // Group and raid.
    Result<void> group_decline();
    Result<void> group_uninvite(std::string_view name);
    Result<void> group_uninvite_guid(uint64_t player);
    Result<void> group_set_leader(uint64_t player);
    Result<void> loot_method(uint32_t method, uint64_t master_looter, uint32_t threshold);
    Result<void> request_party_member_stats(uint64_t member);
    Result<void> group_change_sub_group(std::string_view name, uint8_t sub_group);
    Result<void> group_swap_sub_group(std::string_view first, std::string_view second);
    Result<void> group_raid_convert();
    Result<void> group_assistant_leader(uint64_t player, bool grant);
    Result<void> request_raid_info();
    Result<void> minimap_ping(float x, float y);
    Result<void> raid_target_set(uint8_t icon, uint64_t target);
    Result<void> raid_target_request();
    Result<void> ready_check_start();
    Result<void> ready_check_answer(bool ready);

    // Guild.
    Result<void> guild_query(uint32_t guild_id);
    Result<void> guild_create(std::string_view name);
    Result<void> guild_invite(std::string_view name);
    Result<void> guild_accept();
    Result<void> guild_decline();
    Result<void> guild_info();
    Result<void> guild_roster();
    Result<void> guild_promote(std::string_view name);
    Result<void> guild_demote(std::string_view name);
    Result<void> guild_leave();
    Result<void> guild_remove(std::string_view name);
    Result<void> guild_disband();
    Result<void> guild_leader(std::string_view name);
    Result<void> guild_motd(std::string_view text);
    Result<void> guild_rank(uint32_t rank_id, uint32_t rights, std::string_view name);
    Result<void> guild_add_rank(std::string_view name);
    Result<void> guild_del_rank();
    Result<void> guild_set_public_note(std::string_view member, std::string_view note);
    Result<void> guild_set_officer_note(std::string_view member, std::string_view note);
    Result<void> guild_info_text(std::string_view text);

    // Items.
    Result<void> split_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag, uint8_t destination_slot,
                            uint8_t count);
    Result<void> destroy_item(uint8_t bag, uint8_t slot, uint8_t count);
    Result<void> auto_store_bag_item(uint8_t source_bag, uint8_t source_slot, uint8_t destination_bag);
    Result<void> set_ammo(uint32_t entry);
    Result<void> use_item(uint8_t bag, uint8_t slot, uint8_t spell_index, const UseItemTarget& target);
    Result<void> swap_item(uint8_t destination_bag, uint8_t destination_slot, uint8_t source_bag, uint8_t source_slot);
    Result<void> wrap_item(uint8_t gift_bag, uint8_t gift_slot, uint8_t item_bag, uint8_t item_slot);
    Result<void> pet_name_query(uint32_t pet_number, uint64_t pet);

    // Quests.
    Result<void> quest_push_result(uint64_t sharer, uint8_t result);
    Result<void> push_quest_to_party(uint32_t quest_id);
    Result<void> quest_confirm_accept(uint32_t quest_id);

    // Trade.
    Result<void> busy_trade();
    Result<void> begin_trade();
    Result<void> accept_trade();
    Result<void> cancel_trade();
    Result<void> ignore_trade();
    Result<void> initiate_trade(uint64_t player);
    Result<void> set_trade_gold(uint32_t copper);
    Result<void> set_trade_item(uint8_t trade_slot, uint8_t bag, uint8_t slot);
    Result<void> unaccept_trade();
    Result<void> clear_trade_item(uint8_t trade_slot);

    // Combat, innkeepers, gossip, skills.
    Result<void> attack_stop();
    Result<void> cancel_auto_repeat();
    Result<void> binder_activate(uint64_t binder);
    Result<void> gossip_hello(uint64_t npc);
    Result<void> npc_text_query(uint32_t text_id, uint64_t npc);
    Result<void> gossip_select_option(uint64_t npc, uint32_t option, std::optional<std::string_view> code);
    Result<void> unlearn_skill(uint32_t skill_line);

    // Friends, ignores, who.
    Result<void> add_friend(std::string_view name);
    Result<void> add_ignore(std::string_view name);
    Result<void> del_friend(uint64_t player);
    Result<void> del_ignore(uint64_t player);
    Result<void> friend_list();
    Result<void> set_looking_for_group(const std::array<uint32_t, 3>& slots, std::string_view comment);
    Result<void> who(const WhoRequest& request);

    // Spells.
    Result<void> cancel_aura(uint32_t spell_id);
    Result<void> cancel_cast(uint32_t spell_id);
    Result<void> cast_spell_item(uint32_t spell_id, uint64_t item);
    Result<void> cast_spell_corpse(uint32_t spell_id, CorpseTarget kind, uint64_t corpse);
    Result<void> cancel_channelling(uint32_t spell_id);
    Result<void> cast_spell_at_source(uint32_t spell_id, const Vector3d& point);

    // Stables, summons, tabards.
    Result<void> stable_pet(uint64_t stable_master);
    Result<void> unstable_pet(uint64_t stable_master, uint32_t pet_number);
    Result<void> buy_stable_slot(uint64_t stable_master);
    Result<void> stable_swap_pet(uint64_t stable_master, uint32_t pet_number);
    Result<void> list_stabled_pets(uint64_t stable_master);
    Result<void> summon_response(uint64_t summoner);
    Result<void> save_guild_emblem(uint64_t designer, const EmblemDesign& design);
    Result<void> battlemaster_hello(uint64_t battlemaster);
    Result<void> tabard_vendor_activate(uint64_t designer);

    // Auctions.
    Result<void> auction_hello(uint64_t auctioneer);
    Result<void> auction_place_bid(uint64_t auctioneer, uint32_t auction_id, uint32_t price);
    Result<void> auction_sell_item(uint64_t auctioneer, uint64_t item, uint32_t starting_bid, uint32_t buyout,
                                   uint32_t duration_minutes);
    Result<void> auction_list_items(const AuctionBrowse& browse);
    Result<void> auction_remove_item(uint64_t auctioneer, uint32_t auction_id);
    Result<void> auction_list_owner_items(uint64_t auctioneer, uint32_t list_from);
    Result<void> auction_list_bidder_items(uint64_t auctioneer, uint32_t list_from,
                                           std::span<const uint32_t> auction_ids);

    // Channels: the first text is always the channel's name.
    Result<void> channel_ban(std::string_view channel, std::string_view player);
    Result<void> channel_kick(std::string_view channel, std::string_view player);
    Result<void> channel_list(std::string_view channel);
    Result<void> channel_mute(std::string_view channel, std::string_view player);
    Result<void> channel_owner(std::string_view channel);
    Result<void> channel_unban(std::string_view channel, std::string_view player);
    Result<void> channel_invite(std::string_view channel, std::string_view player);
    Result<void> channel_unmute(std::string_view channel, std::string_view player);
    Result<void> channel_moderate(std::string_view channel);
    Result<void> channel_password(std::string_view channel, std::string_view password);
    Result<void> channel_moderator(std::string_view channel, std::string_view player);
    Result<void> channel_set_owner(std::string_view channel, std::string_view player);
    Result<void> channel_unmoderator(std::string_view channel, std::string_view player);
    Result<void> channel_announcements(std::string_view channel);

    // Trainers and instances.
    Result<void> trainer_list(uint64_t trainer);
    Result<void> trainer_buy_spell(uint64_t trainer, uint32_t spell_id);
    Result<void> reset_instances();

    // Charters.
    Result<void> petition_buy(uint64_t vendor, std::string_view name);
    Result<void> petition_sign(uint64_t petition, uint8_t value);
    Result<void> offer_petition(uint64_t petition, uint64_t player);
    Result<void> petition_query(uint32_t petition_id, uint64_t petition);
    Result<void> petition_rename(uint64_t petition, std::string_view name);
    Result<void> petition_decline(uint64_t petition);
    Result<void> turn_in_petition(uint64_t petition);
    Result<void> petition_show_list(uint64_t vendor);
    Result<void> petition_show_signatures(uint64_t petition_item);

    // Tutorials and GM tickets.
    Result<void> tutorial_flag(uint32_t tutorial_id);
    Result<void> tutorial_clear();
    Result<void> tutorial_reset();
    Result<void> gm_ticket_get();
    Result<void> gm_ticket_create(uint8_t category, uint32_t map_id, const Vector3d& position, std::string_view text);
    Result<void> gm_ticket_delete();
    Result<void> gm_ticket_updatetext(uint8_t category, std::string_view text);
    Result<void> gm_ticket_system_status();

    // Logout, cinematics, ping, inspection.
    Result<void> logout_cancel();
    Result<void> player_logout();
    Result<void> logout_request();
    Result<void> opening_cinematic();
    Result<void> next_cinematic_camera();
    // Sent on the writer thread's own timer: the sequence number and the last measured latency.
    Result<void> ping(uint32_t sequence, uint32_t latency_ms);
    Result<void> inspect(uint64_t player);

private:
    std::unique_ptr<transport::ByteWriter> sink_;
    std::function<void()> shutdown_;
    EncrypterHalf encrypter_;
    uint32_t language_ = 7;
    std::optional<std::vector<std::pair<uint16_t, uint64_t>>> sent_;
    bool broken_ = false;
};

namespace chat {
// The chat body with the writer's two rules: the language is the given one or the default, and only
// whispers (6) and channel messages (14) carry a target, an empty one when none is given.
Result<std::vector<uint8_t>> message_chat_body(uint32_t default_language, uint32_t chat_type,
                                               std::optional<uint32_t> language,
                                               std::optional<std::string_view> target, std::string_view text);
}  // namespace chat

}  // namespace quarnel_protocol::world::writer
