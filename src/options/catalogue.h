// The module's options in the suite's options table `accinformation`: every key the options dialog
// shows, saves or reads, how a row is found, who creates it and which control shows it. The loader
// and the save of the options dialog work from this one table.
#pragma once

#include <string>
#include <vector>

namespace ca {

// How the save (and the loader, unless stated) finds the row.
enum class FoundBy {
  kId,            // cSysID and cID
  kName,          // cSysID and cName
  kCaptionAlone,  // cCaption only, any system
  kNameAlone,     // cName only, any system
};

// Who adds the row when it is missing.
enum class CreatedBy {
  kNever,    // it must exist beforehand; a missing row is neither created nor written
  kLoading,  // opening the dialog adds it with "0"
  kSave,     // the save inserts it
};

struct OptionEntry {
  std::string sysId;    // "CA" for the module's own options
  std::string id;       // cID; empty when the row is found by name only
  std::string name;     // cName; empty when the row is found by code only
  std::string caption;  // cCaption, or the text key of the caption when captionIsKey
  bool captionIsKey = false;
  std::string type;     // "Boolean", "Long", "Integer", "Text"; empty when the module never says
  FoundBy foundBy = FoundBy::kName;
  CreatedBy createdBy = CreatedBy::kNever;
  std::string control;  // the control (or form variable) that shows it
  bool saved = true;    // false: the dialog reads it and its save does not write it
};

// Every key, the saved ones in the order of the save, then the ones only read.
const std::vector<OptionEntry>& OptionCatalogue();

// The entry with that name (or, for entries without a name, that id); error 5 when there is none.
const OptionEntry& CatalogueEntry(const std::string& nameOrId);

// The WHERE condition that finds the entry's row, its texts quoted ("cSysID=N'CA' and cID=N'8601'").
std::string CatalogueCondition(const OptionEntry& entry);

// "Insert Into Accinformation(cSysID,CID,cName,cCaption,cType,cValue) values(N'CA',N'8601',...,'v')":
// the six columns the save fills when it creates a row; `caption` is the caption text to store.
std::string CatalogueInsert(const OptionEntry& entry, const std::string& caption,
                            const std::string& value);

}  // namespace ca
