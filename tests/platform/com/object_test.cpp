/*
 * Checks numbered errors, calls to object members by name, the dictionary and the creation of
 * objects by ProgID. Failing calls are wrapped in ErrorOf, which yields the error number, or in
 * Try, which yields the number with its description and source. Counter is a small object with one
 * stored value; it serves the late-bound call test directly and the registry test through a
 * factory.
 */
#include "platform/com/object.h"

#include <gtest/gtest.h>

#include "platform/com/error.h"
#include "support/errors.h"

namespace com {
namespace {

using testsupport::ErrorOf;

TEST(Error, StandardTextsAndTry) {
  Error e(13, "");
  EXPECT_EQ(e.Description(), "Type mismatch");
  EXPECT_STREQ(e.what(), "Type mismatch");
  EXPECT_EQ(StandardErrorText(429), "ActiveX component can't create object");
  EXPECT_EQ(StandardErrorText(438), "Object doesn't support this property or method");
  ErrInfo info = Try([] { Raise(8888, "bad input", "frmX"); });
  EXPECT_EQ(info.Number, 8888);
  EXPECT_EQ(info.Description, "bad input");
  EXPECT_EQ(info.Source, "frmX");
  EXPECT_FALSE(Try([] {}));
  // An exception that carries no number is reported as 5, with its own text kept.
  ErrInfo std = Try([] { throw std::runtime_error("disk"); });
  EXPECT_EQ(std.Number, 5);
  EXPECT_EQ(std.Description, "disk");
}

TEST(Error, RetryIsBoundedAndStopsOnOtherErrors) {
  int calls = 0;
  auto locked = [](const Error& e) { return e.Number() == 3260; };
  // The first argument bounds the calls in total, not the repeats after the first: 3 gives three
  // calls, then the last 3260 escapes.
  EXPECT_EQ(ErrorOf([&] { Retry(3, [&] { ++calls; Raise(3260); }, locked); }), 3260);
  EXPECT_EQ(calls, 3);
  calls = 0;
  EXPECT_EQ(ErrorOf([&] { Retry(5, [&] { ++calls; Raise(13); }, locked); }), 13);
  EXPECT_EQ(calls, 1);
  calls = 0;
  Retry(5, [&] { if (++calls < 3) Raise(3260); }, locked);
  EXPECT_EQ(calls, 3);
  calls = 0;
  // A bound of 0 still makes one call.
  EXPECT_EQ(ErrorOf([&] { Retry(0, [&] { ++calls; Raise(3260); }, locked); }), 3260);
  EXPECT_EQ(calls, 1);
}

class Counter : public DispatchObject {
 public:
  // The handlers capture this, so they must not outlive the object.
  Counter() {
    Define("Value", [this](CallKind kind, std::vector<Variant>& args) {
      // The new value is the last argument, after any index arguments; whatever the call kind, the
      // stored value is then returned.
      if (kind == CallKind::PropertyLet) value_ = args.back().ToLong();
      return Variant(value_);
    });
    Define("AddTo", [this](CallKind, std::vector<Variant>& args) {
      value_ += args.at(0).ToLong();
      args.at(1) = Variant(value_);  // by-reference output
      return Variant();
    });
  }
  std::string ClassName() const override { return "Counter"; }

