/*
 * Writes a 44-byte header and then the samples. The sizes are worked out from the sample count
 * first, so the file is written front to back without seeking.
 */
#include "app/WavFile.h"

#include <cmath>
#include <cstdio>

namespace app {

bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int channels,
              std::uint32_t sampleRate) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const auto ch = static_cast<std::uint16_t>(channels);
  const auto blockBytes = static_cast<std::uint16_t>(ch * 2);
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  // The 36 bytes are the header after this field: 4 + 24 + 8. With 100 samples this writes 236.
  u32(36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);  // PCM
  u16(ch);
  u32(sampleRate);
  u32(sampleRate * blockBytes);
  u16(blockBytes);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (float x : samples) {
    const float c = x < -1.f ? -1.f : (x > 1.f ? 1.f : x);
    const auto v = static_cast<std::int16_t>(std::lround(c * 32767.f));
    std::fwrite(&v, 2, 1, f);
  }
  const bool wrote = !std::ferror(f);
  // fclose flushes the last buffered bytes and can itself fail, so its result counts too.
  return std::fclose(f) == 0 && wrote;
}

}  // namespace app
