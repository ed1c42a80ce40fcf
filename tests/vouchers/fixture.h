// The module started on a fresh demo company (login 2026-03-15: period 3), and small helpers to
// put pending voucher lines and ledger rows in place.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/collation.h"
#include "platform/db/tsql/tsql.h"
#include "platform/ui/interactions.h"
#include "support/started.h"
#include "vouchers/lines/frmvofin.h"

namespace vouchers_test {

class Started : public module_test::Started {
 public:
  // The voucher line form, loaded (and shown where it opens); its retries take no time.
  std::shared_ptr<ca::frmvofin> Open(bool show = true) {
    auto f = std::make_shared<ca::frmvofin>();
    f->DbErrors().SetClock({[](std::chrono::microseconds) {}, [] { return 0.0; }});
    f->Load();
    if (show && f->gOpen) f->Show();
    return f;
  }
  // Adds a line and answers its ID. `values` continues "cType, iPeriod, ..." in `columns`' order.
  long AddLine(const std::string& columns, const std::string& values) {
    Exec("insert into pl_CO_CA_SPDf (" + columns + ") values (" + values + ")");
    return std::stol(Scalar("select max(ID) from pl_CO_CA_SPDf"));
  }
  // Writes the account database as another program would, past the columns' checks (values an
  // older version left, or that no column takes today).
  void WriteRaw(const std::string& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ / "cadata_001.db").c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    db::RegisterCollation(raw);
    db::tsql::RegisterRuntime(raw);
    const int done = sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr);
    const std::string error = sqlite3_errmsg(raw);
    sqlite3_close(raw);
    ASSERT_EQ(done, SQLITE_OK) << error;
  }
  // Boxes since the last call, as "flags title: prompt".
  std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    auto boxes = ui::Interactions().MessageBoxes();
    for (size_t i = seenBoxes_; i < boxes.size(); ++i)
      out.push_back(std::to_string(boxes[i].flags) + " " + boxes[i].target + ": " + boxes[i].prompt);
    seenBoxes_ = boxes.size();
    return out;
  }

 private:
  size_t seenBoxes_ = 0;
};

}  // namespace vouchers_test
