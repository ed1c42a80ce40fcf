#include "web.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <streambuf>
#include <thread>

#include "platform/com/jsonstring.h"
#include "platform/com/ascii.h"
#include "platform/com/messages.h"
#include "platform/suite/savename.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/html.h"
#include "platform/ui/interactions.h"
#include "page/page.h"

namespace caportal {

namespace {

using ui::HtmlEscape;

// Writes to the terminal and keeps what was written for the page.
class TeeBuffer : public std::streambuf {
 public:
  std::string Take() {
    std::lock_guard<std::mutex> lock(m_);
    std::string out;
    out.swap(kept_);
    return out;
  }

 protected:
  int overflow(int c) override {
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    std::cout.put(static_cast<char>(c));
    std::lock_guard<std::mutex> lock(m_);
    kept_ += static_cast<char>(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::cout.write(s, n);
    std::lock_guard<std::mutex> lock(m_);
    kept_.append(s, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    std::cout.flush();
    return 0;
  }

 private:
  std::mutex m_;
  std::string kept_;
};

TeeBuffer& Tee() {
  static TeeBuffer buffer;
  return buffer;
}

std::string NewToken() {
  std::random_device device;
  std::string token;
  static const char* hex = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += hex[device() % 16];
  return token;
}

// A client gets this long to send its whole request, and each piece of its body must come within
// the shorter wait; a page's request takes milliseconds on the loopback.
constexpr auto kRequestTime = std::chrono::seconds(5);
constexpr int kPieceWaitMs = 2000;
constexpr int kWriteWaitMs = 5000;
// A command is one line: a body beyond this is refused (413) unread.
constexpr size_t kBodyLimit = 16 * 1024;
// A request's head (its line and headers) within this; a page's is well under a kilobyte.
constexpr size_t kHeadBytes = 16 * 1024;
// What one connection may send in all, head and body: nothing more is held for it.
constexpr size_t kRequestBytes = kHeadBytes + kBodyLimit;
// Connections still sending their head, and requests whose head has come, waiting for a worker.
// Waiting for a head costs a descriptor and a buffer, not a worker, so that clients that connect
// and dawdle cannot keep the page waiting; once as many wait as the bound allows, a new connection
// takes the place of the oldest one that has not shown the session's token.
constexpr size_t kPending = 512;
constexpr size_t kReady = 256;
constexpr int kBacklog = 1024;
// Workers answer requests whose head has come.
constexpr size_t kWorkers = 8;
// After its answer a connection is drained this long, so that the close does not reset it before
// the client reads the answer.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr size_t kDrainBytes = 1u << 20;

using Clock = std::chrono::steady_clock;

// One request per connection, read within its deadline and kRequestBytes: what the gate read of
// it first (its head) is read again here.
class BoundedStream : public httplib::Stream {
 public:
  BoundedStream(int sock, std::string head, Clock::time_point deadline)
      : sock_(sock), deadline_(deadline), head_(std::move(head)), taken_(head_.size()) {}

  bool is_readable() const override { return at_ < head_.size() || Wait(POLLIN, ReadWait()); }
  bool is_writable() const override { return Wait(POLLOUT, kWriteWaitMs); }

  ssize_t read(char* ptr, size_t size) override {
    if (at_ < head_.size()) {
      const size_t n = std::min(size, head_.size() - at_);
      std::memcpy(ptr, head_.data() + at_, n);
      at_ += n;
      return static_cast<ssize_t>(n);
    }
    if (taken_ >= kRequestBytes || !Wait(POLLIN, ReadWait())) return -1;
    const ssize_t n = ::recv(sock_, ptr, std::min(size, kRequestBytes - taken_), 0);
    if (n > 0) taken_ += static_cast<size_t>(n);
    return n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!Wait(POLLOUT, kWriteWaitMs)) return -1;
    return ::send(sock_, ptr, size, MSG_NOSIGNAL);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override { Address(::getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { Address(::getsockname, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  int ReadWait() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
    return static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), kPieceWaitMs)));
  }
  bool Wait(short event, int ms) const {
    if (ms <= 0) return false;
    pollfd p{sock_, event, 0};
    int n;
    while ((n = ::poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    return n > 0;
  }
  template <class Get>
  void Address(Get get, std::string& ip, int& port) const {
    sockaddr_storage at{};
    socklen_t size = sizeof at;
    ip.clear();
    port = 0;
    if (get(sock_, reinterpret_cast<sockaddr*>(&at), &size) != 0) return;
    char text[INET6_ADDRSTRLEN] = "";
    if (at.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&at);
      inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
      port = ntohs(a->sin_port);
    } else if (at.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&at);
      inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
      port = ntohs(a->sin6_port);
    }
    ip = text;
  }

  int sock_;
  Clock::time_point deadline_;
  std::string head_;
  size_t at_ = 0;
  size_t taken_;
};

// The server's connections: one thread watches every connection that is still sending its head
// (and every answered one being drained), and hands a connection to a worker only once its head
// has come. A connection beyond the bounds is closed as soon as it is accepted.
class ConnectionGate : public httplib::TaskQueue {
 public:
  using Serve = std::function<void(int sock, std::string head, Clock::time_point deadline)>;

  // `vouched`: whether what a connection sent so far shows the session's token.
  ConnectionGate(Serve serve, std::function<bool(const std::string&)> vouched)
      : serve_(std::move(serve)), vouched_(std::move(vouched)) {
    if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    for (int fd : wake_)
      if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    watcher_ = std::thread([this] { Watch(); });
    for (size_t i = 0; i < kWorkers; ++i) workers_.emplace_back([this] { Work(); });
  }
  ~ConnectionGate() override {
    for (int fd : wake_)
      if (fd >= 0) ::close(fd);
  }

  // The accepting thread's job for a new connection: it only calls Adopt, at once.
  void enqueue(std::function<void()> fn) override { fn(); }

  void shutdown() override {
    {
      std::lock_guard<std::mutex> lock(m_);
      stopping_ = true;
    }
    Wake();
    ready_cv_.notify_all();
    watcher_.join();
    for (auto& w : workers_) w.join();
    for (auto& c : waiting_) ::close(c.sock);
    for (auto& c : draining_) ::close(c.sock);
    for (auto& r : ready_) ::close(r.sock);
    for (int s : adopted_) ::close(s);
    for (int s : answered_) ::close(s);
  }

