// src/options/file_list.h: the names of the files to process, and the rules
// of a file name's extension.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvelon::options {

// A name's index is its module number. The first 17 names are the dialog's
// file entries; the list grows beyond 30 names as needed.
struct FileList {
    std::vector<std::string> names;
    std::vector<bool> standard_input;   // the slot stands for standard input
    int count = 0;
};

extern FileList file_list;

constexpr int kDialogFileEntries = 17;

// The slot's name; an empty string for a slot that holds nothing.
const std::string& file_name(int slot);
// Stores a name in a slot, growing the list's storage as needed.
void set_file_name(int slot, std::string name);
// Makes a slot stand for standard input, shown by the given name (which is
// no file's name: the default extension is never added to it).
void set_standard_input(int slot, std::string shown_name);
bool is_standard_input(int slot);
void clear_file_list();

// The position of the dot that begins the extension of the name's last path
// component (after its last '/' or '\\'), or npos when it has none. A
// component that begins with "." or ".." of a relative path is looked at
// from its third character on.
std::size_t extension_dot(std::string_view name);
// `name` when it has an extension, else name + ".c" or ".C".
std::string add_default_extension(const std::string& name);

}  // namespace tarvelon::options
