// The script host of the addon interface: one Lua 5.1 state shaped into the 5.0 dialect the
// interface expects, and the script data model every Lua API function reads and writes. The game
// side builds one host per interface session and drops it when the session ends; main thread only.
#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <tuple>
#include <utility>
#include <variant>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/records_fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/surface.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

// Only declared here: callers include the headers of the types they use.
namespace quarnel_ui::widget::kinds {
struct ModelFileFacts;
struct ModelState;
}  // namespace quarnel_ui::widget::kinds
namespace quarnel_ui::status {
struct Status;
}  // namespace quarnel_ui::status
namespace quarnel_formats::characters::sections {
struct GuildEmblem;  // the tabard designer's design (script/tabard/state.hpp)
}  // namespace quarnel_formats::characters::sections

namespace quarnel_ui::script {

namespace host {
class LuaState;
struct InstallStep;
}  // namespace host
namespace calls {
struct ScriptCall;
struct SelectionRequest;
struct ActionUse;
enum class NearestMode : uint8_t;
}  // namespace calls
namespace tooltip_spell {
struct SpellTooltipView;
}  // namespace tooltip_spell
namespace handler_prof {
struct HandlerRow;
}  // namespace handler_prof
namespace item_stats {  // script/item_stats/state.hpp
struct ItemTemplateView;
struct ItemSetView;
struct PlayerReqState;
}  // namespace item_stats
namespace container {  // script/container/state.hpp
struct RandomPropertyView;
}  // namespace container
namespace tradeskill {
struct TradeSkillState;
struct TradeSkillDo;
}  // namespace tradeskill
namespace diagnostics {
struct Diagnostic;
struct LogWrite;
}  // namespace diagnostics
namespace input {
struct Routes;
}  // namespace input
namespace addon_message {
struct AddonSend;
}  // namespace addon_message
namespace addon {
struct AddOnInfo;
class EnableHash;
}  // namespace addon
namespace editbox {
struct EditBoxTextUi;
}  // namespace editbox
namespace modelframe {
struct ModelPaneFrame;
}  // namespace modelframe
namespace measure {
class TextMeasure;
struct MeasureRow;
struct SizedRow;
struct PendingMeasure;
struct MessageFrameFont;
struct LineMeasureRequest;
struct LineRows;
}  // namespace measure
namespace font {
struct FontObject;
}  // namespace font
namespace plain {
struct PlainValue;
}  // namespace plain
namespace addon {
struct SavedVariableSet;  // script/addon/list.hpp
}  // namespace addon
namespace types {
struct ScriptValue;
struct EditBoxAdvanceRequest;
}  // namespace types
namespace feeds {
struct LinkSpan;
}  // namespace feeds
namespace layout_cache {
struct FrameLayout;
}  // namespace layout_cache

namespace sound {
struct SoundRequest;
struct MusicRequest;
}  // namespace sound
namespace cvars {
struct SeededCvar;
struct ScreenResolution;
struct MultisampleFormat;
struct VideoCaps;
}  // namespace cvars
namespace unit {
struct PlayerRecord;
}  // namespace unit
namespace client {
using PlayerRecord = unit::PlayerRecord;  // the one player record is the unit module's
}  // namespace client
namespace spellbook {
struct SpellBookState;
struct PetBookState;
struct SpellTabView;
struct SpellSlotView;
}  // namespace spellbook
namespace macros {
struct MacroState;
struct MacroView;
struct MacroBinding;
}  // namespace macros
namespace session {
enum class SessionRequest : uint8_t;
}  // namespace session
// Unit, group and name-plate types (script/unit, aura, party, nameplate, death, duel, follow, summon).
namespace unit {
struct UnitState;
struct UnitGuids;
struct ExhaustionRow;
}  // namespace unit
namespace aura {
struct AuraState;
struct TrackingState;
}  // namespace aura
namespace party {
struct PartyState;
struct SavedInstanceInfo;
struct PartyRequest;
}  // namespace party
namespace nameplate {
struct PlateMetrics;
struct PlateState;
struct NamePlateClick;
}  // namespace nameplate
namespace death {
struct DeathUiState;
enum class DeathAction : uint8_t;
}  // namespace death
namespace duel {
struct DuelRequest;
}  // namespace duel
namespace follow {
struct FollowRequest;
}  // namespace follow
namespace summon {
struct SummonConfirmUiState;
}  // namespace summon
// Reputation, skill lines, honour (script/reputation, skills, pvp).
namespace reputation {
struct ReputationState;
struct AtWarSend;
struct InactiveSend;
struct WatchSend;
}  // namespace reputation
namespace skills {
struct SkillsState;
}  // namespace skills
namespace pvp {
struct HonorStats;
struct InspectHonorStats;
}  // namespace pvp
// The battleground queue, scoreboard and map markers (script/battlefield_queue, _score, _positions).
namespace battlefield_queue {
struct BattlefieldListView;
struct BattlefieldQueueSlot;
struct BattlefieldJoinRequest;
}  // namespace battlefield_queue
namespace battlefield_score {
struct BattlefieldScores;
}  // namespace battlefield_score
namespace battlefield_positions {
struct BattlefieldPositionView;
}  // namespace battlefield_positions

namespace types {
struct ExtractedQuad;  // script/extract.hpp
}  // namespace types

// The loot, mail, trade and auction snapshots (script/loot, mail, trade, auction; the vendor comes
// with the cursor's header).
namespace loot {
struct LootState;
struct LootRollsState;
}  // namespace loot
namespace item_text {
struct ItemTextState;
}  // namespace item_text
namespace mail {
struct MailState;
struct MailSendRequest;
struct StationeryView;
struct PackageView;
}  // namespace mail
namespace trade {
struct TradeState;
struct TradeItemPlacement;
}  // namespace trade
namespace auction {
struct AuctionState;
struct AuctionCategory;
struct AuctionQuery;
struct AuctionSortRequest;
struct AuctionBid;
struct AuctionCancel;
struct AuctionStart;
}  // namespace auction

// Chat sending, chat miscellany and GM tickets (script/chat_send, chat_misc, gm_ticket).
namespace chat_send {
struct ChatSend;
}  // namespace chat_send
namespace chat_misc {
struct EmoteRequest;
}  // namespace chat_misc
namespace gm_ticket {
struct GmTicketIntent;
}  // namespace gm_ticket

// Key bindings (script/keybind/).
namespace keybind {
struct SnapshotRow;
}  // namespace keybind
// Action bars and the input verbs (script/action/, script/input_verbs/).
namespace action {
struct ActionSlot;
struct ActionState;
}  // namespace action
namespace input_verbs {
struct BindingInput;
}  // namespace input_verbs

// The quest, quest-log, craft and trainer snapshots (script/quest, craft, trainer).
namespace quest {
struct QuestState;
struct QuestLogState;
struct QuestAction;
struct QuestSelect;
struct QuestHeaderToggle;
}  // namespace quest
namespace craft {
struct CraftState;
}  // namespace craft
namespace trainer {
struct TrainerState;
}  // namespace trainer
// The gossip menu and the flight map (script/gossip, taxi).
namespace gossip {
struct GossipMenu;
}  // namespace gossip
namespace taxi {
struct TaxiUiState;
}  // namespace taxi
// The stance bar, pet bar, stable, talent and camera-view records (script/shapeshift, pet, stable,
// talent, camera_view).
namespace shapeshift {
struct ShapeshiftFormView;
}  // namespace shapeshift
namespace pet {
struct PetActionView;
struct PetStats;
}  // namespace pet
namespace stable {
struct StableState;
struct StableIntent;
}  // namespace stable
namespace talent {
struct TalentUiState;
}  // namespace talent
namespace camera_view {
struct CameraViewRequest;
}  // namespace camera_view
// Friends, ignores and who results (script/social).
namespace social {
struct SocialState;
struct SocialRequest;
}  // namespace social
// The guild charter and the tabard designer (script/petition, script/tabard).
namespace petition {
struct PetitionState;
struct PetitionRequest;
}  // namespace petition
// Zone texts and world states (script/zone_text, script/worldstate).
namespace zone_text {
struct ZoneTexts;
}  // namespace zone_text
namespace worldstate {
struct WorldStateUiView;
}  // namespace worldstate
namespace tabard {
using EmblemDesign = quarnel_formats::characters::sections::GuildEmblem;
struct TabardHost;
struct TabardIntent;
}  // namespace tabard
// The guild snapshot and requests (script/guild).
namespace guild {
struct GuildState;
struct GuildRequest;
}  // namespace guild
}  // namespace quarnel_ui::script
namespace quarnel_ui::bindings_xml {
struct Binding;
}  // namespace quarnel_ui::bindings_xml
namespace quarnel_ui::script {

// The process-wide session counter: the first host built takes 1, each successful construction
// takes the next number, a failed one takes none.
extern std::atomic<uint64_t> NEXT_SESSION;

// "@Interface\AddOns\<addon>\<path>" with every "/" of the path turned into "\".
std::string addon_chunk_name(std::string_view addon, std::string_view path);

class UiScript {
public:
    // Builds a host: the state, its model and the 93 install steps. The error is the first failing
    // step's, unchanged; a failed construction leaves nothing behind and takes no session number.
    static std::expected<UiScript, LuaError> create();
    // The same with another step table, for tools and tests that build a reduced host.
    static std::expected<UiScript, LuaError> create_with_steps(std::span<const host::InstallStep> steps);

