#include "formservice/components/logicfactory.h"

#include "interfaces/windows.h"
#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/vb.h"

namespace ca {

using V = com::Variant;

// A confirmed filter's condition is pasted into the functions' listings: it must be one
// condition, not a statement separator or a comment that would cut the listing's own SQL.
V CheckFilter(com::Dictionary& request) {
  V filter = request.Get(V("filter"));
  if (!filter.IsObject() || !filter.Obj())
    com::Raise(5, "Norv.ca.tekvar.clsCAHelper.nofilter", "checkfilter");
  auto service = std::dynamic_pointer_cast<iface::FilterService>(filter.Obj());
  std::string condition =
      service ? service->Condition() : com::GetProperty(filter, "Condition").ToString();
  bool quoted = false;
  for (size_t i = 0; i < condition.size(); ++i) {
    char c = condition[i];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    bool comment = (c == '-' && i + 1 < condition.size() && condition[i + 1] == '-') ||
                   (c == '/' && i + 1 < condition.size() && condition[i + 1] == '*');
    if (c == ';' || comment) com::Raise(5, "Norv.ca.tekvar.clsCAHelper.badfilter", "checkfilter");
  }
  if (quoted) com::Raise(5, "Norv.ca.tekvar.clsCAHelper.badfilter", "checkfilter");
  return com::Nothing();
}

namespace {
// The registered body of a pair as an action object; error 5 naming the pair when there is none.
std::shared_ptr<BusinessAction> NewAction(const std::string& funcId, const std::string& action,
                                          const char* source) {
  const ActionBody* body = Registry().FindAction(funcId, action);
  if (!body) com::Raise(5, "No action \"" + action + "\" for \"" + funcId + "\"", source);
  return std::make_shared<BusinessAction>(funcId, action, *body);
}
}  // namespace

BusinessAction::BusinessAction(std::string funcId, std::string action, ActionBody body)
    : funcId_(std::move(funcId)), action_(std::move(action)), body_(std::move(body)) {
  Define("Execute", [this](com::CallKind, std::vector<V>& a) {
    if (a.empty()) com::Raise(450, "Wrong number of arguments", "BusinessAction");
    return Execute(a[0]);
  });
}

com::Variant BusinessAction::Execute(com::Variant& request) {
  auto dict = request.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(request.Obj()) : nullptr;
  if (!dict) com::Raise(13, "Type mismatch", "BusinessAction");
  try {
    return body_(*dict);
  } catch (const com::Error& e) {
    // A failed statement's SQL is kept out of what the user sees: it goes to the module's log,
    // through the logger the helper service handed in, and the error goes on unchanged.
    if (!e.Sql().empty()) {
      const V logger = dict->Exists(V("logger")) ? dict->Get(V("logger")) : V();
      if (logger.IsObject() && logger.Obj()) {
        auto entry = com::NewDictionary();
        entry->Set(V("module"), V(funcId_));
        entry->Set(V("action"), V(action_));
        entry->Set(V("info"), V(e.Description() + "\n" + e.Sql()));
        com::Try([&] { com::CallMethod(logger, "Log", {V(com::ObjectPtr(entry))}); });
      }
    }
    throw;
  }
}

BusinessLogic::BusinessLogic(std::string funcId) : funcId_(std::move(funcId)) {
  Define("GetAction", [this](com::CallKind, std::vector<V>& a) {
    if (a.empty()) com::Raise(450, "Wrong number of arguments", "BusinessLogic");
    return V(com::ObjectPtr(NewAction(funcId_, a[0].ToString(), "BusinessLogic")));
  });
}

LogicFactory::LogicFactory() {
  Define("GetLogic", [](com::CallKind, std::vector<V>& a) {
    if (a.empty()) com::Raise(450, "Wrong number of arguments", "LogicFactory");
    return V(com::ObjectPtr(std::make_shared<BusinessLogic>(a[0].ToString())));
  });
  Define("Init", [this](com::CallKind, std::vector<V>& a) {
    if (!a.empty()) globals_ = a[0];
    return V();
  });
  Define("Terminate", [this](com::CallKind, std::vector<V>&) {
    globals_ = V();
    return V();
  });
  Define("GetAction", [this](com::CallKind, std::vector<V>& a) {
    if (a.size() < 2) com::Raise(450, "Wrong number of arguments", "LogicFactory");
    return V(com::ObjectPtr(GetAction(a[0].ToString(), a[1].ToString())));
  });
}

std::shared_ptr<BusinessAction> LogicFactory::GetAction(const std::string& funcId,
                                                        const std::string& action) {
  return NewAction(funcId, action, "LogicFactory");
}

}  // namespace ca
