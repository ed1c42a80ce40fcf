// A written workbook looked at as a spreadsheet program reads it: every XML part of the zip must be
// UTF-8 text that an XML parser takes, holding no character XML 1.0 cannot hold.
#pragma once

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "platform/com/utf8.h"

namespace books {

// What is wrong with the workbook's XML, one line per fault ("part: what"); empty when a reader
// takes every part.
inline std::vector<std::string> XmlFaults(const std::string& path) {
  std::vector<std::string> faults;
  orcus::zip_archive_stream_fd stream(path.c_str());
  orcus::zip_archive zip(&stream);
  zip.load();
  for (size_t i = 0; i < zip.get_file_entry_count(); ++i) {
    const std::string name(zip.get_file_entry_name(i));
    if (name.size() < 4 || (name.compare(name.size() - 4, 4, ".xml") != 0 && name.compare(name.size() - 5, 5, ".rels") != 0))
      continue;
    std::vector<unsigned char> bytes;
    if (!zip.read_file_entry(name, bytes)) {
      faults.push_back(name + ": unreadable");
      continue;
    }
    // The reader hands each entry back with a terminating zero of its own.
    if (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!com::utf8::Valid(text)) faults.push_back(name + ": not UTF-8");
    for (char32_t ch : com::utf8::Decode(text))
      if ((ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF) {
        faults.push_back(name + ": holds U+" + std::to_string(static_cast<unsigned long>(ch)));
        break;
      }
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) faults.push_back(name + ": " + parsed.description());
  }
  return faults;
}

}  // namespace books
