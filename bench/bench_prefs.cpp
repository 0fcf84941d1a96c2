// The preferences store in a frame: the game writes a handful of keys and reads a few strings every
// frame, and the position memory saves its seven floats whenever the car moved.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/base/log.h"
#include "engine/prefs/prefs_store.h"

namespace {

// A store in a fresh file next to the build, on the same disk as a player's data folder would be.
class BenchStore {
 public:
  BenchStore() {
    dir_ = std::filesystem::current_path() / ("bench-prefs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir_);
    engine::log::set_echo(false);
    store = engine::PrefsStore::open(dir_ / "prefs.sqlite");
    store->set_string("PlayerName", "Ann Lee");
    store->set_string("LastRewarded", "638448066150000000");
    store->save();
  }
  ~BenchStore() {
    store.reset();
    std::filesystem::remove_all(dir_);
  }
  std::unique_ptr<engine::PrefsStore> store;

 private:
  std::filesystem::path dir_;
};

void BM_FrameWrites(benchmark::State& state) {
  BenchStore bench;
  engine::PrefsStore& prefs = *bench.store;
  float t = 0.0f;
  std::int32_t score = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    t += 0.016f;
    prefs.set_float("LastPositionX", t);
    prefs.set_float("LastPositionY", 0.5f * t);
    prefs.set_float("LastPositionZ", -t);
    prefs.set_float("LastRotationW", 1.0f - t);
    prefs.set_int("TotalScore", ++score);
    std::string name = prefs.get_string("PlayerName");
    std::string last = prefs.get_string("LastRewarded", "0");
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(last);
  }
}
BENCHMARK(BM_FrameWrites);

void BM_SaveSevenFloats(benchmark::State& state) {
  BenchStore bench;
  engine::PrefsStore& prefs = *bench.store;
  static const char* const keys[] = {"LastPositionX", "LastPositionY", "LastPositionZ", "LastRotationX",
                                     "LastRotationY", "LastRotationZ", "LastRotationW"};
  float t = 0.0f;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    t += 0.016f;
    for (const char* key : keys) prefs.set_float(key, t);
    if (!prefs.save()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveSevenFloats);

// Start-up: opening a player's store of 200 keys, with the checks that it is ours, sound and free.
void BM_OpenStore(benchmark::State& state) {
  BenchStore bench;
  for (int i = 0; i < 200; ++i) bench.store->set_int("key" + std::to_string(i), i);
  bench.store->save();
  const std::filesystem::path file = bench.store->file();
  bench.store.reset();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    auto store = engine::PrefsStore::open(file);
    if (store->list().size() != 202) state.SkipWithError("the store did not load");
  }
}
BENCHMARK(BM_OpenStore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
