#include "scan/reader.h"

#include <iterator>
#include <string>
#include <vector>

#include "options/settings.h"
#include "platform/platform.h"

namespace tarvelon::scan {

namespace {

// The push-back store lives for the whole run and is not cleared between
// files. It grows as needed: the look-ahead of the box printout may push back
// a whole line, and nothing it pushes back may be lost.
struct ReaderState {
    std::vector<int> store;
    bool ended = false;
    std::string run;    // a run taken from the push-back store
};

ReaderState reader;

static_assert(platform::kInputBufferSlack >= kRunSlack, "runs from the input buffer need its slack");

// A run from the push-back store, whose top is the next character: its
// length is found first, and it is taken off the store in one piece.
std::string_view read_pushed_run(const RunStops& stops, std::size_t limit) {
    const std::vector<int>& store = reader.store;
    std::size_t top = store.size();
    std::size_t n = 0;
    while (n < top && n < limit) {
        int c = store[top - 1 - n];
        if (c < 0 || c > 255 || stops[static_cast<std::size_t>(c)]) break;
        ++n;
    }
    reader.run.resize(n + kRunSlack);
    for (std::size_t i = 0; i < n; ++i) reader.run[i] = static_cast<char>(store[top - 1 - i]);
    reader.store.resize(top - n);
    return std::string_view(reader.run.data(), n);
}

}  // namespace

int read_char() {
    if (!reader.store.empty()) {
        int c = reader.store.back();
        reader.store.pop_back();
        return c;
    }
    int c = read_input_byte();
    if (c < 0) {
        reader.ended = true;
        return kEndOfInput;
    }
    return c;
}

std::string_view read_run(const RunStops& stops, std::size_t limit) {
    if (!reader.store.empty()) return read_pushed_run(stops, limit);
    std::string_view bytes = buffered_input();
    std::size_t end = bytes.size() < limit ? bytes.size() : limit;
    std::size_t n = count_until_stop(bytes.data(), end, stops);
    skip_input(n);
    return bytes.substr(0, n);
}

RunStops run_stops(std::string_view bytes) {
    RunStops stops{};
    for (unsigned char c : bytes) stops[c] = true;
    stops['\r'] = true;
    return stops;
}

int push_back_char(int c) {
    reader.store.push_back(c);
    return c;
}

void push_back_chars(const int* chars, std::size_t n) {
    reader.store.insert(reader.store.end(), std::make_reverse_iterator(chars + n),
                        std::make_reverse_iterator(chars));
}

std::string_view unread_input() { return reader.store.empty() ? buffered_input() : std::string_view{}; }

void take_unread(std::size_t n) { skip_input(n); }

int peek_char() {
    int c = read_char();
    if (c == kEndOfInput) return c;
    return push_back_char(c);
}

bool input_ended() { return reader.ended; }

void reset_reader() {
    close_input_file();
    reader.store.clear();
    reader.ended = false;
}

void start_input() { reader.ended = false; }

void apply_quote_rule(LexState& state, int c) {
    if (state == LexState::Code) {
        state = c == '"' ? LexState::String : LexState::CharConst;
    } else if ((state == LexState::String && c == '"') ||
               (state == LexState::CharConst && c == '\'')) {
        state = LexState::Code;
    }
}

int tab_width(int column) {
    int size = options::input_tab_size();
    return size - column % size;
}

}  // namespace tarvelon::scan
