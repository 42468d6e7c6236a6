// src/menu/fields.h: the dialog's field table, the cursor and its movement.
#pragma once

#include <string>

#include "options/fields.h"
#include "platform/platform.h"

namespace tarvelon::menu {

enum FieldKind { kButton = 0, kCheckBox = 1, kChoice = 2, kNumber = 3, kText = 4, kCodeList = 5 };

struct DialogField {
    int* number = nullptr;          // CheckBox, Choice, Number
    std::string* text = nullptr;    // Text, CodeList (a code list is a byte string)
    int width = 0;
    int kind = kButton;
    int hot_key = 0;
    int column = 0;                 // below 0: hidden
    int row = 0;
};

extern DialogField field_table[options::field::kFieldCount];
extern int current_field;

// Links the table to the settings, the format choices and the file entries,
// and puts the cursor on the first field; the dialog does this as it starts.
void set_up_field_table();

// Key codes of read_key.
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = platform::kKeyEsc;
constexpr int kKeySpace = 32;
constexpr int kKeyShiftTab = 143;
constexpr int kKeyF1 = 187;
constexpr int kKeyUp = 200;
constexpr int kKeyLeft = 203;
constexpr int kKeyRight = 205;
constexpr int kKeyDown = 208;

void move_cursor(int direction, bool vertical);
void navigate(int key);
void find_hot_key(int key);

}  // namespace tarvelon::menu
