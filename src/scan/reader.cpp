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

WholeChar read_rest_of_char(int first) {
    WholeChar ch{};
    ch.bytes[0] = static_cast<char>(first);
    const int most = platform::most_char_bytes(static_cast<unsigned char>(first));
    // Most characters stand whole among the bytes read from the file.
    std::string_view ahead = unread_input();
    if (ahead.size() + 1 >= static_cast<std::size_t>(most)) {
        for (int i = 1; i < most; ++i) ch.bytes[i] = ahead[static_cast<std::size_t>(i - 1)];
        platform::SourceChar measured = platform::measure_char(ch.bytes, static_cast<std::size_t>(most));
        take_unread(static_cast<std::size_t>(measured.length - 1));
        ch.length = measured.length;
        ch.columns = measured.columns;
        return ch;
    }
    int read[4];
    int got = 1;
    while (got < most) {
        int c = read_char();
        if (c == kEndOfInput) break;
        read[got] = c;
        if (c > 255) {
            ++got;
            break;
        }
        ch.bytes[got++] = static_cast<char>(c);
    }
    int size = got;
    while (size > 1 && read[size - 1] > 255) --size;
    platform::SourceChar measured = platform::measure_char(ch.bytes, static_cast<std::size_t>(size));
    for (int i = got - 1; i >= measured.length; --i) push_back_char(read[i]);
    ch.length = measured.length;
    ch.columns = measured.columns;
    return ch;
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
