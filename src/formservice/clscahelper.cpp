/*
 * Holds the state of a cost session: the configuration root, a dictionary shared with the
 * configured components, and the factory that turns a function id and an action name into a
 * running action. The constructor loads the configuration, creates the components and fills in the
 * period values; the destructor runs the components' destroy methods and writes the configuration
 * back. Actions go through ExecuteAction, which adds the common arguments and turns errors into
 * number 8888 with a text for the user; ExecuteActionEx packs name and value pairs for it. ShowWnd
 * puts a filter dialog and its check before a window, while ShowWndDirect takes the task lock
 * itself and opens the window at once.
 */
#include "formservice/clscahelper.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/commonlogger.h"
#include "common/dbaccess.h"
#include "common/numbercheck.h"
#include "common/periods.h"
#include "common/recordset.h"
#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "core/registry.h"
#include "formservice/caconfig.h"
#include "formservice/components/adoconnection.h"
#include "formservice/components/logicfactory.h"
#include "formservice/components/pageable.h"
#include "interfaces/login.h"
#include "interfaces/portal.h"
#include "interfaces/services.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/result.h"
#include "platform/db/suite.h"
#include "platform/ui/form.h"
#include "platform/ui/grid.h"

namespace ca {

namespace {

using V = com::Variant;

// Days from a "YYYY-MM-DD" text to another, each as a "YYYY-MM-DD" literal.
std::vector<std::string> DaysBetween(const std::string& first, const std::string& last) {
  // Both ends count: the 28th to the 30th gives three days. An empty bound, or a last day before
  // the first, gives none.
  std::vector<std::string> days;
  if (first.empty() || last.empty()) return days;
  double from = V(first).ToDate(), to = V(last).ToDate();
  for (double d = from; d <= to; d += 1) days.push_back(com::Format(V::FromDate(d), "yyyy-mm-dd").ToString());
  return days;
}

// The connection an action's caller hands over ("objcon"); error 91 when it is none.
db::ConnectionPtr ConnectionOf(const V& objCon) {
  db::ConnectionPtr conn = AsConnection(objCon);
  if (!conn) com::Raise(91, "Object variable or With block variable not set", "objCon");
  return conn;
}

// The menu code whose lock the opener took for a configured function id.
std::string MenuCodeOf(const std::string& funcId) {
  // The comparison is exact, so callers lower the id first. An id other than these two serves as
  // its own menu code.
  if (funcId == "ed0311") return "CA0311";
  if (funcId == "ed0314") return "CA0314";
  return funcId;
}

}  // namespace

// --- creation and end --------------------------------------------------------------------

clsCAHelper::clsCAHelper() {
  Define("ResetGlobal", [this](com::CallKind, std::vector<V>&) {
    ResetGlobal();
    return V();
  });
  Define("GetCAConfig", [this](com::CallKind, std::vector<V>&) { return xml::ToVariant(root_); });
  Define("m_objGlobal", [this](com::CallKind, std::vector<V>&) {
    return V(com::ObjectPtr(m_objGlobal));
  });
  // A caller that passes fewer arguments than a member takes gets an empty Variant for the rest
  // instead of a read past the end of the array.
  auto arg = [](std::vector<V>& a, size_t i) { return i < a.size() ? a[i] : V(); };
  Define("ShowWndDirect", [this, arg](com::CallKind, std::vector<V>& a) {
    // A value that is no object and an object that is no form both end as null here, and so raise
    // the same type mismatch.
    auto form = arg(a, 1).IsObject() ? std::dynamic_pointer_cast<ui::Form>(arg(a, 1).Obj()) : nullptr;
    if (!form) com::Raise(13, "Type mismatch", "ShowWndDirect");
    ShowWndDirect(arg(a, 0).ToString(), *form);
    return V();
  });
  Define("GetLogic", [this, arg](com::CallKind, std::vector<V>& a) { return GetLogic(arg(a, 0)); });
  // Accepted and ignored, so that a caller by name does not fail on it.
  Define("LogInfo", [](com::CallKind, std::vector<V>&) { return V(); });
  Define("HasWriteAuth", [this, arg](com::CallKind, std::vector<V>& a) {
    return V(HasWriteAuth(arg(a, 0).ToString(), arg(a, 1).ToString()));
  });
  Define("PrepareRevertData", [this, arg](com::CallKind, std::vector<V>& a) {
    PrepareRevertData(arg(a, 0));
    return V();
  });
  Define("InsertNonCostPdt", [this, arg](com::CallKind, std::vector<V>& a) {
    InsertNonCostPdt(arg(a, 0));
    return V();
  });
  Define("IsLoopRef", [this, arg](com::CallKind, std::vector<V>& a) {
    return V(IsLoopRef(arg(a, 0), arg(a, 1).ToBool()));
  });
  Define("AfterCalulate", [this, arg](com::CallKind, std::vector<V>& a) {
    AfterCalulate(arg(a, 0), arg(a, 1).ToBool(), arg(a, 2).ToBool());
    return V();
  });
  auto& g = G();
  // Kept for the destructor, which writes the configuration back under the same path even if the
  // login has changed by then.
  basePath_ = CurrentLogin().BasePath();
  root_ = LoadConfig(basePath_);
  if (!root_) com::Raise(91, "Object variable or With block variable not set", "clsCAHelper");

  xml::Node loggerNode;
  // Only the root's own children are looked at and the first match wins; a logger element deeper
  // in the document does not count.
  for (const auto& child : root_.ChildElements())
    if (child.NodeName() == "logger") {
      loggerNode = child;
      break;
    }
  if (!loggerNode) com::Raise(91, "Object variable or With block variable not set", "logger");
  logger_ = std::make_shared<CommonLogger>();
  logger_->Init(loggerNode);

  m_objGlobal = com::NewDictionary();
  try {
    // The components get this dictionary in their init methods, so the configuration, the
    // connection and the login must be in it before the first one is created.
    m_objGlobal->Set(V("$config$"), xml::ToVariant(root_));
    m_objGlobal->Set(V("$gcn$"), WrapConnection(detail::SuiteConn()));
    m_objGlobal->Set(V("$gcatask$"), V(com::ObjectPtr(g.gLogin)));

    logicFactory_ = CreateComponent("//componentdef/logicfactory");
    pageFactory_ = CreateComponent("//componentdef/pageablefactory");
    // The key is set even when no page factory is configured; it then holds Nothing.
    m_objGlobal->Set(V("$gpagefac$"), pageFactory_ ? V(pageFactory_) : com::Nothing());
    ResetGlobal();
    // Comes after ResetGlobal so that its init method finds the period values in the dictionary.
    // No member keeps the object: only the destroy list holds it from here, and only when a
    // destroy method is configured.
    CreateComponent("//componentdef/businesslogic_stcost");
    if (IsBeforeCurPeriod()) return;
    RewriteSysDate();
  } catch (...) {
    // No destructor runs for a helper that failed half-way: the components made so far and the
    // shared dictionary hold each other (and the connection), so they are let go of here.
    DestroyComponents();
    if (m_objGlobal) m_objGlobal->RemoveAll();
    throw;
  }
}

// Calls the destroy methods in the order the components were created. The method name is what
// follows the first '@' of the key, so "logicfactory@Quit" calls Quit. Each call is guarded on its
// own, so one failing component does not keep the others from being ended.
void clsCAHelper::DestroyComponents() {
  for (auto& [key, object] : destroyList_) {
    std::string member = key.substr(key.find('@') + 1);
    com::Try([&] { com::CallMethod(V(object), member); });
  }
  // Drops the references as well, which breaks the circle between the components and the
  // dictionary, and makes a second call do nothing.
  destroyList_.clear();
}

clsCAHelper::~clsCAHelper() {
  // The destroy methods run first, while the dictionary, the root and the logger still exist. The
  // root is written back after them, so a change they make to it is still saved.
  DestroyComponents();
  logicFactory_.reset();
  // Guarded because an exception must not leave a destructor.
  com::Try([&] { WriteBackConfig(root_, basePath_); });
  root_ = xml::Node();
  m_objGlobal.reset();
  pageFactory_.reset();
  logger_.reset();
}

com::ObjectPtr clsCAHelper::CreateComponent(const std::string& path) {
  xml::Node element = root_.SelectSingleNode(path);
  // A component that is not configured is no error here: the caller gets null and decides. The
  // constructor goes on without one, and ExecuteAction raises 91 when the logic factory is the one
  // that is absent.
  if (!element) return nullptr;
  com::ObjectPtr object = com::CreateObject(element.GetAttribute("source"));
  std::string init = com::TrimSpace(element.GetAttribute("initmethod"));
  if (!init.empty()) {
    // The configuration gives the call kind as a number, which is cast as it stands; it decides
    // whether the init member is called as a method or as a property.
    int kind = V(element.GetAttribute("type")).ToInteger();
    std::vector<V> args{V(com::ObjectPtr(m_objGlobal))};
    object->Invoke(init, static_cast<com::CallKind>(kind), args);
    // The init method may put another dictionary in its argument. That one then becomes the shared
    // dictionary, and later values and components go to it; anything else in the argument leaves
    // the present one in place.
    auto replaced = args[0].IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(args[0].Obj())
                                       : nullptr;
    if (replaced) m_objGlobal = replaced;
  }
  std::string destroy = com::TrimSpace(element.GetAttribute("destroymethod"));
  // Listed only after the init method has returned, so a component whose init throws gets no
  // destroy call.
  if (!destroy.empty()) destroyList_.emplace_back(element.NodeName() + "@" + destroy, object);
  return object;
}

// The day table is emptied and refilled in one transaction: a failure half-way must not leave it
// empty. A table that holds the very days already is left as it is: every start-up comes here, and
// a write would make the database's log to be written back at the session's end.
void clsCAHelper::RewriteSysDate() {
  auto& g = G();
  const std::vector<std::string> days = DaysBetween(g.gPeriodStartDateMax, g.gPeriodEndDateMax);
  // Built before the transaction starts. When a period date is empty there are no days, and the
  // statement only empties the table.
  std::string sql = "delete from ca_sysdate;";
  for (const auto& day : days) sql += "\r\n insert into ca_sysdate values('" + day + "');";
  auto conn = detail::SuiteConn();
  db::InTransaction(*conn, [&] {
    std::vector<std::string> held;
    // The order matters: DaysBetween lists the days ascending, and the two lists are compared
    // place by place. A day stored twice makes them differ too, and so leads to a refill.
    auto rs = conn->Execute("select dDate from ca_sysdate order by dDate");
    for (; rs && rs->State() == db::adStateOpen && !rs->Eof(); rs->MoveNext()) {
      const V day = rs->Fields(0L).Value();
      // A null day becomes an empty text, which equals no formatted day, so such a row forces the
      // refill.
      held.push_back(day.IsNull() ? std::string() : com::Format(day, "yyyy-mm-dd").ToString());
    }
    // The reading is ended before the same connection writes to the table it reads.
    if (rs && rs->State() == db::adStateOpen) rs->Close();
    if (held != days) conn->Execute(sql);
  });
}

// --- period values and options -----------------------------------------------------------

void clsCAHelper::ResetGlobal() {
  auto& g = G();
  V maxPeriod = OpenRecordset(V("select max(iperiod) as maxPeriod from gl_mend where bflag_ca=1"),
                              detail::SuiteConn(), 1);
  // The current period is the one after the last closed one: with closing marks up to period 5 it
  // is 6.
  g.gCurPeriod = NormalizeValue(maxPeriod, true).ToLong() + 1;
  g.gPeriodStartDateMax = GetPeriodDate(V(g.gCurPeriod), true);
  g.gPeriodEndDateMax = GetPeriodDate(V(g.gCurPeriod), false);
  // Two date ranges are kept side by side: the Max pair spans the current period, the other pair
  // the login month. They differ as soon as somebody logs in to a month other than the current
  // period.
  V loginMonth(CurrentLogin().LoginMonth());
  g.gPeriodStartDate = GetPeriodDate(loginMonth, true);
  g.gPeriodEndDate = GetPeriodDate(loginMonth, false);
  // The dictionary holds copies of the globals. A component sees a changed global only after
  // ResetGlobal has run again, so code that alters one of them has to call it.
  m_objGlobal->Set(V("$gsysperiod$"), V::Integer(g.gLoginPeriod));
  m_objGlobal->Set(V("$gperiod$"), V::Long(g.gCurPeriod));
  m_objGlobal->Set(V("$gperiodstartdate$"), V(g.gPeriodStartDate));
  m_objGlobal->Set(V("$gperiodenddate$"), V(g.gPeriodEndDate));
  m_objGlobal->Set(V("$gperiodstartdatemax$"), V(g.gPeriodStartDateMax));
  m_objGlobal->Set(V("$gperiodenddatemax$"), V(g.gPeriodEndDateMax));
  m_objGlobal->Set(V("$goption$"), V::Integer(g.gOption));
  m_objGlobal->Set(V("$gbatchmode$"), V::Integer(g.gBatchMode));
  // Stored as the number 1 or 0, like the other modes, and not as a Boolean.
  m_objGlobal->Set(V("$gassmode$"), V::Integer(g.gAssMode ? 1 : 0));
}

namespace {

// The price columns show the inventory settings' price places (at most eight), as every price of the
// module does, so that a typed price and its column agree on them.
std::string PriceFormat(const std::string& priceDec) {
  // Six places stand when the setting is no number, because the guarded conversion then assigns
  // nothing. Otherwise "4" gives "0.0000", "12" is cut to eight places, and "0" gives "0" without
  // a decimal point.
  int places = 6;
  com::Try([&] { places = std::clamp<int>(com::CInt(V(priceDec)), 0, 8); });
  return places == 0 ? "0" : "0." + std::string(static_cast<size_t>(places), '0');
}

}  // namespace

void clsCAHelper::ChangeOption(bool bChangeOpt, int16_t iopt, int16_t iBatch) {
  auto& g = G();
  // The nodes belong to the root that the components share, so they see the new formats at once,
  // and the destructor saves them with the rest of the configuration.
  xml::Node formats = root_ ? root_.SelectSingleNode("//formatdef") : xml::Node();
  if (formats) {
    for (auto& node : formats.ChildNodes()) {
      // A child that is no element, such as an XML comment, ends the whole change here, before the
      // period values and the views are renewed.
      if (node.Type() != xml::NodeType::Element)
        com::Raise(438, "Object doesn't support this property or method", "formatdef");
      std::string type = node.GetAttribute("type");
      if (type == "ratioformat") node.SetAttribute("value", g.gRatioFormat);
      else if (type == "currencyformat") node.SetAttribute("value", g.gMoneyFormat);
      else if (type == "doubleformat") node.SetAttribute("value", g.gQuanFormat);
      else if (type == "priceformat") node.SetAttribute("value", PriceFormat(g.gPriceDec));
    }
  }
  // The period values are renewed first because the views and the batch map below depend on them.
  ResetGlobal();
  RebuildQueryViews();
  if (bChangeOpt) {
    // The globals already hold the new settings, and the parameters are what they are compared
    // with. iopt 1 with gOption 0 refreshes the map; iopt 0 with gOption 1 does not, unless the
    // batch mode differs as well.
    if ((iopt != g.gOption && g.gOption == 0) || iBatch != g.gBatchMode) RefreshBatchmap(false);
  }
}

namespace {

// The query views, each with its definition ("view <name> as ...").
struct QueryView {
  std::string name;
  std::string definition;
  bool missing = false;  // as last read from the database
};

// A stamp of the views' definitions with what the database keeps of them: equal to the one kept
// when nothing was altered or dropped since they were last made from the same texts.
int32_t QueryViewsStamp(db::Connection& conn, std::vector<QueryView>& views, int32_t* kept) {
  // One statement, so that what it reads is of one moment of the database; one pass over the schema.
  std::string sql = "SELECT NULL, user_version FROM pragma_user_version UNION ALL "
                    "SELECT name, sql FROM main.sqlite_master WHERE type = 'view' AND name COLLATE NOCASE IN (";
  // The names are bound as :v0, :v1 and so on, in step with the placeholders written into the IN
  // list.
  std::vector<std::pair<std::string, com::Variant>> binds;
  for (size_t i = 0; i < views.size(); ++i) {
    const std::string bind = ":v" + std::to_string(i);
    sql += (i ? ", " : "") + bind;
    binds.emplace_back(bind, com::Variant(views[i].name));
  }
  const db::StatementResult r = conn.RunOwn(sql + ")", binds);
  const auto& rows = r.rows.rows;
  // The 64-bit result is folded at the end into 1 to 2147483646, which fits the signed 32-bit user
  // version.
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  auto add = [&hash](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    hash = (hash ^ 0xffu) * 1099511628211ull;  // ends a text: "ab","c" and "a","bc" differ
  };
  for (auto& view : views) {
    // Both texts go into the stamp: the wanted definition reveals a change in the program or its
    // options, the stored one a change made in the database.
    add(view.definition);
    auto stored = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
      // The row with the user version has a null name and is passed over here. The names are
      // compared without case, as the query itself does.
      return row.at(0).IsString() && com::AsciiLower(row[0].StrRef()) == com::AsciiLower(view.name);
    });
    view.missing = stored == rows.end() || !stored->at(1).IsString();
    // A view that is gone adds a marker of its own, so dropping one changes the stamp.
    add(view.missing ? std::string("\x01missing") : stored->at(1).StrRef());
  }
  *kept = 0;
  // The null name singles out the row that carries the user version; the view rows have theirs.
  for (const auto& row : rows)
    if (row.at(0).IsNull()) *kept = static_cast<int32_t>(row.at(1).ToLong());
  // Positive and never 0, a database's user version until the views are first checked.
  return static_cast<int32_t>(hash % 0x7ffffffeull) + 1;
}

}  // namespace

