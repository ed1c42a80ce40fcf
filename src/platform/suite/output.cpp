#include "platform/suite/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string_view>

#include "platform/com/ascii.h"
#include "platform/com/error.h"
#include "platform/com/messages.h"
#include "platform/com/process.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "interfaces/windows.h"
#include "platform/db/suite.h"
#include "platform/suite/savename.h"
#include "platform/suite/sheets.h"
#include "platform/ui/controls.h"
#include "platform/ui/grid.h"
#include "platform/ui/interactions.h"
#include "platform/com/utf8.h"
#include "platform/com/vb.h"

namespace suite {

namespace {

std::vector<PrintJob>& Jobs() {
  static std::vector<PrintJob> jobs;
  return jobs;
}


// A print or preview is named after its report when it has one, as every print and preview is.
std::string Named(const std::string& report, const std::string& kind) {
  return report.empty() ? kind : report + "-" + kind;
}

// The words for why the system refused a write (errno `error`), in the login's language.
std::string WhyNotWritten(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
      return com::Message("Norv.suite.output.why.full", "the disk is full");
    case EACCES:
    case EPERM:
    case EROFS:
      return com::Message("Norv.suite.output.why.denied", "this program may not write in that folder");
    case ENOENT:
    case ESTALE:
      return com::Message("Norv.suite.output.why.gone", "the folder was moved or removed meanwhile");
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
      return com::Message("Norv.suite.output.why.taken", "a folder took that name meanwhile");
    case ENOTDIR:
      return com::Message("Norv.suite.output.why.notfolder", "a file stands where the path names a folder");
    case EFBIG:
      return com::Message("Norv.suite.output.why.toobig", "the file is larger than this program may write");
    default:
      return com::Message("Norv.suite.output.why.other", "the system refused it ({0})", {std::strerror(error)});
  }
}

// A file not written (or not put in place), said with why: error 75 in words.
[[noreturn]] void NotWritten(const std::filesystem::path& file, int error) {
  com::Raise(75,
             com::Message("Norv.suite.output.notsaved",
                          "{0} was not saved: {1}. Nothing was written under that name; save again once that is "
                          "mended.",
                          {file.string(), WhyNotWritten(error)}),
             "suite");
}

// What stands under `name` in the open folder that is no regular file, said as the save window says
// it (`file`: the name as shown): a link, a folder, or anything else (a pipe, a device, a socket),
// which is never opened, so that a pipe nobody reads cannot hold the program. "" for a regular
// file or nothing.
std::string InTheWay(const OpenFolder& folder, const std::string& name, const std::filesystem::path& file) {
  struct stat st {};
  if (::fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode)) return "";
  if (S_ISLNK(st.st_mode))
    return com::Message("Norv.suite.output.link",
                        "{0} is a link to another place, not a file of the output folder; nothing was written. "
                        "Type another file name.",
                        {file.string()});
  if (S_ISDIR(st.st_mode))
    return com::Message("Norv.suite.output.folder",
                        "{0} is a folder, not a file; nothing was written. Type another file name.", {file.string()});
  return com::Message("Norv.suite.output.special",
                      "{0} is no ordinary file but a pipe, a device or a socket; nothing was written to it. Type "
                      "another file name.",
                      {file.string()});
}

std::string TooLong(const std::filesystem::path& file) {
  return com::Message("Norv.suite.output.long",
                      "The name {0} is too long: a file name holds at most {1} bytes (a Chinese character takes "
                      "three), this one {2}; nothing was written. Type a shorter name.",
                      {file.filename().string(), std::to_string(kMaxNameBytes),
                       std::to_string(file.filename().string().size())});
}

// The folder an open descriptor stands for, as the system names it now; "" when it does not say.
std::filesystem::path OpenedPath(int fd) {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  return ec ? std::filesystem::path() : path;
}

// Whether `folder` lies inside `company` (not the company folder itself).
bool InsideCompany(const std::filesystem::path& folder, const std::filesystem::path& company) {
  if (folder.empty() || company.empty()) return false;
  const auto inside = folder.lexically_relative(company);
  return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

// The output folder, opened once. A folder under its name is opened without following a link. A
// link is followed once, and the folder that opened is kept only when it lies inside the company's
// folder: else what a link planted there points at would be written (error 75 says so). A
// missing folder is made.
std::shared_ptr<OpenFolder> OpenOutputFolder(const Context& ctx) {
  const std::filesystem::path& dir = ctx.outputDir;
  // A folder made in the meantime by another save, or taken away again: a few tries at most.
  constexpr int kTries = 5;
  int error = ENOENT;
  for (int tried = 0; tried < kTries && error == ENOENT; ++tried) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return std::make_shared<OpenFolder>(fd, dir);
    error = errno;
    if (error == ENOENT) {
      std::error_code made;
      std::filesystem::create_directories(dir, made);
      continue;
    }
    if (error != ENOTDIR && error != ELOOP) break;
    // A link (or a file) under the name: what the name leads to is opened, and then judged by
    // where the folder opened lies, whatever the name leads to by then.
    std::error_code ec;
    fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int followed = errno;
    const auto company = ctx.companyDir.empty() ? std::filesystem::path() : std::filesystem::canonical(ctx.companyDir, ec);
    const auto where = fd >= 0 ? OpenedPath(fd) : std::filesystem::read_symlink(dir, ec);
    if (fd >= 0 && InsideCompany(where, company)) return std::make_shared<OpenFolder>(fd, dir);
    if (fd >= 0) ::close(fd);
    if (fd < 0 && !std::filesystem::is_symlink(std::filesystem::symlink_status(dir, ec))) NotWritten(dir, followed);
    com::Raise(75,
               com::Message("Norv.suite.output.outputlink",
                            "The output folder {0} is a link to {1}, outside the company folder {2}; nothing was "
                            "written. Make {0} a folder of its own, or a link into the company folder, and save "
                            "again.",
                            {dir.string(), where.string(), ctx.companyDir.string()}),
               "suite");
  }
  NotWritten(dir, error);
}

// The folder a full path names its file in, opened once as the path names it (made when missing).
std::shared_ptr<OpenFolder> OpenFolderOf(const std::filesystem::path& file) {
  const auto folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  std::error_code made;  // a folder that cannot be made shows as the file that cannot be written
  std::filesystem::create_directories(folder, made);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) NotWritten(file, errno);
  return std::make_shared<OpenFolder>(fd, folder);
}