    UiScript(UiScript&&) noexcept;
    UiScript& operator=(UiScript&&) noexcept;
    ~UiScript();

    // The session number taken at construction.
    uint64_t session() const { return session_; }
    // The interpreter, for the API modules and the script bridge.
    lua_State* lua() const;

    // Instruction budget: counted in steps of 1,000,000 VM instructions; the step past the budget
    // raises "quarnel: instruction budget exhausted after N VM instructions — …". While it is
    // disarmed, each entry of the host into Lua is stopped the same way after 10^9 instructions.
    void set_instruction_budget(uint64_t budget);
    void clear_instruction_budget();
    uint64_t instructions_used() const;

    // Chunks. The source loses a leading byte-order mark and a leading "#" line (its line feed
    // stays); precompiled chunks are refused. Errors are returned, never recorded here.
    Step run(std::string_view source);
    Step run_chunk(std::span<const uint8_t> source);
    Step run_chunk_named(std::span<const uint8_t> source, std::string_view name);

    // Evaluation: the source as an expression when it compiles as one, else as a block; results
    // converted to the wanted form. A result that does not convert is an error.
    std::expected<std::vector<std::string>, LuaError> eval(std::string_view source);
    std::expected<std::optional<std::string>, LuaError> eval_optional_string(std::string_view source);
    std::expected<std::string, LuaError> eval_string(std::string_view source);
    std::expected<int64_t, LuaError> eval_integer(std::string_view source);
    // How many values the expression (list) yields; 0 for an empty one.
    std::expected<size_t, LuaError> arity(std::string_view expression);

    // Script errors and warnings.
    void push_error(const LuaError& error);
    void report_script_error(std::string_view text);
    std::vector<std::string> errors() const;
    std::vector<std::string> warnings() const;
    std::vector<std::string> take_errors();
    std::vector<std::string> take_warnings();
    // Hands the queued handler messages to the Lua error handler, oldest first; a failing handler
    // leaves one "error handler itself failed: " entry in the error list and drops the rest.
    void dispatch_script_errors_to_handler();

    // Host slash commands and the chat input queue they fill.
    Step register_host_slash_command(std::string_view key, std::span<const std::string> words);
    void push_chat_input(std::string line);
    std::vector<std::string> take_chat_input();

    // The character's addon enable rows (name, enabled) when scripts changed a flag since the last
    // take, else nothing; and the saved-variable names of every loaded addon, in list order.
    std::optional<std::vector<std::pair<std::string, bool>>> take_addon_enable_rows();
    std::vector<addon::SavedVariableSet> addon_saved_variable_sets();

    // Exclusive access to the model for as long as the caller holds it; let go before any Lua runs.
    [[nodiscard]] model::ModelMut model_mut();

    // Evaluates the expression and renders every result as plain data (one visit budget of 512
    // shared by all results); an evaluation error comes back as its display text.
    std::expected<std::vector<plain::PlainValue>, std::string> eval_plain(std::string_view expression);

    // Diagnostics and the interface load log.
    void report_warning(std::string_view text);
    void report_load_failure(std::string_view text);
    std::vector<diagnostics::Diagnostic> diagnostics() const;
    bool framexml_debug() const;
    void report_load_status(status::Status status);
    void finish_ui_load_log();
    std::vector<diagnostics::LogWrite> take_load_log_writes();

    // The addon road on entering the world (script/addon/list.hpp, script/addon_load/load.hpp):
    // the server's hidden names (until noted, scripts see no addons), the archive reader, the
    // discovered rows with the per-user folders, the character's enable flags; then, for each
    // addon the game side loads itself, its saved variables and its loaded mark.
    void note_addon_info_reply(std::vector<std::string> names);
    // (The reader is addon::ChainReader, spelled out here.)
    void set_addon_chain_reader(
        std::shared_ptr<const std::function<std::optional<std::vector<uint8_t>>(std::string_view)>> reader);
    void register_addons(std::vector<addon::AddOnInfo> rows, std::optional<std::filesystem::path> user_addons_folder,
                         std::optional<std::filesystem::path> saved_account_folder,
                         std::optional<std::filesystem::path> saved_character_folder);
    void set_addon_enable_hash(addon::EnableHash hash);
    // Runs the saved variables of the first addon of that name (any ASCII case; none: nothing).
    void load_addon_saved_variables(std::string_view name);
    void mark_addon_loaded(std::string_view name);
    // SendAddonMessage's queue, whole, in call order.
    std::vector<addon_message::AddonSend> take_addon_sends();

    // The script-call queue: taken whole once per frame; what the game side could not apply goes
    // back in front of what was queued since.
    std::vector<calls::ScriptCall> take_script_calls();
    void requeue_script_calls(std::vector<calls::ScriptCall> calls);
    // Selective takes (script/calls_take.hpp): removes every call the selector maps to a payload
    // and returns the payloads in queue order; the other calls keep their order.
    template <class Selector>
    auto take_calls_where(Selector&& select);
    std::vector<calls::SelectionRequest> take_selection_requests();
    std::vector<std::pair<std::string, bool>> take_target_by_name_requests();
    std::vector<std::pair<calls::NearestMode, bool>> take_target_nearest_requests();
    bool take_target_clear();
    std::vector<std::string> take_spell_target_unit();
    bool take_stop_targeting();
    // Whether a spell waits for a target (the spellbook's flag; SpellTargetUnit reads it). A spell
    // waiting for its target ends the vendor's repair mode.
    void set_spell_targeting(bool waiting);
    bool take_spell_stop();
    std::vector<std::pair<uint32_t, bool>> take_spell_casts();
    std::vector<std::pair<uint32_t, bool>> take_pet_spell_casts();
    std::vector<uint32_t> take_shapeshift_casts();
    std::vector<calls::ActionUse> take_action_uses();
    std::vector<std::pair<int64_t, uint32_t>> take_container_uses();
    std::vector<uint32_t> take_inventory_uses();
    std::vector<uint32_t> take_pet_actions();
    std::vector<uint32_t> take_pet_orders();

    // The handler profiler (script/handler_prof.hpp). Switching on arms the process for good;
    // either way the current window and its rows start afresh.
    void profile_handlers(bool on, float period);
    std::vector<handler_prof::HandlerRow> handler_profile() const;
    uint32_t handler_profile_frames() const;
    // The frame's name; else the handler function's "source:line"; else "#" and the id.
    std::string handler_label(uint32_t frame, std::string_view handler) const;

    // Script slash commands (script/slash.hpp): the word without its slash, any ASCII case.
    bool has_slash_command(std::string_view word);
    // False without a handler; true otherwise, also when it raised (recorded as a script error).
    bool run_slash_command(std::string_view word, std::string_view rest);

    // Feeds of the clock and the modifier keys, and the user-placed flag's drain.
    void set_now(double seconds);
    void set_modifiers(bool shift, bool control, bool alt);
    bool take_user_placed_change();
    // The records of the user-placed frames for the per-character layout file (script/user_placed.hpp).
    std::vector<layout_cache::FrameLayout> user_placed_layouts() const;
    // Saved variables (script/saved/saved.hpp). Held files are never overwritten; paths compare as
    // path values. The bytes are the file text of the globals in the order given (the registered
    // names for saved_variables_bytes); the names skipped are recorded as one warning.
    void hold_saved_file(const std::filesystem::path& path);
    bool saved_file_held(const std::filesystem::path& path) const;
    std::vector<std::string> saved_variable_names() const;
    std::string saved_variables_bytes();
    std::string saved_variables_bytes_for(std::span<const std::string> names);
    // The text measurer the game side installs; called on this thread while the model is free.
    void set_text_measurer(std::shared_ptr<measure::TextMeasure> measurer);
    // The render probes the game side installs right after building the host; each replaces (and
    // drops at once) the probe installed before.
    void set_texture_probe(surface::TextureProbe probe);
    void set_texture_size_probe(surface::TextureSizeProbe probe);
    void set_font_probe(surface::FontProbe probe);
    // Every text measurement is stale and the next layout pass is a full one.
    void invalidate_text_measures();

