/*
 * Builds trees of game objects from JSON, either a whole level through build() or a single clone
 * through instantiate(). Both run the recursive buildObject, which creates detached objects,
 * expands templates and fills in components, while a BuildContext records the position in the
 * current file and the references still to be found. Those references are resolved after the tree
 * is complete, because a path may name an object that comes later. If building or resolving
 * throws, the detached objects are discarded and the error goes on to the caller. A live object is
 * cloned by serializing it to the same JSON form and building from that, and instantiate() then
 * integrates the clone into the scene, whereas build() returns its roots without doing so.
 */
#include "engine/level/LevelLoader.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/Engine.h"
#include "engine/core/ScopeExit.h"
#include "engine/level/JsonFile.h"
#include "engine/level/LevelError.h"
#include "engine/level/Registry.h"

namespace otlak {

namespace {
// The keys allowed on a plain object. Checking against these sets turns a misspelt key into an
// error instead of a value silently ignored.
const std::set<std::string> kObjectKeys = {"name",     "tag",   "active",     "position",
                                           "rotation", "scale", "components", "children"};
// An instance takes the plain object's keys plus "template" and "overrides".
const std::set<std::string> kInstanceKeys = {"template",   "name",     "tag",   "active",
                                             "position",   "rotation", "scale", "overrides",
                                             "components", "children"};
// An override takes no "children": it changes objects that the template already has.
const std::set<std::string> kOverrideKeys = {"name",     "tag",   "active",    "position",
                                             "rotation", "scale", "components"};

// The set is sorted, so messages list the keys in alphabetical order.
std::string keyList(const std::set<std::string>& keys) {
  std::string s;
  for (const auto& k : keys) s += (s.empty() ? "" : ", ") + k;
  return s;
}
}  // namespace

// Tracks where in which file the reader is, and the references to resolve once the tree exists.
class BuildContext : public FieldContext {
 public:
  // A position within one file. Entering a template pushes a new frame, so pointers start afresh
  // at that template's root.
  struct Frame {
    std::string file;
    std::vector<std::string> tokens;
  };
  // File, pointer and base object are copied when the reference is read, because the context has
  // moved on by the time it is resolved.
  struct Deferred {
    std::string file, pointer, path;
    GameObject* base;
    std::function<std::string(GameObject*)> assign;
  };
  enum class Mode { Level, Instance };

  BuildContext(LevelLoader& loader, std::string file, Mode mode) : loader_(loader), mode(mode) {
    frames_.push_back(Frame{std::move(file), {}});
  }

  const std::string& file() const override { return frames_.back().file; }
  std::string pointer() const override {
    std::string p;
    // Uses the innermost frame alone, which matches what file() returns.
    for (const auto& t : frames_.back().tokens) {
      p += '/';
      p += escapePointerToken(t);
    }
    return p;
  }
  void push(const std::string& token) override { frames_.back().tokens.push_back(token); }
  void pop() override { frames_.back().tokens.pop_back(); }
  void deferObject(const std::string& path,
                   std::function<std::string(GameObject*)> assign) override {
    deferred.push_back(Deferred{file(), pointer(), path, current, std::move(assign)});
  }
  TemplateRef loadTemplate(const std::string& name) override {
    TemplateRef t;
    t.name = name;
    // Passes this context along, so a bad or missing template is reported at the field that names
    // it.
    t.asset = loader_.templateJson(name, this);
    return t;
  }
  // One level deeper in children or template nesting; refused past the limit. The caller pairs
  // it with a ScopeExit that steps back out.
  void enterDepth() {
    // The test comes before the increment. When it throws, the depth is unchanged and the caller
    // has not yet set up its ScopeExit, so the count stays balanced.
    if (depth >= LevelLoader::kMaxDepth)
      fail("objects and templates nest deeper than " + std::to_string(LevelLoader::kMaxDepth) +
           " levels");
    ++depth;
  }

  void countObject() {
    // Counts first and then compares, so exactly kMaxObjects objects are still accepted. For a
    // clone, the objects already in the scene are added to the sum.
    if (++objects + baseObjects > LevelLoader::kMaxObjects)
      fail("more than " + std::to_string(LevelLoader::kMaxObjects) + " objects" +
           (baseObjects ? " in the scene with this clone" : " in one level"));
  }

