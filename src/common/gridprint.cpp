/*
 * Hands a grid to the report print control as a preview, a printout or an export, and returns the
 * control's result code. PrintGridReport first passes the visible columns, then the title and tail
 * templates with their one-row scratch tables, then the grid and its header, and starts the output
 * last. Get, Let and GridPrintCall carry these steps to the control, so the same sequence serves a
 * typed control and one reached by name. Errors raised inside the sequence end in a message box.
 */
#include "common/gridprint.h"

#include <filesystem>

#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "interfaces/login.h"
#include "interfaces/output.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/recordset.h"
#include "platform/db/suite.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

// The suite's report print control is driven through its own members; any other control by
// member name.
iface::ReportPrinter* Typed(com::Object& o) { return dynamic_cast<iface::ReportPrinter*>(&o); }

// Only the two properties the report run reads are answered by the typed control; another name
// goes to Invoke.
com::Variant Get(com::Object& o, const char* name) {
  if (auto* p = Typed(o)) {
    std::string n = name;
    if (n == "PrinterName") return com::Variant(p->PrinterName());
    if (n == "PreviewResult") return com::Variant(static_cast<int>(p->PreviewResult()));
  }
  std::vector<com::Variant> args;
  return o.Invoke(name, com::CallKind::PropertyGet, args);
}

void Let(com::Object& o, const char* name, const com::Variant& value) {
  if (auto* p = Typed(o)) {
    std::string n = name;
    if (n == "Preset") return void(p->Preset = value.ToLong());
    if (n == "DatabaseName") return void(p->DatabaseName = value.ToString());
    if (n == "TemplateMode") return void(p->TemplateMode = value.ToLong());
    if (n == "TitleTable") return void(p->TitleTable = value.ToString());
    if (n == "TailTable") return void(p->TailTable = value.ToString());
    if (n == "TitleTemplate") return void(p->TitleTemplate = value.ToString());
    if (n == "TailTemplate") return void(p->TailTemplate = value.ToString());
    if (n == "StartValue") return void(p->StartValue = value.ToLong());
    if (n == "HeaderObject") return void(p->HeaderObject = value);
    if (n == "PrintMode") return void(p->PrintMode = value.ToBool());
    // The cast gives null when the value holds no FlexGrid; the control gets a bare pointer, so
    // the grid must outlive its use.
    if (n == "Grid") return void(p->Grid = dynamic_cast<ui::FlexGrid*>(value.ToObject().get()));
  }
  std::vector<com::Variant> args{value};
  o.Invoke(name, value.IsObject() ? com::CallKind::PropertySet : com::CallKind::PropertyLet, args);
}

com::Variant GridPrintCall(com::Object& o, const char* name, std::vector<com::Variant> args) {
  if (auto* p = Typed(o)) {
    std::string n = name;
    // Arguments are read only by the branch that needs them; one too few makes at() throw.
    auto arg = [&](size_t i) { return static_cast<long>(args.at(i).ToLong()); };
    if (n == "SetColumn") return p->SetColumn(arg(0), arg(1), arg(2)), com::Variant();
    if (n == "Preview") return p->Preview(arg(0)), com::Variant();
    if (n == "Print") return com::Variant(static_cast<int>(p->Print()));
    if (n == "ExportColumn")
      return com::Variant(static_cast<int>(
          p->ExportColumn(arg(0), args.at(1).ToString(), arg(2), arg(3))));
  }
  return o.Invoke(name, com::CallKind::Method, args);
}

std::string RemoveParentheses(std::string s) {
  return text::ReplaceAll(text::ReplaceAll(std::move(s), "(", ""), ")", "");
}

// No list, a column past its end and an empty entry all count as blank, so a call without
// columnKinds exports each visible column as type 10.
bool IsBlankKind(const std::vector<com::Variant>* kinds, int col) {
  if (!kinds || col < 0 || col >= static_cast<int>(kinds->size())) return true;
  const com::Variant& v = (*kinds)[static_cast<size_t>(col)];
  return v.IsEmpty() || v.IsNull() || (v.IsString() && v.StrRef().empty());
}

