// FrmMutiRpt: the cost bill of materials of one product in one cost version. A tree of the
// components on the left, loaded level by level as nodes open; on the right the voucher control
// with the single-level head and body of the clicked node, printable through a print template of
// card "CA50". Reads only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formservice/resizercontrol.h"
#include "interfaces/output.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace db {
class Recordset;
}

namespace ca {

// The voucher control as the window holds it: the suite's control, the two documents it was last
// given, and the card the control makes of them, drawn with the toolkit's controls: each head
// field a caption and a value at its line and place, the body's rows in a grid under their
// columns' captions, as the template lays them out.
class VoucherBox : public ui::Frame {
 public:
  VoucherBox(ui::Form* form, const std::string& name);
  ~VoucherBox() override;
  std::shared_ptr<iface::VoucherControl> control;
  std::string headXml, bodyXml;
  // Head and body handed over together; the card is drawn afresh.
  void SetData(const std::string& head, const std::string& body);
  // Draws the control's card again within the box's present size.
  void Layout();
  std::string Describe() const override { return ""; }

  // Captions and values of the head's fields, in the card's order.
  ui::ControlArray<ui::Label> lblVoucherCaption, lblVoucherValue;
  // The body; made with the first card that has columns, so that it follows the head.
  ui::FlexGrid* grdVoucherBody() const { return body_.get(); }

 private:
  std::unique_ptr<ui::FlexGrid> body_;
};

// Rows of a recordset as our own XML: <rows><row column="value" .../></rows>, a Null column left
// out. The recordset is read from its present row to the end.
std::string RowsToXml(db::Recordset& rs);

// The part id in a node key: from the second character up to the first "[", trimmed; without
// "[" at most `maxChars` characters from the second one, trimmed.
std::string PartIdOfKey(const std::string& key, size_t maxChars = 20);
// The click's reading: from the second character, (position of "[" searched from the third
// character) - 3 characters, or 20 without one; not trimmed.
std::string PartIdOfClickedKey(const std::string& key);

class FrmMutiRpt : public ui::Form {
 public:
  FrmMutiRpt();
  ~FrmMutiRpt() override;

  ui::Toolbar Tobmanct;
  ui::ImageList ImageList1;
  ui::SuiteToolbar CTBCtrl1;
  Resizer Resizer1;
  // Created before the tree: with the splitter's invert flag, pane 1 (left) is its second control.
  ui::PictureBox PictureRight;
  ui::TreeView TreeViewInv;
  VoucherBox ctlVoucher1;
  ui::SuiteComboBox ComTemplatePRN;

  // Set by the openers before ReLoadData.
  std::string m_PartId, m_InvCode, m_InvName, m_CoVersion;

  void ReLoadData();
  void setVoucherData() {}
  void setVoucherTemp(const com::Variant& VoucherObj);
  void ExitForm(int16_t& Cancel, int16_t& UnloadMode);

  // The filter loop: true with new public values, false when the user cancelled.
  bool RunFilter();
  void CTBCtrl1_ButtonKey(int flag, const std::string& key);

  const std::string& PrintTemplate() const { return m_PrintTemplate; }

 private:
  void Form_Load();
  void Form_Activate();
  void Form_Resize();
  void Form_Unload(int& Cancel);
  void PictureRight_Resize();
  void PlaceTemplateCombo();
  void LoadTemplateList();
  void ComTemplatePRN_SelChange();
  void TreeViewInv_Expand(ui::Node& node);
  void TreeViewInv_NodeClick(ui::Node& node);

  void InitMaterialTree();
  // The components of a part in the version's first nine characters.
  std::shared_ptr<db::Recordset> Components(const std::string& partId);
  // Adds one component row under `parent`, with its placeholder when it is made.
  void AddComponent(ui::Node& parent, db::Recordset& rs, bool firstLevel);
  // `base` when no node has it, else base + separator + a running number.
  std::string UniqueKey(const std::string& base, const std::string& separator);
  void LoadSingleLevel(const std::string& partId);

  std::string m_PrintTemplate;
  long m_KeySeq = 0;
};

}  // namespace ca
