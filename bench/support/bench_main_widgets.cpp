#include "bench/support/yardstick.h"
#include "support/harness/test_home.h"

#include <QApplication>

// The application lives in main's own scope, so that it is gone before the exit handlers run: one made on first use,
// as a function's static, is destroyed among them after Qt's own statics, which its input devices still need.
int main(int argc, char** argv)
{
    const TemporaryHome home;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QApplication application(argc, argv);
    return RunBenchmarks(argc, argv);
}
