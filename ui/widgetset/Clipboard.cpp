/*
 * Wraps the system clipboard's text behind one function-local instance that Clipboard() hands out.
 */
#include "ui/widgetset/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

QString TClipboard::AsText() const
{
    return QGuiApplication::clipboard()->text();
}

void TClipboard::SetAsText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}
