// The client's whole vocabulary towards the world server: 252 kinds of command, each written as
// exactly one client message by one writer operation. The kinds are a data table (name, field names,
// the operation), so a command is a kind and the tuple of its fields rather than a 252-way variant:
// the fields' types are those of the operation's parameters, owned (texts as std::string, spans as
// vectors).
#pragma once

#include <any>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "quarnel_protocol/world/writer.hpp"

namespace quarnel_app::net {

using quarnel_protocol::Result;
using quarnel_protocol::world::writer::WorldWriter;

// Turns one macro table of client messages into compile-time types and into a value that can be
// stored now and sent later. The table expands into the kind enum, its count and one KindOp entry
// per kind, and OpTraits reads each operation's signature to derive the tuple of owned fields.
// ClientCommand::make pairs a kind with that tuple inside a std::any, and dispatch_command later
// takes the command by value together with a writer. Kind and tuple type must agree at all times,
// because the std::any alone cannot tell which kind its tuple belongs to. The row order fixes the
// kind numbers, so moving a row renumbers kinds.
enum class ChatKind : uint8_t {
    // Say has the value 0, so it is what a value-initialised ChatKind holds, for example in a Chat
    // command made without arguments.
    Say, Yell, Emote, Whisper, Party, Raid, RaidLeader, RaidWarning, Guild, Officer, Battleground,
    BattlegroundLeader, Afk, Dnd, Channel
};
// The enumerators are a local numbering, so the numeric chat type must come from this function and
// not from a cast. The overload is picked by the enum's type, which matters because the two enums
// number the same names differently: Party is 4 in ChatKind and 0 in AddonDistribution.
uint32_t chat_type(ChatKind kind);

// The channel of an addon message.
enum class AddonDistribution : uint8_t { Party, Raid, Guild, Battleground };
// Covers just the four distributions an addon message can have, so a Whisper or Channel addon
// message cannot be expressed and is rejected at compile time. Adding a distribution means
// extending the enum and this mapping together.
uint32_t chat_type(AddonDistribution distribution);

// The variants of the single command kind Move, which carries this value as its first field. A
// further movement variant therefore needs an enumerator here and a result from opcode(), but no
// new row in the command table and no change to the kind count. The values run from 0 for
// StartForward to 16 for Heartbeat and are local numbers, not opcodes.
enum class MoveKind : uint8_t {
    StartForward, StartBackward, Stop, StartStrafeLeft, StartStrafeRight, StopStrafe, StartTurnLeft,
    StartTurnRight, StopTurn, Jump, FallLand, StartSwim, StopSwim, SetWalkMode, SetRunMode, SetFacing, Heartbeat
};
// Gives the 16-bit message number for a movement variant. The enumerators are packed from 0 to 16
// in a uint8_t, so casting a MoveKind to an integer is no replacement for this call.
uint16_t opcode(MoveKind kind);

namespace command_ops {

using namespace quarnel_protocol::world::writer;
using quarnel_protocol::messages::movement::MoveMode;

// The operations whose command fields differ from the writer's arguments.
Result<void> move(WorldWriter& w, MoveKind kind, uint32_t flags, const Vector3d& pos, float orientation, float pitch,
                  uint32_t fall_time, std::optional<JumpInfo> jump, std::optional<TransportPose> transport);
// These parameters decide the stored tuple: ChatKind, std::optional<std::string>, std::string,
// std::optional<uint32_t>. A missing target and an empty target stay distinct all the way from
// make() to this call, since the optional is stored and not flattened to an empty text. Both views
// point into the command's own strings while the call runs, so nothing may keep them after it
// returns.
Result<void> chat(WorldWriter& w, ChatKind kind, std::optional<std::string_view> target, std::string_view text,
                  std::optional<uint32_t> language);
// Has neither a target nor a language parameter, so an AddonMessage command cannot carry them,
// unlike Chat. The distribution has its own enum type, so a ChatKind passed by mistake does not
// compile.
Result<void> addon_message(WorldWriter& w, AddonDistribution distribution, std::string_view text);
// The writer is not a field: the traits split it off and the command stores the remaining
// parameters, here a uint64_t and a uint32_t. Changing this parameter list changes CommandArgs for
// the kind, and with it the calls to make() that build it.
Result<void> gossip_select_option(WorldWriter& w, uint64_t guid, uint32_t option);
// Mode and apply are separate fields, so one command kind covers switching each mode on as well as
// off. Unlike move and knock_back_ack it has no transport parameter, and it takes no pitch, fall
// time or jump either, so a caller cannot pass those through this kind. The position is taken by
// const reference but stored by value in the command, so it is the position at the time make()
// ran, not at the time of sending.
Result<void> move_mode_ack(WorldWriter& w, uint64_t guid, uint32_t counter, MoveMode mode, bool apply, uint32_t flags,
                           const Vector3d& pos, float orientation);
// The launch is a plain JumpInfo and not an optional one as in move, so this command cannot be
// built with the launch marked as absent. Transport stays optional, and std::nullopt is kept as
// such in the stored tuple.
Result<void> knock_back_ack(WorldWriter& w, uint64_t guid, uint32_t counter, const JumpInfo& launch, uint32_t flags,
                            const Vector3d& pos, float orientation, std::optional<TransportPose> transport);
// Slot, main category, sub category and quality are four uint32_t in a row, so the compiler does
// not notice when two of them are swapped; callers must keep to the order of the table's field
// names. The levels and usable are uint8_t, and usable is a number rather than a bool. The
// searched name is stored as a std::string and viewed again for the call.
Result<void> auction_list_items(WorldWriter& w, uint64_t auctioneer, uint32_t list_from,
                                std::string_view searched_name, uint8_t level_min, uint8_t level_max,
                                uint32_t slot_id, uint32_t main_category, uint32_t sub_category, uint32_t quality,
                                uint8_t usable);

}  // namespace command_ops

// X(kind name, operation, "field names"): kind numbers follow the order of the list.
#define QUARNEL_CLIENT_COMMANDS(X)                                                                                 \
    X(Move, &command_ops::move, "kind,flags,pos,orientation,pitch,fall_time,jump,transport")                     \
    X(MoveSplineDone, &WorldWriter::move_spline_done, "flags,pos,orientation,spline_id")                         \
    X(ForceSpeedAck, &WorldWriter::force_speed_change_ack,                                                        \
      "kind,guid,counter,speed,flags,pos,orientation,pitch,fall_time,jump,transport")                             \
    X(MoveTimeSkipped, &WorldWriter::move_time_skipped, "guid,lag_ms")                                            \
    X(SetActiveMover, &WorldWriter::set_active_mover, "guid")                                                     \
    X(NotActiveMover, &WorldWriter::move_not_active_mover, "guid,flags,pos,orientation,fall_time")               \
    X(FarSight, &WorldWriter::far_sight, "engage")                                                                \
    X(TeleportAck, &WorldWriter::teleport_ack, "guid,counter")                                                    \
    X(WorldportAck, &WorldWriter::worldport_ack, "")                                                              \
    X(SetSelection, &WorldWriter::set_selection, "guid")                                                          \
    X(Chat, &command_ops::chat, "kind,target,text,language")                                                      \
    X(AddonMessage, &command_ops::addon_message, "distribution,text")                                             \
    X(NameQuery, &WorldWriter::name_query, "guid")                                                                \
    X(CreatureQuery, &WorldWriter::creature_query, "entry,guid")                                                  \
    X(PetNameQuery, &WorldWriter::pet_name_query, "pet_number,guid")                                              \
    X(ItemQuery, &WorldWriter::item_query, "entry,guid")                                                          \
    X(UseItem, &WorldWriter::use_item, "bag_index,slot,spell_index,target")                                       \
    X(OpenItem, &WorldWriter::open_item, "bag_index,slot")                                                        \
    X(WrapItem, &WorldWriter::wrap_item, "gift_bag,gift_slot,item_bag,item_slot")                                 \
    X(AutoEquipItem, &WorldWriter::auto_equip_item, "bag_index,slot")                                             \
    X(SetAmmo, &WorldWriter::set_ammo, "entry")                                                                   \
    X(SwapInvItem, &WorldWriter::swap_inv_item, "src_slot,dst_slot")                                             \
    X(SwapItem, &WorldWriter::swap_item, "dst_bag,dst_slot,src_bag,src_slot")                                     \
    X(AutoStoreBagItem, &WorldWriter::auto_store_bag_item, "src_bag,src_slot,dst_bag")                            \
    X(SplitItem, &WorldWriter::split_item, "src_bag,src_slot,dst_bag,dst_slot,count")                             \
    X(DestroyItem, &WorldWriter::destroy_item, "bag_index,slot,count")                                            \
    X(TextEmote, &WorldWriter::text_emote, "text_id,target")                                                      \
    X(CastSpell, &WorldWriter::cast_spell, "spell_id,target")                                                     \
    X(CastSpellCorpse, &WorldWriter::cast_spell_corpse, "spell_id,target,corpse_guid")                           \
    X(CastSpellAtDest, &WorldWriter::cast_spell_at_dest, "spell_id,dest")                                         \
    X(CastSpellAtSource, &WorldWriter::cast_spell_at_source, "spell_id,src")                                      \
    X(CancelAura, &WorldWriter::cancel_aura, "spell_id")                                                          \
    X(SetActionButton, &WorldWriter::set_action_button, "button,packed")                                          \
    X(SetActionBarToggles, &WorldWriter::set_actionbar_toggles, "toggles")                                        \
    X(PetAction, &WorldWriter::pet_action, "pet_guid,packed,target_guid")                                         \
    X(PetSetAction, &WorldWriter::pet_set_action, "pet_guid,entries")                                             \
    X(PetStopAttack, &WorldWriter::pet_stop_attack, "pet_guid")                                                   \
    X(PetCancelAura, &WorldWriter::pet_cancel_aura, "pet_guid,spell_id")                                          \
    X(PetSpellAutocast, &WorldWriter::pet_spell_autocast, "pet_guid,spell_id,enabled")                            \
    X(PetAbandon, &WorldWriter::pet_abandon, "pet_guid")                                                          \
    X(PetRename, &WorldWriter::pet_rename, "pet_guid,name")                                                       \
    X(AttackSwing, &WorldWriter::attack_swing, "guid")                                                            \
    X(AttackStop, &WorldWriter::attack_stop, "")                                                                  \
    X(CancelAutoRepeat, &WorldWriter::cancel_auto_repeat, "")                                                     \
    X(CancelCast, &WorldWriter::cancel_cast, "spell_id")                                                          \
    X(CancelChannelling, &WorldWriter::cancel_channelling, "spell_id")                                            \
    X(SetSheathed, &WorldWriter::set_sheathed, "state")                                                           \
    X(StandStateChange, &WorldWriter::stand_state_change, "state")                                                \
    X(MountSpecial, &WorldWriter::mount_special, "")                                                              \
    X(GossipHello, &WorldWriter::gossip_hello, "guid")                                                            \
    X(GossipSelectOption, &command_ops::gossip_select_option, "guid,option")                                      \
    X(NpcTextQuery, &WorldWriter::npc_text_query, "text_id,guid")                                                 \
    X(ListInventory, &WorldWriter::list_inventory, "guid")                                                        \
    X(BuyItem, &WorldWriter::buy_item, "vendor,entry,count")                                                      \
    X(BuyItemInSlot, &WorldWriter::buy_item_in_slot, "vendor,entry,bag_guid,bag_slot,count")                      \
    X(SellItem, &WorldWriter::sell_item, "vendor,item_guid,count")                                                \
    X(BuybackItem, &WorldWriter::buyback_item, "vendor,slot")                                                     \
    X(RepairItem, &WorldWriter::repair_item, "vendor,item_guid")                                                  \
    X(GmTicketCreate, &WorldWriter::gm_ticket_create, "category,map,pos,text")                                    \
    X(GmTicketUpdate, &WorldWriter::gm_ticket_updatetext, "category,text")                                        \
    X(GmTicketGet, &WorldWriter::gm_ticket_get, "")                                                               \
    X(GmTicketDelete, &WorldWriter::gm_ticket_delete, "")                                                         \
    X(GmTicketSystemStatus, &WorldWriter::gm_ticket_system_status, "")                                            \
    X(BinderActivate, &WorldWriter::binder_activate, "binder")                                                    \
    X(SummonResponse, &WorldWriter::summon_response, "summoner")                                                  \
    X(TalentWipeConfirm, &WorldWriter::talent_wipe_confirm, "trainer")                                            \
    X(ForceLogout, &WorldWriter::player_logout, "")                                                               \
    X(AreaSpiritHealerQueue, &WorldWriter::area_spirit_healer_queue, "healer")                                    \
    X(AreaSpiritHealerQuery, &WorldWriter::area_spirit_healer_query, "healer")                                    \
    X(BattlefieldPort, &WorldWriter::battlefield_port, "map_id,accept")                                           \
    X(RequestBattlefieldScoreData, &WorldWriter::request_battlefield_score_data, "")                              \
    X(LeaveBattlefield, &WorldWriter::leave_battlefield, "map_id")                                                \
    X(MeetingStoneJoin, &WorldWriter::meeting_stone_join, "go_guid")                                              \
    X(MeetingStoneLeave, &WorldWriter::meeting_stone_leave, "")                                                   \
    X(MeetingStoneStatusQuery, &WorldWriter::meeting_stone_status_query, "")                                      \
    X(TutorialFlag, &WorldWriter::tutorial_flag, "id")                                                            \
    X(TutorialClear, &WorldWriter::tutorial_clear, "")                                                            \
    X(TutorialReset, &WorldWriter::tutorial_reset, "")                                                            \
    X(BattlefieldList, &WorldWriter::battlefield_list, "map_id")                                                  \
    X(BattlemasterJoin, &WorldWriter::battlemaster_join, "battlemaster,map_id,instance_id,as_group")              \
    X(RequestBattlefieldPositions, &WorldWriter::request_battlefield_positions, "")                               \
    X(TabardVendorActivate, &WorldWriter::tabard_vendor_activate, "npc")                                          \
    X(SaveGuildEmblem, &WorldWriter::save_guild_emblem, "vendor,design")                                          \
    X(BattlemasterHello, &WorldWriter::battlemaster_hello, "npc")                                                 \
    X(BattlefieldJoin, &WorldWriter::battlefield_join, "map_id,instance_id,as_group")                             \
    X(BattlefieldStatusRequest, &WorldWriter::battlefield_status, "")                                             \
    X(PetUnlearn, &WorldWriter::pet_unlearn, "trainer")                                                           \
    X(BankerActivate, &WorldWriter::banker_activate, "guid")                                                      \
    X(BuyBankSlot, &WorldWriter::buy_bank_slot, "guid")                                                           \
    X(AutoBankItem, &WorldWriter::autobank_item, "bag,slot")                                                      \
    X(AutoStoreBankItem, &WorldWriter::autostore_bank_item, "bag,slot")                                           \
    X(TrainerList, &WorldWriter::trainer_list, "trainer")                                                         \
    X(TrainerBuySpell, &WorldWriter::trainer_buy_spell, "trainer,spell_id")                                       \
    X(ListStabledPets, &WorldWriter::list_stabled_pets, "npc")                                                    \
    X(StablePet, &WorldWriter::stable_pet, "npc")                                                                 \
    X(UnstablePet, &WorldWriter::unstable_pet, "npc,pet_number")                                                  \
    X(StableSwapPet, &WorldWriter::stable_swap_pet, "npc,pet_number")                                             \
    X(BuyStableSlot, &WorldWriter::buy_stable_slot, "npc")                                                        \
    X(LearnTalent, &WorldWriter::learn_talent, "talent_id,rank")                                                  \
    X(UnlearnSkill, &WorldWriter::unlearn_skill, "skill_id")                                                      \
    X(SetFactionAtWar, &WorldWriter::set_faction_at_war, "rep_list_id,at_war")                                    \
    X(SetFactionInactive, &WorldWriter::set_faction_inactive, "rep_list_id,inactive")                             \
    X(SetWatchedFaction, &WorldWriter::set_watched_faction, "rep_list_id")                                        \
    X(GameObjUse, &WorldWriter::gameobj_use, "guid")                                                              \
    X(AreaTrigger, &WorldWriter::area_trigger, "trigger_id")                                                      \
    X(GameObjectQuery, &WorldWriter::gameobject_query, "entry,guid")                                              \
    X(PageTextQuery, &WorldWriter::page_text_query, "page_id,guid")                                               \
    X(CastSpellGameObject, &WorldWriter::cast_spell_gameobject, "spell_id,go_guid")                               \
    X(CastSpellItem, &WorldWriter::cast_spell_item, "spell_id,item_guid")                                         \
    X(Loot, &WorldWriter::loot, "guid")                                                                           \
    X(AutostoreLootItem, &WorldWriter::autostore_loot_item, "slot")                                               \
    X(LootMoney, &WorldWriter::loot_money, "")                                                                    \
    X(LootRelease, &WorldWriter::loot_release, "guid")                                                            \
    X(LootRoll, &WorldWriter::loot_roll, "looted_target,item_slot,roll_type")                                     \
    X(LootMasterGive, &WorldWriter::loot_master_give, "guid,slot,target")                                         \
    X(QuestgiverQuery, &WorldWriter::questgiver_query_quest, "npc,quest")                                         \
    X(QuestgiverAccept, &WorldWriter::questgiver_accept_quest, "npc,quest")                                       \
    X(QuestgiverComplete, &WorldWriter::questgiver_complete_quest, "npc,quest")                                   \
    X(QuestgiverRequestReward, &WorldWriter::questgiver_request_reward, "npc,quest")                              \
    X(QuestgiverChooseReward, &WorldWriter::questgiver_choose_reward, "npc,quest,choice")                         \
    X(QuestQuery, &WorldWriter::quest_query, "quest")                                                             \
    X(QuestgiverStatusQuery, &WorldWriter::questgiver_status_query, "npc")                                        \
    X(QuestgiverHello, &WorldWriter::questgiver_hello, "npc")                                                     \
    X(QuestlogRemove, &WorldWriter::questlog_remove_quest, "slot")                                                \
    X(PushQuestToParty, &WorldWriter::push_quest_to_party, "quest")                                               \
    X(QuestConfirmAccept, &WorldWriter::quest_confirm_accept, "quest")                                            \
    X(QuestPushResult, &WorldWriter::quest_push_result, "sharer,msg")                                             \
    X(GetMailList, &WorldWriter::get_mail_list, "mailbox")                                                        \
    X(SendMail, &WorldWriter::send_mail, "mailbox,receiver,subject,body,stationery,package,item_guid,money,cod")  \
    X(MailTakeMoney, &WorldWriter::mail_take_money, "mailbox,mail_id")                                            \
    X(MailTakeItem, &WorldWriter::mail_take_item, "mailbox,mail_id")                                              \
    X(MailMarkAsRead, &WorldWriter::mail_mark_as_read, "mailbox,mail_id")                                         \
    X(MailReturnToSender, &WorldWriter::mail_return_to_sender, "mailbox,mail_id")                                 \
    X(MailDelete, &WorldWriter::mail_delete, "mailbox,mail_id")                                                   \
    X(MailCreateTextItem, &WorldWriter::mail_create_text_item, "mailbox,mail_id")                                 \
    X(ItemTextQuery, &WorldWriter::item_text_query, "text_id,mail_id")                                            \
    X(QueryNextMailTime, &WorldWriter::query_next_mail_time, "")                                                  \
    X(AuctionHello, &WorldWriter::auction_hello, "auctioneer")                                                    \
    X(AuctionListItems, &command_ops::auction_list_items,                                                         \
      "auctioneer,list_from,searched_name,level_min,level_max,slot_id,main_category,sub_category,quality,usable") \
    X(AuctionListOwnerItems, &WorldWriter::auction_list_owner_items, "auctioneer,list_from")                      \
    X(AuctionListBidderItems, &WorldWriter::auction_list_bidder_items, "auctioneer,list_from,auction_ids")        \
    X(AuctionSellItem, &WorldWriter::auction_sell_item, "auctioneer,item_guid,bid,buyout,etime_minutes")          \
    X(AuctionPlaceBid, &WorldWriter::auction_place_bid, "auctioneer,auction_id,price")                            \
    X(AuctionRemoveItem, &WorldWriter::auction_remove_item, "auctioneer,auction_id")                              \
    X(QueryTime, &WorldWriter::query_time, "")                                                                    \
    X(Inspect, &WorldWriter::inspect, "target")                                                                   \
    X(InspectHonorStats, &WorldWriter::inspect_honor_stats, "target")                                             \
    X(InitiateTrade, &WorldWriter::initiate_trade, "target")                                                      \
    X(BeginTrade, &WorldWriter::begin_trade, "")                                                                  \
    X(IgnoreTrade, &WorldWriter::ignore_trade, "")                                                                \
    X(BusyTrade, &WorldWriter::busy_trade, "")                                                                    \
    X(AcceptTrade, &WorldWriter::accept_trade, "")                                                                \
    X(UnacceptTrade, &WorldWriter::unaccept_trade, "")                                                            \
    X(CancelTrade, &WorldWriter::cancel_trade, "")                                                                \
    X(SetTradeGold, &WorldWriter::set_trade_gold, "copper")                                                       \
    X(SetTradeItem, &WorldWriter::set_trade_item, "trade_slot,bag,slot")                                          \
    X(ClearTradeItem, &WorldWriter::clear_trade_item, "trade_slot")                                               \
    X(Logout, &WorldWriter::logout_request, "")                                                                   \
    X(LogoutCancel, &WorldWriter::logout_cancel, "")                                                              \
    X(JoinChannel, &WorldWriter::join_channel, "name,password")                                                   \
    X(LeaveChannel, &WorldWriter::leave_channel, "name")                                                          \
    X(ChannelList, &WorldWriter::channel_list, "name")                                                            \
    X(RandomRoll, &WorldWriter::random_roll, "min,max")                                                           \
    X(ChannelOwner, &WorldWriter::channel_owner, "name")                                                          \
    X(ChannelSetOwner, &WorldWriter::channel_set_owner, "name,player")                                            \
    X(ChannelPassword, &WorldWriter::channel_password, "name,password")                                           \
    X(ChannelModerator, &WorldWriter::channel_moderator, "name,player")                                           \
    X(ChannelUnmoderator, &WorldWriter::channel_unmoderator, "name,player")                                       \
    X(ChannelMute, &WorldWriter::channel_mute, "name,player")                                                     \
    X(ChannelUnmute, &WorldWriter::channel_unmute, "name,player")                                                 \
    X(ChannelInvite, &WorldWriter::channel_invite, "name,player")                                                 \
    X(ChannelKick, &WorldWriter::channel_kick, "name,player")                                                     \
    X(ChannelBan, &WorldWriter::channel_ban, "name,player")                                                       \
    X(ChannelUnban, &WorldWriter::channel_unban, "name,player")                                                   \
    X(ChannelAnnouncements, &WorldWriter::channel_announcements, "name")                                          \
    X(ChannelModerate, &WorldWriter::channel_moderate, "name")                                                    \
    X(PlayedTime, &WorldWriter::played_time, "")                                                                  \
    X(OpeningCinematic, &WorldWriter::opening_cinematic, "")                                                      \
    X(CompleteCinematic, &WorldWriter::complete_cinematic, "")                                                    \
    X(NextCinematicCamera, &WorldWriter::next_cinematic_camera, "")                                               \
    X(MoveModeAck, &command_ops::move_mode_ack, "guid,counter,mode,apply,flags,pos,orientation")                 \
    X(KnockBackAck, &command_ops::knock_back_ack, "guid,counter,launch,flags,pos,orientation,transport")         \
    X(RepopRequest, &WorldWriter::repop_request, "")                                                              \
    X(CorpseQuery, &WorldWriter::corpse_query, "")                                                                \
    X(ReclaimCorpse, &WorldWriter::reclaim_corpse, "corpse")                                                      \
    X(SelfRes, &WorldWriter::self_res, "")                                                                        \
    X(SpiritHealerActivate, &WorldWriter::spirit_healer_activate, "npc")                                          \
    X(ResurrectResponse, &WorldWriter::resurrect_response, "caster,accept")                                       \
    X(GroupInvite, &WorldWriter::group_invite, "name")                                                            \
    X(GroupAccept, &WorldWriter::group_accept, "")                                                                \
    X(GroupDecline, &WorldWriter::group_decline, "")                                                              \
    X(GroupUninvite, &WorldWriter::group_uninvite, "name")                                                        \
    X(GroupSetLeader, &WorldWriter::group_set_leader, "guid")                                                     \
    X(GroupLeave, &WorldWriter::group_disband, "")                                                                \
    X(GroupRaidConvert, &WorldWriter::group_raid_convert, "")                                                     \
    X(RequestPartyMemberStats, &WorldWriter::request_party_member_stats, "guid")                                  \
    X(LootMethod, &WorldWriter::loot_method, "method,master,threshold")                                           \
    X(SetRaidTarget, &WorldWriter::raid_target_set, "icon,guid")                                                  \
    X(MinimapPing, &WorldWriter::minimap_ping, "x,y")                                                             \
    X(GroupChangeSubGroup, &WorldWriter::group_change_sub_group, "name,group")                                    \
    X(GroupSwapSubGroup, &WorldWriter::group_swap_sub_group, "name,other")                                        \
    X(GroupAssistantLeader, &WorldWriter::group_assistant_leader, "guid,grant")                                   \
    X(ReadyCheckStart, &WorldWriter::ready_check_start, "")                                                       \
    X(ReadyCheckAnswer, &WorldWriter::ready_check_answer, "ready")                                                \
    X(RequestRaidInfo, &WorldWriter::request_raid_info, "")                                                       \
    X(ResetInstances, &WorldWriter::reset_instances, "")                                                          \
    X(DuelAccepted, &WorldWriter::duel_accepted, "arbiter")                                                       \
    X(DuelCancelled, &WorldWriter::duel_cancelled, "arbiter")                                                     \
    X(FriendListRequest, &WorldWriter::friend_list, "")                                                           \
    X(AddFriend, &WorldWriter::add_friend, "name")                                                                \
    X(SetLookingForGroup, &WorldWriter::set_looking_for_group, "slots,comment")                                   \
    X(DelFriend, &WorldWriter::del_friend, "guid")                                                                \
    X(AddIgnore, &WorldWriter::add_ignore, "name")                                                                \
    X(DelIgnore, &WorldWriter::del_ignore, "guid")                                                                \
    X(ChatIgnored, &WorldWriter::chat_ignored, "guid")                                                            \
    X(Who, &WorldWriter::who, "request")                                                                          \
    X(TogglePvp, &WorldWriter::toggle_pvp, "")                                                                    \
    X(ToggleHelm, &WorldWriter::toggle_helm, "")                                                                  \
    X(ToggleCloak, &WorldWriter::toggle_cloak, "")                                                                \
    X(GuildQuery, &WorldWriter::guild_query, "guild_id")                                                          \
    X(GuildCreate, &WorldWriter::guild_create, "name")                                                            \
    X(GuildInvite, &WorldWriter::guild_invite, "name")                                                            \
    X(GuildAccept, &WorldWriter::guild_accept, "")                                                                \
    X(GuildDecline, &WorldWriter::guild_decline, "")                                                              \
    X(GuildInfoRequest, &WorldWriter::guild_info, "")                                                             \
    X(GuildRosterRequest, &WorldWriter::guild_roster, "")                                                         \
    X(GuildPromote, &WorldWriter::guild_promote, "name")                                                          \
    X(GuildDemote, &WorldWriter::guild_demote, "name")                                                            \
    X(GuildLeave, &WorldWriter::guild_leave, "")                                                                  \
    X(GuildRemove, &WorldWriter::guild_remove, "name")                                                            \
    X(GuildDisband, &WorldWriter::guild_disband, "")                                                              \
    X(GuildLeader, &WorldWriter::guild_leader, "name")                                                            \
    X(GuildMotd, &WorldWriter::guild_motd, "motd")                                                                \
    X(GuildRank, &WorldWriter::guild_rank, "rank_id,rights,name")                                                 \
    X(GuildAddRank, &WorldWriter::guild_add_rank, "name")                                                         \
    X(GuildDelRank, &WorldWriter::guild_del_rank, "")                                                             \
    X(GuildSetPublicNote, &WorldWriter::guild_set_public_note, "name,note")                                       \
    X(GuildSetOfficerNote, &WorldWriter::guild_set_officer_note, "name,note")                                     \
    X(GuildInfoText, &WorldWriter::guild_info_text, "text")                                                       \
    X(PetitionShowList, &WorldWriter::petition_show_list, "npc")                                                  \
    X(PetitionBuy, &WorldWriter::petition_buy, "npc,name")                                                        \
    X(PetitionShowSignatures, &WorldWriter::petition_show_signatures, "item")                                     \
    X(PetitionSign, &WorldWriter::petition_sign, "item,byte")                                                     \
    X(OfferPetition, &WorldWriter::offer_petition, "item,player")                                                 \
    X(TurnInPetition, &WorldWriter::turn_in_petition, "item")                                                     \
    X(PetitionQuery, &WorldWriter::petition_query, "petition_id,item")                                            \
    X(PetitionRename, &WorldWriter::petition_rename, "item,name")                                                 \
    X(PetitionDecline, &WorldWriter::petition_decline, "item")                                                    \
    X(TaxiNodeStatusQuery, &WorldWriter::taxi_node_status_query, "guid")                                          \
    X(TaxiQueryNodes, &WorldWriter::taxi_query_available_nodes, "guid")                                           \
    X(ActivateTaxi, &WorldWriter::activate_taxi, "guid,source_node,dest_node")                                    \
    X(ActivateTaxiExpress, &WorldWriter::activate_taxi_express, "guid,total_cost,nodes")

// Numbers follow from the table rows: Move is 0, MoveSplineDone is 1, Chat is 10, and the last
// row, ActivateTaxiExpress, is 251. A row inserted in the middle moves each later kind up by one,
// so a number saved or compared outside this build would then mean another kind. The uint8_t holds
// at most 256 kinds, which leaves room for four more; beyond that an enumerator no longer fits and
// the enum fails to compile.
enum class ClientCommandKind : uint8_t {
// Keeps the first column of each row and drops the other two. The field list is one quoted string,
// so its commas do not split the macro arguments and each row still has exactly three. The comma
// left after the last enumerator is valid in C++. Each helper macro is undefined right after its
// expansion so that it does not leak into files that include this header.
#define QUARNEL_CC_ENUM(name, op, fields) name,
    QUARNEL_CLIENT_COMMANDS(QUARNEL_CC_ENUM)
#undef QUARNEL_CC_ENUM
};
// Each row adds one "+1" to the leading 0, so three rows would give 0 +1 +1 +1 = 3, and an empty
// table would still be a valid expression with the value 0. The semicolon stands on its own line
// because the preprocessor directives have to sit on lines of their own inside the expression.
inline constexpr size_t kClientCommandKindCount = 0
#define QUARNEL_CC_COUNT(name, op, fields) +1
    QUARNEL_CLIENT_COMMANDS(QUARNEL_CC_COUNT)
#undef QUARNEL_CC_COUNT
    ;
// Stops the build when a row is added or dropped without changing this number, which makes such a
// change a deliberate one. It checks the count alone: two rows that swap places pass here although
// their kind numbers have changed.
static_assert(kClientCommandKindCount == 252);

namespace command_detail {

// The owned form of an operation parameter.
template <class P>
struct Owned {
    using type = std::remove_cvref_t<P>;
};
// A command may wait before it is sent, by which time the caller's text buffer can be gone, so a
// view is stored as a string of its own. The specialisation matches std::string_view exactly;
// OpTraits strips const and references first, otherwise a const std::string_view& parameter would
// miss it.
template <>
struct Owned<std::string_view> {
    using type = std::string;
};
// Needed besides the plain view, because the general template looks at the outer type only and
// would keep the optional with a borrowed view inside. The same holds for other types that wrap a
// view, such as a struct with a string_view member: they are stored as they are, and what they
// point to must outlive the command unless a specialisation is added.
template <>
struct Owned<std::optional<std::string_view>> {
    using type = std::optional<std::string>;
};
// Copies the elements into a vector, so an array passed to make() need not outlive that call. This
// matches a span of const elements with dynamic extent. A span with a fixed extent is a different
// type, falls to the general template and would stay borrowed.
template <class T>
struct Owned<std::span<const T>> {
    using type = std::vector<std::remove_const_t<T>>;
};

// Declared without a body on purpose of the two forms below: an operation of another shape has no
// traits and stops the build at its table row. The match is exact, so a const or noexcept
// operation, or one that does not return Result<void>, does not fit, because these properties are
// part of the function type.
template <class F>
struct OpTraits;
// The form for operations named as &WorldWriter::something. The object is implied by the member
// pointer, so the entire parameter list becomes the fields, each stripped of const and reference
// and then turned into its owned type. An operation without parameters gives std::tuple<>, which
// is what kinds with an empty field list store.
template <class C, class... P>
struct OpTraits<Result<void> (C::*)(P...)> {
    using Args = std::tuple<typename Owned<std::remove_cvref_t<P>>::type...>;
    // The operation is a template argument and not a function argument, so call<Op> has the same
    // shape for both forms of operation: a writer and the kind's tuple. Op must be the operation
    // whose type selected these traits, otherwise its parameters do not match Args.
    template <auto Op>
    static Result<void> call(WorldWriter& w, Args& a) {
        // Unpacks the tuple in order and passes the elements as lvalues, so strings and vectors
        // convert to the views and spans the operation expects and are not copied back. Those
        // views point into the tuple, which must therefore stay alive and unchanged until the
        // operation returns. The operation's result is passed on as it is, success or failure.
        return std::apply([&](auto&... v) { return (w.*Op)(v...); }, a);
    }
};
// The form for the free functions in command_ops. WorldWriter& is matched on its own ahead of P,
// so it does not end up as a field. For move_mode_ack the tuple is uint64_t, uint32_t, MoveMode,
// bool, uint32_t, Vector3d, float: the const Vector3d& has become a value of its own.
template <class... P>
struct OpTraits<Result<void> (*)(WorldWriter&, P...)> {
    using Args = std::tuple<typename Owned<std::remove_cvref_t<P>>::type...>;
    // Mirrors the member form so that code using the traits need not know which of the two a kind
    // has. An operation's default arguments do not help here, as they are not part of a pointer's
    // type; each parameter is a field and comes from the tuple.
    template <auto Op>
    static Result<void> call(WorldWriter& w, Args& a) {
        // The writer goes first and the fields follow in tuple order. A stored
        // std::optional<std::string> becomes an optional view into that string, and an empty one
        // stays empty, so the operation can still tell absent from blank.
        return std::apply([&](auto&... v) { return Op(w, v...); }, a);
    }
};

// Maps a kind to its operation at compile time. The general template has no body, so a value
// outside the table cannot be used by accident. K has to be a constant: code that holds a kind
// only at run time must first branch on it to reach the right entry.
template <ClientCommandKind K>
struct KindOp;
// One specialisation per row, holding the operation as a constant so that it can serve as the
// template argument of call. decltype(op) takes the type of the address, so op has to name a
// single function; an overloaded name would be ambiguous here. The field names are dropped, so
// nothing in this step compares their number or order with the parameters, and a changed signature
// needs its row's string updated by hand.
#define QUARNEL_CC_OP(name, op, fields)                  \
    template <>                                          \
    struct KindOp<ClientCommandKind::name> {             \
        static constexpr auto value = op;                \
        using Traits = OpTraits<decltype(op)>;           \
    };
// Has to stand at namespace scope and ahead of the first use of KindOp<K>, because an explicit
// specialisation must be declared before anything would instantiate it. CommandArgs below relies
// on that.
QUARNEL_CLIENT_COMMANDS(QUARNEL_CC_OP)
#undef QUARNEL_CC_OP

}  // namespace command_detail

// The fields of a kind, in order.
template <ClientCommandKind K>
using CommandArgs = typename command_detail::KindOp<K>::Traits::Args;

// One request to the world server: its kind and its fields.
class ClientCommand {
public:
    // K is given by the caller and the argument types are deduced, as in
    // make<ClientCommandKind::Chat>(ChatKind::Whisper, "name", "hi", std::nullopt), which stores
    // Whisper, an optional string holding "name", the string "hi" and an empty language. Arguments
    // go in the order of the row's field names. Too many, or some but too few, do not compile;
    // none at all value-initialises the fields, so make<ClientCommandKind::Move>() is a
    // StartForward with zero flags and no jump.
    template <ClientCommandKind K, class... A>
    static ClientCommand make(A&&... fields) {
        // Naming the tuple type is essential: the arguments are converted here to the owned types,
        // so a literal becomes a std::string before the std::any erases the type. Storing the
        // arguments' own types would compile as well, but get() would then not find its tuple. The
        // conversion also accepts wider integers, so 300 given for a uint8_t level arrives as 44;
        // callers have to keep values in range. Forwarding lets a temporary string or vector be
        // moved instead of copied.
        return ClientCommand(K, CommandArgs<K>(std::forward<A>(fields)...));
    }