void clsCAHelper::RebuildQueryViews() {
  auto& g = G();
  // In the plain case the three views show everything in their sources. Otherwise they are
  // narrowed to the orders listed in Ca_tempCO.
  bool plain = IsBeforeCurPeriod() || g.gOption == 0;
  auto conn = detail::SuiteConn();
  std::vector<QueryView> views;
  const std::pair<const char*, const char*> coViews[] = {{"CaQ_tempCO", "caq_coreal"},
                                                         {"CaQ_tempCO_disable", "caq_coreal_disable"},
                                                         {"CaQ_tempCO_all", "caq_coreal_all"}};
  for (const auto& [view, source] : coViews) {
    std::string sql = std::string("view ") + view + "\r\nas\r\n";
    if (plain) {
      sql += std::string("   select * from ") + source;
    } else {
      // In SQL null does not equal null, so the route and the flag are compared through isnull: a
      // null route matches a null or empty one, a null flag matches 0. The distinct keeps an order
      // that is listed twice in Ca_tempCO from showing twice.
      sql += std::string("   select distinct a.* from ") + source +
             " a inner join Ca_tempCO b on a.cMOCode = b.cMOCode and a.iMOSubSN = b.iMOSubSN"
             " and a.iPartID = b.iPartID and a.cDeptID = b.cDeptID"
             " and isnull(a.iMORouteSN,'') = isnull(b.iMORouteSN,'')"
             " and isnull(a.ompflag,0) = isnull(b.ompflag,0)";
    }
    views.push_back({view, std::move(sql)});
  }
  std::string rate;
  if (g.gAssMode) {
    // Group types 0 and 2 get rate 1, other types their iChangRate, or 1 when that is null; only
    // type 2 is editable. So type 1 with a rate of 12 gives 12 and 0. The group type test sits in
    // the join condition and not in a where clause, so items without a matching unit stay in the
    // view.
    rate = "view caq_InvRate as\r\n"
           "    select distinct cinvcode,isnull(case iGroupType when 0 then 1 when 2 then 1 else "
           "iChangRate end,1) as iRate,case iGroupType when 2 then 1 else 0 end as bEditable\r\n"
           "        from inventory A with(nolock)\r\n"
           "            left join ComputationUnit B on A.cCAComUnitCode=B.cComUnitCode and "
           "iGroupType = 1 ";
  } else {
    // Keeps the same three columns as the other form, so that statements reading the view need not
    // know the mode.
    rate = "view caq_InvRate as\r\n"
           "    select distinct cinvcode,1 as iRate,0 as bEditable\r\n"
           "        from inventory A with(nolock) ";
  }
  views.push_back({"caq_InvRate", std::move(rate)});

  // Made again only when their texts or what the database keeps of them changed since they were
  // last made: every start would otherwise translate them all to find them as they are. The
  // database keeps the stamp in its user version.
  int32_t kept = 0;
  if (QueryViewsStamp(*conn, views, &kept) == kept) return;
  // Two starts at once: the second waits for the first's write lock and finds its views.
  db::InTransaction(*conn, [&] {
    // Read again under the lock: another start may have made them since.
    if (QueryViewsStamp(*conn, views, &kept) == kept) return;
    // The stamp just read under the lock has also set each view's missing flag, which chooses
    // between the two verbs. The definitions begin with "view" so that either verb can stand in
    // front.
    for (const auto& view : views) conn->Execute((view.missing ? "create " : "alter ") + view.definition);
    // Taken afresh, since the stored texts have just changed and are part of the stamp; keeping
    // the earlier one would have the views made again at the next start.
    const int32_t made = QueryViewsStamp(*conn, views, &kept);
    // Belongs to the same transaction as the views, so a failed rebuild leaves the old stamp along
    // with the old views.
    if (made != kept) conn->RunOwn("PRAGMA main.user_version = " + std::to_string(made), {});
  }, db::TransactionMode::Write);
}

