#include "opening/frminvstdif.h"

#include <algorithm>

#include "common/formhelpers.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "interfaces/windows.h"
#include "opening/gridcommands.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/interactions.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

constexpr const char* kTitle = "存货更新差异查询";
constexpr const char* kPrintTitle = "成本更新差异表";
constexpr const char* kFilterKey = "C4CC0569-0F71-42A8-94AD-2CC8417A13F0";

const OpeningButton kButtons[] = {
    {"Print", "打印", "print", "ICOMMON"},   {"Preview", "预览", "print preview", "ICOMMON"},
    {"Output", "输出", "OutPut", "ICOMMON"}, {"filter", "筛选", "filter", "ISEARCH"},
    {"refresh1", "刷新", "refresh", "ICOMMON"}, {"help", "帮助", "help", "ICOMMON"},
};

// The suite's server data helper that start-up made; error 91 (object not set) when it made none.
db::ServerDataHelper& ServerData() {
  if (!G().gServerData) com::Raise(91, "", "FrmInvStDif");
  return *G().gServerData;
}

enum Format { kNone, kPrice, kQuantity, kMoney };

struct Column {
  const char* caption;
  const char* field;  // nullptr: left empty
  long width;
  bool number;
  int length;
  Format format;
};

const Column kColumns[] = {
    {"差异类型", "cType", 1600, false, 200, kNone},
    {"原版本号", "OldVersion", 1100, false, 200, kNone},
    {"现版本号", "NewVersion", 1500, false, 200, kNone},
    {"存货编码", "cInvCode", 1800, false, 200, kNone},
    {"存货名称", "InvName", 1800, false, 200, kNone},
    {"存货规格", "InvStd", 1800, false, 200, kNone},
    {"主计量单位", "ComUnitName", 1800, false, 200, kNone},
    {"原标准单价", "fOldPrice", 1500, true, 18, kPrice},
    {"新标准单价", "fNewPrice", 1500, true, 18, kPrice},
    {"结存数量", "fInvQuan", 1500, true, 18, kQuantity},
    {"更新差异", "fStDif", 1500, true, 18, kMoney},
    {"变更日期", "dDate", 1200, false, 20, kNone},
    {"变更人", "cChgMan", 1200, false, 20, kNone},
    {"AutoId", nullptr, 0, false, 200, kNone},
};
constexpr int kColCount = static_cast<int>(std::size(kColumns));

const char* const kTypeNames[] = {"存货材料更新差异", "直接人工更新差异", "固定制造更新差异", "变动制造更新差异",
                                  "标准加工费更新差异"};

}  // namespace

std::string TypeNamesToNumbers(std::string condition) {
  condition = text::ReplaceAll(condition, "cType = N'全部'", "1 = 1");
  for (int i = 0; i < 5; ++i)
    condition = text::ReplaceAll(condition, std::string("cType = N'") + kTypeNames[i] + "'",
                                 "cType = " + std::to_string(i + 1));
  return condition;
}

FrmInvStDif::FrmInvStDif() : Form("FrmInvStDif") {
  SetCaption(kTitle);
  SetKeyPreview(true);
  AddOpeningButtons(Tobmanct, kButtons);
  PictureTop.SetBackColor(0xFFFFFF);
  PictureTop.SetHeight(780);
  LabelTitle.SetContainer(&PictureTop);
  LabelTitle.SetCaption(kTitle);
  LabelTitle.SetAlignment(2);
  Expose("SqlWhere", SqlWhere);
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    std::string where = args.empty() ? std::string() : args[0].ToString();
    ListVersionData(where);
    if (!args.empty()) args[0] = com::Variant(where);
    return com::Variant();
  });
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string&) {
    CTBCtrl1_ButtonKey(kind, key);
  };
}

void FrmInvStDif::Form_Load() {
  BeginOpeningLoad(*this, ImageList1, Tobmanct, CTBCtrl1, PictureTop, kButtons);
  InitGrid();
  ListVersionData(SqlWhere);
  printStyleFile_ = text::NativePath(CurrentLogin("FrmInvStDif").BasePath() + "\\CBGL\\CBReportStyle.xml");
  SetHelpContextID(332501);
}