// A file the output service writes: the open folder and the name in it. Print and preview name
// theirs after their report, this process and a count.
ExportFile NewFile(Context& ctx, const std::string& kind, const std::string& ext) {
  static std::atomic<unsigned> n{0};
  auto folder = OpenOutputFolder(ctx);
  const std::string name = kind + "-" + std::to_string(getpid()) + "-" + std::to_string(++n) + ext;
  return ExportFile{folder->Path() / name, ext.empty() ? "" : ext.substr(1), folder};
}

// ---- scratch files ----

constexpr std::string_view kScratchPrefix = ".morvane-save-";

// Eight hexadecimal digits of a text's FNV-1a hash: short, and the same in every process.
std::string Hash8(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  char out[9];
  std::snprintf(out, sizeof out, "%08x", h);
  return out;
}

// The owner part of a scratch name: the computer, the process and which run of that process id it
// is ("<computer>-<pid>-<run>-").
std::string ScratchOwner(int pid) {
  return Hash8(com::HostName()) + "-" + std::to_string(pid) + "-" + Hash8(com::ProcessTag(pid)) + "-";
}

// Removes from the folder the scratch files of saves whose process ended. A file of another
// computer, or one whose name carries no process, is left alone: it cannot be told whether its
// save still runs. So is every file of this process, whose other saves may be running.
void RemoveEndedScratch(const OpenFolder& folder) {
  const int fd = ::openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  std::vector<std::string> ended;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (name.substr(0, kScratchPrefix.size()) != kScratchPrefix) continue;
    // <computer>-<pid>-<run>-<random>
    const std::string owner(name.substr(kScratchPrefix.size()));
    const auto first = owner.find('-');
    const auto second = first == std::string::npos ? first : owner.find('-', first + 1);
    const auto third = second == std::string::npos ? second : owner.find('-', second + 1);
    if (third == std::string::npos) continue;
    const std::string pidText = owner.substr(first + 1, second - first - 1);
    if (pidText.empty() || pidText.size() > 9 || pidText.find_first_not_of("0123456789") != std::string::npos) continue;
    const com::ProcessRun holder{owner.substr(0, first), std::stoi(pidText), owner.substr(second + 1, third - second - 1)};
    if (com::ProcessRunEnded(holder, Hash8)) ended.emplace_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : ended) ::unlinkat(folder.Fd(), name.c_str(), 0);
}

