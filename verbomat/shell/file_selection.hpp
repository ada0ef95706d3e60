// Change Directory with its line editor, and the document picker.
#pragma once

#include "pc/dos.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace verbomat {

// Edits the text in a field of the width at the 1-based column and row;
// returns the key that ended it, pc::key::Enter or pc::key::Esc (the text as
// on entry). The text holds at most `capacity` characters (at least the
// width); a text longer than the field scrolls in it, the cursor in view.
uint16_t editLine(std::string& text, int width, int column, int row, int capacity = 0);
// True when the current directory changed (the work area was cleared).
bool changeDirectory();
// True when a document was chosen with Enter.
bool selectDocument();
// Makes the name in the current directory the selected document and opens
// it; a failed open is reported.
void chooseDocument(const std::string& name);

// Case-blind against the excluded extensions, on the name's last extension.
bool excludedName(const std::string& name);
// The listable entries of the directory (ending in "/"), sorted; a failed
// search is reported and gives an empty list.
std::vector<pc::dos::DirEntry> listDocuments(const std::string& directory, bool& errorReported);
// The picker over a listing that is not empty.
bool pickDocument(const std::vector<pc::dos::DirEntry>& list);

}  // namespace verbomat