  // Finds the object for a path, or null. Without a leading slash the search starts at base, the
  // object whose component holds the reference. With one, a clone first tries its own tree, then
  // level mode searches the new roots and instance mode searches the live scene.
  GameObject* resolve(const std::string& path, GameObject* base) const {
    if (path.empty()) return nullptr;
    if (path.front() != '/') {
      Transform* t = base ? base->transform().find(path) : nullptr;
      return t ? &t->gameObject() : nullptr;
    }
    if (cloneSource && cloneRoot) {
      // References into the cloned tree point at the clone's own objects.
      const std::string& src = cloneSourcePath;
      if (path == src) return cloneRoot;
      // The slash test stops a longer name from matching. For source /Pool/Enemy, the path
      // /Pool/Enemy/Gun looks up "Gun" in the clone, while /Pool/EnemyBoss falls through to the
      // scene. A path inside the source that the clone lacks gives null, with no second try in the
      // scene.
      if (path.size() > src.size() && path.compare(0, src.size(), src) == 0 &&
          path[src.size()] == '/') {
        Transform* t = cloneRoot->transform().find(path.substr(src.size() + 1));
        return t ? &t->gameObject() : nullptr;
      }
    }
    // The new roots are searched instead of the scene because they are still detached.
    // "/Canvas/Panel/Ok" splits into the root name "Canvas" and the tail "Panel/Ok".
    if (mode == Mode::Level) {
      std::string_view rest(path);
      rest.remove_prefix(1);
      const auto slash = rest.find('/');
      const std::string first(rest.substr(0, slash));
      const std::string tail =
          slash == std::string_view::npos ? "" : std::string(rest.substr(slash + 1));
      // Roots may share a name, so a root that lacks the tail does not end the search.
      for (GameObject* r : roots) {
        if (r->name() != first) continue;
        if (Transform* t = r->transform().find(tail)) return &t->gameObject();
      }
      return nullptr;
    }
    return loader_.engine_->scene().find(path);
  }

  // Runs in the order the references were read. An empty path resolves to null and is therefore an
  // error here, like a path that leads nowhere.
  void resolveAll() {
    for (auto& d : deferred) {
      GameObject* obj = resolve(d.path, d.base);
      if (!obj) throw LevelError(d.file, d.pointer, "no object at path \"" + d.path + "\"");
      const std::string err = d.assign(obj);
      if (!err.empty()) throw LevelError(d.file, d.pointer, err + " (\"" + d.path + "\")");
    }
  }

