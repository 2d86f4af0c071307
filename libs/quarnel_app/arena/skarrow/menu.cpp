// The start menu's rules: looks, actions, keys, clicks, the pick file, the preview hero and the
// start of a run. The widget tree is in menu_screen.cpp.
#include "quarnel_app/arena/skarrow/menu.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include <fmt/format.h>

#include "engine/ecs/system.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/arena/skarrow/hero.hpp"
#include "quarnel_formats/creatures.hpp"

namespace quarnel_app::skarrow::menu {

namespace detail {

constexpr std::size_t kClasses = data::CLASSES.size();
constexpr std::size_t kZones = data::MAPS.size();
// An index, not a count: DIFFICULTIES needs at least one row, or the subtraction wraps around.
constexpr std::size_t kLastRung = data::DIFFICULTIES.size() - 1;

// The race and sex the look actions keep: those of the chosen look, or sex 0 and no race.
struct Current {
    std::optional<std::uint8_t> race;
    std::uint8_t sex = 0;
};
// Copies the two values out, so they stay usable after set() has replaced the list the look lives
// in.
Current current(const Selection& selection) {
    if (const Look* l = chosen_look(selection)) return {l->race, l->sex};
    return {};
}

// The first class, the chosen one before all others, that offers the race; its look of the
// current sex when it has one.
std::optional<std::pair<std::size_t, std::size_t>> pick_for(const Selection& selection, const AllLooks& looks,
                                                            std::uint8_t race, std::uint8_t sex) {
    // Race counts for more than sex: an exact match is tried first, then any look of that race.
    auto in_class = [&](std::size_t c) -> std::optional<std::size_t> {
        if (c >= looks.size()) return std::nullopt;
        if (auto i = find(looks[c], race, sex)) return i;
        return find(looks[c], race, std::nullopt);
    };
    // Trying the chosen class first means a change of race keeps the class whenever that class
    // offers the race.
    if (selection.class_)
        if (auto i = in_class(*selection.class_)) return std::pair{*selection.class_, *i};
    for (std::size_t c = 0; c < looks.size(); ++c)
        if (auto i = in_class(c)) return std::pair{c, *i};
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> sex_look(const Selection& selection, const AllLooks& looks,
                                                            const Current& now, std::uint8_t sex) {
    if (!selection.class_ || *selection.class_ >= looks.size()) return std::nullopt;
    const auto& list = looks[*selection.class_];
    if (list.empty()) return std::nullopt;
    // A known race must match as well. If the class has no look of that race and sex the result is
    // empty, and act leaves the selection alone.
    const auto i = now.race ? find(list, now.race, sex) : find(list, std::nullopt, sex);
    if (!i) return std::nullopt;
    return std::pair{*selection.class_, *i};
}

std::optional<std::pair<std::size_t, std::size_t>> class_look(const AllLooks& looks, const Current& now, std::size_t n) {
    if (n >= looks.size() || looks[n].empty()) return std::nullopt;
    const auto& list = looks[n];
    std::optional<std::size_t> i;
    if (now.race) {
        // Gives up as little as possible: first race and sex, then the race alone, then the sex
        // alone, and at last the first look of the class.
        i = find(list, now.race, now.sex);
        if (!i) i = find(list, now.race, std::nullopt);
        if (!i) i = find(list, std::nullopt, now.sex);
    } else {
        i = find(list, std::nullopt, std::uint8_t(0));
    }
    // Index 0 is valid as the last resort because empty lists were turned away at the top.
    return std::pair{n, i.value_or(0)};
}

std::optional<std::pair<std::size_t, std::size_t>> random_look(const AllLooks& looks, Rng& rng) {
    std::size_t pairs = 0;
    for (const auto& list : looks) pairs += list.size();
    if (pairs == 0) return std::nullopt;
    // One number runs over the looks of all classes laid end to end, so a class with more looks
    // comes up more often. With lists of 2 and 3 looks, 3 passes the first list, becomes 1 and
    // picks the second look of the second class.
    std::size_t at = std::size_t(rng.next() % pairs);
    for (std::size_t c = 0; c < looks.size(); ++c) {
        if (at < looks[c].size()) return std::pair{c, at};
        at -= looks[c].size();
    }
    return std::nullopt;
}

// The distinct races of a looks list in the order they first appear.
std::vector<std::uint8_t> races_of(std::span<const Look> looks) {
    // Keeps first-seen order, since the Left and Right commands step through the result by
    // position.
    std::vector<std::uint8_t> out;
    for (const Look& l : looks)
        if (std::find(out.begin(), out.end(), l.race) == out.end()) out.push_back(l.race);
    return out;
}

// The pieces are views into the given text, which must outlive them. Runs of white space count as
// one gap, and trailing space adds no empty piece.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i > start) out.push_back(text.substr(start, i - start));
    }
    return out;
}

// An unsigned decimal with an optional leading plus; none for anything else (also past 64 bits).
std::optional<std::uint64_t> number(std::string_view field) {
    // std::from_chars does not accept a plus sign, so it is taken off here.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
    // Checking the end as well turns away text with a tail, such as "12abc", where the digits
    // alone would parse.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return v;
}

std::optional<std::filesystem::path> pick_path() {
    const auto home = local_state::home();
    if (!home) return std::nullopt;
    return *home / kPickFile;
}

bool in_menu(const engine::State<Phase>& phase) { return phase.get() == Phase::Menu; }

}  // namespace detail

