// The HTML view in a real browser: documents the program made, loaded in
// headless Chromium by a test page that holds them in a frame, looks into
// them after their script ran, and writes down what it found.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "browser.h"
#include "harness.h"

namespace tarvelon::test {
namespace {

// What the test page finds in the document: one "key=value" line each.
const char* kProbe = R"JS(
window.addEventListener("load", function () {
  var frame = document.getElementById("doc");
  var d = frame.contentDocument, w = frame.contentWindow, r = [];
  function put(k, v) { r.push(k + "=" + v); }
  var boxes = d.querySelectorAll(".box");
  put("boxes", boxes.length);
  put("functions", d.querySelectorAll(".box.function").length);
  var deepest = 0;
  boxes.forEach(function (b) {
    var n = 0;
    for (var e = b; e; e = e.parentElement.closest(".box")) n++;
    if (n > deepest) deepest = n;
  });
  put("depth", deepest);
  var listings = d.querySelectorAll(".listing");
  put("listings", listings.length);
  listings.forEach(function (l, i) {
    var c = l.cloneNode(true);
    c.querySelectorAll(".line-number").forEach(function (x) { x.remove(); });
    put("text" + i + "_equal", c.textContent.replace(/\s+/g, "") === expected[i]);
    var s = w.getSelection();
    s.selectAllChildren(l);
    put("copy" + i + "_equal", s.toString().replace(/\s+/g, "") === expected[i]);
    s.removeAllRanges();
  });
  put("numbers", d.querySelectorAll(".line-number").length);
  var links = d.querySelectorAll("a[href]"), broken = 0;
  links.forEach(function (a) {
    var h = a.getAttribute("href");
    if (h.charAt(0) !== "#" || !d.getElementById(h.slice(1))) broken++;
  });
  put("links", links.length);
  put("broken_links", broken);
  put("tree_links", d.querySelectorAll("#call-tree a").length);
  put("index_links", d.querySelectorAll("#index a").length);
  put("caller_links", d.querySelectorAll("a.caller").length);
  put("resources", w.performance.getEntriesByType("resource").length);
  put("scripts", d.querySelectorAll("script").length);
  put("scripted", d.documentElement.classList.contains("scripted"));
  put("images", d.querySelectorAll("img").length);
  put("pwned", window.pwned === undefined ? "no" : window.pwned);
  put("comment_holds_script", Array.prototype.some.call(d.querySelectorAll(".comment"), function (c) {
    return c.textContent.indexOf("<\/script><script>parent.pwned = 1<\/script>") >= 0;
  }));
  put("glyph_cells", d.querySelectorAll(".g").length);
  // Folding: the first box that holds another, by a click on its first line.
  var outer = d.querySelector(".box .box");
  if (outer) {
    var inner = outer.querySelector(".box .line:not(.head):not(.foot)");
    var shown = function () { return inner.getClientRects().length > 0; };
    put("shown_before", shown());
    outer.firstElementChild.click();
    put("shown_folded", shown());
    put("head_shown_folded", outer.firstElementChild.getClientRects().length > 0);
    put("lines_shown_folded", Array.prototype.filter.call(outer.querySelectorAll(".line"), function (l) {
      return l.getClientRects().length > 0;
    }).length);
    outer.firstElementChild.click();
    put("shown_unfolded", shown());
    var control = d.getElementById("fold-depth");
    control.value = "1";
    control.dispatchEvent(new w.Event("change"));
    put("folded_below_1", d.querySelectorAll(".box.folded").length);
    control.value = "";
    control.dispatchEvent(new w.Event("change"));
    put("folded_none", d.querySelectorAll(".box.folded").length);
  }
  document.getElementById("result").textContent = "\n" + r.join("\n") + "\n";
});
)JS";

// A JavaScript string literal of UTF-8 text; '<' is escaped so that no
// text can end the test page's own script.
std::string js_string(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '<') {
            out += "\\x3c";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string without_white_space(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') out += c;
    }
    return out;
}

std::map<std::string, std::string> results_of(const std::string& dom) {
    std::map<std::string, std::string> r;
    std::size_t at = dom.find("<pre id=\"result\">");
    if (at == std::string::npos) return r;
    std::istringstream lines(dom.substr(at, dom.find("</pre>", at) - at));
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t eq = line.find('=');
        if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

class HtmlBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        chromium_ = find_chromium(why);
        if (chromium_.empty()) GTEST_SKIP() << why;
        char tmpl[] = "/tmp/tarvelon-html-XXXXXX";
        dir_ = ::mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::string remove = "rm -rf '" + dir_ + "'";
            EXPECT_EQ(std::system(remove.c_str()), 0);
        }
    }

    // The document of one run, written into the test's directory.
    std::string make_document(const std::vector<std::string>& options, const std::string& name,
                              const std::string& source) {
        RunSpec spec;
        spec.args = {"--html", "/S"};
        spec.args.insert(spec.args.end(), options.begin(), options.end());
        spec.args.push_back(name);
        spec.files[name] = source;
        RunResult r = run_tarvelon(spec);
        EXPECT_EQ(r.code, 0) << r.err;
        std::string path = dir_ + "/doc.html";
        std::ofstream(path, std::ios::binary) << r.out;
        return path;
    }

    // Loads the document in the test page; `expected` is each listing's text
    // without white space.
    std::map<std::string, std::string> probe(const std::string& document, const std::vector<std::string>& expected) {
        std::string page = dir_ + "/page.html";
        std::string list = "var expected = [";
        for (const std::string& e : expected) list += js_string(e) + ",";
        list += "];";
        std::ofstream(page, std::ios::binary)
            << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>"
            << "<iframe id=\"doc\" src=\"file://" << document << "\" width=\"1000\" height=\"700\"></iframe>"
            << "<pre id=\"result\"></pre><script>" << list << kProbe << "</script></body></html>";
        return results_of(dump_dom(chromium_, page));
    }

    std::string chromium_;
    std::string dir_;
};

