// The few ways the helpers reach the databases, in one place.
#pragma once

#include <string>
#include <string_view>

#include "common/recordset.h"

namespace ca::detail {

// The ADO connection under gSuiteDb (error 91 naming `source` before start-up opened it).
ConnectionPtr SuiteConn(const char* source = "gSuiteDb");
// The module connection gConn, for the calls that keep it (error 91 naming `source` when missing).
ConnectionPtr ModuleConn(std::string_view source = "gConn");
// A client-side recordset on `conn`, open on its first row; errors propagate.
RecordsetPtr OpenClient(const std::string& sql, const ConnectionPtr& conn, long cursorType = 0,
                        long lockType = 1);
// The first row's value of a field, Null when there is no row.
com::Variant FirstValue(const RecordsetPtr& rs, const std::string& field);
void CloseQuietly(const RecordsetPtr& rs);

}  // namespace ca::detail
