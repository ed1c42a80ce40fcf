// The standard-cost logic the configuration names as its start-up component
// (//componentdef/businesslogic_stcost, ProgID "NorvCALogic.StCostLogic"). The helper service
// creates it once the period values are published and calls only its Init (with the shared
// dictionary) and Terminate.
//
// Init makes the current costing period ready to be worked on: when the login is not before that
// period ("$gsysperiod$" against "$gperiod$") and the batch map holds no line of it yet, the
// period's batch map is built by the configured action "proc"/"refreshbatchmap" on the shared
// connection ("$gcn$"). A month that the close has just opened thus gets its cost objects at the
// first login into it; a period that has its lines keeps them as they are. A failing build fails
// the start-up, as any failure of the helper's creation does.
#pragma once

#include <string>

#include "platform/com/object.h"

namespace ca {

inline constexpr const char* kStCostLogicProgId = "NorvCALogic.StCostLogic";

class StCostLogic : public com::DispatchObject {
 public:
  StCostLogic();
  std::string ClassName() const override { return "StCostLogic"; }
  // What Init does, given the shared dictionary.
  void Prepare(com::Dictionary& globals);
};

}  // namespace ca
