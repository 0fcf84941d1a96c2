// Loading a 5,000-object scene file (about 2 MB): the YAML tree alone by each reader, the whole
// check, building a checked scene, and a first load (read, check and build) as the game does it.
//   build/release/bench/bench_scene_load
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/log.h"
#include "engine/scenefile/scene_file.h"
#include "engine/scenefile/yaml_tree.h"

namespace {

class BenchTarget : public engine::Component {
 public:
  int hits = 0;
  void hit() { ++hits; }
  void count(int n) { hits += n; }
};

class BenchProp : public engine::Component {
 public:
  int index = 0;
  float weight = 1;
  std::string label;
  engine::Color tint;
  engine::Ref<engine::GameObject> anchor;
  engine::Ref<BenchTarget> target;
  engine::EventList onUse;
};

const engine::Registration<BenchTarget> target_type("BenchTarget", [](auto& t) {
  t.handler("hit", &BenchTarget::hit);
  t.handler("count", &BenchTarget::count);
});

const engine::Registration<BenchProp> prop_type("BenchProp", [](auto& t) {
  t.field("index", &BenchProp::index);
  t.field("weight", &BenchProp::weight);
  t.field("label", &BenchProp::label);
  t.field("tint", &BenchProp::tint);
  t.field("anchor", &BenchProp::anchor);
  t.field("target", &BenchProp::target);
  t.field("onUse", &BenchProp::onUse);
});

// `blocks` roots, each with 7 children of 6 children: 50 objects a block. Every object has a
// transform and a BenchProp wired to its block's root (a forward reference for the first one);
// every fifth also carries event bindings.
std::string city_scene(int blocks) {
  std::string out = "# generated city for the scene load benchmark\nobjects:\n";
  int n = 0;
  auto object = [&](int depth, const std::string& name, const std::string& block) {
    std::string pad(static_cast<std::size_t>(depth) * 6, ' ');
    out += fmt::format("{}  - name: {}\n", pad, name);
    out += fmt::format("{}    position: [{}, 0, {}.5]\n", pad, n % 97, n % 13);
    out += fmt::format("{}    rotation: [0, {}, 0]\n", pad, (n * 7) % 360);
    out += fmt::format("{}    components:\n", pad);
    out += fmt::format("{}      - type: BenchProp\n", pad);
    out += fmt::format("{}        index: {}\n", pad, n);
    out += fmt::format("{}        weight: {}.25\n", pad, n % 50);
    out += fmt::format("{}        label: prop number {}\n", pad, n);
    out += fmt::format("{}        tint: [1, 0.5, 0.25, 1]\n", pad);
    out += fmt::format("{}        anchor: /{}\n", pad, block);
    out += fmt::format("{}        target: /{}\n", pad, block);
    if (n % 5 == 0) {
      out += fmt::format("{}        onUse:\n", pad);
      out += fmt::format("{}          - {{target: /{}, component: BenchTarget, handler: count, arg: {}}}\n", pad, block, n);
      out += fmt::format("{}          - {{target: /{}, handler: SetActive, arg: true}}\n", pad, block);
    }
    if (depth == 0) out += fmt::format("{}      - type: BenchTarget\n", pad);
    ++n;
  };
  for (int b = 0; b < blocks; ++b) {
    const std::string block = fmt::format("Block{}", b);
    object(0, block, block);
    out += "    children:\n";
    for (int s = 0; s < 7; ++s) {
      object(1, fmt::format("Street{}", s), block);
      out += "          children:\n";
      for (int p = 0; p < 6; ++p) object(2, fmt::format("Prop{}", p), block);
    }
  }
  return out;
}

const std::string& scene_text() {
  static const std::string text = city_scene(100);  // 5,000 objects
  return text;
}

// The YAML tree alone, by the quick reader that plain scene files take, and by yaml-cpp.
void BM_QuickReader(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    engine::scenefile::detail::YamlDoc doc;
    if (!engine::scenefile::detail::parse_yaml_fast(text, doc)) state.SkipWithError("left to yaml-cpp");
    benchmark::DoNotOptimize(doc.nodes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_QuickReader)->Unit(benchmark::kMillisecond);

void BM_YamlCppReader(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    engine::scenefile::detail::YamlDoc doc;
    std::vector<engine::scenefile::detail::YamlError> errors;
    engine::scenefile::detail::parse_yaml_cpp(text, doc, errors);
    benchmark::DoNotOptimize(doc.nodes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_YamlCppReader)->Unit(benchmark::kMillisecond);

void BM_ParseAndCheck(benchmark::State& state) {
  const std::string& text = scene_text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    std::vector<std::string> errors;
    auto scene = engine::scenefile::parse(text, "city.yaml", errors);
    if (!scene) state.SkipWithError(errors.empty() ? "no scene" : errors.front().c_str());
    benchmark::DoNotOptimize(scene.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndCheck)->Unit(benchmark::kMillisecond);

// A cached scene built again (a scene loaded a second time); the world's teardown is not timed.
void BM_BuildCached(benchmark::State& state) {
  std::vector<std::string> errors;
  auto scene = engine::scenefile::parse(scene_text(), "city.yaml", errors);
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    auto world = std::make_unique<engine::World>();
    engine::scenefile::build(*world, *scene);
    state.PauseTiming();
    if (world->object_count() != 5000) state.SkipWithError("wrong object count");
    world.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildCached)->Unit(benchmark::kMillisecond);

// The first load of a scene: parse, check and build.
void BM_FirstLoad(benchmark::State& state) {
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    auto world = std::make_unique<engine::World>();
    std::vector<std::string> errors;
    if (!engine::scenefile::load_into(*world, scene_text(), "city.yaml", errors)) state.SkipWithError("load failed");
    state.PauseTiming();
    world.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = 5000;
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

// The game's way: a new scene file read from disk through the World's loader (fresh cache), the
// file checked and built inside the World's scene load.
void BM_FirstLoadThroughWorld(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / fmt::format("cd_bench_scene_{}", ::getpid());
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "city.yaml") << scene_text();
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark loop idiom
    auto world = std::make_unique<engine::World>();
    world->set_build_order({{"City", "city.yaml", {}}});
    world->set_scene_file_loader(engine::scenefile::make_loader(dir));
    world->load_now(0);
    state.PauseTiming();
    if (world->object_count() != 5000) state.SkipWithError("not loaded");
    world.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FirstLoadThroughWorld)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
