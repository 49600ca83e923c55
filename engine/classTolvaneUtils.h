#pragma once
// File-size, piece-name and split-size routines, and the web-site launcher.

#include "engine/classTolvaneBase.h"

#include <cstdint>
#include <functional>
#include <string>

// Where the system's choice of web browser is looked for; tests point it
// into a folder of their own.
extern std::string TolvaneBrowserAlternativesPath;

enum TSplitUnits { uKilobytes = 0, uMegabytes = 1, uGigabytes = 2 };

class TTolvaneUtils : public TTolvaneBase {
public:
    using TTolvaneBase::TTolvaneBase;

    // Size of a file in bytes; raises the I/O exception when it can't be measured.
    static std::int64_t GetFileSize(const std::string& Name);
    static std::string IncludeTrailingSlash(const std::string& S);
    // "." and N in decimal, zero-padded to at least three digits.
    static std::string PieceNumberSuffix(std::int32_t N);
    // Everything before the last full stop of the file-name part (after the
    // last slash), or S when that part holds none.
    static std::string RemoveExtension(const std::string& S);
    static std::string ReplaceExtensionByNumber(const std::string& Name, std::int32_t N);
    static std::string AddPieceNumber(const std::string& Name, std::int32_t N);
    // Calls Step with the piece numbers 1, 2, ... until it returns False or
    // the largest piece number (2147483647) has had its turn.
    static void ForEachPieceNumber(const std::function<bool(std::int32_t)>& Step);
    // The piece size in kilobytes, 1 to 2147483647, from the typed text and unit.
    std::int64_t ParseSplitSize(const std::string& Text, TSplitUnits Units) const;

    // Opens an address in the user's web browser; False when none was found
    // or the address holds characters outside letters, digits and ".-:/".
    static bool OpenURL(const std::string& URL);
    static bool OpenMakerSite();
    static bool OpenProductSite();
};
