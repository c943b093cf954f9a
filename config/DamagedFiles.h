// The user's XML files read with care: a file that exists but cannot be
// read as the program wrote it is moved aside ("<name>.damaged-<date-time>")
// before anything replaces it, and noted so that the user is told once at
// start which file it was and where its copy is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CXmlStore;

enum class XmlFileState {
  Read,     // well-formed, with the expected root
  Missing,  // no such file: a first run
  Damaged,  // moved aside; noted
  Stuck,    // damaged and could not be moved aside: it must not be replaced
};

// Loads `path` into `xml`. A document whose root element `root` reads
// whole counts as read even with one stray character after it (a trailing
// NUL or byte); the stray character is dropped from the text.
XmlFileState LoadXmlFile(CXmlStore& xml, std::u16string_view path, std::u16string_view root);

struct DamagedFileNote {
  std::u16string path;  // the file that could not be read
  std::u16string copy;  // where its bytes are now; empty when it could not be moved
};

void NoteDamagedFile(DamagedFileNote note);
// The notes taken since the last call, oldest first; the list is emptied.
std::vector<DamagedFileNote> TakeDamagedFileNotes();
