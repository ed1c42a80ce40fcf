/*
 * Keeps the account card's fields and lets callers reach them by name through Invoke, while CardIn
 * finds or creates the card held in a variant.
 */
#include "vouchers/lines/clsPZcard.h"

#include "common/textutil.h"

namespace ca {

void clsPZcard::ClearAuxiliary() {
  Dept.clear();
  Person.clear();
  Item.clear();
  Client.clear();
  Provider.clear();
}

void clsPZcard::Clear() {
  Useok = false;
  Subject.clear();
  ClearAuxiliary();
}

com::Variant clsPZcard::Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) {
  const std::string n = text::Upper(name);
  // A put without arguments counts as a read, so args.back() below never meets an empty vector.
  const bool let = (kind == com::CallKind::PropertyLet || kind == com::CallKind::PropertySet) && !args.empty();
  if (n == "USEOK") {
    if (let) Useok = args.back().ToBool();
    return let ? com::Variant() : com::Variant(Useok);
  }
  // Names match in any case: a put of "012" to "dept" becomes DEPT, picks Dept and stores "012"
  // there.
  std::string* field = n == "SUBJECT"       ? &Subject
                       : n == "DEPT"        ? &Dept
                       : n == "PERSON"      ? &Person
                       : n == "ITEM"        ? &Item
                       : n == "CLIENT"      ? &Client
                       : n == "PROVIDER"    ? &Provider
                       : n == "SUBJECTNAME" ? &SubjectName
                                            : nullptr;
  if (!field) return com::Object::Invoke(name, kind, args);
  if (!let) return com::Variant(*field);
  const com::Variant& v = args.back();
  *field = v.IsNull() || v.IsEmpty() ? std::string() : v.ToString();
  return com::Variant();
}

clsPZcardPtr CardIn(com::Variant& holder) {
  clsPZcardPtr card;
  // An object of another class casts to null and is replaced below.
  if (holder.IsObject()) card = std::dynamic_pointer_cast<clsPZcard>(holder.Obj());
  if (!card) {
    card = std::make_shared<clsPZcard>();
    // Storing the new card back makes the next call return the same one.
    holder = com::Variant(std::static_pointer_cast<com::Object>(card));
  }
  return card;
}

}  // namespace ca
