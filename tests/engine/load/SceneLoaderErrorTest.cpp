/*
 * Feeds the scene loader a table of broken scene texts and checks that each is refused with a
 * one-line message that names the place and the reason. Small builders wrap a fragment of JSON
 * into a whole scene, so a row shows little more than its fault, and the position of the fragment
 * in that wrapper fixes the path the row expects. The rows become the parameters of a single test,
 * which registers the component types, loads the text from memory and compares the message piece
 * by piece. Changing a builder's layout therefore means changing the expected paths with it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/load/SceneLoader.h"
#include "tests/engine/load/LoaderTestTypes.h"

namespace {

struct BadCase {
  // Also used as the test's name by the instantiation at the end, so it must be unique in the
  // table and hold just letters, digits and underscores.
  std::string name;
  // The complete input given to the loader, which may be no JSON at all: the empty string is one
  // of the rows.
  std::string text;
  std::string path;    // the place the message must name
  std::string reason;  // a part of what it must say
};

// GoogleTest prints a parameter through this operator when it finds one beside the type. The name
// alone keeps the output readable; without it the whole struct would be dumped as raw bytes, and
// some rows hold texts of 100,000 characters or more.
std::ostream& operator<<(std::ostream& os, const BadCase& c) {
  return os << c.name;
}

// Objects every case can point at: objects[0] is /Hud with a few children.
const std::string kTargets = R"({"name": "Hud", "children": [
    {"name": "Push", "components": [{"type": "Button"}]},
    {"name": "Twin"}, {"name": "Twin"},
    {"name": "Two", "components": [{"type": "Button"}, {"type": "Button"}]}]})";

// Both arguments are pasted in as raw JSON without any check, which is what lets a row put a fault
// anywhere. `objects` is the inside of the list, and an empty string gives an empty list.
// `sections` holds further top-level entries without a trailing comma; the comma is added here
// when there are any. For example, scene("3") gives {"format": 1, "objects": [3]}, whose fault
// sits at $.objects[0].
std::string scene(const std::string& objects, const std::string& sections = "") {
  return R"({"format": 1, )" + (sections.empty() ? "" : sections + ", ") + R"("objects": [)" +
         objects + "]}";
}

// A scene whose objects[1] ("/P") carries a Probe with these fields.
std::string probe(const std::string& fields, const std::string& sections = "") {
  // kTargets comes first so that /P is always objects[1] and the references have something to hit
  // or miss. /Hud has no Button, /Hud/Push has one and /Hud/Two has two, which gives the missing,
  // good and ambiguous component. The two objects called Twin make a path ambiguous by name.
  // `fields` is the inside of the braces, so "speed": "fast" ends up at
  // $.objects[1].components[0].fields.speed.
  return scene(kTargets + R"(, {"name": "P", "components": [{"type": "Probe", "fields": {)" +
                   fields + "}}]}",
               sections);
}
// The path that matches the layout built by probe(): a row adds the field name, and any index
// after it, to get the full place. If another object were put before /P, or another component
// before its Probe, this prefix would have to change too.
const std::string F = "$.objects[1].components[0].fields.";

// A valid sound, so that rows about asset names fail on the name and not on the recipe. One note
// of 0.01 s at 8000 Hz is 80 samples, which costs next to nothing to make.
const std::string kHorn =
    R"("sounds": {"Horn": {"sampleRate": 8000, "notes": [{"duration": 0.01}]}})";

// Takes the recipe as a whole JSON value, braces included, so that a row can also pass a list
// where an object belongs. The object list stays empty: the recipe is checked although nothing in
// the scene plays it, and the expected paths start at $.sounds.Horn.
std::string sound(const std::string& recipe) {
  return scene("", R"("sounds": {"Horn": )" + recipe + "}");
}

// nested(2, true) gives {"format": 1, "objects": [[]]}. Without `close` both the brackets and the
// final brace are missing, so the text is not valid JSON either. The row that uses this with
// 100000 levels still expects the message about depth, which means the limit has to stop the
// reading before the missing end is reached.
std::string nested(int depth, bool close) {
  std::string s = R"({"format": 1, "objects": )";
  s += std::string(static_cast<std::size_t>(depth), '[');
  if (close) s += std::string(static_cast<std::size_t>(depth), ']') + "}";
  return s;
}

// Builds the oversized name: 350000 copies of the three bytes "{i}" are 1,050,000 bytes of text.
// The name belongs to instance 1, so each copy turns into the single digit 1 and the message
// speaks of 350000 bytes, the length after the replacement.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t k = 0; k < n; ++k) out += s;
  return out;
}

std::string depthPath() {
  // The root object and "objects" hold two levels; the 65th level is the first refused.
  std::string p = "$.objects";
  // With a limit of 64 this adds 63 indices: levels 1 and 2 are the root and the "objects" list,
  // so the 63rd index lands on level 65. The path follows the constant, but the expected messages
  // in the table spell out 64 and would need an edit of their own if the limit changed.
  for (int i = 0; i < eng::kSceneMaxDepth - 1; ++i) p += "[0]";
  return p;
}

std::string manySounds() {
  // Six two-minute clips at 48 kHz are more than the scene's sound budget; the sixth is refused.
  std::string s;
  // One clip is 120 s x 48000 = 5,760,000 samples. Five make 28,800,000, which is within the
  // budget of 33,554,432; the sixth would bring it to 34,560,000, so the error is expected at s5.
  // The length comes from the recipe's "duration", not from its note of 0.01 s.
  for (int i = 0; i < 6; ++i) {
    if (i) s += ", ";
    s += "\"s" + std::to_string(i) +
         R"(": {"sampleRate": 48000, "duration": 120, "notes": [{"duration": 0.01}]})";
  }
  return scene("", R"("sounds": {)" + s + "}");
}

// Makes n + 1 prefabs, P0 to Pn, and a scene that uses P0. The object made from P0 is level 1 and
// the one from Pk is level k + 1, so P64 would be level 65 and is the one the table expects to be
// refused. The limit on nested text cannot catch this, since no prefab is written inside another;
// the depth has to be counted while instances are expanded.
std::string prefabChain(int n) {
  // P0 holds a use of P1, P1 of P2, ...: each level is shallow in the text but one object deeper.
  std::string s = R"("prefabs": {)";
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += "\"P" + std::to_string(i) + "\": {\"children\": [{\"prefab\": \"P" +
         std::to_string(i + 1) + "\"}]}";
  }
  // The last prefab is empty, so every name used in the chain exists. Otherwise an unknown prefab
  // would be a second fault in the same text.
  s += ", \"P" + std::to_string(n) + "\": {}}";
  return scene(R"({"prefab": "P0"})", s);
}

// A valid prefab for rows whose fault lies in the place that uses it. It has a Probe, so an
// override can reach into that component's fields, and it has no Button, which the row about
// overriding a missing component depends on.
const std::string kWalker = R"("prefabs": {"W": {"name": "W", "components": [
    {"type": "Marker"}, {"type": "Probe", "fields": {"title": "w"}}]}})";

// A place comes in two forms. Text that is not JSON is located by line and column, where the
// column is that of the last character read: in {"format": 1,,} the second comma is character 14,
// and in a number such as 1e400 it is the final digit. Anything that parses is located by a path
// from $, with names after dots and list positions in brackets, counted from 0. A text should hold
// one fault, or, where it holds more, the row settles which one is reported.
std::vector<BadCase> cases() {
  // Several rows sit just past a limit. 3000000000 does not fit a 32-bit integer. 1e39 is a fine
  // double but too large for a float, so it is reported at its field, while 1e400 is too large
  // even for a double and fails in the parser, with a line and column. A name of 1025 bytes is one
  // over. In TooManyObjects each count of 10000 is allowed by itself, but 10000 x 10000 would make
  // a hundred million objects, so the total must be checked as well.
  return {
      // Not JSON, or not a scene.
      {"SyntaxError", R"({"format": 1,,})", "line 1, column 14",
       "not valid JSON: syntax error while parsing object key"},
      {"SyntaxErrorOnLaterLine", "{\n  \"format\": 1\n  \"objects\": []\n}", "line 3, column 11",
       "not valid JSON"},
      {"EmptyText", "", "line 1, column 1", "not valid JSON"},
      {"TrailingText", R"({"format": 1} x)", "line 1, column 15", "not valid JSON"},
      {"BadUtf8", "{\"format\": 1, \"objects\": [{\"name\": \"\xff\"}]}", "line 1, column 37",
       "not valid JSON: syntax error while parsing value - invalid string: ill-formed UTF-8 byte; "
       "last read: '\"\\xff'"},
      {"TopIsAList", "[1]", "$", "expected a scene (an object {...}), got a list of 1 item"},
      {"NoFormat", "{}", "$", "the scene lacks \"format\": 1"},
      {"OtherFormat", R"({"format": 2})", "$.format",
       "unsupported format 2 (this build reads format 1)"},
      {"UnknownSection", R"({"format": 1, "object": []})", "$.object",
       "unknown key \"object\" in the scene (allowed: format, curves, sounds"},
      {"ObjectsNotAList", R"({"format": 1, "objects": {}})", "$.objects",
       "expected the scene's objects (a list [...]), got an object"},
      {"TableNotAnObject", R"({"format": 1, "curves": []})", "$.curves",
       "expected the \"curves\" table"},
      {"TooDeep", nested(100, true), depthPath(), "nested deeper than 64 levels"},
      {"FarTooDeepAndUnclosed", nested(100000, false), depthPath(), "nested deeper than 64 levels"},
      {"DuplicateAssetName",
       scene("", R"("sounds": {"Horn": {"notes": [{}]}, "Horn": {"notes": [{}]}})"),
       "$.sounds.Horn", "the name \"Horn\" appears twice in this object"},
      {"DuplicateField", probe(R"("speed": 1, "speed": 2)"), F + "speed", "appears twice"},

      // Objects.
      {"UnknownObjectKey", scene(R"({"name": "A", "compnents": []})"), "$.objects[0].compnents",
       "unknown key \"compnents\" in an object (allowed: name, tag, layer"},
      {"LayerOutOfRange", scene(R"({"layer": 40})"), "$.objects[0].layer",
       "layer must be 0..31, got 40"},
      {"NameWithSlash", scene(R"({"name": "A/B"})"), "$.objects[0].name",
       "cannot be used in paths"},
      {"ActiveNotBool", scene(R"({"active": "yes"})"), "$.objects[0].active",
       "expected true or false, got the string \"yes\""},
      {"ShortPosition", scene(R"({"transform": {"position": [1, 2]}})"),
       "$.objects[0].transform.position",
       "expected an [x, y, z] list of numbers, got a list of 2 items"},
      {"UnknownTransformKey", scene(R"({"transform": {"rot": [0, 0, 0]}})"),
       "$.objects[0].transform.rot", "unknown key \"rot\" in a transform"},
      {"ChildrenNotAList", scene(R"({"children": {}})"), "$.objects[0].children",
       "expected the object's children (a list [...])"},
      {"ObjectNotAnObject", scene("3"), "$.objects[0]", "expected an object spec"},

      // Components.
      {"UnknownComponentType", scene(R"({"components": [{"type": "Nope"}]})"),
       "$.objects[0].components[0].type", "unknown component type \"Nope\" (known types: "},
      {"ComponentWithoutType", scene(R"({"components": [{"fields": {}}]})"),
       "$.objects[0].components[0]", "the component lacks \"type\""},
      {"UnknownComponentKey", scene(R"({"components": [{"type": "Probe", "field": {}}]})"),
       "$.objects[0].components[0].field", "unknown key \"field\" in a component"},
      {"EnabledNotBool", scene(R"({"components": [{"type": "Probe", "enabled": 0}]})"),
       "$.objects[0].components[0].enabled", "expected true or false, got the number 0"},
      {"FieldsNotAnObject", scene(R"({"components": [{"type": "Probe", "fields": []}]})"),
       "$.objects[0].components[0].fields", "expected the component's fields"},
      {"UnknownField", probe(R"("sped": 1)"), F + "sped",
       "unknown field \"sped\" for component type Probe (its fields: flag, count, speed"},
      {"ControlCharactersStayOnOneLine", scene("{\"components\": [{\"type\": \"a\\nb\"}]}"),
       "$.objects[0].components[0].type", "unknown component type \"a\\nb\""},

      // Wrong kinds of values.
      {"FloatGivenString", probe(R"("speed": "fast")"), F + "speed",
       "expected a number, got the string \"fast\""},
      {"FloatTooLarge", probe(R"("speed": 1e39)"), F + "speed", "is out of range for a float"},
      {"NumberBeyondDouble", R"({"format": 1e400})", "line 1, column 16",
       "not valid JSON: number overflow parsing '1e400'"},
      {"IntGivenFraction", probe(R"("count": 2.5)"), F + "count",
       "expected a whole number, got the number 2.5"},
      {"IntTooLarge", probe(R"("count": 3000000000)"), F + "count",
       "the number 3000000000 is out of range for an integer"},
      {"IntTooSmall", probe(R"("count": -3000000000)"), F + "count",
       "the number -3000000000 is out of range for an integer"},
      {"BoolGivenNumber", probe(R"("flag": 1)"), F + "flag",
       "expected true or false, got the number 1"},
      {"StringGivenNumber", probe(R"("title": 5)"), F + "title",
       "expected a string, got the number 5"},
      {"UnknownEnumName", probe(R"("lane": "Blue")"), F + "lane",
       "unknown value \"Blue\": expected one of {Light, Bar, Direct}"},
      {"EnumGivenNumber", probe(R"("lane": 1)"), F + "lane",
       "expected one of {Light, Bar, Direct}, got the number 1"},
      {"ShortVec2", probe(R"("gap": [1])"), F + "gap", "expected an [x, y] list of numbers"},
      {"VectorItemNotANumber", probe(R"("offset": [1, "2", 3])"), F + "offset[1]",
       "expected a number, got the string \"2\""},
      {"ColourHexTooShort", probe(R"("tint": "#12345")"), F + "tint",
       "expected a colour: [r, g, b], [r, g, b, a], \"#rrggbb\" or \"#rrggbbaa\""},
      {"ColourHexNotHex", probe(R"("tint": "#gg0000")"), F + "tint", "expected a colour"},
      {"ColourListTooShort", probe(R"("tint": [1, 0])"), F + "tint", "expected a colour"},
      {"StringListItem", probe(R"("words": ["a", 1])"), F + "words[1]", "expected a string"},
      {"PointListItem", probe(R"("path": [[0, 0]])"), F + "path[0]", "expected an [x, y, z] list"},
      {"RecordsNotAList", probe(R"("stops": {})"), F + "stops", "expected a list of records"},
      {"RecordNotAnObject", probe(R"("stops": [5])"), F + "stops[0]", "expected a record"},
      {"UnknownRecordField", probe(R"("stops": [{"lable": "x"}])"), F + "stops[0].lable",
       "unknown field \"lable\" for a record of \"stops\" in component type Probe (its fields: "
       "label, wait, at)"},
      {"RecordReferenceDangles", probe(R"("stops": [{"at": "/Nope"}])"), F + "stops[0].at",
       "dangling reference \"/Nope\""},
      // Only a later record holds a reference: the records are still resolved.
      {"LaterRecordReferenceDangles",
       probe(R"("stops": [{"label": "a"}, {"wait": 1, "at": "/Nope"}])"), F + "stops[1].at",
       "dangling reference \"/Nope\""},
      // Lists of numbers are read without a path for each item, until one item is bad.
      {"VectorItemOutOfRange", probe(R"("offset": [1, 2, 1e39])"), F + "offset[2]",
       "the number 1e+39 is out of range for a float"},
      {"ColourItemOutOfRange", probe(R"("tint": [1, -1e39, 0])"), F + "tint[1]",
       "is out of range for a float"},

      // Curves.
      {"CurveTimesNotIncreasing", probe(R"("curve": {"keys": [[0, 0], [0, 1]]})"),
       F + "curve.keys[1][0]", "curve key times must increase strictly: key 1 at time 0"},
      {"CurveTimesDecreasing", probe(R"("curve": {"keys": [[1, 0], [0.5, 1]]})"),
       F + "curve.keys[1][0]", "must increase strictly"},
      {"CurveValueNotFinite", probe(R"("curve": {"keys": [[0, -1e39]]})"), F + "curve.keys[0][1]",
       "is out of range for a float"},
      {"CurveKeyMalformed", probe(R"("curve": {"keys": [[0]]})"), F + "curve.keys[0]",
       "malformed curve key: expected [time, value] or [time, value, inTangent, outTangent], got "
       "a list of 1 item"},
      {"CurveKeyOfThree", probe(R"("curve": {"keys": [[0, 1, 2]]})"), F + "curve.keys[0]",
       "malformed curve key"},
      {"CurveWithoutKeys", probe(R"("curve": {"keys": []})"), F + "curve.keys",
       "a curve needs at least one key"},
      {"CurveObjectWithoutKeys", probe(R"("curve": {})"), F + "curve", "a curve needs \"keys\""},
      {"CurveUnknownKey", probe(R"("curve": {"keys": [[0, 0]], "loop": true})"), F + "curve.loop",
       "unknown key \"loop\" in a curve"},
      {"UnknownCurveName",
       probe(R"("curve": "wobble")", R"("curves": {"bump": {"keys": [[0, 0]]}})"), F + "curve",
       "unknown curve \"wobble\" (curves of this file: bump; built in: linear, easeIn, easeOut, "
       "easeInOut)"},
      {"CurveGivenNumber", probe(R"("curve": 5)"), F + "curve", "expected a curve"},
      {"TableCurveByName", scene("", R"("curves": {"c": "linear"})"), "$.curves.c",
       "expected a curve: {\"keys\""},
      {"TableCurveShadowsBuiltIn", scene("", R"("curves": {"linear": {"keys": [[0, 0]]}})"),
       "$.curves.linear", "the curve name \"linear\" is built in"},

      // References.
      {"DanglingAbsolute", probe(R"("button": "/Hud/Nope")"), F + "button",
       "dangling reference \"/Hud/Nope\": no object named \"Nope\" under /Hud"},
      {"DanglingRelative", probe(R"("node": "Nope")"), F + "node",
       "dangling reference \"Nope\": no object named \"Nope\" under /P"},
      {"AboveTheRoots", probe(R"("node": "../..")"), F + "node",
       "bad reference \"../..\": \"..\" goes above the scene roots"},
      {"RootsAreNotAnObject", probe(R"("object": "..")"), F + "object",
       "the path names the scene roots, not an object"},
      {"EmptySegment", probe(R"("node": "/Hud//Push")"), F + "node", "empty name between slashes"},
      {"EmptyPath", probe(R"("node": "")"), F + "node", "empty reference"},
      {"SlashAlone", probe(R"("node": "/")"), F + "node", "\"/\" alone names no object"},
      {"StarInSingleReference", probe(R"("node": "/Hud/*")"), F + "node",
       "\"*\" (all children) is allowed only in a list of references"},
      {"StarNotLast", probe(R"("route": ["/Hud/*/Push"])"), F + "route[0]",
       "\"*\" must be the last part of the path"},
      {"TargetLacksComponent", probe(R"("button": "/Hud")"), F + "button",
       "reference \"/Hud\": object /Hud has no component of type Button"},
      {"AmbiguousSiblings", probe(R"("node": "/Hud/Twin")"), F + "node",
       "ambiguous reference \"/Hud/Twin\": 2 objects named \"Twin\" under /Hud"},
      {"AmbiguousComponents", probe(R"("button": "/Hud/Two")"), F + "button",
       "ambiguous reference \"/Hud/Two\": object /Hud/Two has 2 components of type Button"},
      {"ChildLacksComponent", probe(R"("buttons": "/Hud/*")"), F + "buttons",
       "object /Hud/Twin has no component of type Button"},
      {"ReferenceNotAString", probe(R"("node": 5)"), F + "node",
       "expected a path to an object (a string such as \"/A/B\"), got the number 5"},
      {"ReferenceListItemNotAString", probe(R"("route": [5])"), F + "route[0]",
       "expected a path to an object (a string), got the number 5"},
      {"ReferenceListNotAList", probe(R"("route": 5)"), F + "route",
       "expected a list of paths (or a single \"Path/*\"), got the number 5"},

      // Assets.
      {"UnknownSound", probe(R"("clip": "Nope")", kHorn), F + "clip",
       "unknown sound \"Nope\" (sounds: Horn)"},
      {"UnknownMaterial", probe(R"("material": "Nope")"), F + "material",
       "unknown material \"Nope\" (materials: none)"},
      {"UnknownImageInList", probe(R"("images": ["Red", "Blue"])", R"("images": {"Red": {}})"),
       F + "images[1]", "unknown image \"Blue\" (images: Red)"},
      {"AssetNameNotAString", probe(R"("clip": 5)"), F + "clip",
       "expected the name of a sound (a string), got the number 5"},
      {"AssetListNotAList", probe(R"("clips": "Horn")", kHorn), F + "clips",
       "expected a list of sound names"},
      {"MaterialColourTwice",
       scene("", R"("materials": {"M": {"color": [1, 0, 0], "colors": {"_Color": [0, 1, 0]}}})"),
       "$.materials.M.colors._Color", "the main colour is given twice"},
      {"MaterialBadColour", scene("", R"("materials": {"M": {"color": "red"}})"),
       "$.materials.M.color", "expected a colour"},
      {"ImageUnknownKey", scene("", R"("images": {"I": {"tnt": [1, 1, 1]}})"), "$.images.I.tnt",
       "unknown key \"tnt\" in an image (allowed: tint, shape, resolution, file)"},

      // Sound recipes.
      {"RecipeNoteDuration", sound(R"({"notes": [{"duration": -1}]})"),
       "$.sounds.Horn.notes[0].duration", "bad sound recipe: must be > 0"},
      {"RecipeSampleRate", sound(R"({"sampleRate": 100, "notes": [{}]})"),
       "$.sounds.Horn.sampleRate", "bad sound recipe: must be in 8000..48000"},
      {"RecipeEmpty", sound("{}"), "$.sounds.Horn.notes", "bad sound recipe: the clip is empty"},
      {"RecipeUnknownWave", sound(R"({"notes": [{"wave": "Sawtooth"}]})"),
       "$.sounds.Horn.notes[0].wave",
       "unknown wave \"Sawtooth\": expected one of {Sine, Square, Saw, Triangle, Noise, Pink, "
       "Brown}"},
      {"RecipeUnknownFilter", sound(R"({"notes": [{"filter": "Notch"}]})"),
       "$.sounds.Horn.notes[0].filter",
       "unknown filter \"Notch\": expected one of {None, LowPass, HighPass, BandPass}"},
      {"RecipeChordNotAList", sound(R"({"notes": [{"chord": 4}]})"), "$.sounds.Horn.notes[0].chord",
       "expected intervals in semitones"},
      {"RecipeChordInterval", sound(R"({"notes": [{}, {"chord": [0, 4, 60]}]})"),
       "$.sounds.Horn.notes[1].chord[2]", "bad sound recipe: must be in -48..48 semitones"},
      {"RecipeCutoffTooLow", sound(R"({"notes": [{"filter": "LowPass", "cutoffHz": 2}]})"),
       "$.sounds.Horn.notes[0].cutoffHz", "bad sound recipe: must be in 10..20000 Hz"},
      {"RecipeLoopNotBool", sound(R"({"loop": 1, "notes": [{}]})"), "$.sounds.Horn.loop",
       "expected true or false"},
      {"RecipeUnknownKey", sound(R"({"notez": []})"), "$.sounds.Horn.notez",
       "unknown key \"notez\" in a sound recipe"},
      {"RecipeUnknownNoteKey", sound(R"({"notes": [{"pitch": 3}]})"),
       "$.sounds.Horn.notes[0].pitch", "unknown key \"pitch\" in a note"},
      {"RecipeNotAnObject", sound("[]"), "$.sounds.Horn", "expected a sound recipe"},
      {"RecipeNumberNotFinite", sound(R"({"gain": 1e39, "notes": [{}]})"), "$.sounds.Horn.gain",
       "is out of range for a float"},
      {"SoundsOverBudget", manySounds(), "$.sounds.s5",
       "the sounds of this scene would hold more than 33554432 samples together"},

      // Event-hook bindings.
      {"BindingTargetMissing",
       probe(R"("onPush": [{"target": "/Nope", "component": "Button", "method": "Press"}])"),
       F + "onPush[0].target", "dangling reference \"/Nope\""},
      {"BindingComponentMissing",
       probe(R"("onPush": [{"target": "/Hud", "component": "Button", "method": "Press"}])"),
       F + "onPush[0].component", "binding target /Hud has no component of type \"Button\""},
      {"BindingComponentUnknown",
       probe(R"("onPush": [{"target": "/Hud/Push", "component": "Buton", "method": "Press"}])"),
       F + "onPush[0].component", "unknown component type \"Buton\""},
      {"BindingComponentAmbiguous",
       probe(R"("onPush": [{"target": "/Hud/Two", "component": "Button", "method": "Press"}])"),
       F + "onPush[0].component",
       "ambiguous binding: /Hud/Two has 2 components of type \"Button\""},
      {"BindingMethodUnknown",
       probe(R"("onPush": [{"target": "/Hud/Push", "component": "Button", "method": "Push"}])"),
       F + "onPush[0].method",
       "component type Button has no bindable method \"Push\" (its methods: Press, Release)"},
      {"BindingLacksMethod", probe(R"("onPush": [{"target": "/Hud/Push", "component": "Button"}])"),
       F + "onPush[0]", "the binding lacks \"method\""},
      {"BindingUnknownKey",
       probe(
           R"("onPush": [{"target": "/Hud/Push", "component": "Button", "method": "Press", "arg": 1}])"),
       F + "onPush[0].arg", "unknown key \"arg\" in a binding"},
      {"BindingsNotAList", probe(R"("onPush": {})"), F + "onPush", "expected a list of bindings"},

      // Prefabs.
      {"UnknownPrefab", scene(R"({"prefab": "Nope"})", kWalker), "$.objects[0].prefab",
       "unknown prefab \"Nope\" (prefabs: W)"},
      {"NegativeCount", scene(R"({"prefab": "W", "count": -1})", kWalker), "$.objects[0].count",
       "count must be 0..10000, got -1"},
      {"CountTooLarge", scene(R"({"prefab": "W", "count": 10001})", kWalker), "$.objects[0].count",
       "count must be 0..10000, got 10001"},
      {"CountNotANumber", scene(R"({"prefab": "W", "count": "3"})", kWalker), "$.objects[0].count",
       "expected a whole number, got the string \"3\""},
      {"OverridesNotAList", scene(R"({"prefab": "W", "overrides": {}})", kWalker),
       "$.objects[0].overrides", "expected \"overrides\": a list of per-instance patches"},
      {"MoreOverridesThanInstances", scene(R"({"prefab": "W", "overrides": [{}, {}]})", kWalker),
       "$.objects[0].overrides", "2 overrides for only 1 instances"},
      {"OverrideNotAnObject", scene(R"({"prefab": "W", "overrides": [3]})", kWalker),
       "$.objects[0].overrides[0]", "expected a per-instance patch"},
      {"OverrideAddsChildren",
       scene(R"({"prefab": "W", "overrides": [{"children": []}]})", kWalker),
       "$.objects[0].overrides[0].children", "unknown key \"children\" in a per-instance patch"},
      {"OverrideOfMissingComponent",
       scene(R"({"prefab": "W", "overrides": [{"components": [{"type": "Button"}]}]})", kWalker),
       "$.objects[0].overrides[0].components[0].type",
       "the prefab's object has no component of type \"Button\" to override"},
      {"OverrideUnknownField",
       scene(
           R"({"prefab": "W", "count": 2, "overrides": [{}, {"components": [{"type": "Probe", "fields": {"sped": 1}}]}]})",
           kWalker),
       "$.objects[0].overrides[1].components[0].fields.sped",
       "unknown field \"sped\" for component type Probe"},
      {"UseSiteUnknownKey", scene(R"({"prefab": "W", "children": []})", kWalker),
       "$.objects[0].children", "unknown key \"children\" in a prefab use"},
      {"PrefabUsesItself",
       scene(R"({"prefab": "W"})", R"("prefabs": {"W": {"children": [{"prefab": "W"}]}})"),
       "$.prefabs.W.children[0].prefab", "prefab \"W\" uses itself"},
      {"PrefabIsAUse", scene("", R"("prefabs": {"W": {"prefab": "V"}})"), "$.prefabs.W.prefab",
       "cannot itself be a use of another prefab"},
      {"ProblemInsideAnInstanceSaysWhich",
       scene(
           R"({"name": "Crowd", "children": [{"prefab": "W", "count": 3, "overrides": [{}, {"components": [{"type": "Probe", "fields": {"node": "/Nope"}}]}]}]})",
           kWalker),
       "$.objects[0].children[0].overrides[1].components[0].fields.node",
       "dangling reference \"/Nope\": no object named \"Nope\" under the scene roots (in instance "
       "1 "
       "of prefab \"W\" used at $.objects[0].children[0])"},
      {"ProblemInThePrefabItself",
       scene(R"({"prefab": "W"})",
             R"("prefabs": {"W": {"components": [{"type": "Probe", "fields": {"speed": "x"}}]}})"),
       "$.prefabs.W.components[0].fields.speed",
       "expected a number, got the string \"x\" (in instance 0 of prefab \"W\" used at "
       "$.objects[0])"},
      {"NameTooLong", scene("{\"name\": \"" + std::string(1025, 'a') + "\"}"), "$.objects[0].name",
       "is 1025 bytes long; the limit is 1024"},
      // A megabyte of "{i}": each instance's name is built in one pass, then refused.
      {"InstanceNameTooLong",
       scene(R"({"prefab": "W", "count": 2, "overrides": [{}, {"name": ")" + repeat("{i}", 350000) +
                 R"("}]})",
             kWalker),
       "$.objects[0].overrides[1].name", "is 350000 bytes long; the limit is 1024"},
      {"PrefabsNestedTooDeep", prefabChain(1000), "$.prefabs.P64",
       "objects are nested deeper than 64 levels (prefab instances included)"},
      {"TooManyObjects",
       scene(R"({"prefab": "A"})",
             R"("prefabs": {"A": {"children": [{"prefab": "B", "count": 10000}]},
                            "B": {"children": [{"prefab": "C", "count": 10000}]}, "C": {}})"),
       "$.prefabs.C", "the scene would hold more than 100000 objects"},
  };
}

// Holds no state of its own; it exists to carry the parameter, so each row runs and fails as a
// separate test.
class BadSceneTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneTest, FailsWithOneLineNamingThePlaceAndTheReason) {
  // Has to come before the load, because the texts name component types such as Probe and Button.
  // It runs again for each row, so that a row also works when it is run alone.
  loadtest::registerTypes();
  const BadCase& c = GetParam();
  // "bad.json" is a label for the message and not a file that the test writes; the text is passed
  // in directly.
  auto r = eng::loadSceneText(c.text, "bad.json");
  // Stops the test here if the load succeeds, since there would be no error to read below.
  ASSERT_FALSE(r.ok());
  const std::string& m = r.error().message;
  // A line break taken from the scene must not reach the message raw. In the row with the type
  // "a\nb" the JSON escape stands for a real line break, and the message is expected to show it as
  // a backslash and an n again.
  EXPECT_EQ(m.find('\n'), std::string::npos) << m;
  // The colon and space after the path are part of the comparison. Without them a row that expects
  // $.objects[0] would also accept a message about $.objects[0].name.
  const std::string head = "bad.json: " + c.path + ": ";
  // rfind with start 0 can match at the very beginning or not at all, so this tests that the
  // message starts with `head` without searching the rest of it.
  EXPECT_EQ(m.rfind(head, 0), 0u) << m;
  // The search begins after the head, so that words in the path cannot pass for the reason. Only a
  // part of the reason is compared, which lets rows leave out long tails such as the list of known
  // types.
  EXPECT_NE(m.find(c.reason, head.size()), std::string::npos) << m;
}

// Names each test after its row instead of its index, so a failure points straight to the entry,
// and adding a row in the middle does not rename the others.
INSTANTIATE_TEST_SUITE_P(Table, BadSceneTest, ::testing::ValuesIn(cases()),
                         [](const auto& row) { return row.param.name; });

}  // namespace
