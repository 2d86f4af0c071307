// The script data model: the one record behind the interface's Lua state. The frame tree with its
// layout state, everything scripts can read about the game, the requests scripts make of the game,
// the script ids with the layout ledger, and the error records live here. The Lua state owns the
// model; host functions and host operations borrow it for one step at a time (shared for queries,
// exclusive for changes) and never while Lua code or a host callback runs.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/addon/list_state.hpp"
#include "quarnel_ui/script/addon_message/send.hpp"
#include "quarnel_ui/script/backdrop/record.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/channel/fwd.hpp"
#include "quarnel_ui/script/cursor/fwd.hpp"
#include "quarnel_ui/script/diagnostics/log.hpp"
#include "quarnel_ui/script/font_object/record.hpp"
#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/layout_cache.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/model/records_fwd.hpp"
#include "quarnel_ui/script/model/slot.hpp"
#include "quarnel_ui/script/surface/probes.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

struct lua_State;

namespace quarnel_ui::script::model {

using ids::IdMap;
using ids::ScriptId;
using widget::FrameHandle;
using widget::RegionHandle;

// The layout pass's counters, read by the host's layout queries.
struct LayoutCounters {
    uint64_t resolves = 0;
    uint64_t gate_walks = 0;
    uint64_t derivations = 0;
    std::array<uint64_t, 2> last_scope{};  // size of the last scope
    uint64_t rounds = 0;
    bool operator==(const LayoutCounters&) const = default;
};

struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool operator==(const Modifiers&) const = default;
};

// One row of the rest-state table (kept with the unit state, script/unit/state.hpp).
using RestStateRow = unit::RestStateRow;

// Which trainer services are shown, one filter per service state.
struct TrainerFilters {
    bool available = true;    // state 0
    bool unavailable = true;  // state 1
    bool used = true;         // state 2
    // Whether a service of the state passes; a state outside 0-2 passes none.
    [[nodiscard]] bool passes(uint8_t state) const {
        return (state == 0 && available) || (state == 1 && unavailable) || (state == 2 && used);
    }
    bool operator==(const TrainerFilters&) const = default;
};

// A move of a frame by the pointer in progress: the frame, the pointer position at which it was
// last moved, and whether a press on its title region started it (a release then ends it).
struct MoveDrag {
    FrameHandle frame{};
    std::array<float, 2> last{};
    bool by_title = false;
    bool operator==(const MoveDrag&) const = default;
};

// A sizing of a frame by the pointer in progress: the frame, the last pointer position and the
// edges that follow the pointer.
struct SizeDrag {
    FrameHandle frame{};
    std::array<float, 2> last{};
    bool left = false;
    bool right = false;
    bool top = false;
    bool bottom = false;
    bool operator==(const SizeDrag&) const = default;
};

class Model {
public:
    // A model with its initial values: no ids yet (the next is 1), the layout ledger and the
    // measure list absent (the first resolve is full and measures every text), a 1024 x 768
    // virtual screen and the fixed defaults of the feature stores.
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    // ---- script ids --------------------------------------------------------------------------
    // The frame's id, handed out on first sight (which gives up naming and bumps the epoch).
    ScriptId frame_id(FrameHandle frame);
    // The frame's id when it has one; never hands one out.
    [[nodiscard]] std::optional<ScriptId> frame_id_of(FrameHandle frame) const;
    // The region's id, handed out on first sight (which gives up naming and bumps the epoch).
    ScriptId region_id(RegionHandle region);
    // The region's id when it has one; never hands one out.
    [[nodiscard]] std::optional<ScriptId> region_id_of(RegionHandle region) const;
    // A destroyed region's identity: its id maps to nothing and its names are gone. The id stays
    // spent. Nothing happens for a region without an id. (The layout side is left to the caller,
    // which gives up naming and bumps the epoch once the arena freed the region.)
    void forget_region(RegionHandle region);

    // ---- the layout ledger ---------------------------------------------------------------------
    // Everything may have moved: give up naming and bump the epoch.
    void touch_layout();
    // The frame's layout input changed: name its id (or give up) and bump the epoch.
    void touch_layout_frame(FrameHandle frame);
    // The frame got a new parent: the frame and its descendants, breadth-first, take their
    // effective scale into their layout inputs (a default input first where they have none) and
    // are touched in that order.
    void touch_layout_reparent(FrameHandle frame);
    // The frame's anchor targets changed from `old_targets` to `new_targets` (script ids).
    void touch_layout_retarget_frame(FrameHandle frame, std::span<const ScriptId> old_targets,
                                     std::span<const ScriptId> new_targets);
    // The frame's rectangle was written directly: name it without moving the epoch.
    void note_layout_frame_write(FrameHandle frame);
    // The region's layout input changed: name its id (or give up) and bump the epoch.
    void touch_layout_region(RegionHandle region);
    // The region's texture path or solid colour changed: touched when that fill sizes the region.
    void touch_layout_fill(RegionHandle region);
    // The region's anchor targets changed from `old_targets` to `new_targets` (script ids).
    void touch_layout_retarget_region(RegionHandle region, std::span<const ScriptId> old_targets,
                                      std::span<const ScriptId> new_targets);
    // The region's rectangle was written directly: name it without moving the epoch.
    void note_layout_region_write(RegionHandle region);
    // The next resolve is full.
    void give_up_naming();
    void bump_layout_epoch();
    // Every text measure is invalid and everything may have moved (a font change, say).
    void invalidate_text_measures();
    // One text region needs measuring again.
    void touch_measure(RegionHandle region);
    // Every text measurement is stale.
    void touch_measure_all();