    // A command of the kind with every field at its default (coverage checks, tests).
    static ClientCommand with_defaults(ClientCommandKind kind);

    // Moving a command away leaves this value in place, because an enum is merely copied by a
    // move. It therefore says nothing about whether the fields are still there.
    [[nodiscard]] ClientCommandKind kind() const { return kind_; }
    // Typed access for code that knows which kind it is looking for; fields are then read by
    // position, for example std::get<1>(*args) for the spell_id of PetCancelAura. The pointer
    // refers to storage inside the command, so it must not be used after the command is destroyed,
    // assigned to or moved from.
    template <ClientCommandKind K>
    [[nodiscard]] const CommandArgs<K>* get() const {
        // The kind is compared first because the tuple type does not identify a command:
        // GroupAccept and GroupDecline both hold an empty tuple, and the cast alone would succeed
        // for either. The pointer form of any_cast returns null on a type mismatch instead of
        // throwing, so callers have one failure result to test for.
        return kind_ == K ? std::any_cast<CommandArgs<K>>(&fields_) : nullptr;
    }
    // The kind's name and its named fields, e.g. `CastSpell { spell_id: 133, target: Some(7) }`.
    [[nodiscard]] std::string debug() const;

private:
    // Sending needs more than the public interface offers: the traits' call takes the tuple by
    // non-const reference, while get() hands out a const pointer. The class is still incomplete at
    // this point, which is allowed for a by-value parameter in a mere declaration.
    friend Result<void> dispatch_command(WorldWriter& writer, ClientCommand command);
    // Private because it cannot check its arguments: once the tuple is a std::any, a wrong pairing
    // of kind and fields still compiles. The rule to keep is that fields holds exactly CommandArgs
    // of the given kind. make() guarantees this by taking both from the same K, and any other
    // member that calls this constructor has to do the same.
    ClientCommand(ClientCommandKind kind, std::any fields) : kind_(kind), fields_(std::move(fields)) {}
    // Selects the type in which fields_ may be read, so it must not be changed without replacing
    // the fields too.
    ClientCommandKind kind_;
    // Type erasure gives all kinds one common command type that fits in a queue or vector. A
    // std::any accepts copyable types only, so an operation parameter whose owned form is
    // move-only cannot become a field. Copying a command copies its strings and vectors as well,
    // which makes std::move worthwhile when passing one on.
    std::any fields_;
};

// One row of the table as run-time data, for code that has a kind number but no template argument.
// Both members are views and own nothing, so the text behind them must outlive the row.
struct ClientCommandInfo {
    std::string_view name;
    // In the same order as the elements of the kind's tuple, separated by commas without spaces.
    // For DestroyItem, "bag_index,slot,count" names elements 0, 1 and 2. An empty string means the
    // kind has no fields, so code that splits the list must not count it as one nameless field.
    std::string_view fields;  // comma-separated field names
};
// The table of kinds, indexed by kind number.
std::span<const ClientCommandInfo> client_command_table();
// Expects one of the listed kinds. The underlying uint8_t can also hold 252 to 255, which belong
// to no row, so a number from elsewhere should be compared with kClientCommandKindCount before it
// is cast to a kind.
std::string_view to_string(ClientCommandKind kind);

// Writes the command as its one client message; the writer's result unchanged. Consumes the command.
Result<void> dispatch_command(WorldWriter& writer, ClientCommand command);

namespace io {
// Forwards to dispatch_command under a shorter name and adds no checks or state. Taking the
// command by value lets the caller choose: passing a named command copies it and leaves the
// caller's intact, passing std::move(command) gives it up. It is inline because it is defined in a
// header that several source files may include.
inline Result<void> dispatch(WorldWriter& writer, ClientCommand command) {
    // Without std::move the named parameter would be copied a second time, strings and vectors
    // included. The parameter is not touched again afterwards, so leaving it moved-from is
    // harmless.
    return dispatch_command(writer, std::move(command));
}
}  // namespace io

}  // namespace quarnel_app::net