 private:
  int value_ = 0;
};

TEST(Object, LateBoundCallsByNameWithoutCase) {
  Variant c(ObjectPtr(std::make_shared<Counter>()));
  LetProperty(c, "value", 5);
  EXPECT_EQ(GetProperty(c, "VALUE").ToLong(), 5);
  // The second slot is there for AddTo to write into: 5 + 2 leaves 7 in it. Invoke is called
  // directly so that the vector can be read afterwards.
  std::vector<Variant> args{2, Variant()};
  c.Obj()->Invoke("addto", CallKind::Method, args);
  EXPECT_EQ(args[1].ToLong(), 7);
  EXPECT_EQ(TypeName(c), "Counter");
  EXPECT_EQ(ErrorOf([&] { CallMethod(c, "Missing"); }), 438);
  EXPECT_EQ(ErrorOf([] { CallMethod(Nothing(), "Value"); }), 91);
  EXPECT_EQ(ErrorOf([] { CallMethod(Variant(1), "Value"); }), 424);
}

TEST(Dictionary, InsertionOrderDuplicatesAndMissingKeys) {
  auto d = NewDictionary();
  d->Add("b", 1);
  d->Add("a", 2);
  d->Add(3, "three");
  EXPECT_EQ(ErrorOf([&] { d->Add("b", 9); }), 457);
  EXPECT_EQ(ErrorOf([&] { d->Add(3.0, 9); }), 457);  // numeric keys compare by value
  EXPECT_FALSE(d->Exists("3"));                       // a text is not a number key
  EXPECT_FALSE(d->Exists("A"));                        // binary by default
  ASSERT_EQ(d->Count(), 3);
  EXPECT_EQ(d->Keys()[0].ToString(), "b");
  EXPECT_EQ(d->Items()[2].ToString(), "three");
  EXPECT_TRUE(d->Get("zz").IsEmpty());
  EXPECT_EQ(d->Count(), 3);
  EXPECT_TRUE(d->Item("zz").IsEmpty());  // reading a missing key adds it, as the original does
  EXPECT_EQ(d->Count(), 4);
  d->Set("a", 20);
  EXPECT_EQ(d->Get("a").ToLong(), 20);
  d->Remove("b");
  EXPECT_EQ(ErrorOf([&] { d->Remove("b"); }), 32811);
  // With "b" gone, the next key in insertion order moves to the front.
  EXPECT_EQ(d->Keys()[0].ToString(), "a");
  // The compare mode cannot be changed while the dictionary holds entries, so RemoveAll has to
  // come first.
  EXPECT_EQ(ErrorOf([&] { d->SetCompareMode(CompareMode::Text); }), 5);
  d->RemoveAll();
  EXPECT_EQ(d->Count(), 0);
  d->SetCompareMode(CompareMode::Text);
  d->Add("Key", 1);
  EXPECT_TRUE(d->Exists("KEY"));
  EXPECT_EQ(ErrorOf([&] { d->Add("kEY", 2); }), 457);
}

TEST(Dictionary, LateBoundMembers) {
  Variant d{ObjectPtr(NewDictionary())};
  CallMethod(d, "Add", {"x", 1});
  CallMethod(d, "add", {"y", 2});
  EXPECT_TRUE(CallMethod(d, "Exists", {"x"}).ToBool());
  EXPECT_EQ(GetProperty(d, "Count").ToLong(), 2);
  LetProperty(d, "Item", 5, {"x"});
  EXPECT_EQ(GetProperty(d, "Item", {"x"}).ToLong(), 5);
  Variant keys = CallMethod(d, "Keys");
  ASSERT_TRUE(keys.IsArray());
  EXPECT_EQ(keys.Items()[1].ToString(), "y");
  // Key renames an entry: the old key is the index, the new one the value.
  LetProperty(d, "Key", "z", {"y"});
  EXPECT_TRUE(CallMethod(d, "Exists", {"z"}).ToBool());
  EXPECT_EQ(ErrorOf([&] { CallMethod(d, "Add", {"x", 1}); }), 457);
  EXPECT_EQ(ErrorOf([&] { CallMethod(d, "Nope"); }), 438);
  EXPECT_EQ(TypeName(d), "Dictionary");
}

TEST(Registry, CreateObjectByProgId) {
  RegisterProgId("Test.Counter", [] { return std::make_shared<Counter>(); });
  EXPECT_TRUE(IsProgIdRegistered("test.counter"));
  ObjectPtr o = CreateObject("TEST.COUNTER");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->ClassName(), "Counter");
  // The first object is still held here, so a second one cannot reuse its address and pass for the
  // same.
  EXPECT_NE(CreateObject("Test.Counter"), o);  // a new object each time
  ErrInfo e = Try([] { CreateObject("No.Such.Class"); });
  EXPECT_EQ(e.Number, 429);
  EXPECT_EQ(e.Description, "ActiveX component can't create object");
}

}  // namespace
}  // namespace com
