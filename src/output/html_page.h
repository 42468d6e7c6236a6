// src/output/html_page.h: the fixed parts of the HTML view's document (its
// style sheet and its script), and the digest that lets the document's
// security policy run that one script and no other. Internal to the output.
#pragma once

#include <string>
#include <string_view>

namespace tarvelon::output::html {

extern const std::string_view kStyle;
extern const std::string_view kScript;

// "sha256-" and the base64 of the SHA-256 digest of the text, as a content
// security policy names a script it allows.
std::string script_source_digest(std::string_view text);

}  // namespace tarvelon::output::html
