// The demo company started as the portal starts it (configuration installed, start-up complete),
// a login on 2026-01-31, and helpers to read the opening tables and the form's grid by field.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formservice/caconfig.h"
#include "opening/frmstcostinit.h"
#include "platform/ui/interactions.h"
#include "support/demo.h"
#include "support/othersession.h"

namespace opening_test {

class OpeningFixture : public host_test::DemoFolder {
 protected:
  void TearDown() override {
    form_.reset();
    DemoFolder::TearDown();
  }

  suite::WiringOptions Wiring(const std::string& computer = "") {
    auto o = DemoFolder::Wiring("demo", host_test::Day(2026, 1, 31));
    o.computer = computer;
    o.withPortal = false;
    return o;
  }

  // Start-up of the module on the demo company as the portal runs it.
  void Start() {
    stand_ = suite::Wire(Wiring());
    ASSERT_TRUE(ca::InstallConfig(MORVANE_RES_DIR "/config", stand_.login->BasePath()));
    DemoFolder::Start(stand_);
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

  // Everything the standard data may touch: heads, material lines, cost lines.
  std::vector<std::string> OpeningSnapshot() {
    auto out = Rows("select * from pl_CO_CalResult order by ID");
    for (auto& r : Rows("select * from pl_CO_CalResults order by AutoId")) out.push_back(r);
    for (auto& r : Rows("select * from pl_CO_CalResultCost order by AutoId")) out.push_back(r);
    return out;
  }
  // The login of this test holds the function.
  bool Held(const std::string& code) {
    db::Connection c;
    c.Open(server::ConnectionString(dir_, server::kSystemCatalog));
    auto rs = c.Execute("select count(*) from ua_task where cTaskCode = '" + code + "' and cStation <> 'PC-OTHER'");
    return rs->GetField(0L).Value().ToLong() > 0;
  }
  // Another user's login on another computer holds a function.
  void HeldElsewhere(const std::string& code) {
    ExecSystem("insert into ua_task (cAcc_Id, iYear, cTaskCode, cSub_Id, cUser_Id, cStation, iProcessId) "
               "values ('001', 2026, '" + code + "', 'CA', 'demo', 'PC-OTHER', 1)");
  }
  // The post's question, answered Yes after `other` ran as another user's session of the module
  // while it waited; `post` presses the form's key.
  void PostWhileElsewhere(const std::function<void()>& post, const std::function<void()>& other) {
    ui::Interactions().SetAsker([&](const ui::InteractionLog::Question& q) {
      if (q.prompt != kPostQuestion) return;
      testsupport::Elsewhere(ConnectionString(), other);
      ui::Interactions().QueueAnswer(6);
    });
    post();
    ui::Interactions().SetAsker({});
  }
  static constexpr const char* kPostQuestion = "提示：记帐后期初数据不允许修改，是否记帐？";

  // The enabled ones of the keys, in their order, joined by blanks; the suite toolbar mirrors each.
  static std::string EnabledKeys(ui::Toolbar& toolbar, ui::SuiteToolbar& mirror,
                                 std::initializer_list<const char*> keys) {
    std::string out;
    for (const char* key : keys) {
      const bool on = toolbar.Buttons(key).Enabled();
      for (const auto& e : mirror.Entries()) {
        if (e.key == key) {
          EXPECT_EQ(e.enabled, on) << key;
        }
      }
      if (on) out += std::string(out.empty() ? "" : " ") + key;
    }
    return out;
  }

  suite::StandIns stand_;
  std::shared_ptr<ca::FrmStCostInit> form_;
};

}  // namespace opening_test
