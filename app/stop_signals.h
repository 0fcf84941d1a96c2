#pragma once
// SIGTERM, SIGINT and SIGHUP end a headless run as closing the window ends the windowed game: the
// game quits at the end of its frame (the store committed) and the run returns, instead of the
// process dying with the last second of writes unsaved.
#include <istream>
#include <memory>
#include <streambuf>
#include <string>

namespace engine {
class World;
}

namespace app {

// Notes the three signals from now on (the first one wins); one that is ignored stays ignored.
void catch_stop_signals();
// The signal that came, or 0.
int stop_signal();

// Makes the world quit at the end of the first frame after a signal.
void quit_on_stop_signal(engine::World& world);

// Standard input a line at a time, ending as soon as a signal comes, even while it waits for input.
class StopAwareInput : public std::streambuf {
 public:
  explicit StopAwareInput(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override;

 private:
  int fd_;
  std::string pending_;  // read but not yet handed out
  std::string line_;     // handed out
  bool at_end_ = false;
};

}  // namespace app
