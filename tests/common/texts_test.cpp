#include <gtest/gtest.h>

#include "common/filehelpers.h"
#include "common/texts.h"
#include "fakes.h"

using com::Variant;

namespace {

class TextsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ca::ResetGlobals();
    texts = std::make_shared<catest::FakeTexts>();
    ca::G().gTextService = texts;
  }
  void TearDown() override { ca::ResetGlobals(); }
  std::shared_ptr<catest::FakeTexts> texts;
};

TEST_F(TextsTest, ShowMessageSkipsEmptyPromptsAndWritesTheDefaultTitleBack) {
  Variant blank("   ");
  int16_t flags = 64;
  std::string title = "";
  EXPECT_EQ(ca::ShowMessage(blank, flags, title), 0);
  EXPECT_EQ(title, "");  // left alone when nothing is shown
  Variant null = Variant::Null();
  EXPECT_EQ(ca::ShowMessage(null, flags, title), 0);
  EXPECT_TRUE(texts->boxes.empty());

  texts->answers.push_back(6);
  Variant prompt("  继续?  ");
  title = "  ";
  EXPECT_EQ(ca::ShowMessage(prompt, 36, title), 6);
  EXPECT_EQ(title, "<Norv.ca.tekvar.frmabout.00935>");
  ASSERT_EQ(texts->boxes.size(), 1u);
  EXPECT_EQ(texts->boxes[0].prompt, "继续?");
  EXPECT_EQ(texts->boxes[0].flags, 36);
  EXPECT_EQ(texts->boxes[0].title, title);
  EXPECT_EQ(prompt.ToString(), "继续?");  // the prompt is written back trimmed

  std::string own = " 自己的 ";
  Variant number(12.5);
  ca::ShowMessage(number, 64, own);
  EXPECT_EQ(texts->boxes.back().prompt, "12.5");
  EXPECT_EQ(texts->boxes.back().title, " 自己的 ");  // a title that is not blank is kept as it is
  ca::ShowMessage(Variant("x"));
  EXPECT_EQ(texts->boxes.back().flags, 64);
}

TEST_F(TextsTest, GetTextModes) {
  EXPECT_EQ(ca::GetText("k1"), "<k1>");
  ASSERT_EQ(texts->lookups.size(), 1u);
  EXPECT_EQ(texts->lookups[0].mode, 0);
  EXPECT_TRUE(texts->lookups[0].params.empty());

  EXPECT_EQ(ca::GetText("k2", 5, "abc"), "<k2>(5,abc)");
  EXPECT_EQ(texts->lookups[1].mode, 2);
  ASSERT_EQ(texts->lookups[1].params.size(), 1u);
  ASSERT_TRUE(texts->lookups[1].params[0].IsArray());
  EXPECT_EQ(texts->lookups[1].params[0].Items().size(), 2u);

  // One collection passes as it is; further parameters are ignored.
  struct Coll : com::Object {
    std::string ClassName() const override { return "Collection"; }
  };
  Variant coll(com::ObjectPtr(std::make_shared<Coll>()));
  ca::GetTextWith("k3", {coll, Variant(1)});
  ASSERT_EQ(texts->lookups[2].params.size(), 1u);
  EXPECT_TRUE(texts->lookups[2].params[0].IsObject());
  EXPECT_EQ(texts->lookups[2].params[0].Obj(), coll.Obj());
}

TEST_F(TextsTest, LangMsgBoxWithoutServiceFails) {
  ca::G().gTextService.reset();
  EXPECT_THROW(ca::LangMsgBox("x", 0, ""), com::Error);
}

TEST_F(TextsTest, CheckNumberTextMessages) {
  struct {
    const char* text;
    const char* key;  // nullptr: accepted
  } cases[] = {
      {"", nullptr},
      {".", nullptr},
      {"5.", nullptr},
      {".5", nullptr},
      {"123456789012345", nullptr},
      {"1.12345678", nullptr},
      {"1234567890123456", "Norv.ca.tekvar.mdlfuncs.05784"},
      {"0000000000000001", "Norv.ca.tekvar.mdlfuncs.05784"},  // leading zeros count
      {"1.123456789", "Norv.ca.tekvar.mdlfuncs.05783"},
      {"1.123456789a", "Norv.ca.tekvar.mdlfuncs.05783"},  // the first fault from the left
      {"1.2.3", "Norv.ca.tekvar.mdlfuncs.05785"},
      {"-5", "Norv.ca.tekvar.mdlfuncs.05786"},
      {"+5", "Norv.ca.tekvar.mdlfuncs.05786"},
      {"5-", "Norv.ca.tekvar.mdlfuncs.05786"},
      {"1,000", "Norv.ca.tekvar.mdlfuncs.05788"},
      {"1 0", "Norv.ca.tekvar.mdlfuncs.05788"},
      {"１２", "Norv.ca.tekvar.mdlfuncs.05788"},  // full-width digits
      {"a.1.1", "Norv.ca.tekvar.mdlfuncs.05788"},
  };
  for (auto& c : cases) {
    texts->boxes.clear();
    bool ok = ca::CheckNumberText(c.text);
    EXPECT_EQ(ok, c.key == nullptr) << c.text;
    if (c.key) {
      ASSERT_EQ(texts->boxes.size(), 1u) << c.text;
      EXPECT_EQ(texts->boxes[0].prompt, std::string("<") + c.key + ">") << c.text;
      EXPECT_EQ(texts->boxes[0].flags, 0);
      EXPECT_EQ(texts->boxes[0].title, "");
    } else {
      EXPECT_TRUE(texts->boxes.empty()) << c.text;
    }
  }
}

}  // namespace
