/*
 * Exercises loading, choosing and writing back the XML configuration against real files in a
 * temporary directory made for each test. The fixture writes caconfig.xml and caconfig_comp.xml
 * under CBGL/config, LoadConfig picks one and returns its root, and the root's `from` attribute
 * reveals which one was taken. WriteBackConfig is judged by reading the bytes of caconfig.xml
 * again. The last two tests need no temporary files: one checks how paths are joined, the other
 * loads the shipped configuration and looks up the elements it must contain.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "formservice/caconfig.h"

namespace {

namespace fs = std::filesystem;

class ConfigFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // The process id separates test runs going on at the same time, and the counter separates the
    // tests within one process.
    base_ = fs::temp_directory_path() /
            ("morvane-cfg-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
    fs::remove_all(base_);
    fs::create_directories(base_ / "CBGL" / "config");
  }
  void TearDown() override { fs::remove_all(base_); }
  void Write(const std::string& file, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before LoadConfig opens it. Binary mode keeps the bytes exactly as given.
    std::ofstream(base_ / "CBGL" / "config" / file, std::ios::binary) << text;
  }
  std::string Read(const std::string& file) {
    std::ifstream in(base_ / "CBGL" / "config" / file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The `from` attribute of the loaded root, "" when nothing loaded.
  std::string Chosen() {
    xml::Node root = ca::LoadConfig(base_.string());
    return root ? root.GetAttribute("from") : "";
  }
  // A nullopt version leaves the element out altogether, which differs from an empty one.
  static std::string Doc(const std::string& from, const std::optional<std::string>& version) {
    return "<c from='" + from + "'>" + (version ? "<version>" + *version + "</version>" : "") +
           "<logger><mode>null</mode></logger></c>";
  }
  fs::path base_;
};

TEST_F(ConfigFiles, ChoiceBetweenWorkingCopyAndAlternative) {
  struct Case {
    std::optional<std::string> main, comp;  // nullopt: file missing; "-": no version element
    std::string expected;
  };
  // The rows add up to one rule: main wins when comp is missing, or when both versions convert and
  // main's is not lower. Otherwise comp wins, even when its own version is the unreadable one, as
  // in 7 against x7. The last row's number does not fit in 32 bits and counts as unreadable.
  const Case cases[] = {
      {"7", std::nullopt, "main"},
      {std::nullopt, "7", "comp"},
      {"5", "7", "comp"},
      {"7", "5", "main"},
      {"7", "7", "main"},
      {"-", "-", "comp"},
      {"7", "-", "comp"},
      {"7", "x7", "comp"},
      {"bad", "5", "comp"},
      // Versions convert as whole numbers do: "7.0" is 7, "7.5" rounds to 8, "6.5" to 6.
      {"7.0", "7", "main"},
      {"7", "7.5", "comp"},
      {" 6.5 ", "6", "main"},
      {"99999999999", "1", "comp"},
  };
  for (const auto& c : cases) {
    // The cases share one directory, so a file left by the previous row would stand in for one
    // that should be missing.
    fs::remove(base_ / "CBGL" / "config" / "caconfig.xml");
    fs::remove(base_ / "CBGL" / "config" / "caconfig_comp.xml");
    auto doc = [](const std::string& from, const std::string& v) {
      return Doc(from, v == "-" ? std::nullopt : std::optional<std::string>(v));
    };
    if (c.main) Write("caconfig.xml", doc("main", *c.main));
    if (c.comp) Write("caconfig_comp.xml", doc("comp", *c.comp));
    EXPECT_EQ(Chosen(), c.expected) << (c.main ? *c.main : "none") << "/" << (c.comp ? *c.comp : "none");
  }
}

TEST_F(ConfigFiles, UnparsableFilesAndVersionPlacement) {
  Write("caconfig.xml", "<c from='main'><version>9</version>");  // not well formed
  Write("caconfig_comp.xml", Doc("comp", "1"));
  EXPECT_EQ(Chosen(), "comp");
  // Now comp is the broken one, and main is taken although its version is just 1.
  Write("caconfig_comp.xml", "<<<");
  Write("caconfig.xml", Doc("main", "1"));
  EXPECT_EQ(Chosen(), "main");
  fs::remove(base_ / "CBGL" / "config" / "caconfig.xml");
  // What remains is the unparsable comp file, so the root is empty and Chosen answers "".
  EXPECT_EQ(Chosen(), "");
  // A grandchild `version` does not count: the comp file is taken.
  Write("caconfig.xml", "<c from='main'><x><version>9</version></x></c>");
  Write("caconfig_comp.xml", Doc("comp", "1"));
  EXPECT_EQ(Chosen(), "comp");
}

TEST_F(ConfigFiles, RootTagSelectsTheRootAndOnlyItIsWrittenBack) {
  Write("caconfig.xml",
        "<outer roottag=' INNER '><inner from='inner'><version>3</version></inner><other/></outer>");
  // The roottag value ' INNER ' has to find the element `inner`, so the comparison ignores case
  // and outer blanks.
  xml::Node root = ca::LoadConfig(base_.string());
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "inner");
  EXPECT_TRUE(ca::WriteBackConfig(root, base_.string()));
  std::string text = Read("caconfig.xml");
  EXPECT_EQ(text.find("<other"), std::string::npos);
  EXPECT_NE(text.find("<inner"), std::string::npos);
}

TEST_F(ConfigFiles, WriteBackInGb2312WithTheDeclaration) {
  Write("caconfig_comp.xml",
        "<?xml version='1.0' encoding='UTF-8'?><c><version>4</version><t>标准成本</t></c>");
  xml::Node root = ca::LoadConfig(base_.string());
  ASSERT_TRUE(root);
  // There is no caconfig.xml yet; writing back creates it from the root loaded out of the comp
  // file.
  ASSERT_TRUE(ca::WriteBackConfig(root, base_.string()));
  std::string text = Read("caconfig.xml");
  // rfind with position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='GB2312'?>", 0), 0u) << text;
  EXPECT_NE(text.find("\xB1\xEA\xD7\xBC\xB3\xC9\xB1\xBE"), std::string::npos);  // 标准成本 in GB2312
  EXPECT_EQ(text.find("标准成本"), std::string::npos);
  // The next start takes the working copy by the tie.
  xml::Node again = ca::LoadConfig(base_.string());
  ASSERT_TRUE(again);
  // The text survives the round trip: the GB2312 bytes are decoded again by the declaration.
  EXPECT_EQ(again.SelectSingleNode("t").Text(), "标准成本");
}

TEST_F(ConfigFiles, NothingLoadedNeverEmptiesTheFile) {
  Write("caconfig.xml", "not xml at all");
  // An empty node is refused with false, and the existing file keeps its bytes even though it is
  // not XML.
  EXPECT_FALSE(ca::WriteBackConfig(xml::Node(), base_.string()));
  EXPECT_EQ(Read("caconfig.xml"), "not xml at all");
}

TEST(ConfigPath, BackslashesOfTheBasePathAreMapped) {
  // The trailing backslash becomes the separator itself, so no double slash appears before CBGL.
  EXPECT_EQ(ca::ConfigFilePath("C:\\kito\\", "caconfig.xml"), "C:/kito/CBGL/config/caconfig.xml");
  EXPECT_EQ(ca::ConfigFilePath("/opt/kito", "caconfig_comp.xml"),
            "/opt/kito/CBGL/config/caconfig_comp.xml");
}

TEST(ShippedConfig, NamesEveryElementTheServiceReads) {
  xml::Document doc;
  ASSERT_TRUE(doc.Load(std::string(MORVANE_RES_DIR) + "/config/caconfig.xml"));
  xml::Node root = doc.DocumentElement();
  for (const char* path :
       {"version", "logger/mode", "//componentdef/logicfactory", "//componentdef/pageablefactory",
        "//formatdef/node[@type='ratioformat']", "//formatdef/node[@type='currencyformat']",
        "//formatdef/node[@type='doubleformat']", "//buttondef/button", "//shortcut/node",
        "referdef/node", "//tagdef/tag"})
    EXPECT_TRUE(root.SelectSingleNode(path)) << path;
  for (const char* id : {"ed0311", "ed0314", "ca0115", "ca0390", "ca0391"}) {
    xml::Node f = root.SelectSingleNode(id);
    // Stops here when the form element is missing, as the checks below would say nothing more.
    ASSERT_TRUE(f) << id;
    EXPECT_TRUE(f.HasAttribute("helpcontext")) << id;
    EXPECT_TRUE(f.SelectSingleNode("colformat/node")) << id;
    EXPECT_TRUE(f.SelectSingleNode("colset/node[@key='1']")) << id;
    EXPECT_TRUE(f.SelectSingleNode("query/node[@key='1']")) << id;
  }
}

}  // namespace
