// The portal in a browser, driven over HTTP as the page drives it: `caportal --web` on a free
// loopback port, a client that opens a function by its menu code, chooses in a combo, edits grid
// cells, answers the boxes the edits raise, and then finds the change in the database; requests
// without the session's token are refused, the page never offers `sql`, and texts from the data
// reach the page escaped.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawn.h"

namespace fs = std::filesystem;

namespace {

using spawn::ReadAll;

// The page from the offer of written files on (empty without one). Searched with plain finds: a
// regular expression run over the whole page recurses once a character and overflows the stack.
std::string WrittenOffer(const std::string& page) {
  const size_t at = page.find("class=\"written\"");
  return at == std::string::npos ? std::string() : page.substr(at);
}

// The entry of the page's list of written files for the file of job `job`: its link and its text
// ("" when it is not listed).
std::string ListedFile(const std::string& page, const std::string& job) {
  const size_t list = page.find("<div class=\"downloads\">");
  const size_t at = list == std::string::npos ? list : page.find("<a href=\"download?job=" + job + "&amp;", list);
  return at == std::string::npos ? std::string() : page.substr(at, page.find("</a>", at) - at);
}

class Web : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("morvane-web-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    fs::remove_all(dir_);
  }

  pid_t Spawn(const std::vector<std::string>& args, const std::string& tag) {
    return spawn::Start(CAPORTAL, dir_, args, tag);
  }

  // Runs a script on the company in `db` (made first with `init`) to its end; its transcript.
  std::string Script(const std::string& text, bool init = false, const std::string& db = "co") {
    std::ofstream(dir_ / "s.cas") << text;
    std::vector<std::string> args{"--db", db, "--script", "s.cas"};
    if (init) args.push_back("--init");
    int status = 0;
    waitpid(Spawn(args, "script"), &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadAll(dir_ / "script.out") << ReadAll(dir_ / "script.err");
    return ReadAll(dir_ / "script.out");
  }

  // Starts the portal in a browser on the company in `db` with `options`, its output kept under
  // `tag` (a tag of its own for each portal of a test: the last one's address is not this one's);
  // a failure, with what it printed, when its address did not appear in time.
  ::testing::AssertionResult StartWeb(const std::vector<std::string>& options = {}, const std::string& db = "co",
                                      const std::string& tag = "web") {
    std::vector<std::string> args{"--db", db, "--web", "--port", "0"};
    args.insert(args.end(), options.begin(), options.end());
    pid_ = Spawn(args, tag);
    const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))");
    for (int i = 0; i < 300; ++i) {
      std::smatch m;
      const std::string out = ReadAll(dir_ / (tag + ".out"));
      if (std::regex_search(out, m, address)) {
        port_ = std::stoi(m[1]);
        token_ = m[2];
        return ::testing::AssertionSuccess();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ::testing::AssertionFailure() << "no address from the portal:\n"
                                         << ReadAll(dir_ / (tag + ".out")) << ReadAll(dir_ / (tag + ".err"));
  }

  httplib::Client Client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(60, 0);
    c.set_connection_timeout(5, 0);
    return c;
  }

  // Sends a command as the page does; the page's new body.
  httplib::Result Command(const std::string& line, bool withToken = true) {
    auto c = Client();
    httplib::Headers h;
    if (withToken) h.emplace("X-Caportal-Token", token_);
    return c.Post("/command", h, line, "text/plain");
  }

  // An export of the open form's grid as the page makes it: the toolbar's output, the save window
  // answered with `name`, then `answers` given to the boxes that follow, the last to the box of
  // the export's success. The pages on the way, the file the offer names, its entry in the list of
  // written files, and the file downloaded from the offer.
  struct Exported {
    std::string window;    // the save window
    std::string offered;   // the page offering the file written, its last box still open
    std::string answered;  // the page once the last box is answered
    std::string name;      // the file as the offer names it
    std::string listed;    // its entry in the list of written files
    std::optional<httplib::Response> file;
  };
  // The cost items' export as the page offers it (defined by the tests that read it).
  std::string ItemsExport();

  Exported Export(const std::string& name, const std::vector<std::string>& answers = {"OK"}) {
    Exported e;
    auto r = Command("toolbar CTBCtrl1 output");
    if (!r) {
      ADD_FAILURE() << "the output was not answered";
      return e;
    }
    e.window = r->body;
    r = Command("pick savefile * " + name);
    for (size_t i = 0; r && i + 1 < answers.size(); ++i) r = Command("answer " + answers[i]);
    if (!r) {
      ADD_FAILURE() << "the save of " << name << " was not answered";
      return e;
    }
    e.offered = r->body;
    r = Command("answer " + answers.back());
    if (!r) {
      ADD_FAILURE() << "the box after the save of " << name << " was not answered";
      return e;
    }
    e.answered = r->body;
    std::smatch written;
    const std::string offer = WrittenOffer(e.offered);
    const std::regex link("href=\"download\\?job=([0-9]+)[^\"]*\" download=\"([^\"]+)\"");
    if (!std::regex_search(offer, written, link)) {
      ADD_FAILURE() << "no file offered after the save of " << name << ":\n" << e.offered;
      return e;
    }
    e.name = written[2];
    e.listed = ListedFile(e.answered, written[1]);
    if (auto got = Client().Get(("/download?job=" + written[1].str() + "&token=" + token_).c_str())) e.file = got.value();
    return e;
  }

  // The exit code of `pid` once it ends within `seconds`; -2 (and the child killed) when it runs on.
  static int Ended(pid_t pid, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -2;
  }

  int Quit() {
    auto c = Client();
    c.Post("/quit", httplib::Headers{{"X-Caportal-Token", token_}}, "", "text/plain");
    for (int i = 0; i < 300; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -2;
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  std::string token_;
};

TEST_F(Web, APersonEditsAccountsInThePageAndTheDatabaseHasThem) {
  // An expense item whose name would be a script in a page that did not escape it.
  Script("sql update CA_CostCD set cAmoName = '<script>alert(1)</script>机物料消耗' where cDeptID = '05' and cAmoID = '03'\n",
         true);
  ASSERT_TRUE(StartWeb());

  // No token, a wrong one, or one in another request's place: refused, and nothing runs.
  {
    auto c = Client();
    auto page = c.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 403);
    EXPECT_EQ(c.Get(("/?token=" + std::string(32, '0')).c_str())->status, 403);
    EXPECT_EQ(c.Get("/state")->status, 403);
    EXPECT_EQ(c.Get("/download?job=0")->status, 403);
    auto refused = Command("menu CA010901", false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(refused->body.find("frmKMSet"), std::string::npos);
  }

  // The page: the menu of the module's codes, nothing open yet.
  auto c = Client();
  auto page = c.Get(("/?token=" + token_).c_str());
  ASSERT_TRUE(page);
  ASSERT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("data-cmd=\"menu CA010901\""), std::string::npos);
  EXPECT_EQ(page->body.find("data-form="), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'nonce-"), std::string::npos);

  auto r = Command("menu CA010901");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_NE(r->body.find("data-form=\"frmKMSet\""), std::string::npos);
  EXPECT_NE(r->body.find("<div class=\"caption\">科目设置</div>"), std::string::npos);
  EXPECT_NE(r->body.find(">折旧费</td>"), std::string::npos);
  // The item's name is shown as text: escaped, never a script of the page.
  EXPECT_NE(r->body.find("&lt;script&gt;alert(1)&lt;/script&gt;机物料消耗"), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("<script"), std::string::npos);

  // The page offers no sql.
  r = Command("sql delete from CA_CostCD");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("页面不提供 sql 命令"), std::string::npos);
  // A request made by hand with a byte that is no UTF-8: refused before it runs, in the login's
  // language, and kept out of the session's script (checked below).
  r = Command("cell Grid0 5 2 51\xB1");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("命令含有不是 UTF-8 文字的字节（cell Grid0 5 2 51\\xB1），没有执行。"), std::string::npos) << r->body;

