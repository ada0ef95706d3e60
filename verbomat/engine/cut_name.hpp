// Names longer than their field are cut as every program cuts them.
#pragma once

#include "pc/cut_name.hpp"

namespace verbomat {

using pc::CellUnits;
using pc::cutName;
using pc::cutNames;

}  // namespace verbomat