  // A new connection, to wait for its request. Beyond the bound the watcher makes room for it.
  void Adopt(int sock) { Hand(adopted_, sock, false); }

  // An answered connection: its sending side is closed; it is drained a moment, then closed.
  // Beyond the bound it is closed at once.
  void Answered(int sock) {
    ::shutdown(sock, SHUT_WR);
    Hand(answered_, sock, true);
  }

 private:
  // Hands a connection to the watcher, or closes it at once (when it has no room, or once stopping).
  // A new connection always has room while the watcher keeps up; an answered one within the bound.
  void Hand(std::vector<int>& to, int sock, bool bounded) {
    {
      std::lock_guard<std::mutex> lock(m_);
      if (!stopping_ && to.size() + (bounded ? held_ : 0) < kPending) {
        to.push_back(sock);
        sock = -1;
      }
    }
    if (sock >= 0) {
      ::close(sock);
      return;
    }
    Wake();
  }

  struct Waiting {
    int sock;
    Clock::time_point deadline;
    std::string head;
    size_t drained = 0;
    bool vouched = false;  // what came of its head shows the session's token
  };

  void Wake() {
    const char one = 1;
    // A full pipe already wakes the watcher.
    if (wake_[1] >= 0 && ::write(wake_[1], &one, 1) < 0) {
    }
  }

  static bool HeadComplete(const std::string& head) { return head.find("\r\n\r\n") != std::string::npos; }

  void Watch() {
    std::vector<pollfd> fds;
    char buffer[4096];
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(m_);
        if (stopping_) return;
        const auto now = Clock::now();
        for (int s : adopted_) waiting_.push_back({s, now + kRequestTime, {}});
        for (int s : answered_) draining_.push_back({s, now + kDrainTime, {}});
        adopted_.clear();
        answered_.clear();
        MakeRoom();
        held_ = waiting_.size() + draining_.size();
      }
      fds.clear();
      fds.push_back({wake_[0], POLLIN, 0});
      for (const auto& c : waiting_) fds.push_back({c.sock, POLLIN, 0});
      for (const auto& c : draining_) fds.push_back({c.sock, POLLIN, 0});
      auto next = Clock::now() + std::chrono::milliseconds(200);
      for (const auto& c : waiting_) next = std::min(next, c.deadline);
      for (const auto& c : draining_) next = std::min(next, c.deadline);
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
      if (::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait) + 1)) < 0 && errno != EINTR) return;
      if (fds[0].revents & POLLIN)
        while (::read(wake_[0], buffer, sizeof buffer) > 0) {
        }
      const auto now = Clock::now();
      std::vector<Waiting> stillWaiting, stillDraining, heads;
      for (size_t i = 0; i < waiting_.size(); ++i) {
        Waiting& c = waiting_[i];
        bool closed = false;
        if (fds[1 + i].revents) {
          const ssize_t n = ::recv(c.sock, buffer, std::min(sizeof buffer, kHeadBytes - c.head.size()), 0);
          if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) closed = true;
          else if (n > 0) {
            c.head.append(buffer, static_cast<size_t>(n));
            c.vouched = c.vouched || vouched_(c.head);
          }
        }
        if (!closed && HeadComplete(c.head)) heads.push_back(std::move(c));
        else if (closed || now >= c.deadline || c.head.size() >= kHeadBytes) ::close(c.sock);
        else stillWaiting.push_back(std::move(c));
      }
      for (size_t i = 0; i < draining_.size(); ++i) {
        Waiting& c = draining_[i];
        bool done = now >= c.deadline || c.drained >= kDrainBytes;
        if (!done && fds[1 + waiting_.size() + i].revents) {
          const ssize_t n = ::recv(c.sock, buffer, sizeof buffer, 0);
          if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) done = true;
          else if (n > 0) c.drained += static_cast<size_t>(n);
        }
        if (done) ::close(c.sock);
        else stillDraining.push_back(std::move(c));
      }
      waiting_ = std::move(stillWaiting);
      draining_ = std::move(stillDraining);
      if (!heads.empty()) {
        std::lock_guard<std::mutex> lock(m_);
        for (auto& h : heads) {
          if (ready_.size() < kReady) ready_.push_back(std::move(h));
          else ::close(h.sock);
        }
        ready_cv_.notify_all();
      }
    }
  }

  // Within the bound again: the oldest waiting connections that have not shown the token go first
  // (the session's own page is answered while a flood of local connections lasts); only when every
  // waiting one has shown it, the newest goes.
  void MakeRoom() {
    while (!waiting_.empty() && waiting_.size() + draining_.size() > kPending) {
      auto out = std::find_if(waiting_.begin(), waiting_.end(), [](const Waiting& c) { return !c.vouched; });
      if (out == waiting_.end()) out = std::prev(waiting_.end());
      ::close(out->sock);
      waiting_.erase(out);
    }
  }

  void Work() {
    for (;;) {
      Waiting next;
      {
        std::unique_lock<std::mutex> lock(m_);
        ready_cv_.wait(lock, [&] { return stopping_ || !ready_.empty(); });
        if (stopping_) return;
        next = std::move(ready_.front());
        ready_.pop_front();
      }
      serve_(next.sock, std::move(next.head), next.deadline);
      Answered(next.sock);
    }
  }

  Serve serve_;
  std::function<bool(const std::string&)> vouched_;
  int wake_[2] = {-1, -1};
  std::thread watcher_;
  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable ready_cv_;
  bool stopping_ = false;
  std::vector<int> adopted_, answered_;  // handed over, not yet watched
  size_t held_ = 0;                      // connections the watcher holds
  std::deque<Waiting> ready_;
  // The watcher's own.
  std::vector<Waiting> waiting_, draining_;
};

class GuardedServer : public httplib::Server {
 public:
  explicit GuardedServer(std::string token) {
    new_task_queue = [this, token] {
      gate_ = new ConnectionGate(
          [this](int sock, std::string head, Clock::time_point deadline) {
            BoundedStream stream(sock, std::move(head), deadline);
            bool closed = false;
            process_request(stream, true, closed, nullptr);
          },
          [token](const std::string& head) { return head.find(token) != std::string::npos; });
      return gate_;
    };
    set_payload_max_length(kBodyLimit);
  }

