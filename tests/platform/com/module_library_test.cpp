/*
 * Tests that a host can load a shared library by ProgID, using a tab-separated registry file that
 * maps each ProgID to a library path. The fixture gives each of its tests a registry file of its
 * own, set before the test body and removed after it. A test fills that file through
 * RegisterServer or WriteRegistryEntries, then creates objects by ProgID or reads the file back to
 * see what was written.
 */
#include "platform/com/module_library.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/com/error.h"

namespace com {
namespace {

class ModuleLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Test name and process id together keep runs going on at the same time from sharing a file.
    registry_ = ::testing::TempDir() + "morvane_registry_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(getpid());
    std::remove(registry_.c_str());
    SetRegistryFile(registry_);
  }
  void TearDown() override {
    SetRegistryFile("");
    std::remove(registry_.c_str());
  }
  std::string ReadAll() const {
    std::ifstream in(registry_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string registry_;
};

TEST_F(ModuleLibraryTest, HostRegistersTheLibraryThenCreatesByProgId) {
  EXPECT_FALSE(IsProgIdRegistered("MorvaneTest.Greeter"));
  EXPECT_EQ(Try([] { CreateObject("MorvaneTest.Greeter"); }).Number, 429);

  RegisterServer(MORVANE_TEST_SERVER, registry_);
  auto entries = ReadRegistryFile(registry_);
  // Keys come back in upper case. The count is asserted first because indexing a missing key would
  // insert an empty entry.
  ASSERT_EQ(entries.count("MORVANETEST.GREETER"), 1u);
  EXPECT_NE(entries["MORVANETEST.GREETER"].find("test_server"), std::string::npos);

  Variant g{CreateObject("morvanetest.greeter")};
  EXPECT_EQ(TypeName(g), "Greeter");
  EXPECT_EQ(CallMethod(g, "Hello", {"world"}).ToString(), "Hello, world");
  LetProperty(g, "name", "x");
  EXPECT_EQ(GetProperty(g, "NAME").ToString(), "x");
  EXPECT_EQ(Try([&] { CallMethod(g, "NoSuchMember"); }).Number, 438);

  // One registry shared by host and library.
  RegisterProgId("Test.HostOnly", [] { return NewDictionary(); });
  EXPECT_TRUE(CallMethod(g, "HostKnows", {"Test.HostOnly"}).ToBool());

  EXPECT_EQ(Try([] { CreateObject("MorvaneTest.Unknown"); }).Number, 429);
  // An error raised inside the class's factory keeps its number, 7, while an unknown ProgID gives
  // 429.
  EXPECT_EQ(Try([] { CreateObject("MorvaneTest.Broken"); }).Number, 7);
}

TEST_F(ModuleLibraryTest, RegistryFileKeepsOtherLinesAndReplacesOwnOnes) {
  {
    std::ofstream out(registry_);
    out << "# registered servers\nOther.Class\t/opt/other.so\nMorvaneTest.Greeter\t/old/path.so\n";
  }
  RegisterServer(MORVANE_TEST_SERVER, registry_);
  struct stat first {};
  ASSERT_EQ(stat(registry_.c_str(), &first), 0);
  // Registering twice changes nothing, and leaves the file as it was: each start of the portal
  // registers its module.
  RegisterServer(MORVANE_TEST_SERVER, registry_);
  struct stat second {};
  ASSERT_EQ(stat(registry_.c_str(), &second), 0);
  // The inode would change if the file were replaced, the modification time if it were written in
  // place, so both are compared.
  EXPECT_EQ(second.st_ino, first.st_ino);
  EXPECT_EQ(second.st_mtim.tv_sec, first.st_mtim.tv_sec);
  EXPECT_EQ(second.st_mtim.tv_nsec, first.st_mtim.tv_nsec);
  std::string text = ReadAll();
  EXPECT_NE(text.find("# registered servers\n"), std::string::npos);
  EXPECT_NE(text.find("Other.Class\t/opt/other.so\n"), std::string::npos);
  // Searched in the raw text, since the map keeps one path per ProgID and would hide a stale line
  // left beside the new one.
  EXPECT_EQ(text.find("/old/path.so"), std::string::npos);
  auto entries = ReadRegistryFile(registry_);
  // Other.Class, plus Greeter and Broken from the test server.
  EXPECT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries["OTHER.CLASS"], "/opt/other.so");
  // Another path is written.
  WriteRegistryEntries(registry_, "/opt/moved.so", {"Other.Class"});
  EXPECT_EQ(ReadRegistryFile(registry_)["OTHER.CLASS"], "/opt/moved.so");
  struct stat moved {};
  ASSERT_EQ(stat(registry_.c_str(), &moved), 0);
  EXPECT_NE(moved.st_ino, first.st_ino);
}

TEST_F(ModuleLibraryTest, LoadingFailuresAreErrorsNotCrashes) {
  EXPECT_EQ(Try([] { ModuleLibrary::Load("/no/such/library.so"); }).Number, 48);
  // libm loads but exports no registration function, so the error is 453 and not the 48 of a
  // library that cannot be opened.
  ErrInfo e = Try([] { ModuleLibrary::Load("libm.so.6"); });
  EXPECT_EQ(e.Number, 453);
  EXPECT_NE(e.Description.find("morvane_register_server"), std::string::npos);
  // A registry line naming a missing library: the object cannot be created.
  WriteRegistryEntries(registry_, "/no/such/library.so", {"Gone.Class"});
  EXPECT_EQ(Try([] { CreateObject("Gone.Class"); }).Number, 429);
  // The same library loaded twice is one library.
  EXPECT_EQ(ModuleLibrary::Load(MORVANE_TEST_SERVER), ModuleLibrary::Load(MORVANE_TEST_SERVER));
}

TEST(Registry, ScriptingDictionaryIsAlwaysThere) {
  Variant d{CreateObject("Scripting.Dictionary")};
  CallMethod(d, "Add", {"k", 1});
  EXPECT_EQ(GetProperty(d, "Count").ToLong(), 1);
}

}  // namespace
}  // namespace com
