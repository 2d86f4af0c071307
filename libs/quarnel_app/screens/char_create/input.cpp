/*
 * Turns the frame's clicks and keys into changes of one shared CreateSelection, and the server's
 * answer into a return to the character list or a status text. create_input is the hub:
 * apply_action edits the selection and reports the rest as an ActionOutcome, which create_input
 * merges and carries out. The selection's pending flag links the two ends, as accept raises it and
 * create_result lowers it. rotate_model works apart from this and changes only the preview's yaw.
 */
#include "quarnel_app/screens/char_create/input.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::char_create {

using engine::platform::KeyCode;
namespace booth = portrait::glue_booth;

namespace {

constexpr std::string_view kClassSound = "gsCharacterCreationClass";
constexpr std::string_view kLookSound = "gsCharacterCreationLook";
constexpr std::string_view kCancelSound = "gsCharacterCreationCancel";
constexpr std::string_view kCreateSound = "gsCharacterCreationCreateChar";

const Catalog* catalog_or_none(const engine::Option<engine::Res<entities::CharCreate>>& c) {
    return c ? &(*c)->catalog : nullptr;
}

void play_kit(engine::MessageWriter<sound::glue::GlueSound>& sounds, std::string_view kit) {
    sounds.write(sound::glue::GlueSound{std::string(kit)});
}

// Writes the first status line's text, marking it changed only when it differs.
void show_status(StatusLines& status, std::string text) {
    for (auto [line] : status) {
        engine::Text wanted = engine::Text::plain(std::move(text));
        // Carries the shown colour over, so a line with a colour of its own neither loses it nor
        // counts as changed because of it.
        if (!line->spans.empty()) wanted.spans[0].colour = line->spans[0].colour;
        line.set_if_neq(wanted);
        return;
    }
}

ActionOutcome choose_race(CreateSelection& s, const Catalog* catalog, uint8_t race) {
    ActionOutcome o{kClassSound};
    // Choosing the current race again still plays the sound but keeps the class, the look and the
    // preview's yaw.
    if (race == s.race) return o;
    s.race = race;
    // The old class may not be open to the new race, so the race's first class replaces it before
    // clamp sees the pair.
    s.class_id = first_class(catalog, race);
    s.clamp(catalog);
    o.preview_dirty = o.reset_yaw = true;
    return o;
}

ActionOutcome choose_gender(CreateSelection& s, const Catalog* catalog, uint8_t gender) {
    ActionOutcome o{kClassSound};
    if (gender == s.gender) return o;
    s.gender = gender;
    s.clamp(catalog);
    o.preview_dirty = true;
    return o;
}

ActionOutcome choose_class(CreateSelection& s, const Catalog* catalog, uint8_t slot) {
    const std::vector<uint8_t> list = race_classes(catalog, s.race);
    // The action carries a position in the race's class list, not a class id. With a list of {1,
    // 4, 8}, slot 1 picks class 4, while slot 3 changes nothing and plays no sound.
    if (slot >= list.size()) return {};
    ActionOutcome o{kClassSound};
    if (list[slot] == s.class_id) return o;
    s.class_id = list[slot];
    o.preview_dirty = true;
    return o;
}

ActionOutcome turn_dial(CreateSelection& s, const Catalog* catalog, uint8_t dial, int8_t step) {
    // A dial number past the end acts on the last dial instead of indexing outside the look: if
    // there were 5 dials, dial 9 would give index 4.
    const size_t i = std::min<size_t>(dial, kDialCount - 1);
    s.look[i] = step_dial(s.look[i], step, look_counts(catalog, s.race, s.gender)[i]);
    // The values are positional: sound, accept, back, preview_dirty. reset_yaw keeps its default
    // of false, so the model stays turned as the player left it.
    return {kLookSound, false, false, true};
}

ActionOutcome randomize(CreateSelection& s, const Catalog* catalog, uint64_t& state) {
    s.look = random_look(state, look_counts(catalog, s.race, s.gender));
    return {kLookSound, false, false, true};
}

// Hands the name box's typing keys of the frame to the text feeder, letters only.
void feed_name(CreateInputs& in, CreateSelection& s, CreateInputMemo& memo) {
    if (in.keys.is_empty()) return;
    const textinput::KeyFeed feed =
        textinput::key_feed(in.input ? &(*in.input)->keys : nullptr, in.names ? &**in.names : nullptr,
                            in.clipboard ? &(*in.clipboard).edit() : nullptr, memo.no_clipboard);
    for (const engine::platform::KeyboardInput* key : in.keys.read()) {
        // Releases arrive as messages too; without this check a key would be fed once going down
        // and again coming up.
        if (!key->pressed) continue;
        (void)textinput::feed_key(s.name_box, *key, feed.mods, feed.names, feed.clipboard,
                                  textinput::CharFilter::letters());
    }
}

void blink_caret(textinput::EditBoxState& box, float dt) {
    box.blink_timer += dt;
    if (box.blink_timer <= kNameBlinkSeconds) return;
    box.caret_shown = !box.caret_shown;
    // Starting again from zero drops any overshoot, so one long frame flips the caret once rather
    // than several times.
    box.blink_timer = 0;
}

void go_back(CreateOutputs& out) {
    play_kit(out.sounds, kCancelSound);
    out.next->set(char_select::ClientState::CharSelect);
}

// Sends the create request unless one is on its way; a request the network thread does not take
// is dropped and stays pending.
void accept(CreateInputs& in, CreateOutputs& out, CreateSelection& s) {
    if (s.pending) return;
    // Raised before the send, so a second click or Enter stops at the check above, without a sound
    // or another request, until create_result clears it.
    s.pending = 1;
    play_kit(out.sounds, kCreateSound);
    if (in.pick) (void)(*in.pick).bypass_change_detection().tx.try_send(create_request(s));
}

void point_preview(booth::GluePreview& p, const CreateSelection& s) {
    p.scene = booth::RaceScene{s.race};
    p.look = s.create_look();
}

}  // namespace