void clsCAHelper::RefreshBatchmap(bool isLogin) {
  if (IsBeforeCurPeriod()) return;
  auto conn = detail::SuiteConn();
  // At login a map that already has a row is left alone, and only an empty one is filled. Called
  // with false, as ChangeOption does, it is refreshed whatever it holds.
  if (isLogin) {
    V any = OpenRecordset(V("select top 1 1 from ca_batchmap"), conn, 1);
    if (!any.IsNull() && !any.IsEmpty()) return;
  }
  ExecuteActionEx("proc", "refreshbatchmap",
                  {V("@Period"), V::Long(G().gCurPeriod), V("objcon"), WrapConnection(conn)});
}

// --- actions -----------------------------------------------------------------------------

xml::Node clsCAHelper::FuncNode(const std::string& funcId) const {
  if (!root_ || funcId.empty()) return {};
  // XPath matches element names by case, so the configuration has to name its function elements in
  // lower case to be found here.
  std::string id = com::AsciiLower(funcId);
  // The id becomes part of an XPath expression, so only letters, digits, '_' and '-' are let
  // through. An id like "a/b" gives a null node instead of selecting some other path.
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return {};
  return root_.SelectSingleNode("//" + id);
}

xml::Node clsCAHelper::NodeByAttribute(const xml::Node& parent, const std::string& childPath,
                                       const std::string& attr, const std::string& value) {
  if (!parent) return {};
  // The value is compared here and not inside the XPath, so a quote in it needs no escaping. The
  // first match in document order wins.
  for (const auto& node : parent.SelectNodes(childPath))
    if (node.GetAttribute(attr) == value) return node;
  return {};
}

