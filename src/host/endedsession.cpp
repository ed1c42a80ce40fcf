#include "host/endedsession.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/taskgate.h"
#include "common/texts.h"
#include "core/globals.h"
#include "host/hostdb.h"
#include "monthend/monthstate.h"

namespace ca {

namespace {

// A period's calculation as stored: calculated (with or without errors) or not.
std::string CalculationState(int period) {
  const auto rows =
      hostdb::Query(CurrentConn(), "select bCalOk from pl_co_caloption where iPeriod = " + std::to_string(period));
  if (rows.empty() || rows[0]["bCalOk"].IsNull()) return GetText("Norv.ca.tekvar.ended.notcalculated");
  return GetText(rows[0]["bCalOk"].ToBool() ? "Norv.ca.tekvar.ended.calculated" : "Norv.ca.tekvar.ended.calcerrors");
}

// The months closed now, as the close and its cancelling left them: the last one, or none. Neither
// lock row keeps the month its dialog worked on, which is the month after the last closed one, or
// that one once the step was stored.
std::string MonthsClosed(const std::string& name) {
  const std::vector<int> closed = ReadMonthState(CurrentSuiteDb()).closedMonths;
  return closed.empty() ? GetText("Norv.ca.tekvar.ended.noneclosed", name)
                        : GetText("Norv.ca.tekvar.ended.monthsclosed", name, closed.back());
}

}  // namespace

std::string EndedSessionTruth(const std::vector<std::string>& codes, int period) {
  // The functions held, each once by its menu code, in the order their locks were taken.
  std::vector<std::string> functions;
  for (const std::string& code : codes)
    if (const std::string menu = MenuCodeOfLock(code); std::find(functions.begin(), functions.end(), menu) == functions.end())
      functions.push_back(menu);
  auto held = [&](const std::string& lock) {
    return std::find_if(codes.begin(), codes.end(), [&](const std::string& c) { return TaskCode(c) == lock; }) != codes.end();
  };
  std::string truth, others;
  for (const std::string& menu : functions) {
    const std::string name = FunctionOfLock(menu);
    if (menu == "CA0411" && period > 0) {
      // The run's own lock was still held: the run had begun, and its one transaction went with it.
      truth += held(EditLock("CA0411"))
                   ? GetText("Norv.ca.tekvar.ended.calcmidway", name, period, CalculationState(period))
                   : GetText("Norv.ca.tekvar.ended.calcidle", name, period, CalculationState(period));
    } else if (menu == "CA0615" || menu == "CA0616") {
      truth += MonthsClosed(name);
    } else if (menu == "CA0618") {
      truth += GetText("Norv.ca.tekvar.ended.modes", name);
    } else {
      others += (others.empty() ? "" : GetText("Norv.ca.tekvar.ended.separator")) + name;
    }
  }
  // Where no function tells of more, the notice says it of them all.
  if (!others.empty())
    truth += truth.empty() ? GetText("Norv.ca.tekvar.ended.lostall") : GetText("Norv.ca.tekvar.ended.lost", others);
  return truth;
}

}  // namespace ca