  // A choice in the cost-centre combo loads the other centre; back to the first.
  r = Command("select cmbCC 装配车间");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("<option value=\"装配车间\" selected>"), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("机物料消耗"), std::string::npos);
  r = Command("select cmbCC 机加工车间");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("机物料消耗"), std::string::npos);

  // F8 edits under the lock; a parent account is refused by a box shown over the page, and only
  // an answer is taken while it is open.
  ASSERT_TRUE(Command("key 119"));
  r = Command("cell Grid0 5 2 5101");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("<div class=\"overlay\"><div class=\"dialog\" data-kind=\"msgbox\">"), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("科目非末级, 请重新定义科目!"), std::string::npos);
  EXPECT_NE(r->body.find("data-cmd=\"answer OK\""), std::string::npos);
  r = Command("key 117");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("请先回答打开的窗口"), std::string::npos);
  r = Command("answer OK");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body.find("class=\"overlay\""), std::string::npos);
  EXPECT_NE(r->body.find("[box]"), std::string::npos) << r->body;
  r = Command("answer OK");
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("现在没有需要回答的问题"), std::string::npos);

  // A leaf account takes; F6 saves and says so in a box.
  r = Command("cell Grid0 5 2 510101");
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::regex_search(r->body, std::regex("data-r=\"5\" data-c=\"3\"[^>]*>(<input value=\")?固定制造费用")))
      << r->body;
  r = Command("key 117");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("保存成功!"), std::string::npos);
  ASSERT_TRUE(Command("answer OK"));

  // The session as a script: each answer before the command that asked for it.
  auto script = c.Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("menu CA010901\nselect cmbCC 装配车间\nselect cmbCC 机加工车间\nkey 119\n"
                              "answer OK\ncell Grid0 5 2 5101\ncell Grid0 5 2 510101\nanswer OK\nkey 117\n"),
            std::string::npos)
      << script->body;

  ASSERT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");

  // The database has the edit; the session's script replays on a fresh copy of the demo.
  const std::string check =
      Script("sql select cCode from pl_CO_CA_CostCDCode where cDeptID = '05' and cAmoID = '03'\n");
  EXPECT_NE(check.find("510101"), std::string::npos) << check;
  fs::remove_all(dir_ / "co");
  const std::string replay = Script(script->body + "sql select cCode from pl_CO_CA_CostCDCode where cDeptID = '05' and cAmoID = '03'\n", true);
  EXPECT_NE(replay.find("\n510101\n"), std::string::npos) << replay;
  EXPECT_EQ(replay.find("UNSCRIPTED"), std::string::npos) << replay;
}

// A modal dialog shows over the page and takes the person's gestures; a box it raises shows over
// it; the session's script replays the dialog as a modal block.
TEST_F(Web, AModalDialogIsAnsweredInThePage) {
  Script("", true);
  ASSERT_TRUE(StartWeb({"--date", "2026-01-31"}));
  auto r = Command("hsmethod");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("<div class=\"overlay\"><div class=\"form\" data-form=\"frmHSMethodSetup\""), std::string::npos)
      << r->body;
  // The dialog in its design's geometry: OK and Exit side by side, not on each other.
  EXPECT_NE(r->body.find("data-name=\"cmdOK\" data-type=\"KITOCommandButton\" style=\"left:200px;top:160px;width:76px;"),
            std::string::npos)
      << r->body;
  EXPECT_NE(r->body.find("data-name=\"cmdExit\" data-type=\"KITOCommandButton\" style=\"left:284px;top:160px;width:76px;"),
            std::string::npos);
  // The gestures of the page run on the dialog.
  r = Command("click radMethodSetup(0)");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  // A new size of the page is no gesture of the dialog: it waits for the first command after it.
  ASSERT_EQ(Command("area 15000 9000")->status, 200);
  r = Command("click cmdOK");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"msgbox\""), std::string::npos) << r->body;
  // The box's buttons speak the login's language; each sends the script's answer.
  EXPECT_TRUE(std::regex_search(r->body, std::regex("data-cmd=\"answer Yes\"[^>]*>是</button>"))) << r->body;
  EXPECT_TRUE(std::regex_search(r->body, std::regex("data-cmd=\"answer No\"[^>]*>否</button>"))) << r->body;
  EXPECT_FALSE(std::regex_search(r->body, std::regex(">(Yes|No|OK|Cancel|quit|menu)</")));
  ASSERT_EQ(Command("area 16000 9000")->status, 200);
  r = Command("answer Yes");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body.find("class=\"overlay\""), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("data-form="), std::string::npos);
  auto c = Client();
  auto script = c.Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  // The script logs in as the session did.
  EXPECT_EQ(script->body.rfind("#! --user demo --date 2026-01-31 --lang zh-CN\n", 0), 0u) << script->body;
  EXPECT_NE(script->body.find("modal frmHSMethodSetup {\n  click radMethodSetup(0)\n  answer Yes\n  click cmdOK\n}\nhsmethod\n"),
            std::string::npos)
      << script->body;
  EXPECT_EQ(script->body.find("area"), std::string::npos) << script->body;
  ASSERT_EQ(Command("forms")->status, 200);
  script = c.Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("hsmethod\narea 16000 9000\nforms\n"), std::string::npos) << script->body;
  EXPECT_EQ(Quit(), 0);
  const std::string check = Script("sql select cValue from accinformation where cSysID = 'CA' and cName = 'bRLORST'\n");
  EXPECT_NE(check.find("\n0\n"), std::string::npos) << check;
}

