// The demo company started as the portal starts it (configuration installed, start-up complete),
// a login on 2026-01-31, and helpers to read the opening tables and the form's grid by field.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formservice/caconfig.h"
#include "host/clsinterface.h"
#include "core/globals.h"
#include "host/startup.h"
#include "opening/frmstcostinit.h"
#include "platform/com/object.h"
#include "platform/db/connection.h"
#include "platform/db/diagnostics.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/server/server.h"
#include "platform/suite/suite.h"
#include "platform/ui/interactions.h"

namespace opening_test {

class OpeningFixture : public ::testing::Test {
 protected:
  // The demo folder, built once per test program and copied for each test.
  static std::filesystem::path Pristine() {
    static std::filesystem::path dir = [] {
      auto d = std::filesystem::temp_directory_path() /
               ("morvane-opening-pristine-" + std::to_string(::getpid()));
      std::filesystem::remove_all(d);
      server::ServerOptions o;
      o.dbDir = MORVANE_DB_DIR;
      server::CreateServerFolder(d, o);
      return d;
    }();
    return dir;
  }

  void SetUp() override {
    static int n = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("morvane-opening-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    std::filesystem::copy(Pristine(), dir_, std::filesystem::copy_options::recursive);
    cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    ui::Interactions().Reset();
    ca::ResetGlobals();
    db::ClearFaults();
  }

  void TearDown() override {
    form_.reset();
    db::ClearFaults();
    ca::ResetGlobals();
    ui::Interactions().Reset();
    std::filesystem::current_path(cwd_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  suite::WiringOptions Wiring(const std::string& computer = "") {
    suite::WiringOptions o;
    o.folder = dir_;
    o.userId = "demo";
    o.date = suite::SerialFromYmd(2026, 1, 31);
    o.resDir = MORVANE_RES_DIR;
    o.computer = computer;
    o.withPortal = false;
    o.openDatabase = [](const std::string& cs) {
      auto d = std::make_shared<db::SuiteDatabase>();
      d->Open(cs);
      return d;
    };
    return o;
  }

  // Start-up of the module on the demo company as the portal runs it.
  void Start() {
    stand_ = suite::Wire(Wiring());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", stand_.login->BasePath()));
    auto dict = com::NewDictionary();
    dict->Add(com::Variant("login"), com::Variant(std::static_pointer_cast<com::Object>(stand_.login)));
    com::Variant arg(std::static_pointer_cast<com::Object>(dict));
    module_.SetInitParams(arg);
    ASSERT_TRUE(ca::G().gCAHelper) << "start-up did not complete";
    ASSERT_TRUE(ca::G().gServerData);
    ui::Interactions().Reset();
  }

  // The form as the opener hands it over (the filter confirmed empty), shown.
  ca::FrmStCostInit& Open(const std::string& strCommon = " where 1 = 1") {
    form_ = std::make_shared<ca::FrmStCostInit>();
    form_->strCommon = strCommon;
    form_->strSpecial = " where 1 = 1";
    form_->Show();
    return *form_;
  }

  void Key(const std::string& key) { form_->CTBCtrl1.SendKey(0, key); }

  // The cell of a data row by field name.
  std::string Cell(int row, const std::string& field) {
    int col = form_->FieldCol(field);
    EXPECT_GT(col, 0) << field;
    return col > 0 ? form_->SuperGridVouch.TextMatrix(row, col) : "";
  }
  long Width(const std::string& field) {
    return form_->SuperGridVouch.ColWidth(form_->FieldCol(field));
  }
  int DataRows() { return form_->SuperGridVouch.Rows() - 1; }
  // The data row of a production order line.
  int RowOf(const std::string& moCode, const std::string& seq = "1") {
    for (int r = 1; r <= DataRows(); ++r)
      if (Cell(r, "MoCode") == moCode && Cell(r, "SortSeq") == seq) return r;
    return 0;
  }

  void Exec(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    c.Execute(sql);
  }
  // A statement for SQLite itself, past the dialect.
  void ExecSqlite(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    c.Run(sql, {});
  }
  std::vector<std::string> Rows(const std::string& sql) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_));
    auto rs = c.Execute(sql);
    std::vector<std::string> out;
    for (; rs && !rs->Eof(); rs->MoveNext()) {
      std::string row;
      for (long i = 0; i < rs->FieldCount(); ++i) {
        com::Variant v = rs->GetField(i).Value();
        row += (i ? "|" : "") + (v.IsNull() ? std::string("NULL") : v.ToString());
      }
      out.push_back(row);
    }
    return out;
  }
  std::string Value(const std::string& sql) {
    auto r = Rows(sql);
    return r.empty() ? "(none)" : r[0];
  }
  // Everything the standard data may touch: heads, material lines, cost lines.
  std::vector<std::string> OpeningSnapshot() {
    auto out = Rows("select * from pl_CO_CalResult order by ID");
    for (auto& r : Rows("select * from pl_CO_CalResults order by AutoId")) out.push_back(r);
    for (auto& r : Rows("select * from pl_CO_CalResultCost order by AutoId")) out.push_back(r);
    return out;
  }
  std::vector<ui::InteractionRecord> Boxes() { return ui::Interactions().MessageBoxes(); }

  std::filesystem::path dir_, cwd_;
  suite::StandIns stand_;
  ca::clsInterface module_;
  std::shared_ptr<ca::FrmStCostInit> form_;
};

}  // namespace opening_test
