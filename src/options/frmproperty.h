// frmProperty: the options dialog. Tabbed pages show every option of the module: 0 the costing
// method and calculation options, 1 material data, 2 labour data, 3 manufacturing overhead,
// 4 depreciation, 5 other costs (hidden), 6 further options. The dialog opens read-only; its edit
// button unlocks the controls under the function lock "CA0101". The choices that hold for the
// standard-cost module are forced on the controls after every fill and every unlock
// (FixStandardCostOptions).
//
// The dirty flag is the Enabled state of the hidden button cmdApply. The option handlers answer
// the user's clicks only: values the dialog's own code puts into its controls run no handler, and
// code that needs a handler's effect calls it itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/helpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class frmProperty : public ui::Form {
 public:
  frmProperty();

  // Controls, page by page.
  ui::CaptionManager KITOFrmCaptionMgr{this, "KITOFrmCaptionMgr"};
  ui::TabControl sstbProp{this, "sstbProp"};
  ui::ControlArray<ui::PictureBox> picProperty{this, "picProperty", 5};
  // Tab 0: calculation mode, methods, manufacturing data, digits.
  ui::ControlArray<ui::SuiteLabel> lblDirection{this, "lblDirection", 6};
  ui::SuiteLabel lblMode{this, "lblMode"};
  ui::ControlArray<ui::SuiteRadio> optMode{this, "optMode", 2};
  ui::Frame fraMethod{this, "fraMethod"};
  ui::ControlArray<ui::SuiteRadio> optMethod{this, "optMethod", 4};
  ui::SuiteCheckBox chkSCZZ{this, "chkSCZZ"};
  ui::SuiteCheckBox chkGXCP{this, "chkGXCP"};
  ui::SuiteCheckBox chkFZJL{this, "chkFZJL"};
  ui::SuperGrid sgdMethod{this, "sgdMethod"};
  ui::Frame fraPrecision{this, "fraPrecision"};
  ui::ControlArray<ui::SuiteLabel> lblDigits{this, "lblDigits", 2};
  ui::ControlArray<ui::SuiteEdit> edDigits{this, "edDigits", 2};
  ui::ControlArray<ui::UpDown> updDigits{this, "updDigits", 2};
  // Tab 1: material data.
  ui::ControlArray<ui::SuiteRadio> optMaterial{this, "optMaterial", 2};
  ui::SuiteLabel Label18{this, "Label18"};
  ui::SuiteListBox OtherOutType{this, "OtherOutType"};
  ui::SuiteLabel Label19{this, "Label19"};
  ui::SuiteListBox OtherInType{this, "OtherInType"};
  ui::SuiteLabel Label1{this, "Label1"};
  ui::SuiteListBox lstOutType{this, "lstOutType"};
  ui::SuiteLabel Label2{this, "Label2"};
  ui::SuiteListBox lstAsMtl{this, "lstAsMtl"};
  ui::SuiteLabel Label8{this, "Label8"};
  ui::SuiteListBox lstInType{this, "lstInType"};
  ui::SuiteLabel Label9{this, "Label9"};
  ui::SuiteListBox lstAsProd{this, "lstAsProd"};
  ui::ControlArray<ui::SuiteCommandButton> cmdOperate{this, "cmdOperate", 16};
  ui::SuiteLabel lblRework{this, "lblRework"};
  ui::SuiteComboBox cboReworkOutType{this, "cboReworkOutType"};
  ui::SuiteLabel KITOLabel1{this, "KITOLabel1"};
  // Tab 2: labour data.
  ui::ControlArray<ui::SuiteRadio> optManpower{this, "optManpower", 3};
  ui::SuiteLabel Label6{this, "Label6"};
  ui::SuiteComboBox cboWageType{this, "cboWageType"};
  ui::SuiteLabel Label7{this, "Label7"};
  ui::SuiteListBox lstScotType{this, "lstScotType"};
  ui::SuiteLabel Label3{this, "Label3"};
  ui::SuiteListBox lstAsManu{this, "lstAsManu"};
  ui::SuiteLabel Label4{this, "Label4"};
  ui::SuiteListBox lstMpType{this, "lstMpType"};
  ui::SuiteLabel Label5{this, "Label5"};
  ui::SuiteListBox lstAsMp{this, "lstAsMp"};
  ui::ControlArray<ui::SuiteCommandButton> cmdToManu{this, "cmdToManu", 4};
  ui::ControlArray<ui::SuiteCommandButton> cmdToMp{this, "cmdToMp", 4};
  ui::SuiteCheckBox chkJJGZ{this, "chkJJGZ"};
  // Tab 3: manufacturing overhead.
  ui::ControlArray<ui::SuiteRadio> optManu{this, "optManu", 2};
  ui::ControlArray<ui::SuiteCheckBox> chkNoDetails{this, "chkNoDetails", 2};
  ui::SuiteCheckBox chkWaste{this, "chkWaste"};
  // Tab 4: depreciation. Tab 5: other costs.
  ui::ControlArray<ui::SuiteRadio> optDepre{this, "optDepre", 3};
  ui::ControlArray<ui::SuiteRadio> optOthers{this, "optOthers", 3};
  // Tab 6: further options.
  ui::SuiteCheckBox chkUseNewReport{this, "chkUseNewReport"};
  ui::SuiteCheckBox chkCountOM{this, "chkCountOM"};
  ui::SuiteLabel lblUnit{this, "lblUnit"};
  ui::ControlArray<ui::SuiteRadio> optUnit{this, "optUnit", 2};
  ui::SuiteCheckBox chkCspCreateBom{this, "chkCspCreateBom"};
  ui::SuiteCheckBox chkLProAllocPublic{this, "chkLProAllocPublic"};
  ui::ControlArray<ui::Frame> fraDirection{this, "fraDirection", 1};
  ui::Frame CyFtframe{this, "CyFtframe"};
  ui::SuiteLabel CYFTMLabel{this, "CYFTMLabel"};
  ui::ControlArray<ui::SuiteRadio> CYFTOpt{this, "CYFTOpt", 3};
  ui::SuiteCheckBox chkCaldifOnClosed{this, "chkCaldifOnClosed"};
  // The buttons, the confirmation panel and the hidden apply button (the dirty flag).
  ui::SuiteCommandButton Command1{this, "Command1"};
  ui::SuiteCommandButton cmdOk{this, "cmdOk"};
  ui::SuiteCommandButton cmdCancel{this, "cmdCancel"};
  ui::SuiteCommandButton cmdHelp{this, "cmdHelp"};
  ui::SuiteCommandButton cmdApply{this, "cmdApply"};
  ui::PictureBox picIssue{this, "picIssue"};
  ui::TextBox txtIssue{this, "txtIssue"};
  ui::SuiteCommandButton cmdYes{this, "cmdYes"};
  ui::SuiteCommandButton cmdNo{this, "cmdNo"};

  // Form state.
  bool m_bAccInfoAvailable = false;  // the options were confirmed once
  bool m_bEditMode = false;          // the edit button took "CA0101"
  bool m_bFCInUse = false, m_bMOInUse = false, m_bPRInUse = false;
  bool m_bWasteStored = false, m_bCountOMStored = false;
  bool m_bNoManuDetails = false, m_bNoOthersDetails = false;
  bool m_bFZJLAtEdit = false;    // the auxiliary-unit box when editing began
  bool m_bReworkChosen = false;  // the user picked a rework type since the options were read
  // The user unticked the piece-rate box since the options were read: a save that keeps it
  // unticked empties the piece-rate table in its transaction.
  bool m_bPieceRateDropped = false;
  int16_t m_iMethod = 0;   // costing method 0..3
  int16_t m_iCalMode = 0;  // 0 uniform, 1 per cost centre
  int16_t m_iMaterialSrc = 0, m_iPersonSrc = 0, m_iMakeSrc = 0, m_iDeprSrc = 0, m_iOtherSrc = 0;
  std::string m_cGZGradeID, m_cGZFTNum;
  // The key of each entry of cboWageType, by its index: keys such as "01" and "001" are told
  // apart, which their numbers are not.
  std::vector<std::string> m_cboWageKeys;
  // The collections behind the lists and the wage-category combo; the lists show them.
  iface::KeyedCollectionPtr m_colOtherOutType, m_colOtherInType, m_colOutType, m_colAsMtl,
      m_colInType, m_colAsProd, m_colWageType, m_colScotType, m_colMpType, m_colAsManu, m_colAsMp;

  // Runs `set` as the dialog's own code: the values it puts into the controls run no handler.
  template <class F>
  void InCode(F set) {
    CodeScope scope(*this);
    set();
  }

  // The dirty flag.
  bool Dirty() const { return cmdApply.Enabled(); }
  void SetDirty();

  // Life cycle: loading, the read-only view, edit mode, confirmation and closing.
  void Form_Load();
  void LoadOptions();
  void Command1_Click();
  void cmdOk_Click();
  void cmdYes_Click();
  void cmdNo_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  // The plain-text summary of the chosen options shown before they are confirmed.
  std::string BuildSummary();

  // The save: true when everything was written (the dirty flag is then clear).
  bool cmdApply_Click();
  // The same save with `first` written ahead of the options in its transaction.
  bool SaveOptions(const std::function<void()>& first);
  void SetNewReportFlags();
  // Routines of the dialog that none of its controls starts.
  void SetApplyEnabled();
  void CreateCostItemTriggers();
  void RunYearEndTransfer();

  // Texts, control states and enable rules.
  void LoadCaptions();
  void LockOptionControls();
  void UnlockOptionControls();
  void FixStandardCostOptions();
  bool IsFirstCalculation();
  void RefreshMaterialButtons();
  void RefreshLabourButtons();
  void RefreshMethodChecks();
  void RefreshModeControls();
  bool IsCompRollLevelNonNegative();

  // The manufacturing-data options and the per-cost-centre method grid.
  void SaveManufacturingOptions();
  // Its two halves: the rows (inside the caller's transaction), then the reload of the module's
  // options, the helper service's configuration and views, and the constraint of the map.
  void WriteManufacturingOptions();
  void ApplyManufacturingOptions();
  void InitMethodGrid();
  void LoadDeptMethods();
  bool DeptHasCostObjects(const std::string& code);
  void SaveDeptMethods();
  void SaveUniformMethod();
  void SaveSczzFromGrid();

  // Option reads and checks.
  bool GetBoolOption(const std::string& name);
  bool IsSpecialCostItemUsed(const std::string& type, const std::string& caption = "");
  void ValidateMaterialSource();
  // True when material comes from inventory accounting and no dispatch type is counted as material
  // use (the calculation would take no material): every save refuses it before anything is written.
  bool MaterialTypesMissing();

  // Handlers, as a user's click runs them (the loader calls the source handlers directly).
  void optMaterial_Click(int16_t Index);
  void optManpower_Click(int16_t Index);
  void optMethod_Click(int16_t Index);
  void optMode_Click(int16_t Index);
  void optManu_Click(int16_t Index);
  void optDepre_Click(int16_t Index);
  void optOthers_Click(int16_t Index);
  void optUnit_Click(int16_t Index);
  void lstScotType_Click();
  void lstScotType_ItemCheck(int Item);
  void chkCspCreateBom_Click();
  void cboReworkOutType_Click();

  // Option editors: each keeps the controls that depend on its option consistent with it.
  void chkSCZZ_Click();
  void chkGXCP_Click();
  void chkFZJL_Click();
  void chkJJGZ_Click();
  void chkNoDetails_Click(int16_t Index);
  void chkWaste_Click();
  void chkCountOM_Click();
  void chkCaldifOnClosed_Click();
  void chkLProAllocPublic_Click();
  void chkUseNewReport_Click();
  void edDigits_Validate(int16_t Index, bool& Cancel);
  void edDigits_LostFocus(int16_t Index);
  // Moves between the lists of the material and labour tabs, collections kept in step.
  void cmdOperate_Click(int16_t Index);
  void cmdToManu_Click(int16_t Index);
  void cmdToMp_Click(int16_t Index);
  // The wage category chosen: its allocation items shown with the ticks the dialog holds for it.
  void cboWageType_Click();
  void sstbProp_Click(int PreviousTab);
  void sgdMethod_Click();
  void sgdMethod_CellDataCheck(std::string& text, int& result, int row, int col);
  void Form_Resize();
  void Form_Unload(int& Cancel);

 private:
  void LoadOptionLists();
  void LoadOptionValues();
  // The writes of the save, all inside its one transaction.
  void WriteOptions(bool& assistChanged);
  // Inside the save's transaction: raises, naming the month, when the difference handling or the
  // variance on closed orders would change after a month's calculation was closed.
  void ConfirmDifferenceHandling();
  // Digit boxes corrected in place; false (with a message) when one holds no whole number 0-8.
  bool CheckDigits();
  // An emptied digit box takes its default, a number beyond 0-8 the nearer bound.
  void CorrectDigits(int16_t Index);
  void MoveLabour(int16_t Index, ui::ListBox& list, iface::KeyedCollectionPtr& items);
  // The design's geometry of every control.
  void Layout();
  // The rework combo offers an empty choice and the material dispatch types of lstAsMtl.
  void FillReworkTypes();
  // The untick of a guarded box refused while its special cost item is in use.
  bool RefusedUntick(ui::CheckBox& box, bool stored, const char* type, const char* nameKey);
  // The allocation items of a wage category or class; null for none.
  iface::KeyedCollectionPtr WageItems(const std::string& key) const;
  // The ticks of lstScotType kept in the items of the category it shows.
  void KeepWageTicks(const iface::KeyedCollectionPtr& items);
  static bool Ticked(const iface::KeyedItemPtr& item);
  // The steps of the save outside the database, after the commit; false when one failed (shown).
  bool AfterSave(bool assistChanged);
  // The controls of the read-only view (all disabled) or of the edit state.
  void SetOptionControls(bool edit);
  // Wires a user's event to a handler: events raised while the dialog's own code runs are not
  // the user's and run nothing.
  template <class F>
  auto User(F handler) {
    return [this, handler](auto&&... args) {
      if (m_inCode) return;
      CodeScope scope(*this);
      handler(args...);
    };
  }
  struct CodeScope {
    explicit CodeScope(frmProperty& f) : form(f) { ++form.m_inCode; }
    ~CodeScope() { --form.m_inCode; }
    frmProperty& form;
  };
  // Lets the events raised inside it reach their handlers as a user's would.
  struct UserScope {
    explicit UserScope(frmProperty& f) : form(f), saved(f.m_inCode) { form.m_inCode = 0; }
    ~UserScope() { form.m_inCode = saved; }
    frmProperty& form;
    int saved;
  };
  int m_inCode = 0;
};

}  // namespace ca
