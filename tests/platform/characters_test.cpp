// The columns of source characters and the converted form of the program's
// characters.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace tarvelon::platform {
namespace {

// The length is the number of bytes the first character takes, the columns its width on the
// screen. Bytes that form no valid UTF-8 character are expected to count singly, as length 1 and
// one column, so a caller stepping by the length still moves on.
TEST(MeasureChar, TheFirstCharacterOfAText) {
    struct Case {
        const char* what;
        std::string text;
        int length;
        int columns;
    };
    // The faulty forms differ in where they break: C0 80 spells in two bytes what fits in one, ED
    // A0 80 would be U+D800 and F4 90 80 80 would be U+110000. C9 could begin a two-byte
    // character, but CD is no continuation byte, so the box corner stands alone.
    const Case cases[] = {
        {"an ASCII letter", "ab", 1, 1},
        {"a control byte", "\t", 1, 1},
        {"e acute, two bytes", "\xC3\xA9x", 2, 1},
        {"a box line, three bytes", "\xE2\x94\x80", 3, 1},
        {"a CJK ideograph is wide", "\xE6\xBC\xA2", 3, 2},
        {"a fullwidth letter is wide", "\xEF\xBC\xA1", 3, 2},
        {"Hangul is wide", "\xEA\xB0\x80", 3, 2},
        {"an emoji of four bytes is wide", "\xF0\x9F\x98\x80", 4, 2},
        {"a combining acute takes no column", "\xCC\x81", 2, 0},
        {"a zero width space takes none", "\xE2\x80\x8B", 3, 0},
        {"the soft hyphen takes one", "\xC2\xAD", 2, 1},
        {"a first byte alone", "\xC3", 1, 1},
        {"a first byte before ASCII", "\xC3x", 1, 1},
        {"a continuation byte alone", "\xA9", 1, 1},
        {"cut short by the end", "\xE6\xBC", 1, 1},
        {"an overlong form", "\xC0\x80", 1, 1},
        {"an overlong form of three", "\xE0\x80\x80", 1, 1},
        {"a surrogate", "\xED\xA0\x80", 1, 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 1, 1},
        {"a byte that begins nothing", "\xFF", 1, 1},
        {"a code page 437 box corner", "\xC9\xCD", 1, 1},
    };
    for (const Case& c : cases) {
        SourceChar got = measure_char(c.text.data(), c.text.size());
        EXPECT_EQ(got.length, c.length) << c.what;
        EXPECT_EQ(got.columns, c.columns) << c.what;
    }
}

// A byte at a time, a character's columns come with its last byte, and the
// bytes of a character that never comes take one column each.
TEST(CountColumns, ByteAtATimeAgreesWithTheWholeText) {
    struct Case {
        const char* what;
        std::string text;
        int columns;
    };
    // In "\xE6\xBCx" the x breaks off a three-byte character, so its two bytes take a column each
    // and the x a third. In "\xE6\xC3\xA9" the lone E6 takes one and the e acute that follows one
    // more.
    const Case cases[] = {
        {"ASCII", "abc", 3},
        {"two wide ideographs", "\xE6\xBC\xA2\xE5\xAD\x97", 4},
        {"e and a combining acute", "e\xCC\x81", 1},
        {"mixed", "a\xC3\xA9\xE6\xBC\xA2z", 5},
        {"a first byte broken off by ASCII", "\xE6\xBCx", 3},
        {"a first byte broken off by another", "\xE6\xC3\xA9", 2},
        {"stray continuation bytes", "\x80\x81", 2},
        {"cut short at the end", "ab\xE6\xBC", 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(measure_columns(c.text), c.columns) << c.what;
        ColumnCount count;
        int columns = 0;
        // The cast keeps bytes from 0x80 up from turning negative where char is signed.
        for (char byte : c.text) columns += count_columns(count, static_cast<unsigned char>(byte));
        // Bytes still waiting for the rest of their character are counted here: "ab\xE6\xBC" has 2
        // columns before this and 4 after.
        columns += finish_columns(count);
        EXPECT_EQ(columns, c.columns) << c.what;
        ColumnCount whole;
        EXPECT_EQ(count_text_columns(whole, c.text) + finish_columns(whole), c.columns) << c.what;
    }
}

// The count carries an unfinished character from one text to the next. E6 adds nothing to the 2 of
// "ab"; BC A2 then completes a wide character, which with the c makes 3.
TEST(CountColumns, ACharacterSplitBetweenTwoTexts) {
    ColumnCount count;
    EXPECT_EQ(count_text_columns(count, "ab\xE6"), 2);
    EXPECT_TRUE(columns_pending(count));
    // The literal is split because the c would otherwise be read as a further hex digit of the
    // escape.
    EXPECT_EQ(count_text_columns(count, "\xBC\xA2" "c"), 3);
    EXPECT_FALSE(columns_pending(count));
}

// Empty text counts as plain, and so do tabs and line feeds; a single byte from 0x80 up is enough
// to make a text not plain.
TEST(PlainText, OnlyBytesBelow0x80) {
    EXPECT_TRUE(is_plain_text(""));
    EXPECT_TRUE(is_plain_text("int main(void) { return 0; }\t\n"));
    EXPECT_FALSE(is_plain_text("int main(void) { return 0; } \xC3\xA9"));
    EXPECT_FALSE(is_plain_text("\x80"));
}

// Each byte is converted by itself, so C3 becomes a box character here although it could begin a
// UTF-8 sequence. ASCII bytes come through unchanged.
TEST(ConvertedProgramText, CodePage437AsUnicode) {
    EXPECT_EQ(converted_program_text("\xC9\xCD{\xBB"), "╔═{╗");
    EXPECT_EQ(converted_program_text("\xDA\xC4\xBF\xB3\xC0\xD9\xC3"), "┌─┐│└┘├");
    EXPECT_EQ(converted_program_text("Hey\xC4\xC4the"), "Hey──the");
    EXPECT_EQ(converted_program_text("+-|:= \t\n"), "+-|:= \t\n");
    EXPECT_EQ(converted_program_text("\x82\xE1\xFE"), "éß■");
}

// The choice outlasts the call, so the order of these steps matters: an unknown name is refused
// and leaves UTF-8 in force from the step before. The choice is forgotten at the end so that it
// doesn't reach later tests.
TEST(CharacterSetChoice, ByName) {
    EXPECT_TRUE(choose_character_set("utf-8"));
    EXPECT_TRUE(converts_program_chars());
    EXPECT_TRUE(character_set_chosen());
    EXPECT_TRUE(choose_character_set("CP437"));
    EXPECT_FALSE(converts_program_chars());
    EXPECT_TRUE(choose_character_set("UTF8"));
    EXPECT_TRUE(converts_program_chars());
    EXPECT_FALSE(choose_character_set("latin1"));
    EXPECT_TRUE(converts_program_chars());
    forget_character_set_choice();
}

}  // namespace
}  // namespace tarvelon::platform
