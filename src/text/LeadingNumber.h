#pragma once

#include <QStringView>
#include <optional>

// What a reader takes for the number at the start of a text.
struct NumberSyntax
{
    // Leading blanks skipped: only the space, or any white space.
    bool anyWhiteSpace = false;
    // An exponent ("e5", "E-2") after the digits belongs to the number.
    bool exponent = false;
};

// The longest decimal number at the start of text (leading blanks skipped, then a sign, digits and a
// fraction), as a double; nothing when no number starts there or it is too large for a double.
std::optional<double> leadingNumber(QStringView text, NumberSyntax syntax);
