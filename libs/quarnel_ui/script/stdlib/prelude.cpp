/*
 * Supplies the Lua source of the prelude, which gives scripts bare global names for library
 * functions. The string, table and math libraries and GetTime must already be globals when the
 * chunk runs, since it captures them in locals; its single argument becomes both string.format and
 * the global format. The trigonometric globals convert through math.rad and math.deg, so sin(90)
 * gives 1 and asin(1) gives 90. The profiling pair shares one start value, so a second
 * debugprofilestart restarts the measurement, and a clock difference of 1.5 is returned as 1500.
 */
#include "quarnel_ui/script/stdlib/prelude.hpp"

namespace quarnel_ui::script::stdlib {

namespace {

// Every alias is bound to the library field as it stands when this chunk runs, so a script that
// later replaces a library field does not change it. Strings have no metatable in the 5.0 dialect,
// so the chunk only calls captured library functions.
constexpr std::string_view stdlib_prelude_text = R"lua(
local string, table, math = string, table, math

-- String and table aliases.
strlen = string.len
strsub = string.sub
strupper = string.upper
strlower = string.lower
strrep = string.rep
strfind = string.find
strbyte = string.byte
strchar = string.char
gsub = string.gsub
tinsert = table.insert
tremove = table.remove

-- Math aliases.
ceil = math.ceil
floor = math.floor
abs = math.abs
max = math.max
min = math.min
sqrt = math.sqrt
mod = math.mod
random = math.random
randomseed = math.randomseed
PI = math.pi

-- Trigonometry in degrees.
local math_sin, math_cos, math_tan = math.sin, math.cos, math.tan
local math_asin, math_acos, math_atan, math_atan2 = math.asin, math.acos, math.atan, math.atan2
local math_rad, math_deg = math.rad, math.deg
function sin(d) return math_sin(math_rad(d)) end
function cos(d) return math_cos(math_rad(d)) end
function tan(d) return math_tan(math_rad(d)) end
rad = math_rad
deg = math_deg
function asin(x) return math_deg(math_asin(x)) end
function acos(x) return math_deg(math_acos(x)) end
function atan(x) return math_deg(math_atan(x)) end
function atan2(y, x) return math_deg(math_atan2(y, x)) end

exp = math.exp
log = math.log
log10 = math.log10
frexp = math.frexp
ldexp = math.ldexp

-- The debug family: the client's debugging hooks do nothing here.
local function debug_nothing() end
debuginfo = debug_nothing
debugload = debug_nothing
debugprint = debug_nothing
debugdump = debug_nothing
debugbreak = debug_nothing
debugtimestamp = debug_nothing

-- Profiling in milliseconds on the script clock as it was installed.
local GetTime = GetTime
local profile_start = 0
function debugprofilestart() profile_start = GetTime() end
function debugprofilestop() return (GetTime() - profile_start) * 1000 end

local globals = _G
function getglobal(name) return globals[name] end
function setglobal(name, value) globals[name] = value end

function GetLocale() return "enUS" end

-- string.format with positional arguments ("%2$s %1$s"): the host function this chunk is given.
local positional_format = ...
string.format = positional_format
globals.format = positional_format
)lua";

}  // namespace

std::string_view prelude_source() { return stdlib_prelude_text; }

}  // namespace quarnel_ui::script::stdlib
