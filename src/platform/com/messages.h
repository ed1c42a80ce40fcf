// The platform's own texts in the login's language: the run-time errors by number, the data
// layer's errors and the suite stand-ins' refusals by message id. The host installs one source
// for the login (the text service's files, res/texts.<language>.tsv); without a source, or for an
// id the source lacks, a text is its English default.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace com {

// Answers true and fills `text` when it has a text for `id`.
using MessageSource = std::function<bool(const std::string& id, std::string& text)>;

// Installs the source of the login (an empty function removes it).
void SetMessageSource(MessageSource source);

// The text of `id` in the login's language, `english` when there is none; "{0}", "{1}", ... take
// `params` in order.
std::string Message(const std::string& id, const std::string& english,
                    const std::vector<std::string>& params = {});

// The message id of run-time error `number` ("Norv.rt.err.13").
std::string RuntimeErrorId(long number);

// `text` with each "{n}" replaced by the n-th value (a missing value by nothing); `found` tells
// whether the text had any such place.
std::string FillBraces(const std::string& text, const std::vector<std::string>& values, bool* found = nullptr);

}  // namespace com
