// The text service over res/texts.<language>.tsv: one "key<TAB>text" per line; "#" starts a
// comment; "\n" and "\t" in a text stand for a line break and a tab. Enumerations (modes 3 and 4)
// are lines "enum:<name>:<stored value><TAB><display text>".
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "interfaces/text.h"

namespace suite {

class Texts : public iface::TextService {
 public:
  // Loads the file of the language; a missing file leaves every key showing itself.
  Texts(const std::filesystem::path& resDir, std::string language);
  // A service of its own (its system set afresh) on the texts `loaded` read from its file: a
  // language's file is read once however many services ask for it.
  explicit Texts(const Texts& loaded) : language_(loaded.language_), table_(loaded.table_) {}

  std::string Lookup(const std::string& key, long mode = 0,
                     const std::vector<com::Variant>& params = {}) override;
  long MsgBox(const std::string& prompt, long flags = 0, const std::string& title = "",
              const std::string& helpFile = "", long context = 0) override;
  void TranslateForm(ui::Form& form, const std::string& prefix,
                     const std::string& extra = "") override;
  void LoadFormTexts(ui::Form*& form, const std::string& prefix, const std::string& key,
                     std::string& text, bool& flag, com::Variant& out) override;
  void SetSystem(const std::string& sys, com::Variant& out) override;
  std::string LanguageCode() const override { return language_; }
  com::Variant Invoke(const std::string& name, com::CallKind kind,
                      std::vector<com::Variant>& args) override;

  bool Has(const std::string& key) const;
  // The text of `key`, if the file has one.
  bool Find(const std::string& key, std::string& text) const;
  const std::string& System() const { return system_; }

 private:
  std::string Raw(const std::string& key) const;  // the key itself when missing
  std::string language_;
  std::string system_ = "CA";
  // The file's bytes, indexed where they lie: a text is unescaped when it is asked for, so that a
  // start reads the file without making a string of each of its some thousands of texts.
  struct Table {
    struct Entry {
      uint32_t keyAt, keyLength;  // the key as written, trimmed, in `file`
      uint32_t textAt, textLength;  // the text as written, in `file`
    };
    std::string file;
    std::string upperKeys;  // the keys upper-cased, one after another; `index` points into it
    std::vector<Entry> entries;
    std::unordered_map<std::string_view, uint32_t> index;  // upper-cased key → its last entry
    std::vector<uint32_t> enums;  // the entries of enumerations in the file's order, for mode 4
    const Entry* Find(const std::string& upperKey) const;
    std::string Text(const Entry& e) const;
    std::string_view Key(const Entry& e) const { return std::string_view(file).substr(e.keyAt, e.keyLength); }
  };
  std::shared_ptr<const Table> table_;
};

// Fills "{0}", "{1}", ... with the values; without such markers, "%s" markers in order.
std::string FillParameters(const std::string& text, const std::vector<std::string>& values);

// Every key a text service of this process was asked for (modes 0 to 2) and had no text for, as
// "language<TAB>key", each once: what a user was shown as a bare key. Tests clear and read it.
std::vector<std::string> KeysWithoutText();
void ClearKeysWithoutText();

// The key of the caption the portal's menu shows beside a function's menu code ("CA0311").
std::string MenuCaptionKey(const std::string& menuCode);

}  // namespace suite