  // Once bound: the kernel keeps this many connections for the accepting thread (the library's
  // five would make a burst of connections wait for the client's retry, a second later).
  void WidenBacklog() { ::listen(svr_sock_, kBacklog); }

 private:
  // Called by the accepting thread for each new connection (through the gate's enqueue).
  bool process_and_close_socket(socket_t sock) override {
    gate_->Adopt(sock);
    return true;
  }

  ConnectionGate* gate_ = nullptr;  // owned by the server's listening loop
};

using com::JsonString;

bool SameToken(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// A download named as the file is: the plain name for old clients (what is not printable ASCII
// made "_"), and the name itself in UTF-8 for the others.
std::string Attachment(const std::string& name) {
  std::string plain, encoded;
  for (unsigned char c : name) {
    plain += c < 32 || c >= 127 || c == '"' || c == '\\' ? '_' : static_cast<char>(c);
    if (std::isalnum(c) || std::strchr("-._~", c)) {
      encoded += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      encoded += hex;
    }
  }
  return "attachment; filename=\"" + plain + "\"; filename*=UTF-8''" + encoded;
}

// The kinds of question answered by a command of their own; any other window is answered by pick.
std::string AnswerCommand(const std::string& kind) {
  const std::string k = com::AsciiLower(kind);
  if (k == "msgbox") return "answer";
  if (k == "filter") return "filter *";
  if (k == "refer") return "refer *";
  return "pick " + k + " *";
}

bool IsAnswer(const std::string& verb) {
  return verb == "answer" || verb == "filter" || verb == "refer" || verb == "pick";
}

// Whether an answer command (its words) answers a window of `kind`.
bool AnswersOpen(const std::vector<std::string>& words, const std::string& kind) {
  const std::string verb = com::AsciiLower(words[0]);
  const std::string answers = verb == "answer" ? "msgbox" : verb == "pick" ? (words.size() > 1 ? words[1] : "") : verb;
  return com::AsciiLower(answers) == com::AsciiLower(kind);
}

const char* kButtonNames[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
const char* kButtonKeys[] = {"",
                             "Norv.portal.web.ok",
                             "Norv.portal.web.cancel",
                             "Norv.portal.web.button.abort",
                             "Norv.portal.web.button.retry",
                             "Norv.portal.web.button.ignore",
                             "Norv.portal.web.button.yes",
                             "Norv.portal.web.button.no"};

// The menu as a month runs: each group's caption (a key of the texts) with its menu codes in the
// order a month takes them. A code of the module that no group names is listed last.
struct MenuGroup {
  const char* key;
  std::vector<std::string> codes;
};
const MenuGroup kMenuGroups[] = {
    {"Norv.portal.web.menu.settings", {"CA010101", "CA010901", "CA0116"}},
    {"Norv.portal.web.menu.inputs", {"CA0155", "CA0115", "CA0390", "CA0391", "CA0314", "CA0311"}},
    {"Norv.portal.web.menu.calculation", {"CA0410", "CA0412", "CA0411", "CA0413", "CA0621", "CA0620"}},
    {"Norv.portal.web.menu.vouchers", {"CA0619", "CA0618", "CA0617"}},
    {"Norv.portal.web.menu.monthend", {"CA0615", "CA0616"}},
    {"Norv.portal.web.menu.reports",
     {"CA0253", "CA0254", "CA451", "CA452", "CA453", "CA454", "CA455", "CA456", "CA457", "CA458", "CA459", "CA460",
      "CA461"}},
};

class WebSession {
 public:
  WebSession(Session& session, const WebOptions& options)
      : session_(session), options_(options), token_(NewToken()) {}

  int Run();

 private:
  // --- the module's thread ---
  std::optional<std::string> NextCommand();
  void Ask(const ui::InteractionLog::Question& q);
  void ServeModal(ui::Form& form);
  void Inside(ui::Form* form, const std::string& line);
  static void AddLine(std::vector<std::string>& into, const std::string& line);

  // --- the server's threads ---
  void Routes(httplib::Server& server);
  bool Authorized(const httplib::Request& req) const;
  bool OwnName(const std::string& host) const;
  bool OwnOrigin(const std::string& origin) const;
  // Hands a command to the module and waits until it ran or asks something; "" when accepted.
  // `quit`: the page's own quit, which a typed command may not give.
  std::string Post(const std::string& line, bool quit = false);
  void WaitParked(std::unique_lock<std::mutex>& lock);
  std::string Page(const std::string& nonce);
  std::string Fragment(const std::string& refusal);
  // The files the last command wrote, offered where the person looks: over the page's top.
  std::string Written() const;
  std::string Download(size_t job, const OutputFile& file) const;  // a link's opening tag
  // The module's menu, grouped as a month runs.
  std::string Menu() const;
  std::string Question(const ui::InteractionLog::Question& q);
  // A suite's window drawn as the window it stands for.
  std::string Window(const ui::InteractionLog::Question& q) const;
  // A text of the login's language by key, its {0}, {1}, ... the values given; a caption "@key" is
  // the text of that key.
  std::string Text(const std::string& key, const std::vector<std::string>& values = {}) const;
  std::string Caption(const std::string& caption) const;
  // A kind of window as the page names it in the login's language.
  std::string WindowName(const std::string& kind) const;
  std::string Transcript();

  Session& session_;
  WebOptions options_;
  std::string token_;
  int port_ = 0;  // known before the first request is served

  std::mutex requests_;  // one request at a time reaches the module
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::string> inbox_;
  bool parked_ = false;  // the module's thread waits for a command
  bool posted_ = false;  // a command of the page runs: what is printed meanwhile is its output
  bool stopping_ = false;
  bool ended_ = false;  // the session ended: the page is told so instead of being drawn
  std::vector<ui::InteractionLog::Question> asking_;  // the open questions, innermost last
  std::vector<ui::Form*> modalForms_;
  std::string output_;  // what the last command printed
  std::pair<size_t, size_t> fresh_{0, 0};  // the files the last writing command wrote, first and past the last
  std::vector<std::string> told_;  // the notices of the suite's windows since the last gesture
  std::string deferredArea_;  // the page's size sent while a modal dialog was up

  // The commands as a script that replays them: answers and modal blocks come before the command
  // that asked for them, as a script queues them.
  std::vector<std::string> script_;
  std::vector<std::vector<std::string>> frames_;  // the lines gathered for each running command
};

std::optional<std::string> WebSession::NextCommand() {
  std::unique_lock<std::mutex> lock(m_);
  parked_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] { return !inbox_.empty() || stopping_; });
  parked_ = false;
  if (inbox_.empty()) return std::nullopt;
  std::string line = std::move(inbox_.front());
  inbox_.pop_front();
  return line;
}

