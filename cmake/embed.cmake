# Run with cmake -P at build time: writes OUT, a C++ source defining FUNCTION (declared in HEADER,
# returning std::string_view) as the bytes of the file IN, so that a program carries its page's
# script and style and runs from any folder. STEM is FUNCTION as a C identifier.
file(READ "${IN}" hex HEX)
# Sixteen bytes a line keep the generated file readable in a compiler's message.
string(REPEAT "[0-9a-f]" 32 line)
string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUT}.tmp" "// Generated at build time from ${IN}: do not edit.
#include <string_view>

#include \"${HEADER}\"

namespace {
const unsigned char ${STEM}_bytes[] = {
${bytes}0};
}  // namespace

std::string_view ${FUNCTION}() {
  return {reinterpret_cast<const char*>(${STEM}_bytes), sizeof ${STEM}_bytes - 1};
}
")
# An unchanged file keeps its time: nothing depending on it is built again.
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different "${OUT}.tmp" "${OUT}")
file(REMOVE "${OUT}.tmp")
