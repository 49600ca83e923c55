/*
 * Builds the XML window descriptions that the widget-set tests register as FORMDATA resources, and
 * defines the global window pointers that CreateForm fills. ProbeDescription wraps the parts of a
 * TProbeParts around a fixed root geometry, title and button, and uses Prop and Geometry for the
 * single property elements. RegisterProbe and RegisterOther store a description under the class
 * name TFormProbe or TFormOther. That registration must happen before the matching CreateForm
 * call.
 */
#include "tests/ui/widgetset/ProbeWindows.h"

#include "ui/widgetset/Resources.h"

#include <QByteArray>

// Both stay null until CreateForm builds the window, and stay null again when creation throws.
TFormProbe* FormProbe = nullptr;
TFormOther* FormOther = nullptr;

namespace testsupport {

std::string Prop(const std::string& name, const std::string& value, const std::string& kind)
{
    // The value is wrapped in an element named by kind, so Prop("OnClick", "ButtonGoClick") gives
    // a string-valued property with stdset="0".
    return "<property name=\"" + name + "\" stdset=\"0\"><" + kind + ">" + value + "</" + kind + "></property>";
}

std::string Geometry(int x, int y, int w, int h)
{
    return "<property name=\"geometry\"><rect><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><width>" +
           std::to_string(w) + "</width><height>" + std::to_string(h) + "</height></rect></property>";
}

// The root is always named FormProbe and the button ButtonGo, while its class comes from the
// parts, so a test can break only the pieces it changes.
std::string ProbeDescription(const TProbeParts& parts)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ui version=\"4.0\"><class>" + parts.RootClass +
           "</class><widget class=\"" + parts.RootClass + "\" name=\"FormProbe\">" + Geometry(120, 80, 300, 200) +
           "<property name=\"windowTitle\"><string>Probe</string></property>" + parts.Root + "<widget class=\"" +
           parts.ButtonKind + "\" name=\"ButtonGo\">" + Geometry(10, 10, 75, 25) +
           "<property name=\"text\"><string>&amp;Go</string></property>" + parts.Button + "</widget>" + parts.Label +
           parts.Extra + "</widget></ui>";
}

void RegisterProbe(const std::string& description)
{
    // A second call in the same test would be a duplicate name and type, which RegisterResource
    // refuses.
    RegisterResource("TFormProbe", RT_FORMDATA, QByteArray::fromStdString(description));
}

void RegisterOther()
{
    RegisterResource("TFormOther", RT_FORMDATA,
                     QByteArray::fromStdString("<ui version=\"4.0\"><widget class=\"TFormOther\" name=\"FormOther\">" +
                                               Geometry(10, 10, 200, 100) + "</widget></ui>"));
}

}  // namespace testsupport
