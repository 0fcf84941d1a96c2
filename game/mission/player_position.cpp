/*
 * Carries an object's pose over to the next start through seven stored floats. on_start puts back
 * a complete record; on_frame compares the object with lastPosition and lastRotation and calls
 * SaveData once it differs. Those two fields hold the pose last restored or written, so each
 * comparison is made against the stored record and not against the previous frame.
 */
#include "game/mission/player_position.h"

#include "engine/core/reflect.h"
#include "game/core/stored_keys.h"

namespace {
const stored::FloatKey* const kKeys[] = {&stored::LastPositionX, &stored::LastPositionY, &stored::LastPositionZ,
                                         &stored::LastRotationX, &stored::LastRotationY, &stored::LastRotationZ,
                                         &stored::LastRotationW};
}  // namespace

// Back where it was, but only from a whole record: one missing key and the scene's pose stands.
void playerposition::on_start() {
  for (const stored::FloatKey* key : kKeys)
    if (!key->exists()) return;
  lastPosition = {stored::LastPositionX.get(), stored::LastPositionY.get(), stored::LastPositionZ.get()};
  lastRotation = {stored::LastRotationX.get(), stored::LastRotationY.get(), stored::LastRotationZ.get(),
                  stored::LastRotationW.get()};
  object().set_position(lastPosition);
  object().set_rotation(lastRotation);
}

void playerposition::on_frame() {
  const engine::Vec3 p = object().position();
  const engine::Quat q = object().rotation();
  const engine::Vec3 d = p - lastPosition;
  // The squared length is compared, which saves a root: 1e-10 means a move of about 0.00001 units.
  const bool same_place = d.x * d.x + d.y * d.y + d.z * d.z < 9.9999994e-11f;
  const float dot = q.x * lastRotation.x + q.y * lastRotation.y + q.z * lastRotation.z + q.w * lastRotation.w;
  // The dot product of two unit quaternions is the cosine of half the angle between them, so
  // 0.999999 lets a turn of about 0.16 degrees pass as unchanged. Slower turns add up until they
  // cross it.
  const bool same_turn = dot > 0.999999f;
  if (same_place && same_turn) return;
  lastPosition = p;
  lastRotation = q;
  SaveData();
}

void playerposition::SaveData() {
  stored::LastPositionX.set(lastPosition.x);
  stored::LastPositionY.set(lastPosition.y);
  stored::LastPositionZ.set(lastPosition.z);
  stored::LastRotationX.set(lastRotation.x);
  stored::LastRotationY.set(lastRotation.y);
  stored::LastRotationZ.set(lastRotation.z);
  stored::LastRotationW.set(lastRotation.w);
  stored::save();
}

namespace {
const engine::Registration<playerposition> playerposition_type("playerposition", [](auto& t) {
  t.field("lastPosition", &playerposition::lastPosition);
  t.field("lastRotation", &playerposition::lastRotation);
  t.handler("SaveData", &playerposition::SaveData);
});
}  // namespace