// The menu shows each code with its caption in the login's language; a list longer than a page has
// a pager whose buttons and page box send `page`, run as a script's `page` is.
TEST_F(Web, TheMenuCaptionsAndThePager) {
  std::string rows;
  for (int n = 1; n <= 23; ++n)
    rows += std::string(rows.empty() ? "" : ", ") + "(1, '05', 'S004', '1.0', 'OMP" + std::to_string(1000 + n) +
            "', 1, 1, 'V003')";
  Script("sql insert into pl_CO_OMCOReal (iPeriod, cDeptID, cInvCode, cBOMVer, cOmCode, iOmSubSN, MODetailsID, "
         "cVenCode) values " + rows + "\n",
         true);
  ASSERT_TRUE(StartWeb({"--date", "2026-01-20", "--lang", "en-US"}));
  auto c = Client();
  auto page = c.Get(("/?token=" + token_).c_str());
  ASSERT_TRUE(page);
  for (const char* entry : {"<span class=\"code\">CA0311</span> <span class=\"caption\">Work in process</span>",
                            "<span class=\"code\">CA010901</span> <span class=\"caption\">Account settings</span>",
                            "<span class=\"code\">CA451</span> <span class=\"caption\">Report CA451</span>",
                            "<span class=\"code\">CA453</span> <span class=\"caption\">Production order cost report</span>",
                            "<span class=\"code\">CA461</span> <span class=\"caption\">Report CA461 (as CA457)</span>",
                            "<header><b>User demo, date 2026-01-20, "})
    EXPECT_NE(page->body.find(entry), std::string::npos) << entry;
  // The menu runs as a month does: each group under its heading, in this order, each code in its
  // group in the order the month takes it.
  struct Group {
    const char* head;
    std::vector<const char*> codes;
  } groups[] = {
      {"Settings", {"CA010101", "CA010901", "CA0116"}},
      {"Cost inputs", {"CA0155", "CA0115", "CA0390", "CA0391", "CA0314", "CA0311"}},
      {"Versions and calculation", {"CA0410", "CA0412", "CA0411", "CA0413", "CA0621", "CA0620"}},
      {"Voucher lines and vouchers", {"CA0619", "CA0618", "CA0617"}},
      {"Month end", {"CA0615", "CA0616"}},
      {"Reports", {"CA0253", "CA0254", "CA451", "CA452", "CA453", "CA454", "CA455", "CA456", "CA457", "CA458", "CA459",
                   "CA460", "CA461"}},
  };
  const std::string menu = page->body.substr(0, page->body.find("</nav>"));
  size_t at = 0;
  for (const auto& g : groups) {
    SCOPED_TRACE(g.head);
    at = menu.find(std::string("<div class=\"head\">") + g.head + "</div>", at);
    ASSERT_NE(at, std::string::npos);
    for (const char* code : g.codes) {
      const size_t entry = menu.find(std::string("data-cmd=\"menu ") + code + "\"", at);
      ASSERT_NE(entry, std::string::npos) << code;
      EXPECT_EQ(menu.find("<div class=\"head\">", at + 1) < entry, false) << code << " is not under " << g.head;
      at = entry;
    }
  }
  EXPECT_EQ(menu.find("<div class=\"head\">Other</div>"), std::string::npos);
  // The page's own buttons and links speak the login's language too.
  for (const char* own : {">session as a script</a>", "<button data-quit>quit</button>"})
    EXPECT_NE(page->body.find(own), std::string::npos) << own;

  auto r = Command("menu CA0115");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"filter\""), std::string::npos) << r->body;
  r = Command("filter * A.iperiod=1 cotype=委外成本对象");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  // The function's toolbar shows on the portal's toolbar above the form, in English, each button
  // pressed by its key.
  const std::string bar = r->body.substr(r->body.find("<div class=\"portalbar toolbar\" data-name=\"CTBCtrl1\">"),
                                         r->body.find("<div class=\"inside\"") - r->body.find("<div class=\"portalbar"));
  for (const char* button : {"data-cmd=\"toolbar CTBCtrl1 refresh\" data-key=\"refresh\" title=\"Refresh\">Refresh</button>",
                             ">Locate</button>", ">Export</button>"})
    EXPECT_NE(bar.find(button), std::string::npos) << button << "\n" << bar;
  for (const char* chinese : {"刷新", "定位", "输出"}) EXPECT_EQ(bar.find(chinese), std::string::npos) << chinese;
  // Page 1 of 2: first and previous are off, next and last send their page.
  EXPECT_NE(r->body.find("<div class=\"ctl pager\" data-name=\"pageCtrl\""), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("<button disabled title=\"first page\">"), std::string::npos);
  EXPECT_NE(r->body.find("data-cmd=\"page pageCtrl 2\" title=\"next page\""), std::string::npos);
  EXPECT_NE(r->body.find("data-set=\"page pageCtrl\" min=\"1\" max=\"2\" value=\"1\""), std::string::npos);
  EXPECT_NE(r->body.find(">OMP1019</td>"), std::string::npos);
  EXPECT_EQ(r->body.find(">OMP1020</td>"), std::string::npos);
  r = Command("page pageCtrl 2");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_NE(r->body.find(">OMP1023</td>"), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find(">OMP1019</td>"), std::string::npos);
  EXPECT_NE(r->body.find("data-cmd=\"page pageCtrl 1\" title=\"first page\""), std::string::npos);
  EXPECT_NE(r->body.find("<button disabled title=\"last page\">"), std::string::npos);
  // A page beyond the last is refused; the page shown stays.
  r = Command("page pageCtrl 3");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("No page 3"), std::string::npos) << r->body;
  EXPECT_NE(r->body.find(">OMP1023</td>"), std::string::npos);
  auto script = c.Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  EXPECT_NE(script->body.find("filter * A.iperiod=1 cotype=委外成本对象\nmenu CA0115\npage pageCtrl 2\npage pageCtrl 3\n"),
            std::string::npos)
      << script->body;
  ASSERT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// Opens a connection to the portal's port; -1 when it cannot.
int Connect(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  at.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(s);
    return -1;
  }
  timeval wait{3, 0};
  ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  return s;
}