// A new scratch file in the folder, open for writing; its name in `name`. Raises 75 when none can
// be made.
int NewScratch(const OpenFolder& folder, const std::filesystem::path& file, std::string& name) {
  static std::atomic<unsigned> made{0};
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  const std::string owner = std::string(kScratchPrefix) + ScratchOwner(static_cast<int>(::getpid()));
  constexpr int kTries = 100;
  int error = EEXIST;
  for (int i = 0; i < kTries && error == EEXIST; ++i) {
    name = owner;
    unsigned bits = random() ^ (++made * 2654435761u);
    for (int c = 0; c < 6; ++c, bits /= 36) name += kLetters[bits % 36];
    const int fd = ::openat(folder.Fd(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    error = errno;
  }
  NotWritten(file, error);
}

// A file is written whole under a scratch name of its open folder and then put in place of its
// name there: a file that was there is replaced, not written through, so that another name of it (a
// hard link outside the folder) keeps what it held; a link, a folder, a pipe or a device in the way
// is refused without being opened. Every step is relative to the open folder, so that nothing a
// swap puts in place of the folder's name can redirect the write. Scratch files that saves of ended
// processes left in the folder go first.
void WriteFile(const ExportFile& target, const std::string& content) {
  const std::shared_ptr<OpenFolder> folder = target.folder ? target.folder : OpenFolderOf(target.path);
  const std::string name = target.path.filename().string();
  if (name.size() > kMaxNameBytes) com::Raise(75, TooLong(target.path), "suite");
  if (const std::string refused = InTheWay(*folder, name, target.path); !refused.empty()) com::Raise(75, refused, "suite");
  RemoveEndedScratch(*folder);
  std::string scratch;
  const int fd = NewScratch(*folder, target.path, scratch);
  int error = 0;
  for (size_t done = 0; error == 0 && done < content.size();) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  // A name taken in the meantime by a folder, a link or a pipe is refused as above: rename would
  // put the file in place of a link or a pipe, and fails on a folder.
  const std::string refused = error == 0 ? InTheWay(*folder, name, target.path) : "";
  if (error == 0 && refused.empty() && ::renameat(folder->Fd(), scratch.c_str(), folder->Fd(), name.c_str()) != 0)
    error = errno;
  if (error != 0 || !refused.empty()) {
    ::unlinkat(folder->Fd(), scratch.c_str(), 0);
    if (!refused.empty()) com::Raise(75, refused, "suite");
    NotWritten(target.path, error);
  }
}

// A name of printable characters: whole UTF-8, no control character (NUL among them).
bool PrintableName(const std::string& name) {
  if (name.empty() || !com::utf8::Valid(name)) return false;
  for (char32_t ch : com::utf8::Decode(name))
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
  return true;
}

void AddJob(const std::string& service, const std::string& kind, const std::string& title,
            const std::filesystem::path& file, long rows) {
  Jobs().push_back(PrintJob{service, kind, title, file, rows});
  ui::InteractionRecord rec;
  rec.kind = kind;
  rec.target = service;
  rec.prompt = title;
  rec.answer = com::Variant(file.string());
  rec.note = std::to_string(rows) + " rows";
  ui::Interactions().Record(rec);
}

// The save-file question: the path the script answers; empty when cancelled or unscripted. A
// name without a folder (or a relative path) is written where print and preview write, in the
// company's output folder, not in the run's scratch folder that goes with the run. The window
// offers the formats the export writes; the name answered decides the format (ExportFileFor).
ExportFile AskSaveFile(const ContextPtr& ctx, const std::string& service, const std::string& title,
                       const std::vector<std::string>& formats) {
  ui::Scripted answer;
  auto view = [&] {
    ui::WindowView v;
    v.title = title;
    ui::WindowView::Field f;
    f.key = "save";
    f.caption = "@Norv.portal.web.file.save";
    v.fields.push_back(f);
    if (formats.size() > 1) {
      ui::WindowView::Field kind;
      kind.key = "format";
      kind.caption = "@Norv.portal.web.file.format";
      kind.value = formats.front();
      kind.choices = formats;
      for (const auto& format : formats) kind.choiceCaptions.push_back("@Norv.portal.web.file.format." + format);
      v.fields.push_back(kind);
    }
    return v;
  };
  // As a desktop program's save window: a file that exists is replaced only when the user says
  // so; No offers the window again, a bounded number of times.
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    if (!ui::Interactions().Take("savefile", service, answer, view)) {
      ui::InteractionRecord rec;
      rec.kind = "savefile";
      rec.target = service;
      rec.prompt = title;
      rec.scripted = false;
      rec.note = "no answer queued: cancelled";
      ui::Interactions().Record(rec);
      return {};
    }
    const std::string path = Trim(com::TextOf(answer.value));
    if (path.empty() || (answer.value.Type() == com::VarType::Boolean && !answer.value.ToBool())) return {};
    const std::string boxTitle =
        title.empty() ? com::Message("Norv.suite.output.replace.title", "Confirm Save As") : title;
    // A name goes into the company's output folder and nowhere else: a name with a folder, a
    // control character or a byte that is no text, or one longer than a file name can be, is
    // refused with what is wrong with it, and the window is offered again. A full path (a desktop
    // window's, or the host's) is taken as it names its file.
    const NameFault fault = std::filesystem::path(path).is_absolute()
                                ? (PrintableName(path) ? NameFault::kNone : NameFault::kCharacter)
                                : SaveNameFault(path);
    if (fault == NameFault::kCharacter || fault == NameFault::kFolder) {
      const std::vector<std::string> shown{ShownName(path)};
      ui::MsgBox(fault == NameFault::kCharacter
                     ? com::Message("Norv.suite.output.badchar",
                                    "\"{0}\" holds a control character or a byte that is no text (shown as \\xNN), "
                                    "which a file name cannot hold; nothing was written. Type the name again without it.",
                                    shown)
                     : com::Message("Norv.suite.output.badname",
                                    "\"{0}\" is not a file name the export can save to. Type a file name alone, "
                                    "without a folder, of letters, digits and punctuation (for instance costs.csv).",
                                    shown),
                 48, boxTitle);
      continue;
    }
    std::filesystem::path file(path);
    // The folder is opened here, once: the checks below and the write look at what it holds,
    // whatever is put in place of its name meanwhile.
    // A folder of a full path that cannot be opened is the save's error 75, as its write's would be.
    std::shared_ptr<OpenFolder> folder;
    if (file.is_relative() && ctx && !ctx->outputDir.empty()) {
      try {
        folder = OpenOutputFolder(*ctx);
      } catch (const com::Error& e) {
        // A link in place of the output folder, or a folder that cannot be written, is no fault
        // of the name: asking again would not help.
        ui::MsgBox(e.Description(), 48, boxTitle);
        return {};
      }
      file = folder->Path() / file;
    } else {
      folder = OpenFolderOf(file);
    }
    // The file the export writes, which for ".xls" is the workbook named ".xlsx".
    ExportFile chosen = ExportFileFor(file, formats);
    chosen.folder = folder;
    const std::string name = chosen.path.filename().string();
    // Too long a name (the extension added counts); a link of that name, which would write wherever
    // it points; a folder, a pipe or a device, which is no file to replace: refused, the window
    // offered again.
    const std::string refused = name.size() > kMaxNameBytes ? TooLong(chosen.path) : InTheWay(*folder, name, chosen.path);
    if (!refused.empty()) {
      ui::MsgBox(refused, 48, boxTitle);
      continue;
    }
    struct stat st {};
    if (::fstatat(folder->Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return chosen;
    // Yes and No, a warning, No the default: an unanswered question keeps the file.
    constexpr long kYesNoWarningNoFirst = 4 + 48 + 256;
    constexpr int kYes = 6;
    // Titled as the export is; an export without a title asks under the question's own.
    const int replace = ui::MsgBox(
        com::Message("Norv.suite.output.replace", "{0} already exists. Replace it?", {chosen.path.string()}),
        kYesNoWarningNoFirst, boxTitle);
    if (replace == kYes) return chosen;
  }
  return {};
}

const std::vector<std::string> kTextFormat = {"txt"};

std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

size_t Chars(const std::string& s) { return static_cast<size_t>(com::utf8::Count(s)); }

std::vector<std::string> RowCells(ui::FlexGrid& grid, int row) {
  std::vector<std::string> cells;
  for (int c = 0; c < grid.cols(); ++c)
    if (grid.ColWidth(c) != 0) cells.push_back(Trim(grid.ShownText(row, c)));
  return cells;
}

}  // namespace

OpenFolder::~OpenFolder() {
  if (fd_ >= 0) ::close(fd_);
}

const std::vector<PrintJob>& PrintJobs() { return Jobs(); }
void ClearPrintJobs() { Jobs().clear(); }

std::vector<std::vector<std::string>> GridTable(ui::FlexGrid& grid, bool withFixedRows) {
  std::vector<std::vector<std::string>> out;
  for (int r = withFixedRows ? 0 : grid.FixedRows(); r < grid.Rows(); ++r)
    if (r < grid.FixedRows() || grid.RowHeight(r) != 0) out.push_back(RowCells(grid, r));
  return out;
}

std::string RenderTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (auto& r : rows)
    for (size_t c = 0; c < r.size(); ++c) {
      if (widths.size() <= c) widths.push_back(0);
      widths[c] = std::max(widths[c], Chars(r[c]));
    }
  std::string out;
  for (auto& r : rows) {
    std::string line;
    for (size_t c = 0; c < r.size(); ++c) {
      if (c) line += " | ";
      line += r[c];
      if (c + 1 < r.size()) line += std::string(widths[c] - Chars(r[c]), ' ');
    }
    out += line + "\n";
  }
  return out;
}

const std::vector<std::string>& TableFormats() {
  static const std::vector<std::string> formats = {"csv", "xlsx"};
  return formats;
}

ExportFile ExportFileFor(const std::filesystem::path& answered, const std::vector<std::string>& formats) {
  if (answered.empty() || formats.empty()) return {answered, formats.empty() ? "" : formats.front(), nullptr};
  std::string ext = answered.extension().string();
  if (!ext.empty()) ext = com::AsciiLower(ext.substr(1));
  if (std::find(formats.begin(), formats.end(), ext) != formats.end()) return {answered, ext, nullptr};
  if (ext == "xls" && std::find(formats.begin(), formats.end(), "xlsx") != formats.end()) {
    std::filesystem::path renamed = answered;
    renamed.replace_extension(".xlsx");
    return {renamed, "xlsx", nullptr};
  }
  std::filesystem::path named = answered;
  named += "." + formats.front();
  return {named, formats.front(), nullptr};
}

namespace {

// A cell shown as a number ("1,234.50", "-7", "0.125"), with the format that shows it so: a text
// that a number would not give back the same (a code with leading zeros, more than 15 digits)
// stays text.
bool ShownNumber(const std::string& text, double& value, std::string& format) {
  size_t i = text.empty() || text[0] != '-' ? 0 : 1;
  std::string digits;
  size_t intDigits = 0, decimals = 0, groups = 0;
  bool point = false;
  for (size_t run = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      digits += c;
      ++run;
      (point ? decimals : intDigits)++;
    } else if (c == ',' && !point && run > 0 && (groups ? run == 3 : run <= 3)) {
      ++groups;
      run = 0;
    } else if (c == '.' && !point && run > 0 && (!groups || run == 3)) {
      point = true;
      run = 0;
    } else {
      return false;
    }
    if (i + 1 == text.size() && (run == 0 || (groups && !point && run != 3))) return false;
  }
  if (intDigits == 0 || digits.size() > 15 || (intDigits > 1 && digits[0] == '0')) return false;
  std::string plain = text;
  plain.erase(std::remove(plain.begin(), plain.end(), ','), plain.end());
  value = std::strtod(plain.c_str(), nullptr);
  format = groups ? "#,##0" : "0";
  if (decimals) format += "." + std::string(decimals, '0');
  return true;
}

// A text as a file of text can hold it: a byte that starts no UTF-8 sequence becomes U+FFFD, and
// so does, in a workbook's XML, a character XML cannot hold (a control character other than tab,
// line feed and carriage return, U+FFFE, U+FFFF), so that the reader sees where something stood.
std::string FileText(std::string_view text, bool xml) {
  const auto replacement = [](std::string& out, std::string_view) { out += "\xEF\xBF\xBD"; };
  if (!xml) return com::utf8::Replaced(text, replacement);
  return com::utf8::Replaced(text, replacement, [](char32_t ch) {
    return (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') || ch == 0xFFFE || ch == 0xFFFF;
  });
}

void WriteWorkbook(const std::filesystem::path& file, const std::vector<std::vector<std::string>>& rows,
                   int headerRows, const std::string& sheetName) {
  // A sheet's name: at most 31 characters, none of []:*?/\ .
  std::string name;
  long chars = 0;
  for (char32_t ch : com::utf8::Decode(FileText(sheetName, false))) {
    if (ch < 0x20 || std::u32string_view(U"[]:*?/\\").find(ch) != std::u32string_view::npos) continue;
    if (++chars > 31) break;
    com::utf8::Append(name, ch);
  }
  name = Trim(name);
  std::vector<std::vector<BookCell>> cells(rows.size());
  std::vector<double> widths;
  for (size_t r = 0; r < rows.size(); ++r) {
    cells[r].resize(rows[r].size());
    for (size_t c = 0; c < rows[r].size(); ++c) {
      BookCell& cell = cells[r][c];
      const std::string text = FileText(rows[r][c], true);
      if (static_cast<int>(r) >= headerRows && ShownNumber(text, cell.value, cell.format)) {
        cell.number = true;
      } else {
        cell.text = text;
        cell.bold = static_cast<int>(r) < headerRows;
      }
      // A column as wide as its widest text, a character of the Chinese scripts counting two.
      const double width = static_cast<double>(com::utf8::Cells(text));
      if (widths.size() <= c) widths.resize(c + 1, 8);
      widths[c] = std::max(widths[c], std::min(width + 2, 60.0));
    }
  }
  const int frozen = headerRows > 0 && static_cast<size_t>(headerRows) < rows.size() ? headerRows : 0;
  if (const int error = WriteBook(file.string(), name, cells, widths, frozen); error != 0) NotWritten(file, error);
}

}  // namespace

NameFault SaveNameFault(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return NameFault::kFolder;
  if (!PrintableName(name)) return NameFault::kCharacter;
  if (name.find_first_of("/\\") != std::string::npos) return NameFault::kFolder;
  return name.size() > kMaxNameBytes ? NameFault::kTooLong : NameFault::kNone;
}

std::string ShownName(const std::string& name) {
  return com::utf8::Replaced(
      name,
      [](std::string& out, std::string_view bytes) {
        for (unsigned char b : bytes) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", b);
          out += hex;
        }
      },
      [](char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); });
}