    // ---- the screen ----------------------------------------------------------------------------
    // Makes the screen width x height with its origin at 0, 0. False, and nothing changes, when
    // that is the screen already; otherwise the ledger gives up naming and the epoch moves.
    bool set_screen_size(float width, float height);
    // The frames whose implicit rectangle follows the screen: in the order of the arena's ticking
    // list, the live ones holding a model state whose size was not authored.
    [[nodiscard]] std::vector<FrameHandle> implicit_rect_frames() const;
    // The registered template of that name: exactly, else ignoring ASCII letter case (the smallest
    // such name, so the answer does not hang on the order of registration); null when none.
    [[nodiscard]] const std::pair<const std::string, framexml::Element>* find_template(std::string_view name) const;
    // A live model frame whose size was not authored, showing a file whose facts are known, takes
    // the size its model's extent has on this screen; the frame is touched when the size changed.
    // Any other frame is left alone.
    void apply_implicit_rect(FrameHandle frame);
    // The facts of the file's model key; when unknown, the key joins the wanted list (at most once,
    // in the order of first asking) and none is answered.
    std::shared_ptr<const widget::kinds::ModelFileFacts> model_facts_for(std::string_view path);

    // ---- font objects --------------------------------------------------------------------------
    // The font object of the name, looked up with its ASCII letters lower-cased.
    [[nodiscard]] const font::FontObject* font_object(std::string_view name) const;

    // ---- error records -----------------------------------------------------------------------
    // A script error: into the diagnostics log, the error handler's list and the game side's list.
    void record_script_error(std::string text);
    // A host warning: into the diagnostics log and the game side's list.
    void record_warning(std::string text);
    void record_warning(std::string_view text) { record_warning(std::string(text)); }
    void record_warning(const char* text) { record_warning(std::string(text)); }

    // ---- the frame tree ------------------------------------------------------------------------
    widget::WidgetArena arena;

    // ---- layout ----------------------------------------------------------------------------------
    std::unordered_map<FrameHandle, layout::LayoutInput> layout_inputs;
    std::unordered_map<FrameHandle, layout::Rect> frame_rects;
    layout::LayoutSolver solver;
    std::unordered_map<RegionHandle, layout::Rect> region_rects;
    // Hyperlink spans of rendered text per frame: (rectangle, link, text).
    std::unordered_map<FrameHandle, std::vector<std::tuple<layout::Rect, std::string, std::string>>> link_spans;
    std::unordered_map<RegionHandle, types::RegionData> region_data;
    std::unordered_map<FrameHandle, backdrop::Backdrop> backdrops;  // a frame without an entry has none
    std::map<std::string, font::FontObject> font_objects;  // by name, ASCII letters lower-cased
    // SimpleHTML frames that were touched; an entry lives as long as the model.
    Slot<std::unordered_map<FrameHandle, simplehtml::SimpleHtmlState>> simplehtml_states;
    // The virtual screen; the origin stays at 0, 0.
    layout::Rect screen{0, 0, 768, 1024};

    // ---- identity maps and the ledger ---------------------------------------------------------
    std::unordered_map<FrameHandle, ScriptId> frame_ids;
    IdMap<FrameHandle> frames_by_id;
    std::unordered_map<RegionHandle, ScriptId> region_ids;
    IdMap<RegionHandle> regions_by_id;
    ScriptId next_script_id = 1;
    std::unordered_map<std::string, ScriptId> region_names;
    // The ids whose layout input changed since the last resolve; absent: the next resolve is full.
    std::optional<std::vector<ScriptId>> touched_ids;
    uint64_t layout_epoch = 0;
    std::optional<uint64_t> resolved_epoch;
    // Text regions whose measurement is out of date; absent: every measurement is stale.
    std::optional<std::vector<RegionHandle>> stale_measures;
    layout_cache::LayoutScope layout_scope;
    std::optional<std::pair<uint64_t, uint64_t>> layout_fingerprint;
    LayoutCounters layout_counters;
    // Per message frame, the stamps of its message state at its last line measurement.
    std::unordered_map<FrameHandle, std::pair<uint64_t, uint64_t>> message_measure_stamps;
    uint64_t message_measure_passes = 0;

    // ---- error records -------------------------------------------------------------------------
    std::vector<std::string> errors;          // for the game side
    std::vector<std::string> handler_errors;  // waiting for the Lua error handler
    std::vector<std::string> warnings;        // for the game side
    diagnostics::DiagnosticLog diagnostics;

