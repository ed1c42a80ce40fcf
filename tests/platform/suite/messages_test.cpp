// The platform's own messages (run-time errors, the data layer's, the stand-ins' refusals) in the
// login's language, from the same res/ files as the module's texts.
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/variant.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/suite/gl.h"
#include "platform/suite/login.h"
#include "platform/suite/text.h"

namespace suite_test {
namespace {

const char* const kLanguages[] = {"zh-CN", "zh-TW", "en-US"};

class MessagesTest : public DemoFolder {
 protected:
  void TearDown() override {
    // Cleared so that a later test in the same process does not read its errors in this test's
    // last language.
    com::SetMessageSource({});
    DemoFolder::TearDown();
  }
  suite::StandIns WireIn(const std::string& language) {
    auto o = Options("cost");
    o.language = language;
    return suite::Wire(o);
  }
};

// Catches com::Error alone: another exception type escapes and fails the test. A step that raises
// nothing yields a text no case expects, so it shows up as a mismatch.
std::string DescriptionOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const com::Error& e) {
    return e.Description();
  }
  return "(nothing raised)";
}

// Each failure by its number or message id, as a user of each language reads it.
TEST_F(MessagesTest, ErrorsSpeakTheLoginLanguage) {
  struct Case {
    const char* what;
    std::function<void(suite::StandIns&)> raise;
    const char* texts[3];  // zh-CN, zh-TW, en-US
  };
  const std::vector<Case> cases = {
      {"run-time 13 without a text", [](suite::StandIns&) { com::Raise(13); },
       {"类型不匹配", "型態不符合", "Type mismatch"}},
      {"run-time 13 raised with its English text", [](suite::StandIns&) { com::Raise(13, "Type mismatch", "x"); },
       {"类型不匹配", "型態不符合", "Type mismatch"}},
      {"run-time 6 of a 16-bit conversion", [](suite::StandIns&) { com::Variant(40000).ToInteger(); },
       {"溢出", "溢位", "Overflow"}},
      {"run-time 91", [](suite::StandIns&) { com::Raise(91, "", "x"); },
       {"对象变量或 With 块变量未设置", "物件變數或 With 區塊變數未設定",
        "Object variable or With block variable not set"}},
      {"a number without a text of its own", [](suite::StandIns&) { com::Raise(31000); },
       {"应用程序定义或对象定义的错误", "應用程式定義或物件定義的錯誤",
        "Application-defined or object-defined error"}},
      {"data layer 3021 past the last row",
       [](suite::StandIns& s) {
         auto c = db::OpenConnection(s.login->ConnectionString());
         // The condition matches no row, so there is no current record when the value is read.
         auto rs = c->Execute("select cDepCode from department where 1 = 0");
         rs->Fields("cDepCode").Value();
       },
       {"BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除，所需的操作要求一个当前的记录。",
        "BOF 或 EOF 其中之一為 True，或目前的資料錄已被刪除，所要求的操作需要一筆目前的資料錄。",
        "Either BOF or EOF is True, or the current record has been deleted. Requested operation "
        "requires a current record."}},
      {"data layer 3265 names the field",
       [](suite::StandIns& s) {
         auto c = db::OpenConnection(s.login->ConnectionString());
         c->Execute("select cDepCode from department")->Fields("nope");
       },
       {"在对应所需名称或序数的集合中，未找到项目（nope）。", "在對應所要求名稱或序數的集合中找不到項目（nope）。",
        "Item cannot be found in the collection corresponding to the requested name or ordinal (nope)."}},
      {"the ledger's refusal of an unknown account",
       [](suite::StandIns& s) {
         suite::Ledger gl(s.context);
         gl.SetLogin(s.login);
         gl.AccountBalance(1, "9999");
       },
       {"科目 9999 不存在", "科目 9999 不存在", "Account 9999 does not exist"}},
  };
  for (int l = 0; l < 3; ++l) {
    // Must come before the cases run, and s must outlive them, since the steps use its login and
    // context.
    auto s = WireIn(kLanguages[l]);
    for (const auto& c : cases)
      EXPECT_EQ(DescriptionOf([&] { c.raise(s); }), c.texts[l]) << kLanguages[l] << ": " << c.what;
    // A description of the caller's own stays as given.
    EXPECT_EQ(DescriptionOf([] { com::Raise(13, "Betrag fehlt"); }), "Betrag fehlt");
  }
  // Without a login's texts every message is its English default.
  com::SetMessageSource({});
  // The loop ended with en-US wired; without the clearing above, this would test the resource text
  // instead of the built-in default.
  EXPECT_EQ(DescriptionOf([] { com::Raise(6); }), "Overflow");
  EXPECT_EQ(com::Message("Norv.suite.gl.inuse", "Voucher {0} is in use by user {1} on {2}.", {"a", "b", "c"}),
            "Voucher a is in use by user b on c.");
}

