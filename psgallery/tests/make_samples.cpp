// psgallery_make_samples DIR: writes into DIR an old PS library ANIMALS of
// five pictures, a new PS library SHAPES of twelve and an Old PSfnt FANCY.
#include <cstdio>
#include <string>

#include "support.hpp"

int main(int argc, char** argv) {
    using namespace psgallery::testing;
    if (argc != 2) {
        std::fprintf(stderr, "usage: psgallery_make_samples DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    if (dir.empty() || dir.back() != '/') dir += '/';
    writeOldPs(dir, "ANIMALS", 5);
    Bytes shapes = libraryHeader(12);
    const Bytes records = pictureRecords(12, 572, 0);
    shapes.insert(shapes.end(), records.begin(), records.end());
    writeBytes(dir + "SHAPES.POG", shapes);
    writeBytes(dir + "SHAPES.PNM", nameFile(12));
    writeBytes(dir + "FANCY.PFN", fontFile(psgallery::PsFileType::OldPsFont, 16, 16));
    return 0;
}
