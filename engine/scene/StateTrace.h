#pragma once
#include <string_view>

namespace eng {

class Component;
class Trace;

/// Writes one `state` event describing a component through its reflection: the object's path,
/// the type, then every plain authored field (numbers, flags, text, enum names, vectors and
/// colours as arrays, references as the target object's path, lists as their length).
/// Curves, event hooks and assets are left out. Meant for the end of a run, not every frame.
void traceState(Trace& trace, Component& c);

}  // namespace eng
