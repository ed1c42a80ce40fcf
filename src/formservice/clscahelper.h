// clsCAHelper: the configuration-driven helper service. One instance (gCAHelper) is created by the
// option loader through the registry's createCAHelper service; creating it loads the
// configuration, sets up the logger, creates the configured components, publishes the global
// context and the period values, and fills ca_sysdate. Its end writes the configuration back.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "interfaces/windows.h"
#include "platform/com/object.h"
#include "platform/xml/dom.h"

namespace ui {
class Form;
class FlexGrid;
class ImageList;
class Label;
class SuperGrid;
class Toolbar;
}

namespace ca {

class CommonLogger;
class RowObject;

class clsCAHelper : public com::DispatchObject {
 public:
  // Creation in its order; any failure raises to the creator and leaves no service.
  clsCAHelper();
  ~clsCAHelper() override;
  std::string ClassName() const override { return "clsCAHelper"; }

  // The global context handed to every configured component (replaceable by callers).
  std::shared_ptr<com::Dictionary> m_objGlobal;

  xml::Node GetCAConfig() const { return root_; }
  void ResetGlobal();
  void ChangeOption(bool bChangeOpt, int16_t iopt, int16_t iBatch);
  void RefreshBatchmap(bool isLogin);

  // Runs the configured action; every failure becomes error 8888 with the translated message.
  // A null `args` is replaced by a new dictionary the caller then holds.
  std::shared_ptr<com::Dictionary> ExecuteAction(const std::string& funcId,
                                                 const std::string& actionName,
                                                 std::shared_ptr<com::Dictionary>& args);
  // `attr`: alternating names and values; a trailing name without a value is ignored.
  std::shared_ptr<com::Dictionary> ExecuteActionEx(const std::string& funcId,
                                                   const std::string& actionName,
                                                   const std::vector<com::Variant>& attr = {});

  // The filter step of a configured window: true with the accepted filter in `objRtn`, false when
  // the user cancelled. A rejected filter is shown and asked again; any other failure is shown
  // once and answers false.
  bool Query(const std::string& strKey, iface::FilterServicePtr& objRtn, int16_t iopt,
             bool bUsedAdv = false, bool bUseOdr = false, bool bUseSpd = false);
  // Opens a configured window after its filter; on cancel releases the menu code's lock.
  void ShowWnd(const std::string& strFunc, ui::Form& objForm);
  // The same without the filter and Init: takes the menu code's lock first, nothing when refused.
  void ShowWndDirect(const std::string& strFunc, ui::Form& objForm);

  // & < > ' " as XML entities (for names put between the quotes of a configuration path).
  static std::string AdjustIllegalData(const std::string& text);

  // The function element "//" + id (lower-cased), a null node when none.
  xml::Node FuncNode(const std::string& funcId) const;
  // The child `node` of `parent` whose attribute `attr` equals `value` (compared in code, so a
  // value holding quotes or entities still matches); a null node when none.
  static xml::Node NodeByAttribute(const xml::Node& parent, const std::string& childPath,
                                   const std::string& attr, const std::string& value);

  // Running totals and row objects of the configured grids. Field names are compared as they
  // are, so names holding quotes or entities still find their column format.
  static bool IsFldValid(const iface::ColumnInfo& col);
  bool FldNeedSum(const std::string& strFunc, const iface::ColumnInfo& col) const;
  // Moves the page total (last fixed row) and the grand total by the cell's change since the
  // last adjustment, in exact decimals; a value that is no number raises 13 before any total
  // changes.
  void AdjustSum(const std::string& strFunc, RowObject& objVo, const iface::ColumnInfo& col,
                 ui::SuperGrid& grid) const;
  // A new row object from the page factory: without a grid the function's defaults (a formatted
  // column without default starts at "0"), with one the cells of grid row `row` (-1: the current
  // row), each also as field + "_old".
  std::shared_ptr<RowObject> GetRowDataEx(const std::string& strFunc, const iface::ColumnSet* cols,
                                          const ui::FlexGrid* grid, long row = -1) const;
  // Copies the editable cells of grid row lRow into the row object.
  void SetRowData(RowObject& objCurRow, const std::string& strFunc, const iface::ColumnSet& cols,
                  const ui::FlexGrid& grid, long lRow) const;
  // Writes the row object's values (field + suffix) into grid row lRow; bOnlyData: only the
  // editable columns.
  void SetSgdRow(const RowObject& objCurRow, const std::string& strFunc,
                 const iface::ColumnSet& cols, ui::FlexGrid& grid, long lRow,
                 const std::string& suffix, bool bOnlyData) const;

  // The column set of the function's option `iopt` (after its free-item captions were synced);
  // false when the user cancelled the column-set dialog (bShowUI), `objRtn` then unchanged.
  bool ColSet(const std::string& strKey, iface::ColumnSetPtr& objRtn, int16_t iopt,
              bool bShowUI = false);
  static void SyncColumnSetCaptions(const std::string& setName);
  static void SyncFilterCaptions();