void WebSession::Inside(ui::Form* form, const std::string& line) {
  frames_.emplace_back();
  session_.ExecuteInside(form, line);
  auto pre = std::move(frames_.back());
  frames_.pop_back();
  auto& into = frames_.empty() ? script_ : frames_.back();
  into.insert(into.end(), pre.begin(), pre.end());
  AddLine(into, line);
}

void WebSession::AddLine(std::vector<std::string>& into, const std::string& line) {
  // Of the sizes a page takes one after another, the last one counts.
  auto isArea = [](const std::string& l) { return l.rfind("area ", 0) == 0; };
  if (isArea(line) && !into.empty() && isArea(into.back())) into.back() = line;
  else into.push_back(line);
}

void WebSession::Ask(const ui::InteractionLog::Question& q) {
  if (stopping_) return;
  if (com::AsciiLower(q.kind) == "modal") {
    ui::Interactions().QueueModal(q.target, [this](ui::Form& form) { ServeModal(form); });
    return;
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    asking_.push_back(q);
  }
  auto answered = [&] {
    for (const auto& p : ui::Interactions().Pending())
      if (ui::SameText(p.kind, q.kind)) return true;
    return false;
  };
  while (!answered()) {
    auto line = NextCommand();
    if (!line) break;
    Inside(nullptr, *line);
  }
  std::lock_guard<std::mutex> lock(m_);
  asking_.pop_back();
}

void WebSession::ServeModal(ui::Form& form) {
  {
    std::lock_guard<std::mutex> lock(m_);
    asking_.push_back({"modal", form.Name(), "", 0, nullptr});
    modalForms_.push_back(&form);
  }
  frames_.emplace_back();
  while (form.Loaded() && form.Visible()) {
    auto line = NextCommand();
    if (!line) break;
    Inside(&form, *line);
  }
  auto lines = std::move(frames_.back());
  frames_.pop_back();
  {
    std::lock_guard<std::mutex> lock(m_);
    asking_.pop_back();
    modalForms_.pop_back();
  }
  if (lines.empty()) return;
  auto& into = frames_.empty() ? script_ : frames_.back();
  // A block inside another block is written on one line.
  if (frames_.size() > 1) {
    std::string one = "modal " + form.Name() + " {";
    for (size_t i = 0; i < lines.size(); ++i) one += (i ? "; " : " ") + lines[i];
    into.push_back(one + " }");
  } else {
    into.push_back("modal " + form.Name() + " {");
    for (const auto& l : lines) into.push_back("  " + l);
    into.push_back("}");
  }
}

bool WebSession::Authorized(const httplib::Request& req) const {
  std::string given = req.has_header("X-Caportal-Token") ? req.get_header_value("X-Caportal-Token")
                                                         : req.get_param_value("token");
  return SameToken(given, token_);
}

bool WebSession::OwnName(const std::string& host) const {
  const std::string port = ":" + std::to_string(port_);
  return host == "127.0.0.1" + port || com::AsciiLower(host) == "localhost" + port;
}

bool WebSession::OwnOrigin(const std::string& origin) const {
  const std::string scheme = "http://";
  return origin.rfind(scheme, 0) == 0 && OwnName(origin.substr(scheme.size()));
}

void WebSession::WaitParked(std::unique_lock<std::mutex>& lock) {
  cv_.wait(lock, [&] { return (parked_ && inbox_.empty()) || stopping_; });
}

std::string WebSession::Post(const std::string& raw, bool quit) {
  // Refused before it is queued or kept in the session's script.
  if (std::string refusal = NotText(raw); !refusal.empty()) return refusal;
  std::string line = com::TrimSpace(raw);
  if (line.find_first_of("\r\n") != std::string::npos) return Text("Norv.portal.web.refusal.oneline");
  auto words = Words(line);
  if (words.empty()) return Text("Norv.portal.web.refusal.empty");
  const std::string verb = com::AsciiLower(words[0]);
  if (verb == "sql") return Text("Norv.portal.web.refusal.sql");
  if (verb == "area") {
    // Only a size the portal takes is kept in the script, where it stands for the sizes before it.
    auto twips = [](const std::string& w) {
      return !w.empty() && w.size() <= 7 && w.find_first_not_of("0123456789") == std::string::npos &&
             std::stol(w) > 0 && std::stol(w) <= 1000000;
    };
    if (words.size() != 3 || !twips(words[1]) || !twips(words[2])) return Text("Norv.portal.web.refusal.area");
  }
  if (!quit && (verb == "modal" || verb == "expect" || verb == "quit" || verb == "exit"))
    return Text("Norv.portal.web.refusal.scripts", {verb});
  std::unique_lock<std::mutex> lock(m_);
  WaitParked(lock);
  if (stopping_) return Text("Norv.portal.web.ended");
  // The quit closes the forms one after another, each asking over the page: not while something
  // else asks.
  if (quit && !asking_.empty()) return Text("Norv.portal.web.refusal.answerfirst");
  const bool question = !asking_.empty() && com::AsciiLower(asking_.back().kind) != "modal";
  // The page's size is no gesture on a form: it is taken while a window asks too.
  if (question && !IsAnswer(verb) && verb != "area") return Text("Norv.portal.web.refusal.answerfirst");
  // Inside a modal dialog (even under a box it asks) every command is one of the dialog's own
  // gestures, in its block of the script: the size waits for the first command after it.
  const bool modal = std::any_of(asking_.begin(), asking_.end(),
                                 [](const auto& q) { return com::AsciiLower(q.kind) == "modal"; });
  if (verb == "area" && modal) {
    deferredArea_ = line;
    return "";
  }
  if (!question && IsAnswer(verb)) return Text("Norv.portal.web.refusal.noquestion");
  // An answer answers the window that is open: one of another kind would wait in the queue and
  // answer, later, a window the person never saw.
  if (question && IsAnswer(verb) && !AnswersOpen(words, asking_.back().kind))
    return Text("Norv.portal.web.refusal.otherwindow", {WindowName(asking_.back().kind)});
  // A file the page saves is a file of the output folder, named there: not a path elsewhere.
  if (verb == "pick" && words.size() > 3 && com::AsciiLower(words[1]) == "savefile") {
    std::string name = words[3];
    for (size_t i = 4; i < words.size(); ++i) name += " " + words[i];
    // Told what is wrong with it: a folder, a character no name holds (shown as \xNN), its length.
    const suite::NameFault fault = com::AsciiLower(name) == "cancel" ? suite::NameFault::kNone : suite::SaveNameFault(name);
    if (fault == suite::NameFault::kFolder) return Text("Norv.portal.web.refusal.filename", {name});
    if (fault == suite::NameFault::kCharacter) return Text("Norv.portal.web.refusal.filechar", {suite::ShownName(name)});
    if (fault == suite::NameFault::kTooLong) return Text("Norv.portal.web.refusal.filelong", {name});
  }
  Tee().Take();
  const size_t seen = ui::Interactions().Records().size();
  if (!modal && !deferredArea_.empty()) {
    if (verb != "area") inbox_.push_back(deferredArea_);
    deferredArea_.clear();
  }
  const size_t jobsBefore = OutputFiles().size();
  inbox_.push_back(line);
  posted_ = true;
  cv_.notify_all();
  WaitParked(lock);
  posted_ = false;
  // The offer of the files a command wrote stays until another command writes some (or the person
  // dismisses it): the box that tells of the export is answered before the file is taken.
  if (OutputFiles().size() > jobsBefore) fresh_ = {jobsBefore, OutputFiles().size()};
  std::string printed = Tee().Take();
  // A new size of the page prints nothing: what the last command printed stays shown.
  if (verb != "area" || !printed.empty()) output_ = std::move(printed);
  // What a window told without asking (the vouchers saved) stays shown until the next gesture.
  if (verb != "area") told_.clear();
  const auto& records = ui::Interactions().Records();
  for (size_t i = seen; i < records.size(); ++i)
    if (ui::SameText(records[i].kind, "notice")) told_.push_back(com::TextOf(records[i].answer));
  return "";
}