  LevelLoader& loader_;
  Mode mode;
  std::vector<Frame> frames_;
  std::vector<Deferred> deferred;
  std::vector<GameObject*> roots;  // level mode: the new roots so far
  GameObject* current = nullptr;   // object whose components are being read
  std::vector<std::string> templateChain;
  int depth = 0;
  std::size_t objects = 0;      // built so far
  std::size_t baseObjects = 0;  // already live, counted against the same limit (clones)
  const GameObject* cloneSource = nullptr;
  std::string cloneSourcePath;
  GameObject* cloneRoot = nullptr;
};

std::filesystem::path LevelLoader::levelPath(const std::string& name) const {
  return engine_->assetsDir() / "levels" / (name + ".json");
}

nlohmann::json LevelLoader::readLevel(const std::string& name) const {
  // Checked before the name becomes part of a file path, so a name cannot hold slashes or dots
  // that would lead out of the levels folder.
  if (!Engine::validLevelName(name))
    throw LevelError(name, "", "a level name may only hold letters, digits, '_' and '-'");
  return readJsonFile(levelPath(name), "level");
}

// Returns the parsed template, reading its file on first use. With a context, a bad name or a
// missing file is reported at the place that asked; without one, the error carries the name or
// path itself. The result is shared, so a TemplateRef keeps its JSON alive.
std::shared_ptr<const nlohmann::json> LevelLoader::templateJson(const std::string& name,
                                                                BuildContext* ctx) {
  auto it = templates_.find(name);
  if (it != templates_.end()) return it->second;
  if (!Engine::validLevelName(name)) {
    if (ctx)
      ctx->fail("a template name may only hold letters, digits, '_' and '-', found \"" + name +
                "\"");
    throw LevelError(name, "", "a template name may only hold letters, digits, '_' and '-'");
  }
  const auto path = templatePath(name);
  if (!std::filesystem::exists(path)) {
    if (ctx) ctx->fail("no template named \"" + name + "\" (" + path.string() + ")");
    throw LevelError(path.string(), "", "no such template file");
  }
  auto j = std::make_shared<const nlohmann::json>(readJsonFile(path, "template"));
  // Stored after a successful parse, so a file that failed to read is tried again on the next
  // request.
  templates_[name] = j;
  return j;
}

// Parses the file but builds nothing, so an unknown key or component type shows up when the
// template is instantiated.
TemplateRef LevelLoader::loadTemplate(const std::string& name) {
  TemplateRef t;
  t.name = name;
  t.asset = templateJson(name, nullptr);
  return t;
}

// Sets the fields that plain objects, instances and overrides have in common. Absent keys leave
// the object as it is, which lets an instance change just part of what its template set. With
// isInstance the name may be left out, since the object already has one.
void LevelLoader::applyPlacement(GameObject& obj, const nlohmann::json& j, BuildContext& ctx,
                                 bool isInstance) {
  // Tells whether the key was present, so that the setters below run just for values given in the
  // JSON.
  auto vec3 = [&](const char* key, Vec3& out) {
    if (!j.contains(key)) return false;
    FieldScope s(ctx, key);
    FieldCodec<Vec3>::read(out, j[key], ctx);
    return true;
  };
  if (j.contains("name")) {
    FieldScope s(ctx, "name");
    std::string name;
    FieldCodec<std::string>::read(name, j["name"], ctx);
    // A slash separates names in object paths, so a name holding one could not be addressed.
    if (name.empty() || name.find('/') != std::string::npos)
      ctx.fail("expected a non-empty name without '/'");
    obj.setName(name);
  } else if (!isInstance) {
    ctx.fail("an object needs a \"name\"");
  }
  if (j.contains("tag")) {
    FieldScope s(ctx, "tag");
    std::string tag;
    FieldCodec<std::string>::read(tag, j["tag"], ctx);
    obj.setTag(tag);
  }
  if (j.contains("active")) {
    FieldScope s(ctx, "active");
    bool active = true;
    FieldCodec<bool>::read(active, j["active"], ctx);
    obj.setActive(active);  // not live yet: only the flag changes
  }
  // One variable serves three keys, because a successful Vec3 read replaces all three parts.
  Vec3 v;
  if (vec3("position", v)) obj.transform().setLocalPosition(v);
  if (vec3("rotation", v)) obj.transform().setLocalEulerAngles(v);
  if (vec3("scale", v)) obj.transform().setLocalScale(v);
}

void LevelLoader::readComponents(GameObject& obj, const nlohmann::json& list, BuildContext& ctx) {
  FieldScope scope(ctx, "components");
  if (!list.is_array()) ctx.fail("expected an array of components");
  // Relative references read from these fields start at obj, through ctx.current. The former value
  // is put back on leaving, also when an error unwinds.
  GameObject* const outer = std::exchange(ctx.current, &obj);
  ScopeExit restore([&] { ctx.current = outer; });
  for (std::size_t i = 0; i < list.size(); ++i) {
    FieldScope item(ctx, std::to_string(i));
    // Counts what the object already has, so components added by an instance share the limit with
    // those of its template.
    if (obj.components().size() >= kMaxComponents)
      ctx.fail("more than " + std::to_string(kMaxComponents) + " components on one object");
    const auto& cj = list[i];
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
      ctx.fail("expected a component object with a \"type\" string");
    const std::string typeName = cj["type"].get<std::string>();
    const TypeInfo* type = engine_->registry().find(typeName);
    if (!type) {
      FieldScope s(ctx, "type");
      ctx.fail("unknown component type \"" + typeName + "\"");
    }
    // Attached before its fields are read, so fields that the JSON leaves out keep what the
    // component was created with.
    Component& c = engine_->scene().attachDetached(obj, *type);
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      // "type" and "enabled" are handled before the field lookup, so they are not looked up among
      // the type's registered fields.
      if (it.key() == "type") continue;
      if (it.key() == "enabled") {
        FieldScope s(ctx, it.key());
        bool enabled = true;
        FieldCodec<bool>::read(enabled, it.value(), ctx);
        c.setEnabled(enabled);  // not live yet: only the flag changes
        continue;
      }
      FieldScope s(ctx, it.key());
      const FieldInfo* f = type->field(it.key());
      if (!f) {
        std::string names;
        for (const auto& fi : type->fields) names += (names.empty() ? "" : ", ") + fi.name;
        ctx.fail("unknown field \"" + it.key() + "\" of " + typeName +
                 (names.empty() ? " (it has no fields)" : "; expected one of " + names));
      }
      f->read(c, it.value(), ctx);
    }
  }
}