TEST_F(HtmlBrowserTest, TheBoxViewHoldsTheTextPrintoutsBoxesAndLinksThem) {
    const std::string source = read_test_file("output/fixtures/html/nest.c");
    std::string doc = make_document({"/PRINT", "/NUMBER", "/TREE", "/INDEX"}, "nest.c", source);
    std::map<std::string, std::string> r = probe(doc, {without_white_space(source)});
    ASSERT_FALSE(r.empty()) << "the test page wrote nothing";
    // The text printout draws six single boxes (the structure, the if of
    // clamp, the two loops, the if and the else of walk) and three double
    // ones (clamp, walk, main); the if and else stand four deep.
    const std::map<std::string, std::string> expected = {
        {"boxes", "9"},
        {"functions", "3"},
        {"depth", "4"},
        {"listings", "1"},
        {"text0_equal", "true"},
        {"copy0_equal", "true"},
        {"broken_links", "0"},
        // main, walk and clamp have boxes; printf has none.
        {"tree_links", "3"},
        // The names of clamp, main and walk, and their definitions.
        {"index_links", "6"},
        // walk calls clamp, main calls walk.
        {"caller_links", "2"},
        {"resources", "0"},
        {"scripts", "1"},
        {"scripted", "true"},
        {"images", "0"},
        {"pwned", "no"},
        {"comment_holds_script", "true"},
        {"shown_before", "true"},
        {"shown_folded", "false"},
        {"head_shown_folded", "true"},
        {"lines_shown_folded", "1"},
        {"shown_unfolded", "true"},
        // Below depth 1: the two loops of walk, its if and else, and the if of clamp.
        {"folded_below_1", "5"},
        {"folded_none", "0"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(r[key], value) << key;
    EXPECT_GT(std::stoi(r["numbers"]), 30);
}

TEST_F(HtmlBrowserTest, TheSideBarAndPlainViewsKeepTheSourceText) {
    const std::string source = read_test_file("output/fixtures/html/nest.c");
    for (const std::string option : {"/SIDE", "/NORMAL", "/SIDE /A"}) {
        std::vector<std::string> options = {"/NUMBER"};
        for (std::size_t at = 0, next; at < option.size(); at = next + 1) {
            next = option.find(' ', at);
            if (next == std::string::npos) next = option.size();
            options.push_back(option.substr(at, next - at));
        }
        std::string doc = make_document(options, "nest.c", source);
        std::map<std::string, std::string> r = probe(doc, {without_white_space(source)});
        EXPECT_EQ(r["text0_equal"], "true") << option;
        EXPECT_EQ(r["copy0_equal"], "true") << option;
        EXPECT_EQ(r["boxes"], "0") << option;
        EXPECT_EQ(r["scripts"], "1") << option;
        EXPECT_EQ(r["scripted"], "true") << option;
        EXPECT_EQ(r["pwned"], "no") << option;
        EXPECT_EQ(r["resources"], "0") << option;
        if (option != "/NORMAL") {
            // The bars of the side-bar printout are drawn pieces, one a column:
            // see SideBarPiecesStandWhereTheTextPrintoutPutsThem for them one by one.
            EXPECT_GT(std::stoi(r["glyph_cells"]), 20);
        } else {
            EXPECT_EQ(r["glyph_cells"], "0");
        }
    }
}

// Source bytes that are not UTF-8 are their code page 437 characters in the
// listing's text: é written in Latin-1 (E9) is Θ, 82 is é, a C4 that no
// continuation follows is ─, while C4 B3, a well-formed U+0133, stays itself.
TEST_F(HtmlBrowserTest, BytesThatAreNotUtf8AreCodePage437Characters) {
    const std::string source = "int f(void) { return 0; } /* \xE9t\xE9 \x82 \xC4\xB3 \xC4 */\n";
    std::string doc = make_document({"/PRINT"}, "latin.c", source);
    std::map<std::string, std::string> r = probe(doc, {"intf(void){return0;}/*\xCE\x98t\xCE\x98\xC3\xA9\xC4\xB3\xE2\x94\x80*/"});
    EXPECT_EQ(r["text0_equal"], "true");
}

// Screenshots of a document in both colour schemes: pictures to look at, and
// the two schemes differ.
TEST_F(HtmlBrowserTest, TheDocumentIsShownInLightAndDarkMode) {
    const std::string source = read_test_file("output/fixtures/html/nest.c");
    std::string doc = make_document({"/PRINT", "/NUMBER"}, "nest.c", source);
    std::string light = dir_ + "/light.png";
    std::string dark = dir_ + "/dark.png";
    ASSERT_TRUE(screenshot(chromium_, doc, light, 800, 600, false));
    ASSERT_TRUE(screenshot(chromium_, doc, dark, 800, 600, true));
    std::ifstream a(light, std::ios::binary), b(dark, std::ios::binary);
    std::string pa((std::istreambuf_iterator<char>(a)), {}), pb((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(pa.substr(1, 3), "PNG");
    EXPECT_NE(pa, pb);
    if (const char* keep = std::getenv("TARVELON_KEEP_SCREENSHOTS")) {
        std::ofstream(std::string(keep) + "/light.png", std::ios::binary) << pa;
        std::ofstream(std::string(keep) + "/dark.png", std::ios::binary) << pb;
    }
}

}  // namespace
}  // namespace tarvelon::test
