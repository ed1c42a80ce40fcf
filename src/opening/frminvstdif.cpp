/*
 * Shows the variances that changes of standard price left on stock, read from pl_CO_CoVerStDif, in
 * a grid that is never edited. The filter window yields an SQL condition that is kept in SqlWhere;
 * loading, filtering and refreshing all go through ListVersionData with it. The column table sets
 * up the grid and names the fields to read, and printing and export work on the grid as listed.
 */
#include "opening/frminvstdif.h"

#include <algorithm>

#include "common/formhelpers.h"
#include "common/recordset.h"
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
#include "portal/filtercallback.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/hosting.h"
#include "portal/templates.h"
#include "vouchers/common/kinds.h"

namespace ca {

namespace {

constexpr const char* kInvStDifTitle = "Norv.ca.menu.CA0620";
constexpr const char* kPrintTitle = "Norv.ca.tekvar.opening.stdif.printtitle";
constexpr const char* kFilterKey = "C4CC0569-0F71-42A8-94AD-2CC8417A13F0";

// The first string is the key that RunCommand compares exactly.
const OpeningButton kInvStDifButtons[] = {
    {"Print", "Norv.ca.tekvar.toolbar.print", "print", "ICOMMON"},
    {"Preview", "Norv.ca.tekvar.toolbar.preview", "print preview", "ICOMMON"},
    {"Output", "Norv.ca.tekvar.toolbar.output", "OutPut", "ICOMMON"},
    {"filter", "Norv.ca.tekvar.opening.filter", "filter", "ISEARCH"},
    {"refresh1", "Norv.ca.tekvar.toolbar.refresh", "refresh", "ICOMMON"},
    {"help", "Norv.ca.tekvar.toolbar.help", "help", "ICOMMON"},
};

// Picks a number column's decimals in InitGrid: prices and quantities each follow their own global
// setting, money has 2.
enum InvStDifFormat { kInvStDifNone, kPrice, kInvStDifQuantity, kInvStDifMoney };

struct InvStDifColumn {
  const char* caption;  // text key; a header that is no key ("AutoId") shows as it is
  const char* field;  // nullptr: left empty
  long width;
  bool number;
  int length;
  InvStDifFormat format;
};

// The order here is the order on screen. A new entry with a field also needs that field in the
// query of ListVersionData, where the rows are read by name.
const InvStDifColumn kInvStDifColumns[] = {
    {"Norv.suite.filter.variance", "cType", 1600, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.oldversion", "OldVersion", 1100, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.newversion", "NewVersion", 1500, false, 200, kInvStDifNone},
    {"Norv.suite.filter.item", "cInvCode", 1800, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.itemname", "InvName", 1800, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.itemmodel", "InvStd", 1800, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.mainunitname", "ComUnitName", 1800, false, 200, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.oldstdprice", "fOldPrice", 1500, true, 18, kPrice},
    {"Norv.ca.tekvar.opening.col.newstdprice", "fNewPrice", 1500, true, 18, kPrice},
    {"Norv.ca.tekvar.opening.col.quantityonhand", "fInvQuan", 1500, true, 18, kInvStDifQuantity},
    {"Norv.ca.tekvar.opening.col.updatevariance", "fStDif", 1500, true, 18, kInvStDifMoney},
    {"Norv.ca.tekvar.opening.col.datechanged", "dDate", 1200, false, 20, kInvStDifNone},
    {"Norv.ca.tekvar.opening.col.changedby", "cChgMan", 1200, false, 20, kInvStDifNone},
    {"AutoId", nullptr, 0, false, 200, kInvStDifNone},
};
// Taken from the table itself, so adding or removing an entry adjusts the grid.
constexpr int kInvStDifColCount = static_cast<int>(std::size(kInvStDifColumns));

// The kind's name of P.cType in the login's language, '' for any other number.
std::string TypeNameSql() {
  // Builds one SQL case expression, with a branch such as "when 3 then N'...'" for a kind numbered
  // 3, so the database returns the name in place of the number. The N keeps the translated names
  // Unicode in SQL Server.
  std::string sql = "case P.cType";
  for (const auto& kind : VarianceKinds())
    sql += " when " + std::to_string(kind.number) + " then N" + SqlQuote(GetText(kind.textKey));
  return sql + " else N'' end";
}

}  // namespace

FrmInvStDif::FrmInvStDif() : Form("FrmInvStDif") {
  SetCaption(GetText(kInvStDifTitle));
  SetKeyPreview(true);
  AddOpeningButtons(Tobmanct, kInvStDifButtons);
  PictureTop.SetBackColor(0xFFFFFF);
  PictureTop.SetHeight(780);
  LabelTitle.SetContainer(&PictureTop);
  LabelTitle.SetCaption(GetText(kInvStDifTitle));
  LabelTitle.SetAlignment(2);
  Expose("SqlWhere", SqlWhere);
  Expose("ListVersionData", [this](std::vector<com::Variant>& args) {
    std::string where = args.empty() ? std::string() : args[0].ToString();
    ListVersionData(where);
    // Hands the condition back to the caller, as ListVersionData changes a blank one.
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

// InitGrid must come first: the rows are written into columns it creates.
void FrmInvStDif::Form_Load() {
  BeginOpeningLoad(*this, ImageList1, Tobmanct, CTBCtrl1, PictureTop, kInvStDifButtons);
  InitGrid();
  ListVersionData(SqlWhere);
  printStyleFile_ = text::NativePath(CurrentLogin("FrmInvStDif").BasePath() + "\\CBGL\\CBReportStyle.xml");
  SetHelpContextID(332501);
}

void FrmInvStDif::InitGrid() {
  auto& grid = SuperGridVouch;
  grid.SetRows(1);
  grid.SetCols(kInvStDifColCount);
  grid.SetFixedCols(0);
  int priceDecimals = 0;
  // If the price setting cannot be read as a number, the decimals stay at 0 and the form still
  // loads.
  com::Try([&] { priceDecimals = com::CInt(com::Variant(G().gPriceDec)); });
  for (int c = 0; c < kInvStDifColCount; ++c) {
    const InvStDifColumn& d = kInvStDifColumns[c];
    grid.SetTextMatrix(0, c, GetText(d.caption));
    grid.SetColWidth(c, d.width);
    grid.SetColAlignment(c, d.number ? 7 : 1);
    // Both settings are held within 0 to 8, so 10 would give 8 decimals.
    const int decimals = d.format == kPrice ? std::clamp(priceDecimals, 0, 8)
                         : d.format == kInvStDifQuantity ? std::clamp<int>(G().gQuanDec, 0, 8)
                         : d.format == kInvStDifMoney    ? 2
                                                 : 0;
    grid.SetColProperty(c, d.length, 0, d.number ? 4 : 1, decimals);
    // The caption's cell must be current before SetCellAlignment, which acts on the current cell.
    grid.SetRow(0);
    grid.SetCol(c);
    grid.SetCellAlignment(4);
  }
  // Nothing in this form unlocks the grid again.
  grid.SetEditLock(true);
}

// The condition is put behind "where" as it stands, so it must be complete SQL and may name the
// aliases P and I. It is passed by reference: called with SqlWhere, a blank member becomes " 1=1
// ".
void FrmInvStDif::ListVersionData(std::string& where) {
  auto& grid = SuperGridVouch;
  try {
    // Without a condition the statement would read "where order by" and fail.
    if (text::Trim(where).empty()) where = " 1=1 ";
    // Removes the old rows first, so an error does not leave a list that belongs to another
    // condition.
    grid.SetRows(1);
    db::RecordsetPtr rs = CurrentServerData().OpenX(
        "select cType=" + TypeNameSql() + ",P.AutoId,P.OldVersion,P.NewVersion,P.cInvCode,P.fOldPrice,P.fNewPrice,P.fInvQuan,"
        "P.fStDif,P.dDate,P.cChgMan,I.invName,I.invStd,I.ComUnitName "
        "from pl_CO_CoVerStDif P inner join v_bas_inventory I on I.InvCode=P.cInvCode where " +
        where + " order by P.dDate,P.OldVersion,P.NewVersion,P.cInvCode,P.cType");
    // An empty result still gets one blank row under the captions; otherwise there is a row per
    // record plus the captions, so 3 records make 4 rows.
    grid.SetRows(rs->Eof() ? 2 : rs->RecordCount() + 1);
    int row = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
      ++row;
      // A column without a field is skipped and stays empty; a null from the database shows as
      // empty too.
      for (int c = 0; c < kInvStDifColCount; ++c)
        if (kInvStDifColumns[c].field)
          grid.SetTextMatrix(row, c, NullToDefault(rs->GetField(std::string(kInvStDifColumns[c].field)).Value(), ""));
    }
  } catch (const com::Error& e) {
    ShowInfo(GetText("Norv.ca.tekvar.opening.liststdiffailed", e.Description()));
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
    // Uses the condition of the last confirmed filter, so refreshing keeps the user's selection.
    ListVersionData(SqlWhere);
  } else if (key == "filter") {
    Filter();
  } else if (key == "Preview" || key == "Print") {
    PrintListedGrid(Printer(), SuperGridVouch, GetText(kPrintTitle), printStyleFile_, key == "Preview");
  } else if (key == "help") {
    ShowFormHelp(*this);
  } else if (key == "Output") {
    ExportGrid(Printer(), SuperGridVouch, "CA", G().gLogin, GetText(kPrintTitle), printStyleFile_, com::Variant(1));
  }
}

void FrmInvStDif::Filter() {
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  // The callback refuses a value the list cannot be read by while the window is still open.
  filter->SetCallback(NewFilterCallback());
  int16_t flag = 0;
  // A cancelled window leaves both SqlWhere and the list as they were.
  if (!filter->Show(G().gLogin, "", kFilterKey, "", "", flag)) return;
  // Kept in the member and not just passed on, because "refresh1" lists by it later.
  SqlWhere = FilterCondition(*filter);
  ListVersionData(SqlWhere);
}

iface::PrintControl& FrmInvStDif::Printer() {
  // The report name is set only once, when the print control is created; later prints and exports
  // reuse the same object.
  if (!xmlprt_) {
    xmlprt_ = iface::Make(iface::Services().printControl, "PrintControl");
    xmlprt_->ReportName = "CA0620";
  }
  return *xmlprt_;
}

// Stacks toolbar, title panel and grid from top to bottom. Each position is computed from the
// control above, so the panel must be placed before the grid.
void FrmInvStDif::Form_Resize() {
  CTBCtrl1.SetWidth(Width());
  PictureTop.SetWidth(Width());
  PictureTop.SetTop(CTBCtrl1.Height() + 25);
  SuperGridVouch.SetTop(PictureTop.Top() + PictureTop.Height());
  SuperGridVouch.SetWidth(Width() - 150);
  // Of the 1200, 805 are the gap of 25 and the panel's 780 above the grid; the other 395 stay free
  // below it. A form 6000 high with a toolbar of 600 gives the grid 4200, and a very low form
  // still leaves it 200.
  const long h = Height() - CTBCtrl1.Height() - 1200;
  SuperGridVouch.SetHeight(h > 200 ? h : 200);
  LabelTitle.SetLeft(com::CLng(com::Variant((Width() - LabelTitle.Width()) / 2.0)));
}

// The steps are tried separately, so a failure in one still lets the function lock be released.
void FrmInvStDif::Form_Unload(int&) {
  com::Try([&] { G().gFrmInvStDif.reset(); });
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  com::Try([&] { ReleaseFunction("CA0620"); });
}

void FrmInvStDif::ExitForm(int16_t& cancel, int16_t& unloadMode) { ExitOpeningForm(*this, cancel, unloadMode); }

}  // namespace ca
