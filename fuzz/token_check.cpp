// token_check BEFORE AFTER: exit 0 when AFTER has the tokens of BEFORE, 1 when
// they differ (the first difference on standard output), 2 when BEFORE's
// tokens are not well defined (nothing can be compared), 3 on a read error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "c_tokens.h"

namespace {

bool read_whole(const char* path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: token_check BEFORE AFTER\n";
        return 3;
    }
    std::string before, after;
    if (!read_whole(argv[1], before) || !read_whole(argv[2], after)) return 3;
    if (!tarvelon::fuzz::tokens_are_checkable(before)) return 2;
    std::string difference = tarvelon::fuzz::first_difference(tarvelon::fuzz::c_tokens(before),
                                                              tarvelon::fuzz::c_tokens(after));
    if (difference.empty()) return 0;
    std::cout << difference << "\n";
    return 1;
}
