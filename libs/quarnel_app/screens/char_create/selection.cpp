/*
 * Turns the player's character choices into valid values, a create request and readable results.
 * The race drives the rest: it gives the class list through race_classes, and with the gender it
 * gives the look counts, which bound what clamp and random_look may produce. CreateSelection holds
 * the shared state, and changing race or gender can leave the class or look out of range until
 * clamp has run. The catalog and the string table are both optional, with built-in values standing
 * in for them.
 */
#include "quarnel_app/screens/char_create/selection.hpp"

#include <algorithm>

#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_formats/characters/customization.hpp"

namespace quarnel_app::char_create {

namespace {

// Every class the served game knows, offered to every race when there is no catalog.
constexpr std::array<uint8_t, 9> kAllClasses = {1, 2, 3, 4, 5, 7, 8, 9, 11};

// Both views point at string literals, so entries can be copied and returned by reference without
// owning any text.
struct ResultText {
    std::string_view key, fallback;
};
constexpr ResultText kInvalidName = {"CHAR_CREATE_INVALID_NAME", "Invalid character name"};
constexpr ResultText kCreated = {"CHAR_CREATE_SUCCESS", "Character created"};
// Codes 0x2F .. 0x4F; the ones between 0x38 and 0x44 read as an invalid name.
constexpr uint8_t kFirstFailure = 0x2F;
// The position is the code: entry i answers code 0x2F + i, so inserting or dropping a row shifts
// the meaning of those after it. For example 0x45 - 0x2F = 22, which skips the 9 creation errors
// and 13 invalid-name rows and lands on CHAR_NAME_NO_NAME.
constexpr std::array<ResultText, 33> kFailureTexts = {{
    {"CHAR_CREATE_ERROR", "Error creating character"},
    {"CHAR_CREATE_FAILED", "Character creation failed"},
    {"CHAR_CREATE_NAME_IN_USE", "That name is unavailable"},
    {"CHAR_CREATE_DISABLED", "Creation of that race and/or class is currently disabled."},
    {"CHAR_CREATE_PVP_TEAMS_VIOLATION", "You cannot have both a Horde and an Alliance character on the same PvP server"},
    {"CHAR_CREATE_SERVER_LIMIT", "You already have the maximum number of characters allowed on this realm."},
    {"CHAR_CREATE_ACCOUNT_LIMIT", "You already have the maximum number of characters allowed on this account."},
    {"CHAR_CREATE_SERVER_QUEUE",
     "This server is currently queued and new character creation is temporarily disabled. Please try again during "
     "off peak hours."},
    {"CHAR_CREATE_ONLY_EXISTING",
     "Only players who already have characters on this realm are currently allowed to create characters."},
    kInvalidName, kInvalidName, kInvalidName, kInvalidName, kInvalidName, kInvalidName, kInvalidName,
    kInvalidName, kInvalidName, kInvalidName, kInvalidName, kInvalidName, kInvalidName,
    {"CHAR_NAME_NO_NAME", "Enter a name for your character"},
    {"CHAR_NAME_TOO_SHORT", "Names must be at least 2 characters"},
    {"CHAR_NAME_TOO_LONG", "Names must be no more than 12 characters"},
    {"CHAR_NAME_INVALID_CHARACTER", "Names can only contain letters"},
    {"CHAR_NAME_MIXED_LANGUAGES", "Names must contain only one language"},
    {"CHAR_NAME_PROFANE", "That name contains profanity"},
    {"CHAR_NAME_RESERVED", "That name is unavailable"},
    {"CHAR_NAME_INVALID_APOSTROPHE", "You cannot use an apostrophe as the first or last character of your name"},
    {"CHAR_NAME_MULTIPLE_APOSTROPHES", "You can only have one apostrophe"},
    {"CHAR_NAME_THREE_CONSECUTIVE", "You cannot use the same letter three times consecutively"},
    {"CHAR_NAME_INVALID_SPACE", "You cannot use a space as the first or last character of your name"},
}};

const ResultText& result_entry(uint8_t code) {
    if (code == kCreateSuccess) return kCreated;
    // The lower bound is tested first because the difference is a signed int and would be negative
    // below 0x2F. Code 0x4F gives 32, the last entry; 0x50 gives 33 and falls back to the invalid
    // name.
    if (code < kFirstFailure || code - kFirstFailure >= int(kFailureTexts.size())) return kInvalidName;
    return kFailureTexts[code - kFirstFailure];
}

}  // namespace

// A catalog's answer is final even when its list is empty; the built-in classes are used only when
// the pointer is null.
std::vector<uint8_t> race_classes(const Catalog* catalog, uint8_t race) {
    if (catalog) return catalog->classes_for_race(race);
    return {kAllClasses.begin(), kAllClasses.end()};
}

uint8_t first_class(const Catalog* catalog, uint8_t race) {
    const std::vector<uint8_t> list = race_classes(catalog, race);
    return list.empty() ? 1 : list.front();
}

// The counts must keep the order of CreateSelection::look, since clamp pairs the two by index. A
// count of 1 leaves index 0 as the sole choice.
std::array<uint8_t, kDialCount> look_counts(const Catalog* catalog, uint8_t race, uint8_t gender) {
    const auto r = catalog ? catalog->ranges(race, gender) : std::nullopt;
    if (!r) return {1, 1, 1, 1, 1};
    return {r->skin, r->face, r->hair_style, r->hair_color, r->facial_hair};
}

// The class is looked up for race 1, the race set just above. The look needs no clamp, because
// index 0 is what clamp would yield for a count of 0 too.
void CreateSelection::reset(const Catalog* catalog) {
    race = 1;
    gender = 0;
    class_id = first_class(catalog, 1);
    look = {};
    name_box.set_text("");
    pending = 0;
}

void CreateSelection::clamp(const Catalog* catalog) {
    // Without a catalog the class is kept as it is; a class the race allows also survives a change
    // of race.
    if (catalog && !catalog->allows(race, class_id)) class_id = first_class(catalog, race);
    const auto counts = look_counts(catalog, race, gender);
    // A count of 0 is handled apart, since 0 - 1 narrowed to uint8_t is 255 and would let any
    // index through. With a count of 5, index 7 becomes 4 and index 3 stays.
    for (size_t i = 0; i < kDialCount; ++i)
        look[i] = counts[i] == 0 ? 0 : std::min<uint8_t>(look[i], uint8_t(counts[i] - 1));
}

portrait::glue_booth::CreateLook CreateSelection::create_look() const {
    return {race, gender, class_id, look[0], look[1], look[2], look[3], look[4]};
}

uint8_t step_dial(uint8_t index, int step, uint8_t count) {
    const int n = std::max<int>(count, 1);
    // The remainder takes the sign of the dividend in C++, so a step below 0 needs n added back.
    // With count 5, index 0 and step -1 give -1 and then 4, while index 4 and step 1 give 0.
    const int stepped = (int(index) + step) % n;
    return uint8_t(stepped < 0 ? stepped + n : stepped);
}

// The shifts alone would map a state of 0 to 0 for good; the added constant moves it on. Unsigned
// overflow wraps by definition, so results are the same on each platform.
uint64_t next_random(uint64_t s) {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s + 0x9E3779B97F4A7C15ULL;
}

std::array<uint8_t, kDialCount> random_look(uint64_t& state, const std::array<uint8_t, kDialCount>& counts) {
    std::array<uint8_t, kDialCount> out{};
    for (size_t i = 0; i < kDialCount; ++i) {
        // The state advances even for a dial with count 0, so the draws for later dials do not
        // depend on earlier counts. The caller must keep the updated state, or the next call
        // repeats the same look.
        state = next_random(state);
        out[i] = counts[i] == 0 ? 0 : uint8_t(state % uint64_t(counts[i]));
    }
    return out;
}

// Copies the selection without checking it, so clamp has to have run first if race or gender
// changed. The look indices are unpacked in dial order, as in create_look.
net::CharRequest create_request(const CreateSelection& s) {
    net::CharRequest r;
    r.kind = net::CharRequest::Kind::Create;
    r.create.name = s.name_box.text;
    r.create.race = s.race;
    r.create.class_ = s.class_id;
    r.create.gender = s.gender;
    r.create.skin = s.look[0];
    r.create.face = s.look[1];
    r.create.hair_style = s.look[2];
    r.create.hair_color = s.look[3];
    r.create.facial_hair = s.look[4];
    return r;
}

std::string create_result_text(const glue_strings::GlueStrings* strings, uint8_t code) {
    const ResultText& t = result_entry(code);
    return strings ? strings->text(t.key, t.fallback) : std::string(t.fallback);
}

}  // namespace quarnel_app::char_create
