#pragma once

#include <cctype>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tw::test {

// A test name from a row's label: letters and digits kept, every other byte an
// underscore, so that CTest shows the same plain name in every build.
inline std::string IdentifierOf(std::string_view label)
{
    std::string name;
    for (const char c : label)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// The name generator of a table whose rows carry a `label`.
template <class Row>
std::string RowName(const testing::TestParamInfo<Row>& info)
{
    return IdentifierOf(info.param.label);
}

} // namespace tw::test
