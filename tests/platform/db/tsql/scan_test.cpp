// The one reader of SQL text: what it makes of a "?", a quote and a comment in each of its modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/error.h"
#include "platform/db/tsql/scan.h"
#include "platform/db/tsql/translate.h"

namespace db::tsql {
namespace {

// The lexemes of `text` but its blanks, as "kind:text" (an unclosed one marked with a '!').
std::string Lexemes(const std::string& text, ScanMode mode) {
  static const char* const kKinds[] = {"end", "space", "comment", "string", "name", "word", "number",
                                       "variable", "parameter", "symbol", "unknown"};
  std::string out;
  Scanner scan(text, mode);
  for (Lexeme p = scan.Next(); p.kind != Lexeme::End; p = scan.Next()) {
    if (p.kind == Lexeme::Space) continue;
    out += (out.empty() ? "" : " ") + std::string(kKinds[p.kind]) + (p.closed ? ":" : "!:") + std::string(scan.Text(p));
  }
  return out;
}

TEST(Scanner, ReadsQuestionMarksQuotesAndCommentsByItsMode) {
  const ScanMode lexer{}, parameters{true, false, false}, sqlite{true, true, false}, words{false, false, true};
  const struct {
    const char* text;
    ScanMode mode;
    const char* lexemes;
  } cases[] = {
      {"a = ? and b = '?'", lexer, "word:a symbol:= unknown:? word:and word:b symbol:= string:'?'"},
      {"a = ? and b = '?'", parameters, "word:a symbol:= parameter:? word:and word:b symbol:= string:'?'"},
      {"x /* ? /* ? */ ? */ -- ?\n?", parameters, "word:x comment:/* ? /* ? */ ? */ comment:-- ? parameter:?"},
      {"N'it''s ?' [a]]?] \"q?\" `b?`", parameters, "string:N'it''s ?' name:[a]]?] name:\"q?\" unknown:` word:b parameter:? unknown:`"},
      {"[a?] `b?` ?1 :n @v $2.5", sqlite, "name:[a?] name:`b?` parameter:? number:1 symbol:: word:n variable:@v number:$2.5"},
      {"'open ? /* open", parameters, "string!:'open ? /* open"},
      {"/* open ? 'x'", parameters, "comment!:/* open ? 'x'"},
      {"1e5 5and .5 #t <>=", lexer, "number:1e5 number:5 word:and number:.5 word:#t symbol:<> symbol:="},
      {"功能CA0602 'CA07' /* CA08 */ ?", words,
       "symbol:\xE5 symbol:\x8A symbol:\x9F symbol:\xE8 symbol:\x83 symbol:\xBD word:CA0602 symbol:  symbol:' word:CA07 "
       "symbol:' symbol:  symbol:/ symbol:* symbol:  word:CA08 symbol:  symbol:* symbol:/ symbol:  symbol:?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Lexemes(c.text, c.mode), c.lexemes) << c.text;
}

// The dialect's lexer reads through the scanner: a "?" outside quotes and comments is no T-SQL,
// an unclosed quote or comment is SQL Server's error.
TEST(Scanner, TheLexerRefusesWhatItCannotRead) {
  EXPECT_EQ(Tokenize("select '?' /* ? */ -- ?").size(), 3u);  // select, the text, the end
  const struct {
    const char* text;
    long number;
  } refused[] = {{"select ?", 102}, {"select 'open", 105}, {"select [open", 105}, {"select 1 /* open", 113}};
  for (const auto& r : refused) {
    long number = 0;
    try {
      Tokenize(r.text);
    } catch (const com::Error& e) {
      number = e.Number();
    }
    EXPECT_EQ(number, r.number) << r.text;
  }
}

}  // namespace
}  // namespace db::tsql
