// Every component the engine offers a level, with its fields, dump-only values and methods: the
// first part of the one list a level's "type" is looked up in (modules such as the game add
// theirs).

#include "engine/EngineModule.h"

#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioToggle.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/level/Registry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ColliderFields.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PanelToggle.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace otlak {

// Level data sets a body kinematic through its field; code goes through setKinematic.
struct RigidbodyAccess {
  // Access is checked where a member is named, not where a pointer to it is used. Forming the
  // pointer here lets registerPhysics bind the field without naming kinematic_ itself. A write
  // through it sets the bool directly and does not pass through setKinematic.
  static constexpr bool Rigidbody::*kinematic = &Rigidbody::kinematic_;
};

// The five placement fields of RectTransform and WideRectTransform.
template <class T>
void placementFields(TypeBuilder<T>&& type) {
  // The builder's type depends on T, so `.template` is needed for the compiler to read field<Vec2>
  // as a template call. The parameter binds to the temporary that registry.add returns; a named
  // builder would need std::move. A field added here must exist in both placement types, or one of
  // the two calls in registerUi stops compiling.
  type.template field<Vec2>("anchorMin", &T::anchorMin)
      .template field<Vec2>("anchorMax", &T::anchorMax)
      .template field<Vec2>("pivot", &T::pivot)
      .template field<Vec2>("offset", &T::offset)
      .template field<Vec2>("size", &T::size);
}

