#include "render/SceneCollector.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace otlak::render {

namespace {

// With no main camera the farm is still framed: above and behind the origin, looking down.
Mat4 defaultCameraWorld() {
  return glm::translate(Mat4(1.0f), Vec3(0.0f, 12.0f, -12.0f)) *
         glm::mat4_cast(quatFromEuler(Vec3(45.0f, 0.0f, 0.0f)));
}

// Widget rectangles count from the bottom-left, the HUD from the top-left.
HudRect flip(const Rect& r, float screenHeight) {
  return HudRect{r.x, screenHeight - (r.y + r.height), r.width, r.height};
}

void alignmentOf(TextAlignment a, HudAlign& h, HudVAlign& v) {
  const int i = static_cast<int>(a);
  h = static_cast<HudAlign>(i % 3);
  v = static_cast<HudVAlign>(i / 3);
}

HudShape shapeOf(const std::string& sprite) {
  if (sprite.empty()) return HudShape::Plain;
  if (sprite == "rounded") return HudShape::Rounded;
  if (sprite == "circle") return HudShape::Circle;
  if (sprite == "star") return HudShape::Star;
  return HudShape::Plain;  // a sprite the renderer does not know draws as its rectangle
}

constexpr Vec4 kDefaultButtonFace{0.93f, 0.93f, 0.93f, 1.0f};  // a Button with no Image of its own

}  // namespace

void SceneCollector::collect(Engine& engine, int width, int height, RenderScene& out) {
  out.meshes.clear();
  out.hud.clear();
  out.screenWidth = engine.input().screen().width;
  out.screenHeight = engine.input().screen().height;
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  collectCamera(engine, aspect, out);
  collectMeshes(engine, out);
  collectHud(engine, out);
  collectRing(engine, out);
}

void SceneCollector::collectCamera(Engine& engine, float aspect, RenderScene& out) {
  if (Camera* cam = Camera::main(engine.scene())) {
    out.camera.view = cam->viewMatrix();
    out.camera.projection = cam->projectionMatrix();
    out.camera.position = cam->transform().position();
    out.clearColor = cam->backgroundColor;
    // The camera's projection follows the engine's screen; a target of another shape keeps its own.
    if (std::fabs(cam->aspect() - aspect) > 1e-3f)
      out.camera.projection = glm::perspectiveRH_NO(glm::radians(cam->fieldOfView), aspect,
                                                    cam->nearClip, cam->farClip);
    return;
  }
  out.clearColor = RenderScene{}.clearColor;
  const Mat4 world = defaultCameraWorld();
  // Into GL's eye space (looking down -z): the left-handed world's z turned round.
  out.camera.view = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
  out.camera.projection = glm::perspectiveRH_NO(glm::radians(60.0f), aspect, 0.3f, 1000.0f);
  out.camera.position = Vec3(world[3]);
}

void SceneCollector::collectMeshes(Engine& engine, RenderScene& out) {
  Scene& scene = engine.scene();
  for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
    if (!r->enabled()) continue;
    MeshInstance m;
    m.kind = r->mesh;
    m.color = r->currentColor();
    const Handle h = r->gameObject().handle();
    const unsigned long long stamp = r->transform().changeStamp();
    const Vec3 offset = r->meshOffset(), scale = r->meshScale();
    if (h.index >= placed_.size()) placed_.resize(h.index + 1);
    Placed& p = placed_[h.index];
    const bool fresh = p.generation != h.generation;
    if (fresh) {
      p.generation = h.generation;
      p.owner = shadows_.ownerOf(r->gameObject());
    }
    if (fresh || p.stamp != stamp || p.offset != offset || p.scale != scale) {
      // The same product as world * T(offset) * S(scale), column by column.
      p.model = glm::scale(glm::translate(r->transform().localToWorldMatrix(), offset), scale);
      p.stamp = stamp;
      p.offset = offset;
      p.scale = scale;
    }
    m.model = p.model;
    m.owner = p.owner;
    out.meshes.push_back(m);
  }
  shadows_.build(out);
  // Whatever hangs between the camera and the farmer (a crown he walks under) fades out, over
  // the real time since the last frame gathered (a capture every few frames fades as fast).
  const double now = engine.time().unscaledTime();
  const float dt = lastCollect_ < 0.0 ? -1.0f : static_cast<float>(now - lastCollect_);
  lastCollect_ = now;
  if (const GameObject* farmer = scene.findWithTag("Player"))
    shadows_.fadeOccluders(out, shadows_.ownerOf(*farmer), out.camera.position,
                           farmer->transform().position() + Vec3(0.0f, 3.0f, 0.0f), dt);
  for (ParticleEffect* fx : scene.findObjectsOfType<ParticleEffect>()) {
    if (!fx->enabled()) continue;
    for (const Particle& p : fx->particles()) {
      MeshInstance m;
      m.kind = MeshKind::Box;
      m.castsShadow = false;
      m.color = fx->particleColor(p);
      // Little tumbling cubes: each turns at its own rate so a burst does not look like a grid.
      const float spin = p.age * 360.0f + static_cast<float>(&p - fx->particles().data()) * 37.0f;
      const float s = std::max(0.0f, fx->size);
      m.model = glm::translate(Mat4(1.0f), p.position) *
                glm::mat4_cast(quatFromEuler(Vec3(spin, spin * 0.7f, 0.0f))) *
                glm::scale(Mat4(1.0f), Vec3(s));
      out.meshes.push_back(m);
    }
  }
}

