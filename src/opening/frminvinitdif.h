// FrmInvInitDif: the opening inventory variances, the period-0 rows of pl_CO_InvPriceDif. Per item
// of an end-level inventory class (or of all classes): the opening quantity and, per cost element,
// the opening variances and standard costs the calculation starts from. Edited, saved per class,
// and posted (pl_CO_InitPost, item 'IN'), after which nothing may change. No menu function opens
// it: whoever shows it holds the function lock "CA01541", which the form gives back at unload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "interfaces/output.h"
#include "opening/gridcommands.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

class FrmInvInitDif : public ui::Form {
 public:
  ui::Toolbar Tobmanct{this, "Tobmanct"};
  ui::ImageList ImageList1{this, "ImageList1"};
  ui::SuiteToolbar CTBCtrl1{this, "CTBCtrl1"};
  ui::PictureBox PictureTop{this, "PictureTop"};
  ui::Label LabelTitle{this, "LabelTitle"};
  ui::Label LabelInvClass{this, "LabelInvClass"};
  ui::ComboBox ComboInvClass{this, "ComboInvClass"};
  ui::SuperGrid SuperGridVouch{this, "SuperGridVouch"};

  FrmInvInitDif();

  // The period-0 rows of the class's items; of every item when the code is blank.
  void ListVersionData(const std::string& classCode);
  // "所有存货分类" and the end-level inventory classes, the first selected.
  void InitInvClass();
  // The portal's close entry; both arguments come back as 0.
  void ExitForm(int16_t& cancel, int16_t& unloadMode);

  // The class chosen in the combo: "" for all classes.
  std::string ClassCode() const;
  const std::string& State() const { return state_; }
  const std::string& PrintStyleFile() const { return printStyleFile_; }
  // The grid row added by "AddLine" or entered last while editing; 0 for none.
  int RememberedRow() const { return rememberedRow_; }

  // The toolbar's key handler (keys compared exactly).
  void CTBCtrl1_ButtonKey(int kind, const std::string& key, const std::string& menuKey);
  // The grid's events.
  void SuperGridVouch_CellDataCheck(std::string& text, int& result, int row, int col);
  void SuperGridVouch_BrowUser(std::string& text, int row, int col);

 private:
  void Form_Load();
  void Form_Resize();
  // In the edit state, the question whether to save first (Yes saves, No drops, Cancel stays).
  void Form_QueryUnload(int& cancel, int unloadMode);
  void Form_Unload(int& cancel);
  void RunCommand(const std::string& key, const std::string& classCode);
  void SetFormState(const std::string& state);
  void EnableButton(const std::string& key, bool enabled);
  void InitGrid();
  void NumberRows();
  void LockCurrentCell();
  void SuperGridVouch_CellEnter();
  bool CheckDuplicateRows();
  // Rows that the class's replacement could not hold: an empty code, or with a class chosen an
  // item of another class. Shown with the row; false then.
  bool CheckRowsBelongToClass(const std::string& classCode);
  bool SaveData(const std::string& classCode);
  bool IsInitPosted();
  bool PostInitData();
  iface::PrintControl& Printer();

  // The base version the rows on screen were listed under ("" none): the post stands on it.
  std::string listedBase_;
  std::string state_;
  int rememberedRow_ = 0;
  std::string printStyleFile_;
  OpeningRights rights_;
  std::shared_ptr<iface::PrintControl> xmlprt_;
};

}  // namespace ca
