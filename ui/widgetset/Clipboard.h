#pragma once
// The text clipboard.

#include <QString>

class TClipboard {
public:
    QString AsText() const;
    void SetAsText(const QString& text);
};

TClipboard* Clipboard();