// The result is indexed like CLASSES. A class without a known display keeps an empty list, so
// later classes do not shift.
AllLooks all_looks(const quarnel_formats::creatures::CreatureCatalog& catalog) {
    AllLooks out;
    out.reserve(data::CLASSES.size());
    for (const data::ClassDef& row : data::CLASSES) out.push_back(hud::looks_for(row, catalog));
    return out;
}

void set(Selection& selection, const AllLooks& looks, std::size_t class_, std::size_t look) {
    selection.class_ = class_;
    // The list is copied, so the selection does not depend on the caller's AllLooks afterwards.
    // at() throws for a class outside the list.
    selection.looks = looks.at(class_);
    selection.look = look;
    selection.revision += 1;
}

// An empty race or sex matches anything, so with both empty the first look is found, if there is
// one.
std::optional<std::size_t> find(std::span<const Look> looks, std::optional<std::uint8_t> race,
                                std::optional<std::uint8_t> sex) {
    for (std::size_t i = 0; i < looks.size(); ++i)
        if ((!race || looks[i].race == *race) && (!sex || looks[i].sex == *sex)) return i;
    return std::nullopt;
}

// The pointer leads into selection.looks and holds only until that list is replaced. A result
// other than null also proves that class_ and look have values, which callers rely on.
const Look* chosen_look(const Selection& selection) {
    if (!selection.class_ || !selection.look || *selection.look >= selection.looks.size()) return nullptr;
    return &selection.looks[*selection.look];
}

void act(const MenuAction& action, const entities::Creatures* creatures, Selection& selection, Run& run, Rng& rng,
         engine::NextState<Phase>& next) {
    using Kind = MenuAction::Kind;
    AllLooks looks;
    if (creatures) looks = all_looks(creatures->catalog);
    // Read before the switch, because the race and sex to keep are those from before the action.
    const detail::Current now = detail::current(selection);
    std::optional<std::pair<std::size_t, std::size_t>> chosen;
    switch (action.kind) {
        case Kind::Zone:
            // The revision moves only on a real change, so choosing the current zone again does
            // not count as one.
            if (action.index != selection.map) {
                selection.map = action.index;
                selection.revision += 1;
            }
            break;
        case Kind::Rung:
            if (action.index <= detail::kLastRung && action.index != selection.difficulty) {
                selection.difficulty = action.index;
                selection.revision += 1;
            }
            break;
        case Kind::Start:
            // Without a chosen look start_run refuses, and the phase stays on the menu.
            if (hud::start_run(run, selection)) next.set(Phase::Playing);
            break;
        case Kind::Race:
        case Kind::Sex:
        case Kind::Class:
        case Kind::Randomize:
            // These four need the catalogue's looks; without it nothing changes and the pick file
            // is not written.
            if (!creatures) return;
            if (action.kind == Kind::Race) chosen = detail::pick_for(selection, looks, action.payload, now.sex);
            if (action.kind == Kind::Sex) chosen = detail::sex_look(selection, looks, now, action.payload);
            if (action.kind == Kind::Class) chosen = detail::class_look(looks, now, action.index);
            if (action.kind == Kind::Randomize) chosen = detail::random_look(looks, rng);
            // No match leaves class, look and revision as they were.
            if (chosen) set(selection, looks, chosen->first, chosen->second);
            break;
    }
    // Reached by zone, rung and start actions too, so the file keeps up with all parts of the
    // pick.
    if (chosen_look(selection)) write_pick_file(selection);
}

