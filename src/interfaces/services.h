// How the module gets the suite's services without knowing who provides them: the host fills this
// table once (the stand-ins' wiring does), the module asks it for a new object wherever it would
// have created one. An entry nobody filled raises error 429, as creating an unregistered class
// does.
#pragma once

#include <functional>
#include <memory>

#include "interfaces/excel.h"
#include "interfaces/gl.h"
#include "interfaces/helpers.h"
#include "interfaces/login.h"
#include "interfaces/output.h"
#include "interfaces/portal.h"
#include "interfaces/text.h"
#include "interfaces/windows.h"

namespace iface {

template <class T>
using Maker = std::function<std::shared_ptr<T>()>;

struct SuiteServices {
  Maker<TextService> textService;  // bound to the current login's language
  Maker<KeyGenerator> keyGenerator;
  Maker<KeyedCollection> keyedCollection;
  Maker<CostCenterList> costCenterList;
  Maker<DeptRightsList> deptRightsList;
  Maker<UserDeptRights> userDeptRights;
  Maker<DataRightsService> dataRightsService;
  Maker<FormHelper> formHelper;
  Maker<ResourceLog> resourceLog;
  Maker<TextToPicture> textToPicture;
  Maker<GlService> glService;
  Maker<GlReferParams> glReferParams;
  Maker<GlAccountRefer> glAccountRefer;
  Maker<GlAccountReferList> glAccountReferList;
  Maker<SummaryRefer> summaryRefer;
  Maker<FilterService> filterService;
  Maker<ReferClient> referClient;
  Maker<ReferDialog> referDialog;
  Maker<ColumnSetService> columnSetService;
  Maker<GlVoucherService> glVoucherService;
  Maker<TextEditorDialog> textEditorDialog;
  Maker<ReportService> reportService;
  Maker<PrintService> printService;
  Maker<ReportPrinter> reportPrinter;
  Maker<PrintControl> printControl;
  Maker<PrintGridReader> printGridReader;
  Maker<PrintStyleBuilder> printStyleBuilder;
  Maker<PrintTableBuilder> printTableBuilder;
  Maker<PrintDataXml> printDataXml;
  Maker<VoucherTemplateServer> voucherTemplateServer;
  Maker<VoucherDataSource> voucherDataSource;
  Maker<VoucherControl> voucherControl;
  Maker<ExcelImport> excelImport;
};

// The table of the process. Install replaces it whole.
const SuiteServices& Services();
void InstallServices(SuiteServices services);

[[noreturn]] void RaiseNotRegistered(const char* className);

// A new object from an entry, or error 429 naming the class when the entry is empty.
template <class T>
std::shared_ptr<T> Make(const Maker<T>& maker, const char* className) {
  if (!maker) RaiseNotRegistered(className);
  return maker();
}

}  // namespace iface
