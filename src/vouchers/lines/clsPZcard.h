// The account card: what the account dialog confirmed for one side of a voucher line. The voucher
// line form keeps one in its gCard; the dialog fills it, the grids' editing handlers read and clear
// it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace ca {

class clsPZcard : public com::Object {
 public:
  std::string ClassName() const override { return "clsPZcard"; }

  std::string Subject;   // the confirmed account's code
  std::string Dept;      // department code (the person's own department when a person is given)
  std::string Person;    // person code
  std::string Item;      // project item code
  std::string Client;    // customer code
  std::string Provider;  // supplier code
  bool Useok = false;    // the user confirmed and the check passed
  std::string SubjectName;  // name of the account last picked through the account reference

  // The five auxiliary codes emptied.
  void ClearAuxiliary();
  // What an opener does after taking the card: Useok off, the account and its auxiliaries empty
  // (SubjectName stays).
  void Clear();

  // The eight fields by name, read and written.
  com::Variant Invoke(const std::string& name, com::CallKind kind, std::vector<com::Variant>& args) override;
};
using clsPZcardPtr = std::shared_ptr<clsPZcard>;

// The card held in a form's variable, made there on first use (a variable holding anything else is
// given a new card).
clsPZcardPtr CardIn(com::Variant& holder);

}  // namespace ca
