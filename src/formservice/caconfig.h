// The module's configuration document: which of the two files is read, and the write-back.
#pragma once

#include <string>

#include "platform/xml/dom.h"

namespace ca {

// base path + "\CBGL\config\" + file, with the separators of this system.
std::string ConfigFilePath(const std::string& basePath, const std::string& file);

// The root element chosen between "caconfig.xml" and "caconfig_comp.xml" (by their `version`
// children; the comp file wins when it is newer or the versions cannot be compared); a null node
// when neither gives a document.
xml::Node LoadConfig(const std::string& basePath);

// Writes the root back to "caconfig.xml" in GB2312. A null root writes nothing, so a run that
// loaded nothing never empties the file. Errors are ignored; false when nothing was written.
bool WriteBackConfig(const xml::Node& root, const std::string& basePath);

// Copies the module's shipped configuration (res/config) into base path + "\CBGL\config\",
// creating the folders; an existing working copy is kept unless `replace`. False when the source
// folder holds no caconfig.xml or the copy fails.
bool InstallConfig(const std::string& resConfigDir, const std::string& basePath,
                   bool replace = false);

}  // namespace ca