std::string WebSession::Text(const std::string& key, const std::vector<std::string>& values) const {
  std::string text = options_.text ? options_.text(key) : key;
  if (text.empty()) text = key;
  return com::FillBraces(text, values);
}

std::string WebSession::WindowName(const std::string& kind) const {
  const std::string key = "Norv.portal.web.window." + com::AsciiLower(kind);
  const std::string name = Text(key);
  return name == key ? kind : name;
}

std::string WebSession::Caption(const std::string& caption) const {
  return caption.rfind('@', 0) == 0 ? Text(caption.substr(1)) : caption;
}

std::string WebSession::Window(const ui::InteractionLog::Question& q) const {
  const ui::WindowView& v = *q.view;
  const std::string kind = com::AsciiLower(q.kind);
  const std::string cmd = AnswerCommand(q.kind);
  std::string out = "<div class=\"title\">" + HtmlEscape(Text("Norv.portal.web.window." + kind)) +
                    (v.title.empty() ? "" : ": " + HtmlEscape(Caption(v.title))) + "</div>";
  // How the page turns the window into its command: key=value words, one value, or picked rows.
  const char* style = !v.rows.empty() || v.pickRows ? "rows"
                      : kind == "savefile"                 ? "file"
                      : kind == "filedialog"               ? "value"
                                                           : "pairs";
  // OK with nothing picked says what to do: the vouchers to tick, or the row to choose.
  const bool vouchers = kind == "voucher";
  out += "<form class=\"window\" data-answer=\"" + HtmlEscape(cmd) + "\" data-style=\"" + style + "\"" +
         (v.pickRows ? "" : " data-all=\"*\"") +
         (v.pickRows ? " data-none=\"" + HtmlEscape(Text(vouchers ? "Norv.portal.web.pickvouchers" : "Norv.portal.web.pickrow")) + "\""
                     : std::string()) +
         "><div class=\"fields\">";
  // A list to pick from is searched by code or name; a code typed there is an answer too. What was
  // typed before the list opened stands there, searched.
  if (v.pickRows && !vouchers)
    out += "<input class=\"search\" type=\"search\" placeholder=\"" + HtmlEscape(Text("Norv.portal.web.search")) + "\" value=\"" +
           HtmlEscape(v.search) + "\">";
  for (const auto& f : v.fields) {
    out += "<label class=\"field\"><span>" + HtmlEscape(Caption(f.caption)) + "</span>";
    auto input = [&](const std::string& value, const char* part) {
      const std::string attrs = " data-key=\"" + HtmlEscape(f.key) + "\"" + (part ? std::string(" data-part=\"") + part + "\"" : "");
      if (f.choices.empty() && !f.list) return "<input" + attrs + " value=\"" + HtmlEscape(value) + "\">";
      // A file's format is one of those offered; elsewhere a list may be left empty.
      std::string select = "<select" + attrs + ">" + (kind == "savefile" ? "" : "<option value=\"\"></option>");
      for (size_t i = 0; i < f.choices.size(); ++i) {
        const std::string shown = i < f.choiceCaptions.size() ? Caption(f.choiceCaptions[i]) : f.choices[i];
        select += "<option value=\"" + HtmlEscape(f.choices[i]) + "\"" + (f.choices[i] == value ? " selected" : "") + ">" +
                  HtmlEscape(shown) + "</option>";
      }
      return select + "</select>";
    };
    if (f.range)
      out += input(f.value, "lo") + "<span class=\"to\">" + HtmlEscape(Text("Norv.portal.web.to")) + "</span>" + input(f.value2, "hi");
    else
      out += input(f.value, nullptr);
    out += "</label>";
  }
  out += "</div>";
  if (!v.columns.empty()) {
    out += "<div class=\"rows\"><table><tr>";
    if (v.pickRows) out += "<th></th>";
    for (const auto& c : v.columns) out += "<th>" + HtmlEscape(c) + "</th>";
    out += "</tr>";
    std::string previous;
    for (size_t r = 0; r < v.rows.size(); ++r) {
      const auto& row = v.rows[r];
      const std::string code = row.empty() ? "" : row[0];
      out += "<tr data-r=\"" + std::to_string(r + 1) + "\"" + (v.pickRows ? " data-code=\"" + HtmlEscape(code) + "\"" : std::string()) + ">";
      if (v.pickRows) {
        // A row is picked by its first column (a click anywhere on it); lines of one voucher are
        // picked together, and every voucher shown is ticked to begin with.
        const bool first = r == 0 || code != previous;
        out += "<td>";
        if (first)
          out += std::string("<input type=\"") + (v.multi ? "checkbox" : "radio") + "\" name=\"pick\" value=\"" +
                 HtmlEscape(code) + "\"" + (vouchers ? " checked" : "") + ">";
        out += "</td>";
      }
      previous = code;
      for (const auto& cell : row) out += "<td>" + HtmlEscape(cell) + "</td>";
      out += "</tr>";
    }
    out += "</table>";
    if (v.moreRows > 0) out += "<div class=\"more\">" + HtmlEscape(Text("Norv.portal.web.more", {std::to_string(v.moreRows)})) + "</div>";
    out += "</div>";
  }
  out += "<div class=\"buttons\"><button type=\"submit\">" + HtmlEscape(Text("Norv.portal.web.ok")) +
         "</button><button type=\"button\" data-cmd=\"" + HtmlEscape(cmd + " cancel") + "\">" +
         HtmlEscape(Text("Norv.portal.web.cancel")) + "</button></div></form>";
  return out;
}

