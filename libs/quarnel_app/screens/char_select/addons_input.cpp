/*
 * Runs the addon list each frame: it gathers clicks, keys, wheel and drag, applies them to
 * AddonsPanel, and then brings the spawned nodes in line with it. The apply functions change only
 * the panel and its notes, sounds or settings, while drive_addons_panel fixes their order and does
 * the spawning. The link between the two halves is the dirty flag: a change sets it, and the
 * driver answers by despawning the tree and building it again. Confirm and cancel are collected as
 * notes and settled once, after the other input.
 */
#include "quarnel_app/screens/char_select/addons_input.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"

namespace quarnel_app::char_select::addons {

namespace {

using engine::platform::KeyCode;
using Tag = AddonsAction::Tag;

void despawn_tree(engine::Commands& commands, engine::Entity root) {
    auto tree = commands.entity(root);
    engine::despawn_recursive(tree);
}

// The thumb's top inside the band as a fraction of the band's height.
float thumb_fraction(const AddonsPanel& panel) { return thumb_top(panel.scroll, panel.rows.size()) / kBandHeight; }

// The check box `kind` (with the row) that a hovered or pressed node asks for; none for a box that
// is not partly checked and for no such node.
struct WantedTip {
    TooltipKind kind;
    uint32_t row;
    // Lets the driver compare the wanted tip with the one on show and leave it standing when they
    // match.
    bool operator==(const WantedTip&) const = default;
};

}  // namespace

float panel_scale(const engine::platform::Window* primary) {
    return glue::dialog::dialog_scale(primary);
}

// A setting that is absent counts as on, so the first flip writes "0". After that a numeric zero
// gives "1", and anything else, text that is no number included, gives "0".
std::string flipped_version_value(const std::optional<std::string>& current) {
    if (!current) return "0";
    const std::optional<float> v = cvars::parse_number(*current);
    return v && *v == 0.0f ? "1" : "0";
}

void scroll_by(AddonsPanel& panel, int delta) {
    const int64_t top = max_scroll(panel.rows.size());
    // Computed in signed 64 bits because scroll is unsigned: from 0, a delta of -1 gives -1 and
    // clamps to 0, where uint32_t would wrap to a huge row.
    const int64_t moved = std::clamp<int64_t>(int64_t(panel.scroll) + delta, 0, top);
    // Scrolling against either end leaves dirty unset and so causes no rebuild.
    if (moved == int64_t(panel.scroll)) return;
    panel.scroll = uint32_t(moved);
    panel.dirty = true;
}

void apply_click(AddonsPanel& panel, const AddonsAction& action, cvars::Cvars* settings, ClickNotes& notes,
                 std::vector<sound::glue::GlueSound>& sounds) {
    switch (action.tag) {
        case Tag::Pick:
            sounds.push_back({std::string(kPickSound)});
            // No reread is needed, since the table already holds a column for each character and
            // the view merely selects among them.
            panel.view = action.view;
            panel.chooser_open = false;
            panel.dirty = true;
            break;
        case Tag::Chooser:
            sounds.push_back({std::string(kPickSound)});
            panel.chooser_open = !panel.chooser_open;
            panel.dirty = true;
            break;
        case Tag::Toggle: panel.toggle(action.row); break;
        case Tag::EnableAll: panel.set_all(true); break;
        case Tag::DisableAll: panel.set_all(false); break;
        // Okay and Cancel are only noted here. Closing at once would empty the rows while the
        // driver is still working through the frame's other input.
        case Tag::Okay: notes.confirm = true; break;
        case Tag::Cancel: notes.cancel = true; break;
        case Tag::ScrollUp: scroll_by(panel, -1); break;
        case Tag::ScrollDown: scroll_by(panel, 1); break;
        case Tag::ForceLoad:
            // The panel's flag follows the interface's copy of the setting, not this write.
            if (settings) (void)settings->write(kVersionSetting, flipped_version_value(settings->get(kVersionSetting)), false);
            break;
        // Neither reacts to a click: row strips serve the tooltip, and the band is handled by
        // apply_drag.
        case Tag::Row:
        case Tag::Band: break;
    }
}

// Only the sign counts, so each wheel event moves one row however large its y is.
void apply_wheel(AddonsPanel& panel, std::span<const engine::platform::MouseWheel> wheels) {
    for (const engine::platform::MouseWheel& w : wheels) {
        if (w.y > 0) scroll_by(panel, -1);
        if (w.y < 0) scroll_by(panel, 1);
    }
}

void apply_drag(AddonsPanel& panel, std::optional<float> pointer, bool held, bool band_pressed) {
    if (!held) {
        panel.drag.reset();
        return;
    }
    // With the button held but no pointer position, the grab is kept and the drag resumes when a
    // position returns.
    if (!pointer) return;
    const float y = *pointer;
    if (band_pressed && !panel.drag) {
        const float f = thumb_fraction(panel);
        const bool on_thumb = f <= y && y <= f + kThumbHeight / kBandHeight;
        // The grab offset is fixed once, at the press. On the thumb it is the distance from the
        // thumb's top, so the thumb does not jump; elsewhere on the band it is half the thumb's
        // height, which centres the thumb under the pointer.
        panel.drag = on_thumb ? y - f : (kThumbHeight / 2) / kBandHeight;
    }
    if (!panel.drag) return;
    // The thumb's top can travel only the band less the thumb's own height, hence the divisor. If
    // the thumb took 0.2 of the band, a pointer at 0.5 with offset 0.1 would give 0.4 / 0.8 = 0.5,
    // and with a maximum scroll of 10 that is row 5.
    const float q = std::clamp((y - *panel.drag) / (1.0f - kThumbHeight / kBandHeight), 0.0f, 1.0f);
    const float wanted = std::round(q * float(max_scroll(panel.rows.size())));
    const uint32_t scroll = wanted > 0 ? uint32_t(wanted) : 0;
    if (scroll == panel.scroll) return;
    panel.scroll = scroll;
    panel.dirty = true;
}

void leave_addons_panel(engine::Commands commands, engine::ResMut<AddonsPanel> panel) {
    // Looks through get() first and takes edit() only when there is something to clear, so an idle
    // panel is not marked as changed.
    const AddonsPanel& seen = panel.get();
    if (!seen.open && !seen.root) return;
    AddonsPanel& p = panel.edit();
    if (p.open) p.close();
    // close() does not touch the spawned tree, so it is removed here, also when the panel was
    // closed earlier and only its nodes remain.
    if (p.root) despawn_tree(commands, *p.root);
    p.root.reset();
    p.tooltip.reset();
    p.drag.reset();
}

// Gives the cursor's height within the node, 0 at its top and 1 at its bottom, after undoing the
// drawn transform if there is one. A node at y 100 with height 400 and a cursor at 300 gives 0.5.
// The result is not clamped, so a cursor beyond the node lies outside 0 to 1; apply_drag clamps
// later.
std::optional<float> band_fraction(glm::dvec2 cursor, const engine::ComputedNode& node,
                                   const engine::UiGlobalTransform* drawn) {
    // Written as a negation so that a NaN height is turned away along with zero and negative ones
    // before the division.
    if (!(node.size.y > 0.0f)) return std::nullopt;
    glm::vec2 at(cursor);
    if (drawn) {
        const std::optional<glm::vec2> layout = drawn->to_layout(at);
        if (!layout) return std::nullopt;
        at = *layout;
    }
    return (at.y - node.position.y) / node.size.y;
}

void drive_addons_panel(engine::Commands commands, engine::ResMut<AddonsPanel> panel_res, AddonsInputs in,
                        AddonsNodes nodes, engine::MessageWriter<sound::glue::GlueSound> sounds) {
    // Read before the closed-list return, so wheel turns made while the list is closed are
    // consumed and do not scroll it on opening.
    std::vector<engine::platform::MouseWheel> wheels;
    for (const engine::platform::MouseWheel* w : in.wheels.read()) wheels.push_back(*w);

    // 1. A closed list leaves nothing behind.
    if (!panel_res.get().open) {
        const AddonsPanel& seen = panel_res.get();
        if (!seen.root && !seen.tooltip && !seen.drag) return;
        AddonsPanel& p = panel_res.edit();
        if (p.root) despawn_tree(commands, *p.root);
        p.root.reset();
        p.tooltip.reset();
        p.drag.reset();
        return;
    }
    AddonsPanel& panel = panel_res.edit();
    const glue_strings::GlueStrings* strings = in.strings ? &**in.strings : nullptr;
    const engine::platform::Window* primary = nullptr;
    // With no window or several, primary stays null: dragging is then off, and the scale is asked
    // for without a window.
    if (in.windows.count() == 1) primary = &std::get<0>(*in.windows.single());

    // 2. Clicks, in the order the nodes are visited.
    ClickNotes notes;
    std::vector<sound::glue::GlueSound> out;
    bool band_pressed = false;
    for (auto [interaction] : nodes.band_changes)
        if (interaction == engine::Interaction::Pressed) band_pressed = true;
    if (in.clicks) {
        for (auto [e, action, interaction] : nodes.actions) {
            (void)interaction;
            // The band is left out because its press is picked up above through band_changes and
            // belongs to the drag.
            if (action.tag == Tag::Band || !(*in.clicks)->hit(e)) continue;
            // Only the version switch writes the settings; a frame without it leaves them unmarked.
            cvars::Cvars* settings = action.tag == Tag::ForceLoad && in.settings ? &(*in.settings).edit() : nullptr;
            apply_click(panel, action, settings, notes, out);
        }
    }

    // 3. Keys.
    if (in.input) {
        const auto& keys = (*in.input)->keys;
        if (keys.just_pressed(KeyCode::Escape)) notes.cancel = true;
        if (keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter)) notes.confirm = true;
    }

