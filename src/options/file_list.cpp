/*
 * Keeps the names of the files to process in slots, with a parallel list of flags that tells which
 * slots stand for standard input. Storing a name grows both lists and clears the slot's flag, so
 * set_standard_input stores the name first and raises the flag afterwards. The setters leave
 * `count` alone; here only clear_file_list changes it. The extension rules work on the text of a
 * name and never touch the disk.
 */
#include "options/file_list.h"

namespace tarvelon::options {

FileList file_list;

namespace {

// Gives file_name something lasting to refer to when a slot is out of range.
const std::string kNoName;

}  // namespace

const std::string& file_name(int slot) {
    if (slot < 0 || slot >= static_cast<int>(file_list.names.size())) return kNoName;
    return file_list.names[static_cast<std::size_t>(slot)];
}

void set_file_name(int slot, std::string name) {
    if (slot < 0) return;
    auto index = static_cast<std::size_t>(slot);
    if (index >= file_list.names.size()) file_list.names.resize(index + 1);
    if (index >= file_list.standard_input.size()) file_list.standard_input.resize(index + 1);
    file_list.names[index] = std::move(name);
    file_list.standard_input[index] = false;
}

void set_standard_input(int slot, std::string shown_name) {
    set_file_name(slot, std::move(shown_name));
    if (slot >= 0) file_list.standard_input[static_cast<std::size_t>(slot)] = true;
}

bool is_standard_input(int slot) {
    return slot >= 0 && slot < static_cast<int>(file_list.standard_input.size()) &&
           file_list.standard_input[static_cast<std::size_t>(slot)];
}

void clear_file_list() {
    file_list.names.clear();
    file_list.standard_input.clear();
    file_list.count = 0;
}

std::size_t extension_dot(std::string_view name) {
    std::size_t last = name.find_last_of("/\\");
    std::size_t from = last == std::string_view::npos ? 0 : last + 1;
    if (from < name.size() && name[from] == '.') from += 2;
    if (from >= name.size()) return std::string_view::npos;
    // The first dot counts, not the last: "a.b.c" gives 1, and "src/x.c" gives 5.
    return name.find('.', from);
}

std::string add_default_extension(const std::string& name) {
    if (extension_dot(name) != std::string::npos) return name;
    // The case of the suffix follows the first character looked at.
    std::string_view whole = std::string_view(name);
    if (!whole.empty() && whole[0] == '.') whole = whole.size() > 2 ? whole.substr(2) : std::string_view();
    // An empty name yields 0 here, which is no lower-case letter, so it gets ".C".
    unsigned char first = whole.empty() ? 0 : static_cast<unsigned char>(whole[0]);
    return name + (first >= 'a' && first <= 'z' ? ".c" : ".C");
}

}  // namespace tarvelon::options