// What the server sends on `s` until it closes or is silent for the socket's wait.
std::string Answer(int s) {
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::recv(s, buffer, sizeof buffer, 0)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Clients that dawdle, flood or come from another name: the session's own page is still served in
// time, a flood is refused unread and leaves the process as it was, a foreign name gets nothing.
TEST_F(Web, HoldsAgainstSlowHugeAndForeignRequests) {
  Script("", true);
  ASSERT_TRUE(StartWeb());
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
  ASSERT_TRUE(Client().Get(("/state?token=" + token_).c_str()));  // the module has started

  // Sixteen connections that send a header line every second and never end their request.
  std::vector<int> slow;
  for (int i = 0; i < 16; ++i) {
    int s = Connect(port_);
    ASSERT_GE(s, 0);
    ASSERT_GT(::send(s, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL), 0);
    slow.push_back(s);
  }
  std::atomic<bool> dawdling{true};
  std::thread dawdler([&] {
    for (int tick = 0; tick < 8 && dawdling; ++tick) {
      for (int s : slow) ::send(s, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const char* path : {"/state", "/", "/transcript.cas"}) {
    auto c = Client();
    const auto start = std::chrono::steady_clock::now();
    auto r = c.Get(path, httplib::Headers{{"X-Caportal-Token", token_}});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->status, 200) << path;
    EXPECT_LT(took, std::chrono::seconds(1)) << path;
  }
  // Each dawdler is cut off once its time to send the request is over (a few seconds), though it
  // still sends.
  std::this_thread::sleep_for(std::chrono::seconds(6));
  for (int s : slow) {
    // Closed by the portal: readable at once (its end, or a reset), where an open one would wait.
    pollfd p{s, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 1);
  }
  dawdling = false;
  dawdler.join();
  for (int s : slow) ::close(s);

  // A body of 64 MB with the token: 413 as soon as its length is announced; the process keeps its
  // size, and the session never sees the body.
  const long before = ResidentKb(pid_);
  ASSERT_GT(before, 0);
  {
    int s = Connect(port_);
    ASSERT_GE(s, 0);
    const size_t size = 64u << 20;
    const std::string head = "POST /command HTTP/1.1\r\n" + host + "X-Caportal-Token: " + token_ +
                             "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n";
    ASSERT_EQ(::send(s, head.data(), head.size(), MSG_NOSIGNAL), static_cast<ssize_t>(head.size()));
    const std::string chunk(1 << 20, 'x');
    size_t sent = 0;
    std::string answer;
    while (sent < size) {
      const ssize_t n = ::send(s, chunk.data(), chunk.size(), MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<size_t>(n);
      pollfd p{s, POLLIN, 0};
      if (answer.empty() && ::poll(&p, 1, 0) > 0) answer = Answer(s);
      if (!answer.empty()) break;
    }
    if (answer.empty()) answer = Answer(s);
    ::close(s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer.substr(0, 200);
    EXPECT_LT(sent, size);
  }
  const long after = ResidentKb(pid_);
  EXPECT_LT(after, before + 8 * 1024) << before << " kB before, " << after << " kB after";
  auto script = Client().Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  EXPECT_EQ(script->body.find("xxxx"), std::string::npos);

  // Only the portal's two names are answered; a foreign origin changes nothing.
  struct HostCase {
    std::string host;
    int status;
  } hosts[] = {
      {"127.0.0.1:" + std::to_string(port_), 200}, {"localhost:" + std::to_string(port_), 200},
      {"evil.example", 403}, {"evil.example:" + std::to_string(port_), 403},
      {"127.0.0.1", 403}, {"127.0.0.1:" + std::to_string(port_ + 1), 403},
  };
  for (const auto& h : hosts) {
    int s = Connect(port_);
    ASSERT_GE(s, 0);
    const std::string req = "GET /?token=" + token_ + " HTTP/1.1\r\nHost: " + h.host + "\r\n\r\n";
    ::send(s, req.data(), req.size(), MSG_NOSIGNAL);
    const std::string answer = Answer(s);
    ::close(s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 " + std::to_string(h.status), 0), 0u) << h.host << "\n" << answer.substr(0, 200);
    if (h.status == 403) {
      EXPECT_EQ(answer.find("data-cmd"), std::string::npos) << h.host;
    }
  }
  struct OriginCase {
    std::string origin;
    int status;
  } origins[] = {
      {"http://evil.example", 403}, {"null", 403}, {"http://127.0.0.1:" + std::to_string(port_) + ".evil.example", 403},
      {"https://127.0.0.1:" + std::to_string(port_), 403}, {"http://127.0.0.1:" + std::to_string(port_), 200},
  };
  for (const auto& o : origins) {
    auto c = Client();
    auto r = c.Post("/command", httplib::Headers{{"X-Caportal-Token", token_}, {"Origin", o.origin}}, "menu CA010901",
                    "text/plain");
    ASSERT_TRUE(r) << o.origin;
    EXPECT_EQ(r->status, o.status) << o.origin;
    EXPECT_EQ(r->body.find("data-form=\"frmKMSet\"") != std::string::npos, o.status == 200) << o.origin;
    if (o.status == 200) {
      ASSERT_TRUE(Command("close"));
    }
  }
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// An export given a plain file name is written beside the print files in the company's output
// folder, offered for download with them (named, typed, and at once over the page's top), and
// kept after the portal has ended. The format follows the name's extension.
TEST_F(Web, AnExportToAPlainNameIsOfferedAndKept) {
  Script("", true);
  ASSERT_TRUE(StartWeb());
  ASSERT_EQ(Command("menu CA010901")->status, 200);
  const auto first = Export("accounts.csv");
  EXPECT_NE(first.window.find("data-kind=\"savefile\""), std::string::npos) << first.window;
  EXPECT_NE(first.window.find("<option value=\"xlsx\""), std::string::npos) << first.window;
  EXPECT_NE(first.offered.find("成功输出到文件"), std::string::npos) << first.offered;
  EXPECT_EQ(first.name, "accounts.csv");
  EXPECT_NE(first.listed.find("&amp;token=" + token_ + "\""), std::string::npos) << first.answered;
  EXPECT_NE(first.listed.find("\">输出："), std::string::npos) << first.answered;
  const auto& file = first.file;
  ASSERT_TRUE(file);
  EXPECT_EQ(file->status, 200);
  EXPECT_NE(file->get_header_value("Content-Disposition").find("filename=\"accounts.csv\""), std::string::npos);
  EXPECT_EQ(file->get_header_value("Content-Type"), "text/csv; charset=utf-8");
  EXPECT_NE(file->body.find("510101"), std::string::npos) << file->body.substr(0, 300);
  // The byte-order mark first, so that a spreadsheet program reads the Chinese headings as UTF-8.
  EXPECT_EQ(file->body.rfind("\xEF\xBB\xBF", 0), 0u);
  // A workbook asked for by the old name (.xls) is written as what it is, named .xlsx; a name
  // without an extension takes the default format's.
  struct Case {
    std::string answer, written, type;
  } cases[] = {{"accounts.xls", "accounts.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
               {"plain", "plain.csv", "text/csv; charset=utf-8"}};
  for (const auto& c : cases) {
    const auto e = Export(c.answer);
    EXPECT_EQ(e.name, c.written);
    const auto& got = e.file;
    ASSERT_TRUE(got);
    EXPECT_EQ(got->get_header_value("Content-Type"), c.type) << c.answer;
    EXPECT_NE(got->get_header_value("Content-Disposition").find("filename=\"" + c.written + "\""), std::string::npos);
    if (c.written.ends_with(".xlsx")) EXPECT_EQ(got->body.rfind("PK\x03\x04", 0), 0u) << c.answer;
    else EXPECT_EQ(got->body, file->body) << c.answer;
    EXPECT_FALSE(fs::exists(dir_ / "co" / "output" / c.answer)) << c.answer;
  }
  // The same name again: the page asks in a box before replacing the file. No keeps it and shows
  // the save window again (cancelled here); Yes replaces it, and the file written is offered.
  ASSERT_TRUE(Command("toolbar CTBCtrl1 output"));
  auto r = Command("pick savefile * accounts.csv");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"msgbox\""), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("accounts.csv 已存在。要替换它吗？"), std::string::npos) << r->body;
  r = Command("answer No");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos) << r->body;
  ASSERT_TRUE(Command("pick savefile * cancel"));
  EXPECT_EQ(ReadAll(dir_ / "co" / "output" / "accounts.csv"), file->body);
  const auto replaced = Export("accounts.csv", {"Yes", "OK"});
  EXPECT_NE(replaced.offered.find("成功输出到文件"), std::string::npos) << replaced.offered;
  EXPECT_EQ(replaced.name, "accounts.csv");
  ASSERT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
  EXPECT_EQ(ReadAll(dir_ / "co" / "output" / "accounts.csv"), file->body);
}

// A flood of local connections without the token, each connecting again as soon as it is
// dropped, some sending nothing and some a request: the session's own requests are still answered
// within a second. Beyond the bound of connections waiting for their request, a new one takes the
// place of the oldest, and the page is answered again once they are gone.
TEST_F(Web, AFloodWithoutTheTokenLeavesThePageAnswered) {
  Script("", true);
  ASSERT_TRUE(StartWeb());
  ASSERT_TRUE(Client().Get(("/state?token=" + token_).c_str()));  // the module has started
  const std::string request = "GET /state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
  std::atomic<bool> flooding{true};
  std::atomic<long> refused{0};
  std::vector<std::thread> flood;
  for (int i = 0; i < 160; ++i)
    flood.emplace_back([&, talks = i % 2 == 0] {
      while (flooding) {
        int s = Connect(port_);
        if (s < 0) continue;
        if (talks) ::send(s, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[512];
        ssize_t n;
        while (flooding && ((n = ::recv(s, buffer, sizeof buffer, 0)) > 0 || (n < 0 && errno == EAGAIN))) {
          if (n > 0 && std::string(buffer, static_cast<size_t>(n)).find(" 403 ") != std::string::npos) ++refused;
        }
        ::close(s);
      }
    });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  for (int i = 0; i < 5; ++i) {
    auto c = Client();
    const auto start = std::chrono::steady_clock::now();
    auto r = c.Get("/state", httplib::Headers{{"X-Caportal-Token", token_}});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, 200) << i;
    EXPECT_LT(took, std::chrono::seconds(1)) << i;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  flooding = false;
  for (auto& t : flood) t.join();
  EXPECT_GT(refused.load(), 0);

  // Idle connections beyond the bound: the oldest are closed to make room, the rest wait.
  std::vector<int> idle;
  for (int i = 0; i < 700; ++i)
    if (int s = Connect(port_); s >= 0) idle.push_back(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  size_t closed = 0;
  for (int s : idle) {
    pollfd p{s, POLLIN, 0};
    if (::poll(&p, 1, 0) == 1) ++closed;
  }
  EXPECT_GE(closed, 100u);
  EXPECT_LT(closed, idle.size());
  for (int s : idle) ::close(s);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  auto r = Client().Get("/state", httplib::Headers{{"X-Caportal-Token", token_}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// A thousand idle connections and some that trickle a request that never ends, all without the
// token: each new connection beyond the bound takes the place of the oldest that has shown no
// token, so the page's own requests (one begun before them among them) are answered within a
// second while they stay; then all close.
TEST_F(Web, ConnectionsWithoutTheTokenYieldTheirPlaceToThePage) {
  // The client holds as many descriptors as the portal does.
  rlimit files{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &files), 0);
  if (files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }
  if (files.rlim_cur < 1200) GTEST_SKIP() << "the process may open only " << files.rlim_cur << " files";
  Script("", true);
  ASSERT_TRUE(StartWeb());
  ASSERT_TRUE(Client().Get(("/state?token=" + token_).c_str()));  // the module has started
  // A request of the page begun before the flood, its token already sent, keeps its place.
  const int early = Connect(port_);
  ASSERT_GE(early, 0);
  const std::string begun = "GET /state?token=" + token_ + " HTTP/1.1\r\n";
  ASSERT_EQ(::send(early, begun.data(), begun.size(), MSG_NOSIGNAL), static_cast<ssize_t>(begun.size()));
  std::vector<int> idle;
  for (int i = 0; i < 1000; ++i)
    if (int s = Connect(port_); s >= 0) idle.push_back(s);
  EXPECT_GE(idle.size(), 900u);
  const std::string ended = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n\r\n";
  ::send(early, ended.data(), ended.size(), MSG_NOSIGNAL);
  EXPECT_EQ(Answer(early).rfind("HTTP/1.1 200", 0), 0u);
  ::close(early);
  // Twenty connections that send a byte of their head every 100 ms, connecting again when closed.
  std::atomic<bool> trickling{true};
  std::thread trickler([&] {
    std::vector<int> slow(20, -1);
    const std::string head = "GET /state HTTP/1.1\r\nX-Slow: ";
    for (int tick = 0; tick < 100 && trickling; ++tick) {
      for (int& s : slow) {
        if (s < 0) s = Connect(port_);
        if (s >= 0 && ::send(s, &head[tick % head.size()], 1, MSG_NOSIGNAL) != 1) {
          ::close(s);
          s = -1;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (int s : slow)
      if (s >= 0) ::close(s);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int answered = 0;
  for (int i = 0; i < 5; ++i) {
    auto c = Client();
    const auto start = std::chrono::steady_clock::now();
    auto r = c.Get("/state", httplib::Headers{{"X-Caportal-Token", token_}});
    const auto took = std::chrono::steady_clock::now() - start;
    if (r && r->status == 200 && took < std::chrono::seconds(1)) ++answered;
    else ADD_FAILURE() << "request " << i << ": " << (r ? std::to_string(r->status) : httplib::to_string(r.error())) << " after "
                       << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(answered, 5);
  trickling = false;
  trickler.join();
  for (int s : idle) ::close(s);
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// The page's own words speak the login's language: a request of two lines is refused, nothing of
// it run, saying that a command is one line; the list of written files names each by what wrote
// it; a start-up the module refuses (no start date of standard costing) is told in the page's
// output with the module's reason.
TEST_F(Web, ThePagesOwnWordsSpeakTheLoginsLanguage) {
  Script("", true);
  fs::copy(dir_ / "co", dir_ / "unstarted", fs::copy_options::recursive);
  Script("sql update accinformation set cValue = NULL where cSysID = 'CA' and cName = 'dStartDate'\nanswer OK\nstart\n", false,
         "unstarted");
  ASSERT_FALSE(HasFailure());
  struct Case {
    std::string lang, oneLine, exported, refused;
  } cases[] = {
      {"zh-CN", "一次一条命令：命令只能是一行，不能换行", "输出：",
       "启动被拒绝：标准成本系统尚未设置启用日期，请先在系统管理中启用标准成本！（本次会话不能打开任何功能）"},
      {"zh-TW", "一次一條命令：命令只能是一行，不能換行", "輸出：",
       "啟動被拒絕：標準成本系統尚未設定啟用日期，請先在系統管理中啟用標準成本！（本次工作階段不能開啟任何功能）"},
      {"en-US", "one command at a time: a command is one line, without line breaks", "export: ",
       "start-up refused: The start date of standard costing is not set. Start standard costing in the system administration "
       "first. (no function can be opened in this session)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const std::string tag = "web-" + c.lang;
    ASSERT_TRUE(StartWeb({"--lang", c.lang}, "co", tag));
    auto r = Command("menu CA010901\nclose");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409);
    EXPECT_NE(r->body.find("<div class=\"refused\">" + c.oneLine + "</div>"), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("data-form=\"frmKMSet\""), std::string::npos);
    ASSERT_EQ(Command("menu CA010901")->status, 200);
    // A file of its own in each language: one that exists would first ask to be replaced.
    const auto e = Export("accounts-" + c.lang + ".csv");
    ASSERT_FALSE(e.listed.empty()) << e.answered;
    EXPECT_NE(e.listed.find("charset=utf-8\">" + c.exported), std::string::npos) << e.listed;
    EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / (tag + ".err"));

    const std::string refused = "unstarted-" + c.lang;
    ASSERT_TRUE(StartWeb({"--lang", c.lang}, "unstarted", refused));
    // The module's box says why first; once it is answered the page's output tells what follows.
    auto page = Client().Get(("/state?token=" + token_).c_str());
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("data-kind=\"msgbox\""), std::string::npos) << page->body;
    page = Command("answer OK");
    ASSERT_TRUE(page);
    const size_t output = page->body.find("<pre class=\"output\">");
    ASSERT_NE(output, std::string::npos) << page->body;
    EXPECT_NE(page->body.find(c.refused, output), std::string::npos) << page->body.substr(output);
    EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / (refused + ".err"));
  }
}

// The page's area reaches the hosted form, whose own Resize lays it out; the page set-up is drawn
// with its paper, orientation and margins, and its answer, the script's command, is what the
// print settings keep.
TEST_F(Web, FormsTakeThePagesAreaAndThePageSetUpIsAForm) {
  Script("", true);
  ASSERT_TRUE(StartWeb({"--date", "2026-01-31"}));
  ASSERT_EQ(Command("area 18000 12000")->status, 200);
  auto r = Command("menu CA0619");
  ASSERT_TRUE(r);
  // The form's word on the demo's reversed voucher whose lines it re-opened, taken.
  if (r->body.find("data-kind=\"msgbox\"") != std::string::npos) r = Command("answer OK");
  ASSERT_TRUE(r);
  // The inside, 18000 less the borders' 120 twips, is 1192 pixels; the tabs keep 60 twips aside.
  EXPECT_NE(r->body.find("<div class=\"form\" data-form=\"frmvofin\" style=\"width:1192px;"), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("data-name=\"SSTab1\" data-type=\"SSTab\" style=\"left:4px;top:65px;width:1184px;height:703px;"),
            std::string::npos)
      << r->body.substr(r->body.find("data-name=\"SSTab1\""), 200);
  // The colour swatch beside its label is a bordered box of its colour, not its type's name.
  std::smatch shape;
  ASSERT_TRUE(std::regex_search(r->body, shape, std::regex("<div class=\"ctl shape\" data-name=\"Shape1\"[^>]*>")))
      << r->body;
  EXPECT_NE(shape.str().find("border:1px solid #000000;background:#e8e8e8;"), std::string::npos) << shape.str();
  EXPECT_EQ(r->body.find(">Shape<"), std::string::npos);
  // A new size while the form is up lays it out again.
  r = Command("area 12000 9000");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-name=\"SSTab1\" data-type=\"SSTab\" style=\"left:4px;top:65px;width:784px;"), std::string::npos)
      << r->body;
  r = Command("area 0 9000");
  EXPECT_EQ(r->status, 409);
  EXPECT_NE(r->body.find("页面区域应为两个以缇为单位的数字"), std::string::npos);

  // The form's page set-up, a public operation the portal calls, shows the print control's window.
  r = Command("call SetupPrint");
  ASSERT_TRUE(r);
  for (const char* shown : {"data-kind=\"pagesetup\"", "<select data-key=\"paper\">", "<option value=\"9\" selected>A4</option>",
                            "<option value=\"1\">横向</option>", "<input data-key=\"left\" value=\"200\">",
                            "data-answer=\"pick pagesetup *\" data-style=\"pairs\"",
                            "data-cmd=\"pick pagesetup * cancel\">取消</button>"})
    EXPECT_NE(r->body.find(shown), std::string::npos) << shown << "\n" << r->body;
  // The page's size is taken while the window asks; a gesture is not.
  EXPECT_EQ(Command("area 18000 12000")->status, 200);
  EXPECT_EQ(Command("menu CA0619")->status, 409);
  r = Command("pick pagesetup * paper=8 orientation=1 left=300 top=200 right=200 bottom=250");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->body.find("class=\"overlay\""), std::string::npos) << r->body;
  // The close stores what was chosen, asking nothing.
  r = Command("close");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(r->body.find("data-kind=\"pagesetup\""), std::string::npos) << r->body;
  auto script = Client().Get(("/transcript.cas?token=" + token_).c_str());
  ASSERT_TRUE(script);
  // Of the sizes one after another only the last is kept; the answer stands before the close.
  EXPECT_NE(script->body.find("area 18000 12000\nanswer OK\nmenu CA0619\narea 12000 9000\narea 18000 12000\n"
                              "pick pagesetup * paper=8 orientation=1 left=300 top=200 right=200 bottom=250\ncall SetupPrint\nclose\n"),
            std::string::npos)
      << script->body;
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
  const std::string check = Script(
      "sql select cPaperType, cast(bOrientation as int) as landscape from PrintEx where cSystemName = 'CA' and cTableCode = '64'\n");
  EXPECT_NE(check.find("8|0|300|200|200|250| | 1"), std::string::npos) << check;
}

TEST_F(Web, RefusesAPortItCannotTakeAndBadOptions) {
  Script("", true);
  // A port another program listens on: the portal says so and ends.
  int other = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&at), size), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  ASSERT_EQ(::getsockname(other, reinterpret_cast<sockaddr*>(&at), &size), 0);
  const int port = ntohs(at.sin_port);
  int status = 0;
  pid_ = Spawn({"--db", "co", "--web", "--port", std::to_string(port)}, "busy");
  waitpid(pid_, &status, 0);
  pid_ = -1;
  ::close(other);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_NE(ReadAll(dir_ / "busy.err").find("正在监听 127.0.0.1:" + std::to_string(port) + "：本门户没有启动"), std::string::npos)
      << ReadAll(dir_ / "busy.err");
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--db", "co", "--web", "--port", "70000"}, "--port needs a number from 0 to 65535"},
      {{"--db", "co", "--web", "--port", "x1"}, "--port needs a number from 0 to 65535"},
      {{"--db", "co", "--port", "8080"}, "--port goes with --web"},
      {{"--db", "co", "--web", "--script", "s.cas"}, "--web and --script exclude each other"},
  };
  for (const auto& c : cases) {
    waitpid(Spawn(c.args, "bad"), &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << c.says;
    EXPECT_NE(ReadAll(dir_ / "bad.err").find(c.says), std::string::npos) << ReadAll(dir_ / "bad.err");
  }
}

// A second portal started on the port a portal listens on refuses to start, says so in its
// login's language and ends with 1; the first keeps the port alone and answers every page load and
// every command of its page.
TEST_F(Web, ASecondPortalOnTheSamePortIsRefused) {
  Script("", true);
  Script("", true, "co2");
  ASSERT_TRUE(StartWeb());
  const std::string at = "127.0.0.1:" + std::to_string(port_);
  const struct {
    const char* lang;
    std::string says;
  } cases[] = {
      {"zh-CN", "另一个程序（也许是另一个门户）正在监听 " + at + "：本门户没有启动，什么也没有改动。"},
      {"zh-TW", "另一個程式（也許是另一個入口）正在監聽 " + at + "：本入口沒有啟動，什麼也沒有變更。"},
      {"en-US", "Another program, another portal perhaps, listens on " + at +
                    ": this portal has not started, and nothing was changed. End that program, or start the portal with "
                    "another --port"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang);
    const pid_t second = Spawn({"--db", "co2", "--web", "--port", std::to_string(port_), "--lang", c.lang}, "second");
    EXPECT_EQ(Ended(second, 60), 1) << ReadAll(dir_ / "second.out");
    EXPECT_NE(ReadAll(dir_ / "second.err").find(c.says), std::string::npos) << ReadAll(dir_ / "second.err");
    EXPECT_EQ(ReadAll(dir_ / "second.out").find("The portal is at"), std::string::npos);
  }
  for (int i = 0; i < 20; ++i) {
    auto page = Client().Get(("/?token=" + token_).c_str());
    ASSERT_TRUE(page) << i;
    EXPECT_EQ(page->status, 200) << i;
    auto r = Command("forms");
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->status, 200) << i << r->body;
  }
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// The page's save window writes a file of the output folder, named there: a name with a folder,
// a way out of it or an absolute path, a control character or too many bytes, is refused in the
// login's language, saying which, with the window still open, and nothing is written anywhere. While the question whether to replace a file is open, an
// answer to another window is refused, so that it cannot answer later a window never seen.
TEST_F(Web, ASaveWindowWritesOnlyInTheOutputFolderAndAnswersOnlyItsOwnWindow) {
  Script("", true);
  ASSERT_TRUE(StartWeb());
  ASSERT_EQ(Command("menu CA010901")->status, 200);
  auto r = Command("toolbar CTBCtrl1 output");
  ASSERT_TRUE(r);
  ASSERT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos) << r->body;
  const std::string absolute = (dir_ / "outside.csv").string();
  for (const std::string& name : {std::string("../escaped.csv"), std::string("../../escaped.csv"), absolute,
                                  std::string("sub/inner.csv"), std::string("..\\escaped.csv"), std::string("..")}) {
    SCOPED_TRACE(name);
    r = Command("pick savefile * " + name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409);
    EXPECT_NE(r->body.find(name + " 不是文件名：文件保存在输出文件夹中"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos);
  }
  // A control character is refused as what it is, not as a folder; so is a name longer than a file
  // name can be.
  const struct {
    std::string name, says;
  } refused[] = {{"a\x01" "b.csv", "a\\x01b.csv 含有控制字符或不是文字的字节（显示为 \\xNN），文件名不能含有这些字符"},
                 {std::string(300, 'n') + ".csv", std::string(300, 'n') + ".csv 作为文件名太长：最多 255 个字节"}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.says);
    r = Command("pick savefile * " + c.name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409);
    EXPECT_NE(r->body.find(c.says), std::string::npos) << r->body;
    EXPECT_EQ(r->body.find("不是文件名"), std::string::npos);
    EXPECT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(dir_ / "co" / "escaped.csv"));
  EXPECT_FALSE(fs::exists(dir_ / "escaped.csv"));
  EXPECT_FALSE(fs::exists(absolute));
  EXPECT_FALSE(fs::exists(dir_ / "co" / "output" / "sub"));
  r = Command("pick savefile * accounts.csv");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("成功输出到文件"), std::string::npos) << r->body;
  ASSERT_EQ(Command("answer OK")->status, 200);
  const std::string kept = ReadAll(dir_ / "co" / "output" / "accounts.csv");
  ASSERT_FALSE(kept.empty());

  // The same name again: the question is open. An answer to the save window is refused; No shows
  // the save window, which the person cancels; nothing answers a save window later.
  ASSERT_TRUE(Command("toolbar CTBCtrl1 output"));
  r = Command("pick savefile * accounts.csv");
  ASSERT_TRUE(r);
  ASSERT_NE(r->body.find("accounts.csv 已存在。要替换它吗？"), std::string::npos) << r->body;
  for (const char* other : {"pick savefile * other.csv", "filter *", "refer * 01", "pick columnset * ok"}) {
    r = Command(other);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409) << other;
    EXPECT_NE(r->body.find("这个回答不对应任何打开的窗口：请回答打开的消息框"), std::string::npos) << r->body;
    EXPECT_NE(r->body.find("data-kind=\"msgbox\""), std::string::npos) << other;
  }
  r = Command("answer No");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos) << r->body;
  r = Command("pick savefile * cancel");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body.find("class=\"overlay\""), std::string::npos) << r->body;
  r = Command("toolbar CTBCtrl1 output");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("data-kind=\"savefile\""), std::string::npos) << r->body;
  ASSERT_EQ(Command("pick savefile * cancel")->status, 200);
  ASSERT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
  EXPECT_FALSE(fs::exists(dir_ / "co" / "output" / "other.csv"));
  EXPECT_EQ(ReadAll(dir_ / "co" / "output" / "accounts.csv"), kept);
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir_ / "co" / "output")) files += entry.path().extension() == ".csv";
  EXPECT_EQ(files, 1u);
}