std::shared_ptr<com::Dictionary> clsCAHelper::ExecuteAction(const std::string& funcId,
                                                            const std::string& actionName,
                                                            std::shared_ptr<com::Dictionary>& args) {
  try {
    if (!logicFactory_) com::Raise(91, "Object variable or With block variable not set", "LogicFactory");
    V action = com::CallMethod(V(logicFactory_), "GetAction", {V(funcId), V(actionName)});
    // args is the caller's own pointer: a null one is filled in, and after the call the caller can
    // read the keys added below and what the action left there.
    if (!args) args = com::NewDictionary();
    xml::Node funcNode = FuncNode(funcId);
    args->Set(V("funcnode"), funcNode ? xml::ToVariant(funcNode) : com::Nothing());
    args->Set(V("iscurperiod"), V::Long(IsBeforeCurPeriod() ? 0 : 1));
    if (!args->Exists(V("feedback")))
      args->Set(V("feedback"), V(com::ObjectPtr(std::make_shared<NullFeedback>())));
    args->Set(V("logger"), logger_ ? V(com::ObjectPtr(logger_)) : com::Nothing());
    // The same factory goes in under two names, so an action can look it up by either.
    args->Set(V("actionfac"), V(logicFactory_));
    args->Set(V("logicfac"), V(logicFactory_));
    std::vector<V> callArgs{V(com::ObjectPtr(args))};
    V result = action.ToObject()->Invoke("Execute", com::CallKind::Method, callArgs);
    // An action without a result gives null, so callers must test the pointer before they read
    // from it. A result that is neither empty nor a dictionary raises 13.
    if (result.IsEmpty() || (result.IsObject() && !result.Obj())) return nullptr;
    auto dict = result.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(result.Obj()) : nullptr;
    if (!dict) com::Raise(13, "Type mismatch", "BusinessAction");
    return dict;
  } catch (const com::Error& e) {
    // Number 8888 marks an error whose text is already meant for the user. An action that runs
    // another one through here must not have that text translated again or its source replaced.
    if (e.Number() == 8888) throw;
    // A refused number keeps its source: the form names the cell's row and field in front of it.
    // So does a refusal of the database (the form tells it in the login's words) and one of a closed
    // month (the form shows the stored rows again: they can never be stored as typed).
    const std::string source = IsTypedNumberError(e) ? kTypedNumberSource
                               : IsDatabaseRefusal(e.Source()) || IsClosedPeriodRefusal(e) ? e.Source()
                                                                                           : std::string("clsCAHelper");
    // The text is looked up by the description, and the statement that failed travels along for
    // whoever reports the error.
    throw com::Error(8888, GetText(e.Description()), source, e.Sql());
  } catch (const std::exception& e) {
    com::Raise(8888, GetText(e.what()), "clsCAHelper");
  }
}