// A cell of a CSV file as a spreadsheet program reads it: what a workbook cannot hold is replaced
// as in the workbook; a number shown as the grid shows it stays a number; a text that a spreadsheet
// would take for a formula (a leading =, +, - or @, or a tab or carriage return before one) or for
// a number or a date ("0012", "2026-01-31") begins with an apostrophe, which makes it a text there.
std::string CsvCell(const std::string& cell) {
  std::string text = FileText(cell, true);
  double value = 0;
  std::string format;
  if (!text.empty() && !ShownNumber(text, value, format)) {
    const bool formula = std::string_view("=+-@\t\r").find(text[0]) != std::string_view::npos;
    const bool numberLike = text.find_first_not_of("0123456789.,:/-+eE% ") == std::string::npos &&
                            text.find_first_of("0123456789") != std::string::npos;
    if (formula || numberLike) text.insert(0, 1, '\'');
  }
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char ch : text) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + CsvCell(cells[i]);
  return line + com::kCrLf;
}

void WriteTable(const ExportFile& file, const std::vector<std::vector<std::string>>& rows, int headerRows,
                const std::string& sheetName) {
  if (file.format == "xlsx") {
    // The library writes a workbook by its name: made in a scratch file of this process's own, then
    // written where it is named as any other file (never through a link).
    std::string scratch = (std::filesystem::temp_directory_path() / "morvane-book-XXXXXX").string();
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) NotWritten(file.path, errno);
    ::close(fd);
    std::string book;
    try {
      WriteWorkbook(scratch, rows, headerRows, sheetName);
      std::ifstream in(scratch, std::ios::binary);
      book.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad()) NotWritten(file.path, EIO);
    } catch (...) {
      ::unlink(scratch.c_str());
      throw;
    }
    ::unlink(scratch.c_str());
    WriteFile(file, book);
    return;
  }
  // The byte-order mark tells a spreadsheet program the file is UTF-8, so that it reads the
  // Chinese headings as they are and not in the system's own code page.
  std::string csv = "\xEF\xBB\xBF";
  for (const auto& row : rows) csv += CsvLine(row);
  WriteFile(file, csv);
}

std::string MediaType(const std::filesystem::path& file) {
  const std::string ext = com::AsciiLower(file.extension().string());
  if (ext == ".csv") return "text/csv; charset=utf-8";
  if (ext == ".xlsx") return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  return "application/octet-stream";
}

// ---- print service ----

void Printing::Init(db::Connection*, ui::Label* title, ui::FlexGrid* grid, const com::Variant& item,
                    const com::Variant&) {
  title_ = title;
  grid_ = grid;
  items_.clear();
  if (!item.IsEmpty() && !(item.IsObject() && !item.Obj())) items_.push_back(item);
}

