/*
 * Lets the user pick a document or change the directory, and records the result in the shared
 * shell state. selectDocument gets a sorted list from listDocuments and hands it to pickDocument,
 * where Enter calls chooseDocument to open the file. changeDirectory runs editLine until a path is
 * accepted or given up, and updates the directory, drive and mask fields together. A DOS error
 * code stays pending until it is taken, so codes are either shown through reportIoError or dropped
 * with takeError before they can be blamed on a later step.
 */
#include "verbomat/shell/file_selection.hpp"

#include "pc/box_drawing.hpp"
#include "pc/cp437.hpp"
#include "pc/keys.hpp"
#include "verbomat/engine/sampler.hpp"
#include "verbomat/screen/screen.hpp"
#include "verbomat/shell/errors.hpp"
#include "verbomat/shell/help.hpp"
#include "verbomat/shell/state.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>

namespace verbomat {

namespace {

// Entries include the dot, as excludedName compares from the last dot onwards. The array is full,
// so a new entry needs a higher count to compile.
constexpr std::array<std::string_view, 51> excludedExtensions{
    ".EXE", ".COM", ".OBJ", ".TPU", ".BIN", ".OVR", ".ARC", ".ZIP", ".DTA", ".NDX", ".DAT", ".IDX", ".PGM",
    ".ZOO", ".CAL", ".GLO", ".MNU", ".INI", ".GMK", ".PIF", ".PIX", ".PIC", ".COD", ".CMP", ".XLT", ".FON",
    ".FNT", ".BTR", ".TRN", ".CNF", ".DBS", ".DRV", ".OVL", ".SCR", ".SYS", ".DYN", ".INC", ".WK1", ".MOD",
    ".PRN", ".PDF", ".PAT", ".DCT", ".MRG", ".CAL", ".CFG", ".OVR", ".DBF", ".LZH", ".CFG", ".PAS"};

// Also keeps the total within the three digits of the picker's counter.
constexpr size_t listLimit = 512;
// The field fills columns 11 to 70 of an inner frame that spans 10 to 71, which leaves a blank at
// either end.
constexpr int pathWidth = 60;
// The longest path the Change Directory field takes: what the system takes.
constexpr int pathCapacity = PATH_MAX - 1;
// Hidden and system files and directories are not asked for.
constexpr uint8_t listingMask = pc::dos::attrReadOnly | pc::dos::attrArchive;

// The list window: rows 7-18, screen columns 12-70; four names a row.
constexpr int listTop = 7;
constexpr int listRows = 12;
constexpr int listLeft = 12;
constexpr int listWidth = 59;
constexpr int namesPerRow = 4;
// Cells start at screen columns 12, 27, 42 and 57; a 14-cell name in the last one ends at column
// 70, the window's edge.
constexpr int cellWidth = 15;
// A name is shown in its cell less the one column that keeps it apart.
constexpr size_t shownNameCells = cellWidth - 1;

// ---------------------------------------------------------------- the picker
struct Picker {
    // Borrowed from the caller, so it has to outlive the picker. It must hold at least one name,
    // since index 0 is selected from the start.
    const std::vector<pc::dos::DirEntry>* list = nullptr;
    std::vector<std::string> shown;  // the names as their cells show them
    // Moves together with gridColumn and gridRow: the three must always describe the same name,
    // because topIndex works out the scroll position from them.
    int selectedIndex = 0;
    int gridColumn = 1;  // 1, 16, 31 or 46 inside the window
    int gridRow = 1;     // 1..12
};

int count(const Picker& p) { return static_cast<int>(p.list->size()); }
// Index of the name at the window's top left. Name 50 at row 12, column 31 gives 50 - (11 * 4 + 2)
// = 4, so one row of four has scrolled away.
int topIndex(const Picker& p) {
    return p.selectedIndex - ((p.gridRow - 1) * namesPerRow + (p.gridColumn - 1) / cellWidth);
}

// Indexes outside the list are ignored, so callers can draw a partly filled last row without
// checks. Only the name's own cells are written; the rest of the cell must already be blank.
void drawName(const Picker& p, int index, int gridRow, int slot, uint8_t attr) {
    if (index < 0 || index >= count(p)) return;
    screenWrite(listTop + gridRow - 1, listLeft + slot * cellWidth, attr, p.shown[static_cast<size_t>(index)]);
}

void writeGridRow(const Picker& p, int gridRow, int firstIndex) {
    for (int slot = 0; slot < namesPerRow; ++slot) drawName(p, firstIndex + slot, gridRow, slot, colours().list);
}

void drawHighlight(const Picker& p, uint8_t attr) {
    drawName(p, p.selectedIndex, p.gridRow, (p.gridColumn - 1) / cellWidth, attr);
}

void scrollList(ScrollDirection direction) {
    scrollRegion(direction, listTop, listLeft, listRows, listWidth, 1, colours().list);
}

void moveRight(Picker& p) {
    if (p.selectedIndex == count(p) - 1) {
        beep();
        return;
    }
    // Stepped before the row is handled, so that after a wrap it is the first name of the new row,
    // as writeGridRow below expects.
    ++p.selectedIndex;
    if (p.gridColumn < 46) {
        p.gridColumn += cellWidth;
        return;
    }
    p.gridColumn = 1;
    if (p.gridRow < listRows) {
        ++p.gridRow;
        return;
    }
    scrollList(ScrollDirection::Up);
    writeGridRow(p, listRows, p.selectedIndex);
}

void moveLeft(Picker& p) {
    if (p.selectedIndex == 0) {
        beep();
        return;
    }
    --p.selectedIndex;
    if (p.gridColumn > 1) {
        p.gridColumn -= cellWidth;
        return;
    }
    p.gridColumn = 46;
    if (p.gridRow > 1) {
        --p.gridRow;
        return;
    }
    scrollList(ScrollDirection::Down);
    // The selection is now the last name of the new top row, so the row starts three earlier:
    // going left from name 4 selects 3 and draws 0 to 3.
    writeGridRow(p, 1, p.selectedIndex - (namesPerRow - 1));
}

void moveUp(Picker& p) {
    if (p.gridRow > 1) {
        --p.gridRow;
    } else if (p.selectedIndex > 3) {
        scrollList(ScrollDirection::Down);
        // topIndex has to be asked before selectedIndex changes below, or it would be one row off.
        writeGridRow(p, 1, topIndex(p) - namesPerRow);
    } else {
        beep();
        return;
    }
    p.selectedIndex -= namesPerRow;
}

void moveDown(Picker& p) {
    // True when a name stands directly under the selected one; the list's last row may be shorter.
    const bool below = p.selectedIndex + namesPerRow < count(p);
    if (p.gridRow < listRows) {
        if (!below) {
            beep();
            return;
        }
        ++p.gridRow;
        p.selectedIndex += namesPerRow;
        return;
    }
    // First name of the row below the window. With 50 names and 47 selected at column 46, nothing
    // is directly below, but the row starts at 47 - 3 + 4 = 48, so the list scrolls and the
    // selection goes to 48 in column 1.
    const int nextRowStart = p.selectedIndex - (p.gridColumn - 1) / cellWidth + namesPerRow;
    if (!below && nextRowStart >= count(p)) {
        beep();
        return;
    }
    scrollList(ScrollDirection::Up);
    writeGridRow(p, listRows, nextRowStart);
    if (below) {
        p.selectedIndex += namesPerRow;
    } else {
        p.selectedIndex = nextRowStart;
        p.gridColumn = 1;
    }
}

// Overwrites the "001" in the frame's bottom line. " File 001 of 050 " is 17 characters and
// centred from column 32, which puts the number at column 38.
void showCounter(const Picker& p) { screenWrite(19, 38, labelAttr, zeroPadded(p.selectedIndex + 1, 3)); }

}  // namespace

void chooseDocument(const std::string& name) {
    if (shell.document != pc::dos::noHandle) {
        pc::dos::close(shell.document);
        // Drops any code from the close, so that the report after the open concerns the new file
        // only.
        pc::dos::takeError();
    }
    // The names are set before the open because the error message is built from them. The
    // directory must end in "/", as the name is simply appended.
    shell.fileMask = name;
    shell.fileSpec = shell.currentDirectory + name;
    shell.splitDirectory = shell.currentDirectory;
    shell.document = pc::dos::open(shell.fileSpec, pc::dos::OpenMode::Read);
    reportIoError();
    shell.fileSelected = true;
    showFileSpec();
}

namespace {

// ------------------------------------------------------ Change Directory
// The path as the field holds it: CP437 for the screen. exact is false when
// a character of the path has no CP437 form, so the field cannot give it
// back as it is.
std::string fieldFor(const std::string& directory, bool& exact) {
    const std::string field = pc::cp437::textFromUtf8(directory);
    exact = pc::cp437::textToUtf8(field) == directory;
    return field;
}

// The first character the field shows: none hidden while the text fits;
// else the cursor stays inside the field, which then ends with the text
// and the cell after it.
int scrolledTo(int scroll, int cursorPos, int length, int width) {
    if (length <= width) return 0;
    // For 100 characters in 60 cells with the cursor at the end, both clamps give 41: the field
    // shows the last 59 characters and one free cell for the cursor. A text of exactly the width
    // is not scrolled, so its end position lies one cell past the field.
    scroll = std::clamp(scroll, cursorPos - (width - 1), cursorPos);
    return std::clamp(scroll, 0, length - (width - 1));
}

}  // namespace

// Edits CP437 text, one byte per cell, and returns Enter or Esc as a key word. After Esc the text
// is what the caller passed in.
uint16_t editLine(std::string& text, int width, int column, int row, int capacity) {
    if (capacity < width) capacity = width;
    // Copied before the cut to capacity, so Esc gives back even an overlong text whole.
    const std::string entry = text;
    if (static_cast<int>(text.size()) > capacity) text.resize(static_cast<size_t>(capacity));
    int cursorPos = static_cast<int>(text.size());
    int scroll = 0;
    for (;;) {
        scroll = scrolledTo(scroll, cursorPos, static_cast<int>(text.size()), width);
        std::string field = text.substr(static_cast<size_t>(scroll), static_cast<size_t>(width));
        // The unused part of the field is shaded, which shows where the text ends.
        field.resize(static_cast<size_t>(width), static_cast<char>(pc::box::LightShade));
        screenWrite(row, column, alertAttr, field);
        cursorAt(row, column + cursorPos - scroll);
        cursorVisible(true);
        const Key key = readKey();
        const int length = static_cast<int>(text.size());
        if (key.is(pc::key::Esc)) {
            text = entry;
            return pc::key::Esc;
        }
        if (key.is(pc::key::Enter)) return pc::key::Enter;
        if (key.is(pc::key::Left)) {
            cursorPos = std::max(cursorPos - 1, 0);
        } else if (key.is(pc::key::Right)) {
            cursorPos = std::min(cursorPos + 1, length);
        } else if (key.is(pc::key::Home)) {
            cursorPos = 0;
        } else if (key.is(pc::key::End)) {
            cursorPos = length;
        } else if (key.is(pc::key::Del)) {
            if (cursorPos < length) text.erase(static_cast<size_t>(cursorPos), 1);
        } else if (key.is(pc::key::CtrlEnd)) {
            text.clear();
            cursorPos = 0;
        } else if (key.is(pc::key::Backspace)) {
            if (cursorPos == 0) {
                beep();
            } else {
                text.erase(static_cast<size_t>(--cursorPos), 1);
            }
        } else if (key.is(pc::key::F1)) {
            // Hidden for the help screen only; the next pass shows it again.
            cursorVisible(false);
            helpScreen("Enter Path     ", 2);
        } else if (!key.extended() && key.code >= 32 && key.code <= 126) {
            const char ch = static_cast<char>(key.code);
            if (cursorPos < capacity - 1) {
                text.insert(static_cast<size_t>(cursorPos++), 1, ch);
                // Inserting into a full text pushes its last character out.
                if (static_cast<int>(text.size()) > capacity) text.resize(static_cast<size_t>(capacity));
            } else if (cursorPos == capacity - 1) {
                // At the last position nothing can shift right, so the character is replaced or
                // appended and the cursor stays. Past it, at the end of a full text, typing has no
                // effect.
                if (length > cursorPos) {
                    text[static_cast<size_t>(cursorPos)] = ch;
                } else {
                    text.push_back(ch);
                }
            }
        } else {
            beep();
        }
    }
}

// Returns true only when the directory really changed; Esc, an untouched field or the same
// directory gives false and leaves the selected document alone.
bool changeDirectory() {
    escLegend("File Menu      ");
    normalCursor();
    // One row and two columns more than the frame, to take in its shadow.
    const SavedArea under = screenSave(5, 7, 10, 70);
    drawFrame(5, 7, 9, 68, colours().menu, doubleFrame);
    drawShadow(5, 7, 9, 68);
    screenFill(6, 8, 7, 66, colours().menu, ' ');
    screenWriteCentred(7, 2, 80, colours().menu, "Enter directory path and press  \x11\xC4\xD9 ");
    drawFrame(9, 9, 3, 64, labelAttr, singleFrame);
    screenFill(10, 10, 1, 62, labelAttr, ' ');

    bool exact = true;
    const std::string start = fieldFor(shell.currentDirectory, exact);
    std::string field = start;
    bool changed = false;
    for (;;) {
        if (editLine(field, pathWidth, 11, 10, pathCapacity) == pc::key::Esc) break;
        if (field.empty()) {
            field = start;
            messageLine("Invalid Path.");
            continue;
        }
        // A field that could not show the directory as it is means it when
        // it comes back untouched.
        if (!exact && field == start) break;
        std::string target = pc::dos::normalisePath(pc::cp437::textToUtf8(field), shell.currentDirectory);
        // File names are appended directly to the directory, and the comparison with
        // currentDirectory below needs the same form on both sides.
        if (target.empty() || target.back() != '/') target += '/';
        if (!pc::dos::changeDirectory(target)) {
            // A directory that is not there is a path that is not there.
            if (pc::dos::peekError() == pc::dos::errFileNotFound) pc::dos::setError(pc::dos::errPathNotFound);
            // peekError left the code pending, so it is still there to be taken and shown.
            reportIoError();
            field = start;
            continue;
        }
        pc::dos::takeError();
        if (target == shell.currentDirectory) break;
        shell.currentDirectory = target;
        // The document's handle is not closed here; chooseDocument does that before it opens the
        // next one.
        shell.fileSelected = false;
        shell.currentDrive = pc::dos::mountPointOf(target);
        pc::dos::takeError();
        shell.fileMask = "*.*";
        shell.fileSpec = shell.currentDirectory + shell.fileMask;
        shell.splitDirectory = shell.currentDirectory;
        showFileSpec();
        changed = true;
        break;
    }
    screenRestore(under);
    if (changed) {
        clearWorkArea();
        escLegend("Main Menu      ");
    }
    cursorVisible(false);
    return changed;
}

// Only the last dot counts, so "a.txt.exe" is tested as ".exe". A name without a dot is kept.
bool excludedName(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    const std::string_view extension = std::string_view(name).substr(dot);
    return std::any_of(excludedExtensions.begin(), excludedExtensions.end(),
                       [&](std::string_view excluded) { return sameWord(extension, excluded); });
}

// errorReported tells the caller whether an empty list has already been explained to the user.
std::vector<pc::dos::DirEntry> listDocuments(const std::string& directory, bool& errorReported) {
    std::vector<pc::dos::DirEntry> list;
    errorReported = false;
    // Set before the search, since an error message may name this directory.
    shell.splitDirectory = directory;
    pc::dos::Search search;
    const int16_t code = pc::dos::findFirst(directory + "*.*", listingMask, search);
    if (code != 0) {
        shell.lastSearchError = code;
        // Makes the search result the pending code, which is where reportIoError looks. Once the
        // message has been shown, that call resets lastSearchError to 0.
        pc::dos::setError(code);
        errorReported = reportIoError();
        return list;
    }
    do {
        // Counts accepted names only. The limit applies before sorting, so the search order
        // decides which names a very full directory shows.
        if (list.size() >= listLimit) break;
        if (!excludedName(search.found.name)) list.push_back(search.found);
    } while (pc::dos::findNext(search) == 0);
    // The search ends through a failing findNext, whose code must not surface later as an error.
    pc::dos::takeError();
    // Plain byte order: "Z.TXT" comes before "a.txt".
    std::sort(list.begin(), list.end(),
              [](const pc::dos::DirEntry& a, const pc::dos::DirEntry& b) { return a.name < b.name; });
    return list;
}

bool pickDocument(const std::vector<pc::dos::DirEntry>& list) {
    Picker p;
    p.list = &list;
    std::vector<std::string> names;
    names.reserve(list.size());
    for (const pc::dos::DirEntry& entry : list) names.push_back(entry.name);
    // Keeps the order of the list, so one index serves both. Enter takes the name from the list
    // itself, as the shown one may be cut.
    p.shown = shownNames(names, shownNameCells);
    escLegend("File Menu      ");
    drawFrame(6, 10, 14, 62, colours().menu, singleFrame);
    drawShadow(6, 10, 14, 62);
    screenWriteCentred(6, 1, 80, labelAttr, " Select Document ");
    screenWriteCentred(19, 1, 80, labelAttr, " File 001 of " + zeroPadded(count(p), 3) + " ");
    screenFill(7, 11, 12, 60, colours().list, ' ');
    for (int row = 1; row <= listRows; ++row) writeGridRow(p, row, (row - 1) * namesPerRow);
    for (;;) {
        drawHighlight(p, colours().listHighlight);
        showCounter(p);
        const Key key = readKey();
        // The highlight is removed before the key is handled: a move changes the grid position and
        // may scroll, which would leave the old highlight behind in the list.
        drawHighlight(p, colours().list);
        if (key.is(pc::key::Right)) {
            moveRight(p);
        } else if (key.is(pc::key::Left)) {
            moveLeft(p);
        } else if (key.is(pc::key::Up)) {
            moveUp(p);
        } else if (key.is(pc::key::Down)) {
            moveDown(p);
        } else if (key.is(pc::key::F1)) {
            helpScreen("Select Document", 1);
        } else if (key.is(pc::key::Esc)) {
            return false;
        } else if (key.is(pc::key::Enter)) {
            chooseDocument(list[static_cast<size_t>(p.selectedIndex)].name);
            return true;
        } else {
            beep();
        }
    }
}

bool selectDocument() {
    // Covers the legend in row 1 and the list frame with its shadow, which ends at row 20.
    // messageLine restores its own rows.
    const SavedArea rows = screenSave(1, 1, 23, 80);
    bool errorReported = false;
    const std::vector<pc::dos::DirEntry> list = listDocuments(shell.currentDirectory, errorReported);
    bool chosen = false;
    if (list.empty()) {
        shell.fileSelected = false;
        // After a reported search error a second message would be wrong, as the directory was
        // never listed.
        if (!errorReported) messageLine("No text files found.");
    } else {
        chosen = pickDocument(list);
    }
    screenRestore(rows);
    return chosen;
}

}  // namespace verbomat
