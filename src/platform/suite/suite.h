// Wiring of the stand-ins: the host builds them for a server folder and a login, which also fills
// the module's service table (iface::Services()), and registers the ones the module creates by
// ProgID.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/suite/context.h"
#include "platform/suite/login.h"
#include "platform/suite/portal.h"

namespace suite {

struct WiringOptions {
  std::filesystem::path folder;     // the server folder (Data Source)
  std::string accountId = "001";
  std::string userId;
  double date = 0;                  // login date as a serial
  std::string language = "zh-CN";
  std::filesystem::path resDir;     // "" = the res/ folder of the build
  std::filesystem::path outputDir;  // "" = <folder>/output
  std::string basePath;
  std::string computer;             // "" = this machine
  bool withPortal = true;
  std::string printerName = "Morvane Text Printer";  // "" = no printer available
  std::function<std::shared_ptr<db::SuiteDatabase>(const std::string&)> openDatabase;
};

struct StandIns {
  ContextPtr context;
  std::shared_ptr<Login> login;
  std::shared_ptr<Portal> portal;  // null without a portal
  std::shared_ptr<Texts> texts;
};

// Builds the login and the stand-ins, installs them as the process's suite services and makes
// them the ones ProgID creation hands out. Raises when the folder or the login cannot be read.
StandIns Wire(const WiringOptions& options);

// Registers the stand-ins the module creates by ProgID: "KITOReferC.KITOReferClient",
// "KITOTextToPic.clsTextToPic", "KITOGLRefer.GlAccountReferList", "KITOGLRefer.GlReferParams",
// "KITOGLRefer.SummaryRefer", "KITOVoucherServer85.clsVoucherTemplate", "KITOGL.GlService",
// "KITOKeyGen.KeyGenerator". They bind to the
// context of the last Wire(); creating one before any Wire() is error 429.
void RegisterStandIns();

// The context of the last Wire() (null before).
ContextPtr CurrentContext();

// The res/ folder of the build (texts.<language>.tsv).
std::filesystem::path DefaultResDir();

}  // namespace suite