void Printing::AddData(const com::Variant& item, const com::Variant&) {
  if (!item.IsEmpty() && !(item.IsObject() && !item.Obj())) items_.push_back(item);
}

void Printing::Prepare() {
  if (!grid_) com::Raise(91, com::Message("Norv.suite.print.nogrid", "The print service has no grid"), "PrintService.Prepare");
  prepared_ = true;
}

std::string Printing::Title() const { return title_ && !title_->Caption().empty() ? title_->Caption() : formName_; }

std::string Printing::Heading() const {
  std::string out;
  if (title_) out += title_->Caption() + "\n";
  for (auto& item : items_) {
    if (item.IsObject()) {
      if (auto* l = dynamic_cast<ui::Label*>(item.Obj().get())) out += l->Caption() + "\n";
    } else {
      out += com::TextOf(item) + "\n";
    }
  }
  out += UnitCaption + UnitName + "    " + MakerCaption + MakerName + "    " + DateCaption +
         (PrintDate.IsEmpty() ? "" : DateText(PrintDate.ToDate())) + "\n";
  return out;
}

long Printing::Render(const std::string& kind) {
  if (!prepared_) Prepare();
  auto table = GridTable(*grid_);
  const auto file = NewFile(*ctx_, Named(formName_, kind), ".txt");
  WriteFile(file, Heading() + "\n" + RenderTable(table));
  AddJob("PrintService", kind, Title(), file.path,
         static_cast<long>(table.size()) - grid_->FixedRows());
  return 0;
}

long Printing::Output() {
  if (!prepared_) Prepare();
  // The save window (and its question before replacing a file) is titled as the report is.
  const auto file = AskSaveFile(ctx_, "PrintService", Title(), TableFormats());
  if (file.path.empty()) return 3999;
  WriteTable(file, GridTable(*grid_), grid_->FixedRows(), Title());
  AddJob("PrintService", "export", Title(), file.path, grid_->Rows() - grid_->FixedRows());
  return 0;
}

// ---- report print control ----

std::vector<std::string> RtPrinter::TemplateLines(const std::string& table) {
  std::vector<std::string> lines;
  if (DatabaseName.empty() || table.empty()) return lines;
  auto scratch = db::ScratchDatabase::Open(DatabaseName);
  auto rs = scratch->OpenRecordset(table, db::adLockReadOnly);
  if (rs->Eof()) return lines;
  for (long i = 0; i < rs->FieldCount(); ++i) {
    const std::string v = Trim(com::TextOf(rs->GetField(i).Value()));
    if (!v.empty()) lines.push_back(v);
  }
  return lines;
}

long RtPrinter::Render(const std::string& kind) {
  if (!Grid) com::Raise(91, com::Message("Norv.suite.print.nogrid", "The print service has no grid"), "ReportPrinter");
  std::string out;
  std::vector<std::string> title, tail;
  if (TemplateMode == 1) {
    title = TemplateLines(TitleTable);
    tail = TemplateLines(TailTable);
  }
  for (auto& l : title) out += l + "\n";
  auto table = GridTable(*Grid);
  out += RenderTable(table);
  for (auto& l : tail) out += l + "\n";
  const auto file = NewFile(*ctx_, Named(ReportName, kind), ".txt");
  WriteFile(file, out);
  AddJob("ReportPrinter", kind, title.empty() ? "" : title.front(), file.path,
         static_cast<long>(table.size()) - Grid->FixedRows());
  return 0;
}

void RtPrinter::Preview(long) { previewResult_ = Render("preview"); }

long RtPrinter::Print() {
  if (printer_.empty()) return 484;
  return Render("print");
}

long RtPrinter::ExportColumn(long index, const std::string& caption, long type, long) {
  if (index == -1) {
    exportColumns_.clear();
    exportFile_ = AskSaveFile(ctx_, "ReportPrinter", caption, TableFormats());
    exporting_ = !exportFile_.path.empty();
    return exporting_ ? 0 : 1003;
  }
  if (!exporting_) return 1003;
  if (index >= 0) {
    if (static_cast<size_t>(index) >= exportColumns_.size()) exportColumns_.resize(index + 1);
    exportColumns_[index] = {caption, type};
    return 0;
  }
  // index -2: write the file.
  exporting_ = false;
  if (!Grid) com::Raise(91, com::Message("Norv.suite.print.nogrid", "The print service has no grid"), "ReportPrinter");
  std::vector<std::vector<std::string>> table(1);
  for (auto& c : exportColumns_) table[0].push_back(c.first);
  auto rows = GridTable(*Grid, false);
  for (auto& row : rows) {
    for (size_t j = 0; j < row.size() && j < exportColumns_.size(); ++j)
      if (exportColumns_[j].second == 7) row[j].erase(std::remove(row[j].begin(), row[j].end(), ','), row[j].end());
    row.resize(exportColumns_.size());
    table.push_back(std::move(row));
  }
  WriteTable(exportFile_, table, 1);
  AddJob("ReportPrinter", "export", "", exportFile_.path, static_cast<long>(rows.size()));
  return 0;
}

void RtPrinter::GetMargins(long& left, long& top, long& right, long& bottom) const {
  left = margins_[0];
  top = margins_[1];
  right = margins_[2];
  bottom = margins_[3];
}

void RtPrinter::SetMargins(long left, long top, long right, long bottom) {
  margins_[0] = left;
  margins_[1] = top;
  margins_[2] = right;
  margins_[3] = bottom;
}

void RtPrinter::SetCustomSize(long a, long b) { custom_ = {a, b}; }