void SceneCollector::collectHud(Engine& engine, RenderScene& out) {
  const Screen screen = engine.input().screen();
  const float h = static_cast<float>(screen.height);
  for (Canvas* canvas : Canvas::canvasesInDrawOrder(engine.scene())) {
    for (Widget* w : canvas->widgetsInDrawOrder()) {
      const HudRect rect = flip(w->screenRect(screen), h);
      if (auto* image = dynamic_cast<otlak::Image*>(w)) {
        HudItem item;
        item.kind = HudItem::Kind::Rect;
        item.rect = rect;
        item.color = image->color;
        item.shape = shapeOf(image->sprite);
        const Button* button = w->gameObject().getComponent<Button>();
        item.dimmed = button && !button->interactable;
        out.hud.push_back(item);
      } else if (auto* button = dynamic_cast<Button*>(w)) {
        if (w->gameObject().getComponent<otlak::Image>()) continue;  // the Image is its face
        HudItem item;
        item.kind = HudItem::Kind::Rect;
        item.rect = rect;
        item.color = kDefaultButtonFace;
        item.shape = HudShape::Rounded;
        item.dimmed = !button->interactable;
        out.hud.push_back(item);
      } else if (auto* text = dynamic_cast<Text*>(w)) {
        HudItem item;
        item.kind = HudItem::Kind::Text;
        item.rect = rect;
        item.color = text->color;
        item.text = text->text;
        item.fontSize = text->pixelFontSize(screen);
        alignmentOf(text->alignment, item.align, item.valign);
        item.outline = text->outline;
        out.hud.push_back(item);
      } else if (auto* slider = dynamic_cast<Slider*>(w)) {
        HudItem item;
        item.kind = HudItem::Kind::Slider;
        item.rect = rect;
        item.color = slider->fillColor;
        item.trackColor = slider->backgroundColor;
        item.fraction = slider->normalizedValue();
        out.hud.push_back(item);
      }
    }
  }
  // The immediate-mode labels of the last GUI pass, on top of the canvases.
  for (const GuiElement* label : engine.gui().labels()) {
    HudItem item;
    item.kind = HudItem::Kind::Text;
    item.rect = HudRect{label->rect.x, label->rect.y, label->rect.width, label->rect.height};
    item.color = label->style.color;
    item.text = label->text;
    item.fontSize = static_cast<float>(label->style.fontSize > 0 ? label->style.fontSize
                                                                 : Gui::kDefaultFontSize);
    item.valign = HudVAlign::Middle;
    item.align = label->style.centred ? HudAlign::Center : HudAlign::Left;
    item.outline = label->style.outline;
    item.wrap = false;
    out.hud.push_back(item);
  }
}

void SceneCollector::observe(Engine& engine) {
  const long long frame = engine.time().frameCount();
  if (frame == observedFrame_) return;
  observedFrame_ = frame;
  const Input& in = engine.input();
  if (in.primaryPressed()) {
    pressAt_ = in.pointerPosition();
    // A press on a button is a click, not a drag: no stick for it.
    steering_ = Canvas::buttonAt(engine.scene(), pressAt_) == nullptr;
  }
  if (!in.primaryHeld()) steering_ = false;
}

void SceneCollector::collectRing(Engine& engine, RenderScene& out) {
  observe(engine);
  const Input& in = engine.input();
  if (!steering_ || !showRing) return;
  const float h = static_cast<float>(out.screenHeight);
  const float radius = 0.09f * static_cast<float>(std::min(out.screenWidth, out.screenHeight));
  Vec2 knob = in.pointerPosition() - pressAt_;
  if (glm::length(knob) > radius) knob = glm::normalize(knob) * radius;
  HudItem ring;
  ring.kind = HudItem::Kind::Ring;
  ring.rect = HudRect{pressAt_.x, h - pressAt_.y, radius, radius};
  ring.knob = Vec2(pressAt_.x + knob.x, h - (pressAt_.y + knob.y));
  ring.color = Vec4(1.0f, 1.0f, 1.0f, 0.6f);
  out.hud.push_back(ring);
}

}  // namespace otlak::render
