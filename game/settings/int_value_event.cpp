/*
 * Turns a JSON list of calls into bound calls and runs them with one int. Reading has two stages:
 * each entry is checked for shape and against the type registry, then a deferred step finds the
 * objects by path and keeps the calls that resolve. Raising the event looks each component up by
 * name again.
 */
#include "game/settings/int_value_event.h"

#include "engine/log/log.h"

namespace Vantrel {

void IntValueEvent::Invoke(int value) const {
  // A copy: a listener may change the scene (and so this list) while it runs.
  std::vector<Call> calls = calls_;
  for (const Call& c : calls) {
    engine::SceneObject* o = c.target.get();
    if (!o) {
      engine::Log::warning("int event: '" + c.targetPath + "' is gone; " + c.component + "." + c.op +
                           " skipped");
      continue;
    }
    engine::Behaviour* b = o->getComponent(c.component);
    // The null test comes first because the call dereferences b. Either failure is logged and the
    // loop goes on.
    if (!b || !engine::callOperation(*b, c.op, engine::OpArg{value}))
      engine::Log::error("int event: " + o->path() + " has no " + c.component + "." + c.op);
  }
}

}  // namespace Vantrel

namespace engine {

bool Codec<Vantrel::IntValueEvent>::read(const Json& j, Vantrel::IntValueEvent& v, LoadContext& ctx) {
  if (!j.is_array()) return typeError(ctx, kind(), j), false;
  // Cleared after the array check, so a value of the wrong type leaves the earlier calls in place.
  v.clear();
  bool ok = true;
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldScope scope(ctx, indexField(i));
    const Json& c = j[i];
    // With the three names present, a size of 3 rules out extra keys.
    bool shaped = c.is_object() && c.size() == 3 && c.contains("target") && c["target"].is_string() &&
                  c.contains("component") && c["component"].is_string() && c.contains("call") &&
                  c["call"].is_string();
    if (!shaped) {
      ctx.error(
          "a call needs exactly \"target\", \"component\" and \"call\" strings (the value is the event's)");
      ok = false;
      continue;
    }
    Vantrel::IntValueEvent::Call call;
    call.targetPath = c["target"].get<std::string>();
    call.component = c["component"].get<std::string>();
    call.op = c["call"].get<std::string>();
    const TypeInfo* type = ctx.registry().find(call.component);
    const OpInfo* op = type ? type->op(call.op) : nullptr;
    if (!op || op->arg != ArgKind::Int) {
      ctx.error(call.component + "." + call.op +
                (op ? " does not take an int" : " is not a known operation"));
      ok = false;
      continue;
    }
    v.addCall(std::move(call));
  }
  Vantrel::IntValueEvent* event = &v;
  // The lambda keeps a bare pointer, so the event must stay at the same address until this runs.
  ctx.defer([event](LoadContext& c) {
    // Built aside because the loop is walking the event's own list; calls that fail to resolve
    // drop out.
    Vantrel::IntValueEvent resolved;
    for (const Vantrel::IntValueEvent::Call& call : event->calls()) {
      SceneObject* o = c.resolve(call.targetPath);
      if (!o) {
        c.error("dangling object path '" + call.targetPath + "' in a call to " + call.op);
        continue;
      }
      if (!o->getComponent(call.component)) {
        c.error("object '" + call.targetPath + "' has no " + call.component + " for a call to " + call.op);
        continue;
      }
      Vantrel::IntValueEvent::Call bound = call;
      bound.target = Ref<SceneObject>(o);
      resolved.addCall(std::move(bound));
    }
    *event = std::move(resolved);
  });
  // False if an entry was refused, though the good ones were still added; path errors come later,
  // through the context.
  return ok;
}

}  // namespace engine
