// A bounded, deterministic run of the fuzzing idea inside ctest: the module's texts, cut, spliced
// and salted with dialect tokens, either translate or raise com::Error; nothing else escapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/com/error.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {
namespace {

// Cuts each file at its ==== lines but, unlike ReadCorpus, leaves the # header lines in and does
// not turn line breaks into CR LF.
std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  std::filesystem::path dir = std::filesystem::path(MORVANE_SOURCE_DIR) / "tests/platform/db/tsql/corpus";
  for (auto& e : std::filesystem::directory_iterator(dir)) {
    if (e.path().extension() != ".sql") continue;
    std::ifstream in(e.path());
    std::stringstream ss;
    ss << in.rdbuf();
    std::string all = ss.str();
    size_t start = 0;
    // The separator is 6 characters with its line breaks: in "a\n====\nb" it is found at 1, which
    // gives "a", and the next text starts at 7.
    for (size_t p; (p = all.find("\n====\n", start)) != std::string::npos; start = p + 6) {
      seeds.push_back(all.substr(start, p - start));
    }
    seeds.push_back(all.substr(start));
  }
  return seeds;
}

TEST(Mutation, TranslatorRaisesOnlyItsOwnErrors) {
  std::vector<std::string> seeds = Seeds();
  ASSERT_FALSE(seeds.empty());
  static const char* const kSalt[] = {"(", ")", "'", "N'", "[", "]", "select ", " from ", " where ", " union ",
                                      " order by ", "begin ", " end ", " if ", " else ", "@v", "@@rowcount",
                                      "#t", "..", ",", "=", "+", "/", " case ", " when ", " then ", "0from",
                                      " exec ", " into ", " identity(int,1,1) ", "/*", "--", "\r\n", ";",
                                      " declare @v int ", " top 1 ", "cast(", " as ", "nvarchar(", "99999999999"};
  std::mt19937 rng(12345);
  int translated = 0, refused = 0;
  for (int i = 0; i < 4000; ++i) {
    std::string s = seeds[rng() % seeds.size()];
    int edits = 1 + static_cast<int>(rng() % 4);
    // An erase can leave nothing, and the modulo by s.size() in the splice below would then divide
    // by zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      // The position may equal the size, so an insert can also append; an erase there removes
      // nothing.
      size_t at = rng() % (s.size() + 1);
      switch (rng() % 4) {
        case 0: s.erase(at, rng() % 12); break;
        case 1: s.insert(at, kSalt[rng() % (sizeof kSalt / sizeof *kSalt)]); break;
        case 2: s.insert(at, s.substr(rng() % s.size(), rng() % 20)); break;
        default: s.insert(at, 1, static_cast<char>(rng() % 256)); break;
      }
    }
    // Refusing a text is a valid outcome; another standard exception is reported with the text
    // that caused it, and the run goes on.
    try {
      TranslateBatch(s);
      ++translated;
    } catch (const com::Error&) {
      ++refused;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "escaped " << e.what() << " on:\n" << s;
    }
  }
  // Both counts need a floor: a translator that refused everything, or accepted everything, would
  // otherwise pass.
  EXPECT_GT(translated, 100);
  EXPECT_GT(refused, 100);
}

TEST(Mutation, DeepNestingIsRefusedNotOverflowed) {
  for (const char* unit : {"(", "select (", "if 1=1 begin ", "not "}) {
    std::string s;
    // Nothing completes the 5,000 repeated openings. A stack overflow would end the process
    // instead of reaching EXPECT_THROW, so the refusal has to come before the stack runs out.
    for (int i = 0; i < 5000; ++i) s += unit;
    EXPECT_THROW(TranslateBatch(s), com::Error) << unit;
  }
}

}  // namespace
}  // namespace db::tsql
