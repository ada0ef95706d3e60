/*
 * Maps an error code to one line of text, with the caller's names set in as they are given. Codes
 * that errnoOfUnlisted recognises are answered first, and the rest go through the switch. Nothing
 * here checks the names: an empty file name with code 2 gives "File  Not Found.", with two spaces.
 */
#include "verbomat/engine/error_messages.hpp"

#include "pc/dos.hpp"

namespace verbomat {

std::string errorMessage(int16_t code, std::string_view fileName, std::string_view driveName,
                         std::string_view directoryName) {
    const std::string name(fileName);
    const std::string drive(driveName);
    const std::string directory(directoryName);
    // This test has to come before the switch: the message must show the number errnoOfUnlisted
    // returns, while the default case would print the code itself. A result of 0 means the code is
    // to be looked up below.
    if (const int unlisted = pc::dos::errnoOfUnlisted(code); unlisted != 0)
        return "Unknown DOS Error Number : " + std::to_string(unlisted) + ".";
    switch (code) {
    case 2: return "File " + name + " Not Found.";
    case 3: return "Invalid Path.";
    case 4: return "File " + name + " Not Open.";
    case 5: return "Access denied to File " + name + ".";
    case 6: return name + " is an Invalid File Handle.";
    case 8: return "Out of System Memory.";
    case 12: return "Invalid File Access Code.";
    case 15: return "Invalid Drive Number.";
    case 18: return "No files found on current drive or directory.";
    case 22: return "Assign To Standard Files Not Allowed.";
    case 100: return drive + " Drive Disk Read Error.";
    case 101: return drive + " Disk Write Error.";
    case 102: return "File " + name + " Not Assigned.";
    case 103: return "File " + name + " Not Open.";
    case 104: return "File " + name + " Not Open For Input.";
    case 150: return drive + " Drive Disk Is Write-Protected.";
    case 152: return drive + " Drive NOT Ready.  Please insert a disk.";
    case 156: return drive + " Drive Disk Seek Error.";
    case 157:
    case 162: return "General Error Reading Disk in Drive " + drive + ".";
    case 158: return drive + " Drive Disk Sector Not Found.";
    case 159: return "Printer OUT of Paper.";
    case 160: return "Printer/Peripheral Device NOT Ready.";
    case 241: return directory + " Directory Full.";
    case 242: return "File Size Overflow.";
    // A code without a case still gets a message that carries its number, so the result is never
    // empty.
    default: return "Unknown DOS Error Number : " + std::to_string(code) + ".";
    }
}

}  // namespace verbomat