// Changes an object that a template has already built. Its "components" is an object keyed by type
// name, not an array as elsewhere, because it edits existing components and adds none.
void LevelLoader::applyOverride(GameObject& target, const nlohmann::json& patch,
                                BuildContext& ctx) {
  if (!patch.is_object()) ctx.fail("expected an object of overrides");
  // The keys are checked before anything is applied to the target.
  for (auto it = patch.begin(); it != patch.end(); ++it)
    if (!kOverrideKeys.count(it.key())) {
      FieldScope s(ctx, it.key());
      ctx.fail("unknown key \"" + it.key() + "\"; expected one of " + keyList(kOverrideKeys));
    }
  applyPlacement(target, patch, ctx, true);
  if (!patch.contains("components")) return;
  FieldScope scope(ctx, "components");
  const auto& comps = patch["components"];
  if (!comps.is_object()) ctx.fail("expected an object of component type -> fields");
  GameObject* const outer = std::exchange(ctx.current, &target);
  ScopeExit restore([&] { ctx.current = outer; });
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    FieldScope s(ctx, it.key());
    // A component that is not there is an error, not a request to add one.
    Component* c = target.getComponent(it.key());
    if (!c) ctx.fail("the object has no " + it.key() + " component to override");
    if (!it.value().is_object()) ctx.fail("expected an object of fields");
    for (auto f = it.value().begin(); f != it.value().end(); ++f) {
      FieldScope fs(ctx, f.key());
      const FieldInfo* info = c->type()->field(f.key());
      if (!info) ctx.fail("unknown field \"" + f.key() + "\" of " + it.key());
      info->read(*c, f.value(), ctx);
    }
  }
}

// Builds one object with its subtree and returns it, still detached. An entry with a "template"
// key first builds the template's root by a recursive call and then applies its own changes on
// top; other entries create an object directly. An instance thus uses two levels of depth, one for
// itself and one for the template's root.
GameObject& LevelLoader::buildObject(const nlohmann::json& j, GameObject* parent,
                                     BuildContext& ctx) {
  if (!j.is_object()) ctx.fail("expected an object");
  ctx.enterDepth();
  ScopeExit leaveDepth([&] { --ctx.depth; });
  Scene& scene = engine_->scene();
  if (j.contains("template")) {
    for (auto it = j.begin(); it != j.end(); ++it)
      if (!kInstanceKeys.count(it.key())) {
        FieldScope s(ctx, it.key());
        ctx.fail("unknown key \"" + it.key() + "\"; expected one of " + keyList(kInstanceKeys));
      }
    // Held here so that the JSON stays alive while the recursion walks through it.
    std::shared_ptr<const nlohmann::json> tj;
    std::string name;
    {
      FieldScope s(ctx, "template");
      if (!j["template"].is_string()) ctx.fail("expected a template name");
      name = j["template"].get<std::string>();
      // Looks through the templates still being expanded, not those finished, so using one
      // template twice side by side is fine. If A contains B and B contains A, the message reads
      // "A -> B -> A".
      if (std::find(ctx.templateChain.begin(), ctx.templateChain.end(), name) !=
          ctx.templateChain.end()) {
        std::string chain;
        for (const auto& n : ctx.templateChain) chain += n + " -> ";
        ctx.fail("template \"" + name + "\" contains itself (" + chain + name + ")");
      }
      tj = templateJson(name, &ctx);
    }
    GameObject* built = nullptr;
    {
      // Every enter has its leave, also while an error unwinds: a field scope of the inner file
      // must never pop a token of the outer one.
      ctx.templateChain.push_back(name);
      // From here on, errors name the template's file. The block ends before the instance's own
      // keys are read, so errors in those name the outer file again.
      ctx.frames_.push_back(BuildContext::Frame{templatePath(name).string(), {}});
      ScopeExit leave([&] {
        ctx.frames_.pop_back();
        ctx.templateChain.pop_back();
      });
      built = &buildObject(*tj, parent, ctx);
    }
    GameObject& root = *built;
    // The template's values are in place by now, so the instance's values win. The order goes on
    // with overrides, added components and added children.
    applyPlacement(root, j, ctx, true);
    if (j.contains("overrides")) {
      FieldScope s(ctx, "overrides");
      if (!j["overrides"].is_object()) ctx.fail("expected an object of path -> overrides");
      // Paths are looked up in the template's tree before this instance's children are built, so
      // an override cannot reach those children.
      for (auto it = j["overrides"].begin(); it != j["overrides"].end(); ++it) {
        FieldScope o(ctx, it.key());
        Transform* t = root.transform().find(it.key());
        if (!t) ctx.fail("template \"" + name + "\" has no object at \"" + it.key() + "\"");
        applyOverride(t->gameObject(), it.value(), ctx);
      }
    }
    if (j.contains("components")) readComponents(root, j["components"], ctx);
    if (j.contains("children")) {
      FieldScope s(ctx, "children");
      if (!j["children"].is_array()) ctx.fail("expected an array of objects");
      for (std::size_t i = 0; i < j["children"].size(); ++i) {
        FieldScope c(ctx, std::to_string(i));
        // Children added by the instance become further children of the template's root.
        buildObject(j["children"][i], &root, ctx);
      }
    }
    return root;
  }

  for (auto it = j.begin(); it != j.end(); ++it)
    if (!kObjectKeys.count(it.key())) {
      FieldScope s(ctx, it.key());
      ctx.fail("unknown key \"" + it.key() + "\"; expected one of " + keyList(kObjectKeys));
    }
  if (!j.contains("name")) ctx.fail("an object needs a \"name\"");
  // Counted in this branch and not for instances, whose root is counted when the template's own
  // object passes here.
  ctx.countObject();
  // Starts with an empty name, which applyPlacement replaces at once; the name was required above.
  GameObject& obj = scene.createDetached("", parent);
  applyPlacement(obj, j, ctx, false);
  if (j.contains("components")) readComponents(obj, j["components"], ctx);
  if (j.contains("children")) {
    FieldScope s(ctx, "children");
    if (!j["children"].is_array()) ctx.fail("expected an array of objects");
    for (std::size_t i = 0; i < j["children"].size(); ++i) {
      FieldScope c(ctx, std::to_string(i));
      buildObject(j["children"][i], &obj, ctx);
    }
  }
  return obj;
}