std::string WebSession::Question(const ui::InteractionLog::Question& q) {
  std::string out = "<div class=\"overlay\"><div class=\"dialog\" data-kind=\"" + HtmlEscape(q.kind) + "\">";
  if (com::AsciiLower(q.kind) == "msgbox") {
    std::string prompt = HtmlEscape(q.prompt);
    for (size_t at = 0; (at = prompt.find('\n', at)) != std::string::npos; at += 4) prompt.replace(at, 1, "<br>");
    // A title the module pads with blanks shows trimmed.
    out += "<div class=\"title\">" + HtmlEscape(com::TrimSpace(q.target)) + "</div><div class=\"prompt\">" + prompt +
           "</div><div class=\"buttons\">";
    // The buttons speak the login's language; the answer is the script's word for the button.
    for (int b : ui::MessageBoxButtons(q.flags))
      out += "<button data-cmd=\"answer " + std::string(kButtonNames[b]) + "\"" +
             (b == ui::MessageBoxDefault(q.flags) ? " class=\"default\"" : "") + ">" +
             HtmlEscape(Text(kButtonKeys[b])) + "</button>";
    return out + "</div></div></div>";
  }
  if (q.view) return out + Window(q) + "</div></div>";
  const std::string cmd = AnswerCommand(q.kind);
  const std::string kind = com::AsciiLower(q.kind);
  const std::string hint = Text(kind == "filter" ? "Norv.portal.web.hint.filter"
                                : kind == "refer" ? "Norv.portal.web.hint.refer"
                                                  : "Norv.portal.web.hint.other");
  out += "<div class=\"title\">" + HtmlEscape(WindowName(q.kind) + (q.target.empty() ? "" : ": " + q.target)) + "</div>";
  out += "<form class=\"answer\" data-set=\"" + HtmlEscape(cmd) + "\"><input name=\"value\" placeholder=\"" + HtmlEscape(hint) +
         "\" autofocus><div class=\"buttons\"><button type=\"submit\">" + HtmlEscape(Text("Norv.portal.web.ok")) +
         "</button><button type=\"button\" data-cmd=\"" + HtmlEscape(cmd + " cancel") + "\">" +
         HtmlEscape(Text("Norv.portal.web.cancel")) + "</button></div></form>";
  return out + "</div></div>";
}

std::string WebSession::Menu() const {
  const auto& codes = session_.MenuCodes();
  std::string out = "<nav class=\"menu\">";
  std::vector<std::string> listed;
  auto entry = [&](const std::string& code) {
    listed.push_back(code);
    const auto caption = options_.menuCaptions.find(code);
    std::string item = "<button data-cmd=\"menu " + HtmlEscape(code) + "\"><span class=\"code\">" + HtmlEscape(code) + "</span>";
    if (caption != options_.menuCaptions.end()) item += " <span class=\"caption\">" + HtmlEscape(caption->second) + "</span>";
    return item + "</button>";
  };
  auto group = [&](const char* key, const std::string& items) {
    if (!items.empty()) out += "<div class=\"group\"><div class=\"head\">" + HtmlEscape(Text(key)) + "</div>" + items + "</div>";
  };
  for (const auto& g : kMenuGroups) {
    std::string items;
    for (const auto& code : g.codes)
      if (std::find(codes.begin(), codes.end(), code) != codes.end()) items += entry(code);
    group(g.key, items);
  }
  std::string others;
  for (const auto& code : codes)
    if (std::find(listed.begin(), listed.end(), code) == listed.end()) others += entry(code);
  group("Norv.portal.web.menu.other", others);
  return out + "</nav>";
}

std::string WebSession::Download(size_t job, const OutputFile& file) const {
  return "<a href=\"download?job=" + std::to_string(job) + "&amp;token=" + token_ + "\" download=\"" +
         HtmlEscape(file.file.filename().string()) + "\" data-type=\"" + HtmlEscape(file.type) + "\">";
}

std::string WebSession::Written() const {
  const auto jobs = OutputFiles();
  if (fresh_.first >= fresh_.second || fresh_.second > jobs.size()) return "";
  std::string out = "<div class=\"written\" role=\"status\" data-jobs=\"" + std::to_string(fresh_.first) + "-" +
                    std::to_string(fresh_.second) + "\">";
  for (size_t i = fresh_.first; i < fresh_.second; ++i)
    out += "<div>" + HtmlEscape(Text("Norv.portal.web.written", {jobs[i].file.filename().string()})) + " " + Download(i, jobs[i]) +
           HtmlEscape(Text("Norv.portal.web.download")) + "</a></div>";
  return out + "<button type=\"button\" class=\"dismiss\" data-dismiss title=\"" + HtmlEscape(Text("Norv.portal.web.close")) +
         "\">&times;</button></div>";
}

