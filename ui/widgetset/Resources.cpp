/*
 * Keeps the resource list in one vector that registration appends to and lookup scans in order, so
 * a name and type pair is held at most once. FindResource hands out a pointer into that vector,
 * which a later registration or ClearResources can invalidate.
 */
#include "ui/widgetset/Resources.h"

#include "rtl/SysUtils.h"
#include "ui/widgetset/Text.h"

#include <QFile>

namespace {

std::vector<TResourceEntry>& Entries()
{
    // Built on the first call, so registrations made from other static initialisers find the list
    // ready.
    static std::vector<TResourceEntry> entries;
    return entries;
}

}  // namespace

void RegisterResource(const std::string& Name, const std::string& Type, const QByteArray& Data)
{
    if (FindResource(Name, Type))
        throw rtl::Exception("The resource " + Name + " of type " + Type + " is already registered");
    Entries().push_back({Name, Type, Data});
}

void RegisterResourceFile(const std::string& Name, const std::string& Type, const QString& Path)
{
    QFile f(Path);
    if (!f.open(QIODevice::ReadOnly))
        throw rtl::Exception("The resource " + Name + " cannot be read from " + StdStr(Path));
    RegisterResource(Name, Type, f.readAll());
}

const QByteArray* FindResource(const std::string& Name, const std::string& Type)
{
    for (const TResourceEntry& e : Entries())
        if (e.Name == Name && e.Type == Type)
            return &e.Data;
    return nullptr;
}

const std::vector<TResourceEntry>& ResourceList()
{
    return Entries();
}

void ClearResources()
{
    Entries().clear();
}
