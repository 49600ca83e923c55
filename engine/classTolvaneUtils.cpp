#include "engine/classTolvaneUtils.h"

#include "engine/classTolvaneMain.h"
#include "engine/classTolvaneMessages.h"
#include "rtl/Files.h"
#include "rtl/SysUtils.h"

std::int64_t TTolvaneUtils::GetFileSize(const std::string& Name)
{
    rtl::TUntypedFile f;
    f.Reset(Name);
    std::int64_t size;
    try {
        size = f.FileSize();
    } catch (...) {
        try {
            f.Close();
        } catch (...) {
        }
        throw;
    }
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
    const auto pos = S.rfind('.');
    return pos == std::string::npos ? S : S.substr(0, pos);
}

std::string TTolvaneUtils::ReplaceExtensionByNumber(const std::string& Name, std::int32_t N)
{
    return RemoveExtension(Name) + PieceNumberSuffix(N);
}

std::string TTolvaneUtils::AddPieceNumber(const std::string& Name, std::int32_t N)
{
    return Name + PieceNumberSuffix(N);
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