    // 4. The wheel, wherever the pointer is.
    apply_wheel(panel, wheels);

    // 5. The band drag.
    const bool held = primary && primary->cursor_physical && in.input &&
                      (*in.input)->mouse.pressed(engine::platform::MouseButton::Left);
    // Stays empty unless the button is held and exactly one band exists. Losing the cursor
    // position makes held false, which ends the drag.
    std::optional<float> pointer;
    if (held && nodes.bands.count() == 1) {
        auto [node, drawn] = *nodes.bands.single();
        pointer = band_fraction(*primary->cursor_physical, node, drawn);
    }
    apply_drag(panel, pointer, held, band_pressed);

    // 6. The force-load box follows the interface's copy of the setting.
    bool check = true;
    if (in.script)
        if (const std::optional<std::string> v = (*in.script)->seam().cvar(kVersionSetting)) check = *v != "0";
    // Compared first, so the rebuild happens on a real change only; the flag feeds the load
    // verdicts as well as the box.
    if (check != panel.check_version) {
        panel.check_version = check;
        panel.dirty = true;
    }

    // 7. Okay wins over Cancel.
    if (notes.confirm || notes.cancel) {
        out.push_back({std::string(notes.confirm ? kOkaySound : kCancelSound)});
        // Must come before close(), which replaces the store with an empty one and would take the
        // edits with it.
        if (notes.confirm) panel.store.save();
        panel.close();
    }
    for (auto& s : out) sounds.write(std::move(s));
    // The nodes are still standing at this point; the closed-list branch at the top despawns them
    // on the next run.
    if (notes.confirm || notes.cancel) return;

