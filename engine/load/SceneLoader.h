#pragma once
// The scene-file loader: reads a JSON scene file (see docs/scene-format.md) into a complete,
// awoken Scene, or reports the first problem as one line "<file>: <place>: <reason>".
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Result.h"
#include "engine/scene/Scene.h"

namespace eng {

/// Deepest nesting of lists and objects a scene file may have.
inline constexpr int kSceneMaxDepth = 64;
/// Most instances one prefab use may ask for.
inline constexpr int kSceneMaxPrefabCount = 10000;
/// Most objects a loaded scene may hold (prefab instances included).
inline constexpr std::size_t kSceneMaxObjects = 100000;
/// Most components a loaded scene may hold.
inline constexpr std::size_t kSceneMaxComponents = 500000;
/// Longest object name, in bytes, after a prefab instance's "{i}" became its index.
inline constexpr std::size_t kSceneMaxNameLength = 1024;
/// Most items one list-valued field may hold.
inline constexpr std::size_t kSceneMaxListItems = 100000;
/// Most samples all synthesised sounds of one scene may hold together (about 25 minutes at
/// 22050 Hz).
inline constexpr std::size_t kSceneMaxSoundSamples = std::size_t{32} << 20;
/// Most voice samples one sound recipe may ask the synthesiser for: each note counts its
/// length times its chord's voices (one for a plain note) times the repeats that sound it.
inline constexpr double kSceneMaxRecipeVoiceSamples = double(std::size_t{1} << 25);
/// Most voice samples all the recipes of one scene may ask for together.
inline constexpr double kSceneMaxVoiceSamples = double(std::size_t{1} << 27);
/// Most particles one ParticleEffect may have alive at once: `count` for a burst, `count`
/// times the cycles of `duration` a particle's `lifetime` spans for a loop.
inline constexpr double kSceneMaxParticles = 10000;
/// Most characters (UTF-8 sequences) in the text of one label.
inline constexpr std::size_t kSceneMaxLabelChars = 4096;
/// Most parts one Model may have.
inline constexpr std::size_t kSceneMaxModelParts = 1024;

/// How a scene is set up around the file's contents.
struct SceneSetup {
  /// Seed of the scene's Random.
  std::uint64_t seed = 1;
  /// Installs systems (audio, physics, platform) on the new scene before any object exists.
  std::function<void(Scene&)> prepare;
  /// Files larger than this many bytes are refused.
  std::size_t maxBytes = 16u << 20;
};

/// Loads a scene file. Component types must have been registered beforehand
/// (registerEngineComponents() and the game's own registration). On success every object,
/// component, field, reference and binding exists and Scene::awake() has run once. On failure
/// nothing is returned and the partly built scene is destroyed without being awoken.
Result<std::unique_ptr<Scene>> loadSceneFile(const std::string& path, const SceneSetup& setup = {});

/// As loadSceneFile, from text already in memory; `fileName` names it in messages.
Result<std::unique_ptr<Scene>> loadSceneText(std::string_view text, std::string_view fileName,
                                             const SceneSetup& setup = {});

}  // namespace eng
