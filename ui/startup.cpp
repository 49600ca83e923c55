/*
 * Runs the program's start and end. StartUp initialises the widget set and the engine, hooks the
 * engine's pause loop to the event loop, registers each window's description and the icon, then
 * creates the windows. ShutDown finalises the engine first and clears the hook before the
 * application frees its windows.
 */
#include "ui/startup.h"

#include "engine/classTolvaneMain.h"
#include "ui/fabout.h"
#include "ui/fchecksum.h"
#include "ui/fcompare.h"
#include "ui/fjoin.h"
#include "ui/fmain.h"
#include "ui/fprogress.h"
#include "ui/fsplit.h"
#include "ui/widgetset/Application.h"
#include "ui/widgetset/Resources.h"

void StartUp()
{
    Application_Initialize();
    classTolvaneMain_Initialize();
    // The pause loop handles the windows' events through this hook, and
    // keeps the progress window in front meanwhile as its reports do.
    TTolvane::WaitForMessages = [](unsigned Milliseconds) {
        if (FormProgress)
            FormProgress->KeepInFront();
        if (Application)
            Application->WaitForMessages(Milliseconds);
    };
    fprogress_Initialize();
    fsplit_Initialize();
    fjoin_Initialize();
    fchecksum_Initialize();
    fcompare_Initialize();
    fabout_Initialize();
    fmain_Initialize();

    RegisterResourceFile("MAINICON", RT_ICO, ":/art/tolvane.ico");
    Application->Initialize();

    // Created first, so MainForm returns this window from then on.
    Application->CreateForm(FormMain);
    Application->CreateForm(FormSplit);
    Application->CreateForm(FormJoin);
    Application->CreateForm(FormChecksum);
    Application->CreateForm(FormCompare);
    Application->CreateForm(FormAbout);
    Application->CreateForm(FormProgress);
}

void ShutDown()
{
    classTolvaneMain_Finalize();
    TTolvane::WaitForMessages = nullptr;
    Application_Finalize();
}