long RtPrinter::PageSetup(long& a, long& b, std::string&) {
  // Mode 0 hands back the control's own settings without a window. The size comes back height
  // first: a stored row keeps the second value first, so it holds width then height, and applying
  // it (SetCustomSize(width, height)) gives the same control again.
  if (a == 0) {
    a = custom_.second;
    b = custom_.first;
    return PaperSize + 65536L * Orientation;
  }
  // Mode 1 asks. Answer: a paper code (also as text), or a dictionary with "paper",
  // "orientation", "width", "height"; the control takes what was chosen.
  ui::Scripted answer;
  auto view = [this] {
    ui::WindowView v;
    auto field = [&](const std::string& key, long value) {
      ui::WindowView::Field f;
      f.key = key;
      f.caption = "@Norv.portal.web.pagesetup." + key;
      f.value = std::to_string(value);
      v.fields.push_back(f);
      return &v.fields.back();
    };
    auto* paper = field("paper", PaperSize);
    for (const auto& [code, name] : std::vector<std::pair<long, const char*>>{
             {9, "A4"}, {8, "A3"}, {11, "A5"}, {13, "B5"}, {1, "Letter"}, {5, "Legal"}}) {
      paper->choices.push_back(std::to_string(code));
      paper->choiceCaptions.push_back(name);
    }
    auto* orientation = field("orientation", Orientation);
    orientation->choices = {"0", "1"};
    orientation->choiceCaptions = {"@Norv.portal.web.pagesetup.portrait", "@Norv.portal.web.pagesetup.landscape"};
    field("left", margins_[0]);
    field("top", margins_[1]);
    field("right", margins_[2]);
    field("bottom", margins_[3]);
    return v;
  };
  if (!ui::Interactions().Take("pagesetup", "ReportPrinter", answer, view)) {
    ui::InteractionRecord rec;
    rec.kind = "pagesetup";
    rec.target = "ReportPrinter";
    rec.scripted = false;
    rec.note = "no answer queued: cancelled";
    ui::Interactions().Record(rec);
    return 0;
  }
  long paper = 0, orientation = Orientation, width = custom_.first, height = custom_.second;
  if (auto d = answer.value.IsObject() ? std::dynamic_pointer_cast<com::Dictionary>(answer.value.Obj()) : nullptr) {
    paper = d->Get(com::Variant("paper")).IsEmpty() ? PaperSize : d->Get(com::Variant("paper")).ToLong();
    if (!d->Get(com::Variant("orientation")).IsEmpty()) orientation = d->Get(com::Variant("orientation")).ToLong();
    if (!d->Get(com::Variant("width")).IsEmpty()) width = d->Get(com::Variant("width")).ToLong();
    if (!d->Get(com::Variant("height")).IsEmpty()) height = d->Get(com::Variant("height")).ToLong();
    long margins[4] = {margins_[0], margins_[1], margins_[2], margins_[3]};
    const char* names[4] = {"left", "top", "right", "bottom"};
    for (int i = 0; i < 4; ++i)
      if (!d->Get(com::Variant(names[i])).IsEmpty()) margins[i] = std::max<long>(0, d->Get(com::Variant(names[i])).ToLong());
    SetMargins(margins[0], margins[1], margins[2], margins[3]);
  } else if (answer.value.IsNumber() || (answer.value.IsString() && com::IsNumeric(answer.value))) {
    paper = com::CLng(answer.value);
  }
  ui::InteractionRecord rec;
  rec.kind = "pagesetup";
  rec.target = "ReportPrinter";
  rec.answer = com::Variant(paper);
  ui::Interactions().Record(rec);
  if (paper <= 0) return 0;
  PaperSize = paper;
  Orientation = orientation;
  custom_ = {width, height};
  a = width;
  b = height;
  return paper + 65536L * orientation;
}

// ---- grid-print components ----

long GridReader::ColumnCount(ui::FlexGrid& grid) { return grid.cols(); }

std::string GridReader::GridFormat(ui::FlexGrid& grid) {
  std::string s = "cols=" + std::to_string(grid.cols()) + ";fixed=" + std::to_string(grid.FixedRows()) + ";widths=";
  for (int c = 0; c < grid.cols(); ++c) s += (c ? "," : "") + std::to_string(grid.ColWidth(c));
  return s;
}

std::vector<std::string> GridReader::RowTexts(ui::FlexGrid& grid, long row) {
  if (row < 0 || row >= grid.Rows()) com::Raise(381, "Subscript out of range", "PrintGridReader.RowTexts");
  std::vector<std::string> out;
  for (int c = 0; c < grid.cols(); ++c) out.push_back(grid.ShownText(static_cast<int>(row), c));
  return out;
}

std::string GridReader::ColumnFormat(ui::FlexGrid& grid) {
  std::string s;
  for (int c = 0; c < grid.cols(); ++c)
    s += (c ? ";" : "") + std::to_string(grid.ColWidth(c)) + ":" + std::to_string(grid.ColAlignment(c));
  return s;
}

std::string GridReader::ErrorText(long number) {
  switch (number) {
    case 1: return com::Message("Norv.suite.print.err.1", "The print data cannot be read!");
    case 2: return com::Message("Norv.suite.print.err.2", "The print format cannot be read!");
    default: return com::Message("Norv.suite.print.err", "Print control error {0}", {std::to_string(number)});
  }
}

void TableBuilder::AddHeaderRow(const std::vector<std::string>& texts, long count) {
  header_.emplace_back(texts.begin(), texts.begin() + std::min<size_t>(texts.size(), std::max(0L, count)));
}

void TableBuilder::AddRow(const std::vector<std::string>& texts, long count) {
  rows_.emplace_back(texts.begin(), texts.begin() + std::min<size_t>(texts.size(), std::max(0L, count)));
}

void TableBuilder::AddTextItems(const std::vector<std::string>& values, const std::vector<std::string>& labels,
                                long count) {
  for (long i = 0; i < count && i < static_cast<long>(values.size()) && i < static_cast<long>(labels.size()); ++i)
    items_.emplace_back(labels[i], values[i]);
}

std::string TableBuilder::Xml() const {
  std::string x = "<printdata><title>" + Escape(title_) + "</title><items>";
  for (auto& [l, v] : items_) x += "<item label=\"" + Escape(l) + "\">" + Escape(v) + "</item>";
  x += "</items>";
  for (auto& h : header_) {
    x += "<header>";
    for (auto& c : h) x += "<c>" + Escape(c) + "</c>";
    x += "</header>";
  }
  for (auto& r : rows_) {
    x += "<row>";
    for (auto& c : r) x += "<c>" + Escape(c) + "</c>";
    x += "</row>";
  }
  return x + "</printdata>";
}

bool StyleBuilder::LoadStyle(const std::string& path) {
  pugi::xml_document doc;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  if (!doc.load_string(buf.str().c_str())) return false;
  std::ostringstream out;
  doc.document_element().print(out, "", pugi::format_raw);
  base_ = out.str();
  loaded_ = true;
  return true;
}

void StyleBuilder::NewStyle(long) {
  isDefault_ = true;
  loaded_ = false;
  base_.clear();
}

void StyleBuilder::PlaceGrid(const std::string& position, const std::string& gridFormat, bool) {
  gridPos_ = position;
  gridFormat_ = gridFormat;
}

void StyleBuilder::AddTextItems(const std::vector<std::string>& labels, const std::vector<std::string>& positions,
                                const std::vector<std::string>& widths, long count) {
  for (long i = 0; i < count; ++i)
    texts_.push_back({i < static_cast<long>(labels.size()) ? labels[i] : "",
                      i < static_cast<long>(positions.size()) ? positions[i] : "",
                      i < static_cast<long>(widths.size()) ? widths[i] : ""});
}

