// The configured logic factory: hands out the business action of a function id and action name.
// Actions are registered by the subsystems that own them (RegisterBusinessAction); the factory is
// created by the ProgID the configuration names ("NorvCALogic.LogicFactory").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/com/object.h"

namespace ca {

inline constexpr const char* kLogicFactoryProgId = "NorvCALogic.LogicFactory";

// The body of an action: the request dictionary in (keys added stay there), the result out
// (Nothing or a dictionary). Failures raise com::Error with a text key or a text.
using ActionBody = std::function<com::Variant(com::Dictionary& request)>;

// Registers the body for a function id and action name (both compared without regard to case);
// "*" as function id serves every id that has no body of its own.
void RegisterBusinessAction(const std::string& funcId, const std::string& action, ActionBody body);
bool HasBusinessAction(const std::string& funcId, const std::string& action);

// One action. Late-bound: Execute(request).
class BusinessAction : public com::DispatchObject {
 public:
  BusinessAction(std::string funcId, std::string action, ActionBody body);
  std::string ClassName() const override { return "BusinessAction"; }
  com::Variant Execute(com::Variant& request);

 private:
  std::string funcId_, action_;
  ActionBody body_;
};

// Late-bound: GetAction(funcId, action), GetLogic(arg), Init(globals), Terminate. GetAction of a
// pair without a body raises error 5 naming the pair.
class LogicFactory : public com::DispatchObject {
 public:
  LogicFactory();
  std::string ClassName() const override { return "LogicFactory"; }
  std::shared_ptr<BusinessAction> GetAction(const std::string& funcId, const std::string& action);
  const com::Variant& Globals() const { return globals_; }

 private:
  com::Variant globals_;
};

// Registers the ProgID and the actions of the form services themselves ("checkfilter").
void RegisterLogicFactory();

}  // namespace ca
