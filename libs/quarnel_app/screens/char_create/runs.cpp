/*
 * Lets environment variables drive the creation screen through the same selection and preview that
 * a player changes. The text of the pick and dial variables is split into optional numbers, shaped
 * into a Pick, and applied to CreateSelection with the catalog setting the limits. The order
 * matters there: the race decides which classes are allowed, and race and gender decide how far
 * the dials go. The debug functions are called again and again and keep a per-function `done`
 * flag, so their action happens once.
 */
#include "quarnel_app/screens/char_create/runs.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/screens/char_select/runs.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::char_create::runs {

namespace {

namespace booth = portrait::glue_booth;

// Null when the resource is absent. Callers pass the pointer on unchecked to the clamp, class and
// look-count helpers.
const Catalog* catalog_of(const engine::Option<engine::Res<entities::CharCreate>>& c) {
    return c ? &(*c)->catalog : nullptr;
}

// Accepts "7", "+7" and "007" as 7; "-1", "+" and "256" give no number.
std::optional<uint8_t> number_field(std::string_view field) {
    std::string_view s = cvars::trim(field);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    unsigned v = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + unsigned(c - '0');
        // Tested after every digit, so v never exceeds 2559 and a very long field cannot overflow
        // it.
        if (v > 255) return std::nullopt;
    }
    return uint8_t(v);
}

std::string look_list(const std::array<uint8_t, kDialCount>& look) {
    std::string out = "[";
    for (size_t i = 0; i < look.size(); ++i) out += fmt::format("{}{}", i ? ", " : "", look[i]);
    return out + "]";
}

// The first frame that sees the variable starts the wait; whether `wait` seconds have passed since.
bool waited(TimedRun& run, float now, float wait) {
    // The start time is stored once and then kept: first seen at 12.0 with a wait of 5, the result
    // turns true from 17.0.
    if (!run.seen) run.seen = now;
    return now - *run.seen >= wait;
}

}  // namespace

