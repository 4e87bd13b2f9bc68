#include "platform/mailbox.h"
#include "support/harness/test_home.h"

#include <QApplication>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    ServeMessagesInEventLoop();
    return RunTests(argc, argv);
}
