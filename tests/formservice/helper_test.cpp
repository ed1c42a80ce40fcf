/*
 * Runs the costing helper against the demo database and checks what creation, option changes,
 * configured actions, filter queries and destruction leave behind. Creating a ca::clsCAHelper
 * fills the shared context returned by ca::G(), a dictionary of keys and the ca_sysdate day table.
 * Later calls such as ChangeOption read that context, so the tests set its fields first and call
 * the member afterwards. Actions are lambdas put into ca::Registry() under a function key and an
 * action name. The user's part is played by two queues, FakeFilter::Answers() for the filter
 * dialog and texts_->answers for message boxes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/cahelper.h"
#include "core/registry.h"
#include "fixture.h"
#include "formservice/components/logicfactory.h"
#include "platform/com/error.h"
#include "platform/db/diagnostics.h"
#include "platform/ui/form.h"

namespace {

using com::Variant;
using fstest::FakeFilter;

// Adds nothing to the demo fixture but a suite name; members such as login_, texts_ and base_ are
// inherited.
class Helper : public fstest::Demo {};

// With no month closed the costing period is January, while the login date lies in March. The two
// pairs of dates therefore differ: the Max pair holds January and the plain pair holds March. The
// day table follows the Max pair, hence 31 rows starting on 2026-01-01.
TEST_F(Helper, CreationPublishesContextAndPeriodsWithNoClosedMonth) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  auto& g = ca::G();
  EXPECT_EQ(g.gCurPeriod, 1);
  EXPECT_EQ(g.gPeriodStartDateMax, "2026-01-01");
  EXPECT_EQ(g.gPeriodEndDateMax, "2026-01-31");
  EXPECT_EQ(g.gPeriodStartDate, "2026-03-01");
  EXPECT_EQ(g.gPeriodEndDate, "2026-03-31");
  const auto& glob = *helper->m_objGlobal;
  std::vector<std::string> keys;
  for (const auto& k : glob.Keys()) keys.push_back(k.ToString());
  // The keys are compared as an ordered list, so a key that is added, dropped or moved fails the
  // test.
  std::vector<std::string> expected{"$config$", "$gcn$", "$gcatask$", "$gpagefac$",
                                    "$gsysperiod$", "$gperiod$", "$gperiodstartdate$",
                                    "$gperiodenddate$", "$gperiodstartdatemax$",
                                    "$gperiodenddatemax$", "$goption$", "$gbatchmode$",
                                    "$gassmode$"};
  EXPECT_EQ(keys, expected);
  // The two period entries differ in integer type, Long here and Integer for $gsysperiod$, which
  // matters to code that looks at a variant's type.
  EXPECT_EQ(glob.Get(Variant("$gperiod$")).Type(), com::VarType::Long);
  EXPECT_EQ(glob.Get(Variant("$gsysperiod$")).Type(), com::VarType::Integer);
  EXPECT_EQ(glob.Get(Variant("$gperiodstartdatemax$")).ToString(), "2026-01-01");
  EXPECT_EQ(Scalar("select count(*) from ca_sysdate").ToLong(), 31);
  EXPECT_EQ(Scalar("select min(dDate) from ca_sysdate").ToString().substr(0, 10), "2026-01-01");
}

// Every start-up makes a helper: a day table that holds the costing period's days already is not
// written again; one that differs is written afresh.
TEST_F(Helper, TheDayTableIsWrittenOnlyWhenItsDaysChange) {
  // The helper is a temporary and dies at once; its day table stays in the database for the next
  // creation to compare with.
  std::make_shared<ca::clsCAHelper>();
  ASSERT_EQ(Scalar("select count(*) from ca_sysdate").ToLong(), 31);
  std::vector<std::string> writes;
  // Collects statements that mention ca_sysdate and do not begin with an upper-case SELECT. The
  // lambda holds writes by reference, so the trace has to be taken off before the vector goes out
  // of scope.
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.statement.find("ca_sysdate") != std::string::npos && e.statement.rfind("SELECT", 0) != 0)
      writes.push_back(e.statement);
  });
  std::make_shared<ca::clsCAHelper>();
  // The streamed front() is evaluated only if the check fails, and then the vector has an element.
  EXPECT_TRUE(writes.empty()) << writes.front();
  // The changes leave 30 rows, then 32 rows with one date twice, then 32 rows with a NULL.
  // Comparing distinct dates alone would miss the last two, because count(distinct) ignores
  // repeats and NULL.
  for (const char* change : {"delete from ca_sysdate where dDate = '2026-01-15'",
                             "insert into ca_sysdate values('2026-01-15')", "insert into ca_sysdate values(NULL)"}) {
    SCOPED_TRACE(change);
    Exec(change);
    // The change is itself a write on ca_sysdate, so the list is emptied to hold only what the
    // creation does.
    writes.clear();
    std::make_shared<ca::clsCAHelper>();
    EXPECT_FALSE(writes.empty());
    EXPECT_EQ(Scalar("select count(*) from ca_sysdate").ToLong(), 31);
    // 31 rows and 31 distinct dates together rule out both a repeated day and a leftover NULL.
    EXPECT_EQ(Scalar("select count(distinct dDate) from ca_sysdate").ToLong(), 31);
  }
  db::SetTrace(nullptr);
}

// Closing the whole year moves the costing period to 13, which is January of the next year. With
// the login on its first day, start and end are both 2027-01-01 and the day table gets a single
// row.
TEST_F(Helper, TwelveClosedMonthsGiveThirteenAndOneDay) {
  Exec("update gl_mend set bflag_ca = 1");
  login_->loginDate = com::DateSerial(2027, 1, 1);
  auto helper = std::make_shared<ca::clsCAHelper>();
  EXPECT_EQ(ca::G().gCurPeriod, 13);
  EXPECT_EQ(ca::G().gPeriodStartDateMax, "2027-01-01");
  EXPECT_EQ(ca::G().gPeriodEndDateMax, "2027-01-01");
  EXPECT_EQ(Scalar("select count(*) from ca_sysdate").ToLong(), 1);
}

// Period 4 starts in April, after the login in March, so there is no day to list. The odd row of
// 2020-05-05 is planted first: a count of 1 afterwards shows that April's days were not written
// over it.
TEST_F(Helper, LoginBeforeTheCostingPeriodLeavesTheDayTable) {
  Exec("update gl_mend set bflag_ca = 1 where iperiod <= 3");
  Exec("delete from ca_sysdate; insert into ca_sysdate values('2020-05-05')");
  auto helper = std::make_shared<ca::clsCAHelper>();  // login 2026-03-15, period 4 is current
  EXPECT_EQ(ca::G().gCurPeriod, 4);
  EXPECT_EQ(Scalar("select count(*) from ca_sysdate").ToLong(), 1);
}

// A creation that fails after the components are made lets go of them, of the shared dictionary
// and of what it holds (the login, the connection): nothing else ever could.
TEST_F(Helper, FailedCreationKeepsNothing) {
  Exec("drop table ca_sysdate");
  // Taken before the attempt as the baseline: a dictionary or component that outlived the failed
  // constructor would still hold the login and raise the count.
  const long held = ca::G().gLogin.use_count();
  EXPECT_THROW(std::make_shared<ca::clsCAHelper>(), com::Error);
  EXPECT_EQ(ca::G().gLogin.use_count(), held);
}

// Puts formats and switches into the shared context and lets ChangeOption carry them into the
// configuration tree and the view definitions. A second call with both switches off has to take
// the view changes back.
TEST_F(Helper, ChangeOptionWritesFormatsAndRedefinesTheViews) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  auto& g = ca::G();
  g.gRatioFormat = "0.000";
  g.gMoneyFormat = "0.0";
  g.gQuanFormat = "0.00000";
  g.gOption = 1;
  g.gAssMode = true;
  helper->ChangeOption(false, 0, 0);
  xml::Node root = helper->GetCAConfig();
  EXPECT_EQ(root.SelectSingleNode("//formatdef/node[@type='ratioformat']").GetAttribute("value"), "0.000");
  EXPECT_EQ(root.SelectSingleNode("//formatdef/node[@type='currencyformat']").GetAttribute("value"), "0.0");
  EXPECT_EQ(root.SelectSingleNode("//formatdef/node[@type='doubleformat']").GetAttribute("value"), "0.00000");
  // The test sets no price format, so this node shows six decimals while the other three follow
  // the context.
  EXPECT_EQ(root.SelectSingleNode("//formatdef/node[@type='priceformat']").GetAttribute("value"), "0.000000");
  auto viewSql = [&](const std::string& name) {
    return Scalar("select sql from sqlite_master where type='view' and name='" + name + "'").ToString();
  };
  // The search is case-sensitive, and the view's own name CaQ_tempCO does not contain Ca_tempCO,
  // so a hit can come only from the view's body.
  EXPECT_NE(viewSql("CaQ_tempCO").find("Ca_tempCO"), std::string::npos) << viewSql("CaQ_tempCO");
  EXPECT_NE(viewSql("CaQ_tempCO_all").find("caq_coreal_all"), std::string::npos);
  EXPECT_NE(viewSql("caq_InvRate").find("ComputationUnit"), std::string::npos);
  g.gOption = 0;
  g.gAssMode = false;
  helper->ChangeOption(false, 0, 0);
  EXPECT_EQ(viewSql("CaQ_tempCO").find("Ca_tempCO"), std::string::npos);
  EXPECT_EQ(viewSql("caq_InvRate").find("ComputationUnit"), std::string::npos);
  // The views still read.
  Scalar("select count(*) from CaQ_tempCO_disable");
  // SQLite resolves the tables and columns of a view when it is queried, not when it is created,
  // so a broken definition would show up only here.
  Scalar("select count(*) from caq_InvRate");
}

// The views are translated and made again only when they or the texts they are made from changed.
TEST_F(Helper, TheViewsAreMadeAgainOnlyWhenTheyOrTheirTextsChange) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  auto& g = ca::G();
  g.gOption = 1;
  g.gAssMode = true;
  helper->ChangeOption(false, 0, 0);
  auto viewSql = [&](const std::string& name) {
    return Scalar("select sql from sqlite_master where type='view' and name='" + name + "'").ToString();
  };
  // Reference texts for the cases below: whenever gAssMode is on again, both views must come back
  // to exactly these definitions.
  const std::string made = viewSql("CaQ_tempCO_all"), rate = viewSql("caq_InvRate");
  std::vector<std::string> run;  // what the start ran of the views' texts and of the stamp's
  // View statements are recognised by their text before translation, the stamp by the statement
  // that is run. The equals sign in the pattern keeps a mere read of user_version out of the list.
  db::SetTrace([&](const db::TraceEvent& e) {
    if (e.original.rfind("alter view", 0) == 0 || e.original.rfind("create view", 0) == 0 ||
        e.statement.find("user_version =") != std::string::npos)
      run.push_back(e.original.empty() ? e.statement : e.original);
  });
  helper->ChangeOption(false, 0, 0);
  EXPECT_TRUE(run.empty()) << run.front();
  struct Case {
    const char* what;
    const char* change;  // done to the database between two starts, "" for none
    bool assMode;
    bool altered;  // the views' texts are run (translated) again
  };
  // The cases share one database and build on each other. The third is quiet only because the
  // second has restored the views, and the fifth has work to do only because the fourth made them
  // for the other option.
  const Case cases[] = {
      {"a view dropped", "drop view CaQ_tempCO_all", true, true},
      {"a view given another definition", "alter view caq_InvRate as select cinvcode from inventory", true, true},
      {"nothing changed since", "", true, false},
      {"another option", "", false, true},
      {"the option back", "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.change) Exec(c.change);
    g.gAssMode = c.assMode;
    // The second case's own alter view would match the trace, so the list is cleared between the
    // change and the call under test.
    run.clear();
    helper->ChangeOption(false, 0, 0);
    EXPECT_EQ(!run.empty(), c.altered);
    if (c.assMode) {
      EXPECT_EQ(viewSql("CaQ_tempCO_all"), made);
      EXPECT_EQ(viewSql("caq_InvRate"), rate);
    } else {
      EXPECT_NE(viewSql("caq_InvRate"), rate);
    }
  }
  db::SetTrace(nullptr);
  Scalar("select count(*) from CaQ_tempCO_all");
}

// Counts how often ChangeOption runs the refreshbatchmap action. With the arguments true, 2, 1 it
// runs while gOption is 0 but not once gOption is 1. With true, 1, 0 it runs under gOption 1 as
// well, and with false, 2, 0 it does not. The count goes 1, 1, 2, 2.
TEST_F(Helper, BatchMapRefreshedOnlyWhenTheOptionsAskForIt) {
  int calls = 0;
  ca::Registry().AddAction("proc", "refreshbatchmap", [&](com::Dictionary& r) {
    ++calls;
    EXPECT_EQ(r.Get(Variant("@Period")).ToLong(), ca::G().gCurPeriod);
    EXPECT_TRUE(r.Get(Variant("objcon")).IsObject());
    return com::Nothing();
  });
  auto helper = std::make_shared<ca::clsCAHelper>();
  auto& g = ca::G();
  g.gOption = 0;
  g.gBatchMode = 1;
  helper->ChangeOption(true, 2, 1);
  EXPECT_EQ(calls, 1);
  g.gOption = 1;
  helper->ChangeOption(true, 2, 1);
  EXPECT_EQ(calls, 1);
  helper->ChangeOption(true, 1, 0);
  EXPECT_EQ(calls, 2);
  helper->ChangeOption(false, 2, 0);
  EXPECT_EQ(calls, 2);
}

// ExecuteActionEx builds a request dictionary from name and value pairs, adds entries of its own,
// runs the registered action and returns its dictionary. A failure on the way reaches the caller
// as one kind of com::Error.
TEST_F(Helper, ExecuteActionAddsItsKeysAndTranslatesFailures) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  std::shared_ptr<com::Dictionary> seen;
  ca::Registry().AddAction("ca0391", "test", [&](com::Dictionary& r) {
    std::vector<std::string> keys;
    for (const auto& k : r.Keys()) keys.push_back(k.ToString());
    // No pairs are passed here, so the request holds just the entries the helper adds, in this
    // order.
    EXPECT_EQ(keys, (std::vector<std::string>{"funcnode", "iscurperiod", "feedback", "logger",
                                              "actionfac", "logicfac"}));
    EXPECT_TRUE(xml::FromVariant(r.Get(Variant("funcnode"))));
    auto result = com::NewDictionary();
    result->Set(Variant("body"), Variant("x"));
    return Variant(com::ObjectPtr(result));
  });
  auto result = helper->ExecuteActionEx("ca0391", "test");
  // ASSERT leaves the test on an empty result, because the next line dereferences it.
  ASSERT_TRUE(result);
  EXPECT_EQ(result->Get(Variant("body")).ToString(), "x");

  // A trailing name without value is ignored; an own feedback is kept, a logger replaced.
  ca::Registry().AddAction("proc", "keys", [&](com::Dictionary& r) {
    EXPECT_TRUE(r.Exists(Variant("a")));
    EXPECT_FALSE(r.Exists(Variant("b")));
    EXPECT_EQ(r.Get(Variant("feedback")).ToString(), "mine");
    EXPECT_TRUE(r.Get(Variant("logger")).IsObject());
    // For proc the entry yields no node, unlike for ca0391 above, so an action must not count on
    // having one.
    EXPECT_FALSE(xml::FromVariant(r.Get(Variant("funcnode"))));
    return com::Nothing();
  });
  // The name " a " reaches the action as "a", so names are trimmed. An action that returns Nothing
  // gives an empty result, not an error.
  EXPECT_FALSE(helper->ExecuteActionEx("proc", "keys",
                                       {Variant(" a "), Variant(1), Variant("feedback"),
                                        Variant("mine"), Variant("logger"), Variant("x"),
                                        Variant("b")}));

  ca::Registry().AddAction("ca0391", "fails", [](com::Dictionary&) -> Variant {
    com::Raise(5, "Norv.ca.key.001");
  });
  // The raised number 5 is replaced by 8888, and the key is replaced by its text, which the test's
  // texts render as the key in angle brackets.
  try {
    helper->ExecuteActionEx("ca0391", "fails");
    FAIL() << "no error";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 8888);
    EXPECT_EQ(e.Description(), "<Norv.ca.key.001>");
  }
  // An unknown action and a result that is no dictionary are failures too.
  ca::Registry().AddAction("ca0391", "text", [](com::Dictionary&) { return Variant("x"); });
  // "nosuch" fails because there is nothing to run, "text" runs but returns a string; the caller
  // sees 8888 for both.
  for (const char* action : {"nosuch", "text"}) {
    try {
      helper->ExecuteActionEx("ca0391", action);
      FAIL() << action;
    } catch (const com::Error& e) {
      EXPECT_EQ(e.Number(), 8888) << action;
    }
  }
}

// OnAction takes its question from info, asks through the message box and writes cancel into the
// same dictionary. Answer 2 gives cancel 1, answer 1 gives cancel 0.
TEST_F(Helper, NullFeedbackAnswersFromTheMessageBox) {
  ca::NullFeedback feedback;
  auto param = com::NewDictionary();
  Variant p{com::ObjectPtr(param)};
  param->Set(Variant("info"), Variant("Norv.q"));
  texts_->answers.push_back(2);
  feedback.OnAction(p);
  EXPECT_EQ(param->Get(Variant("cancel")).ToString(), "1");
  texts_->answers.push_back(1);
  feedback.OnAction(p);
  EXPECT_EQ(param->Get(Variant("cancel")).ToString(), "0");
  // With an empty info there is nothing to ask, so no box appears and cancel reads 0, which lets
  // the caller go on.
  param->Set(Variant("info"), Variant(""));
  size_t boxes = texts_->boxes.size();
  feedback.OnAction(p);
  EXPECT_EQ(param->Get(Variant("cancel")).ToString(), "0");
  EXPECT_EQ(texts_->boxes.size(), boxes);
}

// A configured window that records the filter it was given.
class ConfiguredForm : public ui::Form {
 public:
  ConfiguredForm() : ui::Form("frmConfigured") {}
  // Init stops here and is not passed to the base form; at(0) throws if it comes without an
  // argument. Other calls go on to the base.
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override {
    if (name == "Init") {
      filter = args.at(0);
      return {};
    }
    return ui::Form::Invoke(name, kind, args);
  }
  // Empty until Init arrives, so IsObject() on it tells whether a filter was handed over.
  com::Variant filter;
};

// After each accepted dialog Query runs the checkfilter action; an error from it is shown in a box
// and the dialog comes again. Two refusals followed by consent make three dialogs and two boxes.
TEST_F(Helper, QueryAsksAgainOnlyAfterARejectedFilter) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  int checks = 0;
  // Registered in lower case although Query is given ED0314, so the lookup must not depend on the
  // key's case. The filter name checked below is lower-cased too.
  ca::Registry().AddAction("ed0314", "checkfilter", [&](com::Dictionary&) -> Variant {
    if (++checks < 3) com::Raise(5, "Norv.reject");
    return com::Nothing();
  });
  FakeFilter::Answers() = {true, true, true};
  iface::FilterServicePtr filter;
  EXPECT_TRUE(helper->Query("ED0314", filter, 1));
  EXPECT_TRUE(filter);
  EXPECT_EQ(FakeFilter::Shown(), 3);
  EXPECT_EQ(texts_->boxes.size(), 2u);
  EXPECT_EQ(dynamic_cast<FakeFilter&>(*filter).name, "ca_query_ed0314");

  // An error before the dialog (no query node for the key) is shown once, not repeated.
  FakeFilter::Shown() = 0;
  iface::FilterServicePtr none;
  // Asking again could not cure an error that comes before the dialog, so Query gives up after one
  // box and the total rises from 2 to 3.
  EXPECT_FALSE(helper->Query("ed0314", none, 7));
  EXPECT_EQ(FakeFilter::Shown(), 0);
  EXPECT_EQ(texts_->boxes.size(), 3u);
}

// No checkfilter action is registered here for ca0390, so the helper's own check judges the
// condition. A semicolon outside quotes would start a second statement and is refused.
TEST_F(Helper, DefaultFilterCheckRefusesASplicedStatement) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  FakeFilter::Condition_() = "cInvCode='A'; delete from inventory";
  FakeFilter::Answers() = {true};
  iface::FilterServicePtr filter;
  EXPECT_FALSE(helper->Query("ca0390", filter, 1));  // refused, then cancelled
  // The single queued answer accepts the first dialog; the second finds the queue empty, which
  // counts as a cancel.
  EXPECT_EQ(FakeFilter::Shown(), 2);
  // The refusal is said in the login's words, not by its key.
  ASSERT_EQ(texts_->boxes.size(), 1u);
  EXPECT_EQ(texts_->boxes[0].prompt, "<Norv.ca.tekvar.clsCAHelper.badfilter>");
  // This semicolon lies inside a quoted literal and is plain data, so the check has to follow the
  // quotes and not just look for the character.
  FakeFilter::Condition_() = "cInvCode='A;B'";
  FakeFilter::Answers() = {true};
  EXPECT_TRUE(helper->Query("ca0390", filter, 1));
}

// The lock is entered by hand, as if the function were already marked as running. It is named
// CA0311 while the window is asked for as ED0311, so ShowWnd has to map one to the other. A lock
// left behind after a cancel would block the next opening.
TEST_F(Helper, ShowWndOpensAfterTheFilterAndReleasesTheLockOnCancel) {
  auto helper = std::make_shared<ca::clsCAHelper>();
  ca::G().gRunningFuncs = com::NewDictionary();
  ca::G().gRunningFuncs->Set(Variant("CA0311"), Variant("CA0311"));
  auto form = std::make_shared<ConfiguredForm>();
  helper->ShowWnd("ED0311", *form);  // the queue is empty: cancelled
  EXPECT_FALSE(form->Visible());
  EXPECT_FALSE(ca::G().gRunningFuncs->Exists(Variant("CA0311")));

  FakeFilter::Answers() = {true};
  helper->ShowWnd("CA0390", *form);
  // An object here means that Init received the chosen filter.
  EXPECT_TRUE(form->filter.IsObject());
  EXPECT_TRUE(form->Visible());
  // The help context is the number in the function key: CA0390 gives 390.
  EXPECT_EQ(form->HelpContextID(), 390);
}

// The inner scope lets go of the helper before caconfig.xml is read, because the write under test
// belongs to the helper's end. The format set through ChangeOption must then be found in a
// configuration loaded afresh from disk.
TEST_F(Helper, EndWritesTheConfigurationBack) {
  {
    auto helper = std::make_shared<ca::clsCAHelper>();
    ca::G().gMoneyFormat = "0.000";
    helper->ChangeOption(false, 0, 0);
  }
  std::ifstream in(ca::ConfigFilePath(base_, "caconfig.xml"), std::ios::binary);
  std::string first;
  std::getline(in, first);
  // rfind with position 0 tests the start of the line only, so a carriage return kept by binary
  // mode does no harm.
  EXPECT_EQ(first.rfind("<?xml version='1.0' encoding='GB2312'?>", 0), 0u);
  xml::Node root = ca::LoadConfig(base_);
  EXPECT_EQ(root.SelectSingleNode("//formatdef/node[@type='currencyformat']").GetAttribute("value"),
            "0.000");
}

// The test makes no helper itself: EnsureCAHelper returns a reference to one that already has its
// configuration, and the same call must leave G().gCAHelper set.
TEST_F(Helper, StartUpCreatesTheServiceThroughTheHooks) {
  ca::clsCAHelper& helper = ca::EnsureCAHelper();
  EXPECT_TRUE(helper.GetCAConfig());
  EXPECT_TRUE(ca::G().gCAHelper);
}

}  // namespace

namespace {

// SyncColumnSetCaptions is static and works on the rows of the given ckey. The row B.free1 takes
// the free item's caption in place of x, while B.free2 keeps y.
TEST_F(Helper, FreeItemCaptionsReachTheColumnSetAndANameWithAQuoteIsSafe) {
  Exec("insert into aa_columnset (ckey, cfld, cCaption) values ('CA_ED0314', 'B.free1', 'x'),"
       " ('CA_ED0314', 'B.free2', 'y'), ('O''Brien', 'B.free1', 'z')");
  ca::clsCAHelper::SyncColumnSetCaptions("CA_ED0314");
  EXPECT_EQ(Scalar("select cCaption from aa_columnset where ckey='CA_ED0314' and cfld='B.free1'").ToString(), "颜色");
  EXPECT_EQ(Scalar("select cCaption from aa_columnset where ckey='CA_ED0314' and cfld='B.free2'").ToString(), "y");
  // The C++ argument holds one plain quote, which the SQL literals around it double. Pasted into a
  // statement as it stands, it would end the literal early and break the update.
  ca::clsCAHelper::SyncColumnSetCaptions("O'Brien");
  EXPECT_EQ(Scalar("select cCaption from aa_columnset where ckey='O''Brien'").ToString(), "颜色");
}

}  // namespace