std::string WebSession::Fragment(const std::string& refusal) {
  {
    std::lock_guard<std::mutex> lock(m_);
    if (ended_) return "<main><p class=\"ended\" data-ended>" + HtmlEscape(Text("Norv.portal.web.ended")) + "</p></main>";
  }
  // Runs while the module's thread is parked: the forms do not change under the render.
  std::string out = "<header><b>" + HtmlEscape(options_.banner) + "</b>" +
                    "<a href=\"transcript.cas?token=" + token_ + "\" download=\"session.cas\">" +
                    HtmlEscape(Text("Norv.portal.web.script")) + "</a>" + "<button data-quit>" +
                    HtmlEscape(Text("Norv.portal.web.quit")) + "</button></header>" + Menu() + "<main>";
  std::vector<ui::Form*> modal;
  {
    std::lock_guard<std::mutex> lock(m_);
    modal = modalForms_;
  }
  auto isModal = [&](ui::Form* f) { return std::find(modal.begin(), modal.end(), f) != modal.end(); };
  ui::Form* front = nullptr;
  out += Written();
  out += "<div class=\"forms\">";
  for (ui::Form* f : ui::LoadedForms()) {
    if (!f->Visible() || isModal(f)) continue;
    front = f;
  }
  for (ui::Form* f : ui::LoadedForms()) {
    if (!f->Visible() || isModal(f)) continue;
    out += std::string("<span class=\"open") + (f == front ? " front" : "") + "\">" + HtmlEscape(f->Caption().empty() ? f->Name() : f->Caption()) +
           " <button data-cmd=\"close " + HtmlEscape(ui::CommandWord(f->Name())) + "\" title=\"" +
           HtmlEscape(Text("Norv.portal.web.close")) + "\">&times;</button></span>";
  }
  out += "</div>";
  if (!refusal.empty()) out += "<div class=\"refused\">" + HtmlEscape(refusal) + "</div>";
  {
    std::lock_guard<std::mutex> lock(m_);
    for (const auto& t : told_) out += "<div class=\"notice\" role=\"status\">" + HtmlEscape(t) + "</div>";
  }
  // A form wider than the window scrolls in a view of its own, its scroll bar right below it.
  if (front) out += "<div class=\"view\">" + ui::RenderHtml(*front) + "</div>";
  std::vector<ui::InteractionLog::Question> asking;
  {
    std::lock_guard<std::mutex> lock(m_);
    asking = asking_;
  }
  if (!asking.empty()) {
    const auto& q = asking.back();
    if (com::AsciiLower(q.kind) == "modal" && !modal.empty())
      out += "<div class=\"overlay\">" + ui::RenderHtml(*modal.back()) + "</div>";
    else if (com::AsciiLower(q.kind) != "modal")
      out += Question(q);
  }
  out += "<form class=\"command\" data-set=\"\"><input name=\"value\" placeholder=\"" + HtmlEscape(Text("Norv.portal.web.command")) +
         "\"></form>";
  out += "<pre class=\"output\">" + HtmlEscape(output_) + "</pre>";
  const auto jobs = OutputFiles();
  if (!jobs.empty()) {
    out += "<div class=\"downloads\"><div class=\"head\">" + HtmlEscape(Text("Norv.portal.web.outputs")) + "</div>";
    // Each file by what wrote it (print, preview, export) and its title or name.
    for (size_t i = 0; i < jobs.size(); ++i)
      out += Download(i, jobs[i]) +
             HtmlEscape(Text("Norv.portal.web.job." + jobs[i].kind, {jobs[i].title.empty() ? jobs[i].file.filename().string() : jobs[i].title})) +
             "</a>";
    out += "</div>";
  }
  return out + "</main>";
}

std::string WebSession::Page(const std::string& nonce) {
  // The script's settings: the session's token and the page's own texts in the login's language.
  // OK and Cancel name a dialog's buttons that Enter and Esc press.
  const std::string settings = "const PAGE={token:" + JsonString(token_) + ",refused:" + JsonString(Text("Norv.portal.web.refused")) +
                               ",ok:" + JsonString(Text("Norv.portal.web.ok")) + ",cancel:" + JsonString(Text("Norv.portal.web.cancel")) +
                               ",quit:{title:" + JsonString(Text("Norv.portal.web.quit")) + ",ask:" +
                               JsonString(Text("Norv.portal.web.quit.ask")) + ",yes:" + JsonString(Text("Norv.portal.web.button.yes")) +
                               ",no:" + JsonString(Text("Norv.portal.web.button.no")) + "}};\n";
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>caportal</title><style>" + std::string(page::Style()) +
         "</style></head><body><div id=\"app\">" + Fragment("") + "</div><script nonce=\"" + nonce + "\">" + settings +
         std::string(ui::FitScript()) + std::string(page::Commands()) + std::string(page::Script()) + "</script></body></html>";
}

std::string WebSession::Transcript() {
  std::string out =
      "#! " + options_.login + "\n"
      "# The commands of a session in the browser; answers and modal blocks stand before the command that\n"
      "# asked for them. Replay: caportal --db DIR --script FILE\n";
  for (const auto& l : script_) out += l + "\n";
  return out;
}

