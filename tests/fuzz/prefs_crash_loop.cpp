// The store's crash loop: a child writes, deletes and saves in a loop and is killed (SIGKILL) at a
// random moment; the parent then reopens the store and checks that it holds exactly what the
// child had saved, every value intact. Values run up to 1 MB. Runs for SECONDS.
//   prefs_crash_loop SECONDS [SCRATCH_DIR [SEED]]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/prefs/prefs_store.h"
#include "tests/prefs/save_reports.h"

namespace {

using engine::PrefsStore;
using Model = std::map<std::string, PrefsStore::Value>;

struct SplitMix {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t n) { return next() % n; }
};

// One write or delete (no value).
struct Op {
  std::string key;
  std::optional<PrefsStore::Value> value;
};

std::string bytes_of(SplitMix& rng, std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; i += 8) {
    const std::uint64_t v = rng.next();
    for (std::size_t j = 0; j < 8 && i + j < size; ++j) out[i + j] = static_cast<char>(v >> (8 * j));
  }
  return out;
}

// The batch of operations between two saves; the child and the parent draw the same ones.
std::vector<Op> next_batch(SplitMix& rng) {
  std::vector<Op> ops(1 + rng.below(8));
  for (Op& op : ops) {
    op.key = "k" + std::to_string(rng.below(48));
    const std::uint64_t what = rng.below(100);
    if (what < 30) continue;  // a delete
    if (what < 55) {
      op.value = static_cast<std::int32_t>(rng.next());
    } else if (what < 75) {
      op.value = static_cast<float>(static_cast<double>(rng.below(2000000)) / 7.0 - 100000.0);
    } else {
      const std::uint64_t size_class = rng.below(100);
      const std::size_t size = size_class < 90   ? rng.below(200)
                               : size_class < 98 ? rng.below(64 * 1024)
                                                 : rng.below(1024 * 1024 + 1);
      op.value = bytes_of(rng, size);
    }
  }
  return ops;
}

void apply_batch(Model& model, const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    if (op.value) model[op.key] = *op.value;
    else model.erase(op.key);
  }
}

// The child: saves batch after batch and reports the number of each once it is saved.
[[noreturn]] void write_until_killed(const std::filesystem::path& file, std::uint64_t seed, int report_fd) {
  engine::log::set_echo(false);
  auto store = PrefsStore::open(file);
  SplitMix rng{seed};
  for (std::int32_t batch = 0;; ++batch) {
    for (const Op& op : next_batch(rng)) {
      if (!op.value) {
        store->delete_key(op.key);
      } else if (const auto* i = std::get_if<std::int32_t>(&*op.value)) {
        store->set_int(op.key, *i);
      } else if (const auto* f = std::get_if<float>(&*op.value)) {
        store->set_float(op.key, *f);
      } else {
        store->set_string(op.key, std::get<std::string>(*op.value));
      }
    }
    if (!store->save()) _exit(3);
    if (write(report_fd, &batch, sizeof batch) != sizeof batch) _exit(4);
  }
}

std::string describe(const Model& expected, const std::vector<PrefsStore::Entry>& found) {
  std::string out = "expected " + std::to_string(expected.size()) + " keys, found " + std::to_string(found.size());
  for (const auto& e : found) {
    const auto it = expected.find(e.key);
    if (it == expected.end()) out += "; " + e.key + " should be gone";
    else if (!(it->second == e.value)) out += "; " + e.key + " differs";
  }
  for (const auto& [key, value] : expected) {
    bool seen = false;
    for (const auto& e : found) seen = seen || e.key == key;
    if (!seen) out += "; " + key + " is missing";
  }
  return out;
}

bool same(const Model& model, const std::vector<PrefsStore::Entry>& found) {
  if (model.size() != found.size()) return false;
  auto it = model.begin();
  for (const auto& e : found) {
    if (it->first != e.key || !(it->second == e.value)) return false;
    ++it;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: prefs_crash_loop SECONDS [SCRATCH_DIR [SEED]]\n");
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const std::filesystem::path dir =
      argc > 2 ? std::filesystem::path(argv[2])
               : std::filesystem::temp_directory_path() / ("citydrive-crash-loop-" + std::to_string(getpid()));
  const std::uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : std::random_device{}();
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto file = dir / "prefs.sqlite";
  std::printf("prefs crash loop: %.0f s in %s, seed %llu\n", seconds, dir.c_str(), static_cast<unsigned long long>(seed));
  std::fflush(stdout);

  SplitMix rounds{seed};
  Model saved;  // what the store held after the last round, as checked
  long long round = 0, batches_checked = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  engine::log::set_echo(false);
  while (std::chrono::steady_clock::now() < deadline) {
    ++round;
    // Now and then from nothing, so that kills also land while a new store is being made.
    if (rounds.below(20) == 0) {
      for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
      saved.clear();
    }
    const std::uint64_t child_seed = rounds.next();
    // Most kills land within a few saves; some let the child run longer.
    const int kill_after_us = static_cast<int>(rounds.below(100) < 80 ? rounds.below(30000) : rounds.below(300000));
    int fds[2];
    if (pipe(fds) != 0) return 2;
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) {
      close(fds[0]);
      write_until_killed(file, child_seed, fds[1]);
    }
    close(fds[1]);
    std::int32_t last_saved = -1;
    const auto kill_at = std::chrono::steady_clock::now() + std::chrono::microseconds(kill_after_us);
    while (std::chrono::steady_clock::now() < kill_at) prefs_test::read_save_reports(fds[0], 1, last_saved);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (prefs_test::read_save_reports(fds[0], 0, last_saved)) {
    }
    close(fds[0]);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
      std::fprintf(stderr, "round %lld: the writer stopped by itself (status %d)\n", round,
                   WIFEXITED(status) ? WEXITSTATUS(status) : -1);
      return 1;
    }

    engine::log::clear_capture();
    std::vector<PrefsStore::Entry> found;
    {
      auto store = PrefsStore::open(file);
      found = store->list();
      if (!store->persistent()) {
        std::fprintf(stderr, "round %lld: the store did not reopen as a file\n", round);
        return 1;
      }
    }
    for (const auto& line : engine::log::captured()) {
      std::fprintf(stderr, "round %lld: reopening logged: %s\n", round, line.c_str());
      return 1;
    }
    // The kill may land between a save and its report: then one batch more is there, never fewer.
    SplitMix replay{child_seed};
    Model expected = saved;
    for (std::int32_t b = 0; b <= last_saved; ++b) apply_batch(expected, next_batch(replay));
    if (!same(expected, found)) {
      apply_batch(expected, next_batch(replay));
      if (!same(expected, found)) {
        std::fprintf(stderr, "round %lld (seed %llu): after save %d the store is not what was saved: %s\n", round,
                     static_cast<unsigned long long>(seed), last_saved, describe(expected, found).c_str());
        return 1;
      }
    }
    saved = std::move(expected);
    batches_checked += last_saved + 1;
  }
  std::printf("prefs crash loop: %lld kills, %lld saves checked, %zu keys at the end, no value lost or damaged\n", round,
              batches_checked, saved.size());
  std::filesystem::remove_all(dir);
  return 0;
}