    // Layout with text measuring: a layout pass; then, when a measurer is installed and some font
    // strings' measurements are stale, those are measured (the model free meanwhile), stored, and
    // a second pass lets the new sizes take effect at once.
    void resolve_and_measure();
    // The host's layout entry before extraction and hit tests: layout and measures, then OnSizeChanged.
    void resolve();
    // The layout pass alone (nothing when the layout epoch has not moved since the last one).
    void resolve_layout();
    // The font strings whose measurement is stale, taking the stale list (see measure/host.hpp).
    std::vector<measure::PendingMeasure> fontstrings_needing_measure();
    void set_measured_text(std::span<const measure::MeasureRow> rows);
    void set_measured_text_unwrapped(std::span<const measure::SizedRow> rows);
    // Whether a text measurer is installed.
    bool has_text_measurer() const;
    // Measures each request in order through `measurer` (see measure/host.hpp).
    static std::vector<measure::MeasureRow> fill_measures(std::span<const measure::PendingMeasure> requests,
                                                          measure::TextMeasure& measurer);
    // Measures one stale font string now (see measure/host.hpp).
    void ensure_measured(widget::RegionHandle region);
    // Message lines: the font and viewport rows of a message frame, the lines whose row count is
    // stale and the host's answers (see measure/lines.hpp).
    static measure::MessageFrameFont message_frame_font(const model::Model& model, widget::FrameHandle frame);
    static uint32_t message_viewport_rows(const model::Model& model, widget::FrameHandle frame);
    std::vector<measure::LineMeasureRequest> message_lines_needing_measure();
    void set_message_line_rows(std::span<const measure::LineRows> rows);

    // Font objects by name, whatever the letter case of the name asked with. Registering replaces
    // an entry of the same name in any case and publishes the object's Lua wrapper as the global
    // of the name as given (when the wrapper cannot be made the registration stays, unpublished).
    std::optional<font::FontObject> font_object(std::string_view name) const;
    bool has_font_object(std::string_view name) const;
    void register_font_object(std::string_view name, font::FontObject object);

    // The layout pass's counters, for watching the cost of layout.
    uint64_t layout_rounds() const;
    uint64_t layout_solves() const;
    uint64_t layout_gate_walks() const;
    uint64_t layout_derivations() const;
    std::pair<uint64_t, uint64_t> layout_last_scope() const;  // frames, regions
    // Drops the derived layout graph so that the next pass derives it again and resolves all.
    void force_full_layout_resolve();

    // Events: fired at once (nested inside any running script), or queued for the start of the
    // next tick. Handler errors are recorded, never returned.
    void fire_event(std::string name, std::vector<types::ScriptValue> args);
    void queue_event(std::string name, std::vector<types::ScriptValue> args);

    // The event tap: while on, fired events are also kept for the automation side. Switching on
    // keeps what a tap already holds; switching off drops it. Taking leaves the tap on and empty.
    using TappedEvent = std::pair<std::string, std::vector<types::ScriptValue>>;
    void set_event_tap(bool on);
    std::vector<TappedEvent> take_tapped_events();

    // One rendered frame of `elapsed` seconds: clock, queued events, update handlers and edit
    // boxes, model frames, message ageing, tooltip fades, the pointer re-test, the profiler.
    void tick(float elapsed);

