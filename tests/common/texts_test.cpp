#include <gtest/gtest.h>

#include "common/filehelpers.h"
#include "common/numbercheck.h"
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

// The check of an amount cell takes what the store keeps as typed and refuses anything else with
// one message naming the bound, under the caller's title, whatever the fault.
TEST_F(TextsTest, CheckNumberTextTakesWhatTheStoreKeepsAsTyped) {
  struct {
    const char* text;
    const char* read;  // the number as read; nullptr: refused
  } cases[] = {
      {"0", "0"},
      {"5.", "5"},
      {".5", "0.5"},
      {"-12.5", "-12.5"},
      {"+7", "7"},
      {"1,234.5", "1234.5"},
      {"99999999999.9999", "99999999999.9999"},
      {"-99999999999.9999", "-99999999999.9999"},
      {"00000000000000012.5", "12.5"},       // leading zeros are no digits
      {"12.3400000000", "12.34"},            // nor trailing ones: the value is kept
      {"1.5E+3", "1500"},
      {"100000000000", nullptr},             // twelve digits
      {"99999999999.99995", nullptr},        // a fifth place
      {"0.12345", nullptr},
      {"12345678901234.56", nullptr},
      {"1e15", nullptr},
      {"1e308", nullptr},
      {"abc", nullptr},
      {"1.2.3", nullptr},
      {"", nullptr},
      {"１２", nullptr},                      // full-width digits
  };
  const std::string refusal = "<Norv.ca.tekvar.amount.refused>(11,4,99999999999.9999)";
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    texts->boxes.clear();
    db::TypedNumber read;
    EXPECT_EQ(ca::CheckNumberText(c.text, "T", &read), c.read != nullptr);
    if (c.read) {
      EXPECT_EQ(read.literal, c.read);
      EXPECT_TRUE(texts->boxes.empty());
      continue;
    }
    ASSERT_EQ(texts->boxes.size(), 1u);
    EXPECT_EQ(texts->boxes[0].prompt, refusal);
    EXPECT_EQ(texts->boxes[0].flags, 64);
    EXPECT_EQ(texts->boxes[0].title, "T");
  }
}

}  // namespace