// The refusals a stand-in hands back as text, not as an error: the voucher check of the ledger and
// the function gate of the login.
TEST_F(MessagesTest, StandInRefusalsSpeakTheLoginLanguage) {
  const char* inUse[3] = {"凭证 转-2（第 3 期）正被用户 demo 在 pc9 上使用。",
                          "傳票 转-2（第 3 期）正被使用者 demo 在 pc9 上使用。",
                          "Voucher 转-2 (period 3) is in use by user demo on pc9."};
  // Only the beginning of the refusal, up to the opening bracket; what follows is not compared.
  const char* gate[3] = {"功能 CA0411 正被用户 demo（", "功能 CA0411 正被使用者 demo（",
                         "Function CA0411 is in use by user demo ("};
  auto first = WireIn("zh-CN");
  first.context->Account().Execute(
      "insert into GL_accvouch (iperiod, csign, isignseq, ino_id, ccode, md, mc, coutsysname, coutsign, "
      "coutno_id, cbook, iflag) values (3, '转', 2, 2, '140402', 0, 30, 'CA', 'X', 'N2', NULL, NULL)");
  // Period 3, sign 转 and number 2 repeat the voucher inserted above, which ties this user and
  // machine to it.
  first.context->Account().Execute(
      "insert into GL_mvcontrol (iperiod, csign, ino_id, cuser, cmachine) values (3, '转', 2, 'demo', 'pc9')");
  // Declared outside the loop so that this login still holds the function when each language's
  // login asks for it.
  suite::Login holder(Settings("demo"));
  ASSERT_TRUE(holder.TaskGate("CA0411", -1, 2026));
  for (int l = 0; l < 3; ++l) {
    auto s = WireIn(kLanguages[l]);
    suite::Ledger gl(s.context);
    gl.SetLogin(s.login);
    std::string message;
    int16_t flag = 0;
    EXPECT_FALSE(gl.CanChangeVoucher("CA", "X", "N2", message, flag));
    EXPECT_EQ(message, inUse[l]);
    // TaskGate and LastError are called on the concrete login class, so the cast is checked before
    // use.
    auto* login = dynamic_cast<suite::Login*>(s.login.get());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->TaskGate("CA0411", 1, 2026));
    EXPECT_EQ(login->LastError().rfind(gate[l], 0), 0u) << login->LastError();
  }
}

// Every run-time error with a text, and every message id the platform names, has its text in each
// language.
TEST(MessageFiles, EveryPlatformMessageHasItsThreeTexts) {
  std::set<std::string> ids;
  for (long n = 1; n < 65536; ++n)
    if (!com::EnglishErrorText(n).empty()) ids.insert(com::RuntimeErrorId(n));
  // The loop collects only numbers that have a text of their own, so the id for the rest is added
  // by hand.
  ids.insert("Norv.rt.err.other");
  // Captures the first string literal of a call, even when it stands on the next line. An id
  // passed in a variable is not found.
  const std::regex literal(R"re(com::Message\(\s*"([^"]+)")re");
  for (const char* dir : {"src/platform", "src/monthend"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(MORVANE_SOURCE_DIR) / dir)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      // Needs a name: the regex iterators point into this string, and a temporary would be gone
      // before they are used.
      const std::string s = text.str();
      for (std::sregex_iterator it(s.begin(), s.end(), literal), end; it != end; ++it) ids.insert((*it)[1].str());
    }
  }
  // Guards against a scan that finds almost nothing, which would let the checks below pass without
  // testing much.
  EXPECT_GT(ids.size(), 100u);
  for (const char* language : kLanguages) {
    suite::Texts texts(MORVANE_RES_DIR, language);
    for (const auto& id : ids) EXPECT_TRUE(texts.Has(id)) << language << ": " << id;
  }
}

}  // namespace
}  // namespace suite_test
