// Sounds by name, as the libraries above add them, and the WAV writer.
#include "engine/gen/sound.h"

#include <cstdio>
#include <functional>
#include <map>

#include "engine/base/log.h"

namespace engine::gen {

namespace {

struct SoundTable {
  std::map<std::string, std::function<Sound()>, std::less<>> makers;
  std::vector<std::string> names;
};

SoundTable& table() {
  static SoundTable t;
  return t;
}

}  // namespace

bool write_wav(const Sound& sound, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    log::warning("wav {}: cannot be written", path);
    return false;
  }
  // Writes the low byte first by shifting, as WAV needs, whatever the byte order of the machine.
  auto u32 = [&](uint32_t v) {
    uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                    static_cast<uint8_t>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [&](uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  const uint32_t data = static_cast<uint32_t>(sound.samples.size() * 2);
  const auto channels = static_cast<uint16_t>(sound.channels);
  std::fwrite("RIFF", 1, 4, f);
  // The size counts what follows this field: 36 bytes of header plus the samples. 44100 mono
  // samples make 88200 bytes of data, so 88236 goes here.
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(channels);
  u32(static_cast<uint32_t>(sound.sample_rate));
  u32(static_cast<uint32_t>(sound.sample_rate) * channels * 2);
  u16(static_cast<uint16_t>(channels * 2));
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  for (int16_t s : sound.samples) u16(static_cast<uint16_t>(s));
  bool ok = std::ferror(f) == 0;
  // fclose stands first so that the file is closed even after an earlier error; it also flushes,
  // so a full disk may show only here.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) log::warning("wav {}: write failed", path);
  return ok;
}

void add_sound(std::string_view name, std::function<Sound()> make) {
  SoundTable& t = table();
  auto [it, fresh] = t.makers.insert_or_assign(std::string(name), std::move(make));
  // Only a new name is listed: a replaced sound keeps its place and appears once.
  if (fresh) t.names.push_back(it->first);
}

const std::vector<std::string>& sound_names() { return table().names; }

// Runs the maker on each call; nothing is cached here.
std::optional<Sound> sound_by_name(std::string_view name) {
  auto it = table().makers.find(name);
  if (it == table().makers.end()) return std::nullopt;
  return it->second();
}

}  // namespace engine::gen