std::shared_ptr<com::Dictionary> clsCAHelper::ExecuteActionEx(const std::string& funcId,
                                                              const std::string& actionName,
                                                              const std::vector<com::Variant>& attr) {
  std::shared_ptr<com::Dictionary> args;
  // Names and values alternate, and a last name without a value is dropped: five entries make two
  // pairs. An empty list leaves args null, and ExecuteAction then makes the dictionary.
  for (size_t i = 0; i + 1 < attr.size(); i += 2) {
    if (!args) args = com::NewDictionary();
    args->Set(V(com::TrimSpace(attr[i].ToString())), attr[i + 1]);
  }
  return ExecuteAction(funcId, actionName, args);
}

// --- members of the calculation that no window calls ---------------------------------------

com::Variant clsCAHelper::GetLogic(const com::Variant& arg) {
  if (!logicFactory_) com::Raise(91, "Object variable or With block variable not set", "LogicFactory");
  return com::CallMethod(V(logicFactory_), "GetLogic", {arg});
}

bool clsCAHelper::HasWriteAuth(const std::string& strValue, const std::string& strMode) {
  // Without a value there is nothing to restrict, so writing is allowed and no action runs.
  if (strValue.empty()) return true;
  // Mode "dept" asks the cost centre's action with a department id; any other mode goes to the
  // cost object's action together with the mode itself.
  std::shared_ptr<com::Dictionary> result =
      strMode == "dept" ? ExecuteActionEx("costcenter", "getauth", {V("cdeptid"), V(strValue)})
                        : ExecuteActionEx("costobject", "getauth",
                                          {V("cppid"), V(strValue), V("mode"), V(strMode)});
  // Only exactly "rw" grants writing; no result, or another text, denies it.
  return result && result->Get(V("auth")).ToString() == "rw";
}

