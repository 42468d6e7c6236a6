// src/menu/help.h: the help page and the maker's notice page.
#pragma once

namespace tarvelon::menu {

void show_help();
void show_about();

}  // namespace tarvelon::menu
