#pragma once
// Every key the game keeps in the preferences store, in one place: its text, its kind and what a
// reader gets when it was never written. Nothing is cached; each get/set goes to World::prefs()
// at the moment it is called, so a value written by one script is seen by every later read, in
// this scene or the next.
//
//   stored::Control.set(2);
//   if (stored::Vehicle(n).get() == 1) ...
//
// Without a store (a world built by a test without one) reads give the defaults and writes do
// nothing.
#include <string>
#include <string_view>

namespace stored {

class IntKey {
 public:
  explicit IntKey(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  int get() const;  // 0 when never written
  void set(int value) const;
  bool exists() const;

 private:
  std::string text_;
};

class FloatKey {
 public:
  explicit FloatKey(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }
  float get() const;  // 0.0 when never written
  void set(float value) const;
  bool exists() const;
  // An integer read of the same key, as the typewriter effect reads "Music"; the store decides
  // what a float reads as (truncated toward zero).
  int get_as_int() const;

 private:
  std::string text_;
};

class StringKey {
 public:
  explicit StringKey(std::string text, std::string reader_default = {})
      : text_(std::move(text)), default_(std::move(reader_default)) {}
  const std::string& text() const { return text_; }
  // The key's reader default ("" unless the table names one) when never written.
  std::string get() const;
  void set(std::string_view value) const;
  bool exists() const;
  const std::string& reader_default() const { return default_; }

 private:
  std::string text_;
  std::string default_;
};

// --- main menu ---
inline const IntKey once{"once"};        // 1 once the menu has started at least once
inline const IntKey Control{"Control"};  // 0 steering wheel, 1 touch buttons, 2 tilt

// --- profile ---
inline const StringKey PlayerName{"PlayerName"};
inline const StringKey Playerage{"Playerage"};  // free text, as typed
inline const IntKey Profile{"Profile"};         // avatar picture index
inline const IntKey Falg{"Falg"};               // flag index
inline const IntKey Setit{"Setit"};             // 1 once the profile was saved
inline const IntKey Gan{"Gan"};                 // gender button's number

// --- coins and garage ---
// The coin balance the garage spends; may go negative. Change it only through add_coins (coins.h).
inline const IntKey TotalScore{"TotalScore"};
IntKey Vehicle(int n);                          // "Vehicle" + n: 1 when car n is unlocked
inline const IntKey Locked_Car{"Locked_Car"};
inline const IntKey Garage{"Garage"};

// --- seven-day daily reward ---
inline const IntKey Day{"Day"};  // 0..6, the day to claim next
IntKey ClaimDay(int n);          // "ClaimDay" + n: 1 when day n was claimed this cycle
// Decimal clock ticks of the last claim; "0" (also when never written) means nothing to wait for.
inline const StringKey LastRewarded{"LastRewarded", "0"};
// The daily reward's coin counter is whatever key its scene names; this is the built-in one.
inline constexpr std::string_view kDefaultCoinKey = "TotalCoins";
inline const IntKey TotalCoins{std::string(kDefaultCoinKey)};
IntKey Coins(std::string_view key);  // the counter named by a scene setting

// --- audio settings ---
inline const FloatKey Music{"Music"};
inline const FloatKey Music00{"Music00"};  // 1.0 once the music slider was used
inline const FloatKey Sound{"Sound"};
inline const FloatKey Sound00{"Sound00"};  // 1.0 once the sound slider was used

// --- position memory (the only keys saved explicitly) ---
inline const FloatKey LastPositionX{"LastPositionX"};
inline const FloatKey LastPositionY{"LastPositionY"};
inline const FloatKey LastPositionZ{"LastPositionZ"};
inline const FloatKey LastRotationX{"LastRotationX"};
inline const FloatKey LastRotationY{"LastRotationY"};
inline const FloatKey LastRotationZ{"LastRotationZ"};
inline const FloatKey LastRotationW{"LastRotationW"};

// Commits every pending write at once. Only the position memory asks for it; everything else
// relies on the store committing by itself.
void save();

// A numbered key's text: the prefix and the index in decimal, no leading zeros.
std::string numbered(std::string_view prefix, int index);

}  // namespace stored
