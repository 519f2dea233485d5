// Writes one synthesized recipe as a WAV file in the build folder (synth-demo.wav), for a
// developer to listen to, and checks that the file reads back as valid PCM.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace {

using eng::SoundRecipe;
using eng::SynthNote;

// WAV numbers are little-endian, so the low byte goes first whatever the host's byte order: 0x1234
// is stored as 34 12.
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v & 0xff));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
// Copies exactly four characters without a terminator, so the tag must have at least four. That is
// why "fmt " carries a space.
void putTag(std::vector<std::uint8_t>& b, const char* tag) {
  b.insert(b.end(), tag, tag + 4);
}
// Does not check the size, so callers must know that four bytes exist at `at`. Each byte is
// widened before its shift; as a plain int, a top byte above 127 would overflow when shifted by
// 24.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
bool tagAt(const std::vector<std::uint8_t>& b, std::size_t at, const char* tag) {
  return b.size() >= at + 4 && std::memcmp(&b[at], tag, 4) == 0;
}

// 16-bit mono PCM.
std::vector<std::uint8_t> wavOf(const std::vector<float>& samples, int rate) {
  std::vector<std::uint8_t> b;
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  putTag(b, "RIFF");
  // The RIFF size leaves out the first 8 bytes of the file: 44 header bytes plus data, less 8. For
  // 35280 samples, dataBytes is 70560 and this field is 70596.
  put32(b, 36 + dataBytes);
  putTag(b, "WAVE");
  putTag(b, "fmt ");
  // The length of the format block that follows: 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
  put32(b, 16);
  put16(b, 1);  // PCM
  put16(b, 1);  // mono
  put32(b, static_cast<std::uint32_t>(rate));
  put32(b, static_cast<std::uint32_t>(rate) * 2);  // bytes per second
  put16(b, 2);                                     // block align
  put16(b, 16);                                    // bits per sample
  putTag(b, "data");
  put32(b, dataBytes);
  for (float s : samples) {
    // Clamping first keeps the scaled value inside 16 bits. Full scale is symmetric, from -32767
    // to 32767, so taking the absolute value when reading back cannot overflow.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
    put16(b, static_cast<std::uint16_t>(v));
  }
  return b;
}

// A short fanfare: a rising arpeggio on a square lead, a sine bass and a noise hit, twice.
SoundRecipe fanfare() {
  // Rounds start 0.8 s apart. The last lead note starts at 0.36 s and lasts 0.35 s, so it ends at
  // 0.71 s, before the second round begins.
  SoundRecipe r;
  r.sampleRate = 22050;
  r.gain = 0.9f;
  r.repeat = 2;
  r.period = 0.8f;
  r.duration = 1.6f;  // a little silence after the second round
  const float hz[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  for (int i = 0; i < 4; ++i) {
    SynthNote n;
    n.wave = SynthNote::Wave::Square;
    n.duty = 0.25f;
    n.start = 0.12f * static_cast<float>(i);
    n.duration = i == 3 ? 0.35f : 0.12f;
    n.startHz = n.endHz = hz[i];
    n.volume = 0.35f;
    n.vibratoHz = i == 3 ? 6.f : 0.f;
    n.vibratoDepth = i == 3 ? 0.3f : 0.f;
    r.notes.push_back(n);
  }
  SynthNote bass;
  bass.duration = 0.7f;
  bass.startHz = 130.81f;
  bass.endHz = 98.f;
  bass.volume = 0.5f;
  bass.release = 0.2f;
  r.notes.push_back(bass);
  SynthNote hit;
  hit.wave = SynthNote::Wave::Noise;
  hit.duration = 0.15f;
  hit.startHz = 8000.f;
  hit.endHz = 2000.f;
  hit.volume = 0.3f;
  // With no sustain level, the hit fades out over its 0.12 s decay, inside its 0.15 s duration.
  hit.sustain = 0.f;
  hit.decay = 0.12f;
  r.notes.push_back(hit);
  return r;
}

TEST(SynthWav, WritesAListenableFileWithAValidHeader) {
  const SoundRecipe r = fanfare();
  ASSERT_EQ(eng::validateRecipe(r), "");
  const auto clip = eng::synthesize(r);
  ASSERT_FALSE(clip->samples().empty());
  const std::string path = std::string(CASHLAP_BINARY_DIR) + "/synth-demo.wav";
  {
    const auto bytes = wavOf(clip->samples(), clip->sampleRate());
    // The enclosing block closes the stream before the file is opened for reading. Otherwise part
    // of the data could still sit in the buffer.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out) << path;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  // The braces matter: with parentheses this could be parsed as a function declaration. The
  // iterators do not convert to bytes, so the range constructor is chosen.
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
  // Stops the test here if the header is incomplete, because the reads below go up to byte 43
  // unchecked.
  ASSERT_GE(b.size(), 44u);
  EXPECT_TRUE(tagAt(b, 0, "RIFF"));
  EXPECT_EQ(get32(b, 4), b.size() - 8);
  EXPECT_TRUE(tagAt(b, 8, "WAVE"));
  EXPECT_TRUE(tagAt(b, 12, "fmt "));
  EXPECT_EQ(get32(b, 16), 16u);
  EXPECT_EQ(get16(b, 20), 1u);  // PCM
  EXPECT_EQ(get16(b, 22), 1u);  // mono
  EXPECT_EQ(get32(b, 24), 22050u);
  EXPECT_EQ(get32(b, 28), 22050u * 2);
  EXPECT_EQ(get16(b, 32), 2u);
  EXPECT_EQ(get16(b, 34), 16u);
  EXPECT_TRUE(tagAt(b, 36, "data"));
  EXPECT_EQ(get32(b, 40), clip->samples().size() * 2);
  EXPECT_EQ(b.size(), 44 + clip->samples().size() * 2);
  // The clip is 1.6 s long and not silent.
  EXPECT_NEAR(clip->length(), 1.6f, 1e-3f);
  std::int16_t peak = 0;
  for (std::size_t i = 44; i + 1 < b.size(); i += 2)
    peak = std::max<std::int16_t>(
        peak, static_cast<std::int16_t>(std::abs(static_cast<std::int16_t>(get16(b, i)))));
  // 8000 of 32767 is about a quarter of full scale, well above rounding noise.
  EXPECT_GT(peak, 8000);
}

}  // namespace
