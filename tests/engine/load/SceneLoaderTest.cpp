/*
 * Loads scenes from JSON text and from files, then checks the result against exact values, paths
 * and error messages. Many of the tests share a fixture that loads the same good scene afresh each
 * time, so one test can destroy objects without disturbing the next. The remaining tests cover the
 * setup passed to the loader, a load that fails halfway, file access and the example in the
 * scene-format page. Component types sit in a registry shared by the whole process and have to be
 * registered before a load. The expected numbers and paths mirror the shared scene text, so the
 * two must change together.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/load/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiCanvas.h"
#include "engine/render/UiRect.h"
#include "engine/scene/Scene.h"
#include "tests/engine/load/GoodScene.h"
#include "tests/engine/load/LoaderTestTypes.h"

namespace {

using loadtest::Button;
using loadtest::Marker;
using loadtest::Probe;

// Gives null both when the path names no object and when the object has no T. Callers that
// dereference the result at once rely on the good scene holding that component.
template <class T>
T* only(eng::Scene& s, std::string_view path) {
  eng::GameObject* o = s.find(path);
  return o ? o->getComponent<T>() : nullptr;
}

// GoogleTest builds a new fixture object for each test, so every test body starts with its own
// freshly loaded scene.
class GoodSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadtest::registerTypes();
    auto r = eng::loadSceneText(loadtest::kGoodScene, "good.json");
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
    // scene and main without checking them again.
    ASSERT_TRUE(r.ok()) << r.error().message;
    scene = std::move(r.value());
    main = only<Probe>(*scene, "/Main");
    ASSERT_NE(main, nullptr);
  }
  // Owns the objects that the tests look at. It is moved out of the load result, which ends with
  // SetUp.
  std::unique_ptr<eng::Scene> scene;
  // Borrowed from scene, so it is valid only while that scene and its "/Main" object live.
  Probe* main = nullptr;
};

TEST_F(GoodSceneTest, PlainValuesOfEveryKind) {
  EXPECT_TRUE(main->flag);
  EXPECT_EQ(main->count, -42);
  EXPECT_FLOAT_EQ(main->speed, 1.5f);
  EXPECT_EQ(main->title, "main");
  EXPECT_EQ(main->lane, loadtest::Lane::Direct);
  EXPECT_EQ(main->gap, eng::Vec2(1, 2));
  EXPECT_EQ(main->offset, eng::Vec3(1, 2, 3));
  // Colour bytes become fractions of 255: 0x33 is 51, and 51 / 255 gives 0.2; likewise 0x66 gives
  // 0.4 and 0x99 gives 0.6.
  EXPECT_FLOAT_EQ(main->tint.r, 0x33 / 255.f);
  EXPECT_FLOAT_EQ(main->tint.g, 0x66 / 255.f);
  EXPECT_FLOAT_EQ(main->tint.b, 0x99 / 255.f);
  EXPECT_FLOAT_EQ(main->tint.a, 1.f);
  EXPECT_EQ(main->words, (std::vector<std::string>{"a", "b"}));
  // Fatal, because the next line indexes the vector and would read past its end if it were
  // shorter.
  ASSERT_EQ(main->path.size(), 2u);
  EXPECT_EQ(main->path[1], eng::Vec3(1, 1, 1));
  // The named curve from the file's table.
  EXPECT_FLOAT_EQ(main->curve.evaluate(0.5f), 1.f);
  EXPECT_FLOAT_EQ(main->curve.evaluate(1.f), 0.f);
  // An inline curve with two-number keys and a four-number key.
  Probe* child = only<Probe>(*scene, "/Main/Child");
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->curve.keys().size(), 2u);
  EXPECT_FLOAT_EQ(child->curve.keys()[1].inTangent, 0.5f);
  EXPECT_FLOAT_EQ(child->curve.evaluate(0.f), 1.f);
  EXPECT_FLOAT_EQ(child->curve.evaluate(2.f), 3.f);
  EXPECT_EQ(child->lane, loadtest::Lane::Bar);
  // Records.
  ASSERT_EQ(main->stops.size(), 2u);
  EXPECT_EQ(main->stops[0].label, "start");
  EXPECT_FLOAT_EQ(main->stops[0].wait, 0.5f);
  EXPECT_EQ(main->stops[1].label, "bank");
  EXPECT_FLOAT_EQ(main->stops[1].wait, 0.f);
}

TEST_F(GoodSceneTest, ObjectsAndTransforms) {
  eng::GameObject* m = scene->find("/Main");
  EXPECT_EQ(m->tag(), "Finish");
  EXPECT_EQ(m->transform().localPosition(), eng::Vec3(1, 2, 3));
  EXPECT_NEAR(m->transform().localEulerAngles().y, 90.f, 1e-3f);
  EXPECT_EQ(m->transform().localScale(), eng::Vec3(2, 2, 2));
  EXPECT_EQ(scene->find("/Hud")->layer(), 5);
  EXPECT_EQ(scene->find("/Hud/Push")->tag(), "Player");
  EXPECT_EQ(only<Button>(*scene, "/Hud/Push")->label, "go");
  EXPECT_EQ(scene->find("/Route/P2")->transform().position(), eng::Vec3(10, 0, 10));
  // Child of a scaled, turned parent: world position goes through the parent.
  EXPECT_EQ(scene->find("/Main/Child")->transform().localPosition(), eng::Vec3(0));
}

TEST_F(GoodSceneTest, AssetsByName) {
  auto* horn = scene->assets().find<eng::SoundClip>("Horn");
  auto* bell = scene->assets().find<eng::SoundClip>("Bell");
  ASSERT_NE(horn, nullptr);
  ASSERT_NE(bell, nullptr);
  // The tolerance of 1 ms equals 8 samples at the clip's rate of 8000 per second, so rounding to
  // whole samples does not fail the check.
  EXPECT_NEAR(horn->length(), 0.1f, 1e-3f);
  EXPECT_NEAR(bell->length(), 0.15f, 1e-3f);  // two repeats 0.1 s apart, each 0.05 s long
  EXPECT_EQ(horn->sampleRate(), 8000);
  // Compares pointers, not contents: the field must refer to the very clip that the scene's assets
  // hold, not to an equal copy.
  EXPECT_EQ(main->clip, horn);
  EXPECT_EQ(main->clips, (std::vector<eng::SoundClip*>{horn, bell}));

  auto* paint = scene->assets().find<eng::Material>("Paint");
  ASSERT_NE(paint, nullptr);
  EXPECT_EQ(main->material, paint);
  EXPECT_FLOAT_EQ(paint->color().r, 1.f);
  // 0x80 is 128, and 128 / 255 is about 0.502, so comparing with 0.5 would fail.
  EXPECT_FLOAT_EQ(paint->color().a, 0x80 / 255.f);
  EXPECT_EQ(paint->getColor("_EmissionColor"), eng::Color(0, 1, 0, 1));

  auto* red = scene->assets().find<eng::SpriteImage>("Red");
  auto* green = scene->assets().find<eng::SpriteImage>("Green");
  EXPECT_EQ(main->image, red);
  EXPECT_EQ(main->images, (std::vector<eng::SpriteImage*>{red, green}));
  EXPECT_EQ(green->tint, eng::Color(0, 1, 0, 1));
}

TEST_F(GoodSceneTest, ReferencesOfEveryKind) {
  eng::GameObject* childObj = scene->find("/Main/Child");
  Probe* child = only<Probe>(*scene, "/Main/Child");
  EXPECT_EQ(main->object, scene->find("/Route"));              // absolute, to an object
  EXPECT_EQ(main->node, &childObj->transform());               // relative, to a node
  EXPECT_EQ(main->button, only<Button>(*scene, "/Hud/Push"));  // absolute, to a component
  EXPECT_EQ(main->peer, child);                                // relative, to a component
  EXPECT_EQ(child->object, scene->find("/Main"));              // ".."
  EXPECT_EQ(child->node, &childObj->transform());              // "../Child"
  EXPECT_EQ(child->button, childObj->getComponent<Button>());  // "."
  EXPECT_EQ(child->peer, main);                                // ".." to a component

  // "Path/*": all children in order; from a root object, ".." reaches the other roots.
  ASSERT_EQ(main->route.size(), 3u);
  // Checking the first and the last of the three entries also pins the order, which a size check
  // alone would miss.
  EXPECT_EQ(main->route[0], &scene->find("/Route/P0")->transform());
  EXPECT_EQ(main->route[2], &scene->find("/Route/P2")->transform());
  EXPECT_EQ(main->buttons, (std::vector<Button*>{only<Button>(*scene, "/Hud/Push"),
                                                 only<Button>(*scene, "/Hud/Spare")}));
  ASSERT_EQ(main->crowd.size(), 3u);
  // The middle instance appears under its overridden name, in its place between the other two.
  EXPECT_EQ(main->crowd[1]->name(), "Leader");
  // References inside records.
  EXPECT_EQ(main->stops[0].at, &scene->find("/Route/P0")->transform());
  EXPECT_EQ(main->stops[1].at, &scene->find("/Route/P1")->transform());
}

TEST_F(GoodSceneTest, PrefabInstancesWithOverrides) {
  eng::GameObject* crowd = scene->find("/Crowd");
  ASSERT_EQ(crowd->transform().childCount(), 3u);
  std::vector<std::string> names;
  for (eng::Transform* t : crowd->transform().children()) names.push_back(t->gameObject().name());
  // The number in a name is the instance's index, not a count of the names handed out: renaming
  // instance 1 leaves a gap, and the next one is still Ped2, not Ped1.
  EXPECT_EQ(names, (std::vector<std::string>{"Ped0", "Leader", "Ped2"}));

  eng::GameObject* p0 = scene->find("/Crowd/Ped0");
  eng::GameObject* leader = scene->find("/Crowd/Leader");
  eng::GameObject* p2 = scene->find("/Crowd/Ped2");
  // Position: override for instance 0, the use site's for the others.
  EXPECT_EQ(p0->transform().position(), eng::Vec3(5, 0, 5));
  EXPECT_EQ(leader->transform().position(), eng::Vec3(1, 0, 1));
  EXPECT_EQ(p2->transform().position(), eng::Vec3(1, 0, 1));
  // The prefab's own values and children in every instance.
  for (eng::GameObject* o : {p0, leader, p2}) {
    EXPECT_EQ(o->tag(), "Human");
    EXPECT_EQ(o->getComponent<Probe>()->title, "walker");
    EXPECT_EQ(o->getComponent<Probe>()->node, &o->transform());  // "." is the instance itself
    // An absolute path inside the prefab starts at the scene roots, so all three instances share
    // one button, whereas "." above gives each instance its own node.
    EXPECT_EQ(o->getComponent<Probe>()->button, only<Button>(*scene, "/Hud/Push"));
    ASSERT_EQ(o->transform().childCount(), 1u);
    EXPECT_EQ(o->transform().child(0)->gameObject().name(), "Hat");
    EXPECT_EQ(o->transform().child(0)->localPosition(), eng::Vec3(0, 2, 0));
  }
  // Overridden fields merge into the prefab's component of that type; the rest stays.
  EXPECT_FLOAT_EQ(p0->getComponent<Probe>()->speed, 2.5f);
  // Ped2 comes after both changed instances, so its values show that an override does not leak
  // into the prefab or into a later instance.
  EXPECT_FLOAT_EQ(p2->getComponent<Probe>()->speed, 0.f);
  EXPECT_EQ(p0->getComponent<Marker>()->id, 7);
  EXPECT_EQ(leader->getComponent<Marker>()->id, 99);
  EXPECT_FALSE(leader->getComponent<Marker>()->enabled());
  EXPECT_TRUE(p2->getComponent<Marker>()->enabled());
  // The object was found by path above although it is inactive, so find does not skip inactive
  // objects.
  EXPECT_FALSE(leader->activeSelf());
  EXPECT_TRUE(p2->activeSelf());
}

TEST_F(GoodSceneTest, AwokenOnceWithEveryReferenceSet) {
  EXPECT_TRUE(scene->awoken());
  int probes = 0;
  for (eng::Component* c : scene->components()) {
    auto* p = dynamic_cast<Probe*>(c);
    if (!p) continue;
    ++probes;
    // This holds for the inactive Leader too: its probe is also awoken exactly once.
    EXPECT_EQ(p->awakeCalls, 1) << p->gameObject().path();
    EXPECT_EQ(p->buttonAtAwake, p->button) << p->gameObject().path();
    // Without this check, the comparison above would also pass if both pointers were null.
    EXPECT_NE(p->buttonAtAwake, nullptr) << p->gameObject().path();
    EXPECT_EQ(p->nodeAtAwake, p->node) << p->gameObject().path();
    EXPECT_EQ(p->hookAtAwake, p->onPush.size()) << p->gameObject().path();
  }
  // The five are "/Main", "/Main/Child" and the three crowd instances. The count also keeps the
  // loop from passing without having met a single probe.
  EXPECT_EQ(probes, 5);
  EXPECT_EQ(main->routeAtAwake, 3u);
  EXPECT_EQ(main->hookAtAwake, 2u);
  EXPECT_EQ(main->firstStopAtAwake, &scene->find("/Route/P0")->transform());
}

TEST_F(GoodSceneTest, BindingsCallTheirMethodsAndOutliveTheirTargets) {
  Button* push = only<Button>(*scene, "/Hud/Push");
  Button* childButton = only<Button>(*scene, "/Main/Child");
  ASSERT_EQ(main->onPush.size(), 2u);
  // A label is the target's full path, a colon, then the component type and the method.
  EXPECT_EQ(main->onPush.bindings()[0].label, "/Hud/Push:Button.Press");
  EXPECT_EQ(main->onPush.bindings()[1].label, "/Main/Child:Button.Press");
  EXPECT_EQ(push->presses, 0);  // nothing is called while loading
  main->onPush.invoke();
  EXPECT_EQ(push->presses, 1);
  EXPECT_EQ(childButton->presses, 1);
  // The instance's binding leads to the same shared button, so its count goes from 1 to 2.
  only<Probe>(*scene, "/Crowd/Ped2")->onPush.invoke();
  EXPECT_EQ(push->presses, 2);

  // A destroyed target is skipped, not called through a dangling pointer.
  scene->destroy(*scene->find("/Main/Child"));
  // A frame of zero length runs before the lookup that confirms the object is gone. From here on
  // childButton must not be read, as its component went with the object.
  scene->frame(0.f);
  ASSERT_EQ(scene->find("/Main/Child"), nullptr);
  main->onPush.invoke();
  // The first binding still runs although the second has lost its target: the count goes from 2 to
  // 3.
  EXPECT_EQ(push->presses, 3);
}

TEST(SceneLoader, SetupSeedsTheSceneAndPreparesItBeforeAnyObject) {
  loadtest::registerTypes();
  // Starts at a value the callback would not store for an empty scene, so the test fails if
  // prepare is never called.
  std::size_t objectsWhenPrepared = 99;
  eng::SceneSetup setup;
  setup.seed = 7;
  setup.prepare = [&](eng::Scene& s) { objectsWhenPrepared = s.objectCount(); };
  auto r = eng::loadSceneText(loadtest::kGoodScene, "good.json", setup);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(objectsWhenPrepared, 0u);
  // Equal seeds give equal sequences. Matching the very first draw also means that loading took no
  // number from the scene's generator.
  eng::Random expected(7);
  EXPECT_EQ(r.value()->random().next(), expected.next());
}

// A system that notes whether its scene was destroyed.
struct Watch : eng::SceneSystem {
  explicit Watch(bool& gone) : gone_(gone) {}
  ~Watch() override { gone_ = true; }
  // Refers to the test's local flag, which must outlive the scene because the destructor writes to
  // it.
  bool& gone_;
};

TEST(SceneLoader, AFailedLoadDestroysTheSceneWithoutAwakingIt) {
  loadtest::registerTypes();
  // The counter is global and keeps growing across tests, so only the difference from this
  // snapshot says anything.
  const int awakesBefore = loadtest::gAwakeCalls;
  bool gone = false;
  eng::SceneSetup setup;
  setup.prepare = [&](eng::Scene& s) { s.addSystem(std::make_unique<Watch>(gone)); };
  // Everything is fine up to a dangling reference in the second pass.
  auto r = eng::loadSceneText(R"({"format": 1, "objects": [
      {"name": "A", "components": [{"type": "Button"}, {"type": "Marker"}]},
      {"name": "B", "components": [{"type": "Probe", "fields": {"button": "/Nowhere"}}]}]})",
                              "half.json", setup);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message,
            "half.json: $.objects[1].components[0].fields.button: dangling reference "
            "\"/Nowhere\": no object named \"Nowhere\" under the scene roots");
  // Checked while the result is still alive: the scene is already destroyed when the loader
  // returns its error, not later along with the result.
  EXPECT_TRUE(gone);
  // Object A is valid by itself, yet its components are not awoken either: one bad reference stops
  // the whole scene.
  EXPECT_EQ(loadtest::gAwakeCalls, awakesBefore);
}

class SceneFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loadtest::registerTypes();
    dir = std::filesystem::path(CASHLAP_BINARY_DIR) / "tmp" / "scene-loader-test";
    // Succeeds without complaint when the directory is left over from an earlier run.
    std::filesystem::create_directories(dir);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string p = (dir / name).string();
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // caller opens the path. Binary mode keeps line ends from being translated, so the file's size
    // equals the text's.
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }
  std::filesystem::path dir;
};

TEST_F(SceneFileTest, LoadsAFile) {
  const std::string p = write("good.json", loadtest::kGoodScene);
  auto r = eng::loadSceneFile(p);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_NE(r.value()->find("/Main/Child"), nullptr);
}

TEST_F(SceneFileTest, FileProblems) {
  const std::string missing = (dir / "missing.json").string();
  // Clears any leftover of that name; removing a file that does not exist is no error.
  std::filesystem::remove(missing);
  auto r = eng::loadSceneFile(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, missing + ": cannot read the file: No such file or directory");

  r = eng::loadSceneFile(dir.string());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message, dir.string() + ": cannot read the file: it is a directory");

  const std::string big = write("big.json", loadtest::kGoodScene);
  eng::SceneSetup small;
  small.maxBytes = 100;
  r = eng::loadSceneFile(big, small);
  ASSERT_FALSE(r.ok());
  // Only the fixed parts of the message are compared, because the actual size in it changes
  // whenever the good scene is edited.
  EXPECT_NE(r.error().message.find(big + ": the file is too large ("), std::string::npos)
      << r.error().message;
  EXPECT_NE(r.error().message.find("the limit is 100)"), std::string::npos);

  // The limit applies to text in memory as well, with the given name standing where the path would
  // be.
  r = eng::loadSceneText(loadtest::kGoodScene, "text.json", small);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().message.rfind("text.json: the file is too large", 0), 0u);
}

// The complete example of the scene-format page loads as written.
TEST(SceneFormatDoc, CompleteExampleLoads) {
  auto& reg = eng::ComponentRegistry::instance();
  // Other tests in the same process may have filled the registry already, so each name is added
  // only if it is absent.
  if (!reg.has("Camera")) reg.add<eng::Camera>("Camera");
  if (!reg.has("Sprite")) reg.add<eng::Sprite>("Sprite");
  if (!reg.has("UiRect")) reg.add<eng::UiRect>("UiRect");
  if (!reg.has("UiImage")) reg.add<eng::UiImage>("UiImage");
  if (!reg.has("UiCanvas")) reg.add<eng::UiCanvas>("UiCanvas");
  // This file is tests/engine/load/SceneLoaderTest.cpp.
  const auto root =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  // The four parent steps drop the file name, load, engine and tests, which leaves the source
  // root.
  std::ifstream in(root / "docs" / "scene-format.md");
  ASSERT_TRUE(in) << "docs/scene-format.md not found";
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Must match the page byte for byte, line ends included, so rewording the marker there breaks
  // this test.
  const std::string startMark = "<!-- complete example -->\n```json\n";
  const std::size_t start = doc.find(startMark);
  ASSERT_NE(start, std::string::npos);
  const std::size_t from = start + startMark.size();
  // The search starts behind the marker, since the marker itself contains the opening fence and
  // would be found first.
  const std::size_t end = doc.find("```", from);
  ASSERT_NE(end, std::string::npos);
  auto r = eng::loadSceneText(std::string_view(doc).substr(from, end - from), "example.json");
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_GT(r.value()->objectCount(), 3u);
}

}  // namespace