    // Game-side feeds and queries by global name; no Lua runs.
    bool set_screen_size(float width, float height);
    void reapply_implicit_rects();
    void set_minimap_ping(float x, float y);
    std::optional<std::pair<float, float>> take_minimap_ping_request();
    // The interface's sounds and music (script/sound/sound.hpp): each take hands over its queue in
    // call order and leaves it empty; a kit queued here is queued whatever the suppression. While
    // the suppression depth is above zero PlaySound drops its request; pushing stays at the
    // maximum once reached, popping never goes below zero.
    std::vector<sound::SoundRequest> take_sounds();
    std::vector<sound::MusicRequest> take_music();
    void queue_sound_kit(std::string_view name);
    void push_sound_suppression();
    void pop_sound_suppression();
    bool has_framexml_template(std::string_view name) const;
    void set_minimap_zoom(uint8_t zoom_a, uint8_t zoom_b);
    void set_minimap_inside(bool inside);
    void set_minimap_player_facing(float facing);
    std::optional<std::string> minimap_mask_texture() const;
    uint64_t minimap_widgets_created() const;
    void set_link_spans(std::span<const feeds::LinkSpan> spans);
    bool add_chat_message(std::string_view frame_name, std::string_view text, float red, float green, float blue);
    std::optional<std::string> widget_kind(std::string_view name) const;
    bool frame_visible(std::string_view name) const;
    std::optional<float> frame_effective_alpha(std::string_view name) const;
    // The global name of the live, named frame owning a draw target (order::ZTarget).
    std::optional<std::string> quad_owner_name(const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const;

    // The draw list of the visible frames and regions in draw order, after the layout pass
    // (script/extract.hpp), and the queries the painter and the model-pane renderer use beside it.
    std::vector<types::ExtractedQuad> extract();
    std::optional<std::string> frame_name(uint32_t index, uint32_t generation) const;
    std::optional<widget::FrameHandle> frame_parent(uint32_t index, uint32_t generation) const;
    std::vector<std::variant<widget::FrameHandle, widget::RegionHandle>> live_targets() const;
    std::optional<widget::FrameHandle> target_frame(
        const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const;
    std::optional<std::string> target_owner_name(
        const std::variant<widget::FrameHandle, widget::RegionHandle>& target) const;
    // The model-pane exchange (script/modelframe/panes.hpp): the model keys whose facts are wanted
    // (moved out), the facts the renderer measured for a file, the shown panes to pose, and the
    // model frames the character screens look up by global name.
    std::vector<std::string> model_facts_wanted();
    void set_model_facts(std::string_view file, widget::kinds::ModelFileFacts facts);
    bool has_model_facts(std::string_view file) const;
    std::vector<modelframe::ModelPaneFrame> visible_model_panes() const;
    std::optional<widget::kinds::ModelState> model_pane(std::string_view name) const;
    float model_pane_facing(std::string_view name) const;

    // Input and focus, called during the game side's input stage, before the tick. Keys and
    // characters go to the keyboard walk first and to the focused edit box only when the walk took
    // nothing; each answer tells whether the input was consumed.
    bool char_input(std::string_view text);
    bool key_input(std::string_view key);
    bool frame_key_input(std::string_view key);
    bool paste(std::string_view text);
    bool editbox_action(uint32_t action);
    // The focused edit box's selected text for the host's clipboard (masked for a password box),
    // none when nothing is selected; the cut also removes it from the box.
    std::optional<std::string> editbox_copy();
    std::optional<std::string> editbox_cut();
    // Shows (without OnShow) and focuses the edit box of that exact global name; false, with the
    // old focus kept, for a missing name, a stale frame or a frame of another kind.
    bool focus_editbox(std::string_view name);
    // Queries of the focus; a stale focus answers false or none and is kept.
    bool has_keyboard_focus() const;
    std::optional<std::string> focused_editbox_name() const;
    bool editbox_alt_arrow_mode() const;
    // The focused edit box's glyph-advance request when its advances are stale; the host measures
    // it and hands the answer back to `set_editbox_advances` (dropped unless the id names a live
    // edit box). The focused box's caret and selection for the painter, once its advances are
    // current (script/editbox/text_region.hpp).
    std::optional<types::EditBoxAdvanceRequest> editbox_advances_request();
    void set_editbox_advances(uint32_t script_id, uint64_t key, std::vector<float> advances,
                              std::vector<size_t> row_starts, float row_height);
    std::optional<editbox::EditBoxTextUi> focused_editbox_text_ui();
    // Adds the text to the history of the edit box held by that global; false when the global holds
    // no frame.
    bool editbox_add_history(std::string_view global_name, std::string_view text);
    // Ends the drag and lets every held button go back to normal without any handler or click.
    void pointer_left_window();
    // The layers input is routed to; replaces the routes installed before.
    void set_input_routes(input::Routes routes);

    // The pointer (script/pointer/pointer.hpp), in interface units with y upward. A motion answers
    // the script id of the frame under the pointer; a button press or release whether the
    // interface took it (the world then does not see it).
    std::optional<uint32_t> mouse_move(float x, float y);
    bool mouse_button(float x, float y, std::string_view button, bool down);
    void mouse_wheel(float x, float y, float delta);
    // The frame the pointer hits at (x, y), its script id and its global name.
    std::optional<widget::FrameHandle> hit_test_frame(float x, float y);
    std::optional<uint32_t> hit_test(float x, float y);
    std::optional<std::string> hit_test_name(float x, float y);
    // The id names a live world frame.
    bool is_world_frame(uint32_t id) const;
    // "OnDragStop" on the frame when it is live and has a script id; a handler error is recorded.
    void fire_drag_stop(widget::FrameHandle frame);
    // While set, nameplate frames are not hit by the pointer.
    void set_nameplate_hit_test_veto(bool veto);
    // The interface clock in seconds (the one `set_now` and the tick move).
    double now() const;

    // ---- the interface cursor ----------------------------------------------------------------
    // A copy of what the cursor carries, and of the item when it carries one.
    std::optional<cursor::CursorPayload> cursor_payload();
    std::optional<cursor::CursorItem> cursor_item();
    // Empties the cursor (the game side used or dropped what it held).
    void clear_cursor_payload();
    // Takes an item off the cursor for selling; nothing for any other payload.
    std::optional<cursor::CursorItem> take_cursor_item_for_sale();
    // Offers the money on the cursor in trade: the new offer (0 without a trade), nothing when refused.
    std::optional<uint32_t> fold_cursor_money_into_trade();
    void set_world_pick(std::optional<bool> pick);
    void set_item_pick_armed(bool armed);
    std::vector<std::pair<int64_t, uint32_t>> take_item_picks();
    std::vector<bool> take_enchant_confirms();
    void set_spell_targetable_units(std::span<const uint64_t> guids);
    std::vector<cursor::ItemDestroy> take_container_destroys();
    // The vendor snapshot (its records are the merchant module's), and the pet-bar, purse and
    // control state the cursor verbs read, with the requests they leave for the game side.
    // Closing the vendor disarms the repair cursor.
    void set_repair_cursor(bool shown);
    void set_merchant(std::optional<merchant::MerchantState> merchant);
    void set_money(uint64_t copper);
    std::vector<std::tuple<int64_t, uint32_t, uint32_t>> take_merchant_slot_buys();

    // ---- bags, the gift-wrap cursor and the cursor shape (script/container) -------------------
    // Replaces or, given nothing, removes a container's snapshot (and its item cooldowns); no event.
    void set_container(int64_t container, std::optional<container::ContainerState> state);
    void set_has_key(bool owned);
    // The player used a wrapping item: the gift-wrap cursor waits for the item to wrap.
    void arm_gift_wrap(int64_t container, uint32_t slot);
    std::optional<std::pair<int64_t, uint32_t>> gift_wrap_armed();
    // The shape written since the last take (inner none: the default cursor); none when nothing was.
    std::optional<std::optional<cursor::CursorShape>> take_cursor_write();
    std::optional<cursor::CursorShape> ui_cursor();
    // The bag requests in the order made; each list is left empty.
    std::vector<cursor::ContainerMove> take_container_moves();
    std::vector<container::ContainerWrap> take_container_wraps();
    std::vector<std::pair<int64_t, uint32_t>> take_container_repairs();
    std::vector<std::pair<int64_t, uint32_t>> take_container_autoequips();
    std::vector<cursor::BagAutoStore> take_bag_autostores();

    // ---- bind confirmations (script/bind_confirm) ----------------------------------------------
    // The equip confirmations answered and the bind-on-use confirmations counted since the last take.
    std::vector<bind_confirm::PendingEquipAnswer> take_pending_equip_answers();
    uint32_t take_bind_on_use_confirms();
    // Whether the player can use the item (true for id 0 and for items without a stored template).
    bool item_usable(uint32_t item_id);

    // ---- the bank (script/bank) ---------------------------------------------------------------
    // The banker snapshot (none: no bank open), and the purchase and close requests.
    void set_bank(std::optional<bank::BankState> state);
    bool take_bank_purchase();
    bool take_bank_close();

    // Console variables (script/cvars/cvars.hpp). Names compare under ASCII case folding.
    // Seeding replaces whole slots; registering adds plain slots or replaces only a default.
    void seed_cvars(std::span<const cvars::SeededCvar> rows);
    void register_cvars(std::span<const std::pair<std::string, std::string>> pairs);
    void set_cvar_saved_base(std::span<const std::pair<std::string, std::string>> pairs);
    // A value in force: settles the slot without queueing anything (an unknown name warns once).
    void set_cvar_host(std::string_view name, std::string_view value);
    // A write of the game side, queued as a change like a script's write; silent when unknown.
    void set_cvar_engine(std::string_view name, std::string_view value);
    void set_cvar_read_only(std::string_view name, bool read_only);
    // The value scripts read (never a waiting latched one); none when unknown.
    std::optional<std::string> cvar(std::string_view name) const;
    // (name, value, default) of every slot.
    std::vector<std::tuple<std::string, std::string, std::string>> cvars_snapshot() const;
    std::vector<std::pair<std::string, std::string>> take_cvar_changes();
    std::vector<std::pair<std::string, std::string>> take_cvar_registrations();

    // Video snapshots and the graphics-restart requests (script/video/video.hpp).
    void set_screen_resolutions(std::span<const cvars::ScreenResolution> resolutions,
                                std::optional<cvars::ScreenResolution> current);
    void set_multisample_formats(std::span<const cvars::MultisampleFormat> formats);
    void set_video_caps(const cvars::VideoCaps& caps);
    uint32_t take_restart_gx_asks();

    // Client facts and requests (script/client/client.hpp).
    void set_framerate(double fps);
    void set_realm_name(std::string_view name);
    void set_bind_location(std::string_view location);
    void set_player_record(const client::PlayerRecord& record);
    uint32_t take_played_time_asks();
    uint32_t take_opening_cinematic_asks();

    // Session, game time, latency and interface errors (script/session/session.hpp).
    void set_in_cinematic(bool on);
    void set_game_time(uint32_t hour, uint32_t minute);
    void set_latency_ms(std::optional<uint32_t> latency);
    void queue_session_request(session::SessionRequest request);
    std::vector<session::SessionRequest> take_session_requests();
    std::vector<std::string> take_ui_errors();

    // Unit tokens, unit snapshots and the player's values (script/unit/).
    // None of these fires an event: the game side fires "UNIT_HEALTH" and the rest after storing.
    // The token table; stored only when it differs from the one held (compared, never copied then).
    void set_unit_guids(const unit::UnitGuids& guids);
    // The non-zero targets of the token table, ascending, without repeats: the GUIDs the game side
    // stores a snapshot for with set_unit_by_guid so that chained tokens find their units.
    std::vector<uint64_t> chain_end_guids() const;
    // Stores the snapshot of a token (any ASCII case), or with none removes it; a "player" snapshot
    // also brings the player record up to date (absent or empty values never erase it).
    void set_unit(std::string_view token, std::optional<unit::UnitState> state);
    // Stores, or with none removes, the snapshot of a unit reached only through token chains.
    void set_unit_by_guid(uint64_t guid, std::optional<unit::UnitState> state);
    void set_player_xp(uint32_t current, uint32_t next_level);
    void set_rest_state(uint8_t rest_state, uint32_t rested_xp, bool resting);
    void set_combo_points(uint8_t points, uint64_t holder);
    void set_play_time(bool partial, bool none_left);
    void set_billing_time_rested(uint32_t value);
    // Replaces the rest-state table (a later row with an id replaces an earlier one); an empty
    // list keeps the table held.
    void set_exhaustion_rows(std::span<const unit::ExhaustionRow> rows);
    // DropItemOnUnit's tokens in call order; leaves the list empty.
    std::vector<std::string> take_drop_item_on_unit();
    // The unit snapshot a token names, as the unit functions find it (a copy; none: no unit).
    std::optional<unit::UnitState> unit(std::string_view token) const;
    // (set_money, set_in_cinematic, push/pop_sound_suppression and the selection takes are declared
    // with their neighbours above.)

    // Auras, tracking and the player's buffs (script/aura/).
    // The auras of one unit by GUID: a list replaces the stored one (added when new), none removes it.
    void set_unit_auras(uint64_t guid, std::optional<std::vector<aura::AuraState>> auras);
    // The player's own auras, in the order that defines the player-buff indices.
    void set_player_auras(std::vector<aura::AuraState> auras);
    // The player's active tracking ability, or none.
    void set_tracking(std::optional<aura::TrackingState> tracking);
    // Empties the player's and the other units' aura lists.
    void clear_auras();
    // The spell ids scripts asked to cancel, in request order; the queue is left empty.
    std::vector<uint32_t> take_cancel_aura_requests();
    // The spell ids of the unit's auras of the one kind, in list order; empty when the token names
    // no unit, the unit has no list, or the token is no unit token.
    std::vector<uint32_t> aura_spell_ids(std::string_view unit, bool helpful);

    // The group: party, raid and ready check (script/party/).
    // Stores the group snapshot whole, then drops pending ready-check members that left the roster
    // (ending the check when nobody is left).
    void set_party(const party::PartyState& party);
    void set_saved_instances(std::span<const party::SavedInstanceInfo> instances);
    // The group requests scripts queued, oldest first; the queue is left empty.
    std::vector<party::PartyRequest> take_party_requests();
    // A ready-check request the server reported; `leader`: the player leads the group.
    void ready_check_request(bool leader);
    // One member's answer the server reported.
    void ready_check_answered(uint64_t guid, bool ready);
    // The ready-check chat lines, oldest first; the list is left empty.
    std::vector<std::string> take_ready_check_lines();

    // Name plates (script/nameplate/).
    // One synchronisation of the plate pool with the units listed (none without "WorldFrame"),
    // then the OnShow, OnHide and OnValueChanged scripts it caused.
    void sync_nameplates(const nameplate::PlateMetrics& metrics, std::span<const nameplate::PlateState> units);
    // Every plate vacant and hidden, then the OnShow and OnHide scripts that caused.
    void retire_nameplates();
    // Plates in the pool, vacant ones included.
    size_t nameplate_pool_len() const;
    // The unit of the live plate that is the mouse-focus frame; none otherwise.
    std::optional<uint64_t> hovered_nameplate() const;
    // Whether plate frames take the mouse; plates created later start with the same setting.
    void set_nameplate_mouse(bool enabled);
    std::vector<nameplate::NamePlateClick> take_nameplate_clicks();
    // The display switches turned on and off since the last take: (show mask, hide mask).
    std::pair<uint8_t, uint8_t> take_nameplate_bit_writes();

    // Death, duels, following and summons (script/death, duel, follow, summon).
    void set_death(const death::DeathUiState& state);
    std::vector<death::DeathAction> take_death_actions();
    void queue_duel_request(const duel::DuelRequest& request);
    std::vector<duel::DuelRequest> take_duel_requests();
    std::vector<follow::FollowRequest> take_follow_requests();
    // Keeps the stored snapshot when the new one equals it, else replaces it whole.
    void set_summon_confirm(const summon::SummonConfirmUiState& state);
    uint32_t take_summon_confirms();

    // Key bindings (script/keybind/): (key, command) pairs; set 0 default, 1 account, 2 character.
    // The defaults: the pairs as a binding list; the current bindings stay.
    void set_default_bindings(const std::vector<std::pair<std::string, std::string>>& pairs);
    std::vector<std::pair<std::string, std::string>> default_bindings();
    // Stores set 1 or 2 (none clears it); other numbers change nothing.
    void seed_binding_set(uint32_t set, const std::optional<std::vector<std::pair<std::string, std::string>>>& pairs);
    // Makes the set current (falling back to the account set, then the defaults).
    void load_binding_set(uint32_t set);
    // The interface's own Bindings.xml commands; an addon's, headed by its name when header-less.
    void register_bindings(std::vector<bindings_xml::Binding> records);
    void register_addon_bindings(std::string_view addon, std::vector<bindings_xml::Binding> records);
    // The current bindings, which key dispatch reads, and the counter every change of them raises.
    std::vector<std::pair<std::string, std::string>> binding_keys();
    uint64_t keybinds_generation();
    std::vector<keybind::SnapshotRow> keybind_snapshot();
    // The set numbers scripts asked to save, oldest first; the queue is left empty.
    std::vector<uint32_t> take_keybind_requests();
    uint32_t current_binding_set();
    bool character_bindings_exist();
    // Runs the command's script as a key press or release, inside a binding depth (restored
    // however the script ends): whether it ran, or its script error.
    std::expected<bool, LuaError> execute_binding(std::string_view command, bool key_down);

    // ---- action bars and the input verbs (script/action, action_bar_toggles, input_verbs) ----
    // What a slot holds and its fed state; none removes the slot's entry. They fire nothing.
    void set_action(uint32_t slot, std::optional<action::ActionSlot> contents);
    void set_action_state(uint32_t slot, std::optional<action::ActionState> state);
    void set_bonus_bar_offset(uint8_t offset);
    // The cursor's placements onto slots, (slot, packed action), in placement order; left empty.
    std::vector<std::pair<uint32_t, uint32_t>> take_action_sets();
    // (take_action_uses and take_ui_errors are declared with their neighbours above.)
    // Whether the extra bars' toggles are known, and their four bits; SetActionBarToggles' bytes.
    std::pair<bool, uint8_t> action_bar_toggles();
    void set_action_bar_toggles(uint8_t bits);
    std::vector<uint8_t> take_action_bar_toggle_sends();
    // Runs a text as one chunk inside a binding depth, as a key binding's command runs (the
    // movement verbs act only there); the depth returns to its earlier value, also on an error.
    Step run_binding(std::string_view source);
    // The verbs' records and the mouse-look calls (true: start) in call order; left empty.
    std::vector<input_verbs::BindingInput> take_binding_input();
    std::vector<bool> take_mouselook_calls();
    // Whether the turn-or-action mouse button is held; IsMouselooking answers it.
    void set_turn_or_action_held(bool held);

    // ---- the tooltip model (script/tooltip) ----
    // The name of the owner frame of the live tooltip named `tooltip_name`; none without an owner,
    // for a dead or unnamed owner, or when the name is not a tooltip's.
    std::optional<std::string> tooltip_owner_name(std::string_view tooltip_name);

    // ---- item templates, sets, random properties, requirements (script/item_stats) ----
    // Stores the template under the id (replacing an earlier one); the id leaves the template asks.
    void set_item_template(uint32_t item_id, item_stats::ItemTemplateView view);
    // Stores the item set under the id; the id leaves the set asks.
    void set_item_set(uint32_t set_id, item_stats::ItemSetView view);
    // Replaces the player's requirement data.
    void set_player_req_state(item_stats::PlayerReqState state);
    // Replaces the whole random-property map.
    void set_random_properties(std::map<uint32_t, container::RandomPropertyView> properties);
    // The ids of the missing templates (item sets) the interface asked for; the asks are left empty.
    // The lists carry no order.
    std::vector<uint32_t> take_item_stat_asks();
    std::vector<uint32_t> take_item_set_asks();
    // Asks for each id in turn unless it is 0 or its template is stored.
    void ask_item_templates(std::span<const uint32_t> item_ids);

    // ---- the trade-skill window (script/tradeskill) ----
    // The open window (none: closed). The same skill line keeps the view's filters, collapsed
    // headers and selected recipe (found again by its spell); another one resets them; keys of
    // groups the new recipes lack are dropped either way. The takes hand over DoTradeSkill's
    // requests in call order, CloseTradeSkill and whether a script changed the view.
    void set_trade_skill(std::optional<tradeskill::TradeSkillState> state);
    std::vector<tradeskill::TradeSkillDo> take_trade_skill_dos();
    bool take_trade_skill_close();
    bool take_trade_skill_touched();

    // ---- the world map (script/worldmap) ----
    // The catalogue and the maps outside the continents, replaced whole; each queues
    // "WORLD_MAP_UPDATE" and leaves the selection as it is, even when it now lies out of range.
    void set_world_map_catalog(std::vector<worldmap::WorldMapContinentView> continents);
    void set_world_map_direct_areas(std::vector<std::pair<uint32_t, worldmap::WorldMapZoneView>> areas);
    // The explored bit words and the points of interest: replaced, queueing "WORLD_MAP_UPDATE",
    // only when they differ from the stored ones.
    void set_world_map_explored(std::vector<uint32_t> words);
    void set_world_map_landmarks(std::vector<worldmap::WorldMapLandmarkView> landmarks);
    // The per-frame feed, stored without any event.
    void set_world_map_feed(std::optional<worldmap::CatalogPlace> player_zone,
                            std::optional<worldmap::MapPoint> player_position, float player_facing,
                            std::optional<worldmap::MapPoint> corpse_position,
                            std::vector<std::optional<worldmap::MapPoint>> party_positions,
                            std::vector<std::optional<worldmap::MapPoint>> raid_positions);
    void set_world_map_player_direct_area(std::optional<uint32_t> key);
    // Replaces the projector (an empty one removes it) and releases the old one. The projector runs
    // with the model held for reading; calling into the host from inside it stops the program.
    void set_world_loc_projector(worldmap::WorldLocProjector projector);
    // Shows the player's map: a direct key shows that area, else the continent and zone, capped
    // at the catalogue; queues "WORLD_MAP_UPDATE".
    void sync_world_map_to_player_zone(uint32_t continent, uint32_t zone, std::optional<uint32_t> direct);
    [[nodiscard]] worldmap::WorldMapSelection world_map_selection() const;
    // The map point under the screen point on the frame named "WorldMapButton" (the frame hit
    // there or one of its ancestors), unclamped; none when the point hits no such frame or the
    // button has no laid-out extent.
    [[nodiscard]] std::optional<worldmap::MapPoint> world_map_uv_at(float x, float y);

    // ---- item tooltips; quest, trade-skill, craft and trainer snapshots ----
    // The open quest-giver dialog (none: closed), replaced whole; fire the stage's event after it.
    void set_quest(std::optional<quest::QuestState> state);
    // The quest log, replaced whole; watches of quests no longer in it are dropped. Its selected
    // row (1-based; 0: none) is stored unchecked; keep it on the same quest across logs.
    void set_quest_log(quest::QuestLogState state);
    [[nodiscard]] uint32_t quest_log_selection() const;
    void set_quest_log_selection(uint32_t row);
    // The open craft window (none: closed), its crafts sorted here; the selection follows the
    // selected craft's spell. The takes hand over DoCraft's spell ids in call order and the close.
    void set_craft(std::optional<craft::CraftState> state);
    std::vector<uint32_t> take_craft_dos();
    bool take_craft_close();
    // The open trainer (none: closed); its groups are built from its services here.
    void set_trainer(std::optional<trainer::TrainerState> state);

    // ---- item tooltip methods; loot snapshots ----
    // Each snapshot replaces the one held; none closes the window (script/loot). The vendor and the
    // trade are stored with set_merchant and set_trade above.
    void set_loot(std::optional<loot::LootState> loot);
    void set_loot_rolls(loot::LootRollsState rolls);
    void set_repair_costs(merchant::RepairCosts costs);

    // ---- vendor, loot window and loot-roll requests (script/merchant, loot, loot_roll) ----
    // Each take hands over what was queued since the last one, in call order, and leaves it empty
    // (a flag false). The vendor is stored with set_merchant above, the loot with set_loot.
    void set_repair_all_cost(uint32_t copper);
    // Whether the repair cursor is on (the game side draws it); end_repair_mode turns it off.
    [[nodiscard]] bool repair_mode() const;
    void end_repair_mode();
    std::vector<merchant::MerchantBuy> take_merchant_buys();
    std::vector<uint32_t> take_merchant_buybacks();  // buyback rows, from 1
    std::vector<std::pair<int64_t, uint32_t>> take_merchant_cursor_sells();  // (container, slot)
    bool take_repair_all();
    bool take_merchant_close();
    std::vector<uint32_t> take_loot_picks();    // loot-button clicks, slots from 1
    std::vector<uint32_t> take_loot_confirms();  // LootSlot's slots, from 1
    std::vector<std::pair<uint32_t, uint32_t>> take_loot_master_gives();  // (slot, candidate)
    bool take_loot_close();
    std::vector<std::pair<uint32_t, uint8_t>> take_loot_roll_votes();     // (roll id, choice)
    std::vector<std::pair<uint32_t, uint8_t>> take_loot_roll_confirms();  // waiting for the player's word

    // ---- the trade window (script/trade) ----
    // The open trade (none: closed), replaced whole; fires nothing.
    void set_trade(std::optional<trade::TradeState> trade);
    // Each take hands over what scripts asked for since the last take, in call order, and leaves
    // the list empty, the slot none or the flag false.
    std::optional<uint32_t> take_trade_money();
    std::vector<std::string> take_trade_initiates();
    std::vector<trade::TradeItemPlacement> take_trade_set_items();
    std::vector<uint32_t> take_trade_clear_items();  // the player's trade slots to empty
    bool take_trade_accept();
    bool take_trade_unaccept();
    bool take_trade_close();
    bool take_trade_begin();
    bool take_trade_cancel();

    // ---- chat colours, chat windows and chat channels (script/chat_types, chat_window, channel) ----
    // The chat settings module restores the colours and looks from its file (marking nothing, so a
    // restore is not saved straight back), reads them back to save, and asks once per frame what the
    // interface changed. None of these fires an event.
    // Overwrites the colour of each named chat type (ASCII case folded); unknown names are dropped.
    void set_chat_colors(std::vector<std::pair<std::string, std::array<uint8_t, 3>>> colors);
    std::vector<chat_types::ChatTypeColor> chat_colors();  // all rows, in interface index order
    bool take_chat_color_changes();  // whether a script changed a colour since the last take
    // Replaces the look of each 0-based window 0-6 (later pairs win; other indices are dropped), its
    // message groups normalised.
    void set_chat_window_looks(std::vector<std::pair<size_t, chat_window::ChatWindowLook>> looks);
    std::array<chat_window::ChatWindowLook, chat_window::kChatWindows> chat_window_looks();
    std::vector<size_t> take_chat_window_changes();  // 0-based windows scripts changed, ascending
    // Adds a channel to a 0-based window unless the index is 7 or more or the window lists a channel
    // of that name (ASCII case folded); whether it added it.
    bool register_chat_window_channel(size_t index, std::string_view name, uint32_t channel_id);
    // The joined channels by channel number from 1 (none: a number not in use), and the current
    // area's zone channels; each replaced whole.
    void set_joined_channels(std::vector<std::optional<std::string>> channels);
    void set_zone_channel_catalog(std::vector<channel::ZoneChannelRow> rows);
    std::vector<channel::ChannelCommand> take_channel_commands();  // in call order
    // The guild recruitment mode (0 or 1). Restoring it clears the changed flag; the player joining
    // or leaving the recruitment channel by hand switches it off (answering whether it was on).
    uint8_t guild_recruitment_mode();
    void set_guild_recruitment_mode(uint8_t mode);
    bool reset_guild_recruitment_mode();
    bool take_guild_recruitment_change();   // the mode changed and the settings should be saved
    bool take_guild_recruitment_cascade();  // the interface asked for the mode to be applied again

    // ---- chat sending, chat miscellany and GM tickets (script/chat_send, chat_misc, gm_ticket) ----
    // The player's default language and every language the game knows, (id, name); fire nothing.
    void set_default_language(std::optional<std::string> language);
    void set_language_table(std::vector<std::pair<uint32_t, std::string>> table);
    // The languages the player speaks: a list equal to the stored one (same names in the same
    // order) is dropped; another replaces it and fires "LANGUAGE_LIST_CHANGED" at once.
    void set_known_languages(std::vector<std::string> languages);
    // SendChatMessage's messages in call order, empty ones included (see ends_at_empty_line); the
    // queue is left empty.
    std::vector<chat_send::ChatSend> take_chat_sends();
    // The chat command queues in call order, each left empty: DoEmote's emotes, RandomRoll's
    // (low, high) pairs, UninviteByName's names and ConsoleExec's lines.
    std::vector<chat_misc::EmoteRequest> take_emote_requests();
    std::vector<std::pair<uint32_t, uint32_t>> take_roll_requests();
    std::vector<std::string> take_uninvite_requests();
    std::vector<std::string> take_console_lines();
    // The chat and combat log switches, unchanged; and whether one changed since the last take
    // (the mark is cleared).
    std::pair<bool, bool> logging_flags();
    bool take_logging_changes();
    // The GM ticket categories (id, name) in display order, replaced whole; fires nothing. The
    // ticket requests oldest first, and the number of Stuck calls; each take leaves them empty.
    void set_gm_ticket_categories(std::vector<std::pair<uint32_t, std::string>> categories);
    std::vector<gm_ticket::GmTicketIntent> take_gm_ticket_intents();
    uint32_t take_stuck_casts();

    // ---- the auction house (script/auction) ----
    // The open house (none: closed), replaced whole; opening or closing it clears the selections,
    // a refreshed snapshot keeps them. The browse categories and the query throttle flag. None
    // fires an event.
    void set_auction(std::optional<auction::AuctionState> auction);
    void set_auction_item_classes(std::vector<auction::AuctionCategory> classes);
    void set_auction_can_query(bool can_query);
    // The bag and bag slot of the item in the sell slot; and emptying the slot (no event).
    std::optional<std::pair<int64_t, uint32_t>> auction_sell_item() const;
    void clear_auction_sell_item();
    // Each take hands over what scripts asked for since the last take, in call order, and leaves
    // the list empty, the slot none or the flag false. Bids and cancels carry the auction their row
    // showed at the call (0: none).
    std::optional<auction::AuctionQuery> take_auction_query();
    std::vector<auction::AuctionSortRequest> take_auction_sorts();
    std::optional<uint32_t> take_auction_owner_query();   // page
    std::optional<uint32_t> take_auction_bidder_query();  // page
    std::vector<auction::AuctionBid> take_auction_bids();
    std::vector<auction::AuctionCancel> take_auction_cancels();
    std::optional<auction::AuctionStart> take_auction_start();
    bool take_auction_close();
    // ---- the mailbox and the letter being written (script/mail) ----
    // The open mailbox (none: closed) and the new-mail flag, stored without an event: the game side
    // fires the mailbox events itself.
    void set_mail(std::optional<mail::MailState> mail);
    void set_has_new_mail(bool waiting);
    // The letters whose text was read (each index once), in call order; the list is left empty.
    std::vector<uint32_t> take_mail_opens();
    // The inbox requests in call order, each with the letter its index named at the call; the list
    // is left empty.
    std::vector<uint32_t> take_mail_take_items();
    std::vector<uint32_t> take_mail_take_money();
    std::vector<uint32_t> take_mail_deletes();
    std::vector<uint32_t> take_mail_returns();
    std::vector<uint32_t> take_mail_take_texts();
    // Whether CheckInbox (CloseMail) ran since the last take; the flag is cleared.
    bool take_mail_check_inbox();
    bool take_mail_close();
    // The letter SendMail left, with the compose state as it stands now, unchecked: a change since
    // SendMail goes out too, and the server's answer frees the compose panel. The state stays.
    std::optional<mail::MailSendRequest> take_mail_send();
    // Puts an item into the attachment slot (none empties it) without any event.
    void set_send_mail_item(std::optional<cursor::CursorItem> item);
    // Discards the attachment, queueing "MAIL_SEND_INFO_UPDATE"; nothing without one.
    void drop_send_mail_item();
    // Clear the compose state, then fire at once the attachment's "ITEM_LOCK_CHANGED" and (only the
    // first) "SEND_MAIL_MONEY_CHANGED", "SEND_MAIL_COD_CHANGED" and "MAIL_SEND_SUCCESS".
    void reset_compose_tab();
    void reset_compose_tab_silently();
    // The stationery and package choices in display order; the selections stay.
    void set_mail_stationeries(std::vector<mail::StationeryView> rows);
    void set_mail_packages(std::vector<mail::PackageView> rows);

    // ---- the trainer window, gossip and the flight map (script/trainer, gossip, taxi) ----
    // The trainer is stored with set_trainer above. When a trainer window opens, before its first
    // list: the available filter on, the unavailable one on except at a talent trainer (kind 1),
    // the used one on only there; no collapsed headers, no selection.
    void reset_trainer_list_state(uint32_t kind);
    // The open gossip menu and the open flight map (none: closed), replaced whole; the on-flight
    // flag. None fires an event or touches the requests.
    void set_gossip(std::optional<gossip::GossipMenu> menu);
    void set_taxi(std::optional<taxi::TaxiUiState> state);
    void set_on_taxi(bool on_taxi);
    // Each take hands over what scripts asked for since the last take, in call order, and leaves
    // the list empty or the flag false.
    std::vector<uint32_t> take_trainer_buys();  // spell ids, duplicates kept
    bool take_trainer_close();
    std::vector<uint32_t> take_gossip_selects();        // option numbers, unchecked
    std::vector<uint32_t> take_gossip_quest_selects();  // 1-based positions in the whole quest list
    bool take_gossip_close();
    std::vector<uint64_t> take_taxi_node();  // node numbers, unchecked
    bool take_taxi_close();

    // ---- the reader window of readable items and letters (script/item_text) ----
    // The open text (none: closed), stored without an event; the game side fires the reader's events.
    void set_item_text(std::optional<item_text::ItemTextState> state);
    // Whether CloseItemText ran since the last take; the flag is cleared.
    bool take_item_text_close();
    // The page turns asked for (-1 back, +1 forward), in call order; the list is left empty.
    std::vector<int32_t> take_item_text_page_turns();

    // ---- spell tooltips; spellbook, shapeshift, pet-bar, action-bar and macro snapshots ----
    // Stores a spell's view for the player's book or the pet's, and refills every tooltip still
    // waiting for it unchanged; the refills' errors are recorded, not returned.
    void set_spell_tooltip(uint32_t spell_id, tooltip_spell::SpellTooltipView view);
    void set_pet_spell_tooltip(uint32_t spell_id, tooltip_spell::SpellTooltipView view);
    void store_spell_view(bool pet_book, uint32_t spell_id, tooltip_spell::SpellTooltipView view);
    // The spells the interface may show from its snapshots, per book (duplicates kept).
    [[nodiscard]] std::vector<uint32_t> spell_tooltip_subjects();
    [[nodiscard]] std::vector<uint32_t> pet_spell_tooltip_subjects();
    // The ids tooltips looked up and missed, per book, in no particular order; the set is left empty.
    std::vector<uint32_t> take_spell_tooltip_asks();
    std::vector<uint32_t> take_pet_spell_tooltip_asks();

    // ---- the spellbook, casting and macros (script/spellbook, script/macros) ----
    // The books are replaced whole and fire nothing; `spellbook` copies the player's tabs and
    // slots (never the pet's), for the game side to bind macro spells again.
    void set_spellbook(spellbook::SpellBookState book);
    void set_pet_book(spellbook::PetBookState book);
    [[nodiscard]] std::pair<std::vector<spellbook::SpellTabView>, std::vector<spellbook::SpellSlotView>> spellbook();
    // Whether the player is casting: SpellStopCasting queues its stop only then.
    void set_casting(bool casting);
    // ToggleSpellAutocast's spell ids in call order; the queue is left empty.
    std::vector<uint32_t> take_pet_spell_autocasts();
    // The macro lists replace both lists, clear the dirty mark and raise the generation; the
    // generation moves with every change of the lists, the dirty mark with every script edit.
    void set_macros(macros::MacroState state);
    void set_macro_icons(std::vector<std::string> icons);
    [[nodiscard]] uint64_t macros_generation();
    bool take_macros_dirty();
    void set_macro_bindings(std::map<uint32_t, macros::MacroBinding> bindings);
    // Copies of the account list and the character list.
    [[nodiscard]] std::pair<std::vector<macros::MacroView>, std::vector<macros::MacroView>> macros();

    // ---- world tooltips; inspection, dress-up, helm and cloak, weapon enchants ----
    // The game side's mouse-over drives the frame named GameTooltip (script/tooltip_unit): the unit
    // a token names, a hovered game object (its name in gold, then each line in its tint; at the
    // cursor when one is given), a minimap blip. Each answers whether it filled the tooltip; errors
    // go to the script error list. Without GameTooltip (or UIParent where it anchors) nothing happens.
    bool world_tooltip_unit(std::string_view token);
    bool world_tooltip_gameobject(std::string_view name,
                                  const std::vector<std::pair<std::string, tooltip_unit::TooltipTint>>& lines,
                                  std::optional<std::pair<float, float>> cursor);
    bool minimap_tooltip(std::string_view text, float x, float y, bool dimmed);
    // Whether GameTooltip shows the world mouse-over.
    bool world_tooltip_up();
    // Starts the world tooltip's fade-out unless one is running.
    void world_tooltip_fade();
    // Pins the world tooltip at the cursor position in UIParent's coordinates.
    void world_tooltip_move(float x, float y);

    // Inspection (script/examine): the inspected player's equipment (none clears it), the GUIDs the
    // unit tokens name (for the reach the game side measures), the reach of each, the tokens
    // NotifyInspect queued (the queue is left empty) and whether ClearInspectPlayer ran (reset).
    void set_inspect(std::optional<char_stats::InspectView> view);
    std::vector<uint64_t> held_unit_guids();
    void set_unit_reach(std::map<uint64_t, inspect::UnitReach> reach);
    std::vector<std::string> take_inspect_notifies();
    bool take_inspect_clear();
    // Helm and cloak (script/worn_display): the shown flags as the server reports them, the flags as
    // scripts see them (helm, cloak), and the toggles scripts asked for (the queue is left empty).
    void set_worn_display(bool helm_shown, bool cloak_shown);
    std::pair<bool, bool> worn_display();
    std::vector<worn_display::WornDisplay> take_worn_display_toggles();
    // The dressing room's requests, oldest first (script/dressup); the queue is left empty.
    std::vector<dressup::DressupIntent> take_dressup_intents();
    // The temporary enchantments of the main and the off hand (none: no enchantment).
    void set_weapon_enchants(std::optional<weapon_enchant::WeaponEnchant> main_hand,
                             std::optional<weapon_enchant::WeaponEnchant> off_hand);

    // ---- combat statistics, inventory slots, alerts and repair costs (script/char_stats) ----
    // Replace the stored records (none clears one); fire nothing.
    void set_player_combat_stats(std::optional<char_stats::UnitCombatStats> stats);
    void set_pet_combat_stats(std::optional<char_stats::UnitCombatStats> stats);
    // Replaces the player's slots 0-23, recomputes the inventory alerts and then fires
    // "UPDATE_INVENTORY_ALERTS" (on every call, changed or not).
    void set_inventory_slots(char_stats::EquipmentSlots slots);
    // Replaces the bank bag slots 64-69; fires nothing.
    void set_bank_bag_slots(char_stats::BankBagSlots slots);
    // The worn slot ids the repair cursor queued, oldest first; the list is left empty.
    std::vector<uint32_t> take_inventory_repairs();
    // (take_inventory_uses, with the other selective takes above, serves the inventory uses.)

    // ---- reputation, skill lines, honour and PvP (script/reputation, skills, pvp) ----

    // Stores the reputation snapshot: regroups it, keeps the selection while its faction is still
    // among the entries, and starts with every group expanded but the inactive one. No event.
    void set_reputation(reputation::ReputationState state);
    // The at-war, inactive and watch changes in the order queued; the list is left empty.
    std::vector<std::variant<reputation::AtWarSend, reputation::InactiveSend, reputation::WatchSend>>
    take_reputation_sends();
    // Stores the skill-line snapshot: regroups it, expands every group, keeps the selection while
    // its line is still among the entries. No event.
    void set_skills(skills::SkillsState state);
    // The skill line ids AbandonSkill queued, in order; the list is left empty.
    std::vector<uint32_t> take_skill_abandons();
    // Replaces the player's honour snapshot.
    void set_honor(std::optional<pvp::HonorStats> stats);
    // Replaces the inspected player's honour snapshot (none removes it); the request is answered.
    void set_inspect_honor(std::optional<pvp::InspectHonorStats> stats);
    // Counts one PvP flag toggle, as TogglePVP does.
    void queue_pvp_toggle();
    // The toggles counted since the last take; one toggle request goes out per count.
    uint32_t take_pvp_toggles();
    // The inspect-honour requests since the last take; above 0 asks the server once.
    uint32_t take_inspect_honor_requests();
    // The rank title for a chat line: the female form first when `female`, else the plain one.
    std::optional<std::string> pvp_rank_title(uint8_t rank, uint8_t team, bool female);

    // ---- the battleground queue, scoreboard and map markers (script/battlefield_queue, _score,
    // _positions) ----
    // None of these fires an event or compares with what is stored; the game side fires the list's
    // show and close events, the score update and the map name update itself.
    // The battlemaster's offer, replaced whole; the selection stays as it was.
    void set_battlefield_list(battlefield_queue::BattlefieldListView list);
    // The three queue slots (1 to 3) and the milliseconds until the current instance closes (0: not known).
    void set_battlefield_queue(std::array<battlefield_queue::BattlefieldQueueSlot, 3> slots,
                               uint32_t instance_expiration_ms);
    // Clears the selected instance, as on entering the world.
    void reset_battlefield_selection();
    // JoinBattlefield's requests and ShowBattlefieldList's map ids, in call order; each list is left empty.
    std::vector<battlefield_queue::BattlefieldJoinRequest> take_battlefield_join_requests();
    std::vector<uint32_t> take_battlefield_list_requests();
    // The scoreboard's rows, columns and winner, replaced whole and ordered by the interface's
    // current faction filter.
    void set_battlefield_scores(battlefield_score::BattlefieldScores scores);
    void set_battlefield_run_time_ms(uint32_t run_time_ms);
    // The counts of score refreshes and of leaves asked for since the last take; each is reset to 0.
    uint32_t take_battlefield_score_requests();
    uint32_t take_battlefield_leave_requests();
    // The team-mates' and the flag's markers on the displayed zone and the map icon scale, together.
    void set_battlefield_positions(std::vector<battlefield_positions::BattlefieldPositionView> team,
                                   std::optional<battlefield_positions::BattlefieldPositionView> flag,
                                   float map_icon_scale);
    // The count of position refreshes asked for since the last take; reset to 0.
    uint32_t take_battlefield_position_requests();

    // ---- stance bar, pet bar and pet, stable, talents, camera views, tutorials, screenshots ----
    // (script/shapeshift, pet, stable, talent, camera_view, tutorial, screenshot.) The stance and pet
    // casts and the pet orders are taken with the selective takes above. Each set_ replaces what it
    // stores and fires nothing; each take_ hands over in call order and leaves its queue empty.
    void set_shapeshift_forms(std::vector<shapeshift::ShapeshiftFormView> forms);
    void set_pet_menu(bool can_abandon, bool can_rename);
    void set_pet_stats(bool has_pet_ui, pet::PetStats stats);
    // Script-clock seconds at which a temporary pet goes; none for a permanent pet or none at all.
    void set_pet_expiry(std::optional<double> expiry);
    void set_pet_actions(bool has_action_bar, bool actions_usable, bool can_rearrange,
                         std::vector<pet::PetActionView> slots);
    // The player-control flag HasFullControl answers (true until stored otherwise).
    void set_player_control(bool full);
    std::vector<std::string> take_pet_renames();
    // (abandons, dismisses) since the last take.
    std::pair<uint32_t, uint32_t> take_pet_gives_up();
    // The pet-bar writes of the cursor: per write (other slot, displaced value) before (slot, value)
    // when two slots exchanged, slots from 0.
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> take_pet_set_actions();
    uint32_t take_pet_stop_attacks();
    std::vector<uint32_t> take_pet_autocast_toggles();
    // The stable master window (none: closed); storing resets the selection.
    void set_stable(std::optional<stable::StableState> state);
    // The selected slot: 0 the current pet, 1 or 2 a stable slot, -1 none.
    int32_t stable_selection();
    bool take_stable_close();
    std::vector<stable::StableIntent> take_stable_intents();
    void set_talents(talent::TalentUiState state);
    // (tab, talent) pairs, 1-based as the script passed them.
    std::vector<std::pair<uint32_t, uint32_t>> take_talent_learns();
    void set_talent_master_pending(bool pending);
    uint32_t take_talent_wipe_confirms();
    std::vector<camera_view::CameraViewRequest> take_camera_view_requests();
    // One bit per tutorial: bit i (byte i / 8, bit i % 8 from the lowest) is tutorial i + 1; none clears it.
    void set_tutorial_bank(std::optional<std::vector<uint8_t>> bank);
    // Bit numbers (tutorial - 1), oldest first.
    std::vector<uint32_t> take_tutorial_flag_requests();
    uint32_t take_tutorial_clears();
    uint32_t take_tutorial_resets();
    uint32_t take_screenshot_asks();

    // ---- the guild charter and the tabard designer (script/petition, script/tabard) ----
    // The charter snapshot, replaced whole; fires nothing and leaves the requests alone.
    void set_petition(petition::PetitionState state);
    // The charter verbs in call order; the queue is left empty.
    std::vector<petition::PetitionRequest> take_petition_requests();
    // Removes every queued registrar and charter close request (when the game side opens one of the
    // windows); the other requests stay in their order.
    void drop_petition_close_intents();

    // ---- zone texts, instances and world states (script/zone_text, instance, worldstate) ----
    // The zone texts, replaced whole; fires nothing (the area feed fires the zone events).
    void set_zone_texts(zone_text::ZoneTexts texts);
    // The current map's instance type (none or 0: no instance) and whether resets may be offered;
    // both fire nothing.
    void set_instance_type(std::optional<uint32_t> type);
    void set_can_reset_instances(bool can_reset);
    // ResetInstances calls since the last take; the count is reset.
    uint32_t take_reset_instance_asks();
    // The world-state rows: a list equal to the stored one changes nothing; any other replaces it
    // and queues "UPDATE_WORLD_STATES" for the next tick.
    void set_world_state_ui(std::vector<worldstate::WorldStateUiView> rows);
    // The guild's emblem and whether a save is pending, replaced whole; fires nothing.
    void set_tabard_host(tabard::TabardHost host);
    // The design most recently stored for any tabard model frame; none before the first.
    [[nodiscard]] std::optional<tabard::EmblemDesign> tabard_design() const;
    // The designer's requests, oldest first; the queue is left empty.
    std::vector<tabard::TabardIntent> take_tabard_intents();

    // ---- friends, ignores, who results and looking for group (script/social) ----
    // The snapshot, replaced whole with its who order; fires nothing and leaves the requests and the
    // looking-for-group entries alone.
    void set_social(social::SocialState state);
    // The social verbs in call order; the queue is left empty.
    std::vector<social::SocialRequest> take_social_requests();

    // ---- quest-giver and quest-log requests, NPC confirmation dialogs (script/quest, quest_log,
    // binder, dialog_verbs) ----
    // Each take hands over what was queued since the last one, in call order, and leaves it empty
    // (a count 0). The dialog and the log are stored with set_quest and set_quest_log above.
    std::vector<quest::QuestAction> take_quest_actions();
    std::vector<quest::QuestSelect> take_quest_selects();
    uint32_t take_quest_confirms();
    // A copy of the watched quest ids, oldest first.
    [[nodiscard]] std::vector<uint32_t> quest_log_watched() const;
    // The server's Unix time in seconds, for the quest timers.
    void set_server_unix_time(double seconds);
    std::vector<uint32_t> take_quest_log_pushes();
    std::vector<uint32_t> take_quest_log_abandons();
    std::vector<quest::QuestHeaderToggle> take_quest_log_collapses();
    void set_binder_pending(bool pending);
    uint32_t take_binder_confirms();
    // The meeting stone queue: status 0 is not queued; fire "MEETINGSTONE_CHANGED" after it.
    void set_meeting_stone(uint32_t status, std::optional<std::string> text);
    uint32_t take_meeting_stone_cancels();
    void set_area_spirit_healer(bool in_range, uint32_t seconds);
    uint32_t take_area_spirit_accepts();
    void set_instance_boot_secs(uint32_t seconds);
    void set_pet_untrainer_pending(bool pending);
    uint32_t take_pet_unlearn_confirms();
    // (battleground queue 1-3, accept) pairs.
    std::vector<std::pair<uint8_t, bool>> take_battlefield_port_requests();

    // ---- the guild (script/guild) ----
    // Replaces the guild snapshot whole; fires nothing and leaves the rank editor and the queue alone.
    void set_guild(guild::GuildState state);
    // The guild requests in call order; the queue is left empty.
    std::vector<guild::GuildRequest> take_guild_requests();
    // Appends a request behind the queued ones, as if a guild function had made it.
    void queue_guild_request(guild::GuildRequest request);

private:
    UiScript(std::unique_ptr<host::LuaState> state, uint64_t session);

    std::unique_ptr<host::LuaState> state_;
    std::shared_ptr<const input::Routes> input_routes_;
    uint64_t session_ = 0;
};

}  // namespace quarnel_ui::script
