/*
 * Holds the one shared Settings, built on first use.
 */
#include "vehicle/vehicle_settings.h"

namespace vehicle {

Settings& settings() {
  static Settings s;
  return s;
}

}  // namespace vehicle
