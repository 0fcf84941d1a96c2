#pragma once
// `citydrive prefs ...`: look at and change the stored preferences from the command line.
//
//   list                              one line per key, sorted: KEY int|float|string VALUE
//   get KEY                           the value alone
//   set KEY int|float|string VALUE    numbers are checked in full; a bad one writes nothing
//   delete KEY
//
// Keys and values may hold any bytes, so output escapes backslash, control bytes (and spaces in
// keys) as \\ \n \r \t \xNN, and the KEY and string VALUE arguments take the same escapes back.
// Exit status: 0 done, 1 no such key or the change could not be saved, 2 usage error or bad value.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/prefs_store.h"

namespace engine {

// args are the words after `prefs`. A change is saved before returning.
int run_prefs_tool(const std::vector<std::string>& args, PrefsStore& store, std::ostream& out, std::ostream& err);

// The escaping used by the tool; unescape_pref_text returns false on a malformed escape.
std::string escape_pref_text(std::string_view bytes, bool escape_spaces);
bool unescape_pref_text(std::string_view text, std::string& out);

}  // namespace engine
