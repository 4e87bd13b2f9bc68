#include "pelmor/pelmor.h"
#include "platform/process.h"
#include "widgets/application_look.h"

#include <QApplication>

int main(int argc, char** argv)
{
    UseOnlyTheDesktopsSessionBus();
    const QApplication application(argc, argv);
    SetUpApplicationLook();

    Pelmor viewer;
    viewer.show();
    // How the controller asks for the first view at once.
    if (qgetenv("PELMOR_GO") == "1")
        viewer.Toggle();
    return QApplication::exec();
}
