// What a user is told, at the next start, of a session of theirs whose process ended without
// quitting: the functions it held, each by its code and caption, and what is true of each now as
// the company's stored state says it: a calculation ended midway kept nothing, and its month is as
// stored; a close (or its cancelling) is stored whole or not at all, and the months closed are as
// stored; the generation's mode choices were stored as they were clicked; in the other functions,
// what was typed and not stored is lost.
#pragma once

#include <string>
#include <vector>

namespace ca {

// What is true now of the functions whose lock codes `codes` an ended session held, its login month
// `period` (0 when the lock rows did not keep it): a sentence for each function the stored state
// tells of, one for all the others. Read on the module's connection: the module has started.
std::string EndedSessionTruth(const std::vector<std::string>& codes, int period);

}  // namespace ca
