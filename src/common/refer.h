// The suite's reference (lookup) list over master data, from what was typed into a box.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"

namespace ca {

// Kinds: 1 departments, 2 persons, 3 values of a voucher-head user-defined item ("nn s"), 4 items
// of an item class or inventory ("cc s", "ch" for inventory), 11 customers, 12 vendors,
// 26 customer classes, 27 vendor classes, 28 district classes. Code and name are written only when
// a record was chosen; for kind 2 a given department receives the chosen person's department name
// (and as input narrows the persons to a department code). Never raises, shows nothing itself.
void ShowRefer(int16_t& kind, const std::string& typed, std::string& code, com::Variant& name,
               com::Variant* department = nullptr);

}  // namespace ca