// Unreadable fields keep their place, so positions stay meaningful: "3,,x" gives 3, none, none. A
// trailing comma adds one more empty entry.
std::vector<std::optional<uint8_t>> number_fields(std::string_view value) {
    std::vector<std::optional<uint8_t>> out;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        out.push_back(number_field(value.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

Pick read_pick(const std::vector<std::optional<uint8_t>>& fields) {
    // A short list reads like one with unreadable fields at the end, so "5" alone is a full pick
    // with defaults.
    auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::nullopt; };
    Pick p;
    // "5,1,4" gives race 5, gender 1, class 4; "0,2" gives race 1, gender 1 and no class.
    if (field(0).value_or(0) != 0) p.race = *field(0);
    p.gender = field(1).value_or(0) != 0 ? 1 : 0;
    p.class_id = field(2);
    return p;
}

void apply_pick(CreateSelection& s, const Catalog* catalog, const Pick& pick) {
    s.race = pick.race;
    s.gender = pick.gender;
    // The clamp must come before the class test below, which uses the race left in the selection
    // and not the one in the pick.
    s.clamp(catalog);
    if (!pick.class_id) return;
    const std::vector<uint8_t> classes = race_classes(catalog, s.race);
    if (std::find(classes.begin(), classes.end(), *pick.class_id) != classes.end()) {
        s.class_id = *pick.class_id;
        return;
    }
    engine::log::warn("char create: pick instrument class {} invalid for race {} — keeping {}", *pick.class_id, s.race,
                      s.class_id);
}

// Call after apply_pick, because the counts are looked up for the selection's current race and
// gender.
void apply_dials(CreateSelection& s, const Catalog* catalog, const std::vector<std::optional<uint8_t>>& fields) {
    const std::array<uint8_t, kDialCount> counts = look_counts(catalog, s.race, s.gender);
    for (size_t i = 0; i < std::min(fields.size(), kDialCount); ++i) {
        if (!fields[i]) continue;
        const uint8_t v = *fields[i];
        // A count of 0 is treated as 1; otherwise c - 1 below would go negative and wrap. With a
        // count of 5, a value of 9 becomes 4.
        const uint8_t c = std::max<uint8_t>(counts[i], 1);
        if (v >= c)
            engine::log::warn("char create: dial {} value {} past the range ({}) for race {} sex {} — clamped", i, v, c,
                              s.race, s.gender);
        s.look[i] = std::min<uint8_t>(v, c - 1);
    }
}

void debug_enter(engine::Local<RunDone> run, engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                 engine::ResMut<engine::NextState<char_select::ClientState>> next,
                 engine::Option<engine::Res<engine::FrameTime>> clock) {
    if (run->done) return;
    if (!quarnel_app::switches::charcreate_shot.var()) {
        run->done = true;
        return;
    }
    // This return and the next leave `done` unset, so the move is tried again on later frames
    // until the clock and the state allow it.
    if (!clock || (*clock)->elapsed_secs() <= kEnterAfter) return;
    if (!state || (*state)->current != char_select::ClientState::CharSelect) return;
    next->set(char_select::ClientState::CharCreate);
    run->done = true;
}

void debug_pick(engine::Local<RunDone> run, engine::ResMut<CreateSelection> selection,
                engine::Option<engine::Res<entities::CharCreate>> catalog,
                engine::Option<engine::ResMut<booth::GluePreview>> preview) {
    if (run->done) return;
    // Set before anything is read, so this is a single attempt: a catalog or preview absent on
    // this call is not waited for. enter_create resets the selection, so a pick lasts only if it
    // is applied after that.
    run->done = true;
    const std::optional<std::string> pick = quarnel_app::switches::charcreate_pick.var();
    // Without a pick the dials variable is never read.
    if (!pick) return;
    const Catalog* cat = catalog_of(catalog);
    CreateSelection& s = selection.edit();
    apply_pick(s, cat, read_pick(number_fields(*pick)));
    if (const std::optional<std::string> dials = quarnel_app::switches::charcreate_dials.var())
        apply_dials(s, cat, number_fields(*dials));
    if (preview) {
        booth::GluePreview& p = (*preview).edit();
        // Taken from the selection after clamping, so the preview shows what was accepted and not
        // what was asked for.
        p.scene = booth::RaceScene{s.race};
        p.look = s.create_look();
    }
    engine::log::info("char create: pick instrument set race {} sex {} class {} dials {}", s.race, s.gender, s.class_id,
                      look_list(s.look));
}

void debug_shot(engine::Local<TimedRun> run, engine::Commands commands, engine::Res<engine::FrameTime> clock) {
    if (run->done) return;
    const std::optional<std::string> out = quarnel_app::switches::charcreate_shot_out.var();
    if (!out) {
        run->done = true;
        return;
    }
    // Reached only with the variable set, so the wait counts from the first call that saw it.
    if (!waited(*run, clock->elapsed_secs(), kShotAfter)) return;
    screenshot::capture_primary_to(commands, *out, {}, "char create");
    engine::log::info("char create: shot instrument writing {}", *out);
    run->done = true;
}

void debug_auto_create(engine::Local<TimedRun> run, AutoCreateParts parts, engine::Res<engine::FrameTime> clock) {
    if (run->done) return;
    const std::optional<std::string> name = quarnel_app::switches::charcreate_name.var();
    if (!name) {
        run->done = true;
        return;
    }
    if (!waited(*run, clock->elapsed_secs(), kCreateAfter)) return;
    // Set before the request goes out, so a create is attempted at most once, whatever becomes of
    // the send. With the picture also requested and both waits begun on the same frame, the
    // picture is due a second earlier.
    run->done = true;
    CreateSelection& s = parts.selection.edit();
    s.name_box.set_text(*name);
    s.pending = 1;
    if (parts.pick) (void)(*parts.pick).bypass_change_detection().tx.try_send(create_request(s));
    engine::log::info("char create: auto-create fired for {}", engine::log::quoted(*name));
}

}  // namespace quarnel_app::char_create::runs