ActionOutcome apply_action(CreateSelection& s, const Catalog* catalog, const CreateAction& action,
                           uint64_t& random_state) {
    switch (action.kind) {
        case CreateAction::Race: return choose_race(s, catalog, action.a);
        case CreateAction::Gender: return choose_gender(s, catalog, action.a);
        case CreateAction::Class: return choose_class(s, catalog, action.a);
        case CreateAction::Dial: return turn_dial(s, catalog, action.a, action.b);
        case CreateAction::Randomize: return randomize(s, catalog, random_state);
        // No sound is named here because accept plays it itself, and only after its pending check
        // has passed.
        case CreateAction::Accept: return {{}, true};
        case CreateAction::Back: return {{}, false, true};  // go_back plays its sound
        default: return {};
    }
}

float model_turn(CreateAction::Kind kind, float dt, float dx, std::optional<float> window_height) {
    switch (kind) {
        // Scaling by the frame time makes the turn independent of the frame rate: half a second of
        // holding gives about 1.047 radians, or 60 degrees, in this case to the negative side.
        case CreateAction::RotateLeft: return -kRotateSpeed * dt;
        case CreateAction::RotateRight: return kRotateSpeed * dt;
        case CreateAction::ModelDrag: {
            if (dx == 0) return 0;
            // The floor of 1 keeps the division below valid when the window reports a height of
            // zero.
            const float h = std::max(window_height.value_or(kDragReferenceHeight), 1.0f);
            // The same share of the window's height gives the same turn at any size. A drag of 10
            // pixels in a window 1536 high counts as 10 × 768 / 1536 = 5 reference pixels, which
            // is 3 degrees.
            return dx * (kDragReferenceHeight / h) * kDragTurn;
        }
        default: return 0;
    }
}

