#include "app/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "engine/core/world.h"

namespace app {

namespace {

volatile std::sig_atomic_t received = 0;
// Written by the handler, so that a wait on input wakes up.
int wake_pipe[2] = {-1, -1};

void on_signal(int sig) {
  if (received == 0) received = sig;
  const int saved = errno;
  if (wake_pipe[1] >= 0) [[maybe_unused]] ssize_t n = write(wake_pipe[1], "x", 1);
  errno = saved;
}

class QuitOnStopSignal : public engine::System {
 public:
  explicit QuitOnStopSignal(engine::World& world) : world_(world) {}
  void frame_end() override {
    if (received != 0 && !world_.quitting()) world_.quit();
  }

 private:
  engine::World& world_;
};

}  // namespace

void catch_stop_signals() {
  if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    // A signal ignored from the start stays ignored (nohup, a shell's background job).
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &action, nullptr);
  }
}

int stop_signal() { return received; }

void quit_on_stop_signal(engine::World& world) { world.system<QuitOnStopSignal>(); }

StopAwareInput::int_type StopAwareInput::underflow() {
  // One line at a time, so that a signal between two lines stops the reader at the next one.
  while (!at_end_ && received == 0 && pending_.find('\n') == std::string::npos) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    if (poll(fds, wake_pipe[0] >= 0 ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      at_end_ = true;
      break;
    }
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
    char buf[4096];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) at_end_ = true;
    else pending_.append(buf, static_cast<std::size_t>(n));
  }
  if (received != 0 || pending_.empty()) return traits_type::eof();
  const std::size_t end = pending_.find('\n');
  const std::size_t take = end == std::string::npos ? pending_.size() : end + 1;
  line_.assign(pending_, 0, take);
  pending_.erase(0, take);
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(line_[0]);
}

}  // namespace app
