#include "stdcost/calculation/frmhsmethodsetup.h"

#include "common/formhelpers.h"
#include "common/options.h"
#include "common/periods.h"
#include "common/texts.h"
#include "core/globals.h"
#include "platform/com/error.h"
#include "platform/db/connection.h"
#include "platform/db/suite.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

constexpr const char* kCrLf = "\r\n";

// Texts per language index: 0 "zh-CN", 1 "zh-TW", 2 any other.
int Lang() {
  const int32_t language = G().gLanguage;
  return language == 0 || language == 1 ? language : 2;
}

const char* const kActual[] = {"实际成本核算体系", "實際成本核算體系", "Real Cost Calculate Method"};
const char* const kStandard[] = {"标准成本核算体系", "標準成本核算體系", "Standard Cost Calculate Method"};

std::string NotStarted(const std::string& name) {
  switch (Lang()) {
    case 0: return "物料清单、生产订单、存货核算产品其中之一未启用,不允许启用" + name;
    case 1: return "物料清單、生産訂單、存貨核算産品其中之一未啓用,不允許啓用" + name;
    default:
      return "One product of [Bill of material]、[Manufacturing Order]、[Inventory Accounting] will still not "
             "start-up, you can not start-up [" + name + "]";
  }
}

std::string NotPlannedPrice(const std::string& name) {
  switch (Lang()) {
    case 0: return "存货档案中存在计价方式不是计划价法的存货,不能启用" + name;
    case 1: return "存货档案中存在計價方式不是計劃價法的存貨,不能啓用" + name;
    default:
      return "There are Inventorys with pricing mothod of non-[planned price mothod] in [Inventory file], you can "
             "not start-up [" + name + "]";
  }
}

std::string Posted(const std::string& name) {
  switch (Lang()) {
    case 0: return "存货核算系统已经有业务单据记帐,不能启用" + name;
    case 1: return "存貨核算系統已經有業務單據記帳,不能啓用" + name;
    default:
      return "There are accounted vouchers in [Inventory Accounting] product,you can not start-up [" + name + "]";
  }
}

std::string Options(const std::string& name) {
  switch (Lang()) {
    case 0: return "标准成本核算体系启用的前提条件: 存货核算系统的选项设置为按存货核算;暂估处理方式设置为单到补差";
    case 1: return "標準成本核算體系啓用的前提條件: 存貨核算系統的選項設置爲按存貨核算;暫估處理方式設置爲單到補差";
    default:
      return "Prerequisite of Start-up [" + name + "]:" + kCrLf +
             "[Inventory Accounting] is set to accounting by inventory;Estimated method is set to adjust upon "
             "receiving invoice";
  }
}

std::string Confirmation(const std::string& chosen) {
  switch (Lang()) {
    case 0: return "注意:成本核算体系一旦选择确定将不能修改,确认本帐套使用[" + chosen + "]?";
    case 1: return "注意:成本核算體系一旦選擇確定將不能修改,確認本帳套使用[" + chosen + "]?";
    default:
      return std::string("Attention: Once Cost Calculate Method selected, it will not be Allowed to Modify it in this "
                         "Year,") + kCrLf + "Confirm this account Use [" + chosen + "]?";
  }
}

// The update of a missing option row changes nothing: the choice would be lost at the next start.
std::string MissingOption() {
  switch (Lang()) {
    case 0: return "选项表中没有成本核算体系的选项(CA/bRLORST),选择未能保存。";
    case 1: return "選項表中沒有成本核算體系的選項(CA/bRLORST),選擇未能保存。";
    default: return "The option of the cost calculate method (CA/bRLORST) does not exist, the choice was not saved.";
  }
}

}  // namespace

frmHSMethodSetup::frmHSMethodSetup() : Form("frmHSMethodSetup") {
  SetBorderStyle(3);
  KITOFrmCaption1.SetCaption("成本核算体系选择");
  KITOFrame1.SetCaption("请选择成本核算体系");
  for (int i = 0; i < 2; ++i) {
    radMethodSetup[i].SetContainer(&KITOFrame1);
    radMethodSetup[i].SetCaption(i == 0 ? kActual[0] : kStandard[0]);
  }
  Label1.SetCaption("注意:成本核算体系一旦选择确定将不能修改.");
  cmdOK.SetCaption("确定");
  cmdExit.SetCaption("退出");
  // The design's geometry (twips): the frame with the two choices one under the other, the
  // warning under it, the thin line above the buttons, OK and Exit side by side at the right.
  SetWidth(5760);
  SetHeight(3570);
  KITOFrame1.Move(240, 180, 5160, 1320);
  radMethodSetup[0].Move(360, 240, 4560, 300);
  radMethodSetup[1].Move(360, 660, 4560, 300);
  Label1.Move(240, 1620, 5160, 480);
  Frame1.Move(240, 2220, 5160, 30);
  cmdOK.Move(3000, 2400, 1140, 375);
  cmdExit.Move(4260, 2400, 1140, 375);
  OnLoad = [this] { Form_Load(); };
  cmdOK.OnClick = [this] { cmdOK_Click(); };
  cmdExit.OnClick = [this] { cmdExit_Click(); };
}