void create_input(CreateInputs in, CreateOutputs out, engine::Local<CreateInputMemo> memo) {
    CreateSelection& s = out.selection.edit();
    const Catalog* catalog = catalog_or_none(in.catalog);
    blink_caret(s.name_box, in.clock->delta_secs());

    bool accept_wanted = false, back = false, dirty = false, reset_yaw = false;
    if (in.clicks && !(*in.clicks)->entities.empty()) {
        for (auto [e, action] : in.actions) {
            if (!(*in.clicks)->hit(e)) continue;
            const ActionOutcome o = apply_action(s, catalog, action, memo->random_state);
            if (!o.sound.empty()) play_kit(out.sounds, o.sound);
            // Outcomes are merged over all clicked elements, so several clicks in one frame still
            // lead to one accept call and one update of the preview.
            accept_wanted |= o.accept;
            dirty |= o.preview_dirty;
            reset_yaw |= o.reset_yaw;
            if (o.back) go_back(out);
        }
    }
    // Typing is fed before Enter is acted on, so letters that arrive in the same frame as Enter
    // are already in the name when the request is built.
    feed_name(in, s, *memo);

    if (in.input) {
        const auto& keys = (*in.input)->keys;
        accept_wanted |= keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter);
        back = keys.just_pressed(KeyCode::Escape);
    }
    if (back) go_back(out);
    if (accept_wanted) accept(in, out, s);

    // Only clicked actions raise dirty, so typing a name or moving the caret leaves the preview
    // alone.
    if (!dirty || !out.preview) return;
    booth::GluePreview& p = (*out.preview).edit();
    point_preview(p, s);
    if (reset_yaw) p.yaw = kStartYaw;
}

void rotate_model(engine::Query<const CreateAction&, const engine::Interaction&> elements,
                  engine::Option<engine::Res<engine::platform::InputState>> input, engine::Res<engine::FrameTime> clock,
                  engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                  engine::Option<engine::ResMut<booth::GluePreview>> preview) {
    if (!preview) return;
    std::optional<float> height;
    // Stays empty when there is no primary window; model_turn then uses its reference height.
    for (auto [window] : windows) height = window.logical().y;
    const float dx = input ? (*input)->motion.delta.x : 0.0f;
    float turn = 0;
    // Turns add up over the pressed elements, so left and right held together cancel out.
    for (auto [action, interaction] : elements)
        if (interaction == engine::Interaction::Pressed) turn += model_turn(action.kind, clock->delta_secs(), dx, height);
    if (turn != 0) (*preview).edit().yaw += turn;
}

void create_result(engine::MessageReader<net::CharActionResultMessage> results,
                   engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                   engine::ResMut<CreateSelection> selection, engine::ResMut<char_select::Roster> roster,
                   engine::ResMut<engine::NextState<char_select::ClientState>> next, StatusLines status) {
    const glue_strings::GlueStrings* glue = strings ? &**strings : nullptr;
    for (const net::CharActionResultMessage* m : results.read()) {
        // Action 0 is a create; delete results belong to the character list.
        if (m->result.action != 0) continue;
        const uint8_t code = m->result.result;
        // Cleared for failures as well as successes, so the player can correct the selection and
        // send again.
        selection.edit().pending = 0;
        std::string text = create_result_text(glue, code);
        engine::log::info("char create: result 0x{:02x} — {}", code, text);
        if (code != kCreateSuccess) {
            show_status(status, std::move(text));
            continue;
        }
        char_select::Roster& r = roster.edit();
        // The name must be stored before the next call, which takes no argument and looks for the
        // created character by it.
        r.created = selection.get().name_box.text;
        r.select_created_by_name();
        next->set(char_select::ClientState::CharSelect);
    }
}

void refresh_name_box(engine::Res<CreateSelection> selection, NameParts parts) {
    glue::edit_field::paint_glue_field(selection->name_box, true, parts);
}

void reset_selection_on_entry(CreateSelection& selection, const Catalog* catalog, booth::GluePreview* preview) {
    // The reset has to come first, since point_preview copies the race and look out of the
    // selection. It also happens when there is no preview.
    selection.reset(catalog);
    if (!preview) return;
    point_preview(*preview, selection);
    preview->yaw = kStartYaw;
}

}  // namespace quarnel_app::char_create
