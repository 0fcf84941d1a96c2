#pragma once
// Timed sequences: C++20 coroutines owned by the component that started them.
//
//   engine::Sequence splash::loadingcll() {
//     co_await engine::wait_seconds(1);
//     sound->set_active(true);
//     co_await engine::wait_seconds(10);
//     engine::load_scene("Loading");
//   }
//
// The steps up to the first wait run inside the call that starts the sequence. A wait of t resumes
// on the first later frame at which at least t has passed (scaled or real time); `next_frame`
// resumes on the next frame. A sequence ends when its owner's object stops being active in the
// hierarchy, is destroyed or its scene is replaced; disabling the component does not end it.
#include <coroutine>
#include <cstdint>
#include <exception>

#include "engine/core/id.h"

namespace engine {

enum class WaitKind : std::uint8_t { none, scaled, real, frame };

class Sequence {
 public:
  struct promise_type {
    WaitKind wait = WaitKind::none;
    double due = 0;                 // time at which the wait is over, on its clock
    std::int64_t wait_frame = 0;    // frame in which the wait began
    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = o.handle_;
      o.handle_ = {};
    }
    return *this;
  }
  ~Sequence() {
    if (handle_) handle_.destroy();
  }
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

// Handle to a started sequence; stale once the sequence ended.
struct SequenceHandle {
  Id id;
  explicit operator bool() const { return static_cast<bool>(id); }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

struct Wait {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

inline Wait wait_seconds(double scaled_seconds) { return {WaitKind::scaled, scaled_seconds}; }
inline Wait wait_realtime(double real_seconds) { return {WaitKind::real, real_seconds}; }
inline Wait next_frame() { return {WaitKind::frame, 0}; }

}  // namespace engine
