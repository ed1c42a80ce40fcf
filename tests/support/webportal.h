// A portal in a browser's place, for the tests that hold a window open in one session while another
// works: `caportal --web` started by the test prints its address, and each command is sent as its
// page sends it, the page's body coming back once the command has run or a window waits for its
// answer.
#pragma once

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "support/spawn.h"

namespace webportal {

struct Address {
  int port = 0;
  std::string token;
};

// The address a web portal printed into `out`, waited for up to `seconds`; none when it printed
// none.
inline std::optional<Address> WaitForAddress(const std::filesystem::path& out, int seconds = 30) {
  const std::regex address(R"(http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32}))");
  for (int i = 0; i < seconds * 10; ++i) {
    std::smatch m;
    const std::string text = spawn::ReadAll(out);
    if (std::regex_search(text, m, address)) return Address{std::stoi(m[1]), m[2]};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

// Sends `line` as the page sends a command; the page's body ("" when the portal did not answer).
inline std::string Command(const Address& at, const std::string& line) {
  httplib::Client c("127.0.0.1", at.port);
  c.set_read_timeout(60, 0);
  c.set_connection_timeout(5, 0);
  auto r = c.Post("/command", httplib::Headers{{"X-Caportal-Token", at.token}}, line, "text/plain");
  return r ? r->body : std::string();
}

// The kind of the window or box the page waits on ("msgbox", "voucher", "filter", …), the innermost
// where several are open; "" when none waits.
inline std::string Waiting(const std::string& page) {
  const std::string marker = "<div class=\"dialog\" data-kind=\"";
  const auto at = page.rfind(marker);
  if (at == std::string::npos) return "";
  const auto from = at + marker.size();
  return page.substr(from, page.find('"', from) - from);
}

}  // namespace webportal
