#pragma once
// 16-bit PCM WAV files, for the tools that let a developer listen to the game's sound.
#include <cstdint>
#include <filesystem>
#include <span>

namespace app {

/// Writes `samples` (interleaved when `channels` > 1, each clamped to [-1, 1] and rounded to
/// 16 bits) as a PCM WAV file at `path`. False when the file cannot be written whole.
bool writeWav(const std::filesystem::path& path, std::span<const float> samples, int channels,
              std::uint32_t sampleRate);

}  // namespace app
