// System initialisation: global objects, the two suite databases, the scratch print database, the
// login period, digit options, formats and in-use flags. Never fails; failing steps are skipped.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/variant.h"

namespace ca {

void InitSystem();

// The tempdb connection string derived from the login's: the catalogue clause ("Initial Catalog="
// or "Database=", any case) replaced by "Initial Catalog=tempdb;". Empty when there is none.
std::string TempDbConnectionString(const std::string& connectionString);

// The scratch print database of this process, in the working folder.
std::string ScratchDbFileName();

// "############0." + dec zeros ("############0" for 0); "##############0" + "." + dec zeros.
std::string MoneyFormatOf(int16_t dec);
std::string QuanFormatOf(int16_t dec);

// A digit option: true with the value when `v` is a number that converts to a 16-bit integer
// (half to even); false otherwise (empty, text, out of range).
bool DigitOptionOf(const com::Variant& v, int16_t& out);
// bRLOrST: true for a number other than 0; false for 0, empty or text.
bool FlagOptionOf(const com::Variant& v);

}  // namespace ca