void StyleBuilder::Finish() {
  std::string x = std::string("<printstyle default=\"") + (isDefault_ ? "1" : "0") + "\" complete=\"" +
                  (complete_ || loaded_ ? "1" : "0") + "\">";
  if (loaded_) x += "<base>" + base_ + "</base>";
  x += "<grid pos=\"" + Escape(gridPos_) + "\" format=\"" + Escape(gridFormat_) + "\" columns=\"" +
       Escape(columnFormat_) + "\"/>";
  for (auto& t : texts_)
    x += "<text label=\"" + Escape(t[0]) + "\" pos=\"" + Escape(t[1]) + "\" width=\"" + Escape(t[2]) + "\"/>";
  xml_ = x + "</printstyle>";
}

void DataXmlBuilder::SetTable(std::shared_ptr<iface::PrintTableBuilder> table) {
  auto t = std::dynamic_pointer_cast<TableBuilder>(table);
  if (!t) com::Raise(13, "", "PrintDataXml.SetTable");
  xml_ = t->Xml();
}

long XmlPrinter::SetDataStyleXML(const std::string& data, bool, const std::string& style, bool, const std::string&) {
  pugi::xml_document d, s;
  if (!d.load_string(data.c_str()) || !d.child("printdata")) return 1;
  if (!s.load_string(style.c_str()) || !s.child("printstyle")) return 2;
  auto root = d.child("printdata");
  title_ = root.child_value("title");
  items_.clear();
  header_.clear();
  rows_.clear();
  for (auto item : root.child("items").children("item")) items_.emplace_back(item.attribute("label").value(), item.text().get());
  for (auto h : root.children("header"))
    if (header_.empty())
      for (auto c : h.children("c")) header_.push_back(c.text().get());
  for (auto r : root.children("row")) {
    rows_.emplace_back();
    for (auto c : r.children("c")) rows_.back().push_back(c.text().get());
  }
  ready_ = true;
  return 0;
}

long XmlPrinter::Render(const std::string& kind) {
  if (!ready_) return 2;
  std::string out = title_ + "\n";
  for (auto& [l, v] : items_) out += l + "：" + v + "    ";
  out += "\n\n";
  std::vector<std::vector<std::string>> table{header_};
  table.insert(table.end(), rows_.begin(), rows_.end());
  out += RenderTable(table);
  const auto file = NewFile(*ctx_, Named(ReportName, kind), ".txt");
  WriteFile(file, out);
  AddJob("PrintControl", kind, title_, file.path, static_cast<long>(rows_.size()));
  return 0;
}

long XmlPrinter::ExportToFile(long, const std::string&, const std::string&, const std::string& columns,
                              const std::string&) {
  if (!ready_) return 2;
  if (!EnableSave) return 3;
  const auto file = AskSaveFile(ctx_, "PrintControl", title_, TableFormats());
  if (file.path.empty()) return 3999;
  // The listed captions, in order, from the header (points dropped as the list drops them).
  std::vector<std::string> wanted;
  std::stringstream ss(columns);
  for (std::string c; std::getline(ss, c, ',');)
    if (!c.empty()) wanted.push_back(c);
  std::vector<long> index;
  for (auto& w : wanted) {
    long found = -1;
    for (size_t i = 0; i < header_.size(); ++i) {
      std::string h = header_[i];
      h.erase(std::remove(h.begin(), h.end(), '.'), h.end());
      if (h == w && std::find(index.begin(), index.end(), static_cast<long>(i)) == index.end()) {
        found = static_cast<long>(i);
        break;
      }
    }
    index.push_back(found);
  }
  std::vector<std::vector<std::string>> table{wanted};
  for (auto& r : rows_) {
    std::vector<std::string> cells;
    for (long i : index) cells.push_back(i >= 0 && i < static_cast<long>(r.size()) ? r[i] : "");
    table.push_back(std::move(cells));
  }
  WriteTable(file, table, 1, title_);
  AddJob("PrintControl", "export", title_, file.path, static_cast<long>(rows_.size()));
  return 0;
}

// ---- voucher templates ----

namespace {

std::string IdLiteral(const com::Variant& id) {
  // An empty id (a card without a print template) names no template.
  if (id.IsNull() || id.IsEmpty() || Trim(com::TextOf(id)).empty()) return "NULL";
  return std::to_string(static_cast<long long>(id.ToDouble()));
}

db::ResultSet LastRows(std::vector<db::StatementResult> results) {
  db::ResultSet out;
  for (auto& r : results)
    if (r.hasRows) out = std::move(r.rows);
  return out;
}

}  // namespace

// The template's row once for each caption of each field it lays out, the head's fields first,
// in their lines and places; a template without fields gives its row alone.
iface::RowCursorPtr TemplateServer::TemplateData(db::Connection& conn, const std::string& billName,
                                                 const com::Variant& templateId) {
  return std::make_shared<iface::RowCursor>(LastRows(conn.ExecuteBatch(
      "select t.*, i.VTI_ID, i.cSection, i.iRow, i.iCol, i.cFieldName, i.iWidth, i.cFormat, l.clocaleid, l.cCaption "
      "from vouchertemplates t left join vouchertemplateitems i on i.VT_ID = t.VT_ID "
      "left join vouchertemplateitems_lang l on l.VTI_ID = i.VTI_ID "
      "where t.VT_CardNumber = N'" + QuoteSql(billName) + "' and t.VT_ID = " + IdLiteral(templateId) +
      " order by i.cSection desc, i.iRow, i.iCol, i.VTI_ID")));
}

iface::RowCursorPtr TemplateServer::FixedData(const std::string& connectionString, const com::Variant& templateId) {
  auto conn = db::OpenConnection(connectionString);
  const std::string id = IdLiteral(templateId);
  return std::make_shared<iface::RowCursor>(LastRows(conn->ExecuteBatch(
      "select v.CardNumber, v.cCardName, v.DEF_ID, v.DEF_ID_PRN, t.VT_ID, t.VT_Name, t.VT_TemplateMode "
      "from vouchers v join vouchertemplates t on t.VT_CardNumber = v.CardNumber where t.VT_ID = " + id)));
}