void frmHSMethodSetup::Form_Load() {
  const int lang = Lang();
  if (lang == 1) {
    KITOFrmCaption1.SetCaption("成本核算體系選擇");
    KITOFrame1.SetCaption("成本核算體系選擇");
    Label1.SetCaption("注意:成本核算體系一旦選擇確定將不能修改.");
    cmdOK.SetCaption("確定");
    cmdExit.SetCaption("退出");
  } else if (lang == 2) {
    KITOFrame1.SetCaption("Cost Calculate Method Option");
    KITOFrmCaption1.SetCaption(KITOFrame1.Caption());
    Label1.SetCaption("Attention: Once Cost Calculate Method selected, it will not be Allowed to Modify in this Year!");
    cmdOK.SetCaption("OK");
    cmdExit.SetCaption("Exit");
  }
  radMethodSetup[0].SetCaption(kActual[lang]);
  radMethodSetup[1].SetCaption(kStandard[lang]);
  radMethodSetup[G().gRLOrST ? 1 : 0].SetValue(true);
  CenterForm(*this);
}

bool frmHSMethodSetup::RefuseStandard(const std::string& name) {
  // All three are asked, in this order, whatever the first answers.
  const bool ia = IsSysStarted("IA");
  const bool mo = IsSysStarted("MO");
  const bool bo = IsSysStarted("BO");
  if (!(ia && mo && bo)) {
    ShowInfo(NotStarted(name));
    return true;
  }
  if (!IsAllInvPlanPrice()) {
    ShowInfo(NotPlannedPrice(name));
    return true;
  }
  bool failed = false;
  const bool posted = HasIASubsidiary(IsCAStartInYear(), failed);
  // A query that failed (its error already shown) proves nothing posted: refused as well.
  if (failed) return true;
  if (posted) {
    ShowInfo(Posted(name));
    return true;
  }
  if (!(IsIAEstimateByInvoice() && IsIAByInventory())) {
    ShowInfo(Options(name));
    return true;
  }
  return false;
}

bool frmHSMethodSetup::SaveChoice(bool standard) {
  db::SuiteDatabase& suite = *G().gSuiteDb;
  auto conn = suite.AdoConnection();
  conn->BeginTrans();
  try {
    long rows = 0;
    conn->Execute(std::string("UPDATE AccInformation SET cvalue = '") + (standard ? "1" : "0") +
                      "', cDefault = '1' where csysid ='CA' and cname = 'bRLORST'",
                  &rows, -1);
    if (rows == 0) {
      conn->RollbackTrans();
      ShowInfo(MissingOption());
      return false;
    }
    if (standard)
      suite.Execute(std::string("Update Accinformation Set cValue = N'按存货核算' Where cSysID = N'IA' And cName = N'cValueStyle'") +
                    kCrLf + " Update Accinformation Set cValue = N'单到补差' Where cSysID = N'IA' And cName = N'cEstimate'");
    conn->CommitTrans();
  } catch (...) {
    com::Try([&] { conn->RollbackTrans(); });
    throw;
  }
  return true;
}

void frmHSMethodSetup::cmdOK_Click() {
  const bool standard = !radMethodSetup[0].Value();
  const int lang = Lang();
  const std::string name = kStandard[lang];
  const std::string chosen = standard ? kStandard[lang] : kActual[lang];
  com::ErrInfo e = com::Try([&] {
    if (standard && RefuseStandard(name)) return;
    if (LangMsgBox(Confirmation(chosen), 36, "") == vbNo) return;
    if (!SaveChoice(standard)) return;
    G().gRLOrST = standard;
    ClosePortalForm(*this, false);
  });
  if (e) {
    com::Variant prompt(e.Description);
    std::string title;
    ShowMessage(prompt, 49, title);
  }
}

void frmHSMethodSetup::cmdExit_Click() { ClosePortalForm(*this, false); }

}  // namespace ca