std::optional<MenuAction> command_action(const input::MenuCommand& command, const Selection& selection,
                                         const AllLooks* looks) {
    using input::MenuKind;
    // With no class chosen the steps count from class 0, so Down leads to class 1 and Up to the
    // last one.
    const std::size_t current = selection.class_.value_or(0);
    switch (command.kind) {
        // Adding one less than the count steps back without going below zero: with 9 classes, 0
        // becomes 8 % 9 = 8.
        case MenuKind::Up: return MenuAction::class_((current + detail::kClasses - 1) % detail::kClasses);
        case MenuKind::Down: return MenuAction::class_((current + 1) % detail::kClasses);
        case MenuKind::Left:
        case MenuKind::Right: {
            if (!looks || current >= looks->size()) return std::nullopt;
            const std::vector<std::uint8_t> races = detail::races_of((*looks)[current]);
            if (races.empty()) return std::nullopt;
            // Stays at the first race when no look is chosen or its race is not in this class.
            std::size_t at = 0;
            if (const Look* l = chosen_look(selection)) {
                const auto it = std::find(races.begin(), races.end(), l->race);
                if (it != races.end()) at = std::size_t(it - races.begin());
            }
            // Left is a step forward by one less than the count. With 3 races at position 0, it
            // gives (0 + 2) % 3 = 2, the last race.
            const std::size_t step = command.kind == MenuKind::Right ? 1 : races.size() - 1;
            return MenuAction::race(races[(at + step) % races.size()]);
        }
        case MenuKind::Previous: return MenuAction::zone((selection.map + detail::kZones - 1) % detail::kZones);
        case MenuKind::Next: return MenuAction::zone((selection.map + 1) % detail::kZones);
        case MenuKind::Number:
            // The payload is used directly as a zero-based zone index; a number past the last zone
            // does nothing.
            if (command.payload >= detail::kZones) return std::nullopt;
            return MenuAction::zone(command.payload);
        case MenuKind::Less:
            // Rungs stop at both ends instead of wrapping, and this test also keeps the
            // subtraction from going below zero.
            if (selection.difficulty == 0) return std::nullopt;
            return MenuAction::rung(selection.difficulty - 1);
        case MenuKind::More:
            if (selection.difficulty >= detail::kLastRung) return std::nullopt;
            return MenuAction::rung(selection.difficulty + 1);
        case MenuKind::Shuffle: return MenuAction::randomize();
    }
    return std::nullopt;
}

// --- the pick file -------------------------------------------------------------------------------

std::optional<std::string> pick_line(const Selection& selection) {
    const Look* look = chosen_look(selection);
    if (!look) return std::nullopt;
    // The order is a file format: saved_pick takes the four numbers by position and rung_of the
    // fifth field. fmt prints the one-byte race and sex as numbers, not as characters.
    return fmt::format("{} {} {} {} {}", *selection.class_, look->race, look->sex, selection.map,
                       data::DIFFICULTIES[std::min(selection.difficulty, detail::kLastRung)].name);
}

std::size_t rung_of(std::string_view text) {
    const auto f = detail::fields(text);
    // Too few fields or an overlong word count as the first rung, as does any word not listed
    // below.
    if (f.size() < 5 || f[4].size() >= 16) return 0;
    std::string word(f[4]);
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    // These words stand for rows of DIFFICULTIES. A rung whose lower-case name is not among them
    // would be saved by pick_line but read back as 0.
    if (word == "hard") return 1;
    if (word == "nightmare") return 2;
    if (word == "impossible") return 3;
    return 0;
}

std::optional<SavedPick> saved_pick(std::string_view text) {
    std::vector<std::uint64_t> numbers;
    for (std::string_view f : detail::fields(text))
        if (auto n = detail::number(f)) numbers.push_back(*n);
    // Words that are not numbers were skipped above, so the rung's name does not count. "3 5 0 2
    // hard" gives 3, 5, 0 and 2, while a line with three or five numbers is refused whole.
    if (numbers.size() != 4) return std::nullopt;
    return SavedPick{numbers[0], numbers[1], numbers[2], numbers[3]};
}

