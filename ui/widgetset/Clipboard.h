#pragma once
// The text clipboard.

#include <QString>

class TClipboard {
public:
    // The program only writes the clipboard; the tests read it back.
    QString AsText() const;
    void SetAsText(const QString& text);
};

TClipboard* Clipboard();