void WebSession::Routes(httplib::Server& server) {
  server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Loopback only, and only with the session's token.
    if (req.remote_addr.rfind("127.", 0) != 0 && req.remote_addr != "::1") {
      res.status = 403;
      res.set_content("refused: not from this machine", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A page of another name (a rebinding of some name to this address) shares nothing with the
    // portal's own: only its two names are answered, and a change comes only from its own page.
    if (!OwnName(req.get_header_value("Host"))) {
      res.status = 403;
      res.set_content("refused: not addressed to this portal", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.method != "GET" && req.method != "HEAD" && req.has_header("Origin") &&
        !OwnOrigin(req.get_header_value("Origin"))) {
      res.status = 403;
      res.set_content("refused: sent from another site", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    // A body is refused by its announced length, before any of it is read; one without a length
    // would have to be read to be measured.
    if (req.has_header("Transfer-Encoding")) {
      res.status = 411;
      res.set_content("refused: a body needs its length", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    if (req.has_header("Content-Length")) {
      const std::string length = req.get_header_value("Content-Length");
      if (length.empty() || length.size() > 12 || length.find_first_not_of("0123456789") != std::string::npos ||
          std::stoull(length) > kBodyLimit) {
        res.status = 413;
        res.set_content("refused: a command is one line", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (!Authorized(req)) {
      res.status = 403;
      res.set_content("refused: the session token is missing or wrong", "text/plain");
      return httplib::Server::HandlerResponse::Handled;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Frame-Options", "DENY");
    res.set_header("X-Content-Type-Options", "nosniff");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto locked = [this](auto body) {
    return [this, body](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> one(requests_);
      body(req, res);
    };
  };
  server.Get("/", locked([this](const httplib::Request&, httplib::Response& res) {
    {
      std::unique_lock<std::mutex> lock(m_);
      WaitParked(lock);
    }
    const std::string nonce = NewToken();
    const std::string page = Page(nonce);
    res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; script-src 'nonce-" + nonce +
                                                  "'; connect-src 'self'; form-action 'none'; base-uri 'none'");
    res.set_content(page, "text/html; charset=utf-8");
  }));
  server.Get("/state", locked([this](const httplib::Request&, httplib::Response& res) {
    {
      std::unique_lock<std::mutex> lock(m_);
      WaitParked(lock);
    }
    res.set_content(Fragment(""), "text/html; charset=utf-8");
  }));
  server.Post("/command", locked([this](const httplib::Request& req, httplib::Response& res) {
    std::string refusal = Post(req.body);
    if (!refusal.empty()) res.status = 409;
    {
      std::unique_lock<std::mutex> lock(m_);
      WaitParked(lock);
    }
    res.set_content(Fragment(refusal), "text/html; charset=utf-8");
  }));
  server.Get("/transcript.cas", locked([this](const httplib::Request&, httplib::Response& res) {
    std::unique_lock<std::mutex> lock(m_);
    WaitParked(lock);
    res.set_header("Content-Disposition", "attachment; filename=\"session.cas\"");
    res.set_content(Transcript(), "text/plain; charset=utf-8");
  }));
  server.Get("/download", locked([](const httplib::Request& req, httplib::Response& res) {
    const auto jobs = OutputFiles();
    size_t i = 0;
    try {
      i = std::stoul(req.get_param_value("job"));
    } catch (const std::exception&) {
      i = jobs.size();
    }
    std::ifstream in(i < jobs.size() ? jobs[i].file : std::filesystem::path(), std::ios::binary);
    if (!in) {
      res.status = 404;
      res.set_content("no such output", "text/plain");
      return;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_header("Content-Disposition", Attachment(jobs[i].file.filename().string()));
    res.set_content(bytes.str(), jobs[i].type);
  }));
  // The quit runs in the session as its command: each open form asks over the page what its close
  // asks, and one that stays open keeps the portal; the page is drawn as the quit left it.
  server.Post("/quit", locked([this](const httplib::Request&, httplib::Response& res) {
    std::string refusal = Post("quit", true);
    if (!refusal.empty()) res.status = 409;
    {
      std::unique_lock<std::mutex> lock(m_);
      WaitParked(lock);
    }
    res.set_content(Fragment(refusal), "text/html; charset=utf-8");
  }));
}

int WebSession::Run() {
  GuardedServer server(token_);
  Routes(server);
  // The port is this portal's alone: a second listener on it (SO_REUSEPORT, which the library
  // sets by default) would be handed part of the connections, the page's commands among them.
  // SO_REUSEADDR stays, so that a portal can start again on the port of one that just ended; the
  // kernel still refuses it a port another socket listens on.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const char* host = "127.0.0.1";
  int port = options_.port;
  errno = 0;
  bool bound = port == 0 ? (port = server.bind_to_any_port(host)) > 0 : server.bind_to_port(host, port);
  if (!bound) {
    const int why = errno;
    const std::string at = std::string(host) + ":" + std::to_string(options_.port);
    std::cerr << "caportal: "
              << (why == EADDRINUSE ? Text("Norv.portal.web.port.taken", {at})
                                    : Text("Norv.portal.web.port.refused", {at, std::strerror(why)}))
              << "\n";
    return 1;
  }
  port_ = port;
  server.WidenBacklog();
  std::thread listener([&] { server.listen_after_bind(); });
  std::cout << "The portal is at http://" << host << ":" << port << "/?token=" << token_ << std::endl;

  ui::Interactions().SetAsker([this](const ui::InteractionLog::Question& q) { Ask(q); });
  frames_.emplace_back();
  const size_t seen = ui::Interactions().Records().size();
  session_.EnsureStarted();
  {
    // What start-up told without asking (the functions a session that ended held) stays shown
    // until the first gesture.
    std::lock_guard<std::mutex> lock(m_);
    const auto& records = ui::Interactions().Records();
    for (size_t i = seen; i < records.size(); ++i)
      if (ui::SameText(records[i].kind, "notice")) told_.push_back(com::TextOf(records[i].answer));
  }
  auto pre = std::move(frames_.back());
  frames_.pop_back();
  if (!pre.empty()) {
    script_ = pre;
    script_.push_back("start");
  }
  if (session_.Fatal()) std::cout << "start-up failed; the page shows why until it quits" << std::endl;
  {
    // What start-up printed is the page's first output, unless the page answered a question of
    // start-up: then it is that answer's output, which the answer takes.
    std::lock_guard<std::mutex> lock(m_);
    if (!posted_) output_ = Tee().Take();
  }
  while (auto line = NextCommand()) {
    frames_.emplace_back();
    const bool goOn = session_.Execute(*line);
    auto lines = std::move(frames_.back());
    frames_.pop_back();
    script_.insert(script_.end(), lines.begin(), lines.end());
    AddLine(script_, *line);
    if (!goOn) break;
  }
  {
    std::lock_guard<std::mutex> lock(m_);
    stopping_ = ended_ = true;
  }
  cv_.notify_all();
  ui::Interactions().SetAsker(nullptr);
  server.stop();
  listener.join();
  return session_.Fatal() ? 1 : 0;
}

}  // namespace

std::ostream& WebTranscript() {
  static std::ostream out(&Tee());
  return out;
}

int RunWeb(Session& session, const WebOptions& options) {
  WebSession web(session, options);
  return web.Run();
}

}  // namespace caportal

// The entries caportal looks up when it loads this library for --web (see WebEntries in web.h).
extern "C" {
std::ostream* caportal_web_transcript() { return &caportal::WebTranscript(); }
int caportal_run_web(caportal::Session* session, const caportal::WebOptions* options) {
  return caportal::RunWeb(*session, *options);
}
}
