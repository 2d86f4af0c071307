// The dressing-room functions of the interface; the dress-up model table is made by its installer.
#pragma once

#include "quarnel_ui/script/modelframe/kind_tables.hpp"