void clsCAHelper::PrepareRevertData(const com::Variant& objCon) {
  ExecuteActionEx("proc", "preparerevertdata",
                  {V("@iPeriod"), V::Long(G().gCurPeriod), V("@iOption"), V(G().gOption),
                   V("objcon"), objCon});
}

void clsCAHelper::InsertNonCostPdt(const com::Variant& objCon) {
  std::string period = std::to_string(G().gCurPeriod);
  // Gives each product and batch of the current map whose fburfinqua is not zero a row with zero
  // amounts, unless ca_amoct already has one for the period. That last test lets the step run
  // again without doubling rows. Batches are compared through isnull, so null and empty count as
  // the same batch.
  ConnectionOf(objCon)->Execute(
      "insert into ca_amoct (cppid,cbatch,camotype,camoid,iperiod,itotalamo,ionptotalamo,"
      "ifinpdtunitamo,onpration,ifinqua) "
      "select distinct b.irealcoid,b.cbatch,1,''," + period + ",0,0,0,0,e.fburfinqua "
      "from ca_batchmap_cur b inner join ca_equioutput e on e.cppid=b.irealcoid and "
      "isnull(e.cbatch,'')=isnull(b.cbatch,'') and e.iperiod=" + period + " "
      "where isnull(e.fburfinqua,0)<>0 and not exists (select 1 from ca_amoct a where "
      "a.cppid=b.irealcoid and isnull(a.cbatch,'')=isnull(b.cbatch,'') and a.iperiod=" + period + ")");
}

