// Printing, preview and export of the current tab's voucher lines.
#include "common/texts.h"
#include "platform/com/error.h"
#include "portal/printsettings.h"
#include "vouchers/lines/frmvofin.h"

namespace ca {

namespace {

std::string LabelCaption(ui::Form& form, const char* label) {
  auto* control = dynamic_cast<ui::Label*>(form.Find(label));
  return control ? control->Caption() : std::string();
}

std::string PrintingEntry(const ui::SuiteComboBox& list) { return list.ListIndex() < 0 ? std::string() : list.Text(); }

// The voucher type's name: what follows the first blank of the entry ("记 记账凭证"), or the whole
// entry when it has none.
std::string VoucherTypeName(const ui::SuiteComboBox& list) {
  const std::string entry = PrintingEntry(list);
  const auto blank = entry.find(' ');
  return blank == std::string::npos ? entry : entry.substr(blank + 1);
}

}  // namespace

void frmvofin::FillReportTitle() {
  struct TitleOfTab {
    int tab;
    const char* titleKey;
    const char* label1;
    ui::SuiteComboBox* list1;
    const char* label2;
    ui::SuiteComboBox* list2;
    const char* typeLabel;
    ui::SuiteComboBox* types;
  };
  const TitleOfTab titles[] = {
      {0, "Norv.ca.tekvar.frmvofin.02012", "Label3", &Combo1, "Label7", &Combo11, "Label5", &Combo2},
      {1, "Norv.ca.tekvar.frmvofin.02087", "Label2", &Combo4, "Label4", &Combo5, "Label6", &Combo6},
      {3, "Norv.ca.tekvar.frmvofin.02015", "Label13", &Combo10, nullptr, nullptr, "Label12", &Combo9},
      {4, "Norv.ca.tekvar.frmvofin.02085", "Label11", &Combo13, nullptr, nullptr, "Label15", &Combo14},
  };
  std::vector<std::string> fields{GetText("Norv.ca.tekvar.frmbackground.00705")};
  for (const auto& t : titles) {
    if (t.tab != SSTab1.Tab()) continue;
    fields.resize(11);
    fields[4] = GetText(t.titleKey);
    fields[5] = GetText("Norv.ca.kitocafind.frmvofin.00061");
    fields[6] = PrintingEntry(Combo3);
    fields[7] = LabelCaption(*this, t.label1) + PrintingEntry(*t.list1);
    if (t.label2) fields[8] = LabelCaption(*this, t.label2) + PrintingEntry(*t.list2);
    fields[9] = LabelCaption(*this, t.typeLabel);
    fields[10] = VoucherTypeName(*t.types);
  }
  SetRepTitle(fields);
}

void frmvofin::PrintCurrentTab(GridOutput output) {
  FillReportTitle();
  const int tab = SSTab1.Tab();
  // The outsourced processing fee tab is exported only; tab 2 has no grid. Either says so.
  if (tab == 5 && output != GridOutput::Export) return TellNothingToActOn("Norv.ca.tekvar.frmvofin.exportonly");
  if (tab == 2 || tab < 0 || tab > 8) return TellNothingToActOn();
  ui::SuperGrid* grid = Grids()[static_cast<size_t>(tab < 2 ? tab : tab - 1)];
  // A tab without lines: the way to others is the period and cost-centre lists (the form has no
  // query of its own).
  if (grid->Rows() == grid->FixedRows()) return TellNothingToActOn("Norv.ca.tekvar.frmvofin.nolines");
  PrintGridWithTemplates(RTPrn(), *grid, hWnd(), output);
}

void frmvofin::printtable() { PrintCurrentTab(GridOutput::Print); }
void frmvofin::printpreview() { PrintCurrentTab(GridOutput::Preview); }
void frmvofin::PrintToFile() { PrintCurrentTab(GridOutput::Export); }
void frmvofin::SetupPrint() { ShowPageSetup(RTPrn()); }

}  // namespace ca
