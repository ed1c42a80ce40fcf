// The portal page's own files, carried in the program (embedded at build time from the files
// beside this header): its style, the queue of its commands and its script.
#pragma once

#include <string_view>

namespace caportal::page {

std::string_view Style();     // page.css
std::string_view Commands();  // commands.js: the gestures as commands, sent one at a time in order
std::string_view Script();    // page.js: draws the portal's answers and sends the gestures

}  // namespace caportal::page
