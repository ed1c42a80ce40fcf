/*
 * Checks how suite::Texts turns a key into the text of one language, read from the tab-separated
 * file texts.<language>.tsv in a given folder. The fixture writes a small xx-XX file into a
 * temporary folder, and tests needing other lines write another language's file beside it before
 * they construct their Texts. Lookup is tried with its modes and parameters, Find and Has on the
 * bare table, then the message boxes and the captions of a form. Two things outlive a Texts object
 * and must be cleared between tests: the record of keys without text and the toolkit's interaction
 * log.
 */
#include <fstream>

#include "fixture.h"
#include "platform/com/error.h"
#include "platform/com/object.h"
#include "platform/suite/text.h"

namespace suite_test {
namespace {

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("morvane-texts-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test reads the file. The lines differ on purpose: a comment, a key in another case, an
    // escaped break before a CRLF ending, a line without a tab.
    std::ofstream(dir_ / "texts.xx-XX.tsv")
        << "# comment\n"
        << "K.plain\tPlain text\n"
        << "k.Braces\tUser {0} on {1}, again {0}\n"
        << "K.percent\tFrom %s to %s\n"
        << "K.escape\tLine one\\nLine two\r\n"
        << "enum:enum_ca_coutsign:冲销凭证\tReversing\n"
        << "enum:enum_ca_coutsign:Normal\tOrdinary\n"
        << "no tab on this line\n";
    // Answers and boxes left by an earlier test would otherwise count here; the message box test
    // expects exactly two boxes.
    ui::Interactions().Reset();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(TextTest, LookupModes) {
  suite::Texts t(dir_, "xx-XX");
  EXPECT_EQ(t.Lookup("K.plain"), "Plain text");
  EXPECT_EQ(t.Lookup("k.PLAIN"), "Plain text");  // keys without regard to case
  EXPECT_EQ(t.Lookup("K.missing"), "K.missing");
  // The escaped \n becomes a real line break, and the carriage return ending the file's line is
  // dropped.
  EXPECT_EQ(t.Lookup("K.escape"), "Line one\nLine two");
  EXPECT_EQ(t.Lookup("K.braces", 1, {com::Variant("ann"), com::Variant("pc1")}), "User ann on pc1, again ann");
  EXPECT_EQ(t.Lookup("K.percent", 1, {com::Variant(1), com::Variant(12)}), "From 1 to 12");
  // A placeholder without a parameter becomes empty: {1} vanishes and leaves "on ,".
  EXPECT_EQ(t.Lookup("K.braces", 1, {com::Variant("only")}), "User only on , again only");
  // Mode 2: one collection, as an array or an object with Count and Item.
  auto arr = com::Variant::Array({com::Variant("a"), com::Variant("b")});
  EXPECT_EQ(t.Lookup("K.braces", 2, {arr}), "User a on b, again a");
  auto dict = com::NewDictionary();
  dict->Add(com::Variant("x"), com::Variant("first"));
  dict->Add(com::Variant("y"), com::Variant("second"));
  // A key without text serves as its own template, so its {0} is still filled, here with the
  // dictionary's first item.
  EXPECT_EQ(t.Lookup("K.missing {0}", 2, {com::Variant(std::static_pointer_cast<com::Object>(dict))}),
            "K.missing first");
  // Modes 3 and 4 round-trip an enumeration; unknown values pass through.
  EXPECT_EQ(t.Lookup("", 3, {com::Variant("enum_ca_coutsign"), com::Variant("冲销凭证")}), "Reversing");
  // Mode 4 goes from text back to stored value, ignoring the blanks around the text.
  EXPECT_EQ(t.Lookup("", 4, {com::Variant("enum_ca_coutsign"), com::Variant(" Reversing ")}), "冲销凭证");
  EXPECT_EQ(t.Lookup("", 4, {com::Variant("enum_ca_coutsign"), com::Variant("Ordinary")}), "Normal");
  EXPECT_EQ(t.Lookup("", 3, {com::Variant("enum_ca_coutsign"), com::Variant("other")}), "other");
  // An enumeration needs both its name and a value; the name alone raises an error.
  EXPECT_THROW(t.Lookup("", 3, {com::Variant("enum_ca_coutsign")}), com::Error);
  EXPECT_THROW(t.Lookup("K.plain", 9), com::Error);
}

// The file's lines as they may be written: a key with blanks around it, a key given twice (the
// later line counts, whatever the case), a text with a tab escaped, a last line without its break.
TEST_F(TextTest, KeysAreTrimmedTheLaterLineCountsAndTheLastLineNeedsNoBreak) {
  std::ofstream(dir_ / "texts.yy-YY.tsv") << " K.spaced \tSpaced\n"
                                          << "K.twice\tFirst\n"
                                          << "k.TWICE\tSecond\n"
                                          << "K.tab\tA\\tB\\\\n\n"
                                          << "K.empty\t\n"
                                          << "K.last\tLast";
  suite::Texts t(dir_, "yy-YY");
  const suite::Texts copy(t);
  const suite::Texts* both[] = {&t, &copy};
  for (const suite::Texts* texts : both) {
    EXPECT_TRUE(texts->Has("k.spaced "));
    std::string text;
    ASSERT_TRUE(texts->Find("K.SPACED", text));
    EXPECT_EQ(text, "Spaced");
    ASSERT_TRUE(texts->Find("K.twice", text));
    EXPECT_EQ(text, "Second");
    ASSERT_TRUE(texts->Find("K.tab", text));
    // Escapes are read left to right: the doubled backslash gives one backslash, and the n after
    // it stays a letter instead of making a line break.
    EXPECT_EQ(text, "A\tB\\n");
    // An empty text still counts as found, unlike a key the file lacks.
    ASSERT_TRUE(texts->Find("K.empty", text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(texts->Find("K.last", text));
    EXPECT_EQ(text, "Last");
    EXPECT_FALSE(texts->Find("K.plain", text));
  }
  EXPECT_EQ(t.Lookup(" K.last"), "Last");
}

// What a user was shown as a bare key is kept, per language, once each: keys asked in every mode
// with parameters, not the keys that have a text, nor a message handed over in place of a key.
TEST_F(TextTest, KeysWithoutTextAreRecordedOncePerLanguage) {
  suite::ClearKeysWithoutText();
  suite::Texts t(dir_, "xx-XX"), other(dir_, "yy-YY");
  EXPECT_EQ(t.Lookup("K.plain"), "Plain text");
  EXPECT_EQ(t.Lookup("K.gone"), "K.gone");
  // The key comes back as the caller wrote it, yet counts as the K.gone already recorded, since
  // case is ignored.
  EXPECT_EQ(t.Lookup("k.GONE", 1, {com::Variant("x")}), "k.GONE");
  EXPECT_EQ(t.Lookup("Norv.x_1.y", 2, {com::Variant::Array({com::Variant(1)}, 1)}), "Norv.x_1.y");
  // The other language has no text for this key, so it is recorded there although xx-XX has one.
  EXPECT_EQ(other.Lookup("K.plain"), "K.plain");
  for (const char* message : {"", "Type mismatch", "没有查询条件！", "Error 3022."})
    EXPECT_EQ(t.Lookup(message), message);
  EXPECT_EQ(t.Lookup("enum", 3, {com::Variant("enum_ca_coutsign"), com::Variant("Other")}), "Other");
  EXPECT_EQ(suite::KeysWithoutText(),
            (std::vector<std::string>{"xx-XX\tK.gone", "xx-XX\tNorv.x_1.y", "yy-YY\tK.plain"}));
  suite::ClearKeysWithoutText();
  EXPECT_TRUE(suite::KeysWithoutText().empty());
}

// TearDown removes the folder after each test, so no yy-YY file exists here. Construction must
// still succeed, with keys standing in for texts and their parameters filled.
TEST_F(TextTest, MissingLanguageFileShowsKeys) {
  suite::Texts t(dir_, "yy-YY");
  EXPECT_EQ(t.Lookup("K.plain"), "K.plain");
  EXPECT_EQ(t.Lookup("K.braces {0}", 1, {com::Variant("v")}), "K.braces v");
}

// Reads the real resource folder instead of the fixture's: each of the three languages must hold
// all five keys.
TEST_F(TextTest, ShippedTextsHoldTheStartUpAndLockKeys) {
  for (const char* lang : {"zh-CN", "zh-TW", "en-US"}) {
    suite::Texts t(MORVANE_RES_DIR, lang);
    for (const char* key : {"Norv.ca.tekvar.mdlmenuctrl.07704", "Norv.ca.tekvar.mdlmenuctrl.07732",
                            "Norv.ca.tekvar.frmabout.00935", "Norv.ca.tekvar.mdlinitsys.05158",
                            "Norv.ca.tekvar.handle.00870"})
      EXPECT_TRUE(t.Has(key)) << lang << " " << key;
    EXPECT_EQ(t.Lookup("Norv.ca.tekvar.handle.00870", 1, {com::Variant("u1"), com::Variant("pc")}).find("{"),
              std::string::npos);
  }
}

TEST_F(TextTest, MessageBoxesGoToTheToolkit) {
  suite::Texts t(dir_, "xx-XX");
  // One answer is queued for two boxes: the first uses it up, so the second finds none.
  ui::Interactions().QueueAnswer(7);
  EXPECT_EQ(t.MsgBox("Delete?", 36, "Title"), 7);
  EXPECT_EQ(t.MsgBox("Unasked", 4, ""), 6);  // nobody scripted it: the default button, flagged
  auto boxes = ui::Interactions().MessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].prompt, "Delete?");
  EXPECT_EQ(boxes[0].flags, 36);
  EXPECT_TRUE(boxes[0].scripted);
  EXPECT_FALSE(boxes[1].scripted);
}

}  // namespace
}  // namespace suite_test

#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace suite_test {
namespace {

// A form with one control inside a frame and one label that gets no text. The constructor body
// runs after the controls declared below it are built, so setting the container there is sound.
class FrmProperty : public ui::Form {
 public:
  FrmProperty() : ui::Form("frmProperty") { chkSCZZ.SetContainer(&fraMethod); }
  ui::Frame fraMethod{this, "fraMethod"};
  ui::CheckBox chkSCZZ{this, "chkSCZZ"};
  ui::CommandButton cmdOK{this, "cmdOK"};
  ui::Label lblNone{this, "lblNone"};
};

// A caption's key is the prefix, the form's name, the containers, the control's name and
// ".Caption". The check box in the frame thus gives "Norv.CA.tekvar." + "frmProperty" +
// ".fraMethod.chkSCZZ" + ".Caption".
TEST_F(TextTest, TranslateFormSetsCaptionsWhereTextsExist) {
  std::ofstream(dir_ / "texts.tr-TR.tsv") << "Norv.CA.tekvar.frmProperty.Caption\tOptions\n"
                                          << "Norv.CA.tekvar.frmProperty.fraMethod.Caption\tMethod\n"
                                          << "Norv.CA.tekvar.frmProperty.fraMethod.chkSCZZ.Caption\tManufacturing\n"
                                          << "Norv.CA.tekvar.frmProperty.cmdOK.Caption\tOK\n";
  suite::Texts t(dir_, "tr-TR");
  FrmProperty f;
  f.lblNone.SetCaption("kept");
  f.chkSCZZ.SetCaption("old");
  t.TranslateForm(f, "Norv.CA.tekvar.");
  EXPECT_EQ(f.Caption(), "Options");
  EXPECT_EQ(f.fraMethod.Caption(), "Method");
  EXPECT_EQ(f.chkSCZZ.Caption(), "Manufacturing");  // the key names its container
  EXPECT_EQ(f.cmdOK.Caption(), "OK");
  // Without a text the caption stays as it was; the bare key is not shown, as Lookup would do.
  EXPECT_EQ(f.lblNone.Caption(), "kept");
}

}  // namespace
}  // namespace suite_test