void FrmInvStDif::InitGrid() {
  auto& grid = SuperGridVouch;
  grid.SetRows(1);
  grid.SetCols(kColCount);
  grid.SetFixedCols(0);
  int priceDecimals = 0;
  com::Try([&] { priceDecimals = com::CInt(com::Variant(G().gPriceDec)); });
  for (int c = 0; c < kColCount; ++c) {
    const Column& d = kColumns[c];
    grid.SetTextMatrix(0, c, d.caption);
    grid.SetColWidth(c, d.width);
    grid.SetColAlignment(c, d.number ? 7 : 1);
    const int decimals = d.format == kPrice ? std::clamp(priceDecimals, 0, 8)
                         : d.format == kQuantity ? std::clamp<int>(G().gQuanDec, 0, 8)
                         : d.format == kMoney    ? 2
                                                 : 0;
    grid.SetColProperty(c, d.length, 0, d.number ? 4 : 1, decimals);
    grid.SetRow(0);
    grid.SetCol(c);
    grid.SetCellAlignment(4);
  }
  grid.SetEditLock(true);
}

void FrmInvStDif::ListVersionData(std::string& where) {
  auto& grid = SuperGridVouch;
  try {
    if (text::Trim(where).empty()) where = " 1=1 ";
    grid.SetRows(1);
    db::RecordsetPtr rs = ServerData().OpenX(
        "select cType=case P.cType when 1 then N'存货材料更新差异' when 2 then N'直接人工更新差异' "
        "when 3 then N'固定制造更新差异' when 4 then N'变动制造更新差异' when 5 then N'标准加工费更新差异' "
        "else N'' end,P.AutoId,P.OldVersion,P.NewVersion,P.cInvCode,P.fOldPrice,P.fNewPrice,P.fInvQuan,"
        "P.fStDif,P.dDate,P.cChgMan,I.invName,I.invStd,I.ComUnitName "
        "from pl_CO_CoVerStDif P inner join v_bas_inventory I on I.InvCode=P.cInvCode where " +
        where + " order by P.dDate,P.OldVersion,P.NewVersion,P.cInvCode,P.cType");
    grid.SetRows(rs->Eof() ? 2 : rs->RecordCount() + 1);
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      for (int c = 0; c < kColCount; ++c)
        if (kColumns[c].field)
          grid.SetTextMatrix(row, c, NullToDefault(rs->GetField(std::string(kColumns[c].field)).Value(), ""));
    }
  } catch (const com::Error& e) {
    ShowInfo(std::string("列示单位标准成本更新差异信息时发生异常：") + e.Description());
  }
}

void FrmInvStDif::CTBCtrl1_ButtonKey(int kind, const std::string& key) {
  if (kind != 0) return;
  RunToolbarCommand([&] { RunCommand(key); });
}

void FrmInvStDif::RunCommand(const std::string& key) {
  if (key == "exit" || key == "Exit") {
    ClosePortalForm(*this, false);
  } else if (key == "refresh1") {
    ListVersionData(SqlWhere);
  } else if (key == "filter") {
    Filter();
  } else if (key == "Preview" || key == "Print") {
    PrintListedGrid(Printer(), SuperGridVouch, kPrintTitle, printStyleFile_, key == "Preview");
  } else if (key == "help") {
    ShowFormHelp(*this);
  } else if (key == "Output") {
    ExportGrid(Printer(), SuperGridVouch, "CA", G().gLogin, kPrintTitle, printStyleFile_, com::Variant(1));
  }
}

void FrmInvStDif::Filter() {
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  int16_t flag = 0;
  if (!filter->Show(G().gLogin, "", kFilterKey, "", "", flag)) return;
  SqlWhere = TypeNamesToNumbers(filter->Condition());
  ListVersionData(SqlWhere);
}

iface::PrintControl& FrmInvStDif::Printer() {
  if (!xmlprt_) xmlprt_ = iface::Make(iface::Services().printControl, "PrintControl");
  return *xmlprt_;
}

void FrmInvStDif::Form_Resize() {
  CTBCtrl1.SetWidth(Width());
  PictureTop.SetWidth(Width());
  PictureTop.SetTop(CTBCtrl1.Height() + 25);
  SuperGridVouch.SetTop(PictureTop.Top() + PictureTop.Height());
  SuperGridVouch.SetWidth(Width() - 150);
  const long h = Height() - CTBCtrl1.Height() - 1200;
  SuperGridVouch.SetHeight(h > 200 ? h : 200);
  LabelTitle.SetLeft(com::CLng(com::Variant((Width() - LabelTitle.Width()) / 2.0)));
}

void FrmInvStDif::Form_Unload(int&) {
  com::Try([&] { G().gFrmInvStDif.reset(); });
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  com::Try([&] { ReleaseFunction("CA0620"); });
}

void FrmInvStDif::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitOpeningForm(*this, cancel, unloadMode); }

}  // namespace ca
