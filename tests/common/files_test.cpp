/*
 * Checks the text and file helpers against fixed results: splitting delimited fields, appending
 * lines, deleting one file, and turning dates and paths into text. The file tests share a fixture
 * that gives each one an empty directory and removes it afterwards. Files are read back as raw
 * bytes, so line endings and encoding are part of the comparison.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/filehelpers.h"
#include "common/textutil.h"
#include "platform/com/error.h"

namespace {

// Fields count from zero and need a delimiter after them: in "a|b" field 1 is empty, while in
// "a|b|" it is "b". Text holding no delimiter comes back whole, as "abc" does for field 5.
TEST(GetDelimitedField, Table) {
  struct {
    const char* text;
    long n;
    const char* expected;
  } cases[] = {{"0|1|", 2, ""},   {"abc", 5, "abc"}, {"", 0, ""},      {"a|b", 0, "a"},
               {"a|b", 1, ""},    {"a|b|", 1, "b"},  {"a|b|", -1, ""}, {"A4|1|10|", 2, "10"},
               {"|x|", 0, ""},    {"|x|", 1, "x"},   {"a||c|", 1, ""}, {"a||c|", 2, "c"}};
  for (auto& c : cases)
    EXPECT_EQ(ca::GetDelimitedField(c.text, "|", c.n), c.expected) << c.text << " " << c.n;
  EXPECT_EQ(ca::GetDelimitedField("a|b|", "", 0), "");
  EXPECT_EQ(ca::GetDelimitedField("a<>b<>", "<>", 1), "b");
}

class TempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name in the path keeps the tests of this fixture out of each other's directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("ca_common_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a run that ended before TearDown may have left, since AppendLineToFile would add
    // to an old file.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  static std::string Read(const std::filesystem::path& p) {
    // Binary mode keeps "\r\n" from being read as "\n" on Windows.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  std::filesystem::path dir_;
};

TEST_F(TempDir, AppendLineToFile) {
  std::string path = (dir_ / "a.txt").string();
  EXPECT_TRUE(ca::AppendLineToFile(path, "one", false));
  EXPECT_EQ(Read(path), "one\r\n");
  EXPECT_TRUE(ca::AppendLineToFile(path, "two", false));
  EXPECT_EQ(Read(path), "one\r\ntwo\r\n");
  EXPECT_TRUE(ca::AppendLineToFile(path, "成本", true));
  EXPECT_EQ(Read(path), "\xB3\xC9\xB1\xBE\r\n");  // written in the ANSI code page (GBK)
  EXPECT_FALSE(ca::AppendLineToFile((dir_ / "missing" / "b.txt").string(), "x", false));
}

TEST_F(TempDir, DeleteFileNoWildcard) {
  auto file = dir_ / "scratch.mdb";
  std::ofstream(file) << "x";
  ca::DeleteFileNoWildcard((dir_ / "*.mdb").string());  // a wildcard deletes nothing
  EXPECT_TRUE(std::filesystem::exists(file));
  ca::DeleteFileNoWildcard(file.string());
  EXPECT_FALSE(std::filesystem::exists(file));
  try {
    ca::DeleteFileNoWildcard(file.string());
    FAIL() << "a missing file must raise";
  } catch (const com::Error& e) {
    EXPECT_EQ(e.Number(), 53);
  }
}

TEST(TextUtil, DatesAndPaths) {
  EXPECT_EQ(ca::text::IsoDate(ca::text::SerialFromYmd(2008, 3, 5)), "2008-03-05");
  // Serial 0 is 30 December 1899, so earlier days are negative.
  EXPECT_EQ(ca::text::SerialFromYmd(1899, 12, 30), 0);
  EXPECT_EQ(ca::text::IsoDate(-1), "1899-12-29");
  EXPECT_EQ(ca::text::NativePath("/base\\logs\\Norv_CW_CA_x.log"), "/base/logs/Norv_CW_CA_x.log");
  EXPECT_EQ(ca::text::NativePath("/base/\\logs"), "/base/logs");
}

}  // namespace
