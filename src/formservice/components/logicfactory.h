// The configured logic factory: hands out the business action of a function id and action name.
// Actions are registered by the areas that own them (ModuleRegistry::AddAction); the factory is
// created by the ProgID the configuration names ("NorvCALogic.LogicFactory").
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/registry.h"
#include "platform/com/object.h"

namespace ca {

inline constexpr const char* kLogicFactoryProgId = "NorvCALogic.LogicFactory";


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

// The logic of one function id (the factory's second interface). Late-bound: GetAction(action),
// the same as the factory's GetAction with this function id.
class BusinessLogic : public com::DispatchObject {
 public:
  explicit BusinessLogic(std::string funcId);
  std::string ClassName() const override { return "BusinessLogic"; }
  const std::string& FuncId() const { return funcId_; }

 private:
  std::string funcId_;
};

// Late-bound: GetAction(funcId, action), GetLogic(funcId), Init(globals), Terminate. GetAction of a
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

// A confirmed filter's condition must be one condition ("checkfilter" of every function).
com::Variant CheckFilter(com::Dictionary& request);

}  // namespace ca
