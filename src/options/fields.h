// src/options/fields.h: the numbers of the dialog's fields. The output
// choices and the printer types are settings values too, so the numbers
// live beside the settings; the dialog, its editing, its field table, the
// format screen and the command line all use these.
#pragma once

namespace tarvelon::options::field {

// The Commands frame.
constexpr int kFormatBox = 0;
constexpr int kSidePrintBox = 1;
constexpr int kTreeBox = 2;
constexpr int kIndexBox = 3;
constexpr int kBoxesBox = 4;
constexpr int kPauseBox = 5;
constexpr int kPageBox = 6;
constexpr int kNumberBox = 7;
constexpr int kModulesBox = 8;
constexpr int kExclusionsBox = 9;
constexpr int kPageLength = 10;
// Goes to: the output choices.
constexpr int kScreenChoice = 11;
constexpr int kFileChoice = 12;
constexpr int kPrinterChoice = 13;
constexpr int kSpoolerChoice = 14;
// Printer Configuration: the printer types, their codes and details.
constexpr int kLaserChoice = 15;
constexpr int kDotMatrixChoice = 16;
constexpr int kAsciiChoice = 17;
constexpr int kAnsiChoice = 18;
constexpr int kDefaultChoice = 19;
constexpr int kFirstPrinterChoice = kLaserChoice;
constexpr int kLastPrinterChoice = kDefaultChoice;
constexpr int kInitCodes = 20;
constexpr int kFinalCodes = 21;
constexpr int kCommentOnCodes = 22;
constexpr int kCommentOffCodes = 23;
constexpr int kLineWidth = 24;
constexpr int kUseItalicsBox = 25;
constexpr int kExtraLinesBox = 26;
// Misc.: the tab sizes.
constexpr int kInputTabs = 27;
constexpr int kOutputTabs = 28;
constexpr int kQuickBox = 29;
constexpr int kSubtypeDigit = 30;
// The buttons.
constexpr int kFormatButton = 31;
constexpr int kHelpButton = 32;
constexpr int kFinishButton = 33;
constexpr int kNoticeButton = 34;
constexpr int kClearFilesButton = 35;
constexpr int kOperatorsButton = 36;
constexpr int kExclusionsButton = 37;
// The word lists, edited on the rows of the command line.
constexpr int kOperatorWords = 38;
constexpr int kExclusionWords = 39;
// Files: the dialog's file entries.
constexpr int kFirstFileEntry = 40;
constexpr int kLastFileEntry = 56;
constexpr int kLastMainField = kLastFileEntry;
// The Format Style screen.
constexpr int kLeaveFormatButton = 57;
constexpr int kFirstFormatField = kLeaveFormatButton;
constexpr int kBracesUnder = 58;
constexpr int kBraceAtEnd = 59;
constexpr int kElseOnBraceLine = 60;
constexpr int kFirstDeclaration = 61;     // to 65, one per layout vowel
constexpr int kLastDeclaration = 65;
constexpr int kFirstCaseLabel = 66;       // to 69
constexpr int kLastCaseLabel = 69;
constexpr int kCallSpace = 70;
constexpr int kCallNoSpace = 71;
constexpr int kElseBodyOwnLine = 72;
constexpr int kElseBodySameLine = 73;
constexpr int kBlankLines = 74;
constexpr int kNoBlankLines = 75;
constexpr int kRemoveBlanksBox = 76;
constexpr int kCopyBlanksBox = 77;
constexpr int kIndentSize = 78;
constexpr int kLastFormatField = kIndentSize;

constexpr int kFieldCount = 79;

}  // namespace tarvelon::options::field
