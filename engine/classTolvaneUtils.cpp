#include "engine/classTolvaneUtils.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

#include <limits>

std::int64_t TTolvaneUtils::GetFileSize(const std::string& Name)
{
    rtl::TUntypedFile f;
    f.Reset(Name);
    // A failure to measure leaves the closing to the destructor.
    const std::int64_t size = f.FileSize();
    f.Close();
    return size;
}

std::string TTolvaneUtils::IncludeTrailingSlash(const std::string& S)
{
    if (S.empty() || S.back() == '/')
        return S;
    return S + "/";
}

std::string TTolvaneUtils::PieceNumberSuffix(std::int32_t N)
{
    std::string t = rtl::IntToStr(N);
    while (t.size() < 3)
        t.insert(t.begin(), '0');
    return "." + t;
}

std::string TTolvaneUtils::RemoveExtension(const std::string& S)
{
    // Only the file-name part can hold the extension: a full stop in a
    // folder's name must not lead the join out of the chosen file's folder.
    const auto slash = S.rfind('/');
    const auto pos = S.rfind('.');
    return pos == std::string::npos || (slash != std::string::npos && pos < slash) ? S : S.substr(0, pos);
}

std::string TTolvaneUtils::ReplaceExtensionByNumber(const std::string& Name, std::int32_t N)
{
    return RemoveExtension(Name) + PieceNumberSuffix(N);
}

std::string TTolvaneUtils::AddPieceNumber(const std::string& Name, std::int32_t N)
{
    return Name + PieceNumberSuffix(N);
}

void TTolvaneUtils::ForEachPieceNumber(const std::function<bool(std::int32_t)>& Step)
{
    std::int32_t n = 1;
    while (Step(n) && n < std::numeric_limits<std::int32_t>::max())
        ++n;
}

std::int64_t TTolvaneUtils::ParseSplitSize(const std::string& Text, TSplitUnits Units) const
{
    constexpr std::int64_t kMax = 2147483647;
    const std::int64_t value = rtl::StrToInt64Def(Text, 0);
    if (value < 1 || value > kMax)
        throw rtl::Exception(Owner->Messages->sInvalidSplitFileSize);
    std::int64_t size = value;
    if (Units == uMegabytes)
        size = value * 1024;
    else if (Units == uGigabytes)
        size = value * 1048576;
    if (size > kMax)
        throw rtl::Exception(Owner->Messages->sSplitSizeTooLarge);
    return size;
}

// ---- The web-site launcher ----

std::string TolvaneBrowserAlternativesPath = "/etc/alternatives/x-www-browser";

namespace {

const char* const kProductSite = "https://www.tolvane.example";
const char* const kMakerSite = "https://www.quillory.example";

}  // namespace

bool TTolvaneUtils::OpenURL(const std::string& URL)
{
    // The start command hands the address to the shell unquoted.
    if (!rtl::SafeAddress(URL))
        return false;
    std::string browser;
    if (rtl::RunShell("which xdg-open") == 0)
        browser = "xdg-open";
    else if (rtl::FileExists(TolvaneBrowserAlternativesPath))
        browser = TolvaneBrowserAlternativesPath;
    else
        for (const char* name : {"firefox", "konqueror", "opera", "mozilla"})
            if (rtl::RunShell(std::string("which ") + name) == 0) {
                browser = name;
                break;
            }
    if (browser.empty())
        return false;
    // The trailing "&" lets the shell start the browser in the background
    // and end at once.
    rtl::RunShell(rtl::ShortString(browser + " ") + URL + "&");
    return true;
}

bool TTolvaneUtils::OpenMakerSite()
{
    return OpenURL(kMakerSite);
}

bool TTolvaneUtils::OpenProductSite()
{
    return OpenURL(kProductSite);
}
