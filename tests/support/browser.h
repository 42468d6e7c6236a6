// tests/support/browser.h: documents loaded in headless Chromium.
#pragma once

#include <string>

namespace tarvelon::test {

// The Chromium on the PATH, or empty (with the reason in `why`).
std::string find_chromium(std::string& why);

// Loads the page (a file) in a new headless Chromium with an empty profile
// and gives the DOM after its scripts ran. Pages of file: URLs may read one
// another (a test page looks into the document it holds in a frame).
std::string dump_dom(const std::string& chromium, const std::string& page);

// A screenshot of the page in a window of the given size, in the light or
// the dark colour scheme; true when the PNG was written.
bool screenshot(const std::string& chromium, const std::string& page, const std::string& png, int width,
                int height, bool dark);

}  // namespace tarvelon::test