void clsCAHelper::CheckClosedOrderWip(const com::Variant& objCon) {
  std::string period = std::to_string(G().gCurPeriod);
  // Records a row for each product that still carries a nonzero ionptotalamo although its order
  // line has status 4 and a close date not after the end of the current period. It raises nothing,
  // so the steps after it still run.
  ConnectionOf(objCon)->Execute(
      "insert into ca_tmpresult (errMsg,errAt,errLevel,errSubLevel,errParams) "
      "select distinct 'Norv.Ca.CalCheck.clsmanudept.00434','Norv.ca.tekvar.NorvCostRollup.Sql.000027',"
      "1,40019,dbo.caf_Getpdtinfo(a.cppid,a.cbatch)+'@' "
      "from ca_amoct a inner join ca_batchmap_cur b on a.cppid=b.irealcoid and "
      "isnull(a.cbatch,'')=isnull(b.cbatch,'') "
      "inner join mom_order o on o.MoCode=b.cmocode "
      "inner join mom_orderdetail d on d.MoId=o.MoId and d.SortSeq=b.imosubsn "
      "where a.iperiod=" + period + " and isnull(a.ionptotalamo,0)<>0 and d.Status=4 "
      "and d.CloseDate<='" + SqlEscape(G().gPeriodEndDateMax) + "'");
}

bool clsCAHelper::IsLoopRef(const com::Variant& objCon, bool bCal) {
  auto conn = ConnectionOf(objCon);
  conn->Execute("delete from ca_tmpRef");
  // Each use becomes a pair of keys made of id, '@' and batch: product A using C in batch B1 gives
  // "A@B1" and "C@B1". Both ends carry the parent's batch, and a null batch leaves nothing after
  // the '@'.
  conn->Execute(
      "insert into ca_tmpRef (cparent,cchild) select distinct cppid+'@'+isnull(cbatch,''),"
      "cuseppid+'@'+isnull(cbatch,'') from ca_propu");
  auto result = ExecuteActionEx("proc", "isloopref", {V("objcon"), objCon});
  // False is the only answer this method returns. A loop that is found ends in error 8888 further
  // down, naming a pair that belongs to it.
  if (!result || !result->Get(V("@bloop")).ToBool()) return false;
  // Outside a calculation the loop is also entered in the result table, before the error is
  // raised.
  if (!bCal)
    conn->Execute(
        "insert into ca_tmpresult (errat,errmsg,errparams,errlevel,errsublevel) "
        "select top 1 'Norv.Ca.CalCheck.clsmanudept.00433','Norv.Ca.CalCheck.clsmanudept.00432',"
        "dbo.caf_GetPdtInfoEx(cparent)+'@'+dbo.caf_GetPdtInfoEx(cchild)+'@',0,20012 "
        "from Ca_tmpCheckLoop_001");
  auto rs = conn->Execute(
      "select top 1 dbo.caf_GetPdtInfoEx(cparent) as p,dbo.caf_GetPdtInfoEx(cchild) as c "
      "from Ca_tmpCheckLoop_001");
  std::vector<V> params;
  // When the loop table has no row the parameters stay empty, and the error is raised all the
  // same.
  if (rs && !rs->Eof()) params = {rs->GetField(0L).Value(), rs->GetField(1L).Value()};
  com::Raise(8888, GetTextWith("Norv.Ca.CalCheck.clsmanudept.00432", params), "clsCAHelper");
}

void clsCAHelper::AfterCalulate(const com::Variant& objCon, bool bCal, bool bRollUp) {
  // The steps run in a fixed order on what the earlier ones left. The closed orders are looked at
  // only outside a calculation.
  if (!bCal) CheckClosedOrderWip(objCon);
  ExecuteActionEx("cajunkmanage", "writejunkfee");
  // A roll-up skips both the merge and the zero rows further down. That is why brollup can be a
  // fixed 0 here.
  if (!bRollUp)
    ExecuteActionEx("carework", "merge", {V("bcal"), V::Long(bCal ? 1 : 0), V("brollup"), V::Long(0)});
  ExecuteActionEx("proc", "shrinkcaldata", {V("objcon"), objCon, V("@period"), V::Long(G().gCurPeriod)});
  if (!bRollUp) InsertNonCostPdt(objCon);
  // Comes last, so that the rows inserted just above are already there when the revert data is
  // prepared.
  PrepareRevertData(objCon);
}

// --- filter step and window opening ------------------------------------------------------

bool clsCAHelper::QueryOnce(const std::string& strKey, iface::FilterServicePtr& objRtn,
                            int16_t iopt, bool& rejected) {
  // Tells Query whether an error came from the filter check, the one failure for which the dialog
  // is shown again.
  rejected = false;
  xml::Node funcNode = FuncNode(strKey);
  // The key of the query node is iopt as text; ShowWnd asks for "1". The node's name attribute
  // then tells the filter service which filter to show.
  xml::Node queryNode = NodeByAttribute(funcNode, "query/node", "key", std::to_string(iopt));
  if (!queryNode) com::Raise(91, "Object variable or With block variable not set", "query");
  std::string name = queryNode.GetAttribute("name");
  SyncFilterCaptions();
  auto filter = iface::Make(iface::Services().filterService, "FilterService");
  // The portal subsystem provides the callback; a build without it shows the plain filter.
  com::ObjectPtr callback;
  com::Try([&] { callback = Registry().NewClass("FilterCallback", MenuCodeOf(com::AsciiLower(strKey))); });
  if (callback) filter->SetCallback(callback);
  int16_t flag = 0;
  // False means the dialog was left without a filter; objRtn is then untouched, and Query passes
  // the answer on without a message.
  if (!filter->Show(G().gLogin, "", name, "CA", "", flag)) return false;
  try {
    ExecuteActionEx(strKey, "checkfilter", {V("filter"), V(com::ObjectPtr(filter))});
  } catch (...) {
    rejected = true;
    throw;
  }
  // Handed over only after the check has passed, so the caller does not receive a refused filter.
  objRtn = filter;
  return true;
}