// A company another process holds (a second connection in this process holds its database
// exclusively) where the start-up has a row to write: the portal's start-up waits the lock's time, then says in a box of the login's
// language which company is held, that nothing was changed and what to do, with no "ERROR" and no
// engine error; nothing of the database is written. A function opened while it is still held is
// refused so again; once the holder lets go, the next function opened starts the module and opens.
TEST_F(Web, ACompanyHeldByAnotherProcessIsSaidSoAndTheSessionGoesOnOnceItIsFree) {
  Script("", true);
  const fs::path file = dir_ / "co" / "cadata_001.db";
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
  // A start-up writes only what changed: the day table emptied, it has the costing period's days
  // to write again.
  ASSERT_EQ(sqlite3_exec(holder, "DELETE FROM ca_sysdate", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string before = ReadAll(file);
  const std::string held =
      "The company 001 (莫尔凡精密机械) is held by another program or session: the cost module waited for it and then "
      "stopped starting. Nothing was changed. Finish or close what holds the company (another portal, a database tool), "
      "then open the function again.";
  ASSERT_TRUE(StartWeb({"--lang", "en-US"}));
  auto page = Client().Get(("/?token=" + token_).c_str());
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("data-kind=\"msgbox\""), std::string::npos) << page->body;
  EXPECT_NE(page->body.find("<div class=\"title\">Standard Cost</div><div class=\"prompt\">" + held), std::string::npos)
      << page->body;
  const size_t box = page->body.find("<div class=\"overlay\">");
  ASSERT_NE(box, std::string::npos);
  const std::string dialog = page->body.substr(box, page->body.find("</div></div></div>", box) - box);
  for (const char* fault : {"ERROR", "Error", "3260", "3261", "3262", "locked"})
    EXPECT_EQ(dialog.find(fault), std::string::npos) << fault << "\n" << dialog;
  auto r = Command("answer OK");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // Still held: refused again, said the same way.
  r = Command("menu CA010901");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("<div class=\"prompt\">" + held), std::string::npos) << r->body;
  ASSERT_TRUE(Command("answer OK"));
  EXPECT_EQ(ReadAll(file), before);
  // The holder lets go: the next function opened opens.
  ASSERT_EQ(sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(holder);
  r = Command("menu CA010901");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_NE(r->body.find("data-form=\"frmKMSet\""), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("data-kind=\"msgbox\""), std::string::npos) << r->body;
  ASSERT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// A filter's answer without "=" is refused in the login's language, the window still open.
TEST_F(Web, AFilterItemWithoutAnEqualsSignIsRefusedInTheLoginsLanguage) {
  Script("", true);
  ASSERT_TRUE(StartWeb({"--lang", "zh-TW"}));
  auto r = Command("menu CA0115");
  ASSERT_TRUE(r);
  ASSERT_NE(r->body.find("data-kind=\"filter\""), std::string::npos) << r->body;
  r = Command("filter * abc");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("篩選條件缺少「=」：abc（篩選值寫作 鍵=值 或 鍵=下限..上限）"), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("without"), std::string::npos) << r->body;
  EXPECT_NE(r->body.find("data-kind=\"filter\""), std::string::npos) << r->body;
  ASSERT_EQ(Command("filter * cancel")->status, 200);
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
}

// The cells of the first sheet of a flat OpenDocument spreadsheet, row by row: each cell's value
// type ("float", "string", "" when empty), whether it holds a formula, and its text.
struct SheetCell {
  std::string type;
  bool formula = false;
  std::string text;
};
std::vector<std::vector<SheetCell>> FlatSheet(const std::string& xml) {
  std::vector<std::vector<SheetCell>> rows;
  auto unescape = [](std::string t) {
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}})
      for (size_t at = 0; (at = t.find(from, at)) != std::string::npos; at += to.size()) t.replace(at, from.size(), to);
    return t;
  };
  size_t at = xml.find("<table:table ");
  for (size_t row; at != std::string::npos && (row = xml.find("<table:table-row", at)) != std::string::npos;) {
    const size_t end = xml.find("</table:table-row>", row);
    if (end == std::string::npos) break;
    rows.emplace_back();
    for (size_t cell = xml.find("<table:table-cell", row); cell != std::string::npos && cell < end;
         cell = xml.find("<table:table-cell", cell + 1)) {
      const size_t tag = xml.find('>', cell);
      const std::string attrs = xml.substr(cell, tag - cell);
      SheetCell c;
      const size_t type = attrs.find("office:value-type=\"");
      if (type != std::string::npos) c.type = attrs.substr(type + 19, attrs.find('"', type + 19) - type - 19);
      c.formula = attrs.find("table:formula") != std::string::npos;
      // The cell's paragraphs, each <text:p>...</text:p>, its own markup left out.
      const size_t close = xml[tag - 1] == '/' ? tag : xml.find("</table:table-cell>", tag);
      for (size_t p = xml.find("<text:p", tag); p != std::string::npos && p < close; p = xml.find("<text:p", p + 1)) {
        const size_t from = xml.find('>', p) + 1, to = xml.find("</text:p>", from);
        std::string text;
        for (size_t i = from; i < to; ++i) {
          if (xml[i] == '<') i = xml.find('>', i);
          else text += xml[i];
        }
        c.text += (c.text.empty() ? "" : "\n") + unescape(text);
      }
      rows.back().push_back(c);
    }
    at = end;
  }
  return rows;
}

