#pragma once
// Private to engine/load: the scene file's asset tables. Each reads one section (an object of
// named entries), adds the assets to the scene and records their names for messages.
#include "engine/load/detail/LoadContext.h"
#include "engine/load/detail/ValueReaders.h"

namespace eng::load {

/// "curves": named curves for later fields; built-in shape names are refused.
void readCurves(LoadContext& ctx, const Json& section);
/// "sounds": synthesised clips from recipes, within the scene's sample budget.
void readSounds(LoadContext& ctx, const Json& section);
/// "materials": a main colour and named colours.
void readMaterials(LoadContext& ctx, const Json& section);
/// "images": a tint.
void readImages(LoadContext& ctx, const Json& section);

}  // namespace eng::load
