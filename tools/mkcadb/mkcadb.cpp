// mkcadb DIR [--empty] [--replace] [--db DBDIR]: creates a database server folder from db/; with
// --replace a company already there is moved aside as a dated backup.
#include <cstring>
#include <iostream>

#include "platform/server/server.h"

int main(int argc, char** argv) {
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::cout << "usage: mkcadb DIR [--empty] [--replace] [--db DBDIR]\n";
      return 0;
    }
    if (!std::strcmp(argv[i], "--empty")) {
      options.demo = false;
    } else if (!std::strcmp(argv[i], "--replace")) {
      options.replace = true;
    } else if (!std::strcmp(argv[i], "--db") && i + 1 < argc) {
      options.dbDir = argv[++i];
    } else if (argv[i][0] != '-' && !dir) {
      dir = argv[i];
    } else {
      dir = nullptr;
      break;
    }
  }
  if (!dir) {
    std::cerr << "usage: mkcadb DIR [--empty] [--replace] [--db DBDIR]\n";
    return 2;
  }
  try {
    auto backup = server::CreateServerFolder(dir, options);
    if (!backup.empty()) std::cerr << "mkcadb: the company that was there is now " << backup.string() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "mkcadb: " << e.what() << "\n";
    return 1;
  }
  std::cout << server::ConnectionString(dir) << "\n";
  return 0;
}