    // 8. Rebuild on a changed state or scale.
    const float s = panel_scale(primary);
    if (panel.root && (s != panel.built_scale || panel.dirty)) {
        despawn_tree(commands, *panel.root);
        panel.root.reset();
        // Only the record is dropped, so that a later run spawns a tooltip against the new nodes
        // instead of taking the old one for current.
        panel.tooltip.reset();
    }
    if (!panel.root) {
        panel.root = spawn_panel(commands, *in.art, strings, std::string(kAddonsFont), s, panel);
        panel.built_scale = s;
        // Cleared only after spawning, as the tree now reflects every edit made earlier in this
        // run. The tooltip waits for a later run, when the new nodes can be visited.
        panel.dirty = false;
        return;
    }

    // 9. The tooltip over the first hovered row or partly checked box.
    std::optional<WantedTip> wanted;
    for (auto [e, action, interaction] : nodes.actions) {
        (void)e;
        if (interaction == engine::Interaction::None) continue;
        if (action.tag == Tag::Row) {
            wanted = WantedTip{TooltipKind::Details, action.row};
            break;
        }
        if (action.tag == Tag::Toggle) {
            if (panel.box_state(action.row) == BoxState::Partly) wanted = WantedTip{TooltipKind::PartlyEnabled, action.row};
            // The search ends at the first hovered box even when it is not partly checked, so a
            // fully checked or empty box shows no tooltip.
            break;
        }
    }
    const std::optional<WantedTip> shown =
        panel.tooltip ? std::optional<WantedTip>(WantedTip{panel.tooltip->kind, panel.tooltip->row}) : std::nullopt;
    // Without this test the tooltip would be despawned and spawned again on each frame the pointer
    // rests on a row.
    if (wanted == shown) return;
    if (panel.tooltip) despawn_tree(commands, panel.tooltip->entity);
    panel.tooltip.reset();
    // The old tooltip is already gone here, so moving off the rows ends with none on show.
    if (!wanted || wanted->row >= panel.rows.size()) return;
    std::optional<engine::Entity> strip;
    for (auto [e, action, interaction] : nodes.actions) {
        (void)interaction;
        // Both kinds of tooltip are spawned on the row's strip, so a tip asked for by a check box
        // has to find the strip with the same row number.
        if (action == AddonsAction::row_strip(wanted->row)) strip = e;
    }
    if (!strip) return;
    const bool partly = panel.box_state(wanted->row) == BoxState::Partly;
    const engine::Entity tip = spawn_tooltip(commands, *strip, *in.art, strings, std::string(kAddonsFont),
                                             panel.rows[wanted->row], wanted->kind, partly, s);
    panel.tooltip = AddonsTooltip{wanted->kind, wanted->row, tip};
}

}  // namespace quarnel_app::char_select::addons
