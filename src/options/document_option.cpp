#include "options/document_option.h"

#include "options/settings.h"

namespace tarvelon::options {

void take_document_options(std::vector<std::string>& words) {
    std::size_t end = 0;
    bool html = false;
    while (end < words.size() && words[end] != "--") {
        if (words[end] == "--html") html = true;
        ++end;
    }
    if (!html) return;
    settings.document = DocumentKind::Html;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (i < end && w == "--html") continue;
        if (i < end && w == "-o" && i + 1 < end) {
            settings.output_path = words[++i];
            continue;
        }
        if (i < end && w.rfind("--output=", 0) == 0 && w.size() > 9) {
            settings.output_path = w.substr(9);
            continue;
        }
        kept.push_back(w);
    }
    words = std::move(kept);
}

void complete_document_settings() {
    if (settings.document == DocumentKind::None) return;
    // The reformatter's text then goes through kav.tmp into the document,
    // and no closing dialogue offers a kav.txt that was never written.
    if (settings.reformat == 1 && !printing_requested()) settings.print_normal = 1;
}

}  // namespace tarvelon::options
