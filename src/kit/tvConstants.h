#pragma once
// Constants shared by the units of the control kit.

#include <cstdint>

// What a bound control's variable holds and how the control shows and stores it. The order is
// fixed: forms and layouts keep these as numbers.
enum TtvVariableType : uint8_t {
    TV_BOOLEAN_VALUE = 0,              // Boolean, shown "-1" / "0"
    TV_CHARACTER = 1,                  // one character
    TV_CHECKBOX = 2,                   // Integer: 0 unchecked, 1 grayed, 2 checked
    TV_CHECKBOX_BOOLEAN = 3,           // Boolean of a two-state check box
    TV_COMBOBOX_CHAR = 4,              // the key character of the chosen item
    TV_COMBOBOX_CHAR_INDEX = 5,        // the chosen item's entry of the box's character table
    TV_COMBOBOX_NUMBER = 6,            // the chosen item's position + 1
    TV_COMBOBOX_NUMBER_ZERO = 7,       // the chosen item's position
    TV_COMBOBOX_INTEGER_AS_TEXT = 8,   // the integer written as the item's text
    TV_COMBOBOX_STRING = 9,            // the item's text
    TV_COMBOBOX_NUMBER_INDEX = 10,     // the chosen item's entry of the box's number table
    TV_DEFAULT_VALUE = 11,             // keep the kind the control already has
    TV_INTEGER_NUMBER = 12,
    TV_LONGINT_NUMBER = 13,
    TV_LONG_STRING = 14,
    TV_REAL_NUMBER = 15,
    TV_WORD_NUMBER = 16,               // unsigned 16 bits
};