// The one row of a scratch table, added empty when the table has none; left open for editing.
db::RecordsetPtr OneRow(const char* table) {
  auto rs = CurrentScratchDb().OpenRecordset(table);
  if (rs->Bof() && rs->Eof()) {
    rs->AddNew();
    rs->Update();
    // Puts the cursor on the added row, which Update need not leave current.
    rs->MoveFirst();
  }
  return rs;
}

void WriteTail() {
  auto& login = CurrentLogin();
  auto rs = OneRow("RepTail");
  com::Variant unit;
  login.SysValue(105, unit);
  std::string unitName = unit.IsNull() || unit.IsEmpty() ? "" : unit.ToString();
  rs->MoveFirst();
  rs->Edit();
  // Clears FIELD0 to FIELD19 first, so no text of an earlier report stays in the fields not set
  // below.
  for (int i = 0; i < 20; ++i) rs->GetField("FIELD" + std::to_string(i)).SetValue(com::Variant(""));
  rs->GetField("FIELD0").SetValue(
      com::Variant(GetText("Norv.ca.tekvar.common.tailcompany", unitName)));
  rs->GetField("FIELD1").SetValue(
      com::Variant(GetText("Norv.ca.tekvar.common.tailmaker", login.UserName())));
  rs->GetField("FIELD2").SetValue(com::Variant(GetText("Norv.ca.tekvar.frmnewrpt.03361") +
                                               com::CStr(com::Format(login.LoginDate(), "yyyy-mm-dd"))));
  rs->GetField("FIELD3").SetValue(com::Variant(GetText("Norv.ca.tekvar.mdlfuncs.05775")));
  rs->Update();
  rs->Close();
}

}  // namespace

// Print and the export show an error box for other codes; a preview's result is returned without
// this test.
bool PrintResultAccepted(long code) { return code == 0 || code == 1000 || code == 1003 || code == 6; }