// The cost items' export, with names a person gave that a spreadsheet would take for a formula, a
// hyperlink or an @-function, a control character and U+FFFE: the file the page offered.
std::string Web::ItemsExport() {
  Script("sql update CA_CostCD set cAmoName = '=1+1' where cDeptID = '05' and cAmoID = '03'\n"
         "sql update CA_CostCD set cAmoName = '=HYPERLINK(\"http://x\",\"y\")' where cDeptID = '05' and cAmoID = '02'\n"
         "sql update CA_CostCD set cAmoName = N'@SUM(1)' + nchar(1) + nchar(65534) where cDeptID = '05' and cAmoID = '01'\n",
         true);
  EXPECT_TRUE(StartWeb());
  EXPECT_EQ(Command("menu CA010901")->status, 200);
  const auto e = Export("items.csv");
  EXPECT_TRUE(e.file);
  EXPECT_TRUE(Command("close"));
  EXPECT_EQ(Quit(), 0) << ReadAll(dir_ / "web.err");
  return e.file ? e.file->body : "";
}

// The export's text: the names are texts (a formula's, a hyperlink's, an @-function's first
// character taken as text), the codes with leading zeros are texts, the accounts and the item codes
// that are numbers are numbers; the characters a workbook cannot hold are U+FFFD.
TEST_F(Web, AnExportKeepsTextsAsTextsForASpreadsheet) {
  const std::string csv = ItemsExport();
  ASSERT_FALSE(HasFailure());
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  for (const std::string& line : {std::string("\r\n0,直接人工,510103,"), std::string("\r\n-1,委外加工费,2202,"),
                                  "\r\n'01,'@SUM(1)" + r + r + ",510101,",
                                  std::string("\r\n'02,\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\",510102,"),
                                  std::string("\r\n'03,'=1+1,510102,")})
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
  EXPECT_EQ(csv.find('\x01'), std::string::npos);
  EXPECT_EQ(csv.find("\xEF\xBF\xBE"), std::string::npos);
}