// Builds a level's roots and returns them detached, once the references between them are resolved.
std::vector<GameObject*> LevelLoader::build(const nlohmann::json& level, const std::string& file) {
  BuildContext ctx(*this, file, BuildContext::Mode::Level);
  try {
    if (!level.is_object() || !level.contains("objects"))
      ctx.fail("expected a level object with an \"objects\" array");
    for (auto it = level.begin(); it != level.end(); ++it)
      if (it.key() != "objects") {
        FieldScope s(ctx, it.key());
        ctx.fail("unknown key \"" + it.key() + "\"; a level holds only \"objects\"");
      }
    FieldScope s(ctx, "objects");
    const auto& objs = level["objects"];
    if (!objs.is_array()) ctx.fail("expected an array of objects");
    for (std::size_t i = 0; i < objs.size(); ++i) {
      FieldScope o(ctx, std::to_string(i));
      // Recorded for resolve(), which searches these roots for absolute paths. None is looked up
      // before resolveAll(), so a root may refer to one further down the list.
      ctx.roots.push_back(&buildObject(objs[i], nullptr, ctx));
    }
    ctx.resolveAll();
  } catch (...) {
    // Removes the partly built objects before the error goes on, so they are not left behind in
    // the scene.
    engine_->scene().discardAllDetached();
    throw;
  }
  return ctx.roots;
}

std::filesystem::path LevelLoader::templatePath(const std::string& name) const {
  return engine_->assetsDir() / "templates" / (name + ".json");
}

// Names what a clone is made from, for the cycle check in instantiate(). Without an asset, the
// object must exist; instantiate() has refused empty references before calling this.
std::string LevelLoader::cloneLabel(const TemplateRef& tmpl) const {
  if (tmpl.asset) return "template:" + tmpl.name;
  const GameObject* o = tmpl.object.get();
  // A clone still being made stands for what it was cloned from, so cloning it again is the cycle.
  std::string below;
  // Walks up from the object and gathers the path below. Say a clone of /Pool is being integrated
  // and its child Gun is cloned: below becomes "/Gun", the clone's root is found with label
  // "/Pool", and the result is "/Pool/Gun". Cloning that root itself gives "/Pool" again, which is
  // already in the chain.
  for (const GameObject* a = o; a;
       a = a->transform().parent() ? &a->transform().parent()->gameObject() : nullptr) {
    for (const auto& [root, label] : cloneOrigins_)
      if (root == a) return label + below;
    below = "/" + a->name() + below;
  }
  return o->path();
}

