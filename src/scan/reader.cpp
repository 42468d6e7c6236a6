#include "scan/reader.h"

#include <vector>

#include "options/settings.h"
#include "run/channel.h"

namespace tarvelon::scan {

namespace {

// The push-back store lives for the whole run and is not cleared between
// files. It grows as needed: the look-ahead of the box printout may push back
// a whole line, and nothing it pushes back may be lost.
struct ReaderState {
    std::vector<int> store;
    bool ended = false;
};

ReaderState reader;

}  // namespace

int read_char() {
    if (!reader.store.empty()) {
        int c = reader.store.back();
        reader.store.pop_back();
        return c;
    }
    int c = run::read_input_byte();
    if (c < 0) {
        reader.ended = true;
        return kEndOfInput;
    }
    return c;
}

int push_back_char(int c) {
    reader.store.push_back(c);
    return c;
}

int peek_char() {
    int c = read_char();
    if (c == kEndOfInput) return c;
    return push_back_char(c);
}

bool input_ended() { return reader.ended; }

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
    int size = options::settings.input_tab_size;
    if (size <= 0) size = 8;
    return size - column % size;
}

}  // namespace tarvelon::scan
