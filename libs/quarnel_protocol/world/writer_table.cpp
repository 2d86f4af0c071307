// The writer's catalogue: one row per WorldWriter method with the opcodes it may write.
#include "quarnel_protocol/world/writer_table.hpp"

#include "quarnel_protocol/world/client_opcodes.hpp"

namespace quarnel_protocol::world::writer {

namespace {
using namespace opcodes;

constexpr uint16_t k_set_action_button[] = {CMSG_SET_ACTION_BUTTON};
constexpr uint16_t k_set_actionbar_toggles[] = {CMSG_SET_ACTIONBAR_TOGGLES};
constexpr uint16_t k_gameobj_use[] = {CMSG_GAMEOBJ_USE};
constexpr uint16_t k_page_text_query[] = {CMSG_PAGE_TEXT_QUERY};
constexpr uint16_t k_gameobject_query[] = {CMSG_GAMEOBJECT_QUERY};
constexpr uint16_t k_set_faction_at_war[] = {CMSG_SET_FACTION_ATWAR};
constexpr uint16_t k_set_watched_faction[] = {CMSG_SET_WATCHED_FACTION};
constexpr uint16_t k_set_faction_inactive[] = {CMSG_SET_FACTION_INACTIVE};
constexpr uint16_t k_battlefield_join[] = {CMSG_BATTLEFIELD_JOIN};
constexpr uint16_t k_battlefield_list[] = {CMSG_BATTLEFIELD_LIST};
constexpr uint16_t k_battlefield_port[] = {CMSG_BATTLEFIELD_PORT};
constexpr uint16_t k_battlemaster_join[] = {CMSG_BATTLEMASTER_JOIN};
constexpr uint16_t k_leave_battlefield[] = {CMSG_LEAVE_BATTLEFIELD};
constexpr uint16_t k_battlefield_status[] = {CMSG_BATTLEFIELD_STATUS};
constexpr uint16_t k_request_battlefield_positions[] = {MSG_BATTLEGROUND_PLAYER_POSITIONS};
constexpr uint16_t k_request_battlefield_score_data[] = {MSG_PVP_LOG_DATA};
constexpr uint16_t k_learn_talent[] = {CMSG_LEARN_TALENT};
constexpr uint16_t k_talent_wipe_confirm[] = {MSG_TALENT_WIPE_CONFIRM};
constexpr uint16_t k_area_trigger[] = {CMSG_AREATRIGGER};
constexpr uint16_t k_toggle_pvp[] = {CMSG_TOGGLE_PVP};
constexpr uint16_t k_toggle_helm[] = {CMSG_TOGGLE_HELM};
constexpr uint16_t k_toggle_cloak[] = {CMSG_TOGGLE_CLOAK};
constexpr uint16_t k_meeting_stone_join[] = {CMSG_MEETINGSTONE_JOIN};
constexpr uint16_t k_meeting_stone_leave[] = {CMSG_MEETINGSTONE_LEAVE};
constexpr uint16_t k_meeting_stone_status_query[] = {CMSG_MEETINGSTONE_INFO};
constexpr uint16_t k_teleport_ack[] = {MSG_MOVE_TELEPORT_ACK};
constexpr uint16_t k_move_mode_ack[] = {CMSG_FORCE_MOVE_ROOT_ACK, CMSG_FORCE_MOVE_UNROOT_ACK, CMSG_MOVE_WATER_WALK_ACK, CMSG_MOVE_FEATHER_FALL_ACK, CMSG_MOVE_HOVER_ACK};
constexpr uint16_t k_send_movement[] = {MSG_MOVE_START_FORWARD, MSG_MOVE_START_BACKWARD, MSG_MOVE_STOP, MSG_MOVE_START_STRAFE_LEFT, MSG_MOVE_START_STRAFE_RIGHT, MSG_MOVE_STOP_STRAFE, MSG_MOVE_START_TURN_LEFT, MSG_MOVE_START_TURN_RIGHT, MSG_MOVE_STOP_TURN, MSG_MOVE_JUMP, MSG_MOVE_FALL_LAND, MSG_MOVE_START_SWIM, MSG_MOVE_STOP_SWIM, MSG_MOVE_SET_WALK_MODE, MSG_MOVE_SET_RUN_MODE, MSG_MOVE_SET_FACING, MSG_MOVE_HEARTBEAT};
constexpr uint16_t k_worldport_ack[] = {MSG_MOVE_WORLDPORT_ACK};
constexpr uint16_t k_knock_back_ack[] = {CMSG_MOVE_KNOCK_BACK_ACK};
constexpr uint16_t k_move_spline_done[] = {CMSG_MOVE_SPLINE_DONE};
constexpr uint16_t k_set_active_mover[] = {CMSG_SET_ACTIVE_MOVER};
constexpr uint16_t k_move_time_skipped[] = {CMSG_MOVE_TIME_SKIPPED};
constexpr uint16_t k_move_not_active_mover[] = {CMSG_MOVE_NOT_ACTIVE_MOVER};
constexpr uint16_t k_force_speed_change_ack[] = {CMSG_FORCE_WALK_SPEED_CHANGE_ACK, CMSG_FORCE_RUN_SPEED_CHANGE_ACK, CMSG_FORCE_RUN_BACK_SPEED_CHANGE_ACK, CMSG_FORCE_SWIM_SPEED_CHANGE_ACK, CMSG_FORCE_SWIM_BACK_SPEED_CHANGE_ACK, CMSG_FORCE_TURN_RATE_CHANGE_ACK};
constexpr uint16_t k_far_sight[] = {CMSG_FAR_SIGHT};
constexpr uint16_t k_pet_action[] = {CMSG_PET_ACTION};
constexpr uint16_t k_pet_rename[] = {CMSG_PET_RENAME};
constexpr uint16_t k_pet_abandon[] = {CMSG_PET_ABANDON};
constexpr uint16_t k_pet_unlearn[] = {CMSG_PET_UNLEARN};
constexpr uint16_t k_pet_set_action[] = {CMSG_PET_SET_ACTION};
constexpr uint16_t k_pet_cancel_aura[] = {CMSG_PET_CANCEL_AURA};
constexpr uint16_t k_pet_stop_attack[] = {CMSG_PET_STOP_ATTACK};
constexpr uint16_t k_pet_spell_autocast[] = {CMSG_PET_SPELL_AUTOCAST};
constexpr uint16_t k_inspect_honor_stats[] = {MSG_INSPECT_HONOR_STATS};
constexpr uint16_t k_autobank_item[] = {CMSG_AUTOBANK_ITEM};
constexpr uint16_t k_buy_bank_slot[] = {CMSG_BUY_BANK_SLOT};
constexpr uint16_t k_banker_activate[] = {CMSG_BANKER_ACTIVATE};
constexpr uint16_t k_autostore_bank_item[] = {CMSG_AUTOSTORE_BANK_ITEM};
constexpr uint16_t k_text_emote[] = {CMSG_TEXT_EMOTE};
constexpr uint16_t k_played_time[] = {CMSG_PLAYED_TIME};
constexpr uint16_t k_random_roll[] = {MSG_RANDOM_ROLL};
constexpr uint16_t k_chat_ignored[] = {CMSG_CHAT_IGNORED};
constexpr uint16_t k_send_message_chat[] = {CMSG_MESSAGECHAT};
constexpr uint16_t k_send_addon_message[] = {CMSG_MESSAGECHAT};
constexpr uint16_t k_send_chat[] = {CMSG_MESSAGECHAT};
constexpr uint16_t k_duel_accepted[] = {CMSG_DUEL_ACCEPTED};
constexpr uint16_t k_duel_cancelled[] = {CMSG_DUEL_CANCELLED};
constexpr uint16_t k_loot[] = {CMSG_LOOT};
constexpr uint16_t k_autostore_loot_item[] = {CMSG_AUTOSTORE_LOOT_ITEM};
constexpr uint16_t k_loot_money[] = {CMSG_LOOT_MONEY};
constexpr uint16_t k_loot_release[] = {CMSG_LOOT_RELEASE};
constexpr uint16_t k_loot_roll[] = {CMSG_LOOT_ROLL};
constexpr uint16_t k_loot_master_give[] = {CMSG_LOOT_MASTER_GIVE};
constexpr uint16_t k_get_mail_list[] = {CMSG_GET_MAIL_LIST};
constexpr uint16_t k_send_mail[] = {CMSG_SEND_MAIL};
constexpr uint16_t k_mail_take_money[] = {CMSG_MAIL_TAKE_MONEY};
constexpr uint16_t k_mail_take_item[] = {CMSG_MAIL_TAKE_ITEM};
constexpr uint16_t k_mail_mark_as_read[] = {CMSG_MAIL_MARK_AS_READ};
constexpr uint16_t k_mail_return_to_sender[] = {CMSG_MAIL_RETURN_TO_SENDER};
constexpr uint16_t k_mail_delete[] = {CMSG_MAIL_DELETE};
constexpr uint16_t k_mail_create_text_item[] = {CMSG_MAIL_CREATE_TEXT_ITEM};
constexpr uint16_t k_item_text_query[] = {CMSG_ITEM_TEXT_QUERY};
constexpr uint16_t k_query_next_mail_time[] = {MSG_QUERY_NEXT_MAIL_TIME};
constexpr uint16_t k_set_sheathed[] = {CMSG_SETSHEATHED};
constexpr uint16_t k_mount_special[] = {CMSG_MOUNTSPECIAL_ANIM};
constexpr uint16_t k_stand_state_change[] = {CMSG_STANDSTATECHANGE};
constexpr uint16_t k_taxi_node_status_query[] = {CMSG_TAXINODE_STATUS_QUERY};
constexpr uint16_t k_taxi_query_available_nodes[] = {CMSG_TAXIQUERYAVAILABLENODES};
constexpr uint16_t k_activate_taxi[] = {CMSG_ACTIVATETAXI};
constexpr uint16_t k_activate_taxi_express[] = {CMSG_ACTIVATETAXIEXPRESS};
constexpr uint16_t k_repop_request[] = {CMSG_REPOP_REQUEST};
constexpr uint16_t k_corpse_query[] = {MSG_CORPSE_QUERY};
constexpr uint16_t k_reclaim_corpse[] = {CMSG_RECLAIM_CORPSE};
constexpr uint16_t k_self_res[] = {CMSG_SELF_RES};
constexpr uint16_t k_spirit_healer_activate[] = {CMSG_SPIRIT_HEALER_ACTIVATE};
constexpr uint16_t k_resurrect_response[] = {CMSG_RESURRECT_RESPONSE};
constexpr uint16_t k_area_spirit_healer_query[] = {CMSG_AREA_SPIRIT_HEALER_QUERY};
constexpr uint16_t k_area_spirit_healer_queue[] = {CMSG_AREA_SPIRIT_HEALER_QUEUE};
constexpr uint16_t k_group_invite[] = {CMSG_GROUP_INVITE};
constexpr uint16_t k_group_accept[] = {CMSG_GROUP_ACCEPT};
constexpr uint16_t k_group_decline[] = {CMSG_GROUP_DECLINE};
constexpr uint16_t k_group_uninvite[] = {CMSG_GROUP_UNINVITE};
constexpr uint16_t k_group_uninvite_guid[] = {CMSG_GROUP_UNINVITE_GUID};
constexpr uint16_t k_group_set_leader[] = {CMSG_GROUP_SET_LEADER};
constexpr uint16_t k_loot_method[] = {CMSG_LOOT_METHOD};
constexpr uint16_t k_group_disband[] = {CMSG_GROUP_DISBAND};
constexpr uint16_t k_request_party_member_stats[] = {CMSG_REQUEST_PARTY_MEMBER_STATS};
constexpr uint16_t k_group_change_sub_group[] = {CMSG_GROUP_CHANGE_SUB_GROUP};
constexpr uint16_t k_group_swap_sub_group[] = {CMSG_GROUP_SWAP_SUB_GROUP};
constexpr uint16_t k_group_raid_convert[] = {CMSG_GROUP_RAID_CONVERT};
constexpr uint16_t k_group_assistant_leader[] = {CMSG_GROUP_ASSISTANT_LEADER};
constexpr uint16_t k_request_raid_info[] = {CMSG_REQUEST_RAID_INFO};
constexpr uint16_t k_minimap_ping[] = {MSG_MINIMAP_PING};
constexpr uint16_t k_raid_target_set[] = {MSG_RAID_TARGET_UPDATE};
constexpr uint16_t k_raid_target_request[] = {MSG_RAID_TARGET_UPDATE};
constexpr uint16_t k_ready_check_start[] = {MSG_RAID_READY_CHECK};
constexpr uint16_t k_ready_check_answer[] = {MSG_RAID_READY_CHECK};
constexpr uint16_t k_guild_query[] = {CMSG_GUILD_QUERY};
constexpr uint16_t k_guild_create[] = {CMSG_GUILD_CREATE};
constexpr uint16_t k_guild_invite[] = {CMSG_GUILD_INVITE};
constexpr uint16_t k_guild_accept[] = {CMSG_GUILD_ACCEPT};
constexpr uint16_t k_guild_decline[] = {CMSG_GUILD_DECLINE};
constexpr uint16_t k_guild_info[] = {CMSG_GUILD_INFO};
constexpr uint16_t k_guild_roster[] = {CMSG_GUILD_ROSTER};
constexpr uint16_t k_guild_promote[] = {CMSG_GUILD_PROMOTE};
constexpr uint16_t k_guild_demote[] = {CMSG_GUILD_DEMOTE};
constexpr uint16_t k_guild_leave[] = {CMSG_GUILD_LEAVE};
constexpr uint16_t k_guild_remove[] = {CMSG_GUILD_REMOVE};
constexpr uint16_t k_guild_disband[] = {CMSG_GUILD_DISBAND};
constexpr uint16_t k_guild_leader[] = {CMSG_GUILD_LEADER};
constexpr uint16_t k_guild_motd[] = {CMSG_GUILD_MOTD};
constexpr uint16_t k_guild_rank[] = {CMSG_GUILD_RANK};
constexpr uint16_t k_guild_add_rank[] = {CMSG_GUILD_ADD_RANK};
constexpr uint16_t k_guild_del_rank[] = {CMSG_GUILD_DEL_RANK};
constexpr uint16_t k_guild_set_public_note[] = {CMSG_GUILD_SET_PUBLIC_NOTE};
constexpr uint16_t k_guild_set_officer_note[] = {CMSG_GUILD_SET_OFFICER_NOTE};
constexpr uint16_t k_guild_info_text[] = {CMSG_GUILD_INFO_TEXT};
constexpr uint16_t k_item_query[] = {CMSG_ITEM_QUERY_SINGLE};
constexpr uint16_t k_split_item[] = {CMSG_SPLIT_ITEM};
constexpr uint16_t k_destroy_item[] = {CMSG_DESTROYITEM};
constexpr uint16_t k_swap_inv_item[] = {CMSG_SWAP_INV_ITEM};
constexpr uint16_t k_auto_equip_item[] = {CMSG_AUTOEQUIP_ITEM};
constexpr uint16_t k_auto_store_bag_item[] = {CMSG_AUTOSTORE_BAG_ITEM};
constexpr uint16_t k_set_ammo[] = {CMSG_SET_AMMO};
constexpr uint16_t k_use_item[] = {CMSG_USE_ITEM};
constexpr uint16_t k_open_item[] = {CMSG_OPEN_ITEM};
constexpr uint16_t k_swap_item[] = {CMSG_SWAP_ITEM};
constexpr uint16_t k_wrap_item[] = {CMSG_WRAP_ITEM};
constexpr uint16_t k_name_query[] = {CMSG_NAME_QUERY};
constexpr uint16_t k_creature_query[] = {CMSG_CREATURE_QUERY};
constexpr uint16_t k_pet_name_query[] = {CMSG_PET_NAME_QUERY};
constexpr uint16_t k_quest_query[] = {CMSG_QUEST_QUERY};
constexpr uint16_t k_questgiver_hello[] = {CMSG_QUESTGIVER_HELLO};
constexpr uint16_t k_quest_push_result[] = {MSG_QUEST_PUSH_RESULT};
constexpr uint16_t k_push_quest_to_party[] = {CMSG_PUSHQUESTTOPARTY};
constexpr uint16_t k_quest_confirm_accept[] = {CMSG_QUEST_CONFIRM_ACCEPT};
constexpr uint16_t k_questlog_remove_quest[] = {CMSG_QUESTLOG_REMOVE_QUEST};
constexpr uint16_t k_questgiver_query_quest[] = {CMSG_QUESTGIVER_QUERY_QUEST};
constexpr uint16_t k_questgiver_accept_quest[] = {CMSG_QUESTGIVER_ACCEPT_QUEST};
constexpr uint16_t k_questgiver_status_query[] = {CMSG_QUESTGIVER_STATUS_QUERY};
constexpr uint16_t k_questgiver_choose_reward[] = {CMSG_QUESTGIVER_CHOOSE_REWARD};
constexpr uint16_t k_questgiver_complete_quest[] = {CMSG_QUESTGIVER_COMPLETE_QUEST};
constexpr uint16_t k_questgiver_request_reward[] = {CMSG_QUESTGIVER_REQUEST_REWARD};
constexpr uint16_t k_busy_trade[] = {CMSG_BUSY_TRADE};
constexpr uint16_t k_begin_trade[] = {CMSG_BEGIN_TRADE};
constexpr uint16_t k_accept_trade[] = {CMSG_ACCEPT_TRADE};
constexpr uint16_t k_cancel_trade[] = {CMSG_CANCEL_TRADE};
constexpr uint16_t k_ignore_trade[] = {CMSG_IGNORE_TRADE};
constexpr uint16_t k_initiate_trade[] = {CMSG_INITIATE_TRADE};
constexpr uint16_t k_set_trade_gold[] = {CMSG_SET_TRADE_GOLD};
constexpr uint16_t k_set_trade_item[] = {CMSG_SET_TRADE_ITEM};
constexpr uint16_t k_unaccept_trade[] = {CMSG_UNACCEPT_TRADE};
constexpr uint16_t k_clear_trade_item[] = {CMSG_CLEAR_TRADE_ITEM};
constexpr uint16_t k_attack_stop[] = {CMSG_ATTACKSTOP};
constexpr uint16_t k_attack_swing[] = {CMSG_ATTACKSWING};
constexpr uint16_t k_cancel_auto_repeat[] = {CMSG_CANCEL_AUTO_REPEAT_SPELL};
constexpr uint16_t k_binder_activate[] = {CMSG_BINDER_ACTIVATE};
constexpr uint16_t k_gossip_hello[] = {CMSG_GOSSIP_HELLO};
constexpr uint16_t k_npc_text_query[] = {CMSG_NPC_TEXT_QUERY};
constexpr uint16_t k_gossip_select_option[] = {CMSG_GOSSIP_SELECT_OPTION};
constexpr uint16_t k_unlearn_skill[] = {CMSG_UNLEARN_SKILL};
constexpr uint16_t k_add_friend[] = {CMSG_ADD_FRIEND};
constexpr uint16_t k_add_ignore[] = {CMSG_ADD_IGNORE};
constexpr uint16_t k_del_friend[] = {CMSG_DEL_FRIEND};
constexpr uint16_t k_del_ignore[] = {CMSG_DEL_IGNORE};
constexpr uint16_t k_friend_list[] = {CMSG_FRIEND_LIST};
constexpr uint16_t k_set_looking_for_group[] = {CMSG_SET_LOOKING_FOR_GROUP};
constexpr uint16_t k_who[] = {CMSG_WHO};
constexpr uint16_t k_cast_spell[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_cancel_aura[] = {CMSG_CANCEL_AURA};
constexpr uint16_t k_cancel_cast[] = {CMSG_CANCEL_CAST};
constexpr uint16_t k_cast_spell_item[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_cast_spell_corpse[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_cancel_channelling[] = {CMSG_CANCEL_CHANNELLING};
constexpr uint16_t k_cast_spell_at_dest[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_cast_spell_at_source[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_cast_spell_gameobject[] = {CMSG_CAST_SPELL};
constexpr uint16_t k_stable_pet[] = {CMSG_STABLE_PET};
constexpr uint16_t k_unstable_pet[] = {CMSG_UNSTABLE_PET};
constexpr uint16_t k_buy_stable_slot[] = {CMSG_BUY_STABLE_SLOT};
constexpr uint16_t k_stable_swap_pet[] = {CMSG_STABLE_SWAP_PET};
constexpr uint16_t k_list_stabled_pets[] = {MSG_LIST_STABLED_PETS};
constexpr uint16_t k_summon_response[] = {CMSG_SUMMON_RESPONSE};
constexpr uint16_t k_save_guild_emblem[] = {MSG_SAVE_GUILD_EMBLEM};
constexpr uint16_t k_battlemaster_hello[] = {CMSG_BATTLEMASTER_HELLO};
constexpr uint16_t k_tabard_vendor_activate[] = {MSG_TABARDVENDOR_ACTIVATE};
constexpr uint16_t k_repair_item[] = {CMSG_REPAIR_ITEM};
constexpr uint16_t k_buyback_item[] = {CMSG_BUYBACK_ITEM};
constexpr uint16_t k_list_inventory[] = {CMSG_LIST_INVENTORY};
constexpr uint16_t k_buy_item_in_slot[] = {CMSG_BUY_ITEM_IN_SLOT};
constexpr uint16_t k_buy_item[] = {CMSG_BUY_ITEM};
constexpr uint16_t k_sell_item[] = {CMSG_SELL_ITEM};
constexpr uint16_t k_auction_hello[] = {MSG_AUCTION_HELLO};
constexpr uint16_t k_auction_place_bid[] = {CMSG_AUCTION_PLACE_BID};
constexpr uint16_t k_auction_sell_item[] = {CMSG_AUCTION_SELL_ITEM};
constexpr uint16_t k_auction_list_items[] = {CMSG_AUCTION_LIST_ITEMS};
constexpr uint16_t k_auction_remove_item[] = {CMSG_AUCTION_REMOVE_ITEM};
constexpr uint16_t k_auction_list_owner_items[] = {CMSG_AUCTION_LIST_OWNER_ITEMS};
constexpr uint16_t k_auction_list_bidder_items[] = {CMSG_AUCTION_LIST_BIDDER_ITEMS};
constexpr uint16_t k_channel_ban[] = {CMSG_CHANNEL_BAN};
constexpr uint16_t k_channel_kick[] = {CMSG_CHANNEL_KICK};
constexpr uint16_t k_channel_list[] = {CMSG_CHANNEL_LIST};
constexpr uint16_t k_channel_mute[] = {CMSG_CHANNEL_MUTE};
constexpr uint16_t k_join_channel[] = {CMSG_JOIN_CHANNEL};
constexpr uint16_t k_channel_owner[] = {CMSG_CHANNEL_OWNER};
constexpr uint16_t k_channel_unban[] = {CMSG_CHANNEL_UNBAN};
constexpr uint16_t k_leave_channel[] = {CMSG_LEAVE_CHANNEL};
constexpr uint16_t k_channel_invite[] = {CMSG_CHANNEL_INVITE};
constexpr uint16_t k_channel_unmute[] = {CMSG_CHANNEL_UNMUTE};
constexpr uint16_t k_channel_moderate[] = {CMSG_CHANNEL_MODERATE};
constexpr uint16_t k_channel_password[] = {CMSG_CHANNEL_PASSWORD};
constexpr uint16_t k_channel_moderator[] = {CMSG_CHANNEL_MODERATOR};
constexpr uint16_t k_channel_set_owner[] = {CMSG_CHANNEL_SET_OWNER};
constexpr uint16_t k_channel_unmoderator[] = {CMSG_CHANNEL_UNMODERATOR};
constexpr uint16_t k_channel_announcements[] = {CMSG_CHANNEL_ANNOUNCEMENTS};
constexpr uint16_t k_trainer_list[] = {CMSG_TRAINER_LIST};
constexpr uint16_t k_trainer_buy_spell[] = {CMSG_TRAINER_BUY_SPELL};
constexpr uint16_t k_reset_instances[] = {CMSG_RESET_INSTANCES};
constexpr uint16_t k_petition_buy[] = {CMSG_PETITION_BUY};
constexpr uint16_t k_petition_sign[] = {CMSG_PETITION_SIGN};
constexpr uint16_t k_offer_petition[] = {CMSG_OFFER_PETITION};
constexpr uint16_t k_petition_query[] = {CMSG_PETITION_QUERY};
constexpr uint16_t k_petition_rename[] = {MSG_PETITION_RENAME};
constexpr uint16_t k_petition_decline[] = {MSG_PETITION_DECLINE};
constexpr uint16_t k_turn_in_petition[] = {CMSG_TURN_IN_PETITION};
constexpr uint16_t k_petition_show_list[] = {CMSG_PETITION_SHOWLIST};
constexpr uint16_t k_petition_show_signatures[] = {CMSG_PETITION_SHOW_SIGNATURES};
constexpr uint16_t k_tutorial_flag[] = {CMSG_TUTORIAL_FLAG};
constexpr uint16_t k_tutorial_clear[] = {CMSG_TUTORIAL_CLEAR};
constexpr uint16_t k_tutorial_reset[] = {CMSG_TUTORIAL_RESET};
constexpr uint16_t k_gm_ticket_get[] = {CMSG_GMTICKET_GETTICKET};
constexpr uint16_t k_gm_ticket_create[] = {CMSG_GMTICKET_CREATE};
constexpr uint16_t k_gm_ticket_delete[] = {CMSG_GMTICKET_DELETETICKET};
constexpr uint16_t k_gm_ticket_updatetext[] = {CMSG_GMTICKET_UPDATETEXT};
constexpr uint16_t k_gm_ticket_system_status[] = {CMSG_GMTICKET_SYSTEMSTATUS};
constexpr uint16_t k_query_time[] = {CMSG_QUERY_TIME};
constexpr uint16_t k_logout_cancel[] = {CMSG_LOGOUT_CANCEL};
constexpr uint16_t k_player_logout[] = {CMSG_PLAYER_LOGOUT};
constexpr uint16_t k_logout_request[] = {CMSG_LOGOUT_REQUEST};
constexpr uint16_t k_opening_cinematic[] = {CMSG_OPENING_CINEMATIC};
constexpr uint16_t k_complete_cinematic[] = {CMSG_COMPLETE_CINEMATIC};
constexpr uint16_t k_next_cinematic_camera[] = {CMSG_NEXT_CINEMATIC_CAMERA};
constexpr uint16_t k_ping[] = {CMSG_PING};
constexpr uint16_t k_set_selection[] = {CMSG_SET_SELECTION};
constexpr uint16_t k_inspect[] = {CMSG_INSPECT};

constexpr WriterEntry kTable[] = {
    // action_bar
    {"set_action_button", k_set_action_button},
    {"set_actionbar_toggles", k_set_actionbar_toggles},
    // gameobject
    {"gameobj_use", k_gameobj_use},
    {"page_text_query", k_page_text_query},
    {"gameobject_query", k_gameobject_query},
    // reputation
    {"set_faction_at_war", k_set_faction_at_war},
    {"set_watched_faction", k_set_watched_faction},
    {"set_faction_inactive", k_set_faction_inactive},
    // battlefield
    {"battlefield_join", k_battlefield_join},
    {"battlefield_list", k_battlefield_list},
    {"battlefield_port", k_battlefield_port},
    {"battlemaster_join", k_battlemaster_join},
    {"leave_battlefield", k_leave_battlefield},
    {"battlefield_status", k_battlefield_status},
    {"request_battlefield_positions", k_request_battlefield_positions},
    {"request_battlefield_score_data", k_request_battlefield_score_data},
    // progression, area_trigger, player_flags, meeting_stone
    {"learn_talent", k_learn_talent},
    {"talent_wipe_confirm", k_talent_wipe_confirm},
    {"area_trigger", k_area_trigger},
    {"toggle_pvp", k_toggle_pvp},
    {"toggle_helm", k_toggle_helm},
    {"toggle_cloak", k_toggle_cloak},
    {"meeting_stone_join", k_meeting_stone_join},
    {"meeting_stone_leave", k_meeting_stone_leave},
    {"meeting_stone_status_query", k_meeting_stone_status_query},
    // self_movement
    {"teleport_ack", k_teleport_ack},
    {"move_mode_ack", k_move_mode_ack},
    {"send_movement", k_send_movement},
    {"worldport_ack", k_worldport_ack},
    {"knock_back_ack", k_knock_back_ack},
    {"move_spline_done", k_move_spline_done},
    {"set_active_mover", k_set_active_mover},
    {"move_time_skipped", k_move_time_skipped},
    {"move_not_active_mover", k_move_not_active_mover},
    {"force_speed_change_ack", k_force_speed_change_ack},
    {"far_sight", k_far_sight},
    // pet
    {"pet_action", k_pet_action},
    {"pet_rename", k_pet_rename},
    {"pet_abandon", k_pet_abandon},
    {"pet_unlearn", k_pet_unlearn},
    {"pet_set_action", k_pet_set_action},
    {"pet_cancel_aura", k_pet_cancel_aura},
    {"pet_stop_attack", k_pet_stop_attack},
    {"pet_spell_autocast", k_pet_spell_autocast},
    // pvp
    {"inspect_honor_stats", k_inspect_honor_stats},
    // bank
    {"autobank_item", k_autobank_item},
    {"buy_bank_slot", k_buy_bank_slot},
    {"banker_activate", k_banker_activate},
    {"autostore_bank_item", k_autostore_bank_item},
    // chat
    {"text_emote", k_text_emote},
    {"played_time", k_played_time},
    {"random_roll", k_random_roll},
    {"chat_ignored", k_chat_ignored},
    {"send_message_chat", k_send_message_chat},
    {"send_addon_message", k_send_addon_message},
    {"send_chat", k_send_chat},
    // duel
    {"duel_accepted", k_duel_accepted},
    {"duel_cancelled", k_duel_cancelled},
    // loot
    {"loot", k_loot},
    {"autostore_loot_item", k_autostore_loot_item},
    {"loot_money", k_loot_money},
    {"loot_release", k_loot_release},
    {"loot_roll", k_loot_roll},
    {"loot_master_give", k_loot_master_give},
    // mail
    {"get_mail_list", k_get_mail_list},
    {"send_mail", k_send_mail},
    {"mail_take_money", k_mail_take_money},
    {"mail_take_item", k_mail_take_item},
    {"mail_mark_as_read", k_mail_mark_as_read},
    {"mail_return_to_sender", k_mail_return_to_sender},
    {"mail_delete", k_mail_delete},
    {"mail_create_text_item", k_mail_create_text_item},
    {"item_text_query", k_item_text_query},
    {"query_next_mail_time", k_query_next_mail_time},
    // pose
    {"set_sheathed", k_set_sheathed},
    {"mount_special", k_mount_special},
    {"stand_state_change", k_stand_state_change},
    // taxi
    {"taxi_node_status_query", k_taxi_node_status_query},
    {"taxi_query_available_nodes", k_taxi_query_available_nodes},
    {"activate_taxi", k_activate_taxi},
    {"activate_taxi_express", k_activate_taxi_express},
    // death
    {"repop_request", k_repop_request},
    {"corpse_query", k_corpse_query},
    {"reclaim_corpse", k_reclaim_corpse},
    {"self_res", k_self_res},
    {"spirit_healer_activate", k_spirit_healer_activate},
    {"resurrect_response", k_resurrect_response},
    {"area_spirit_healer_query", k_area_spirit_healer_query},
    {"area_spirit_healer_queue", k_area_spirit_healer_queue},
    // group
    {"group_invite", k_group_invite},
    {"group_accept", k_group_accept},
    {"group_decline", k_group_decline},
    {"group_uninvite", k_group_uninvite},
    {"group_uninvite_guid", k_group_uninvite_guid},
    {"group_set_leader", k_group_set_leader},
    {"loot_method", k_loot_method},
    {"group_disband", k_group_disband},
    {"request_party_member_stats", k_request_party_member_stats},
    {"group_change_sub_group", k_group_change_sub_group},
    {"group_swap_sub_group", k_group_swap_sub_group},
    {"group_raid_convert", k_group_raid_convert},
    {"group_assistant_leader", k_group_assistant_leader},
    {"request_raid_info", k_request_raid_info},
    {"minimap_ping", k_minimap_ping},
    {"raid_target_set", k_raid_target_set},
    {"raid_target_request", k_raid_target_request},
    {"ready_check_start", k_ready_check_start},
    {"ready_check_answer", k_ready_check_answer},
    // guild
    {"guild_query", k_guild_query},
    {"guild_create", k_guild_create},
    {"guild_invite", k_guild_invite},
    {"guild_accept", k_guild_accept},
    {"guild_decline", k_guild_decline},
    {"guild_info", k_guild_info},
    {"guild_roster", k_guild_roster},
    {"guild_promote", k_guild_promote},
    {"guild_demote", k_guild_demote},
    {"guild_leave", k_guild_leave},
    {"guild_remove", k_guild_remove},
    {"guild_disband", k_guild_disband},
    {"guild_leader", k_guild_leader},
    {"guild_motd", k_guild_motd},
    {"guild_rank", k_guild_rank},
    {"guild_add_rank", k_guild_add_rank},
    {"guild_del_rank", k_guild_del_rank},
    {"guild_set_public_note", k_guild_set_public_note},
    {"guild_set_officer_note", k_guild_set_officer_note},
    {"guild_info_text", k_guild_info_text},
    // items
    {"item_query", k_item_query},
    {"split_item", k_split_item},
    {"destroy_item", k_destroy_item},
    {"swap_inv_item", k_swap_inv_item},
    {"auto_equip_item", k_auto_equip_item},
    {"auto_store_bag_item", k_auto_store_bag_item},
    {"set_ammo", k_set_ammo},
    {"use_item", k_use_item},
    {"open_item", k_open_item},
    {"swap_item", k_swap_item},
    {"wrap_item", k_wrap_item},
    // names
    {"name_query", k_name_query},
    {"creature_query", k_creature_query},
    {"pet_name_query", k_pet_name_query},
    // quest
    {"quest_query", k_quest_query},
    {"questgiver_hello", k_questgiver_hello},
    {"quest_push_result", k_quest_push_result},
    {"push_quest_to_party", k_push_quest_to_party},
    {"quest_confirm_accept", k_quest_confirm_accept},
    {"questlog_remove_quest", k_questlog_remove_quest},
    {"questgiver_query_quest", k_questgiver_query_quest},
    {"questgiver_accept_quest", k_questgiver_accept_quest},
    {"questgiver_status_query", k_questgiver_status_query},
    {"questgiver_choose_reward", k_questgiver_choose_reward},
    {"questgiver_complete_quest", k_questgiver_complete_quest},
    {"questgiver_request_reward", k_questgiver_request_reward},
    // trade
    {"busy_trade", k_busy_trade},
    {"begin_trade", k_begin_trade},
    {"accept_trade", k_accept_trade},
    {"cancel_trade", k_cancel_trade},
    {"ignore_trade", k_ignore_trade},
    {"initiate_trade", k_initiate_trade},
    {"set_trade_gold", k_set_trade_gold},
    {"set_trade_item", k_set_trade_item},
    {"unaccept_trade", k_unaccept_trade},
    {"clear_trade_item", k_clear_trade_item},
    // attack, binder, gossip, skills
    {"attack_stop", k_attack_stop},
    {"attack_swing", k_attack_swing},
    {"cancel_auto_repeat", k_cancel_auto_repeat},
    {"binder_activate", k_binder_activate},
    {"gossip_hello", k_gossip_hello},
    {"npc_text_query", k_npc_text_query},
    {"gossip_select_option", k_gossip_select_option},
    {"unlearn_skill", k_unlearn_skill},
    // social
    {"add_friend", k_add_friend},
    {"add_ignore", k_add_ignore},
    {"del_friend", k_del_friend},
    {"del_ignore", k_del_ignore},
    {"friend_list", k_friend_list},
    {"set_looking_for_group", k_set_looking_for_group},
    {"who", k_who},
    // spells
    {"cast_spell", k_cast_spell},
    {"cancel_aura", k_cancel_aura},
    {"cancel_cast", k_cancel_cast},
    {"cast_spell_item", k_cast_spell_item},
    {"cast_spell_corpse", k_cast_spell_corpse},
    {"cancel_channelling", k_cancel_channelling},
    {"cast_spell_at_dest", k_cast_spell_at_dest},
    {"cast_spell_at_source", k_cast_spell_at_source},
    {"cast_spell_gameobject", k_cast_spell_gameobject},
    // stable, summon
    {"stable_pet", k_stable_pet},
    {"unstable_pet", k_unstable_pet},
    {"buy_stable_slot", k_buy_stable_slot},
    {"stable_swap_pet", k_stable_swap_pet},
    {"list_stabled_pets", k_list_stabled_pets},
    {"summon_response", k_summon_response},
    // tabard
    {"save_guild_emblem", k_save_guild_emblem},
    {"battlemaster_hello", k_battlemaster_hello},
    {"tabard_vendor_activate", k_tabard_vendor_activate},
    // vendor
    {"repair_item", k_repair_item},
    {"buyback_item", k_buyback_item},
    {"list_inventory", k_list_inventory},
    {"buy_item_in_slot", k_buy_item_in_slot},
    {"buy_item", k_buy_item},
    {"sell_item", k_sell_item},
    // auction
    {"auction_hello", k_auction_hello},
    {"auction_place_bid", k_auction_place_bid},
    {"auction_sell_item", k_auction_sell_item},
    {"auction_list_items", k_auction_list_items},
    {"auction_remove_item", k_auction_remove_item},
    {"auction_list_owner_items", k_auction_list_owner_items},
    {"auction_list_bidder_items", k_auction_list_bidder_items},
    // channel
    {"channel_ban", k_channel_ban},
    {"channel_kick", k_channel_kick},
    {"channel_list", k_channel_list},
    {"channel_mute", k_channel_mute},
    {"join_channel", k_join_channel},
    {"channel_owner", k_channel_owner},
    {"channel_unban", k_channel_unban},
    {"leave_channel", k_leave_channel},
    {"channel_invite", k_channel_invite},
    {"channel_unmute", k_channel_unmute},
    {"channel_moderate", k_channel_moderate},
    {"channel_password", k_channel_password},
    {"channel_moderator", k_channel_moderator},
    {"channel_set_owner", k_channel_set_owner},
    {"channel_unmoderator", k_channel_unmoderator},
    {"channel_announcements", k_channel_announcements},
    // trainer, instance
    {"trainer_list", k_trainer_list},
    {"trainer_buy_spell", k_trainer_buy_spell},
    {"reset_instances", k_reset_instances},
    // petition
    {"petition_buy", k_petition_buy},
    {"petition_sign", k_petition_sign},
    {"offer_petition", k_offer_petition},
    {"petition_query", k_petition_query},
    {"petition_rename", k_petition_rename},
    {"petition_decline", k_petition_decline},
    {"turn_in_petition", k_turn_in_petition},
    {"petition_show_list", k_petition_show_list},
    {"petition_show_signatures", k_petition_show_signatures},
    // tutorial, gm_ticket
    {"tutorial_flag", k_tutorial_flag},
    {"tutorial_clear", k_tutorial_clear},
    {"tutorial_reset", k_tutorial_reset},
    {"gm_ticket_get", k_gm_ticket_get},
    {"gm_ticket_create", k_gm_ticket_create},
    {"gm_ticket_delete", k_gm_ticket_delete},
    {"gm_ticket_updatetext", k_gm_ticket_updatetext},
    {"gm_ticket_system_status", k_gm_ticket_system_status},
    // lifecycle, selection
    {"query_time", k_query_time},
    {"logout_cancel", k_logout_cancel},
    {"player_logout", k_player_logout},
    {"logout_request", k_logout_request},
    {"opening_cinematic", k_opening_cinematic},
    {"complete_cinematic", k_complete_cinematic},
    {"next_cinematic_camera", k_next_cinematic_camera},
    {"ping", k_ping},
    {"set_selection", k_set_selection},
    {"inspect", k_inspect},
};
}  // namespace

std::span<const WriterEntry> writer_table() { return kTable; }

}  // namespace quarnel_protocol::world::writer
