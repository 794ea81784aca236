// The six 16x15 images of the encoder buttons: push button idle and pressed, arrows idle and lit.
#include "ui/Images.h"

// One row of pixels a line.
// clang-format off
const char* SquareGreenImg_XPM[] = {
    "16 15 3 1",
    "_ c None",
    ". c Black",
    "X c #00FF00",
    "__............__",
    "_..XXXXXXXXXX.._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_.XXXXXXXXXXXX._",
    "_..XXXXXXXXXX.._",
    "__............__",
    "________________"
};

// The idle push button. Its inside uses the transparent colour, so the button's own background
// shows through, where the pressed picture is filled with green. The first string gives width,
// height, number of colours and characters per pixel, and must agree with the 2 colour lines and
// 15 rows after it.
const char* SquareImg_XPM[] = {
    "16 15 2 1",
    "_ c None",
    ". c Black",
    "__............__",
    "_..__________.._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_.____________._",
    "_..__________.._",
    "__............__",
    "________________"
};

// The idle up arrow, filled with white instead of left transparent. With 3 colours the array holds
// 1 + 3 + 15 strings.
const char* UpImg_XPM[] = {
    "16 15 3 1",
    "_ c None",
    ". c Black",
    "X c #FFFFFF",
    "________________",
    "_______.._______",
    "______.XX.______",
    "_____.XXXX._____",
    "____.XXXXXX.____",
    "___.XXXXXXXX.___",
    "__....XXXX....__",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____......_____",
    "________________"
};

// The idle down arrow, which is the up arrow with its rows in reverse order.
const char* DownImg_XPM[] = {
    "16 15 3 1",
    "_ c None",
    ". c Black",
    "X c #FFFFFF",
    "________________",
    "_____......_____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "__....XXXX....__",
    "___.XXXXXXXX.___",
    "____.XXXXXX.____",
    "_____.XXXX._____",
    "______.XX.______",
    "_______.._______",
    "________________"
};

// The lit up arrow. It differs from UpImg_XPM only in the colour given to X, so the outline does
// not jump when the pictures are exchanged; a change of shape belongs in both.
const char* UpBluImg_XPM[] = {
    "16 15 3 1",
    "_ c None",
    ". c Black",
    "X c #4169E1",
    "________________",
    "_______.._______",
    "______.XX.______",
    "_____.XXXX._____",
    "____.XXXXXX.____",
    "___.XXXXXXXX.___",
    "__....XXXX....__",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____......_____",
    "________________"
};

// The lit down arrow, which likewise shares every pixel row with DownImg_XPM and changes only the
// fill colour.
const char* DownBluImg_XPM[] = {
    "16 15 3 1",
    "_ c None",
    ". c Black",
    "X c #4169E1",
    "________________",
    "_____......_____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "_____.XXXX._____",
    "__....XXXX....__",
    "___.XXXXXXXX.___",
    "____.XXXXXX.____",
    "_____.XXXX._____",
    "______.XX.______",
    "_______.._______",
    "________________"
};
// clang-format on
