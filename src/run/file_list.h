// src/run/file_list.h: the names of the files to process.
#pragma once

#include <string>
#include <vector>

namespace tarvelon::run {

// A name's index is its module number. The first 17 names are the dialog's
// file entries; the list grows beyond 30 names as needed.
struct FileList {
    std::vector<std::string> names;
    int count = 0;
};

extern FileList file_list;

constexpr int kDialogFileEntries = 17;

// The slot's name; an empty string for a slot that holds nothing.
const std::string& file_name(int slot);
// Stores a name in a slot, growing the list's storage as needed.
void set_file_name(int slot, std::string name);
void clear_file_list();

// `name` when it has an extension, else name + ".c" or ".C".
std::string add_default_extension(const std::string& name);

}  // namespace tarvelon::run