    // ---- scripts and events ---------------------------------------------------------------------
    std::unordered_map<FrameHandle, std::set<std::string>> script_handlers;  // handler names set
    std::vector<FrameHandle> update_frames;        // with an OnUpdate handler
    std::vector<FrameHandle> size_changed_frames;  // with an OnSizeChanged handler
    std::vector<FrameHandle> model_update_frames;  // with an OnUpdateModel handler
    std::unordered_map<std::string, std::vector<FrameHandle>> event_frames;  // registration order
    std::unordered_map<FrameHandle, std::set<std::string>> frame_events;
    std::vector<FrameHandle> all_event_frames;
    // Resolved size changes waiting for their OnSizeChanged dispatch: (frame id, width, height).
    std::vector<std::tuple<ScriptId, float, float>> pending_size_changes;
    // Events queued for the next tick, and the tap that also receives fired events when present.
    std::vector<std::pair<std::string, std::vector<types::ScriptValue>>> queued_events;
    std::optional<std::vector<std::pair<std::string, std::vector<types::ScriptValue>>>> event_tap;

    // ---- pointer, keys and clock -----------------------------------------------------------------
    std::unordered_map<std::string, FrameHandle> pressed_frames;  // by mouse button name
    std::unordered_map<FrameHandle, double> last_clicks;
    std::unordered_map<FrameHandle, std::set<std::string>> drag_frames;
    std::optional<std::pair<std::string, FrameHandle>> drag;  // armed by a press
    std::array<float, 2> pointer{};
    std::optional<FrameHandle> hover;
    // The frame that took the first press while no button was held; dropped with the last release.
    std::optional<FrameHandle> capture;
    std::array<float, 2> drag_press{};  // where the armed drag's button went down
    bool drag_started = false;          // the armed drag has sent its OnDragStart
    // While set, nameplate frames are never hit by the pointer.
    bool nameplate_hit_veto = false;
    std::optional<FrameHandle> focus;  // the edit box with keyboard focus
    Modifiers modifiers;
    double now = 0;
    bool rehover = false;
    bool user_placed_changed = false;
    std::optional<MoveDrag> move_drag;  // at most one move and one sizing at a time
    std::optional<SizeDrag> size_drag;
    std::unordered_map<std::string, std::shared_ptr<const widget::kinds::ModelFileFacts>> model_facts;
    std::vector<std::string> model_facts_wanted;

    // ---- loader, addons and saved variables -----------------------------------------------------
    diagnostics::LoadLog load_log;
    diagnostics::LoadLogWrites load_log_writes;
    int32_t framexml_debug = 0;  // the FrameXML debug level
    std::vector<std::string> saved_globals;
    std::vector<std::filesystem::path> held_saved_files;
    addon::AddonList addon_list;  // the registered addons, their index and enable flags
    // On-demand loading: its load log, its nesting and the addons' key bindings.
    Slot<addon_load::AddonLoadState> addon_load;
    // The key-binding store: commands, rows, the current bindings and the binding sets.
    Slot<keybind::KeybindState> keybind;
    // SendAddonMessage's queue, in call order.
    std::vector<addon_message::AddonSend> addon_sends;
    // The FrameXML templates by name as written (the one registry CreateFrame, the loader and the
    // game side ask); and the merged <Font> elements by name as written, for fonts that inherit them.
    std::map<std::string, framexml::Element, std::less<>> template_elements;
    std::map<std::string, framexml::Element, std::less<>> font_elements;

    // ---- requests of the Lua API for the game side --------------------------------------------------
    calls::ScriptCallQueue script_calls;
    // Whether a spell waits for a target: SpellTargetUnit queues its request only then.
    bool spell_targeting = false;

    // ---- host callbacks installed by the game side ----------------------------------------------
    std::shared_ptr<measure::TextMeasure> text_measurer;
    // The render probes; empty (false when tested) until the game side installs them.
    surface::TextureProbe texture_probe;
    surface::TextureSizeProbe texture_size_probe;
    surface::FontProbe font_probe;

    // ---- the minimap --------------------------------------------------------------------------------
    std::array<float, 2> minimap_ping{};  // fed by the game side
    std::optional<std::pair<float, float>> minimap_ping_request;  // asked for by a script

    // ---- interface sounds ---------------------------------------------------------------------------
    Slot<sound::SoundState> sound;  // the queues of PlaySound, PlaySoundFile, PlayMusic and StopMusic

