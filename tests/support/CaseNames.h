#pragma once
// Names for the cases of parameterised tables, the same in every build. A
// name may hold only letters, digits and underscores.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace testsupport {

// Text as a case name: letters and digits stay, signs that tell cases apart
// become words ("-1" is "Minus1"), blanks and separators underscores and any
// other byte its hexadecimal code; an empty text is "Empty".
std::string CaseName(std::string_view text);

// The values with an underscore between each two: Words("Size", 1024) is "Size_1024".
template <class... T>
std::string Words(const T&... values)
{
    std::ostringstream os;
    const char* between = "";
    ((os << between << values, between = "_"), ...);
    return os.str();
}

// The name generator of a table: Name gives the text of a case's name.
template <class F>
auto NamedBy(F name)
{
    return [name = std::move(name)](const auto& info) { return CaseName(name(info.param)); };
}

}  // namespace testsupport
