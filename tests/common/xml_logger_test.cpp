/*
 * Checks the XML helpers and ca::CommonLogger, which takes a mode and a header template from a
 * config element and appends entries to one log file per module. The logger fixture gives a test
 * its own folder as the login's base path and fixes the clock, so a test can call Init and Log,
 * then read the file back and compare its whole text. The text service brackets what it looks up,
 * so module m1 appears as <m1> in the header while the file name keeps m1.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/commonlogger.h"
#include "common/textutil.h"
#include "common/xmlhelpers.h"
#include "fakes.h"

using com::Variant;

namespace {

// The second argument says whether the first is a file path (true) or the XML text itself (false).
// Input that cannot be loaded gives an empty node, not an exception.
TEST(XmlHelpers, LoadXmlRootAndRootTag) {
  EXPECT_FALSE(ca::LoadXmlRoot("/no/such/file.xml", true));
  EXPECT_FALSE(ca::LoadXmlRoot("", false));
  EXPECT_FALSE(ca::LoadXmlRoot("<a><b></a>", false));
  auto root = ca::LoadXmlRoot("<cfg><x/></cfg>", false);
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "cfg");
  // The roottag attribute is a path that picks the element to return in place of the document's
  // root.
  root = ca::LoadXmlRoot("<cfg roottag=' CA/Main '><ca><main id='1'/></ca></cfg>", false);
  ASSERT_TRUE(root);  // the expression is lower-cased first
  EXPECT_EQ(root.NodeName(), "main");
  // A path that matches nothing gives an empty node; there is no falling back to the root.
  EXPECT_FALSE(ca::LoadXmlRoot("<cfg roottag='nothing'><ca/></cfg>", false));
  EXPECT_FALSE(ca::LoadXmlRoot("<cfg roottag='[['><ca/></cfg>", false));  // no parse, no crash
  EXPECT_FALSE(ca::GetRootElement(nullptr));
  EXPECT_THROW(ca::GetRootTag(nullptr), com::Error);

  // The process id keeps test runs going on at the same time from sharing the file.
  auto file = std::filesystem::temp_directory_path() / ("ca_xml_" + std::to_string(::getpid()) + ".xml");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before it is read.
  std::ofstream(file) << "<?xml version='1.0' encoding='UTF-8'?><config><logger/></config>";
  root = ca::LoadXmlRoot(file.string(), true);
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "config");
  std::filesystem::remove(file);
}

TEST(XmlHelpers, AttributesAndEscape) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadXml("<a k='  v  ' blank='   '>text</a>"));
  auto a = doc.DocumentElement();
  EXPECT_EQ(ca::GetXmlAttribute("k", a), "v");
  EXPECT_EQ(ca::GetXmlAttribute("blank", a), "");
  EXPECT_EQ(ca::GetXmlAttribute("missing", a), "");
  // An empty node answers empty text, while a node that cannot have attributes is an error.
  EXPECT_EQ(ca::GetXmlAttribute("k", xml::Node()), "");
  EXPECT_THROW(ca::GetXmlAttribute("k", a.FirstChild()), com::Error);  // a text node
  // The ampersand of an existing entity is escaped like any other, so text must be escaped just
  // once.
  EXPECT_EQ(ca::XmlEscape("a&lt;b"), "a&amp;lt;b");
  EXPECT_EQ(ca::XmlEscape("<'\">&"), "&lt;&apos;&quot;&gt;&amp;");
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca::ResetGlobals();
    texts = std::make_shared<catest::FakeTexts>();
    login = std::make_shared<catest::FakeLogin>();
    base = std::filesystem::temp_directory_path() /
           ("ca_logger_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(base);
    // The folder has to exist beforehand, since an entry is dropped when it is missing.
    std::filesystem::create_directories(base / "logs");
    login->basePath = base.string();
    ca::G().gTextService = texts;
    ca::G().gLogin = login;
    // Noon of a fixed day. With the clock standing still, the header rebuilt in a test matches the
    // one the logger wrote.
    com::SetNowForTesting(com::DateSerial(2026, 3, 15).ToDate() + 0.5);
  }
  void TearDown() override {
    com::SetNowForTesting(std::nullopt);
    ca::ResetGlobals();
    std::filesystem::remove_all(base);
  }
  xml::Node Config(const std::string& text) {
    // Kept in a member so that the document stays alive while the returned node is used. A further
    // call replaces it.
    doc = std::make_shared<xml::Document>();
    EXPECT_TRUE(doc->LoadXml(text));
    return doc->DocumentElement();
  }
  // A null module or action leaves its key out of the entry, which is not the same as storing a
  // Null under it.
  static Variant Entry(const char* module, const char* action, const std::string& info) {
    auto d = com::NewDictionary();
    if (module) d->Add(Variant("module"), Variant(module));
    if (action) d->Add(Variant("action"), Variant(action));
    d->Add(Variant("info"), Variant(info));
    return Variant(com::ObjectPtr(d));
  }
  std::string Read(const std::string& module) {
    // Binary mode keeps the \r\n pairs as they were written. A file that does not exist reads as
    // empty text.
    std::ifstream in(base / "logs" / ("Norv_CW_CA_" + module + ".log"), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ca::text::FromAnsi(ss.str());
  }
  std::shared_ptr<catest::FakeTexts> texts;
  std::shared_ptr<catest::FakeLogin> login;
  std::shared_ptr<xml::Document> doc;
  std::filesystem::path base;
};

TEST_F(LoggerTest, FileLayout) {
  ca::CommonLogger logger;
  // Mode and template are both trimmed and matched without regard to case; the template itself is
  // stored in lower case.
  logger.Init(Config("<logger><mode>  FILE </mode><file><format> [$Module] $action $date $time </format></file></logger>"));
  EXPECT_EQ(logger.LogMode(), 2);
  EXPECT_EQ(logger.FormatString(), "[$module] $action $date $time");
  // The text is split at its line breaks, and each line gets its own arrow.
  logger.Log(Entry("m1", "a1", "第一行\r\n第二行"));
  std::string date = com::CStr(com::Format(com::Date(), "Short Date"));
  std::string time = com::CStr(com::Format(com::Now(), "Long Time"));
  std::string header = "[<m1>] <a1> " + date + " " + time;
  EXPECT_EQ(Read("m1"), "\r\n" + header + "\r\n\r\n-->第一行\r\n-->第二行\r\n");
  // The second entry is appended after the first, and an empty text still writes one arrow.
  logger.Log(Entry("m1", "a1", ""));
  EXPECT_EQ(Read("m1"), "\r\n" + header + "\r\n\r\n-->第一行\r\n-->第二行\r\n" + "\r\n" + header +
                            "\r\n\r\n-->\r\n");
  // Without "module" the file has no module name; "action" missing reads as empty.
  logger.Log(Entry(nullptr, nullptr, "x"));
  EXPECT_EQ(Read(""), "\r\n[<>] <> " + date + " " + time + "\r\n\r\n-->x\r\n");
  // A Null module fails and writes nothing.
  auto d = com::NewDictionary();
  d->Add(Variant("module"), Variant::Null());
  EXPECT_THROW(logger.Log(Variant(com::ObjectPtr(d))), com::Error);
}

TEST_F(LoggerTest, ModesThatWriteNothing) {
  ca::CommonLogger fresh;
  fresh.Init(Config("<logger><mode>other</mode></logger>"));
  EXPECT_EQ(fresh.LogMode(), 0);
  fresh.Log(Entry("m", "a", "x"));
  ca::CommonLogger debug;
  debug.Init(Config("<logger><mode>debug</mode><debug><format>$module</format></debug></logger>"));
  EXPECT_EQ(debug.LogMode(), 1);
  debug.Log(Entry("m", "a", "x"));
  ca::CommonLogger null;
  null.Init(Config("<logger><mode>file</mode><file><format>h</format></file></logger>"));
  // A second Init on the same logger switches the mode back off.
  null.Init(Config("<logger><mode>null</mode></logger>"));
  EXPECT_EQ(null.LogMode(), 0);
  EXPECT_EQ(null.FormatString(), "h");  // "null" keeps the template
  null.Log(Entry("m", "a", "x"));
  // One check covers the three loggers above, as they share the folder.
  EXPECT_TRUE(std::filesystem::is_empty(base / "logs"));
  // A missing format child fails with the mode already set.
  ca::CommonLogger broken;
  EXPECT_THROW(broken.Init(Config("<logger><mode>file</mode></logger>")), com::Error);
  EXPECT_EQ(broken.LogMode(), 2);
  EXPECT_THROW(broken.Init(xml::Node()), com::Error);
  // A missing logs folder drops the entry silently.
  std::filesystem::remove_all(base / "logs");
  ca::CommonLogger file;
  file.Init(Config("<logger><mode>file</mode><file><format>h</format></file></logger>"));
  EXPECT_NO_THROW(file.Log(Entry("m", "a", "x")));
}

TEST_F(LoggerTest, LateBoundAndPath) {
  auto logger = std::make_shared<ca::CommonLogger>();
  Variant v = Variant(com::ObjectPtr(logger));
  // Called for its side effect: it fills doc, which the next call passes on as a Variant.
  Config("<logger><mode>file</mode><file><format>$module</format></file></logger>");
  com::CallMethod(v, "Init", {xml::ToVariant(doc->DocumentElement())});
  EXPECT_EQ(com::GetProperty(v, "LogMode").ToLong(), 2);
  com::CallMethod(v, "Log", {Entry("lb", "a", "x")});
  EXPECT_EQ(Read("lb"), "\r\n<lb>\r\n\r\n-->x\r\n");
  // Backslashes become slashes, and the one at the end is not doubled when the folder name is
  // added.
  login->basePath = "C:\\kito\\";
  EXPECT_EQ(ca::CommonLogger::LogFilePath("ca0115"), "C:/kito/logs/Norv_CW_CA_ca0115.log");
}

}  // namespace