    // ---- the trade-skill window (script/tradeskill) ------------------------------------------------
    OptionalSlot<tradeskill::TradeSkillState> trade_skill;  // absent: no window open
    uint32_t trade_skill_selection = 0;       // recipe index + 1; 0: none
    uint32_t trade_skill_selected_spell = 0;  // the selected recipe's spell; 0: none
    uint32_t trade_skill_line = 0;            // the skill line the view fields below belong to
    uint32_t trade_skill_slot_filter = 0xFFFF'FFFFu;  // slot bits let through (view.hpp's slot_mask)
    std::set<std::pair<uint32_t, uint32_t>> trade_skill_collapsed;          // collapsed headers
    std::set<std::pair<uint32_t, uint32_t>> trade_skill_hidden_subclasses;  // hidden by the sub-class filter
    std::vector<tradeskill::TradeSkillDo> trade_skill_dos;  // DoTradeSkill's requests, in call order
    bool trade_skill_close = false;    // CloseTradeSkill was called
    bool trade_skill_touched = false;  // a script changed the view

    // ---- the world map (script/worldmap, script/worldmap_arrow) ------------------------------------
    Slot<worldmap::WorldMapState> world_map;  // the game side's snapshot, the shown map and the arrows
    // The game side's projection of world locations onto the shown map; none until it installs one.
    std::shared_ptr<worldmap::ProjectorSlot> world_loc_projector;

    // ---- chat colours, chat windows and chat channels (script/chat_types, chat_window, channel) ----
    std::vector<chat_types::ChatTypeColor> chat_colors;  // seeded by the constructor; never resized
    bool chat_colors_changed = false;  // a script changed a colour since the game side asked
    Slot<std::array<chat_window::ChatWindowLook, 7>> chat_windows;  // stock looks at first
    std::unordered_set<size_t> changed_chat_windows;  // 0-based windows a script changed since the last take
    std::vector<std::optional<std::string>> joined_channels;  // entry i: channel number i + 1; none: unused
    std::vector<channel::ZoneChannelRow> zone_channel_catalog;  // the current area's zone channels
    std::vector<channel::ChannelCommand> channel_commands;     // in call order
    uint8_t guild_recruitment_mode = 1;  // 1: the game side joins and leaves the recruitment channel itself
    bool guild_recruitment_changed = false;  // the mode changed and the chat settings should be saved
    bool guild_recruitment_cascade = false;  // the interface asked for the mode to be applied again
    // Appends (name, id) to window `index`'s channels unless the index is 7 or more or a channel of
    // that name (ASCII case folded) is listed; marks the window and answers true when it appended.
    bool register_window_channel(size_t index, std::string name, uint32_t channel_id);
    // Removes the first channel named `name` (ASCII case folded) from each window, marking each
    // window that lost one; answers whether any did.
    bool strip_window_channel(std::string_view name);

    // ---- the interface cursor ------------------------------------------------------------------------
    Slot<cursor::CursorState> cursor;  // the payload, its grid flags and its requests
    std::optional<std::pair<int64_t, uint32_t>> gift_wrap;  // the wrapping item that armed the gift-wrap cursor
    std::optional<cursor::CursorShape> cursor_shape;  // none: the default cursor
    bool cursor_written = false;                      // cursor_shape was written since the game side took it

    // ---- bags and the bag requests (script/container) ------------------------------------------
    Slot<std::map<int64_t, container::ContainerState>> containers;  // the snapshots, by container number
    // The snapshots' item cooldowns in seconds, by (container, slot), so that a query is one lookup.
    Slot<std::map<std::pair<int64_t, uint32_t>, container::CooldownSeconds>> container_cooldowns;
    bool has_key = false;  // the player owns a key ring
    std::vector<cursor::ContainerMove> container_moves;
    std::vector<container::ContainerWrap> container_wraps;
    std::vector<std::pair<int64_t, uint32_t>> container_repairs;     // clicked or used with the repair cursor
    std::vector<std::pair<int64_t, uint32_t>> container_autoequips;  // cursor items to equip where they go
    std::vector<cursor::BagAutoStore> bag_autostores;

    // ---- bind confirmations (script/bind_confirm) ------------------------------------------------
    std::vector<bind_confirm::PendingEquipAnswer> pending_equip_answers;  // in call order
    uint32_t bind_on_use_confirms = 0;  // ConfirmBindOnUse calls not yet taken

    // ---- the bank (script/bank) -------------------------------------------------------------------
    OptionalSlot<bank::BankState> bank;  // absent while no bank is open
    bool bank_purchase = false;
    bool bank_close = false;
    // The vendor, purse and control state the cursor verbs read, and the vendor-slot buys they queue.
    Slot<cursor::Neighbours> cursor_world;

    // ---- fixed defaults of the feature stores ---------------------------------------------------
    TrainerFilters trainer_filters;
    bool auction_can_query = false;  // no query until the game side says one may go
    float battlefield_map_icon_scale = 1;

    // ---- console variables with the video snapshots, client facts, session --------------------
    Slot<cvars::CvarState> cvar_state;
    Slot<client::ClientState> client_state;
    Slot<session::SessionState> session_state;

    // ---- units: snapshots, the token table and the player's values -----------------------------
    // The snapshot stored under a unit token (any ASCII case), or none.
    [[nodiscard]] const unit::UnitState* pushed_unit(std::string_view token) const;
    // The snapshot a unit token names: the one stored under the token, else the one stored for the
    // GUID the token table leads the parsed token to; none otherwise. Never fails.
    [[nodiscard]] const unit::UnitState* unit(std::string_view token) const;
    // Whether the snapshot of the unit "player" is stored and marked as existing.
    [[nodiscard]] bool player_exists() const;
    // Snapshots per token, keys lower-cased (ASCII); looked up in any case without a copy.
    Slot<std::unordered_map<std::string, unit::UnitState, unit::FoldedTokenHash, unit::FoldedTokenEqual>> units;
    Slot<std::unordered_map<uint64_t, unit::UnitState>> units_by_guid;  // units reached through the token table
    Slot<unit::UnitGuids> unit_guids;        // the token table
    Slot<unit::PlayerRecord> player_record;  // the player's own record
    uint64_t money = 0;                // copper
    uint8_t combo_points = 0;
    uint64_t combo_target = 0;         // GUID of the unit that holds them
    uint32_t xp = 0;
    uint32_t xp_max = 0;               // experience for the next level
    uint8_t rest_state = 2;            // rest-state id
    uint32_t rested_xp = 0;
    bool resting = false;
    uint32_t billing_time_rested = 0;
    bool partial_play_time = false;
    bool no_play_time = false;
    // The rest-state table, id -> name and multiplier; the built-in rows until the game side stores its own.
    Slot<std::map<uint8_t, unit::RestStateRow>> exhaustion_rows;
    std::vector<std::string> drop_item_requests;  // DropItemOnUnit's tokens, in call order
    // (in_cinematic lives in session_state, the sound-suppression depth in sound.)

    // ---- auras and tracking ----------------------------------------------------------------------
    std::vector<aura::AuraState> player_auras;  // the player's; their order gives the player-buff indices
    std::unordered_map<uint64_t, std::vector<aura::AuraState>> unit_auras;  // other units' by GUID, slot order
    OptionalSlot<aura::TrackingState> tracking;  // the active tracking ability
    std::vector<uint32_t> cancel_aura_requests;   // spell ids to cancel, in request order

    // ---- the group: party, raid and ready check --------------------------------------------------
    Slot<party::PartyState> party;  // as the game side stored it last
    std::vector<party::SavedInstanceInfo> saved_instances;
    std::vector<party::PartyRequest> party_requests;  // oldest first
    int64_t raid_roster_selection = 0;
    Slot<party::ReadyCheckState> ready_check;

    // ---- name plates -----------------------------------------------------------------------------
    Slot<nameplate::NamePlates> nameplates;  // the plate pool, its clicks and display switches

    // ---- death, duels, following and summons ----------------------------------------------------
    Slot<death::DeathUiState> death;                           // the game side's latest death snapshot
    std::vector<death::DeathAction> death_actions;       // queued death requests, oldest first
    std::vector<duel::DuelRequest> duel_requests;        // queued duel requests, oldest first
    std::vector<follow::FollowRequest> follow_requests;  // queued follow requests, oldest first
    Slot<summon::SummonConfirmUiState> summon_confirm;         // the game side's latest summon snapshot
    uint32_t summon_confirm_count = 0;                   // ConfirmSummon calls since the last take

    // ---- tooltips and the character sheet ----
    Slot<item_stats::ItemStatsState> item_stats;             // templates, sets, properties, asks
    Slot<tooltip_spell::SpellTooltipState> spell_tooltips;   // views per book, asks, waits
    Slot<char_stats::CharStatsState> char_stats;             // combat statistics, inventory slots, alerts
    // A copy of the slot `slot` of the unit `token`: the player's worn, bank, bank-bag and key-ring
    // slots ("player" in any case), or the inspected player's worn slots under its exact token.
    [[nodiscard]] std::optional<char_stats::InvSlotView> inv_slot(std::string_view token, uint64_t slot) const;
    // The repair cost of one of the player's slots; 0 when unknown.
    [[nodiscard]] uint32_t inv_repair_cost(uint64_t slot) const;
    Slot<reputation::ReputationState> reputation;
    Slot<reputation::ReputationPanel> reputation_panel;      // groups, selection, collapsed groups, sends
    Slot<skills::SkillsState> skills;
    Slot<skills::SkillsPanel> skills_panel;                  // groups, selection, collapsed groups, abandons
    Slot<pvp::PvpState> pvp;
    // The battleground queue, scoreboard and map markers (script/battlefield_queue, _score, _positions).
    Slot<battlefield_queue::BattlefieldQueueState> battlefield_queue;
    Slot<battlefield_score::BattlefieldScoreState> battlefield_score;
    Slot<battlefield_positions::BattlefieldPositionsState> battlefield_positions;
    Slot<inspect::InspectState> inspect;
    Slot<dressup::DressupState> dressup;
    Slot<worn_display::WornDisplayState> worn_display;
    Slot<weapon_enchant::WeaponEnchantState> weapon_enchants;

    // ---- loot and vendor snapshots ----
    // (The open vendor and the repair cursor are kept in `cursor_world`.)
    OptionalSlot<loot::LootState> loot;                    // the open loot window
    Slot<loot::LootRollsState> loot_rolls;                        // the open group-loot rolls
    Slot<merchant::RepairCosts> repair_costs;

    // ---- vendor, loot and loot-roll requests for the game side, each kept until its take ----
    uint32_t repair_all_cost = 0;  // copper
    bool merchant_close = false;   // CloseMerchant
    bool repair_all = false;       // RepairAllItems
    std::vector<merchant::MerchantBuy> merchant_buys;
    std::vector<uint32_t> merchant_buybacks;
    std::vector<std::pair<int64_t, uint32_t>> merchant_cursor_sells;  // where each sold item came from
    bool loot_close = false;                                    // CloseLoot
    std::vector<uint32_t> loot_confirms;                        // LootSlot's slots, from 1
    std::vector<std::pair<uint32_t, uint32_t>> loot_master_gives;  // (slot, candidate), from 1
    std::vector<std::pair<uint32_t, uint8_t>> loot_roll_votes;     // (roll id, choice)
    std::vector<std::pair<uint32_t, uint8_t>> loot_roll_confirms;  // need or greed on bind-on-pickup items

    // ---- the trade window (script/trade) ----
    OptionalSlot<trade::TradeState> trade;  // the open trade
    std::optional<uint32_t> trade_money;     // the player's money offer for the game side to send
    std::vector<std::string> trade_initiates;  // InitiateTrade's unit tokens, unchecked
    std::vector<trade::TradeItemPlacement> trade_item_placements;
    std::vector<uint32_t> trade_item_removals;  // the player's trade slots to empty
    bool trade_accept = false;
    bool trade_unaccept = false;
    bool trade_close = false;
    bool trade_begin = false;
    bool trade_cancel = false;

    // ---- chat sending, chat miscellany and GM tickets (script/chat_send, chat_misc, gm_ticket) ----
    std::vector<std::pair<uint32_t, std::string>> language_table;      // every language the game knows, (id, name)
    std::vector<std::string> known_languages;     // the languages the player speaks, game side's order
    std::optional<std::string> default_language;  // the player's default language
    std::vector<chat_send::ChatSend> chat_sends;  // SendChatMessage's messages, in call order
    // DoEmote's emotes, RandomRoll's (low, high) pairs as given, UninviteByName's names as given
    // and ConsoleExec's trimmed lines, each in call order.
    std::vector<chat_misc::EmoteRequest> emote_requests;
    std::vector<std::pair<uint32_t, uint32_t>> roll_requests;
    std::vector<std::string> uninvite_requests;
    std::vector<std::string> console_lines;
    bool logging_chat = false;     // the chat log switch
    bool logging_combat = false;   // the combat log switch
    bool logging_changed = false;  // a switch changed since the game side last looked
    std::vector<std::pair<uint32_t, std::string>> gm_ticket_categories;          // (id, name) in display order
    std::vector<gm_ticket::GmTicketIntent> gm_ticket_intents;  // oldest first
    uint32_t stuck_casts = 0;                                  // Stuck calls not yet taken

    // ---- the auction house (script/auction; auction_can_query is with the fixed defaults) ----
    OptionalSlot<auction::AuctionState> auction;  // the open auction house
    std::vector<auction::AuctionCategory> auction_item_classes;  // the browse categories
    // Per list, the selected row's auction id (0: none), so a selection follows its auction.
    std::array<uint32_t, 3> auction_selected{};
    Slot<auction::AuctionRequests> auction_requests;
    // The sell slot: the cursor's item left there; the item itself stays in its bag slot.
    OptionalSlot<cursor::CursorItem> auction_sell_item;

    // ---- the mailbox, the letter being written and the reader window ----
    OptionalSlot<mail::MailState> mail;  // the open mailbox
    bool has_new_mail = false;
    bool mail_check_inbox = false;
    bool mail_close = false;
    std::vector<uint32_t> mail_opens;  // letters whose text was read, each index once
    std::vector<uint32_t> mail_take_items;  // each inbox request list in call order
    std::vector<uint32_t> mail_take_money;
    std::vector<uint32_t> mail_deletes;
    std::vector<uint32_t> mail_returns;
    std::vector<uint32_t> mail_take_texts;
    OptionalSlot<mail::MailTexts> mail_send;            // the last accepted SendMail, until taken
    OptionalSlot<cursor::CursorItem> send_mail_item;     // the letter's attachment
    uint32_t send_mail_money = 0;                        // copper
    uint32_t send_mail_cod = 0;                          // copper
    uint32_t send_mail_stationery = 0;                   // 0: none selected
    uint32_t send_mail_package = 0;                      // 0: none
    std::vector<mail::StationeryView> mail_stationeries;  // in display order
    std::vector<mail::PackageView> mail_packages;         // in display order
    OptionalSlot<item_text::ItemTextState> item_text;    // none while the reader is closed
    bool item_text_close = false;
    std::vector<int32_t> item_text_page_turns;  // -1 back, +1 forward, in call order

    // ---- quest-giver requests, the quest log's watches and requests, and the NPC confirmation
    // dialogs (script/quest, quest_log, binder, dialog_verbs) ----
    std::vector<quest::QuestAction> quest_actions;       // dialog verbs, in call order
    std::vector<quest::QuestSelect> quest_selects;       // greeting selections, in call order
    uint32_t quest_confirms = 0;                         // ConfirmAcceptQuest calls not yet taken
    uint32_t abandon_quest_id = 0;                       // SetAbandonQuest's quest; 0: none
    std::vector<uint32_t> quest_log_abandons;            // quest ids, in call order
    std::vector<uint32_t> quest_log_pushes;              // quest ids to share, in call order
    std::vector<quest::QuestHeaderToggle> quest_log_collapses;  // header requests, in call order
    std::vector<uint32_t> quest_watches;                 // watched quest ids, oldest first; at most 5
    std::optional<double> server_unix_time;              // the server's clock, seconds; none until fed
    bool binder_pending = false;                         // an innkeeper's bind offer waits
    uint32_t binder_confirms = 0;
    uint32_t meeting_stone_status = 0;                   // 0: not queued
    std::optional<std::string> meeting_stone_text;
    uint32_t meeting_stone_cancels = 0;
    bool area_spirit_healer_in_range = false;
    uint32_t area_spirit_healer_secs = 0;                // to the next resurrection wave
    uint32_t area_spirit_accepts = 0;
    uint32_t instance_boot_secs = 0;                     // before removal from the instance
    bool pet_untrainer_pending = false;                  // a pet trainer's unlearn offer waits
    uint32_t pet_unlearn_confirms = 0;
    std::vector<std::pair<uint8_t, bool>> battlefield_port_requests;  // (queue 1-3, accept), in call order

    // ---- quest, craft and trainer snapshots ----
    OptionalSlot<quest::QuestState> quest;      // the open quest-giver dialog
    Slot<quest::QuestLogState> quest_log;              // empty before the first log
    uint32_t quest_log_selection = 0;            // 1-based row of `quest_log`, kept unchecked; 0: none
    OptionalSlot<craft::CraftState> craft;  // the open craft window (script/craft), crafts sorted
    uint32_t craft_selection = 0;            // 1-based selected craft; 0: none
    std::vector<uint32_t> craft_dos;         // DoCraft's spell ids, in call order
    bool craft_close = false;                // CloseCraft was called
    OptionalSlot<trainer::TrainerState> trainer;  // the open trainer
    std::optional<uint32_t> trainer_selection;     // the selected service's spell id
    std::unordered_set<uint32_t> trainer_collapsed;  // the ids of the collapsed groups
    std::vector<uint32_t> trainer_buys;  // BuyTrainerService's spell ids, in call order
    bool trainer_close = false;          // CloseTrainer was called

    // ---- spellbook, shapeshift and macro snapshots ----
    Slot<spellbook::SpellBookState> spellbook;                     // the player's book
    Slot<spellbook::PetBookState> pet_book;                        // the pet's book, in book order
    bool casting = false;                                    // the player is casting
    std::vector<uint32_t> pet_autocast_toggles;              // ToggleSpellAutocast's spell ids
    std::vector<shapeshift::StoredShapeshiftForm> shapeshift_forms;  // in button order
    Slot<macros::MacroState> macros;                               // account-wide and character macros
    std::vector<std::string> macro_icons;                    // the icon chooser's textures
    Slot<std::map<uint32_t, macros::MacroBinding>> macro_bindings;  // by macro index
    uint64_t macros_generation = 0;                          // raised by every change of the lists
    bool macros_dirty = false;                               // a script changed the lists

    // ---- action bars and input verbs (script/action, action_bar_toggles, input_verbs) ----
    Slot<std::map<uint32_t, action::ActionSlot>> action_slots;          // by slot number
    Slot<std::map<uint32_t, action::ActionState>> action_states;  // by slot number
    uint8_t bonus_bar_offset = 0;
    std::vector<std::pair<uint32_t, uint32_t>> action_sets;  // (slot, packed action), placement order
    bool action_bar_toggles_known = false;
    uint8_t action_bar_toggle_bits = 0;  // bits 0-3: the four extra bars
    std::vector<uint8_t> action_bar_toggle_sends;
    Slot<input_verbs::InputState> input;  // the binding verbs' records, mouse-look calls and binding depth

    // ---- pet bar and pet, stable, talents, camera views, tutorials, screenshots ----
    Slot<pet::PetBarState> pet_bar;                  // the pet bar, the pet panel and their flags
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> pet_sets;    // the cursor's pet-bar writes, in push order
    Slot<pet::PetRequests> pet_requests;             // autocast toggles, renames, counted gives-up
    Slot<stable::StableData> stable;                 // the stable master window, selection and verbs
    Slot<talent::TalentData> talents;                // the talent pages, learns and wipe confirms
    std::vector<camera_view::CameraViewRequest> camera_view_requests;  // in call order
    Slot<tutorial::TutorialState> tutorials;         // the flag bank and the changes asked for
    uint32_t screenshot_asks = 0;              // Screenshot calls not yet taken

    // ---- the guild charter and the tabard designer (script/petition, script/tabard) ----
    Slot<petition::PetitionState> petition;                          // the shown charter and the registrar's price
    std::vector<petition::PetitionRequest> petition_requests;  // in call order

    // ---- zone texts, instances and world states (script/zone_text, instance, worldstate) ----
    Slot<zone_text::ZoneTexts> zone_texts;                // replaced whole by the area feed
    std::optional<uint32_t> instance_type;          // 0 none, 1 party, 2 raid, 3 battleground
    bool can_show_reset_instances = false;
    uint32_t reset_instance_asks = 0;               // ResetInstances calls not yet taken
    Slot<worldstate::WorldStateUiState> world_state_ui;   // the rows of the world-state frame
    Slot<std::unordered_map<FrameHandle, quarnel_formats::characters::sections::GuildEmblem>> tabard_designs;  // per tabard model frame
    OptionalSlot<quarnel_formats::characters::sections::GuildEmblem> tabard_last_design;  // the design stored last, for any frame
    Slot<tabard::TabardHost> tabard_host;
    std::vector<tabard::TabardIntent> tabard_intents;  // oldest first
    // When set, the random design starts from this xorshift state instead of the clock's.
    std::optional<uint64_t> tabard_seed_state;

    // ---- friends, ignores, who results and looking for group (script/social) ----
    Slot<social::SocialState> social;                         // the game side's snapshot, default who order
    std::vector<social::SocialRequest> social_requests;  // in call order
    std::array<uint32_t, 3> lfg_slots{};                        // the slot words last set; kept across snapshots
    std::string lfg_comment;                             // the comment last set; kept across snapshots

    // ---- gossip and the flight map (script/gossip, script/taxi) ----
    OptionalSlot<gossip::GossipMenu> gossip;  // the open gossip menu
    std::vector<uint32_t> gossip_selects;      // SelectGossipOption's option numbers, in call order
    std::vector<uint32_t> gossip_quest_selects;  // positions in the menu's whole quest list
    bool gossip_close = false;
    OptionalSlot<taxi::TaxiUiState> taxi;     // the open flight map
    std::vector<uint64_t> taxi_node_requests;  // TakeTaxiNode's node numbers, in call order
    bool taxi_close = false;
    bool on_taxi = false;  // the player is on a flight, as the game side last stored it

    // ---- the guild (script/guild) ----------------------------------------------------------------
    Slot<guild::GuildState> guild;  // the game side's latest snapshot
    // The rank editor: the rank chosen from 1 (0: none) and its pending rights. Only the Lua
    // functions touch them; a new snapshot leaves them as they are.
    uint32_t rank_edit_index = 0;
    std::array<bool, 13> rank_edit_flags{};
    std::vector<guild::GuildRequest> guild_requests;  // oldest first