long PrintGridReport(com::Object& printer, ui::Control& gridControl, long ownerHwnd,
                     const std::string& titleTemplate, const std::string& tailTemplate,
                     bool preview, bool& previewPrint, bool& exportFlag,
                     const std::vector<com::Variant>* columnKinds, const com::Variant& headerSource,
                     const std::vector<std::string>*) {
  auto& grid = dynamic_cast<ui::FlexGrid&>(gridControl);
  if (grid.Rows() == grid.FixedRows()) {
    TellNothingToActOn();
    return 0;
  }
  long result = 0;
  std::string title;
  auto box = [&](const std::string& prompt, long flags) {
    // The title is fetched with the first message, so a run without messages needs no lookup.
    if (title.empty()) title = GetText("Norv.ca.tekvar.frmar.00071");
    LangMsgBox(prompt, flags, title);
  };
  try {
    if (exportFlag) {
      preview = false;
      // previewPrint belongs to the caller, who finds it false after an export.
      previewPrint = false;
    }
    // Raised inside the try, so the handler below shows it and 0 is returned.
    if (Get(printer, "PrinterName").ToString().empty())
      com::Raise(484, GetText("Norv.ca.tekvar.mdlfuncs.05762"), "PrintGridReport");
    Let(printer, "Preset", com::Variant(50));
    for (int col = 0; col < grid.Cols(); ++col) {
      long width = grid.ColWidth(col);
      if (width == 0) continue;
      // Twips to tenths of a millimetre (567 twips to the centimetre).
      long tenths = com::CLng(com::Variant(static_cast<double>(width) * 100.0 / 567.0));
      // A width of 1200 twips gives 120000 / 567 = 211.6, passed as 212 tenths, about 21.2 mm.
      GridPrintCall(printer, "SetColumn",
           {com::Variant(col), com::Variant(static_cast<int>(tenths)),
            com::Variant(grid.ColAlignment(col))});
    }
    bool templates = true;
    // Both paths are tested even when the first is missing, so each missing file is named in its
    // own box; with ec given, a failed test counts as missing instead of throwing.
    for (const std::string* path : {&titleTemplate, &tailTemplate}) {
      std::error_code ec;
      if (!std::filesystem::exists(text::NativePath(*path), ec)) {
        box(GetText("Norv.ca.tekvar.mdlfuncs.05763", *path), vbExclamation);
        templates = false;
      }
    }
    if (templates) {
      // RepTitle only needs a row to exist, so it is opened and closed at once; WriteTail fills
      // RepTail. Both are closed before the control gets the database name.
      OneRow("RepTitle")->Close();
      WriteTail();
      Let(printer, "DatabaseName", com::Variant(CurrentScratchDb().Name()));
      Let(printer, "TemplateMode", com::Variant(1));
      Let(printer, "TitleTable", com::Variant("RepTitle"));
      Let(printer, "TailTable", com::Variant("RepTail"));
      Let(printer, "TitleTemplate", com::Variant(titleTemplate));
      Let(printer, "TailTemplate", com::Variant(tailTemplate));
    } else {
      Let(printer, "TemplateMode", com::Variant(0));
      Let(printer, "HeaderObject", com::Nothing());
    }
    Let(printer, "StartValue", com::Variant(0));
    // The control reads the grid; it does not own it.
    Let(printer, "Grid", com::Variant(com::ObjectPtr(std::shared_ptr<void>(), &grid)));
    Let(printer, "HeaderObject", headerSource.IsEmpty() ? com::Nothing() : headerSource);
    Let(printer, "PrintMode", com::Variant(previewPrint));
    if (preview && !exportFlag) {
      GridPrintCall(printer, "Preview", {com::Variant(static_cast<int>(ownerHwnd))});
      result = Get(printer, "PreviewResult").ToLong();
    } else if (!exportFlag) {
      Let(printer, "PrintMode", com::Variant(true));
      result = GridPrintCall(printer, "Print", {}).ToLong();
      if (!PrintResultAccepted(result)) box(GetText("Norv.ca.tekvar.mdlfuncs.05776"), vbCritical);
    } else {
      // Counted beforehand because the first call, with index -1, passes the number of visible
      // columns.
      int visible = 0;
      for (int col = 0; col < grid.Cols(); ++col)
        if (grid.ColWidth(col) != 0) ++visible;
      auto exportColumn = [&](int index, const std::string& caption, int type, int size) {
        return GridPrintCall(printer, "ExportColumn",
                    {com::Variant(index), com::Variant(caption), com::Variant(type),
                     com::Variant(size)})
            .ToLong();
      };
      result = exportColumn(-1, "", 0, visible);
      if (!PrintResultAccepted(result)) {
        box(GetText("Norv.ca.tekvar.mdlfuncs.05776"), vbCritical);
        return result;
      }
      // j numbers the exported columns without gaps: with widths 0, 900, 800 grid columns 1 and 2
      // go out as 0 and 1, while SetColumn above keeps the grid's own numbers.
      int j = 0;
      for (int col = 0; col < grid.Cols(); ++col) {
        if (grid.ColWidth(col) == 0) continue;
        std::string caption;
        if (grid.FixedRows() == 2) {
          std::string top = text::Trim(grid.TextMatrix(0, col));
          std::string bottom = text::Trim(grid.TextMatrix(1, col));
          // With two header rows, top Amount and bottom Local give LocalAmount; equal texts in
          // both rows are written once.
          caption = RemoveParentheses(top != bottom ? bottom + top : top);
        } else {
          caption = text::Trim(grid.TextMatrix(0, col));
        }
        result = exportColumn(j++, caption, IsBlankKind(columnKinds, col) ? 10 : 7, 125);
      }
      // Runs only on an exact 0; another accepted code, such as 6, skips it without a message.
      if (result == 0) result = exportColumn(-2, "", 0, 0);
      if (!PrintResultAccepted(result)) box(GetText("Norv.ca.tekvar.mdlfuncs.05776"), vbCritical);
    }
  } catch (const com::Error& e) {
    box(e.Description(), vbExclamation);
  } catch (const std::exception& e) {
    box(e.what(), vbExclamation);
  }
  // After an exception this is the last code stored, or 0 when no output call had returned.
  return result;
}

}  // namespace ca