namespace {

// ---- one registration function per folder ----

void registerAnim(Registry& registry) {
  // A level chooses only the controller. The state, its time and the parameters are worked out
  // from the running animator when a dump asks for them.
  registry.add<Animator>("Animator")
      .field("controller", &Animator::controller)
      .dumpOnly("state", [](const Animator& a) { return a.currentStateName(); })
      .dumpOnly("normalizedTime", [](const Animator& a) { return a.normalizedTime(); })
      .dumpOnly("parameters", [](const Animator& a) {
        // Starting from an object rather than a null value means an animator with no controller
        // dumps {} here. Otherwise each parameter the controller declares is read as a bool, so
        // one named "walking" gives {"walking": true} while it is set.
        nlohmann::json p = nlohmann::json::object();
        if (const AnimatorController* c = a.controllerAsset())
          for (const auto& param : c->parameters) p[param.name] = a.getBool(param.name);
        return p;
      });
}

void registerAudio(Registry& registry) {
  // The strings are the names that level files and dumps use. A C++ member can be renamed freely,
  // but changing its string breaks the levels that already contain it.
  registry.add<AudioSource>("AudioSource")
      .field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("pitchSpread", &AudioSource::pitchSpread)
      .field("loop", &AudioSource::loop)
      .field("spatial", &AudioSource::spatial)
      .field("playOnEnable", &AudioSource::playOnEnable)
      .field("interval", &AudioSource::interval)
      .field("intervalSpread", &AudioSource::intervalSpread)
      .method("play", &AudioSource::play)
      .method("stop", &AudioSource::stop)
      .dumpOnly("plays", [](const AudioSource& s) { return s.playCount(); });
  // `toggle` is registered as a method, not a field, so that it can be called by name, for example
  // from a button's click; the same holds for PanelToggle.
  registry.add<AudioToggle>("AudioToggle")
      .field("setting", &AudioToggle::setting)
      .method("toggle", &AudioToggle::toggle);
}

void registerGraphics(Registry& registry) {
  // Two keys differ from their members: a level's "near" and "far" land in nearClip and farClip.
  registry.add<Camera>("Camera")
      .field("fieldOfView", &Camera::fieldOfView)
      .field("near", &Camera::nearClip)
      .field("far", &Camera::farClip)
      .field("backgroundColor", &Camera::backgroundColor);

  // The weights are dump-only, so a level cannot preset them; they are turned into JSON
  // explicitly, so the dump holds the values themselves.
  registry.add<MeshRenderer>("MeshRenderer")
      .field("mesh", &MeshRenderer::mesh)
      .field("color", &MeshRenderer::color)
      .field("morphScale", &MeshRenderer::morphScale)
      .field("morphOffset", &MeshRenderer::morphOffset)
      .field("morphColor", &MeshRenderer::morphColor)
      .dumpOnly("blendShapeWeights",
                [](const MeshRenderer& m) { return nlohmann::json(m.blendShapeWeights()); });

  // "count" is the setting from the level, while the dump-only "particles" is the number held at
  // the moment of the dump. It gives the size of the list and not its contents, which keeps dumps
  // short.
  registry.add<ParticleEffect>("ParticleEffect")
      .field("count", &ParticleEffect::count)
      .field("lifetime", &ParticleEffect::lifetime)
      .field("speed", &ParticleEffect::speed)
      .field("spread", &ParticleEffect::spread)
      .field("gravity", &ParticleEffect::gravity)
      .field("size", &ParticleEffect::size)
      .field("color", &ParticleEffect::color)
      .field("playOnEnable", &ParticleEffect::playOnEnable)
      .dumpOnly("plays", [](const ParticleEffect& p) { return p.playCount(); })
      .dumpOnly("particles", [](const ParticleEffect& p) { return p.particles().size(); });
}

void registerPhysics(Registry& registry) {
  {
    // The builder gets a name because two calls extend the same type: first the fields shared by
    // the colliders, then the box's own. The braces let the sphere below reuse the name.
    auto b = registry.add<BoxCollider>("BoxCollider");
    addColliderFields(b);
    b.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
  }

  // Velocity can be read in a dump but not set from a level. It goes through the same Vec3 codec
  // as the positions in Engine::dump, so both have the same JSON form.
  registry.add<Rigidbody>("Rigidbody")
      .field("mass", &Rigidbody::mass)
      .field("useGravity", &Rigidbody::useGravity)
      .field("isKinematic", RigidbodyAccess::kinematic)
      .field("freezeRotation", &Rigidbody::freezeRotation)
      .field("drag", &Rigidbody::drag)
      .field("angularDrag", &Rigidbody::angularDrag)
      .dumpOnly("velocity",
                [](const Rigidbody& rb) { return FieldCodec<Vec3>::write(rb.velocity()); });

  {
    auto b = registry.add<SphereCollider>("SphereCollider");
    addColliderFields(b);
    b.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
  }
}

void registerUi(Registry& registry) {
  // What a click does is level data: onClick is an ordinary field here, and the things it can call
  // are registered with `method` on other components.
  registry.add<Button>("Button")
      .field("interactable", &Button::interactable)
      .field("onClick", &Button::onClick);

  registry.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("match", &Canvas::match)
      .field("landscapeReferenceResolution", &Canvas::landscapeReferenceResolution)
      .field("landscapeMatch", &Canvas::landscapeMatch)
      .field("noFitPanel", &Canvas::noFitPanel)
      .field("overlays", &Canvas::overlays)
      .field("floating", &Canvas::floating)
      .field("minTextPixels", &Canvas::minTextPixels)
      .field("sortOrder", &Canvas::sortOrder)
      .field("useSafeArea", &Canvas::useSafeArea);

  registry.add<Image>("Image").field("color", &Image::color).field("sprite", &Image::sprite);

  // Both types take the same five keys, so a placement block can be moved from one to the other
  // unchanged.
  placementFields(registry.add<RectTransform>("RectTransform"));
  placementFields(registry.add<WideRectTransform>("WideRectTransform"));
  registry.add<PanelToggle>("PanelToggle")
      .field("panel", &PanelToggle::panel)
      .method("toggle", &PanelToggle::toggle);

  registry.add<Slider>("Slider")
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("fillColor", &Slider::fillColor)
      .field("backgroundColor", &Slider::backgroundColor);

  registry.add<Text>("Text")
      .field("text", &Text::text)
      .field("color", &Text::color)
      .field("fontSize", &Text::fontSize)
      .field("alignment", &Text::alignment)
      .field("outline", &Text::outline);
}

}  // namespace

// The Engine constructor calls this once for its registry, before the modules register theirs. The
// five calls do not depend on each other's order. A new engine component has to be added to one of
// them, or a level's "type" will not find it.
void registerEngineTypes(Registry& registry) {
  registerAnim(registry);
  registerAudio(registry);
  registerGraphics(registry);
  registerPhysics(registry);
  registerUi(registry);
}

}  // namespace otlak
