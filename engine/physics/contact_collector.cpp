#include "engine/physics/contact_collector.h"

#include <cmath>

#include "engine/physics/collider_2d.h"

namespace engine {
namespace {

// True when the two colliders already touch through another pair of their fixtures (a capsule
// is several fixtures): then this is not a new meeting of the two colliders.
bool AlreadyTouching(b2Contact* contact, const Collider2D* a, const Collider2D* b) {
  for (b2ContactEdge* edge = contact->GetFixtureA()->GetBody()->GetContactList(); edge; edge = edge->next) {
    b2Contact* other = edge->contact;
    if (other == contact || !other->IsTouching()) continue;
    const Collider2D* oa = ColliderOf(other->GetFixtureA());
    const Collider2D* ob = ColliderOf(other->GetFixtureB());
    if ((oa == a && ob == b) || (oa == b && ob == a)) return true;
  }
  return false;
}

}  // namespace

void ContactCollector::BeginContact(b2Contact* contact) {
  if (!recording) return;
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (!a || !b || a == b || AlreadyTouching(contact, a, b)) return;

  BegunPair pair;
  pair.a = a;
  pair.b = b;
  pair.trigger = a->IsTrigger() || b->IsTrigger();
  if (!fa->IsSensor() && !fb->IsSensor() && contact->GetManifold()->pointCount > 0) {
    b2WorldManifold manifold;
    contact->GetWorldManifold(&manifold);
    pair.point = {manifold.points[0].x, manifold.points[0].y};
    pair.normal = {manifold.normal.x, manifold.normal.y};
  } else {
    // Sensors get no manifold: take the middle between the two shapes and the line joining them.
    b2Vec2 ca = fa->GetAABB(0).GetCenter();
    b2Vec2 cb = fb->GetAABB(0).GetCenter();
    b2Vec2 d = cb - ca;
    float len = d.Length();
    pair.point = {(ca.x + cb.x) * 0.5f, (ca.y + cb.y) * 0.5f};
    pair.normal = len > 0 ? Vec2{d.x / len, d.y / len} : Vec2{};
  }
  begun.push_back(pair);
}

}  // namespace engine
