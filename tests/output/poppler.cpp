/*
 * Hands a PDF held in memory to poppler's command-line tools and turns what they print into values
 * a test can check. The bytes go to a temporary file, a shell command reads it, and its captured
 * output is parsed into lines, a single field or a grey picture. The temporary file lasts just as
 * long as the command.
 */
#include "poppler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarvelon::test {

namespace {

std::string run_command(const std::string& command) {
    std::string out;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (p == nullptr) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    // pclose waits for the command to end. A nonzero status marks the running test as failed but
    // doesn't stop it, and the output so far is still returned.
    int status = ::pclose(p);
    EXPECT_EQ(status, 0) << command << " failed (is poppler-utils installed?)";
    return out;
}

// The document in a file of its own, removed when done.
struct TempPdf {
    std::string path;
    explicit TempPdf(const std::string& bytes) {
        char name[] = "/tmp/tarvelon-pdf-XXXXXX";
        int fd = ::mkstemp(name);
        if (fd >= 0) ::close(fd);
        path = name;
        // The unnamed stream is closed at the end of this statement, so the bytes are on file
        // before a tool opens it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    ~TempPdf() { std::remove(path.c_str()); }
};

}  // namespace

std::string poppler(const std::string& tool, const std::string& pdf, const std::string& after) {
    TempPdf file(pdf);
    return run_command(tool + " '" + file.path + "' " + after + " 2>&1");
}

std::vector<std::string> pdf_lines(const std::string& pdf) {
    std::string text = poppler("pdftotext -enc UTF-8", pdf, "-");
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // pdftotext puts the form feed in front of the next page's first line, so "a\n\n\fb\n"
        // gives "a", "\f", "b".
        while (!line.empty() && line[0] == '\f') {
            lines.push_back("\f");
            line.erase(0, 1);
        }
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string pdf_info(const std::string& pdf, const std::string& label) {
    std::string info = poppler("pdfinfo", pdf);
    std::size_t at = info.find("\n" + label + ":");
    if (at == std::string::npos) return "";
    // Skips the line feed, the label and the colon: 7 characters for "Pages".
    std::size_t start = info.find_first_not_of(' ', at + label.size() + 2);
    std::size_t end = info.find('\n', start);
    return info.substr(start, end - start);
}

int Picture::darkest(int x0, int y0, int x1, int y1) const {
    int least = 255;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) least = std::min(least, at(x, y));
    }
    return least;
}

Picture pdf_picture(const std::string& pdf, int page, int dpi) {
    std::string n = std::to_string(page);
    std::string pgm = poppler("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + n + " -l " + n, pdf);
    Picture picture;
    std::istringstream in(pgm);
    std::string magic;
    int maximum = 0;
    in >> magic >> picture.width >> picture.height >> maximum;
    // One whitespace byte parts the header from the pixels; left unread, it would shift the
    // picture by one.
    in.get();
    if (magic != "P5" || maximum != 255) return Picture{};
    picture.grey.resize(static_cast<std::size_t>(picture.width) * picture.height);
    in.read(reinterpret_cast<char*>(picture.grey.data()), static_cast<std::streamsize>(picture.grey.size()));
    return picture;
}

}  // namespace tarvelon::test