bool clsCAHelper::Query(const std::string& strKey, iface::FilterServicePtr& objRtn, int16_t iopt,
                        bool, bool, bool) {
  // Ends when a filter is accepted, when the dialog is cancelled, or on an error outside the
  // check. After a refusal the message is shown and the user can correct the filter.
  for (;;) {
    bool rejected = false;
    try {
      return QueryOnce(strKey, objRtn, iopt, rejected);
    } catch (const com::Error& e) {
      ShowMessage(V(e.Description()), static_cast<int16_t>(vbInformation));
      // Only a filter the check refused is worth asking again; anything that failed before
      // the dialog would fail the same way every time.
      if (!rejected) return false;
    }
  }
}

void clsCAHelper::SetConfiguredHelpContext(const std::string& strFunc, ui::Form& objForm) {
  xml::Node node = FuncNode(strFunc);
  // A function without a node keeps the form's own help context, but a node without the attribute
  // raises 94.
  if (!node) return;
  auto help = node.Attribute("helpcontext");
  if (!help) com::Raise(94, "Invalid use of Null", "helpcontext");
  objForm.SetHelpContextID(V(*help).ToLong());
}

void clsCAHelper::ShowWnd(const std::string& strFunc, ui::Form& objForm) {
  std::string func = com::AsciiLower(strFunc);
  iface::FilterServicePtr filter;
  if (!Query(func, filter, 1)) {
    // The opener has already taken the lock. With no window to release it on unloading, it has to
    // be given back here, or the task would stay locked.
    ReleaseTask(MenuCodeOf(func));
    return;
  }
  V form(objForm.shared_from_this());
  // The form gets its filter before it is loaded or shown, so its Load can already use it.
  com::CallMethod(form, "Init", {V(com::ObjectPtr(filter))});
  ShowConfigured(func, objForm);
}

// The lock is the menu code's, the one the window releases when it unloads (the function id of
// the work-in-process and piece-rate tables is not their menu code).
void clsCAHelper::ShowWndDirect(const std::string& strFunc, ui::Form& objForm) {
  std::string func = com::AsciiLower(strFunc);
  // Without the lock the window is not opened, and nothing has to be undone.
  if (!ApplyTask(MenuCodeOf(func))) return;
  ShowConfigured(func, objForm);
}

void clsCAHelper::ShowConfigured(const std::string& func, ui::Form& objForm) {
  auto portal = iface::AsPortal(G().gBusiness);
  auto& show = Registry().services.showPortalForm;
  if (!portal || !show) {
    // Without a portal the form is loaded first, so that the help context and the icon are in
    // place before it becomes visible. With one, the portal takes the form in first and both are
    // set afterwards.
    objForm.Load();
    SetConfiguredHelpContext(func, objForm);
    objForm.SetIcon("1");
    objForm.Show(ui::kModeless);
  } else {
    show(std::static_pointer_cast<ui::Form>(objForm.shared_from_this()), false, true);
    SetConfiguredHelpContext(func, objForm);
    objForm.SetIcon("1");
  }
}

std::string clsCAHelper::AdjustIllegalData(const std::string& text) {
  std::string out;
  // Works character by character, so an ampersand it writes itself is not escaped again. Text that
  // is already escaped does get escaped a second time.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// --- NullFeedback ------------------------------------------------------------------------

NullFeedback::NullFeedback() {
  Define("BeforeAction", [](com::CallKind, std::vector<V>&) { return V(); });
  Define("AfterAction", [](com::CallKind, std::vector<V>&) { return V(); });
  Define("OnAction", [this](com::CallKind, std::vector<V>& a) {
    // The argument is a dictionary shared with the action, which is how the answer gets back; the
    // call itself returns an empty value.
    if (!a.empty()) OnAction(a[0]);
    return V();
  });
}

void NullFeedback::OnAction(com::Variant& param) {
  auto dict = param.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(param.Obj()) : nullptr;
  if (!dict) com::Raise(424, "Object required", "NullFeedback");
  V info = dict->Get(V("info"));
  // A report without a text key still asks, with an empty prompt, and no text is looked up.
  std::string key = info.IsNull() || info.IsEmpty() ? "" : info.ToString();
  std::string text = key.empty() ? "" : GetText(key);
  std::string title;
  V prompt(text);
  int16_t answer = ShowMessage(prompt, static_cast<int16_t>(vbOKCancel), title);
  // The answer is stored as the text "1" or "0". Only vbCancel cancels; any other answer lets the
  // action go on.
  dict->Set(V("cancel"), V(answer == vbCancel ? "1" : "0"));
}

}  // namespace ca
