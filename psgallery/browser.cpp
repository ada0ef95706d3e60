// Start-up, the main loop, and the two-column file browser.
#include "psgallery/browser.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "pc/cp437.hpp"
#include "pc/dos.hpp"
#include "pc/keys.hpp"
#include "pc/pc.hpp"
#include "psgallery/displays.hpp"
#include "psgallery/formats/library_file.hpp"
#include "psgallery/key_input.hpp"

namespace psgallery {

// Runs the program from graphics set-up to exit: runProgram scans the current directory, takes a
// file from the command line, a lone listed file or browseFiles, shows it and repeats until the
// chosen name is empty. Scanning, drawing and key handling share this object. Tops and rows count
// from 1, so a list index is top + row - 2. scanDirectory must fill the lists before they are
// drawn; it leaves tops and rows alone, so the browser reopens at the same place. The highlight is
// XORed, so its width and row must stay unchanged between drawing and erasing.
Browser browser;

namespace {

namespace dos = pc::dos;

constexpr std::string_view browserTitle = "Brightleaf's PS Display";
constexpr std::string_view selectPrompt = "Select File to Display";
// enterDirectory compares entries with this text to go up a level. Real directories are stored
// with a trailing slash, so none of them can equal it.
constexpr std::string_view prevDir = "[PrevDir]";
// A file row is a blank, the base name and a blank before the type name.
constexpr size_t fileNameWidth = 10;

// One character per pixel. imageOf has the 49 by 6 size written in, so a map of another size needs
// a change there too.
constexpr std::array<std::string_view, 6> moreAboveMap{
    "###..####..###..###...###......##.......####..###", "##....###...#...##..#..###..##..##..#######....##",
    "#......##.......#..###..##.....###....####......#", "###..####..#.#..##..#..###..##..##..########..###",
    "###..####..###..###...###...##..#.......####..###", "#################################################",
};
constexpr std::array<std::string_view, 6> moreBelowMap{
    "#################################################", "###..####..###..###...###......##.......####..###",
    "###..####...#...##..#..###..##..##..########..###", "#......##.......#..###..##.....###....####......#",
    "##....###..#.#..##..#..###..##..##..#######....##", "###..####..###..###...###...##..#.......####..###",
};

// Packs four pixels to a byte, two bits each, with the leftmost in the top bits: x = 5 lands in
// byte 1 with a shift of 4. A '#' becomes colour 3; the rest keep the 0 the image was filled with,
// which the OR depends on.
ScreenImage imageOf(const std::array<std::string_view, 6>& map) {
    ScreenImage image = filledImage(49, 6, 0);
    const int stride = rowBytes(image.width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (map[y][x] == '#') image.rows[y * stride + x / 4] |= static_cast<uint8_t>(3 << (6 - 2 * (x % 4)));
    return image;
}

// Built on the first call and kept, so the returned reference stays good between redraws.
const ScreenImage& moreAbove() {
    static const ScreenImage image = imageOf(moreAboveMap);
    return image;
}

const ScreenImage& moreBelow() {
    static const ScreenImage image = imageOf(moreBelowMap);
    return image;
}

int dirCount() { return static_cast<int>(browser.dirEntries.size()); }
int fileCount() { return static_cast<int>(browser.fileEntries.size()); }

int rowTextY(int row) { return 61 + 8 * (row - 1); }
// One pixel above the row's text, so that the 9-pixel bar covers the 8 text lines and one line
// over them. Row 1 has its bar at 60 and its text at 61.
int highlightY(int row) { return 60 + 8 * (row - 1); }

// How many rows have an entry when the list starts at top: 15 entries from top 12 give 4, and an
// empty list gives 0.
int shownOf(int count, int top) { return std::clamp(count - top + 1, 0, visibleRows); }

// Both columns use the same bar image, so the width has to be set for a column before its bar is
// toggled: 112 for directories, 168 for files.
void setBarWidth(int16_t width) { browser.highlightBar = filledImage(width, 9, 3); }

// Draws the bar if it is absent and removes it if it is present. Each move therefore needs one
// call for the old row and one for the new, with the same bar image.
void toggleHighlight(bool right, int row) {
    putImage(right ? 140 : 8, highlightY(row), browser.highlightBar, PutMode::XorPut);
}

// A list that fits on one page returns early without clearing old markers; enterDirectory wipes
// those strips itself before drawing a new directory.
void drawMarkers(int count, int top, int x, int clearRight) {
    if (count <= visibleRows) return;
    if (top > 1) putImage(x, 52, moreAbove(), PutMode::CopyPut);
    else drawBox(x, 52, clearRight, 57, 0, true);
    if (top + visibleRows <= count) putImage(x, 151, moreBelow(), PutMode::CopyPut);
    else drawBox(x, 151, clearRight, 156, 0, true);
}

bool isEnd(std::string_view base) {
    // The cast keeps characters above 127 from reaching toupper as negative values, which is
    // undefined.
    return base.size() == 3 && std::toupper(static_cast<unsigned char>(base[0])) == 'E' &&
           std::toupper(static_cast<unsigned char>(base[1])) == 'N' &&
           std::toupper(static_cast<unsigned char>(base[2])) == 'D';
}

// entry may refer into browser.dirEntries, which scanDirectory clears, so it must not be read
// after that call.
void enterDirectory(const std::string& entry) {
    const std::string path = browser.currentDirectory + (entry == prevDir ? std::string("../") : entry);
    std::string full = dos::normalisePath(path, browser.currentDirectory);
    // The closing slash is required: scanDirectory appends "*" and file names directly, and
    // recognises the root by comparing with "/".
    if (full.empty() || full.back() != '/') full += '/';
    browser.currentDirectory = full;
    scanDirectory(browser.currentDirectory);
    drawBox(4, 52, 125, 156, 0, true);
    drawBox(127, 52, 313, 156, 0, true);
    browser.dirTop = browser.dirRow = browser.fileTop = browser.fileRow = 1;
    drawBrowserLists();
    keyInput.lastKey = 0;
}

// The highlighted entry in plain words, for a display where the lists are
// too small to read (pc's CGA caption).
std::string highlightedCaption() {
    const bool right = browser.rightActive;
    const int index = (right ? browser.fileTop + browser.fileRow : browser.dirTop + browser.dirRow) - 1;
    // An empty column still has row 1, giving index 1 against a count of 0, so the caption comes
    // out empty.
    if (index < 1 || index > (right ? fileCount() : dirCount())) return {};
    if (!right) return cutName(pc::cp437::textFromUtf8(browser.dirEntries[index - 1]), 60);
    const FileEntry& entry = browser.fileEntries[index - 1];
    std::string type(kindOf(entry.type).typeName);
    // Drops trailing blanks. For a name of blanks only, npos + 1 wraps to 0 and the whole text is
    // erased.
    type.erase(type.find_last_not_of(' ') + 1);
    return cutName(pc::cp437::textFromUtf8(entry.baseName), 60) + "  " + type;
}

}  // namespace

void scanDirectory(const std::string& directory) {
    browser.dirEntries.clear();
    browser.fileEntries.clear();
    // The root has no parent to go to. Elsewhere this entry comes first and takes one of the
    // maxDirEntries places.
    if (directory != "/") browser.dirEntries.emplace_back(prevDir);
    dos::Search search;
    // The caps limit what is listed, never what is found: files after the
    // 100th directory still count, and the 400 files kept are the first by
    // name whatever order the disk gives them in.
    for (int16_t code = dos::findFirst(directory + "*", dos::attrDirectory, search); code == 0;
         code = dos::findNext(search)) {
        const dos::DirEntry& entry = search.found;
        // An exact match, so a directory with further attribute bits, such as hidden, fails here
        // and is skipped by the next test.
        if (entry.attr == dos::attrDirectory) {
            if (dirCount() < maxDirEntries) browser.dirEntries.push_back(entry.name + "/");
            continue;
        }
        if (entry.attr & (dos::attrDirectory | dos::attrSystem | dos::attrHidden)) continue;
        const PsFileType type = typeOfListedName(entry.name);
        if (type == PsFileType::None) continue;
        // Keeps the files sorted by name while they arrive in any order.
        const auto at = std::lower_bound(browser.fileEntries.begin(), browser.fileEntries.end(), entry.name,
                                         [](const FileEntry& e, const std::string& name) { return e.name < name; });
        // A name sorting after a full list is dropped before isPngImage is asked about it. A name
        // that sorts earlier is inserted, and the last one is then pushed out.
        if (at - browser.fileEntries.begin() >= maxFileEntries) continue;
        if (isPngImage(directory + entry.name)) continue;
        browser.fileEntries.insert(at, FileEntry{entry.name, baseNameOf(entry.name), type});
        if (fileCount() > maxFileEntries) browser.fileEntries.pop_back();
    }
    dos::takeError();
}

void drawDirList() {
    // Clearing the box also wipes the old bar, so the toggle at the end draws a fresh one instead
    // of erasing.
    drawBox(4, 60, 125, 148, 0, true);
    setBarWidth(112);
    drawMarkers(dirCount(), browser.dirTop, 8, 78);
    setTextColours(1, 0);
    browser.dirShown = shownOf(dirCount(), browser.dirTop);
    for (int r = 1; r <= visibleRows; ++r) {
        if (r <= browser.dirShown) {
            const std::string& entry = browser.dirEntries[browser.dirTop + r - 2];
            drawTextAt(8, rowTextY(r), fitted(cutName(pc::cp437::textFromUtf8(entry), 13), 13));
        } else {
            drawTextAt(8, rowTextY(r), std::string(14, ' '));
        }
    }
    setTextColours(3, 0);
    keyInput.lastKey = 0;
    // A shorter page can leave the row past its last entry, so it is pulled back before the bar is
    // drawn. The inner max keeps row 1 for an empty list.
    browser.dirRow = std::clamp(browser.dirRow, 1, std::max(1, browser.dirShown));
    if (!browser.rightActive) toggleHighlight(false, browser.dirRow);
}

void drawFileList() {
    drawBox(127, 60, 313, 148, 0, true);
    setBarWidth(168);
    drawMarkers(fileCount(), browser.fileTop, 144, 198);
    setTextColours(1, 0);
    browser.fileShown = shownOf(fileCount(), browser.fileTop);
    if (fileCount() > 0) {
        // Cut as one list, so that no two rows show the same name unless
        // they are one name of two kinds.
        std::vector<std::string> names;
        names.reserve(browser.fileEntries.size());
        for (const FileEntry& entry : browser.fileEntries) names.push_back(pc::cp437::textFromUtf8(entry.baseName));
        const std::vector<std::string> shown = pc::cutNames(names, fileNameWidth);
        for (int r = 1; r <= visibleRows; ++r) {
            if (r <= browser.fileShown) {
                const size_t index = static_cast<size_t>(browser.fileTop + r - 2);
                const FileEntry& entry = browser.fileEntries[index];
                drawTextAt(136, rowTextY(r), fitted(" " + shown[index], 13));
                // Drawn after the name because 13 cells from x 136 reach 240, past the start of
                // the type at 232.
                drawTextAt(232, rowTextY(r), kindOf(entry.type).typeName);
            } else {
                drawTextAt(128, rowTextY(r), std::string(23, ' '));
            }
        }
    } else {
        drawBox(196, 76, 256, 116, 3, true);
        setTextColours(0, 3);
        drawTextAt(220, 80, "No");
        drawTextAt(200, 88, "Graphic");
        drawTextAt(208, 96, "Files");
        drawTextAt(204, 104, "Found.");
    }
    setTextColours(3, 0);
    keyInput.lastKey = 0;
    browser.fileRow = std::clamp(browser.fileRow, 1, std::max(1, browser.fileShown));
    if (browser.rightActive) toggleHighlight(true, browser.fileRow);
}

void drawBrowserLists() {
    setTextColours(1, 0);
    std::string path = pc::cp437::textFromUtf8(browser.currentDirectory);
    // Cut from the front, so the deepest directories stay readable: a path of 50 characters keeps
    // its last 37, while one of exactly 38 is shown whole.
    if (path.size() > 38) path = path.substr(path.size() - 37);
    const size_t field = std::max<size_t>(37, path.size());
    const size_t left = (field - path.size()) / 2;
    // A path of 38 characters reaches 4 pixels further each way than the
    // field of a shorter one: clear the line so none of it stays behind.
    drawBox(8, 33, 311, 40, 0, true);
    // Blanks fill the field on both sides, the odd one going right: a path of 10 in a field of 37
    // gets 13 before and 14 after.
    writeCentred(33, std::string(left, ' ') + path + std::string(field - path.size() - left, ' '));
    setTextColours(3, 0);
    drawDirList();
    drawFileList();
    // drawFileList leaves the file width set, so the active column's width is restored for the
    // next toggle.
    setBarWidth(browser.rightActive ? 168 : 112);
}

// Expects the lists to be scanned already. Returns an empty selection on Esc, which ends the main
// loop.
Selection browseFiles(const std::string& directory, const std::string& title) {
    browser.currentDirectory = directory;
    clearScreen();
    setTextColours(3, 2);
    // Half of an 8-pixel character is 4, so this is the left edge of the longer line: 23
    // characters give 60 and 22 give 64, and the smaller is used.
    const int px = std::min(152 - 4 * static_cast<int>(title.size()), 152 - 4 * static_cast<int>(selectPrompt.size()));
    drawPanel(px, 6, 2, 1);
    writeCentred(6, title);
    writeCentred(15, selectPrompt);
    drawPanel(4, 163, 4, 0);
    setTextColours(0, 2);
    writeCentred(164, "Use the keypad to highlight file.");
    writeCentred(175, "ENTER selects, ESC exits to DOS.");
    setTextColours(3, 2);
    writeCentred(188, "Mouse: move, left selects, right ends.");
    Selection selection;
    setTextColours(3, 0);
    drawPanel(7, 32, 2, 0);
    drawPanel(5, 43, 14, 0);
    drawBox(6, 51, 311, 51, 3, false);
    drawBox(126, 43, 126, 155, 3, false);
    setTextColours(1, 0);
    drawTextAt(12, 43,
               "\x10"
               "Directories"
               "\x11");
    drawTextAt(192, 43,
               "\x10"
               "Files"
               "\x11");
    browser.rightActive = fileCount() != 0;
    drawBrowserLists();

    uint16_t key = 0;
    while (key != pc::key::Enter && key != pc::key::Esc) {
        pc::cgaScreen().caption = highlightedCaption();
        waitForKey();
        key = keyInput.lastKey;
        if (key == pc::key::Right && !browser.rightActive && fileCount() > 0) {
            // The old bar must go while its own width is still set; only then can the width change
            // and the new bar be drawn.
            toggleHighlight(false, browser.dirRow);
            browser.rightActive = true;
            setBarWidth(168);
            toggleHighlight(true, browser.fileRow);
        } else if (key == pc::key::Left && browser.rightActive) {
            toggleHighlight(true, browser.fileRow);
            browser.rightActive = false;
            setBarWidth(112);
            toggleHighlight(false, browser.dirRow);
        }
        const bool right = browser.rightActive;
        // Bound after the column switch, so the rest of the pass works on the column that is now
        // active.
        int& top = right ? browser.fileTop : browser.dirTop;
        int& row = right ? browser.fileRow : browser.dirRow;
        const int count = right ? fileCount() : dirCount();
        const int shown = right ? browser.fileShown : browser.dirShown;
        int newTop = top;
        int newRow = row;
        switch (key) {
        case pc::key::Down:
            // The bar moves down to the last shown row, then the list slides under it. With 15
            // entries, top 4 can still go to 5, which shows entries 5 to 15. The 10 is one less
            // than the eleven rows of the box and must follow any change to the page size.
            if (row < shown) ++newRow;
            else if (top + 10 < count) ++newTop;
            break;
        case pc::key::Up:
            if (row == 1) {
                if (top > 1) --newTop;
            } else {
                --newRow;
            }
            break;
        case pc::key::PgDn:
            // The row is kept, and the redraw clamps it: with 30 entries, going from top 12 to 23
            // leaves 8 rows, so row 9 becomes 8.
            if (top + visibleRows < count) newTop = top + visibleRows;
            break;
        case pc::key::PgUp:
            if (top > 1) newTop = std::max(1, top - visibleRows);
            break;
        case pc::key::Home:
            newTop = 1;
            newRow = 1;
            break;
        case pc::key::End:
            newTop = std::max(1, count - 10);
            newRow = std::max(1, std::min(visibleRows, shown));  // an empty column keeps row 1
            break;
        default: break;
        }
        // A new top redraws the list, bar included, so the row is stored first. If only the row
        // changes, two toggles are enough.
        if (newTop != top) {
            top = newTop;
            row = newRow;
            if (right) drawFileList();
            else drawDirList();
        } else if (newRow != row) {
            toggleHighlight(right, row);
            row = newRow;
            toggleHighlight(right, row);
        }
        if (key == pc::key::Enter) {
            const int index = top + row - 1;
            if (right && index >= 1 && index <= fileCount()) {
                toggleHighlight(true, row);
            } else {
                // Nothing listed on that row: Enter does nothing.
                if (!right && index >= 1 && index <= dirCount()) enterDirectory(browser.dirEntries[index - 1]);
                // Clearing the key keeps the loop running, so Enter leaves it only with a listed
                // file highlighted.
                key = 0;
                keyInput.lastKey = 0;
            }
        }
    }
    pc::cgaScreen().caption.clear();
    if (browser.rightActive && key == pc::key::Enter) {
        const FileEntry& entry = browser.fileEntries[browser.fileTop + browser.fileRow - 2];
        // A file whose base name is END, in any case, leaves the selection empty and so ends the
        // program like Esc.
        if (!isEnd(entry.baseName)) selection = Selection{entry.name, entry.type};
    }
    return selection;
}

// After a file shown from the command line, the browser highlights it.
void highlightFile(const std::string& name) {
    for (int i = 0; i < fileCount(); ++i) {
        if (browser.fileEntries[i].name != name) continue;
        // Puts the file on the top row unless that would leave the page short: for i = 25 of 30
        // files, top is 20 and row 7. With 8 files the minimum is negative and top becomes 1. An
        // unlisted name changes nothing.
        browser.fileTop = std::max(1, std::min(i + 1, fileCount() - 10));
        browser.fileRow = i + 2 - browser.fileTop;
        return;
    }
}

void runProgram(const std::string& startDirectory, const Selection& startFile) {
    initGraphics();
    browser = Browser{};
    setBarWidth(112);
    detectMouse();
    browser.currentDirectory = startDirectory.empty() ? dos::currentDirectory() : startDirectory;
    // A blank is not an empty name, so the loop below is entered the first time.
    browser.selection = Selection{" ", PsFileType::None};
    bool firstPass = true;
    setVideoMode(4, 1);
    while (!browser.selection.name.empty()) {
        // Scanned again on every pass, in whichever directory the user last entered.
        scanDirectory(browser.currentDirectory);
        if (firstPass && !startFile.name.empty()) {
            browser.selection = startFile;
            highlightFile(startFile.name);
        } else if (firstPass && fileCount() == 1) {
            browser.selection = Selection{browser.fileEntries[0].name, browser.fileEntries[0].type};
        } else {
            browser.selection = browseFiles(browser.currentDirectory, std::string(browserTitle));
        }
        // Only the start-up directory opens its one file at once.
        firstPass = false;
        const Selection chosen = browser.selection;
        // Leaves before either viewer is called with an empty name.
        if (chosen.name.empty()) break;
        if (isPictureLibrary(chosen.type)) showImageLibrary(browser.currentDirectory, chosen.name, chosen.type);
        else showPsFont(browser.currentDirectory, chosen.name, chosen.type);
    }
    // Returns to the 80-column text mode before the program exits.
    setVideoMode(3, 255);
    pc::exitProgram(0);
}

}  // namespace psgallery
