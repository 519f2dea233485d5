#pragma once
// Private to engine/load: bounds on the work a field's value can ask of a run (synthesis,
// particles, text layout, model parts), beyond the checks of each value on its own.
#include "engine/audio/Synth.h"
#include "engine/load/detail/FieldReader.h"

namespace eng {
class Component;
}

namespace eng::load {

/// Voice samples the synthesiser renders for `r` (a validated recipe).
double recipeVoiceSamples(const SoundRecipe& r);

/// After a component's fields are read: fails at the field that asks for more than the
/// scene's limits allow. `fields` holds where each authored field was written.
void checkWorkLimits(const LoadContext& ctx, const Component& c, const FieldMap& fields);

}  // namespace eng::load