private:
    // Names the id in the ledger, or gives up when the graph of the last resolve cannot place it.
    void name_in_ledger(ScriptId id);
    void touch_layout_id(std::optional<ScriptId> id);
    void touch_layout_retarget_id(std::optional<ScriptId> id, std::span<const ScriptId> old_targets,
                                  std::span<const ScriptId> new_targets);
    void note_layout_id_write(std::optional<ScriptId> id);
};

// ---- the model in the Lua state ----------------------------------------------------------------
// The state owns its model through a slot in its registry; a borrow that finds no slot, or that
// conflicts with one held, is a broken invariant and stops the program: "model app_data" here, or
// the name a borrower gives (model/slot_name.hpp), after "already borrowed: " on a conflict.

// Exclusive access for one step; let go of it before calling into Lua.
class ModelMut {
public:
    ModelMut(ModelMut&& other) noexcept;
    ModelMut& operator=(ModelMut&&) = delete;
    ModelMut(const ModelMut&) = delete;
    ~ModelMut();
    Model& operator*() const noexcept { return *model_; }
    Model* operator->() const noexcept { return model_; }
    Model& get() const noexcept { return *model_; }

private:
    friend ModelMut borrow_mut(lua_State* L);
    ModelMut(Model* model, void* slot) noexcept : model_(model), slot_(slot) {}
    Model* model_;
    void* slot_;
};

// Shared access for one step; several may be held at once, none beside an exclusive one.
class ModelRef {
public:
    ModelRef(ModelRef&& other) noexcept;
    ModelRef& operator=(ModelRef&&) = delete;
    ModelRef(const ModelRef&) = delete;
    ~ModelRef();
    const Model& operator*() const noexcept { return *model_; }
    const Model* operator->() const noexcept { return model_; }
    const Model& get() const noexcept { return *model_; }

private:
    friend ModelRef borrow(lua_State* L);
    ModelRef(const Model* model, void* slot) noexcept : model_(model), slot_(slot) {}
    const Model* model_;
    void* slot_;
};

// Gives the state its model (dropping one it held before, which must not be borrowed). It
// allocates Lua memory, so it raises a Lua error on exhaustion: run it in protected mode.
void install_model(lua_State* L, std::unique_ptr<Model> model);
// Whether the state holds a model.
[[nodiscard]] bool has_model(lua_State* L);
[[nodiscard]] ModelMut borrow_mut(lua_State* L);
[[nodiscard]] ModelRef borrow(lua_State* L);

}  // namespace quarnel_ui::script::model