// The same export as a spreadsheet program reads it (LibreOffice, headless): no cell is a formula,
// and each holds the text or the number the grid shows. Without LibreOffice (scripts/setup installs
// it) it is skipped, and said so, wherever it runs: a machine without it has nothing to read with.
// MORVANE_SOFFICE names another program than /usr/bin/soffice.
TEST_F(Web, AnExportIsReadByASpreadsheetAsTheGridShowsIt) {
  const char* given = std::getenv("MORVANE_SOFFICE");
  const fs::path soffice = given && *given ? given : "/usr/bin/soffice";
  if (!fs::exists(soffice))
    GTEST_SKIP() << "LibreOffice is not installed (" << soffice
                 << "): the export is not read back; scripts/setup installs it";
  const std::string csv = ItemsExport();
  ASSERT_FALSE(HasFailure());
  std::ofstream(dir_ / "items.csv", std::ios::binary) << csv;
  const std::string convert = "cd '" + dir_.string() + "' && HOME='" + dir_.string() + "' timeout 240 " +
                              soffice.string() + " -env:UserInstallation=file://" + dir_.string() +
                              "/lo --headless --infilter=CSV:44,34,76,1 --convert-to fods items.csv >lo.out 2>&1";
  ASSERT_EQ(std::system(convert.c_str()), 0) << ReadAll(dir_ / "lo.out");
  const auto sheet = FlatSheet(ReadAll(dir_ / "items.fods"));
  ASSERT_GE(sheet.size(), 6u);
  for (const auto& row : sheet)
    for (const auto& cell : row) EXPECT_FALSE(cell.formula) << cell.text;
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    size_t row;
    const char* code;
    const char* codeType;
    std::string name;
  } rows[] = {{1, "0", "float", "直接人工"},
              {2, "-1", "float", "委外加工费"},
              {3, "'01", "string", "'@SUM(1)" + r + r},
              {4, "'02", "string", "'=HYPERLINK(\"http://x\",\"y\")"},
              {5, "'03", "string", "'=1+1"}};
  for (const auto& c : rows) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(sheet[c.row].size(), 3u);
    EXPECT_EQ(sheet[c.row][0].type, c.codeType);
    EXPECT_EQ(sheet[c.row][0].text, c.code);
    EXPECT_EQ(sheet[c.row][1].type, "string");
    EXPECT_EQ(sheet[c.row][1].text, c.name);
    EXPECT_EQ(sheet[c.row][2].type, "float");
  }
}

}  // namespace
