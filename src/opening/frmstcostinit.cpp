// The shell of the opening balance form: design, load, states, toolbar commands, resize, unload.
#include "opening/frmstcostinit.h"

#include "common/formhelpers.h"
#include "common/outsourced.h"
#include "common/periods.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "common/textutil.h"
#include "core/globals.h"
#include "opening/gridcommands.h"
#include "interfaces/login.h"
#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/ui/interactions.h"
#include "portal/filtercallback.h"
#include "portal/gate.h"
#include "portal/gridprint.h"
#include "portal/hosting.h"
#include "portal/templates.h"

namespace ca {

namespace {

// One key serves as window caption, title panel text and title of the printed and exported list.
constexpr const char* kStCostInitTitle = "Norv.ca.menu.CA0155";
constexpr const char* kQuestionTitle = "Norv.ca.tekvar.opening.title";
constexpr long kStCostInitHelpContext = 313001;

// The first field is the key that RunCommand compares and EnableButton looks up, so spelling and
// case must agree: "cancel" and "getdata" start in lower case, "Save" and "Modi" do not.
const OpeningButton kStCostInitButtons[] = {
    {"Print", "Norv.ca.tekvar.toolbar.print", "print", "ICOMMON"},
    {"Preview", "Norv.ca.tekvar.toolbar.preview", "print preview", "ICOMMON"},
    {"Output", "Norv.ca.tekvar.toolbar.output", "OutPut", "ICOMMON"},
    {"getdata", "Norv.ca.tekvar.toolbar.getdata", "getdata", "IEDIT"},
    {"Query", "Norv.ca.tekvar.toolbar.query", "query", "ICOMMON"},
    {"Modi", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.modify.Caption", "modify", "IEDIT"},
    {"Save", "Norv.ca.tekvar.toolbar.save", "save", "IEDIT"},
    {"cancel", "Norv.CA.tekvar.frmConsultDept.cmdCancel.Caption", "cancel", "IEDIT"},
    {"AddLine", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.addline.Caption", nullptr, nullptr},
    {"DelLine", "Norv.CA.tekvar.frmAmoResRate.Toolbar1.deleteline.Caption", nullptr, nullptr},
    {"Post", "Norv.ca.tekvar.opening.post", "Approve", "IEDIT"},
    {"UnPost", "Norv.ca.tekvar.opening.unpost", "unapprove", "IEDIT"},
    {"detail", "Norv.ca.tekvar.opening.detail", "Details", "IEDIT"},
    {"colset", "Norv.ca.tekvar.toolbar.colset", "column", "IEDIT"},
    {"Find", "Norv.ca.tekvar.toolbar.find", nullptr, nullptr},
    {"refresh1", "Norv.ca.tekvar.toolbar.refresh", "refresh", "ICOMMON"},
    {"help", "Norv.ca.tekvar.toolbar.help", "help", "ICOMMON"},
};

}  // namespace

// Only design and event wiring happen here; columns, rows and rights are read in Form_Load.
FrmStCostInit::FrmStCostInit() : Form("FrmStCostInit") {
  SetCaption(GetText(kStCostInitTitle));
  SetWidth(9000);
  SetHeight(6465);
  SetKeyPreview(true);
  SetHelpContextID(kStCostInitHelpContext);
  AddOpeningButtons(Tobmanct, kStCostInitButtons);
  // The two line buttons have no command on this form.
  Tobmanct.Buttons("AddLine").SetVisible(false);
  Tobmanct.Buttons("DelLine").SetVisible(false);
  SetUpTitlePanel(PictureTop, LabelTitle, GetText(kStCostInitTitle));
  KITOFrmCaptionMgr.SetContainer(&PictureTop);
  KITOFrmCaptionMgr.SetCaption(GetText("Norv.ca.tekvar.frmstcostinit.caption"));
  SuperGridVouch.SetAllowUserResizing(1);
  pageCrlSum.SetVisible(false);

  Expose("strCommon", strCommon);
  Expose("strSpecial", strSpecial);
  Expose("ListVersionData", [this] { ListVersionData(); });
  Expose("ReLoadData", [this] { ReLoadData(); });
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  // This event comes before the unload and can still stop it by setting cancel, so the question
  // belongs here and the release of resources in the next handler.
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
  OnUnload = [this](int& cancel) { Form_Unload(cancel); };
  CTBCtrl1.OnButtonKey = [this](int kind, const std::string& key, const std::string& menu) {
    CTBCtrl1_ButtonKey(kind, key, menu);
  };
  ExposeExitForm(*this, [this](int16_t& cancel, int16_t& mode) { ExitForm(cancel, mode); });
  SuperGridVouch.OnCellDataCheck = [this](std::string& text, int& result, int row, int col) {
    SuperGridVouch_CellDataCheck(text, result, row, col);
  };
  SuperGridVouch.OnBrowUser = [this](std::string& text, int row, int col) {
    SuperGridVouch_BrowUser(text, row, col);
  };
  // The lock depends on the current column, so it is worked out again on each move to another row
  // or cell.
  SuperGridVouch.OnRowChange = [this] { LockCurrentCell(); };
  SuperGridVouch.OnCellEnter = [this] { LockCurrentCell(); };
  SuperGridVouch.OnDblClick = [this] { SuperGridVouch_DblClick(); };
}

void FrmStCostInit::Form_Load() {
  funcId_ = "ca0155";
  BeginOpeningLoad(*this, ImageList1, Tobmanct, CTBCtrl1, PictureTop, kStCostInitButtons);
  Tobmanct.Buttons("colset").SetCaption(GetText("Norv.ca.tekvar.toolbar.colset"));
  SetColumns(false);
  ListVersionData();
  HideVarianceColumns();
  // A posted opening starts in "post", where SetFormState leaves UnPost and refresh1 as the two
  // enabled commands of the seven it switches.
  SetFormState(IsMOOpeningPosted() ? "post" : "brow");
  printStyleFile_ = OpeningPrintStyleFile();
  // The probe works on the toolbar after the state has set its buttons, so the mirror is refreshed
  // once more below.
  rights_.Probe(Tobmanct, "CA01552", "CA01553");
  CTBCtrl1.RefreshVisible();
  CTBCtrl1.RefreshEnable();
  SetHelpContextID(kStCostInitHelpContext);
}

void FrmStCostInit::Form_Resize() { LayoutOpeningForm(*this, CTBCtrl1, PictureTop, SuperGridVouch, LabelTitle); }

// Row numbers come out ascending and without repeats because they are held in a set: rows 7, 3 and
// 7 again give "3, 7". An empty result tells the callers that there is nothing to mention.
std::string FrmStCostInit::DetailsSavedNote() const {
  if (detailsSaved_.empty()) return "";
  std::string rows;
  for (int row : detailsSaved_) rows += (rows.empty() ? "" : ", ") + std::to_string(row);
  return GetText("Norv.ca.tekvar.opening.detailssaved", rows);
}

void FrmStCostInit::Form_QueryUnload(int& cancel, int) {
  // Nothing typed is unsaved (no cell changed, none in its edit): nothing to ask; what the dialogs
  // saved is stored.
  if (state_ != "edit" || !(typed_ || SuperGridVouch.Editing())) return;
  // Read before the question, since a successful save goes to "brow", and that empties the set of
  // rows.
  const std::string note = DetailsSavedNote();
  // Yes: saved, the form closes; a cell that cannot end its edit or a refused save keeps it open.
  const bool close = AskSaveBeforeClose(
      GetText("Norv.ca.tekvar.opening.savebeforeclose") + (note.empty() ? "" : kCrLf + note), GetText(kQuestionTitle),
      [this] {
        // The open cell must end its edit first, so that its text is in the grid when the rows are
        // saved. If it cannot, the save is not tried.
        if (SuperGridVouch.EndEdit() != ui::kEditEnded || !SaveOpeningRows()) return false;
        SetFormState("brow");
        return true;
      });
  // Reached when the user chose to stay or the save did not go through; the form remains open and
  // in the edit state.
  if (!close) cancel = 1;
}

// The two releases are tried separately, so a failure in the first does not leave the function
// lock held.
void FrmStCostInit::Form_Unload(int&) {
  com::Try([&] { CTBCtrl1.SetBusiness(nullptr); });
  com::Try([&] { ReleaseFunction(OpeningLock("CA0155")); });
}

void FrmStCostInit::EnableButton(const std::string& key, bool enabled) {
  Tobmanct.Buttons(key).SetEnabled(enabled);
}

// Going from "edit" to "edit" keeps the typed mark and the list of saved details; every other call
// clears them, even one that stays in "brow".
void FrmStCostInit::SetFormState(const std::string& state) {
  // An edit begins or ends: nothing typed or saved by a dialog within it yet.
  if (state != "edit" || state_ != "edit") {
    typed_ = false;
    SuperGridVouch.ClearUnstored();
    detailsSaved_.clear();
  }
  // Assigned only after the test above, which needs the former state.
  state_ = state;
  struct Row {
    bool save, modi, post, unpost, refresh, cancel, getdata;
  };
  // The values are positional, in the order of the struct's fields. For "edit" the first and sixth
  // are true, so Save and cancel are enabled and the other five are not.
  Row r{};
  if (state == "edit") {
    r = {true, false, false, false, false, true, false};
  } else if (state == "post") {
    r = {false, false, false, true, true, false, false};
  } else {  // "brow" and "unpost"
    r = {false, true, true, false, true, false, true};
  }
  EnableButton("Save", r.save);
  EnableButton("Modi", r.modi);
  EnableButton("Post", r.post);
  EnableButton("UnPost", r.unpost);
  EnableButton("refresh1", r.refresh);
  EnableButton("cancel", r.cancel);
  EnableButton("getdata", r.getdata);
  // Entering "edit" does not unlock the grid here; LockCurrentCell decides that for each cell.
  if (state != "edit") SuperGridVouch.SetEditLock(true);
  // This overrides the table in every state: changing, refreshing and fetching are switched off,
  // while Save, cancel, Post and UnPost stay as the state set them.
  if (!IsCAStartInYear()) {
    EnableButton("Modi", false);
    EnableButton("refresh1", false);
    EnableButton("getdata", false);
  }
  // Runs after the state and the year rule, so that rights are applied to the final button states
  // and the mirror then copies the result.
  rights_.Keep(Tobmanct);
  CTBCtrl1.RefreshVisible();
  // The mirror takes the enabled states as well, so the portal shows what the state allows.
  CTBCtrl1.RefreshEnable();
}

void FrmStCostInit::CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string&) {
  if (kind != 0) return;
  RunToolbarCommand([&] { RunCommand(key); });
}

void FrmStCostInit::RunCommand(const std::string& key) {
  if (key == "exit" || key == "Exit" || key == "Find") {
    // Every way of closing asks the one question of the close box, where Yes saves.
    ClosePortalForm(*this, false);
  } else if (key == "Modi") {
    // The right is tested here too, because the public key handler can be called without going
    // through an enabled button.
    if (rights_.modifyRefused) return;
    SetFormState("edit");
  } else if (key == "help") {
    ShowFormHelp(*this);
  } else if (key == "cancel") {
    // The discard drops what was typed; the dialogs' saves stay, and the user is told which.
    if (const std::string note = DetailsSavedNote(); !note.empty()) ShowInfo(note);
    // Listing again replaces the typed cells with stored values. The note has to be read before
    // this branch reaches SetFormState, which clears the rows it names.
    ListVersionData();
    SetFormState("brow");
  } else if (key == "Save") {
    // As when closing, a cell that cannot end its edit stops the save, and the form stays in
    // "edit".
    if (SuperGridVouch.EndEdit() != ui::kEditEnded) return;
    if (SaveOpeningRows()) SetFormState("brow");
  } else if (key == "Post") {
    if (rights_.postRefused) return;
    if (LangMsgBox(GetText("Norv.ca.tekvar.opening.postquestion"), vbYesNo | vbQuestion, GetText(kQuestionTitle)) !=
        vbYes)
      return;
    // The state moves only when posting succeeded; after a failure the buttons stay as they were.
    if (PostOpening()) SetFormState("post");
  } else if (key == "UnPost") {
    if (UnpostOpening()) SetFormState("unpost");
  } else if (key == "detail") {
    // Details belong to a row's material and overhead standard costs: a command elsewhere says so.
    const int row = SuperGridVouch.Row();
    // Header rows and an empty grid have no record behind them, so the user gets a message instead
    // of a dialog.
    if (row < SuperGridVouch.FixedRows() || row >= SuperGridVouch.Rows()) return TellNothingToActOn(kNoDataKey);
    const std::string field = FieldOf(SuperGridVouch.Col());
    // These are the three fields SuperGridVouch_BrowUser opens a dialog for; a new detail field
    // has to be added in both places.
    if (field != "fInvStdCostE" && field != "fManuFixStdCostE" && field != "fManuVarStdCostE")
      return TellNothingToActOn("Norv.ca.tekvar.opening.nodetailcell");
    ShowRowDetail();
  } else if (key == "colset") {
    ChangeColumns();
  } else if (key == "refresh1") {
    // Once posted, the rows are only listed again and not reloaded.
    if (!IsMOOpeningPosted()) ReLoadData();
    ListVersionData();
  } else if (key == "Preview" || key == "Print") {
    PrintListedGrid(Printer(), SuperGridVouch, GetText(kStCostInitTitle), printStyleFile_, key == "Preview");
  } else if (key == "Output") {
    ExportGrid(Printer(), SuperGridVouch, "CA", G().gLogin, GetText(kStCostInitTitle), printStyleFile_, com::Variant(1));
  } else if (key == "Query") {
    QueryFilter();
  } else if (key == "getdata") {
    GetBomStandards();
    ListVersionData();
  }
}

// A dismissed filter returns before the where texts are touched, so the listing and its former
// condition both stay.
void FrmStCostInit::QueryFilter() {
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  filter->SetCallback(NewFilterCallback());
  int16_t flag = 0;
  if (!filter->Show(G().gLogin, "", "ca_query_initleft", "CA", "", flag)) return;
  BuildFilterWhere(*filter, "cbatch", strSpecial, strCommon);
  ListVersionData();
}

// Created at the first print, preview or export and then kept, so the report name is set once.
iface::PrintControl& FrmStCostInit::Printer() {
  if (!xmlprt_) {
    xmlprt_ = iface::Make(iface::Services().printControl, "PrintControl");
    xmlprt_->ReportName = "CA0155";
  }
  return *xmlprt_;
}

}  // namespace ca
