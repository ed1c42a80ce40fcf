#include "stdcost/versions/frmversionmanage.h"

#include "common/recordset.h"
#include "common/texts.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "stdcost/calculation/clsstcost.h"
#include "stdcost/versions/access.h"
#include "stdcost/versions/clsunitstcost.h"

namespace ca {

namespace {

constexpr const char* kFuncCode = "CA0412";
constexpr const char* kMark = "Y";
constexpr const char* kBase = "是";
constexpr int kMarkCol = 0, kVersionCol = 2, kBaseCol = 5;
constexpr int kHourglassUp = 10;

struct Column {
  const char* caption;
  long width;
  const char* field;
};
const Column kColumns[] = {
    {"选择", 700, nullptr},           {"计算月份", 1100, "CoMonth"},     {"版本号", 1500, "CoVersion"},
    {"版本说明", 1800, "CoVersionDesc"}, {"版本日期", 1200, "CoVersionDate"}, {"基础核算版本", 1600, "DefaultVer"},
    {"AutoId", 0, "AutoId"},
};
constexpr int kColCount = static_cast<int>(std::size(kColumns));

}  // namespace

frmVersionManage::frmVersionManage()
    : ui::Form("frmVersionManage"),
      SuperGridVouch(this, "SuperGridVouch"),
      lblCaption(this, "lblCaption"),
      Frame1(this, "Frame1"),
      chkDisplayCurYear(this, "chkDisplayCurYear"),
      VerChangeCmd(this, "VerChangeCmd"),
      Command1(this, "Command1"),
      KITOKeyHookCtrl1(this, "KITOKeyHookCtrl1") {
  SetCaption("单位标准成本版本管理");
  SetBorderStyle(3);
  SetKeyPreview(true);
  SetWidth(8925);
  SetHeight(5880);
  SuperGridVouch.SetWidth(8925);
  SuperGridVouch.SetHeight(4890);
  SuperGridVouch.SetEditLock(true);
  SuperGridVouch.SetAllowUserResizing(1);
  Frame1.SetHeight(75);
  chkDisplayCurYear.SetCaption("仅显示本年版本");
  chkDisplayCurYear.SetValue(1);
  VerChangeCmd.SetCaption("核算版本变更");
  Command1.SetCaption("退出");
  Command1.SetDefault(true);
  // The design's geometry (twips): the separator under the grid, then one row with the year
  // filter at the left, the progress text beside it and the two buttons at the right.
  Frame1.Move(0, 4905, 8805, 75);
  chkDisplayCurYear.Move(120, 5040, 2160, 300);
  lblCaption.Move(2400, 5070, 3300, 255);
  VerChangeCmd.Move(5880, 5010, 1440, 375);
  Command1.Move(7440, 5010, 1200, 375);

  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    std::string year = args.empty() ? std::string() : args[0].ToString();
    ListVersionData(year);
    if (!args.empty()) args[0] = com::Variant(year);
    return com::Variant();
  });
  OnLoad = [this] { Form_Load(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  chkDisplayCurYear.OnClick = [this] { chkDisplayCurYear_Click(); };
  Command1.OnClick = [this] { Command1_Click(); };
  VerChangeCmd.OnClick = [this] { VerChangeCmd_Click(); };
  SuperGridVouch.OnDblClick = [this] { SuperGridVouch_DblClick(); };
}

void frmVersionManage::Form_Load() {
  auto& grid = SuperGridVouch;
  grid.SetRows(1);
  grid.SetCols(kColCount);
  grid.SetFixedCols(0);
  for (int c = 0; c < kColCount; ++c) {
    grid.SetTextMatrix(0, c, kColumns[c].caption);
    grid.SetColWidth(c, kColumns[c].width);
    grid.SetColAlignment(c, 4);
    grid.SetColMaxLength(c, 200);
    grid.SetColDataType(c, c == kMarkCol ? 4 : 1);
  }
  std::string year = CurrentLogin().LoginYear();
  ListVersionData(year);
  SetHelpContextID(332001);
  auto& g = G();
  int16_t period = CurrentLogin().LoginMonth();
  com::Variant first, last;
  CurrentLogin().PeriodDates(period, first, last);
  g.gCalBeginDate = first;
  g.gCalEndDate = last;
  UnitStCost();
  StCost();
}

void frmVersionManage::Form_Unload(int&) {
  com::Try([] { ReleaseFunction(kFuncCode); });
}

void frmVersionManage::ListVersionData(std::string& year) {
  auto& grid = SuperGridVouch;
  com::ErrInfo e = com::Try([&] {
    grid.SetRows(1);
    std::string sql =
        " select AutoId,CoMonth,CoVersion,CoVersionDesc,CoVersionDate,"
        "        DefaultVer=case when DefaultVer='0' then '否' else '是' end  from pl_CO_CoVersion ";
    if (chkDisplayCurYear.Value() == 1) sql += " where substring(CoMonth,1,4) = " + SqlQuote(com::TrimBlanks(year)) + " ";
    sql += " order by CoMonth ";
    auto rs = ServerData().OpenX(sql);
    const long count = rs->RecordCount();
    grid.SetRows(count > 0 ? static_cast<int>(count) + 1 : 1);
    int row = 0;
    for (; !rs->Eof() && row + 1 < grid.Rows(); rs->MoveNext()) {
      ++row;
      for (int c = 0; c < kColCount; ++c)
        if (kColumns[c].field) grid.SetTextMatrix(row, c, NullToDefault(rs->GetField(std::string(kColumns[c].field)).Value(), ""));
    }
    rs->Close();
  });
  if (e) ShowInfo(std::string("列示单位标准成本版本信息时发生异常：") + e.Description);
}

void frmVersionManage::chkDisplayCurYear_Click() {
  std::string year = CurrentLogin().LoginYear();
  ListVersionData(year);
}

void frmVersionManage::Command1_Click() { ClosePortalForm(*this, false); }

void frmVersionManage::SuperGridVouch_DblClick() {
  auto& grid = SuperGridVouch;
  const int current = grid.Row();
  if (current <= 0) return;
  const std::string base = grid.TextMatrix(current, kBaseCol);
  for (int r = 0; r < grid.Rows(); ++r)
    if (r != current) grid.SetTextMatrix(r, kMarkCol, "");
  grid.SetTextMatrix(0, kMarkCol, kColumns[kMarkCol].caption);
  if (base == kBase) return;
  grid.SetTextMatrix(current, kMarkCol, grid.TextMatrix(current, kMarkCol).empty() ? kMark : "");
}

int16_t frmVersionManage::GetVersionPeriod(const std::string& version) {
  auto rs = ServerData().OpenX("select iPeriod=cast(right(CoMonth,2) as integer) from pl_co_coversion where CoVersion=" +
                               SqlQuote(version));
  int16_t period = 0;
  if (!rs->Eof()) {
    com::Variant v = rs->Value("iPeriod");
    if (!v.IsNull()) period = v.ToInteger();
  }
  rs->Close();
  return period;
}

bool frmVersionManage::CheckChange(std::string& oldVersion, std::string& newVersion) {
  const int16_t period = CurrentLogin().LoginMonth();
  if (StCost().CheckiPeriod(std::to_string(period))) {
    ShowInfo("当前期间已结帐不能计算!");
    return false;
  }
  auto& grid = SuperGridVouch;
  int chosen = 0, base = 0;
  for (int r = 1; r < grid.Rows(); ++r) {
    if (grid.TextMatrix(r, kMarkCol) == kMark) chosen = r;
    if (grid.TextMatrix(r, kBaseCol) == kBase) base = r;
  }
  if (chosen == 0) {
    ShowInfo("请选择变更版本!");
    return false;
  }
  if (base == 0) {
    ShowInfo("原基础核算版本在当前版本列表中无法定位,请取消左下方的[仅显示本年版本]选择项,\r\n然后重新执行核算版本变更");
    return false;
  }
  newVersion = grid.TextMatrix(chosen, kVersionCol);
  if (com::TrimBlanks(newVersion).empty()) {
    ShowInfo("变更版本不存在，不能变更!");
    return false;
  }
  oldVersion = grid.TextMatrix(base, kVersionCol);
  const std::string& higher = oldVersion < newVersion ? newVersion : oldVersion;
  // Only the period is compared: a version of the same period of another year passes.
  const int16_t higherPeriod = GetVersionPeriod(higher);
  if (higherPeriod != period) {
    ShowInfo("只能登录到高版本所在月份【" + std::to_string(higherPeriod) + "】进行版本变更！");
    return false;
  }
  clsUnitStCost& service = UnitStCost();
  if (service.CheckIACurPeriod() < G().gLoginPeriod) {
    ShowInfo("存货核算的最新会计期间小于成本管理的最新会计期间,不允许单位成本版本核算变更！\r\n");
    return false;
  }
  int16_t month = period;
  if (service.GetIACheckedThisMonth(month)) {
    ShowInfo("标准成本基础核算版本在当前会计期间,存货核算系统只允许存在原材料价格调整单，请将其他记账单据恢复！\r\n");
    return false;
  }
  return true;
}

void frmVersionManage::VerChangeCmd_Click() {
  com::ErrInfo e = com::Try([this] {
    std::string oldVersion, newVersion;
    if (!CheckChange(oldVersion, newVersion)) return;
    if (LangMsgBox("是否将 [" + newVersion + "] 变更为基础核算版本?", 36, "单位标准成本") == vbNo) return;
    lblCaption.SetCaption("正在进行差异数据处理,请等待......");
    ui::Screen().SetMousePointer(kHourglassUp);
    UnitStCost().SetChgVersionData(oldVersion, newVersion);
    std::string year = CurrentLogin().LoginYear();
    ListVersionData(year);
    lblCaption.SetCaption("");
    ui::Screen().SetMousePointer(0);
  });
  if (!e) return;
  ShowInfo("变更基础核算版本时发生异常:" + e.Description);
  lblCaption.SetCaption("");
  ui::Screen().SetMousePointer(0);
}

}  // namespace ca