  // The places the number format of the function's column `field` shows, as SetSgdStyle lays the
  // column out ("priceformat" "0.000000": 6); -1 for a column of no number format.
  int ColumnPlaces(const std::string& funcId, const std::string& field) const;
  // Lays the grid out for the column set: widths, alignments, captions and, from the function's
  // column formats, each column's edit length and decimals; the form caption from the function.
  void SetSgdStyle(const std::string& strFuncid, ui::SuperGrid& sgdData,
                   const iface::ColumnSet& objColInfor);
  static void SetSgdStyleCO(ui::FlexGrid& sgdData, const iface::ColumnSet& objColInfor);

  // The find dialog over the grid, modal; nothing when the grid has no data rows.
  static void ShowFind(ui::FlexGrid& grid);

  // Shortcut keys: the fixed table (Ctrl+D delete, Ctrl+P print, F3 query, F4 refresh, F5 add,
  // F6 save) and the configured keys; the first visible and enabled button is pressed through the
  // form's "<toolbar name>_ButtonClick" with the button's key, KeyCode and Shift then 0.
  static bool ShortCutCall(ui::Toolbar& tlbTool, long& KeyCode, long& Shift);
  bool bShortCut(ui::Toolbar& tlbTool, long& KeyCode, long& Shift);

  // Button captions (and with bLoadImage the pictures) from "//buttondef", the portal's toolbar
  // binding and the common layout of the form; every step on its own, failures skipped.
  void InitToolBar(ui::Toolbar& objTlb, ui::ImageList* objImgLst, bool bLoadImage,
                   bool bUseNewTag);
  // Prints ("print"), previews ("preview") or exports ("output") the grid through the suite's
  // print service; `items`: further data after the grid. Other modes only prepare the service. The
  // files are named after `report` (a function's menu code), else after the grid's form.
  static void PrintProc(const std::string& strMode, ui::Label& lbTitle, ui::FlexGrid& sgdData,
                        const std::vector<com::Variant>& items = {}, const std::string& report = "");
  // The suite's reference dialog; true with the chosen rows in `rsGrid` (and the class rows in
  // `rsClass` when the caller passed one). "Resource_MM" allows several rows.
  bool CallRefer(const std::string& RefId, const std::string& sText, const std::string& sFilterSql,
                 iface::RowCursorPtr& rsGrid, iface::RowCursorPtr& rsClass);
  // The reference of a column named by its format's `refname`; false when it has none.
  bool CallReferEx(const std::string& strFuncid, const iface::ColumnInfo& objCol,
                   const std::string& sText, const std::string& sFilterSql,
                   iface::RowCursorPtr& rsGrid, iface::RowCursorPtr& rsClass);

  // Members of the calculation's clean-up that no window calls. `objCon` is an ADO connection
  // (WrapConnection) the steps work on.
  // The logic object the logic factory's second interface gives for `arg`.
  com::Variant GetLogic(const com::Variant& arg);
  void LogInfo(const std::string&, const std::string&, const std::string&) {}
  // True for an empty value; else "rw" of the cost centre's ("dept") or cost object's rights.
  bool HasWriteAuth(const std::string& strValue, const std::string& strMode);
  void PrepareRevertData(const com::Variant& objCon);
  // A zero-cost row of the current period for every cost object and batch with finished
  // quantity but no row yet.
  void InsertNonCostPdt(const com::Variant& objCon);
  // Fills ca_tmpRef from ca_propu and asks the loop check: false without a loop; with one, a hint
  // (unless bCal) and error 8888 naming its first parent and child.
  bool IsLoopRef(const com::Variant& objCon, bool bCal);
  void AfterCalulate(const com::Variant& objCon, bool bCal, bool bRollUp);

  com::ObjectPtr LogicFactory() const { return logicFactory_; }
  com::ObjectPtr PageableFactory() const { return pageFactory_; }
  std::shared_ptr<CommonLogger> Logger() const { return logger_; }

 private:
  com::ObjectPtr CreateComponent(const std::string& path);
  // Calls the destroy method of every component made, once.
  void DestroyComponents();
  std::string GetReferType(const std::string& name) const;
  void RebuildQueryViews();
  // Hints for work in process left on closed production orders of the current period.
  void CheckClosedOrderWip(const com::Variant& objCon);
  void RewriteSysDate();
  void ShowConfigured(const std::string& func, ui::Form& objForm);
  void SetConfiguredHelpContext(const std::string& strFunc, ui::Form& objForm);
  bool QueryOnce(const std::string& strKey, iface::FilterServicePtr& objRtn, int16_t iopt,
                 bool& rejected);

  std::string basePath_;
  xml::Node root_;
  std::shared_ptr<CommonLogger> logger_;
  com::ObjectPtr logicFactory_;
  com::ObjectPtr pageFactory_;
  std::vector<std::pair<std::string, com::ObjectPtr>> destroyList_;
  std::shared_ptr<iface::ColumnSetService> columnSets_;
};

// Displays the "info" of an action's question and writes "cancel": "1" for Cancel, else "0".
class NullFeedback : public com::DispatchObject {
 public:
  NullFeedback();
  std::string ClassName() const override { return "NullFeedback"; }
  void OnAction(com::Variant& param);
};

}  // namespace ca
