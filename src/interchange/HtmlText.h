#pragma once

#include <QString>
#include <QStringView>

// Whether a cell holds HTML markup: a tag such as <br/>, <p> or <i>. A lone "<" or "&" is text.
bool looksLikeHtml(QStringView cell);

// HTML as the plain text a reader sees, on one line: line and paragraph breaks become blanks, runs of
// blanks one blank, entities their characters.
QString htmlToPlainLine(const QString& html);