GameObject& LevelLoader::instantiate(const TemplateRef& tmpl, const Vec3& position,
                                     const Quat& rotation, GameObject* parent) {
  // Holds the JSON of a serialized live object, because j only points to it. Templates point into
  // their shared asset instead.
  nlohmann::json source;
  std::string file;
  const nlohmann::json* j = nullptr;
  const GameObject* original = nullptr;
  // An asset takes precedence over an object reference.
  if (tmpl.asset) {
    j = tmpl.asset.get();
    file = templatePath(tmpl.name).string();
  } else if (GameObject* o = tmpl.object.get()) {
    source = serialize(*o);
    j = &source;
    original = o;
    file = "clone of " + o->path();
  } else {
    throw std::runtime_error("cannot clone an empty template reference" +
                             (tmpl.name.empty() ? std::string() : " (\"" + tmpl.name + "\")"));
  }
  // A clone whose awake clones (pools do) nests; the same source twice in that chain never ends.
  const std::string label = cloneLabel(tmpl);
  const bool cycle = std::find(cloneChain_.begin(), cloneChain_.end(), label) != cloneChain_.end();
  // The size limit stops long chains in which no label repeats.
  if (cycle || cloneChain_.size() >= static_cast<std::size_t>(kMaxDepth)) {
    std::string chain;
    for (const auto& n : cloneChain_) chain += n + " -> ";
    throw LevelError(file, "",
                     std::string(cycle ? "cloning what is being cloned" : "clones nest too deep") +
                         " (" + chain + label + ")");
  }
  // The label stays in the chain until this call returns or throws, so clones made during
  // integrate() see it.
  cloneChain_.push_back(label);
  ScopeExit leaveChain([this] { cloneChain_.pop_back(); });

  BuildContext ctx(*this, file, BuildContext::Mode::Instance);
  ctx.baseObjects = engine_->scene().objectCount();
  if (original) {
    ctx.cloneSource = original;
    // Taken from the original while it is live; resolve() compares the references against this
    // path.
    ctx.cloneSourcePath = original->path();
  }
  GameObject* root = nullptr;
  try {
    // Seeds the chain with the template itself, so a template that contains itself is caught at
    // its first nested use.
    if (tmpl.asset) ctx.templateChain.push_back(tmpl.name);
    root = &buildObject(*j, parent, ctx);
    // Has to be set before resolveAll(), or references into the source would be looked up in the
    // live scene and lead to the original.
    ctx.cloneRoot = root;
    ctx.resolveAll();
  } catch (...) {
    engine_->scene().discardAllDetached();
    throw;
  }
  // Replaces the position and rotation read from the source; the scale stays as the source gave
  // it. This comes before integrate(), so code run there finds the clone in place.
  root->transform().setPosition(position);
  root->transform().setRotation(rotation);
  // Registered while integrate() runs, so that cloneLabel can trace a clone of this tree back to
  // its source. Nested calls remove their own entries first, so pop_back takes off this one.
  cloneOrigins_.emplace_back(root, label);
  ScopeExit leaveOrigin([this] { cloneOrigins_.pop_back(); });
  engine_->scene().integrate({root});
  return *root;
}

// Writes an object and its subtree in the plain form that buildObject reads, with no "template"
// key, so changes made while running are carried into a clone.
nlohmann::json LevelLoader::serialize(const GameObject& obj) const {
  nlohmann::json j;
  j["name"] = obj.name();
  j["tag"] = obj.tag();
  // The object's own flag, which is also what "active" sets on reading.
  j["active"] = obj.activeSelf();
  j["position"] = FieldCodec<Vec3>::write(obj.transform().localPosition());
  j["rotation"] = FieldCodec<Vec3>::write(obj.transform().localEulerAngles());
  j["scale"] = FieldCodec<Vec3>::write(obj.transform().localScale());
  nlohmann::json comps = nlohmann::json::array();
  for (const auto& c : obj.components()) {
    const TypeInfo* t = c->type();
    if (!t || !t->create) continue;  // unregistered components cannot be rebuilt
    nlohmann::json cj;
    cj["type"] = t->name;
    // Written just for disabled components; readComponents leaves the state alone when the key is
    // absent.
    if (!c->enabled()) cj["enabled"] = false;
    for (const auto& f : t->fields)
      if (f.kind != "read-only") cj[f.name] = f.write(*c);
    comps.push_back(std::move(cj));
  }
  j["components"] = std::move(comps);
  nlohmann::json children = nlohmann::json::array();
  // Children already marked as destroyed are skipped, so a clone does not bring them back.
  for (const Transform* ch : obj.transform().children())
    if (!ch->gameObject().isDestroyed()) children.push_back(serialize(ch->gameObject()));
  j["children"] = std::move(children);
  return j;
}

}  // namespace otlak