Restored restore(const SavedPick& pick, const AllLooks& looks, Selection& selection) {
    Restored done;
    if (pick.zone < detail::kZones) {
        // The stage is set along with the map, so the preview hero stands in the restored zone. A
        // zone action in act changes only the map.
        selection.map = selection.stage = std::size_t(pick.zone);
        selection.revision += 1;
        done.zone = true;
    }
    // Zone and look are restored apart from each other, so a bad class still leaves a good zone in
    // place. The range is checked before the 64-bit number becomes an index.
    if (pick.class_ < detail::kClasses && pick.class_ < looks.size()) {
        const std::size_t c = std::size_t(pick.class_);
        // Compared as the single bytes the file's race and sex stand for.
        if (auto i = find(looks[c], std::uint8_t(pick.race), std::uint8_t(pick.sex))) {
            set(selection, looks, c, *i);
            done.look = true;
        }
    }
    return done;
}

std::optional<std::string> read_pick_file() {
    const auto path = detail::pick_path();
    if (!path) return std::nullopt;
    auto bytes = local_state::read(*path);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

void write_pick_file(const Selection& selection) {
    // Without a chosen look there is no line, so an existing file stays as it is.
    const auto line = pick_line(selection);
    if (!line) return;
    const auto path = detail::pick_path();
    if (!path) return;
    // A failed write costs only the remembered pick; the menu goes on.
    (void)local_state::write_atomic(*path, *line);
}

// --- systems -------------------------------------------------------------------------------------

void restore_pick(engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<Selection> selection,
                  engine::Local<RestoreMemory> memory) {
    // The rung needs no catalogue and is restored on the first run; the zone and look wait below
    // until the creatures are there. Each part has its own flag, so it is tried once.
    if (!memory->rung) {
        memory->rung = true;
        const auto text = read_pick_file();
        const std::size_t rung = text ? rung_of(*text) : 0;
        // Compared through get() first, so an unchanged rung does not mark the selection as
        // changed.
        if (rung != selection.get().difficulty) {
            Selection& s = selection.edit();
            s.difficulty = rung;
            s.revision += 1;
        }
    }
    if (!memory->pick && creatures) {
        // Set before reading, so a missing or unreadable file is not tried again every frame.
        memory->pick = true;
        const auto text = read_pick_file();
        if (!text) return;
        if (const auto pick = saved_pick(*text)) restore(*pick, all_looks((*creatures)->catalog), selection.edit());
    }
}

void menu_clicks(engine::Option<engine::Res<glue::GlueClicks>> clicks, engine::Query<engine::Entity, const MenuAction&> buttons,
                 engine::Res<engine::State<Phase>> phase, engine::Option<engine::Res<entities::Creatures>> creatures,
                 engine::ResMut<Selection> selection, engine::ResMut<Run> run, engine::ResMut<Rng> rng,
                 engine::ResMut<engine::NextState<Phase>> next) {
    if (!detail::in_menu(*phase) || !clicks || (*clicks)->entities.empty()) return;
    for (auto [e, action] : buttons) {
        if (!(*clicks)->hit(e)) continue;
        act(action, creatures ? &**creatures : nullptr, selection.edit(), run.edit(), rng.edit(), next.edit());
        // One action per frame at most: after the first button hit, the rest are not looked at.
        return;
    }
}

void menu_keys(engine::Option<engine::Res<input::Actions>> actions, engine::Res<engine::State<Phase>> phase,
               engine::Option<engine::Res<entities::Creatures>> creatures, engine::ResMut<Selection> selection,
               engine::ResMut<Run> run, engine::ResMut<Rng> rng, engine::ResMut<engine::NextState<Phase>> next) {
    if (!detail::in_menu(*phase) || !actions || (*actions)->menu_commands.empty()) return;
    const entities::Creatures* catalog = creatures ? &**creatures : nullptr;
    // Commands run in order, and each is worked out from the selection the one before it left. Two
    // Down commands in one frame therefore move two classes.
    for (const input::MenuCommand& command : (*actions)->menu_commands) {
        std::optional<AllLooks> looks;
        if (catalog) looks = all_looks(catalog->catalog);
        const auto action = command_action(command, selection.get(), looks ? &*looks : nullptr);
        if (action) act(*action, catalog, selection.edit(), run.edit(), rng.edit(), next.edit());
    }
}

engine::SystemConfigs make_restore_pick() { return engine::system<&restore_pick>("skarrow::menu::restore_pick"); }
engine::SystemConfigs make_menu_clicks() { return engine::system<&menu_clicks>("skarrow::menu::menu_clicks"); }
engine::SystemConfigs make_menu_keys() { return engine::system<&menu_keys>("skarrow::menu::menu_keys"); }

}  // namespace quarnel_app::skarrow::menu

