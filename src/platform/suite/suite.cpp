/*
 * Builds one shared context per login and spreads it through the process by two routes: a table of
 * factories installed for the module, and factories registered by ProgID. Wire() makes the context
 * in steps that feed each other (settings, texts, login, stores), then publishes it in a
 * process-wide slot and installs the table. The table's factories capture the context they were
 * built with, while the ProgID factories that need one look in the slot at each creation.
 * Registration can therefore come before or after Wire(), but creating a context-bound object by
 * ProgID cannot come before it.
 */
#include "platform/suite/suite.h"

#include <cstdlib>

#include "interfaces/services.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/db/suite.h"
#include "platform/suite/excelimport.h"
#include "platform/suite/gl.h"
#include "platform/suite/helpers.h"
#include "platform/suite/output.h"
#include "platform/suite/windows.h"

namespace suite {

namespace {

// The slot is null until Wire() assigns it. It is returned by reference so that Wire() can replace
// the pointer in place; holders of the earlier context keep theirs alive through their own shared
// pointers.
ContextPtr& Current() {
  static ContextPtr ctx;
  return ctx;
}

ContextPtr Need() {
  auto ctx = Current();
  if (!ctx) com::Raise(429, "The suite's services are not wired to a login", "suite");
  return ctx;
}

template <class T>
com::ObjectPtr AsObject(std::shared_ptr<T> p) {
  // An upcast that shares ownership with `p`, so it compiles only for a T related to com::Object.
  return std::static_pointer_cast<com::Object>(p);
}

}  // namespace

std::filesystem::path DefaultResDir() {
  // A variable that is set but empty counts as unset and falls through to the build's folder.
  if (const char* env = std::getenv("MORVANE_RES_DIR"); env && *env) return env;
#ifdef MORVANE_SUITE_RES_DIR
  return MORVANE_SUITE_RES_DIR;
#else
  // Relative, so it resolves against the process's working directory.
  return "res";
#endif
}

ContextPtr CurrentContext() { return Current(); }

db::ResultSet Context::Select(const std::string& sql) {
  // Opened at the first query and kept in the context for the later ones.
  if (!connection) connection = db::OpenConnection(login->ConnectionString());
  db::ResultSet last;
  // Later row sets overwrite earlier ones: a batch giving rows A, a plain update, then rows B
  // returns B. With no row set at all the result is a default-constructed one.
  for (auto& r : connection->ExecuteBatch(sql))
    if (r.hasRows) last = std::move(r.rows);
  return last;
}

StandIns Wire(const WiringOptions& o) {
  LoginSettings ls;
  ls.folder = o.folder;
  ls.accountId = o.accountId;
  ls.userId = o.userId;
  ls.date = o.date;
  ls.language = o.language;
  ls.basePath = o.basePath;
  ls.computer = o.computer;
  ls.openDatabase = o.openDatabase;
  // A caller's own opener takes precedence; this default opens a new database object at each call.
  if (!ls.openDatabase)
    ls.openDatabase = [](const std::string& cs) {
      auto d = std::make_shared<db::SuiteDatabase>();
      d->Open(cs);
      return d;
    };

  auto ctx = std::make_shared<Context>();
  ctx->resDir = o.resDir.empty() ? DefaultResDir() : o.resDir;
  ctx->texts = std::make_shared<Texts>(ctx->resDir, o.language);
  // The platform's own messages (run-time and data errors, the stand-ins' refusals) speak the
  // login's language from the same files, the login's own refusals included.
  com::SetMessageSource([texts = ctx->texts](const std::string& id, std::string& text) {
    return texts->Find(id, text);
  });
  ctx->login = std::make_shared<Login>(ls);
  // The login decides the connection string, so the stores' folder and catalog are taken from it
  // rather than from the options.
  const auto cs = ParseConnectionString(ctx->login->ConnectionString());
  ctx->account = std::make_unique<Store>(cs.folder, cs.catalog);
  ctx->temp = std::make_unique<Store>(cs.folder, "tempdb");
  ctx->outputDir = o.outputDir.empty() ? o.folder / "output" : o.outputDir;
  ctx->companyDir = o.folder;

  StandIns s;
  s.context = ctx;
  s.login = ctx->login;
  s.texts = ctx->texts;
  if (o.withPortal) s.portal = std::make_shared<Portal>();
  // Assigned only after the login and both stores have been built: if one of them raises, the slot
  // still holds the previous context, though the message source has already been switched.
  Current() = ctx;

  iface::SuiteServices services;
  services.textService = [ctx] {
    const std::string language = ctx->login->LanguageCode();
    // The login's language is read at each call. While it matches the loaded texts the caller gets
    // a copy of them; otherwise a new set is built from the resource folder for the other
    // language.
    if (language == ctx->texts->LanguageCode()) return std::make_shared<Texts>(*ctx->texts);
    return std::make_shared<Texts>(ctx->resDir, language);
  };
  services.keyGenerator = [] { return std::make_shared<Keys>(); };
  services.keyedCollection = [] { return std::make_shared<Keyed>(); };
  services.costCenterList = [ctx] { return std::make_shared<CostCenters>(ctx); };
  services.deptRightsList = [] { return std::make_shared<RightsList>(); };
  services.userDeptRights = [] { return std::make_shared<UserRights>(); };
  services.dataRightsService = [] { return std::make_shared<DataRights>(); };
  services.formHelper = [ctx] { return std::make_shared<Forms>(ctx); };
  services.resourceLog = [] { return std::make_shared<Resources>(); };
  services.textToPicture = [] { return std::make_shared<TextPictures>(); };
  services.glService = [ctx] { return std::make_shared<Ledger>(ctx); };
  services.glReferParams = [] { return std::make_shared<iface::GlReferParams>(); };
  services.filterService = [ctx] { return std::make_shared<Filter>(ctx); };
  services.referClient = [ctx] { return std::make_shared<Refer>(ctx); };
  services.referDialog = [ctx] { return std::make_shared<ReferDlg>(ctx); };
  services.glAccountRefer = [ctx] { return std::make_shared<AccountRefer>(ctx); };
  services.glAccountReferList = [ctx] { return std::make_shared<AccountReferList>(ctx); };
  services.summaryRefer = [ctx] { return std::make_shared<Summary>(ctx); };
  services.columnSetService = [ctx] { return std::make_shared<ColumnSets>(ctx); };
  services.glVoucherService = [ctx] { return std::make_shared<VoucherWindow>(ctx); };
  services.textEditorDialog = [] { return std::make_shared<TextEditor>(); };
  // No report service: the suite's reports are not part of this system (the module says so).
  services.printService = [ctx] { return std::make_shared<Printing>(ctx); };
  services.excelImport = [ctx] { return std::make_shared<ExcelImporter>(ctx); };
  // Copied because `o` is a reference that may be gone by the time the factory runs.
  const std::string printer = o.printerName;
  services.reportPrinter = [ctx, printer] { return std::make_shared<RtPrinter>(ctx, printer); };
  services.printControl = [ctx] { return std::make_shared<XmlPrinter>(ctx); };
  services.printGridReader = [] { return std::make_shared<GridReader>(); };
  services.printStyleBuilder = [] { return std::make_shared<StyleBuilder>(); };
  services.printTableBuilder = [] { return std::make_shared<TableBuilder>(); };
  services.printDataXml = [] { return std::make_shared<DataXmlBuilder>(); };
  services.voucherTemplateServer = [] { return std::make_shared<TemplateServer>(); };
  services.voucherDataSource = [] { return std::make_shared<VoucherSource>(); };
  services.voucherControl = [ctx] { return std::make_shared<VoucherCtl>(ctx); };
  iface::InstallServices(services);
  return s;
}

// Only the Ledger, Refer and AccountReferList factories go through Need() and raise before a
// Wire(); the others are built without a context.
void RegisterStandIns() {
  com::RegisterProgId("KITOTextToPic.clsTextToPic", [] { return AsObject(std::make_shared<TextPictures>()); });
  com::RegisterProgId("KITOKeyGen.KeyGenerator", [] { return AsObject(std::make_shared<Keys>()); });
  com::RegisterProgId("KITOGL.GlService", [] { return AsObject(std::make_shared<Ledger>(Need())); });
  com::RegisterProgId("KITOReferC.KITOReferClient", [] { return AsObject(std::make_shared<Refer>(Need())); });
  com::RegisterProgId("KITOGLRefer.GlAccountReferList",
                      [] { return AsObject(std::make_shared<AccountReferList>(Need())); });
  com::RegisterProgId("KITOGLRefer.GlReferParams", [] { return AsObject(std::make_shared<iface::GlReferParams>()); });
  com::RegisterProgId("KITOGLRefer.SummaryRefer", [] { return AsObject(std::make_shared<Summary>()); });
  com::RegisterProgId("KITOVoucherServer85.clsVoucherTemplate", [] { return AsObject(std::make_shared<TemplateServer>()); });
}

}  // namespace suite
