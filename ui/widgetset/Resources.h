#pragma once
// The resource list: named and typed blocks of data, registered at start-up
// before any window exists. Window descriptions are registered under their
// class name with the type "FORMDATA".

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

inline constexpr const char* RT_FORMDATA = "FORMDATA";
inline constexpr const char* RT_ICO = "ICO";

struct TResourceEntry {
    std::string Name;
    std::string Type;
    QByteArray Data;
};

// Adds an entry; a second entry of the same name and type is refused.
void RegisterResource(const std::string& Name, const std::string& Type, const QByteArray& Data);
// Registers the bytes of a file of the program's Qt resources (":/...").
void RegisterResourceFile(const std::string& Name, const std::string& Type, const QString& Path);
// The data of the entry of that name and type, or nullptr.
const QByteArray* FindResource(const std::string& Name, const std::string& Type);
// Every entry, in the order of registration.
const std::vector<TResourceEntry>& ResourceList();
// Empties the list; the widget set's finalisation calls it.
void ClearResources();