namespace quarnel_app::skarrow::hud {

std::vector<Look> looks_for(const data::ClassDef& row, const quarnel_formats::creatures::CreatureCatalog& catalog) {
    std::vector<Look> out;
    for (const std::uint32_t id : row.looks) {
        const auto race_sex = catalog.display_race_sex(id);
        // Display ids the catalogue cannot place are left out, so the list can be shorter than the
        // row's and even empty.
        if (!race_sex) continue;
        const auto [race, sex] = *race_sex;
        // The first id for a race and sex wins; later ones with the same pair are dropped.
        const bool seen = std::any_of(out.begin(), out.end(), [&](const Look& l) { return l.race == race && l.sex == sex; });
        if (!seen) out.push_back({id, race, sex});
    }
    // Sorted by race, then sex, so a search by race alone finds the lowest sex. Look indices refer
    // to this order, not to that of the class row.
    std::stable_sort(out.begin(), out.end(),
                     [](const Look& a, const Look& b) { return std::pair(a.race, a.sex) < std::pair(b.race, b.sex); });
    return out;
}

bool start_run(Run& run, Selection& selection) {
    const Look* look = menu::chosen_look(selection);
    // Leaves before anything is touched, so a refused start keeps the old run.
    if (!look) return false;
    const data::ClassDef& row = data::CLASSES.at(*selection.class_);
    // From here on the stage follows the zone chosen in the menu.
    selection.stage = selection.map;
    // Must come before the fields below are filled, as it would otherwise clear what they set.
    run.reset();
    run.class_ = &row;
    run.difficulty = &data::DIFFICULTIES[std::min(selection.difficulty, data::DIFFICULTIES.size() - 1)];
    run.tuning = Tuning::of(*run.difficulty);
    run.race = look->race;
    run.abilities.push_back(Owned{&data::ability(row.start), 0.5f, 1});
    // Asked for last, once class, tuning, race and first ability are in place, so the stats are
    // worked out from the finished run.
    run.health = run.stats().max_health;
    run.loadout_rev += 1;
    return true;
}

void menu_preview(engine::Commands commands, engine::Res<engine::State<Phase>> phase, engine::Res<Selection> selection,
                  engine::ResMut<Run> run, engine::Query<engine::Entity, engine::With<hero::Hero>> heroes,
                  ground::Terrain terrain, engine::Local<PreviewMemory> memory) {
    if (phase->get() != Phase::Menu) return;
    const Look* look = menu::chosen_look(*selection);
    std::optional<Preview> wanted;
    // Built from the stage, not the map: picking another zone in the menu does not move the hero
    // by itself.
    if (look) wanted = Preview{*selection->class_, look->display, selection->stage};
    // Nothing to do while the same preview stands. If the hero has vanished, the same wish still
    // spawns a new one.
    if (wanted == memory->last && !heroes.is_empty()) return;
    if (!wanted && !memory->last) return;
    for (auto [e] : heroes) {
        auto ec = commands.entity(e);
        engine::despawn_recursive(ec);
    }
    // Remembered before the early return, so clearing the preview is also noted and not repeated
    // next frame.
    memory->last = wanted;
    if (!wanted) return;
    glm::vec3 at = hero::zone_centre(selection->stage_def());
    // Where the terrain has no height to give, the zone centre's own height is kept.
    if (const auto h = terrain.height(at)) at.y = *h;
    hero::spawn_hero(commands, run.edit(), data::CLASSES.at(wanted->class_), *look, at);
}

void refresh_menu(engine::ResMut<Selection> selection, engine::Option<engine::Res<entities::Creatures>> creatures) {
    const Selection& now = selection.get();
    // Only fills a gap: a class is chosen but its looks are still missing, and the catalogue has
    // arrived. A list that is already filled is left alone.
    if (!now.class_ || !creatures || !now.looks.empty()) return;
    std::vector<Look> looks = looks_for(data::CLASSES.at(*now.class_), (*creatures)->catalog);
    // Without this return, a class with no known looks would raise the revision on every run.
    if (looks.empty()) return;
    Selection& s = selection.edit();
    s.looks = std::move(looks);
    s.look = 0;
    s.revision += 1;
}

engine::SystemConfigs make_menu_preview() { return engine::system<&menu_preview>("skarrow::hud::menu_preview"); }
engine::SystemConfigs make_refresh_menu() { return engine::system<&refresh_menu>("skarrow::hud::refresh_menu"); }

}  // namespace quarnel_app::skarrow::hud