namespace {

// One field of a template with its caption in the language asked for.
struct TemplateField {
  long id = 0;
  bool head = true;
  int line = 0, place = 0;
  std::string name, format, caption;
  long width = 0;
};

// The fields a template definition lays out, in its order. A field's caption is the one of
// `language`, else the Simplified Chinese one the templates are designed in, else none: a field's
// name is never shown for it.
std::vector<TemplateField> TemplateFields(const iface::RowCursorPtr& rows, const std::string& language) {
  std::vector<TemplateField> out;
  if (!rows || !rows->HasField("VTI_ID")) return out;
  iface::RowCursor walk(rows->Rows());
  for (; !walk.EOF_(); walk.MoveNext()) {
    const com::Variant id = walk.Field("VTI_ID");
    if (id.IsNull()) continue;
    if (out.empty() || out.back().id != id.ToLong()) {
      TemplateField f;
      f.id = id.ToLong();
      f.head = Trim(com::TextOf(walk.Field("cSection"))) != "B";
      f.line = static_cast<int>(walk.Field("iRow").IsNull() ? 1 : std::max<long>(1, walk.Field("iRow").ToLong()));
      f.place = static_cast<int>(walk.Field("iCol").ToLong());
      f.name = Trim(com::TextOf(walk.Field("cFieldName")));
      f.format = Trim(com::TextOf(walk.Field("cFormat")));
      f.width = walk.Field("iWidth").IsNull() ? 0 : walk.Field("iWidth").ToLong();
      out.push_back(std::move(f));
    }
    const std::string locale = Trim(com::TextOf(walk.Field("clocaleid")));
    const std::string caption = com::TextOf(walk.Field("cCaption"));
    if (com::AsciiLower(locale) == com::AsciiLower(language) || (out.back().caption.empty() && locale == "zh-CN"))
      out.back().caption = caption;
  }
  return out;
}

// The rows of a data document (<rows><row column="value" .../></rows>), each as its columns by
// lower-case name.
using DocumentRow = std::map<std::string, std::string>;
std::vector<DocumentRow> DocumentRows(const std::string& xml) {
  std::vector<DocumentRow> out;
  pugi::xml_document doc;
  if (xml.empty() || !doc.load_string(xml.c_str())) return out;
  for (auto row : doc.document_element().children()) {
    DocumentRow values;
    for (auto a : row.attributes()) values[com::AsciiLower(a.name())] = a.value();
    out.push_back(std::move(values));
  }
  return out;
}

std::string Shown(const DocumentRow& row, const TemplateField& f) {
  auto it = row.find(com::AsciiLower(f.name));
  if (it == row.end()) return "";
  return f.format.empty() ? it->second : com::TextOf(com::Format(com::Variant(it->second), f.format));
}

}  // namespace

iface::VoucherCard VoucherCtl::CardOf(const iface::RowCursorPtr& templateRows) const {
  const auto& login = login_ ? login_ : ctx_->login;
  const std::string language = login ? login->LanguageCode() : "zh-CN";
  const auto head = DocumentRows(data_.empty() ? "" : data_[0]);
  const auto body = DocumentRows(data_.size() < 2 ? "" : data_[1]);
  iface::VoucherCard card;
  std::vector<TemplateField> columns;
  for (auto& f : TemplateFields(templateRows, language)) {
    if (f.head) {
      card.head.push_back({f.caption, head.empty() ? "" : Shown(head.front(), f), f.line, f.place, f.width,
                           !f.format.empty()});
    } else {
      card.columns.push_back({f.caption, f.width, !f.format.empty()});
      columns.push_back(std::move(f));
    }
  }
  for (const auto& row : body) {
    std::vector<std::string> texts;
    for (const auto& f : columns) texts.push_back(Shown(row, f));
    card.rows.push_back(std::move(texts));
  }
  return card;
}

std::string VoucherCtl::Rendering(iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) const {
  std::string out;
  auto field = [](const iface::RowCursorPtr& rows, const char* name) {
    if (!rows || rows->EOF_() || !rows->HasField(name)) return std::string();
    return com::TextOf(rows->Field(name));
  };
  // The file's first lines say which template, card and user, in the login's language.
  out += com::Message("Norv.suite.card.template", "Template {0} {1}",
                      {field(templateRows, "VT_ID"), field(templateRows, "VT_Name")}) + "\n";
  out += com::Message("Norv.suite.card.card", "Card {0} {1}", {field(fixed, "CardNumber"), field(fixed, "cCardName")}) +
         "\n";
  if (login_) out += com::Message("Norv.suite.card.user", "User {0}", {login_->UserName()}) + "\n";
  // The head line by line, each field after its caption; then the body as a table under its
  // columns' captions.
  const iface::VoucherCard card = CardOf(templateRows);
  std::string line;
  int at = 0;
  for (const auto& f : card.head) {
    if (f.line != at && !line.empty()) {
      out += line + "\n";
      line.clear();
    }
    at = f.line;
    line += (line.empty() ? "" : "    ") + f.caption + ": " + f.text;
  }
  if (!line.empty()) out += line + "\n";
  if (!card.columns.empty()) {
    std::vector<std::vector<std::string>> table(1);
    for (const auto& c : card.columns) table[0].push_back(c.caption);
    table.insert(table.end(), card.rows.begin(), card.rows.end());
    out += "\n" + RenderTable(table);
  }
  return out;
}

long VoucherCtl::PrintWithTemplate(bool preview, iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) {
  if (!templateRows || templateRows->EOF_()) return 1;  // nothing to print with
  const std::string kind = preview ? "preview" : "print";
  // Named by the card it lays out, as the print service names its files by their form.
  std::string card;
  if (fixed && !fixed->EOF_() && fixed->HasField("CardNumber")) card = Trim(com::TextOf(fixed->Field("CardNumber")));
  const bool named = !card.empty() && std::all_of(card.begin(), card.end(), [](unsigned char c) { return std::isalnum(c); });
  const auto file = NewFile(*ctx_, (named ? card : std::string("voucher")) + "-" + kind, ".txt");
  WriteFile(file, Rendering(fixed, templateRows));
  AddJob("VoucherControl", kind, com::TextOf(templateRows->Field("VT_Name")), file.path, static_cast<long>(data_.size()));
  return 0;
}

long VoucherCtl::ExportWithTemplate(iface::RowCursorPtr fixed, iface::RowCursorPtr templateRows) {
  if (!templateRows || templateRows->EOF_()) return 1;
  const auto file = AskSaveFile(ctx_, "VoucherControl", com::TextOf(templateRows->Field("VT_Name")), kTextFormat);
  if (file.path.empty()) return 3999;
  WriteFile(file, Rendering(fixed, templateRows));
  AddJob("VoucherControl", "export", com::TextOf(templateRows->Field("VT_Name")), file.path, static_cast<long>(data_.size()));
  return 0;
}

}  // namespace suite
