// tests/support/param_tests.h: for parameterised tests, whose instances ctest runs
// as tests of their own, side by side.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::test {

// An instance's name from a description: its letters and digits, with a '_'
// for every run of other characters between them ("layout U, step 2" gives
// "layout_U_step_2").
inline std::string instance_name(std::string_view description) {
    std::string name;
    for (char c : description) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

// A long list of cases shared out among several instances. Part K of N
// takes the cases K, K + N, K + 2N, ..., so that the big cases of a list
// that holds them together (the files of one directory, the printouts of one
// file) spread over the parts.
struct Part {
    int index = 0;
    int count = 1;

    bool holds(std::size_t item) const {
        return item % static_cast<std::size_t>(count) == static_cast<std::size_t>(index);
    }
};

inline std::vector<Part> parts(int count) {
    std::vector<Part> all;
    for (int k = 0; k < count; ++k) all.push_back({k, count});
    return all;
}

// "Part07of20": the same width for every part, so that the list sorts.
inline std::string part_name(const Part& part) {
    std::string width = std::to_string(part.count);
    std::string number = std::to_string(part.index + 1);
    return "Part" + std::string(width.size() - number.size(), '0') + number + "of" + width;
}

inline std::string part_test_name(const ::testing::TestParamInfo<Part>& info) { return part_name(info.param); }

inline std::ostream& operator<<(std::ostream& out, const Part& part) {
    return out << "part " << part.index + 1 << " of " << part.count;
}

}  // namespace tarvelon::test
